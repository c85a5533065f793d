#!/bin/sh
# Runs a test in a D-Bus session bus of its own, as a desktop session has one. Exits with 77, which
# the test is registered to count as skipped, when a tool it needs is missing.
# Usage: run_in_session_bus.sh PYTHON LISTENER TEST [ARGUMENT...]
python=$1
listener=$2
shift 2
if ! command -v dbus-run-session >/dev/null 2>&1; then
    echo "skipped: dbus-run-session not found (package dbus-bin or dbus)"
    exit 77
fi
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "skipped: Xvfb not found (package xvfb)"
    exit 77
fi
if ! "$python" "$listener" --check; then
    echo "skipped: $python cannot listen like a screen reader (packages at-spi2-core, python3-pyatspi)"
    exit 77
fi
exec dbus-run-session -- "$@"
