#!/usr/bin/env python3
"""A host that starts IND$FILE transfers and then misbehaves, for the error paths.

Usage: fake_host.py drop|stall
Listens on 127.0.0.1 (a free port, printed as "listening on 127.0.0.1:PORT"), speaks classic
TN3270 to one client, shows one unprotected screen, and answers the first Enter (the IND$FILE
command):
  drop   opens a download, sends one record of data, then closes the connection;
  stall  answers nothing and waits until the client goes away.
"""
import socket
import sys

IAC, SB, SE, EOR = 0xFF, 0xFA, 0xF0, 0xEF
NEGOTIATE = bytes([IAC, 0xFD, 0x18, IAC, SB, 0x18, 0x01, IAC, SE,
                   IAC, 0xFD, 0x19, IAC, 0xFB, 0x19, IAC, 0xFD, 0x00, IAC, 0xFB, 0x00])
# Erase/Write, WCC reset + restore, SBA 0, an unprotected field, Insert Cursor.
SCREEN = bytes([0xF5, 0xC3, 0x11, 0x40, 0x40, 0x1D, 0x40, 0x13])
OPEN_DOWNLOAD = bytes([0xF3, 0x00, 0x23, 0xD0, 0x00, 0x12, 0x01, 0x06, 0x01, 0x01, 0x04, 0x03,
                       0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x11, 0x01, 0x01, 0x00, 0x50, 0x05,
                       0x52, 0x03, 0xF0, 0x03, 0x09]) + b"FT:DATA"
DATA = b"partial data that must not survive\r\n"
INSERT = bytes([0xF3, 0x00, 0x0A, 0xD0, 0x47, 0x11, 0x01, 0x05, 0x00, 0x80, 0x00,
                0x00, len(DATA) + 10, 0xD0, 0x47, 0x04, 0xC0, 0x80, 0x61, 0x00, len(DATA) + 5]) + DATA


def record(payload):
    return payload.replace(b"\xff", b"\xff\xff") + bytes([IAC, EOR])


class Records:
    """Cuts the client's byte stream into 3270 records, skipping Telnet negotiation."""

    def __init__(self, conn):
        self.conn = conn
        self.buffer = bytearray()
        self.state = "data"

    def next(self):
        data = bytearray()
        while True:
            if not self.buffer:
                chunk = self.conn.recv(65536)
                if not chunk:
                    return None
                self.buffer.extend(chunk)
            b = self.buffer.pop(0)
            if self.state == "data":
                if b == IAC:
                    self.state = "iac"
                else:
                    data.append(b)
            elif self.state == "iac":
                self.state = "data"
                if b == IAC:
                    data.append(IAC)
                elif b == EOR:
                    return bytes(data)
                elif b == SB:
                    self.state = "sb"
                elif b in (0xFB, 0xFC, 0xFD, 0xFE):
                    self.state = "option"
            elif self.state == "option":
                self.state = "data"
            elif self.state == "sb":
                if b == IAC:
                    self.state = "sb-iac"
            elif self.state == "sb-iac":
                self.state = "data" if b == SE else "sb"


def main():
    mode = sys.argv[1]
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print("listening on 127.0.0.1:%d" % server.getsockname()[1], flush=True)
    conn, _ = server.accept()
    conn.sendall(NEGOTIATE)
    conn.sendall(record(SCREEN))
    records = Records(conn)
    while True:
        r = records.next()
        if r is None:
            return
        if r[:1] == b"\x7d":
            break
    if mode == "drop":
        conn.sendall(record(OPEN_DOWNLOAD))
        records.next()  # open acknowledged
        conn.sendall(record(INSERT))
        records.next()  # data acknowledged
        conn.close()
        return
    while records.next() is not None:
        pass


main()
