#!/usr/bin/python3
"""The desktop session behind bench/screen_reader.sh, run as its throwaway user inside
dbus-run-session: Xvfb, a PulseAudio of its own that plays into a null sink, speech-dispatcher with
espeak-ng, the SSIP tap (ssip_tap.py), Orca at its default settings and the program. Then it
drills the attempts like a learner with the keyboard (xdotool), reading each problem from the
accessibility bus as a screen reader gets it.

Writes to --work: events.log (the keys and what the program told the accessibility bus, one line
each: time<TAB>kind<TAB>...), ssip.log (the tap's record) and each process's output.
Every wait has a deadline; on a missed one it says what did not happen and exits 1.

Usage: screen_reader_session.py --app DIR --work DIR [--pace fast|patient]...
Also: screen_reader_session.py --listen APP (the accessibility listener it starts itself).
"""
import argparse
import os
import queue
import re
import select
import signal
import socket
import subprocess
import sys
import threading
import time

import screen_reader_listener
import ssip_log

TITLE = "Trainiere das Rechenfest"
APP_NAME = "Rechenfest"
START_BUTTON = "DRÜCK MICH WENN DU BEREIT BIST"
PROBLEM = re.compile(r"^(\d+) (\S+) (\d+)$")
# Seconds from the deciding key to the next one: after a right answer, after a wrong one.
PACES = {"fast": (2.0, 3.0), "patient": (5.0, 5.0)}
MODULE_DIRS = ("/usr/lib/speech-dispatcher-modules", "/usr/libexec/speech-dispatcher-modules",
               "/usr/lib/x86_64-linux-gnu/speech-dispatcher-modules",
               "/usr/lib/aarch64-linux-gnu/speech-dispatcher-modules")


class Failure(Exception):
    pass


def now():
    return time.monotonic()


def listen(app_name):
    """Prints what a screen reader gets from the program: time<TAB>kind<TAB>..."""
    import pyatspi
    from gi.repository import GLib

    def name_of(acc):
        try:
            return "%s\t%s" % (acc.getRoleName(), acc.name)
        except Exception as e:  # gone already
            return "?\t<%s>" % type(e).__name__

    def on_event(event):
        stamp = now()
        if screen_reader_listener.application_of(event) != app_name:
            return
        kind = event.type
        if kind.startswith("object:state-changed:showing"):
            if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
                line = "notify\t" + event.source.name
            else:
                return
        elif kind.startswith("object:announcement"):
            line = "announce\t" + str(event.any_data)
        elif kind.startswith("focus"):
            line = "focus\t" + name_of(event.source)
        elif kind.startswith("object:property-change:accessible-name"):
            # The labels change with every problem and are no screen reader's business.
            if event.source.getRole() == pyatspi.ROLE_LABEL:
                return
            line = "name\t" + name_of(event.source)
        elif kind.startswith("object:property-change:accessible-description"):
            line = "description\t%s\t%s" % (event.source.getRoleName(),
                                             event.source.description)
        else:
            return
        print("%.6f\t%s" % (stamp, line.replace("\n", " ")), flush=True)

    for kind in ("object:state-changed:showing", "object:announcement", "focus:",
                 "object:property-change:accessible-name",
                 "object:property-change:accessible-description"):
        pyatspi.Registry.registerEventListener(on_event, kind)
    GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGTERM, lambda: pyatspi.Registry.stop())
    print("%.6f\tready" % now(), flush=True)
    pyatspi.Registry.start()


