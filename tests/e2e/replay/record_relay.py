#!/usr/bin/env python3
"""Relays one TN3270 client to a host and writes what went both ways as a talvor recording
(the text form of talvor-recording(5), without the comment lines): for making the fixtures
the replay tests serve.

    record_relay.py LISTEN_PORT_FILE HOST PORT OUTPUT

Listens on a free loopback port, writes the port to LISTEN_PORT_FILE, serves one client and
exits when either side closes.
"""
import selectors
import socket
import sys
import time

IAC, SB, SE, EOR = 0xFF, 0xFA, 0xF0, 0xEF
WILL, WONT, DO, DONT = 0xFB, 0xFC, 0xFD, 0xFE
TN3270E, TTYPE = 0x28, 0x18
FUNCTION_NAMES = {0x00: "BIND-IMAGE", 0x02: "RESPONSES", 0x04: "SYSREQ"}


class Side:
    """Cuts one direction's bytes into telnet lines and records."""

    def __init__(self, name):
        self.name = name
        self.state = "data"
        self.record = bytearray()
        self.telnet = bytearray()

    def feed(self, data, emit):
        for b in data:
            if self.state == "data":
                if b == IAC:
                    self.state = "iac"
                else:
                    self.record.append(b)
            elif self.state == "iac":
                if b == IAC:
                    self.record.append(IAC)
                    self.state = "data"
                elif b == EOR:
                    emit(self.name, bytes(self.record), True)
                    self.record.clear()
                    self.state = "data"
                elif b == SB:
                    self.telnet = bytearray([IAC, SB])
                    self.state = "sb"
                elif b in (WILL, WONT, DO, DONT):
                    self.telnet = bytearray([IAC, b])
                    self.state = "verb"
                else:
                    emit(self.name, bytes([IAC, b]), False)
                    self.state = "data"
            elif self.state == "verb":
                self.telnet.append(b)
                emit(self.name, bytes(self.telnet), False)
                self.state = "data"
            elif self.state == "sb":
                self.telnet.append(b)
                if b == IAC:
                    self.state = "sbiac"
            elif self.state == "sbiac":
                self.telnet.append(b)
                if b == SE:
                    emit(self.name, bytes(self.telnet), False)
                    self.state = "data"
                else:
                    self.state = "sb"


def main():
    port_file, host, port, output = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(listener.getsockname()[1]))
    import os
    os.rename(port_file + ".tmp", port_file)
    client, _ = listener.accept()
    upstream = socket.create_connection((host, port))
    start = time.monotonic()
    header = {"terminal": None, "lu": None, "tn3270e": False, "functions": None}
    lines = []

    def emit(side, data, is_record):
        ms = int((time.monotonic() - start) * 1000)
        stamp = "+%d.%03d" % (ms // 1000, ms % 1000)
        if not is_record:
            lines.append("%s-telnet %s %s" % (side, stamp, data.hex().upper()))
            body = data[2:-2] if data[1] == SB else b""
            if data[1] == WILL and data[2] == TN3270E and side == "client":
                header["tn3270e"] = True
            if data[1] == SB and body[:1] == bytes([TN3270E]):
                if body[1:3] == b"\x02\x04":  # DEVICE-TYPE IS type CONNECT lu
                    rest = body[3:]
                    if b"\x01" in rest:
                        t, lu = rest.split(b"\x01", 1)
                        header["terminal"], header["lu"] = t.decode(), lu.decode()
                    else:
                        header["terminal"] = rest.decode()
                if body[1:3] == b"\x03\x04":  # FUNCTIONS IS
                    header["functions"] = [FUNCTION_NAMES.get(f, "?") for f in body[3:]]
            if data[1] == SB and body[:2] == bytes([TTYPE, 0]) and header["terminal"] is None:
                header["terminal"] = body[2:].decode().split("@")[0]
            return
        if header["tn3270e"]:
            lines.append("%s %s [%s] %s" % (side, stamp, data[:5].hex().upper(),
                                             data[5:].hex().upper()))
        else:
            lines.append("%s %s %s" % (side, stamp, data.hex().upper()))

    sides = {client: (Side("client"), upstream), upstream: (Side("host"), client)}
    sel = selectors.DefaultSelector()
    for s in sides:
        sel.register(s, selectors.EVENT_READ)
    done = False
    while not done:
        for key, _ in sel.select():
            data = key.fileobj.recv(65536)
            parser, other = sides[key.fileobj]
            if not data:
                done = True
                break
            parser.feed(data, emit)
            other.sendall(data)
    out = ["talvor-recording 1", "terminal " + (header["terminal"] or "IBM-3278-2")]
    if header["lu"]:
        out.append("lu " + header["lu"])
    out.append("tn3270e " + ("yes" if header["tn3270e"] else "no"))
    if header["tn3270e"] and header["functions"]:
        out.append("functions " + " ".join(header["functions"]))
    out.append("secrets kept")
    with open(output, "w") as f:
        f.write("\n".join(out + lines) + "\n")


if __name__ == "__main__":
    main()
