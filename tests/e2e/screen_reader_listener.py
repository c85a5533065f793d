#!/usr/bin/python3
"""What a screen reader receives from one application, over AT-SPI, as lines on stdout.

Run with the system's Python, which has pyatspi (python3-pyatspi) and GObject (python3-gi).
With --check: exit 0 when everything needed is there, else print what is missing and exit 1.
Otherwise, inside a session bus of its own (dbus-run-session): starts the accessibility bus,
tells applications that a screen reader runs, listens, prints "ready", then one line per event:

    showing<TAB>role<TAB>name<TAB>field    an object appeared (how Qt before 6.8 announces)
    announce<TAB>text<TAB>field            an announcement (Qt 6.8 and later)
    focus<TAB>role<TAB>name                an object took the keyboard focus

where field is the text that the focused text field held when the program answered the
questions about the message: the program's state at the moment a screen reader gets it through.

until stdin closes, SIGTERM arrives or --timeout seconds have passed.
"""
import argparse
import os
import signal
import subprocess
import sys
import time

LAUNCHERS = (
    "/usr/libexec/at-spi-bus-launcher",
    "/usr/lib/at-spi2-core/at-spi-bus-launcher",
    "/usr/lib/at-spi-bus-launcher",
    "/usr/lib/at-spi2/at-spi-bus-launcher",
)


def find_launcher():
    return next((p for p in LAUNCHERS if os.access(p, os.X_OK)), None)


def check():
    missing = []
    try:
        import gi

        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, Gio, GLib  # noqa: F401
        import pyatspi  # noqa: F401
    except (ImportError, ValueError) as e:
        missing.append("pyatspi with GObject introspection (%s)" % e)
    if not find_launcher():
        missing.append("at-spi-bus-launcher (at-spi2-core)")
    for m in missing:
        print("missing:", m)
    return 0 if not missing else 1


def start_accessibility_bus(deadline):
    """The accessibility bus, as a desktop session starts it, with a screen reader switched on."""
    from gi.repository import Gio, GLib

    # Settings from memory: no settings daemon is started for it.
    launcher = subprocess.Popen([find_launcher(), "--launch-immediately"],
                                env=dict(os.environ, GSETTINGS_BACKEND="memory"),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    while True:
        try:
            session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                              None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NO_AUTO_START,
                              1000, None)
            break
        except GLib.Error:
            if time.monotonic() > deadline or launcher.poll() is not None:
                raise SystemExit("the accessibility bus did not start")
            time.sleep(0.1)
    for switch in ("IsEnabled", "ScreenReaderEnabled"):
        session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                          "Set",
                          GLib.Variant("(ssv)", ("org.a11y.Status", switch,
                                                 GLib.Variant("b", True))),
                          None, Gio.DBusCallFlags.NONE, 5000, None)
    return launcher


def application_of(event):
    """The name of the application an AT-SPI event comes from; empty once it is gone."""
    try:
        return event.host_application.name if event.host_application else ""
    except Exception:
        return ""


def listen(app_name, timeout):
    from gi.repository import GLib
    import pyatspi

    def describe(acc):
        try:
            return "%s\t%s" % (acc.getRoleName(), acc.name)
        except Exception as e:  # the object may be gone already
            return "?\t<%s>" % type(e).__name__

    focused = []

    def field_text():
        try:
            text = focused[-1].queryText()
            return text.getText(0, text.characterCount)
        except Exception:  # no text field holds the focus
            return ""

    def on_event(event):
        if application_of(event) != app_name:
            return
        if event.type.startswith("object:state-changed:showing"):
            if event.detail1:
                line = "showing\t" + describe(event.source)
                print(line + "\t" + field_text(), flush=True)
        elif event.type.startswith("object:announcement"):
            print("announce\t%s\t%s" % (event.any_data, field_text()), flush=True)
        elif event.type.startswith("focus"):
            focused[:] = [event.source]
            print("focus\t" + describe(event.source), flush=True)

    def stop(*_):
        pyatspi.Registry.stop()
        return False

    for kind in ("object:state-changed:showing", "object:announcement", "focus:"):
        pyatspi.Registry.registerEventListener(on_event, kind)
    GLib.timeout_add(int(timeout * 1000), stop)
    GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGTERM, stop)
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, lambda *_: stop())
    print("ready", flush=True)
    pyatspi.Registry.start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--app", default="Rechenfest")
    parser.add_argument("--timeout", type=float, default=120.0)
    args = parser.parse_args()
    if args.check:
        return check()
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        raise SystemExit("no session bus: run inside dbus-run-session")
    launcher = start_accessibility_bus(time.monotonic() + 30)
    try:
        listen(args.app, args.timeout)
    finally:
        launcher.terminate()
        try:
            launcher.wait(10)
        except subprocess.TimeoutExpired:
            launcher.kill()
    return 0


if __name__ == "__main__":
    sys.exit(main())
