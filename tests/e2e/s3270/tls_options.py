#!/usr/bin/env python3
"""The TLS options against a talvor-host whose certificate names mvs.example (and no address),
through s3270 (an emulator written elsewhere) and through talvor-s3270: whether Connect to
L:127.0.0.1 comes up must be the same on both, and as the options say. The reasons of a
refused certificate are worded differently by each and are not compared.

    tls_options.py TALVOR_HOST TALVOR_S3270"""
import os
import shutil
import subprocess
import sys
import tempfile

from tls_judge import judge

CASES = [
    # (options, whether the connection comes up)
    ([], False),  # a certificate nobody vouches for
    (["-cafile", "{cert}"], False),  # vouched for, but not for the address
    (["-cafile", "{cert}", "-accepthostname", "mvs.example"], True),
    (["-cafile", "{cert}", "-accepthostname", "DNS:mvs.example"], True),
    (["-cafile", "{cert}", "-accepthostname", "other.example"], False),
    (["-noverifycert"], True),
    (["-xrm", "s3270.verifyHostCert: false"], True),
    (["-xrm", "*caFile: {cert}", "-xrm", "s3270.acceptHostname: mvs.example"], True),
]


def came_up(program, args, port):
    script = f"Connect(L:127.0.0.1:{port})\nQuery(Host)\n"
    done = subprocess.run([program, "-model", "2"] + args, input=script.encode(),
                          capture_output=True, timeout=120)
    lines = done.stdout.decode("utf-8", "replace").split("\n")
    answers = [line for line in lines if line in ("ok", "error")]
    return bool(answers) and answers[0] == "ok", done.stdout.decode("utf-8", "replace")


def main():
    host_program, talvor_s3270 = sys.argv[1:3]
    work = tempfile.mkdtemp()
    cert, key = os.path.join(work, "cert.pem"), os.path.join(work, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=mvs.example", "-addext", "subjectAltName=DNS:mvs.example",
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    host = subprocess.Popen([host_program, "--listen", "127.0.0.1:0", "--tls-cert", cert,
                             "--tls-key", key], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    failures = 0
    try:
        port = host.stdout.readline().strip().rpartition(":")[2]
        for options, wanted in CASES:
            args = [a.format(cert=cert) for a in options]
            theirs, their_text = came_up(shutil.which("s3270"), args, port)
            ours, our_text = came_up(talvor_s3270, args, port)
            failures += judge(options, wanted, theirs, their_text, ours, our_text)
    finally:
        host.terminate()
        host.wait()
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
