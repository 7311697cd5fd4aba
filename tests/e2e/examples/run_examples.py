#!/usr/bin/env python3
"""Runs every shell example of the README and of the manual pages as a reader would.

    run_examples.py SOURCE BUILD       the README and the pages of a source tree after
                                       scripts/demo, with BUILD as its build/
    run_examples.py --installed ROOT   the pages of a tree installed under ROOT/usr (as
                                       dpkg-deb -x leaves a package), gzipped as installed

README examples are the ```sh blocks (the block that runs scripts/ is the set-up itself and is
left out), run from the top of a source tree whose build/ is the build tree (programs in
build/bin, libraries in build/lib). A command or file-format page's examples (sections 1 and 5)
are the .nf blocks of its EXAMPLES section, run with the programs first on PATH as if
installed, and /usr/share/doc/talvor meaning the documentation folder of the tree at hand (for
a source tree: its examples/); section 3 pages show C source, which the tests of the installed
tree build. Each block runs in bash with -e and pipefail, with a home of its own, in a process
group of its own that is ended afterwards, so that a program an example leaves running in the
background goes with it. REGINA_PRELOAD, when set, is what regina and python3 need in
LD_PRELOAD to load the libraries (the sanitizer runtimes of a sanitizer build)."""
import gzip
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

INSTALLED_DOC = "/usr/share/doc/talvor/"
installed_root = sys.argv[2] if sys.argv[1] == "--installed" else None
if installed_root is None:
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
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt", encoding="utf-8") as page:
        text = page.read()
    section, block, blocks = None, None, []
    for line in text.splitlines():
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


def page_paths(folder):
    """The section 1 and 5 pages below folder, by name, each once."""
    for page in sorted(os.listdir(folder)):
        if re.fullmatch(r".*\.[15](\.gz)?", page):
            yield page, os.path.join(folder, page)


def regina_wrappers(env, scratch):
    """regina and python3 are not instrumented: the sanitizer runtimes go first (and Python's
    own allocations, which outlive it on purpose, are no leaks). A C program built against the
    instrumented library is built with the sanitizers too."""
    preload = env.pop("REGINA_PRELOAD", "")
    if preload:
        wrappers = os.path.join(scratch, "wrappers")
        os.mkdir(wrappers)
        python = shutil.which("python3")
        for name, text in (("regina", f'LD_PRELOAD="{preload}" exec /usr/bin/regina "$@"'),
                           ("python3", f'LD_PRELOAD="{preload}" ASAN_OPTIONS=detect_leaks=0 '
                                       f'exec "{python}" "$@"'),
                           ("cc", 'exec /usr/bin/cc "$@" -fsanitize=address,undefined')):
            with open(os.path.join(wrappers, name), "w") as f:
                f.write(f"#!/bin/sh\n{text}\n")
            os.chmod(os.path.join(wrappers, name), 0o755)
        env["PATH"] = wrappers + os.pathsep + env.get("PATH", "")
    env.pop("XDG_CONFIG_HOME", None)  # without a table session A is the built-in demo host
    env.pop("TALVOR_SESSIONS", None)
    return env


def run_pages(folders, cwd, env, doc):
    """Every page's examples, with programs from env's PATH and the installed documentation
    folder's name standing for doc."""
    ok = True
    for folder in folders:
        for page, path in page_paths(folder):
            for block in man_blocks(path):
                ok &= run(block.replace(INSTALLED_DOC, doc), cwd, env, page)
    return ok


if installed_root is not None:
    with tempfile.TemporaryDirectory(prefix="talvor-examples-") as scratch:
        env = regina_wrappers(dict(os.environ), scratch)
        usr = os.path.join(installed_root, "usr")
        env["PATH"] = os.path.join(usr, "bin") + os.pathsep + env.get("PATH", "")
        man = os.path.join(usr, "share", "man")
        ok = run_pages([os.path.join(man, "man1"), os.path.join(man, "man5")], scratch, env,
                       os.path.join(usr, "share", "doc", "talvor") + "/")
    sys.exit(0 if ok else 1)

with tempfile.TemporaryDirectory(prefix="talvor-examples-") as scratch:
    tree = os.path.join(scratch, "tree")
    os.mkdir(tree)
    for name in os.listdir(source):
        if not name.startswith(".") and not name.startswith("build"):
            os.symlink(os.path.join(source, name), os.path.join(tree, name))
    os.symlink(build, os.path.join(tree, "build"))
    # The documentation folder of a source tree: the examples, and the commented table beside
    # them as the package has it.
    doc = os.path.join(scratch, "doc")
    os.mkdir(doc)
    os.symlink(os.path.join(source, "examples"), os.path.join(doc, "examples"))
    os.symlink(os.path.join(source, "docs", "sessions.conf.example"),
               os.path.join(doc, "sessions.conf.example"))
    env = regina_wrappers(dict(os.environ), scratch)
    ok = True
    for block in readme_blocks(os.path.join(source, "README.md")):
        ok &= run(block, tree, env, "README.md")
    installed = dict(env, PATH=os.path.join(build, "bin") + os.pathsep + env.get("PATH", ""))
    ok &= run_pages([os.path.join(source, "docs")], tree, installed, doc + "/")
    sys.exit(0 if ok else 1)