class Session:
    def __init__(self, app_dir, work):
        self.app_dir = app_dir
        self.work = work
        self.run_dir = os.environ["XDG_RUNTIME_DIR"]
        self.processes = []
        self.env = dict(os.environ)
        self.events = open(os.path.join(work, "events.log"), "w", buffering=1, encoding="utf-8")
        self.queue = queue.Queue()
        self.focus = ("", "")
        self.problem = ""
        self.problem_seen = 0.0
        self.ended = 0.0

    # --- processes -----------------------------------------------------------------------------
    def start(self, name, argv, **kwargs):
        out = open(os.path.join(self.work, name + ".out"), "w")
        kwargs.setdefault("stdout", out)
        process = subprocess.Popen(argv, stderr=out, env=kwargs.pop("env", self.env),
                                   start_new_session=True, **kwargs)
        self.processes.append((name, process))
        return process

    def stop_all(self):
        # The last started goes first, and each is gone before the next is asked: the program
        # before Orca, Orca before its speech, all of them before the display.
        for name, process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                print("session: %s did not end on SIGTERM, killed" % name, file=sys.stderr)
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                process.wait(10)

    def output_of(self, name, lines=15):
        try:
            with open(os.path.join(self.work, name + ".out"), errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        except OSError:
            return ""

    def wait_until(self, check, seconds, what, process_name=None):
        deadline = now() + seconds
        while not check():
            if process_name:
                process = dict(self.processes)[process_name]
                if process.poll() is not None:
                    raise Failure("%s: %s ended (exit %s) before that:\n%s" %
                                  (what, process_name, process.returncode,
                                   self.output_of(process_name)))
            if now() > deadline:
                said = ("; %s said:\n%s" % (process_name, self.output_of(process_name))
                        if process_name else "")
                raise Failure("%s: not within %d s%s" % (what, seconds, said))
            time.sleep(0.05)

    # --- the desktop ---------------------------------------------------------------------------
    def start_display(self):
        read_end, write_end = os.pipe()
        self.start("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                            "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,))
        os.close(write_end)
        # The number and its newline come in two writes; closing early would end the server.
        told = b""
        deadline = now() + 30
        while not told.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0, deadline - now()))
            chunk = os.read(read_end, 64) if ready else b""
            if not chunk:
                os.close(read_end)
                raise Failure("Xvfb did not tell its display within 30 s:\n" +
                              self.output_of("xvfb"))
            told += chunk
        os.close(read_end)
        number = told.decode().strip()
        self.env["DISPLAY"] = ":" + number

    def start_sound(self):
        # A sound server of its own, whose only output plays into nothing at the speed of a
        # real card, so that every message takes as long as it would to hear.
        self.start("pulseaudio", [
            "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
            "--system=no", "-L", "module-null-sink sink_name=nowhere",
            "-L", "module-native-protocol-unix auth-anonymous=1"])

        def answers():
            return subprocess.run(["pactl", "info"], env=self.env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=10).returncode == 0
        self.wait_until(answers, 30, "PulseAudio answering", "pulseaudio")

    def start_speech(self):
        module = next((os.path.join(d, "sd_espeak-ng") for d in MODULE_DIRS
                       if os.access(os.path.join(d, "sd_espeak-ng"), os.X_OK)), None)
        if not module:
            raise Failure("no sd_espeak-ng in %s (package speech-dispatcher-espeak-ng)" %
                          ", ".join(MODULE_DIRS))
        config = os.path.join(self.env["HOME"], ".config", "speech-dispatcher")
        os.makedirs(config, exist_ok=True)
        system = "/etc/speech-dispatcher/speechd.conf"
        # The system's settings, the language and module chosen as a fresh desktop would, the
        # log beside the others.
        with open(system) as f:
            kept = [line for line in f
                    if not re.match(r"\s*(LogDir|LogLevel|AddModule|DefaultModule)\b", line)]
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.writelines(kept)
            f.write('\nLogLevel 3\nLogDir "%s"\nAddModule "espeak-ng" "%s" "espeak-ng.conf"\n'
                    'DefaultModule espeak-ng\n' % (self.work, module))
        self.start("speech-dispatcher", ["speech-dispatcher", "--run-single", "--timeout", "0"])
        server = os.path.join(self.run_dir, "speech-dispatcher", "speechd.sock")
        self.wait_until(lambda: connectable(server), 30, "speech-dispatcher's socket " + server,
                        "speech-dispatcher")
        tap = os.path.join(self.run_dir, "ssip-tap.sock")
        self.ssip_log = os.path.join(self.work, "ssip.log")
        here = os.path.dirname(os.path.abspath(__file__))
        self.start("ssip-tap", [sys.executable, os.path.join(here, "ssip_tap.py"), tap, server,
                                self.ssip_log])
        self.wait_until(lambda: connectable(tap), 30, "the SSIP tap's socket", "ssip-tap")
        self.env["SPEECHD_ADDRESS"] = "unix_socket:" + tap

    def start_listener(self):
        here = os.path.abspath(__file__)
        listener = self.start("listener", [sys.executable, here, "--listen", APP_NAME],
                              stdout=subprocess.PIPE, text=True, bufsize=1)

        def read():
            for line in listener.stdout:
                self.events.write(line)
                self.queue.put(line.rstrip("\n").split("\t"))
        threading.Thread(target=read, daemon=True).start()
        self.wait_event(lambda e: e[1] == "ready", 60, "the accessibility listener ready")

    def start_orca(self):
        self.speech = ssip_log.Speech(self.ssip_log)
        self.start("orca", ["orca", "--replace"])
        # Orca greets as it starts: speech heard to its end shows the whole chain working.
        self.wait_until(lambda: self.speech.update().any_heard(), 90,
                        "Orca's first words heard to their end", "orca")

    def start_program(self):
        # Its messages stamped on the clock the records share: seconds since boot.
        env = dict(self.env, QT_QPA_PLATFORM="xcb", QT_MESSAGE_PATTERN="%{time boot} %{message}")
        self.start("rechenfest", [os.path.join(self.app_dir, "rechenfest")], cwd=self.app_dir,
                   env=env)
        found = []

        def window():
            result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                     "^%s$" % TITLE], env=self.env, capture_output=True,
                                    text=True, timeout=10)
            found[:] = result.stdout.split()
            return bool(found)
        self.wait_until(window, 60, "the window '%s' shown" % TITLE, "rechenfest")
        self.window = found[0]
        # Without a window manager nobody hands the focus over: take it as a click would.
        xdotool(self.env, "windowfocus", "--sync", self.window)
        self.wait_event(lambda e: e[1] == "focus", 30, "the window's focus reaching the bus")

    # --- what the program says -----------------------------------------------------------------
    def note(self, *fields):
        self.events.write("%.6f\t%s\n" % (now(), "\t".join(str(f) for f in fields)))

    def track(self, event):
        kind = event[1]
        if kind == "focus":
            self.focus = (event[2], event[3])
            # The attempt's end hands the focus back to the start button.
            if event[2] == "push button" and self.ended is None:
                self.ended = float(event[0])
            if event[2] == "text" and PROBLEM.match(event[3]):
                self.set_problem(event[3], float(event[0]))
        elif kind in ("notify", "announce") and PROBLEM.match(event[2]):
            self.set_problem(event[2], float(event[0]))
        elif kind == "name" and event[2] == self.focus[0]:
            # The start button is renamed as it gets the focus back.
            self.focus = (event[2], event[3])
            if event[2] == "text" and PROBLEM.match(event[3]):
                self.set_problem(event[3], float(event[0]))

    def set_problem(self, text, stamp):
        self.problem = text
        self.problem_seen = max(self.problem_seen, stamp)

    def wait_event(self, check, seconds, what):
        deadline = now() + seconds
        listener = dict(self.processes)["listener"]
        while True:
            left = deadline - now()
            if left <= 0:
                raise Failure("%s: not within %d s" % (what, seconds))
            try:
                event = self.queue.get(timeout=min(left, 0.5))
            except queue.Empty:
                if listener.poll() is not None:
                    raise Failure("%s: the accessibility listener ended:\n%s" %
                                  (what, self.output_of("listener")))
                continue
            self.track(event)
            if check(event):
                return event

    def drain(self):
        while True:
            try:
                self.track(self.queue.get_nowait())
            except queue.Empty:
                return

    def key(self, keys, purpose):
        """Types the keys; returns the times before and after, the latter the deciding key's."""
        before = now()
        xdotool(self.env, "key", "--delay", "20", *keys)
        after = now()
        self.events.write("%.6f\tkey\t%s\t%s\t%.6f\n" % (after, purpose, " ".join(keys), before))
        return before, after

    def wait_quiet(self, seconds, what):
        # Nothing queued or sounding for a second: the next step starts in silence.
        self.wait_until(lambda: self.speech.update().quiet_for(1.0), seconds, what, "orca")

    # --- the drill ----------------------------------------------------------------------------
    def tour(self):
        """Tabs once round the window, each stop heard to its end, back to the start button."""
        left = False
        for _ in range(16):
            if self.focus == ("push button", START_BUTTON) and left:
                return
            left = left or self.focus == ("push button", START_BUTTON)
            self.key(["Tab"], "tab")
            self.wait_event(lambda e: e[1] == "focus", 10, "the focus moving on Tab")
            self.wait_quiet(60, "speech quiet after Tab to %s" % (self.focus,))
            self.drain()
        raise Failure("the start button '%s' not come round to with Tab; focus on %s" %
                      (START_BUTTON, self.focus))

    def attempt(self, number, pace):
        right_gap, wrong_gap = PACES[pace]
        self.wait_quiet(60, "speech quiet before attempt %d" % number)
        self.drain()
        if self.focus != ("push button", START_BUTTON):
            raise Failure("attempt %d: the focus is on %s, not the start button" %
                          (number, self.focus))
        self.note("attempt", number, pace, right_gap, wrong_gap)
        self.ended = None
        pressed, started = self.key(["space"], "start")
        self.wait_event(lambda e: e[1] == "focus" and e[2] == "text", 10,
                        "attempt %d: the answer field taking the focus" % number)
        # The first problem is answered as if the start key had been a right answer.
        answers = 0
        last_key = started
        gap = right_gap
        while self.ended is None:
            if now() > started + 180:
                raise Failure("attempt %d: still running after 180 s" % number)
            # The next problem has to be there before it is answered: the program may lag.
            def arrived(_=None):
                return self.ended is not None or self.problem_seen > pressed
            if not arrived():
                self.wait_event(arrived, 20,
                                "attempt %d: a problem after answer %d" % (number, answers))
            if not self.idle_until(last_key + gap):
                break
            self.drain()
            if self.ended is not None:
                break
            match = PROBLEM.match(self.problem)
            if not match:
                raise Failure("attempt %d: no problem to answer (field named %r)" %
                              (number, self.problem))
            a, sign, b = int(match.group(1)), match.group(2), int(match.group(3))
            result = a * b if sign == "mal" else a + b
            answers += 1
            wrong = answers % 4 == 0
            # Only an answer above the result is judged wrong; a smaller one waits for more.
            pressed, last_key = self.key(list(str(result + 1 if wrong else result)),
                                         "wrong" if wrong else "right")
            gap = wrong_gap if wrong else right_gap
        self.note("end", number, "%.6f" % self.ended)

        def closed():
            return any(m.queued is not None and m.queued >= self.ended - 1 and "Zeit um" in m.text
                       and m.finished for m in self.speech.update().messages)
        # The score is read with the start button; only then is there quiet to start again in.
        self.wait_until(closed, 60, "attempt %d: 'Zeit um' said to its end" % number, "orca")
        self.wait_quiet(60, "attempt %d: speech quiet after its end" % number)

    def idle_until(self, moment):
        """Takes in events until then; False as soon as the attempt has ended."""
        listener = dict(self.processes)["listener"]
        while self.ended is None:
            left = moment - now()
            if left <= 0:
                return True
            try:
                self.track(self.queue.get(timeout=min(left, 0.5)))
            except queue.Empty:
                if listener.poll() is not None:
                    raise Failure("the accessibility listener ended:\n" +
                                  self.output_of("listener"))
        return False


