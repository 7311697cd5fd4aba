#!/usr/bin/env python3
"""A small client that drives s3270 the way py3270's Emulator does, with the standard library
only: it starts "s3270" from PATH with -utf8 and -xrm resources, writes one action a line,
reads data: lines up to ok or error and parses the status line into its twelve fields. The
same logon and walk runs on Debian's s3270 and on talvor-s3270 put first on PATH as s3270 (as
/usr/lib/talvor/s3270/s3270 is installed), against one talvor-host, and what the client saw
is compared.

    py3270_client.py TALVOR_HOST TALVOR_S3270"""
import os
import shutil
import subprocess
import sys
import tempfile


class CommandError(Exception):
    pass


class Status:
    """The status line's fields, named as py3270 names them."""

    FIELDS = ("keyboard", "screen_format", "field_protection", "connection_state",
              "emulator_mode", "model_number", "number_of_rows", "number_of_columns",
              "cursor_row", "cursor_column", "window_id", "exec_time")

    def __init__(self, line):
        values = line.split(" ")
        if len(values) != 12:
            raise CommandError(f"a status line of {len(values)} fields: {line!r}")
        for name, value in zip(self.FIELDS, values):
            setattr(self, name, value)


class Emulator:
    def __init__(self, model="2", timeout=30):
        self.timeout = timeout
        args = ["s3270", "-utf8", "-xrm", "s3270.unlockDelay: False", "-xrm",
                f"*model: 3279-{model}", "-xrm", f"s3270.connectTimeout: {timeout}"]
        self.app = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE)
        self.status = None

    def exec_command(self, command):
        self.app.stdin.write(command.encode("utf-8") + b"\n")
        self.app.stdin.flush()
        data = []
        while True:
            line = self.app.stdout.readline()
            if not line:
                raise CommandError(f"s3270 ended during {command!r}")
            line = line.decode("utf-8").rstrip("\n")
            if line.startswith("data: "):
                data.append(line[6:])
            elif line in ("ok", "error"):
                break
            else:
                self.status = Status(line)
        if line == "error":
            raise CommandError(f"{command}: " + " / ".join(data))
        return data

    def connect(self, host):
        self.exec_command(f"Connect({host})")
        self.wait_for_field()

    def is_connected(self):
        self.exec_command("Query(Host)")
        return self.status.connection_state.startswith("C(")

    def wait_for_field(self):
        self.exec_command(f"Wait({self.timeout}, InputField)")

    def move_to(self, ypos, xpos):
        self.exec_command(f"MoveCursor({ypos - 1}, {xpos - 1})")

    def send_string(self, text, ypos=None, xpos=None):
        if ypos is not None and xpos is not None:
            self.move_to(ypos, xpos)
        text = text.replace("\\", "\\\\").replace('"', '\\"')
        self.exec_command(f'String("{text}")')

    def send_enter(self):
        self.exec_command("Enter")
        self.wait_for_field()

    def send_pf(self, n):
        self.exec_command(f"PF({n})")
        self.wait_for_field()

    def string_get(self, ypos, xpos, length):
        return self.exec_command(f"Ascii({ypos - 1},{xpos - 1},{length})")[0]

    def string_found(self, ypos, xpos, text):
        return self.string_get(ypos, xpos, len(text)) == text

    def fill_field(self, ypos, xpos, text, length):
        self.move_to(ypos, xpos)
        self.exec_command("DeleteField")
        self.send_string(text[:length])

    def screen(self):
        return self.exec_command("Ascii()")

    def terminate(self):
        try:
            self.exec_command("Quit")
        except CommandError:
            pass
        self.app.stdin.close()
        self.app.wait(timeout=self.timeout)
        return self.app.returncode, self.app.stderr.read().decode("utf-8", "replace")


def walk(port):
    """A logon and a walk as a suite written for py3270 does it; what it saw, in order."""
    seen = []
    em = Emulator()
    try:
        em.connect(f"127.0.0.1:{port}")
        seen.append(("connected", em.is_connected()))
        seen.append(("banner", em.string_found(1, 2, "TALVOR DEMONSTRATION HOST")))
        seen.append(("cursor", em.status.cursor_row, em.status.cursor_column))
        em.fill_field(8, 17, "demo", 8)
        em.send_string("wrong", 9, 17)
        em.send_enter()
        seen.append(("message", em.screen()[22].strip()))
        em.fill_field(8, 17, "DEMO", 8)
        em.fill_field(9, 17, "DEMO", 8)
        em.send_enter()
        seen.append(("ready", [row.strip() for row in em.screen() if row.strip() == "READY"]))
        em.send_string("echo Grüße, ½ ok")
        em.send_enter()
        seen.append(("echo", [row for row in em.screen() if "Gr" in row]))
        em.send_string("profile")
        em.send_enter()
        seen.append(("profile", em.string_get(1, 1, 40).strip()))
        em.send_pf(3)
        try:
            em.exec_command("Frobnicate()")
        except CommandError as e:
            seen.append(("error", str(e)))
        seen.append(("status", em.status.keyboard, em.status.screen_format,
                     em.status.model_number, em.status.number_of_rows,
                     em.status.number_of_columns))
    finally:
        seen.append(("end",) + em.terminate())
    return seen


def main():
    host_program, talvor_s3270 = sys.argv[1:3]
    host = subprocess.Popen([host_program, "--listen", "127.0.0.1:0"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    work = tempfile.mkdtemp()
    saved_path = os.environ["PATH"]
    try:
        port = host.stdout.readline().strip().rpartition(":")[2]
        theirs = walk(port)
        # talvor-s3270 first on PATH under s3270's name, as the installed layout has it.
        os.symlink(os.path.abspath(talvor_s3270), os.path.join(work, "s3270"))
        os.environ["PATH"] = work + os.pathsep + saved_path
        ours = walk(port)
    finally:
        os.environ["PATH"] = saved_path
        host.terminate()
        host.wait()
        shutil.rmtree(work, ignore_errors=True)
    failures = 0
    for a, b in zip(theirs, ours):
        if a != b:
            failures += 1
            print(f"FAIL: s3270 {a!r}, talvor-s3270 {b!r}")
    if len(theirs) != len(ours):
        failures += 1
        print(f"FAIL: s3270 saw {len(theirs)} things, talvor-s3270 {len(ours)}")
    for step in ours:
        print("seen:", step)
    print("py3270-style client: " + ("FAILED" if failures else "the same on both"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
