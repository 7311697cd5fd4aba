#!/usr/bin/env python3
"""The scripting protocol over -scriptport: one script runs through s3270 (an emulator written
elsewhere) on TCP and through talvor-s3270 on TCP and on a Unix socket, against one
talvor-host, and the answers are compared as compare.py compares them. Then what only the
listener shows: -socket, -scriptportonce, one connection at a time, an address named on
purpose, the socket file's mode, and a value that is neither form.

    script_port.py TALVOR_HOST TALVOR_S3270"""
import os
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare import free_port, normalised  # noqa: E402

SCRIPT = [
    "Connect(127.0.0.1:{port})",
    "Wait(30,InputField)",
    "Ascii(0,0,80)",
    'String("demo")',
    "Tab()",
    'String("nope")',
    "Enter()",
    "Wait(30,Unlock)",
    "Ascii(22,0,80)",
    "Query(Cursor)",
    "Frobnicate()",
    "MoveCursor(1,2,3)",
]
DEADLINE = 60
failures = 0


def fail(text):
    global failures
    failures += 1
    print("FAIL: " + text)


def dial(address):
    """A connection to the listener, once it listens (within the deadline)."""
    end = time.monotonic() + DEADLINE
    while True:
        family = socket.AF_UNIX if isinstance(address, str) else socket.AF_INET
        s = socket.socket(family, socket.SOCK_STREAM)
        s.settimeout(DEADLINE)
        try:
            s.connect(address)
            return s
        except OSError:
            s.close()
            if time.monotonic() > end:
                raise
            time.sleep(0.05)


def ask(s, line):
    """Sends one line and reads its answer, through ok or error."""
    s.sendall(line.encode() + b"\n")
    answer = b""
    while not (answer.endswith(b"\nok\n") or answer.endswith(b"\nerror\n")):
        chunk = s.recv(65536)
        if not chunk:
            break
        answer += chunk
    return answer.decode("utf-8", "replace")


def start(program, args):
    return subprocess.Popen([program] + args, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def ended(process):
    try:
        return process.wait(timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return None


def transcript(program, listen_on, address, port):
    process = start(program, ["-model", "2", "-scriptport", listen_on])
    try:
        with dial(address) as s:
            text = "".join(ask(s, line.format(port=port)) for line in SCRIPT)
            ask(s, "Quit()")
        if ended(process) != 0:
            fail(f"{program} -scriptport {listen_on}: did not end with status 0 after Quit")
        return normalised(text)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def main():
    host_program, talvor_s3270 = sys.argv[1:3]
    work = tempfile.mkdtemp()
    host = subprocess.Popen([host_program, "--listen", "127.0.0.1:0"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    try:
        port = host.stdout.readline().strip().rpartition(":")[2]
        tcp = free_port()
        theirs = transcript(shutil.which("s3270"), str(tcp), ("127.0.0.1", tcp), port)
        tcp = free_port()
        ours = transcript(talvor_s3270, str(tcp), ("127.0.0.1", tcp), port)
        if ours != theirs:
            fail("TCP answers differ:\n--- s3270\n" + theirs + "\n--- talvor-s3270\n" + ours)
        path = os.path.join(work, "script.sock")
        ours = transcript(talvor_s3270, "unix:" + path, path, port)
        if ours != theirs:
            fail("Unix socket answers differ from s3270's on TCP:\n" + ours)
        if os.path.exists(path):
            fail("the socket file is left behind")

        # -socket: a Unix socket named by the process, as x3270if -p PID finds it.
        for name in ("s3270", "talvor-s3270"):
            program = shutil.which("s3270") if name == "s3270" else talvor_s3270
            process = start(program, ["-socket"])
            path = f"/tmp/x3sck.{process.pid}"
            with dial(path) as s:
                want = "data: 0 0\nL U U N N 4 24 80 0 0 0x0 0.000\nok\n"
                if normalised(ask(s, "Query(Cursor)")) != normalised(want):
                    fail(f"{name}: -socket's answer")
                ask(s, "Quit()")
            if ended(process) != 0:
                fail(f"{name}: -socket did not end with status 0 after Quit")
            if os.path.exists(path):
                fail(f"{name}: {path} is left behind")

        # -scriptportonce: the first connection only; the program ends when it closes.
        for name in ("s3270", "talvor-s3270"):
            program = shutil.which("s3270") if name == "s3270" else talvor_s3270
            tcp = free_port()
            process = start(program, ["-scriptport", str(tcp), "-scriptportonce"])
            first = dial(("127.0.0.1", tcp))
            ask(first, "Query(Cursor)")
            try:
                socket.create_connection(("127.0.0.1", tcp), timeout=5).close()
                fail(f"{name}: a second connection was let in after -scriptportonce's first")
            except OSError:
                pass
            first.close()
            if ended(process) != 0:
                fail(f"{name}: -scriptportonce did not end with status 0")

        # One connection at a time: the second is answered once the first has closed.
        path = os.path.join(work, "one.sock")
        process = start(talvor_s3270, ["-scriptport", "unix:" + path])
        first = dial(path)
        ask(first, "Query(Cursor)")
        mode = stat.S_IMODE(os.stat(path).st_mode)
        if mode != 0o600:
            fail(f"the socket file has mode {mode:o}, not 600")
        second = dial(path)
        second.sendall(b"Query(Cursor)\n")
        second.settimeout(0.5)
        try:
            early = second.recv(100)
            fail(f"the second connection was answered while the first was open: {early!r}")
        except socket.timeout:
            pass
        first.close()
        second.settimeout(DEADLINE)
        got = b""
        while not got.endswith(b"ok\n"):
            chunk = second.recv(100)
            if not chunk:
                break
            got += chunk
        if not got.startswith(b"data: 0 0\n"):
            fail(f"the second connection's answer: {got!r}")
        ask(second, "Quit()")
        second.close()
        ended(process)

        # An address named on purpose is taken as it stands.
        tcp = free_port()
        process = start(talvor_s3270, ["-scriptport", f"0.0.0.0:{tcp}"])
        with dial(("127.0.0.1", tcp)) as s:
            if not ask(s, "Quit()").endswith("ok\n"):
                fail("no answer on 0.0.0.0")
        ended(process)

        # A value that is neither form ends the program; s3270 ignores it and waits forever.
        for value in ("unix:", "99999", "host:", "nonsense"):
            done = subprocess.run([talvor_s3270, "-scriptport", value], capture_output=True,
                                  text=True, timeout=DEADLINE, stdin=subprocess.DEVNULL)
            want = f"Invalid script port value '{value}'\n"
            if done.returncode != 1 or done.stderr != want:
                fail(f"-scriptport {value}: status {done.returncode}, {done.stderr!r}")
    finally:
        host.terminate()
        host.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("script port: " + ("FAILED" if failures else "all cases pass"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