def connectable(path):
    if not os.path.exists(path):
        return False
    probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        probe.connect(path)
        return True
    except OSError:
        return False
    finally:
        probe.close()


def xdotool(env, *arguments):
    try:
        result = subprocess.run(["xdotool", *arguments], env=env, capture_output=True, text=True,
                                timeout=20)
    except subprocess.TimeoutExpired:
        raise Failure("xdotool %s: no answer within 20 s" % " ".join(arguments))
    if result.returncode != 0:
        raise Failure("xdotool %s failed: %s" % (" ".join(arguments), result.stderr.strip()))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--listen")
    parser.add_argument("--app")
    parser.add_argument("--work")
    parser.add_argument("--pace", action="append", choices=sorted(PACES))
    args = parser.parse_args()
    if args.listen:
        listen(args.listen)
        return 0
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        raise SystemExit("session: no session bus: run inside dbus-run-session")
    with open(os.path.join(args.work, "session.pid"), "w") as f:
        f.write(str(os.getpid()))
    session = Session(args.app, args.work)
    stopping = []

    def on_signal(number, _):
        stopping.append(number)
        raise KeyboardInterrupt
    signal.signal(signal.SIGTERM, on_signal)
    try:
        session.start_display()
        session.start_sound()
        session.start_speech()
        session.start_listener()
        session.start_orca()
        session.start_program()
        session.wait_quiet(60, "speech quiet after the window appeared")
        session.tour()
        for number, pace in enumerate(args.pace or ["fast", "patient"], 1):
            session.attempt(number, pace)
        return 0
    except Failure as e:
        print("session: " + str(e), file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print("session: interrupted", file=sys.stderr)
        return 130
    finally:
        # Ending everything in order is not to be cut short by a second signal.
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        session.stop_all()


if __name__ == "__main__":
    sys.exit(main())
