#!/usr/bin/python3
"""A network serial port served by python3-serial's own RFC 2217 server
(serial.rfc2217.PortManager), in front of a small fake serial port: a modem line with a
caller on it. The door's use of RFC 2217 is checked against this implementation, which was
not written alongside the door's.

Events go to the log file in the same words as cs_modemsim's ("baud 2400", "dtr off", ...).
"""
import argparse
import socket
import sys
import threading
import time

import serial.rfc2217


class EventLog:
    def __init__(self, path):
        self._file = open(path, "w")
        self._lock = threading.Lock()

    def line(self, text):
        with self._lock:
            self._file.write(text + "\n")
            self._file.flush()


class FakeModemPort:
    """What PortManager reads and sets on a serial port, reduced to a line with a carrier."""

    PARITY_NAMES = {"N": "none", "O": "odd", "E": "even", "M": "mark", "S": "space"}

    def __init__(self, log):
        object.__setattr__(self, "_log", log)
        object.__setattr__(self, "_values", {
            "baudrate": 9600, "bytesize": 8, "parity": "N", "stopbits": 1,
            "rtscts": False, "xonxoff": False, "dtr": True, "rts": True,
            "break_condition": False,
        })
        self.cts = True
        self.dsr = True
        self.ri = False
        self.cd = True

    def __getattr__(self, name):
        values = object.__getattribute__(self, "_values")
        if name in values:
            return values[name]
        raise AttributeError(name)

    def __setattr__(self, name, value):
        values = object.__getattribute__(self, "_values")
        if name not in values:
            object.__setattr__(self, name, value)
            return
        values[name] = value
        log = object.__getattribute__(self, "_log")
        if name == "baudrate":
            log.line("baud %d" % value)
        elif name == "bytesize":
            log.line("datasize %d" % value)
        elif name == "parity":
            log.line("parity " + self.PARITY_NAMES.get(value, "other"))
        elif name == "stopbits":
            log.line("stopsize %d" % value)
        elif name == "rtscts" and value:
            log.line("flow hardware")
        elif name == "xonxoff" and value:
            log.line("flow xonxoff")
        elif name == "dtr":
            log.line("dtr on" if value else "dtr off")

    def reset_input_buffer(self):
        pass

    def reset_output_buffer(self):
        pass


class Connection:
    def __init__(self, sock):
        self._sock = sock
        self._lock = threading.Lock()

    def write(self, data):
        with self._lock:
            try:
                self._sock.sendall(data)
            except OSError:
                pass


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--drop-after", type=float, default=-1)
    args = ap.parse_args()

    log = EventLog(args.log)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    with open(args.port_file, "w") as f:
        f.write("%d\n" % listener.getsockname()[1])

    sock, _ = listener.accept()
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    log.line("connect")
    port = FakeModemPort(log)
    manager = serial.rfc2217.PortManager(port, Connection(sock))
    received = bytearray()
    done = threading.Event()

    def reader():
        while True:
            try:
                data = sock.recv(4096)
            except OSError:
                data = b""
            if not data:
                break
            for byte in manager.filter(data):
                received.extend(byte)
        done.set()

    threading.Thread(target=reader, daemon=True).start()
    start = time.monotonic()
    while not done.is_set():
        if args.drop_after >= 0 and port.cd and time.monotonic() - start >= args.drop_after:
            port.cd = False
            log.line("carrier off")
        manager.check_modem_lines()
        time.sleep(0.02)
    log.line("received %d bytes" % len(received))
    log.line("disconnect by the client")
    return 0


if __name__ == "__main__":
    sys.exit(main())
