#!/usr/bin/env python3
"""Runs every shell example of the README and of the manual pages as a reader would after
scripts/demo: from the top of a source tree whose build/ is this build tree (programs in
build/bin, libraries in build/lib). README examples are the ```sh blocks (the block that runs
scripts/ is the set-up itself and is left out). A command or file-format page's examples
(sections 1 and 5) are the .nf blocks of its EXAMPLES section, run with build/bin first on
PATH as if installed; section 3 pages show C source, which the tests of the installed tree
build. Each block runs in bash with -e and pipefail, with a home of its own, in a process
group of its own that is ended afterwards, so that a program an example leaves running in the
background goes with it. REGINA_PRELOAD, when set, is what regina needs in LD_PRELOAD (the
sanitizer runtimes of a sanitizer build)."""
import os
import re
import signal
import subprocess
import sys
import tempfile

source, build = sys.argv[1], sys.argv[2]


def readme_blocks(path):
    text = open(path, encoding="utf-8").read()
    for block in re.findall(r"^```sh\n(.*?)^```", text, re.S | re.M):
        if not re.search(r"^scripts/", block, re.M):
            yield block


def unescape_roff(line):
    for roff, plain in (("\\-", "-"), ("\\(aq", "'"), ("\\(dq", '"'), ("\\e", "\\"), ("\\&", "")):
        line = line.replace(roff, plain)
    return line


def man_blocks(path):
    section, block, blocks = None, None, []
    for line in open(path, encoding="utf-8").read().splitlines():
        if line.startswith(".SH"):
            section = line[3:].strip().strip('"')
        elif section in ("EXAMPLE", "EXAMPLES") and line == ".nf":
            block = []
        elif block is not None and line == ".fi":
            blocks.append("\n".join(block) + "\n")
            block = None
        elif block is not None:
            block.append(unescape_roff(line))
    return blocks


def run(block, cwd, env, where):
    # A home of its own for each example: no session table but the one it makes itself.
    env = dict(env, HOME=tempfile.mkdtemp(prefix="home-", dir=scratch))
    proc = subprocess.Popen(["bash", "-euo", "pipefail", "-c", block], cwd=cwd, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, start_new_session=True)
    try:
        output, _ = proc.communicate(timeout=120)
    except subprocess.TimeoutExpired:
        output = b"(no end within the guard time)"
        proc.returncode = -1
    finally:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    if proc.returncode != 0:
        print(f"FAIL: example of {where} ended with {proc.returncode}:\n{block}\n--- output:\n"
              f"{output.decode('latin-1')}", file=sys.stderr)
        return False
    print(f"ok: example of {where}:\n{block}")
    return True


with tempfile.TemporaryDirectory(prefix="talvor-examples-") as scratch:
    tree = os.path.join(scratch, "tree")
    os.mkdir(tree)
    for name in os.listdir(source):
        if not name.startswith(".") and not name.startswith("build"):
            os.symlink(os.path.join(source, name), os.path.join(tree, name))
    os.symlink(build, os.path.join(tree, "build"))
    env = dict(os.environ)
    preload = env.pop("REGINA_PRELOAD", "")
    if preload:
        wrappers = os.path.join(scratch, "wrappers")
        os.mkdir(wrappers)
        # regina is not instrumented: the runtimes first. A C program built against the
        # instrumented library is built with the sanitizers too.
        for name, text in (("regina", f'LD_PRELOAD="{preload}" exec /usr/bin/regina "$@"'),
                           ("cc", 'exec /usr/bin/cc "$@" -fsanitize=address,undefined')):
            with open(os.path.join(wrappers, name), "w") as f:
                f.write(f"#!/bin/sh\n{text}\n")
            os.chmod(os.path.join(wrappers, name), 0o755)
        env["PATH"] = wrappers + os.pathsep + env.get("PATH", "")
    env.pop("XDG_CONFIG_HOME", None)  # without a table session A is the built-in demo host
    env.pop("TALVOR_SESSIONS", None)
    ok = True
    for block in readme_blocks(os.path.join(source, "README.md")):
        ok &= run(block, tree, env, "README.md")
    installed = dict(env, PATH=os.path.join(build, "bin") + os.pathsep + env.get("PATH", ""))
    for page in sorted(os.listdir(os.path.join(source, "docs"))):
        if re.fullmatch(r".*\.[15]", page):
            for block in man_blocks(os.path.join(source, "docs", page)):
                ok &= run(block, tree, installed, page)
    sys.exit(0 if ok else 1)
