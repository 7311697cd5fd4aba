#!/usr/bin/env python3
"""A terminal that negotiates classic TN3270, takes its logon panel and then sends nothing.

Exits 0 once the host has closed the connection after telling it, on the screen, that it was
idle; 1 when the connection ends without that message, or nothing ends it within the limit
that only guards against a hung test.

    idle_client.py PORT EXPECTED-TEXT
"""
import socket
import sys

port, expected = int(sys.argv[1]), sys.argv[2]
negotiation = (bytes.fromhex("FFFC28 FFFB18 FFFA1800") + b"IBM-3278-2" +
               bytes.fromhex("FFF0 FFFB19 FFFD19 FFFB00 FFFD00"))
with socket.create_connection(("127.0.0.1", port), timeout=120) as s:
    s.sendall(negotiation)
    received = b""
    while True:
        chunk = s.recv(65536)
        if not chunk:
            break
        received += chunk
text = received.decode("cp037", errors="replace")
if expected not in text:
    print(f"closed without \"{expected}\"", file=sys.stderr)
    sys.exit(1)
print("closed after the message")
