#!/usr/bin/python3
"""The table of bench/screen_reader.sh, from the records its session left in a folder:
events.log (keys and what the program told the accessibility bus), ssip.log (what Orca had
speech-dispatcher say, with begin, end and cancel) and rechenfest.out (the program's messages).

A program message (a problem, a verdict, a time left) is heard whole when one of the screen
reader's messages that carry its text began and ended; cut when one began but was cancelled
before its end; lost when none began.

Usage: screen_reader_report.py FOLDER
"""
import os
import re
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ssip_log  # noqa: E402

PROBLEM = re.compile(r"^\d+ \S+ \d+$")
# How long before the accessibility listener saw a message the screen reader may have queued it:
# both get the same broadcast.
EARLY = 0.3


class Told:
    """A message of the program, and what became of it."""

    def __init__(self, stamp, text):
        self.stamp = stamp
        self.text = text
        self.spoken = []

    @property
    def kind(self):
        if PROBLEM.match(self.text):
            return "problem"
        if self.text.startswith("falsch"):
            return "verdict"
        return "other"

    @property
    def begin(self):
        begins = [m.begin for m in self.spoken if m.begin is not None]
        return min(begins) if begins else None

    @property
    def end(self):
        """The first time it had been heard whole."""
        ends = [m.end for m in self.spoken if m.begin is not None and m.end is not None]
        return min(ends) if ends else None

    @property
    def fate(self):
        if self.end is not None:
            return "whole"
        return "cut" if self.begin is not None else "lost"


