#!/usr/bin/python3
"""Stands between a screen reader and speech-dispatcher on the SSIP socket and writes down every
line either side sends, with the time on the clock that every process of the machine shares
(CLOCK_MONOTONIC). The screen reader's own connection carries, as SSIP notifications, when each
message begins and ends to be heard and when it is cancelled: speech-dispatcher sends them once
the audio has played, so they are the times a listener hears.

Usage: ssip_tap.py LISTEN_SOCKET SERVER_SOCKET LOG
Point the screen reader at it with SPEECHD_ADDRESS=unix_socket:LISTEN_SOCKET.

LOG: one line per protocol line, time<TAB>connection<TAB>c (client) or s (server)<TAB>line.
"""
import os
import signal
import socket
import sys
import threading
import time


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: ssip_tap.py LISTEN_SOCKET SERVER_SOCKET LOG")
    listen_path, server_path, log_path = sys.argv[1:]
    log = open(log_path, "a", buffering=1, encoding="utf-8", errors="replace")
    lock = threading.Lock()

    def note(connection, side, line):
        text = line.decode("utf-8", "replace").rstrip("\r")
        with lock:
            log.write("%.6f\t%d\t%s\t%s\n" % (time.monotonic(), connection, side, text))

    def pump(source, sink, connection, side):
        pending = b""
        try:
            while True:
                chunk = source.recv(65536)
                if not chunk:
                    break
                pending += chunk
                *lines, pending = pending.split(b"\n")
                # Written down before it is passed on, so that no answer to a line can come
                # before the line in the record.
                for line in lines:
                    note(connection, side, line)
                sink.sendall(chunk)
        except OSError:
            pass
        for end in (sink, source):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def serve(client, connection):
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            server.connect(server_path)
        except OSError as e:
            note(connection, "!", ("cannot reach speech-dispatcher: %s" % e).encode())
            client.close()
            return
        threading.Thread(target=pump, args=(server, client, connection, "s"), daemon=True).start()
        pump(client, server, connection, "c")

    try:
        os.unlink(listen_path)
    except FileNotFoundError:
        pass
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(listen_path)
    listener.listen(16)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    connection = 0
    while True:
        client, _ = listener.accept()
        connection += 1
        threading.Thread(target=serve, args=(client, connection), daemon=True).start()


if __name__ == "__main__":
    main()
