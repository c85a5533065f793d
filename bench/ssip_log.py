"""Reads the record of ssip_tap.py: each message a client had spoken, with the times it was queued,
began to sound, ended, or was cancelled, from speech-dispatcher's own SSIP replies and
notifications (701 BEGIN, 702 END, 703 CANCELED)."""
import html
import os
import re
import time

KINDS = {"SPEAK": "speak", "CHAR": "char", "KEY": "key", "SOUND_ICON": "sound icon"}


class Message:
    def __init__(self, connection, kind, text, sent):
        self.connection = connection
        self.kind = kind
        self.raw = text
        # What is heard: SSML's marks and tags are not.
        self.text = " ".join(html.unescape(re.sub(r"<[^>]*>", " ", text)).split())
        self.sent = sent
        self.id = None
        self.queued = None
        self.begin = None
        self.end = None
        self.cancel = None

    def event(self, code, stamp):
        if code == 701 and self.begin is None:
            self.begin = stamp
        elif code == 702:
            self.end = stamp
        elif code == 703:
            self.cancel = stamp

    @property
    def finished(self):
        return self.end is not None or self.cancel is not None

    def __repr__(self):
        return "<%s %r sent %.3f begin %s end %s cancel %s>" % (
            self.kind, self.text, self.sent, self.begin, self.end, self.cancel)


class Connection:
    def __init__(self, number):
        self.number = number
        self.data = None  # the lines of a SPEAK being sent
        self.waiting = []  # sent, not yet given an id
        self.reply = []  # the lines of a reply so far

    def client(self, stamp, line, speech):
        if self.data is not None:
            if line == ".":
                self.waiting.append(Message(self.number, "speak", "\n".join(self.data), stamp))
                self.data = None
            else:
                # SSIP doubles a leading dot.
                self.data.append(line[1:] if line.startswith("..") else line)
            return
        command, _, argument = line.partition(" ")
        command = command.upper()
        if command == "SPEAK":
            self.data = []
        elif command in KINDS:
            self.waiting.append(Message(self.number, KINDS[command], argument, stamp))
        elif command in ("CANCEL", "STOP"):
            speech.stops.append((stamp, self.number, line))

    def server(self, stamp, line, speech):
        code, separator, rest = line[:3], line[3:4], line[4:]
        if not code.isdigit():
            return
        if separator == "-":
            self.reply.append(rest)
            return
        data, self.reply = self.reply, []
        code = int(code)
        if code == 225 and self.waiting and data:
            message = self.waiting.pop(0)
            message.id = data[0]
            message.queued = stamp
            speech.messages.append(message)
            speech.by_id[message.id] = message
            # The speaking thread may have told its begin before the queue's reply came out.
            for early_code, early_stamp in speech.early.pop(message.id, []):
                message.event(early_code, early_stamp)
        elif 700 <= code < 800 and data:
            message = speech.by_id.get(data[0])
            if message is None:
                speech.early.setdefault(data[0], []).append((code, stamp))
            else:
                message.event(code, stamp)
        elif code >= 300 and self.waiting and self.data is None:
            # Refused: nothing of it is queued.
            self.waiting.pop(0)


class Speech:
    """The record so far; update() reads what the tap has added since."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.partial = ""
        self.connections = {}
        self.messages = []
        self.by_id = {}
        self.early = {}
        self.stops = []
        self.last_line = None

    def update(self):
        if not os.path.exists(self.path):
            return self
        with open(self.path, encoding="utf-8", errors="replace") as f:
            f.seek(self.offset)
            chunk = f.read()
            self.offset = f.tell()
        *lines, self.partial = (self.partial + chunk).split("\n")
        for line in lines:
            fields = line.split("\t", 3)
            if len(fields) != 4:
                continue
            stamp, number, side, text = float(fields[0]), int(fields[1]), fields[2], fields[3]
            self.last_line = stamp
            connection = self.connections.setdefault(number, Connection(number))
            if side == "c":
                connection.client(stamp, text, self)
            elif side == "s":
                connection.server(stamp, text, self)
        return self

    def any_heard(self):
        return any(m.begin is not None and m.end is not None for m in self.messages)

    def quiet_for(self, seconds):
        if any(c.waiting or c.data is not None for c in self.connections.values()):
            return False
        if any(not m.finished for m in self.messages):
            return False
        return self.last_line is None or time.monotonic() - self.last_line >= seconds