def read_events(folder):
    events = []
    with open(os.path.join(folder, "events.log"), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 2:
                events.append((float(fields[0]), fields[1], fields[2:]))
    events.sort(key=lambda e: e[0])
    return events


def contains(spoken, text):
    return re.search(r"(^|\W)%s(\W|$)" % re.escape(text), spoken) is not None


def match(told, messages):
    """Each program message gets the screen reader's messages with its text queued after it, up
    to the next program message of the same text; each of those counts once."""
    claimed = set()
    for i, item in enumerate(told):
        until = next((t.stamp - EARLY for t in told[i + 1:] if t.text == item.text),
                     float("inf"))
        for message in messages:
            if id(message) in claimed or message.queued is None:
                continue
            if item.stamp - EARLY <= message.queued < until and contains(message.text, item.text):
                item.spoken.append(message)
                claimed.add(id(message))


def seconds(values):
    if not values:
        return "-"
    values = sorted(values)
    if len(values) == 1:
        return "%.2f s" % values[0]
    return "%.2f–%.2f s (median %.2f)" % (values[0], values[-1], statistics.median(values))


def key_waits(folder):
    """When the program gave up waiting for the screen reader's answer about a key."""
    stamps = []
    try:
        with open(os.path.join(folder, "rechenfest.out"), errors="replace") as f:
            for line in f:
                fields = line.split(None, 1)
                if len(fields) == 2 and "keyEventError" in fields[1]:
                    try:
                        stamps.append(float(fields[0]))
                    except ValueError:
                        pass
    except OSError:
        pass
    return stamps


def report(folder):
    events = read_events(folder)
    speech = ssip_log.Speech(os.path.join(folder, "ssip.log")).update()
    messages = sorted((m for m in speech.messages if m.queued is not None),
                      key=lambda m: m.queued)
    told = [Told(stamp, fields[0]) for stamp, kind, fields in events
            if kind in ("notify", "announce") and fields]
    match(told, messages)
    waits = key_waits(folder)

    def heard_between(start, stop):
        return [m for m in messages if start <= m.queued < stop]

    starts = [i for i, e in enumerate(events) if e[1] == "attempt"]
    if not starts:
        print("no attempt was driven")
        return 1
    tour_end = events[starts[0]][0]
    tabs = [float(e[2][2]) for e in events if e[1] == "key" and e[2][0] == "tab"]
    if tabs:
        print("Heard on Tab round the window (Orca's words as sent to speech-dispatcher):")
        for n, stamp in enumerate(tabs):
            stop = tabs[n + 1] if n + 1 < len(tabs) else tour_end
            words = " | ".join(m.text for m in heard_between(stamp, stop))
            print("  Tab %d: %s" % (n + 1, words))
        print()

    for n, index in enumerate(starts):
        stamp, _, fields = events[index]
        number, pace = fields[0], fields[1]
        right_gap, wrong_gap = float(fields[2]), float(fields[3])
        stop = events[starts[n + 1]][0] if n + 1 < len(starts) else float("inf")
        ended = next((float(f[1]) for t, k, f in events[index:] if k == "end" and t < stop), None)
        # A key's time is when xdotool had sent it; what it caused may be seen a little before
        # that, so the search for it starts when xdotool was started.
        keys = [(t, f[0], float(f[2])) for t, k, f in events[index:]
                if k == "key" and t < stop and f[0] in ("start", "right", "wrong")]
        keys = [(t, p, b) for t, p, b in keys if ended is None or t < ended]
        mine = [t for t in told if stamp <= t.stamp < (ended if ended is not None else stop)]

        def first_after(moment, kind, before=float("inf")):
            return next((t for t in mine if moment <= t.stamp < before and t.kind == kind), None)

        print("Attempt %s, %s pace: the next answer %.1f s after a right key, %.1f s after a "
              "wrong one; %d answers, every fourth wrong" %
              (number, pace, right_gap, wrong_gap, len(keys) - 1))
        rows = []
        # Verdicts: from the deciding key to the first sound of "falsch, N".
        begins, lost = [], 0
        followers = {"right": [], "wrong": []}
        for i, (key, purpose, sent) in enumerate(keys):
            following = keys[i + 1][2] if i + 1 < len(keys) else (ended or stop)
            if purpose == "wrong":
                verdict = first_after(sent, "verdict", following)
                if verdict is not None and verdict.begin is not None:
                    begins.append(verdict.begin - key)
                else:
                    lost += 1
            if purpose in followers and i + 1 < len(keys):
                followers[purpose].append((key, first_after(sent, "problem", following)))
        wrongs = sum(1 for _, p, _ in keys if p == "wrong")
        rows.append(("wrong answer: the verdict (falsch, N) begins",
                     "%s after the key; %d of %d begin" % (seconds(begins), len(begins), wrongs)))
        for purpose, gap in (("right", right_gap), ("wrong", wrong_gap)):
            pairs = followers[purpose]
            ends = [p.end - k for k, p in pairs if p is not None and p.end is not None]
            in_time = sum(1 for e in ends if e <= gap)
            fates = [p.fate if p is not None else "lost" for _, p in pairs]
            rows.append(("%s answer: the next problem heard whole (ends within %.1f s)" %
                         (purpose, gap),
                         "%d of %d; heard whole at all %d%s; cut %d, lost %d"
                         % (in_time, len(pairs), len(ends),
                            ", ends %s after the key" % seconds(ends) if ends else "",
                            fates.count("cut"), fates.count("lost"))))
        first = first_after(keys[0][2], "problem") if keys else None
        if first is None:
            value = "no problem was told"
        elif first.end is not None:
            value = "ends %.2f s after the key (%d messages carried it)" % (
                first.end - keys[0][0], len(first.spoken))
        else:
            value = "%s; its first sound %s after the key" % (
                first.fate, "%.2f s" % (first.begin - keys[0][0]) if first.begin else "never")
        rows.append(("Enter on the start button (pressed with space): the first problem heard "
                     "whole", value))
        if ended is not None:
            closing = next((m for m in messages if m.queued >= ended - EARLY and
                            "Zeit um" in m.text and m.queued < stop), None)
            if closing is None:
                value = "never told"
            elif closing.begin is None:
                value = "lost"
            else:
                value = "begins %.2f s after the end, %s" % (
                    closing.begin - ended,
                    "ends after %.2f s" % (closing.end - ended) if closing.end is not None
                    else "cut after %.2f s" % (closing.cancel - ended))
        else:
            value = "the attempt did not end"
        rows.append(("end of the attempt: 'Zeit um: …' begins", value))
        drill = [t for t in mine if t.kind in ("problem", "verdict")]
        cut = sum(1 for t in drill if t.fate == "cut")
        gone = sum(1 for t in drill if t.fate == "lost")
        rows.append(("problems and verdicts lost or cut in one attempt",
                     "%d of %d (cut %d, lost %d)" % (cut + gone, len(drill), cut, gone)))
        others = [t for t in mine if t.kind == "other"]
        if others:
            rows.append(("other messages (time left)",
                         ", ".join("%s: %s" % (t.text, t.fate) for t in others)))
        doubled = [t for t in drill if len([m for m in t.spoken if m.begin is not None]) > 1]
        rows.append(("problems or verdicts heard from more than one message", str(len(doubled))))
        rows.append(("keys the program stopped waiting on the screen reader for",
                     str(sum(1 for w in waits if stamp <= w < (ended or stop)))))
        width = max(len(r[0]) for r in rows)
        for label, value in rows:
            print("  %-*s  %s" % (width, label, value))
        # The first problem also comes with the field's focus: the others show how it is told.
        for kind in ("problem", "verdict"):
            sample = next((t for t in drill[1:] if t.kind == kind and t.spoken), None)
            if sample:
                print("  (a %s as Orca has it said: %r)" % (kind, sample.spoken[0].text))
        print()
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: screen_reader_report.py FOLDER")
    sys.exit(report(sys.argv[1]))
