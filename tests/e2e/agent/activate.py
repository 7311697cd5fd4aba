#!/usr/bin/env python3
"""Starts a program as systemd's socket activation does: a Unix-domain SOCK_SEQPACKET socket
listening at SOCKET, passed to the program as descriptor 3 with LISTEN_FDS=1 and LISTEN_PID
its own process id. Prints the program's process id, waits for it, and ends with its status.

    activate.py SOCKET PROGRAM [ARGUMENT...]
"""
import os
import socket
import sys

path, program = sys.argv[1], sys.argv[2:]
if os.path.exists(path):
    os.unlink(path)
listener = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
listener.bind(path)
os.chmod(path, 0o600)
listener.listen(16)
child = os.fork()
if child == 0:
    os.dup2(listener.fileno(), 3, inheritable=True)
    os.environ["LISTEN_FDS"] = "1"
    os.environ["LISTEN_PID"] = str(os.getpid())
    os.execv(program[0], program)
listener.close()
print(child, flush=True)
_, status = os.waitpid(child, 0)
sys.exit(os.waitstatus_to_exitcode(status))
