#!/usr/bin/env python3
"""Runs every action script of a table through s3270 (an emulator written elsewhere) and
through talvor-s3270 against one talvor-host, and compares what they answer: standard output
byte for byte, status lines field by field, standard error and the exit status.

    compare.py TALVOR_HOST TALVOR_S3270 SCRIPTS [--codepage=PAGE] [CASE...]

The table: a line "== NAME: ARGS" starts a script (ARGS go to both programs), the action
lines follow. {port} stands for talvor-host's port, {down} for a loopback port nobody
listens on, {dir} for a folder of each program's own, whose files are compared after the run,
{fixtures} for the folder of files the scripts read, {page} for the host code page that
--codepage gives talvor-host (037 when none). Each program reads the script on standard input and ends at its end."""
import difflib
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile

# The places where the two programs must differ, and why; nothing else may.
# Status line fields (0-based) that are not compared.
UNCOMPARED_STATUS_FIELDS = {11: "the command's time"}
# s3270 prints the reason of a failed connection as stray bytes (of any length) after
# "Connection failed:"; talvor-s3270 gives the reason there as a data line (standard output)
# or a line (standard error). What follows it up to the status line is dropped.
DROPPED_AFTER = ("data: Connection failed:", "Connection failed:")
# The usage line names the program as it was started.
PROGRAM_NAMES = {"Usage: s3270 ": "Usage: talvor-s3270 "}
# Cases whose answer differs on purpose, with the part (or parts) that differ and why.
KNOWN_DIFFERENCES = {
    "bad model": ("exit status", "s3270 goes on with its default model; talvor-s3270 ends, "
                  "status 1, rather than run a script on a model it did not ask for"),
    "two hosts": ("standard error", "s3270 tries to connect to one of them; talvor-s3270 "
                  "refuses the extra argument with its usage lines"),
    "sysreq": ("standard output", "s3270 sends SysReq and at once shows a blank screen of "
               "its own in SSCP-LU mode; talvor-s3270 sends it and shows what the host sends "
               "back (talvor-host answers nothing on the logon screen)"),
    "the list of keywords": (
        "standard output", "s3270 lists keywords talvor-s3270 does not answer (BindPluName, "
        "TlsCertInfo, TlsSessionInfo, TlsSubjectNames) and gives its own build options, "
        "version and host name prefixes; talvor-s3270 gives none, its version and the prefixes "
        "L, N, S, B and Y (not s3270's NVT and printer ones, A, C, P and T)"),
    "what the terminal sent": (
        "standard output", "the records sent are counted alike, but talvor-s3270's query "
        "reply (its answer to the host's Read Partition query) is shorter than s3270's, so "
        "the bytes sent differ by as much"),
    "keywords about the program itself": (
        "standard output", "each program names its own code pages (talvor-s3270 those of "
        "this project's one table, with the double-byte pages 933, 1364, 1390 and 1399 that "
        "s3270 lacks, and without s3270's 275, 803, 1160 and bracket), copyright, build "
        "options (talvor-s3270 is built one way only: none), kinds of proxy (talvor-s3270 has "
        "HTTP, SOCKS4a and SOCKS5) and running tasks (talvor-s3270 names the action)"),
    "a transfer the host refuses": (
        ("standard output", "files written"), "s3270 answers ok to a transfer the host ended "
        "with an error (TRANS17 here), leaving an empty local file, and a script must read the "
        "screen to know; talvor-s3270 answers the host's message and error, and the local file "
        "is only written once the host has said the transfer is complete"),
    "the list of settings": (
        "standard output", "s3270 lists its own settings, most of them with no meaning on "
        "this engine (its display, its TLS library, its proxy, its trace); talvor-s3270 lists "
        "those it has: codePage, insertMode, model, verifyHostCert"),
    "wait forms that Debian's s3270 does not take": (
        "standard output", "s3270 4.1 answers Wait's CursorAt, StringAt and InputFieldAt "
        "forms as too many arguments; talvor-s3270 takes them as s3270's documentation (4.2 "
        "and later) gives them"),
    "help names the actions": (
        "standard output", "s3270 4.1 has no Help action (Unknown action: Help); "
        "talvor-s3270 answers the name of each of its actions"),
    "a code page it does not know": (
        ("exit status", "standard output", "standard error"), "s3270 warns and goes on with "
        "its default code page; talvor-s3270 ends, status 1, as it does for a bad model"),
    "a key typed while the keyboard is locked": (
        "standard output", "s3270 answers ok to a Key typed while an operator error holds "
        "the keyboard, and types nothing; talvor-s3270 answers Keyboard locked"),
}

STATUS = re.compile(r"^[ULE] [FU] [PU] (N|C\(.*\)) [ILCPN] \d \d+ \d+ \d+ \d+ 0x[0-9a-f]+ \d+\.\d{3}$")


def normalised(text):
    lines = text.split("\n")
    out = []
    drop = False
    for line in lines:
        if drop and not STATUS.match(line):
            continue
        drop = False
        if line in DROPPED_AFTER:
            drop = True
        for theirs, ours in PROGRAM_NAMES.items():
            if line.startswith(theirs):
                line = ours + line[len(theirs):]
        if STATUS.match(line):
            fields = line.split(" ")
            for index in UNCOMPARED_STATUS_FIELDS:
                fields[index] = "*"
            line = " ".join(fields)
        out.append(line)
    return "\n".join(out)


def read_table(path):
    cases = []
    with open(path, encoding="utf-8") as table:
        for line in table:
            line = line.rstrip("\n")
            if line.startswith("#") or (not line and not cases):
                continue
            if line.startswith("== "):
                name, _, args = line[3:].partition(":")
                cases.append((name.strip(), args.split(), []))
            else:
                cases[-1][2].append(line)
    # The blank lines between scripts belong to none (a blank line is an action line).
    for _, _, actions in cases:
        while actions and not actions[-1]:
            actions.pop()
    return cases


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run(program, args, script):
    try:
        done = subprocess.run([program] + args, input=script.encode(), capture_output=True,
                              timeout=120)
    except subprocess.TimeoutExpired:
        return None
    return (done.returncode, done.stdout.decode("utf-8", "replace"),
            done.stderr.decode("utf-8", "replace"))


def folder_files(folder):
    """Each file's name and contents, one listing to compare."""
    listing = []
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
            listing.append(f"--- {name}\n{f.read()}")
    return "\n".join(listing)


def main():
    host_program, talvor_s3270, table = sys.argv[1:4]
    page = "037"
    wanted = set()
    for arg in sys.argv[4:]:
        if arg.startswith("--codepage="):
            page = arg[len("--codepage="):]
        else:
            wanted.add(arg)
    s3270 = shutil.which("s3270")
    host = subprocess.Popen([host_program, "--listen", "127.0.0.1:0", "--codepage", page],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    failures = 0
    try:
        first = host.stdout.readline().strip()
        match = re.fullmatch(r"listening on 127\.0\.0\.1:(\d+)", first)
        if not match:
            print(f"FAIL: talvor-host said {first!r}")
            return 1
        values = {"port": match.group(1), "down": str(free_port()), "page": page,
                  "fixtures": os.path.join(os.path.dirname(os.path.abspath(table)), "fixtures")}
        for name, args, actions in read_table(table):
            if wanted and name not in wanted:
                continue
            answers = {}
            files = {}
            for label, program in (("s3270", s3270), ("talvor-s3270", talvor_s3270)):
                with tempfile.TemporaryDirectory() as folder:
                    named = dict(values, dir=folder)
                    answer = run(program, [a.format(**named) for a in args],
                                 "".join(a.format(**named) + "\n" for a in actions))
                    if answer is not None:
                        answer = (answer[0], answer[1].replace(folder, "{dir}"),
                                  answer[2].replace(folder, "{dir}"))
                    answers[label] = answer
                    files[label] = folder_files(folder)
            theirs, ours = answers["s3270"], answers["talvor-s3270"]
            if ours is None:
                print(f"FAIL {name}: talvor-s3270 did not end")
                failures += 1
                continue
            if theirs is None:
                print(f"FAIL {name}: s3270 did not end; the script needs mending")
                failures += 1
                continue
            parts = ("exit status", "standard output", "standard error", "files written")
            for part, a, b in zip(parts, theirs + (files["s3270"],),
                                  ours + (files["talvor-s3270"],)):
                if part in ("standard output", "standard error"):
                    a, b = normalised(a), normalised(b)
                known = KNOWN_DIFFERENCES.get(name, ((),))[0]
                if a != b and part in ((known,) if isinstance(known, str) else known):
                    print(f"differs as intended: {name}: the {part}")
                    continue
                if a != b:
                    failures += 1
                    print(f"FAIL {name}: the {part} differs")
                    if part == "exit status":
                        print(f"s3270 {a}, talvor-s3270 {b}")
                    else:
                        print("\n".join(difflib.unified_diff(
                            a.split("\n"), b.split("\n"), "s3270", "talvor-s3270", lineterm=""))
                        )
                    break
            else:
                print(f"same: {name}")
    finally:
        host.terminate()
        host.wait()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
