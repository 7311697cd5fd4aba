#!/usr/bin/env python3
"""Client certificates (-certfile, -keyfile, -keypasswd and their resources) through s3270 (an
emulator written elsewhere) and through talvor-s3270, against a TLS relay to talvor-host that
asks for a client certificate signed by its own CA: whether Connect to L:127.0.0.1 comes up
must be the same on both, and as the options say. The key's passphrase never shows in what
talvor-s3270 writes.

    client_cert.py TALVOR_HOST TALVOR_S3270"""
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading

from tls_judge import judge

PASSPHRASE = "Open-Sesame-42"
CASES = [
    # (options, whether the connection comes up)
    ([], False),  # the relay asks for a certificate and gets none
    (["-certfile", "{dir}/client.pem", "-keyfile", "{dir}/client.key"], True),
    (["-certfile", "{dir}/other.pem", "-keyfile", "{dir}/other.key"], False),  # unknown CA
    (["-certfile", "{dir}/client.pem", "-keyfile", "{dir}/locked.key",
      "-keypasswd", "string:" + PASSPHRASE], True),
    (["-certfile", "{dir}/client.pem", "-keyfile", "{dir}/locked.key",
      "-keypasswd", "file:{dir}/pass.txt"], True),
    (["-certfile", "{dir}/client.pem", "-keyfile", "{dir}/locked.key",
      "-keypasswd", "string:wrong-" + PASSPHRASE], False),
    (["-xrm", "s3270.certFile: {dir}/client.pem", "-xrm", "*keyFile: {dir}/locked.key",
      "-xrm", "s3270.keyPasswd: string:" + PASSPHRASE], True),
]


def openssl(*args):
    subprocess.run(["openssl"] + list(args), check=True, capture_output=True)


def make_certificates(d):
    """A CA, the relay's certificate for 127.0.0.1, a client certificate the CA signed (its key
    also encrypted), and one signed by nobody the relay knows."""
    for name, subject in (("ca", "Test CA"), ("other", "client"),
                          ("server", "127.0.0.1")):
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                "/CN=" + subject, "-addext", "subjectAltName=IP:127.0.0.1",
                "-keyout", f"{d}/{name}.key", "-out", f"{d}/{name}.pem")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=client",
            "-keyout", f"{d}/client.key", "-out", f"{d}/client.csr")
    openssl("x509", "-req", "-in", f"{d}/client.csr", "-CA", f"{d}/ca.pem", "-CAkey",
            f"{d}/ca.key", "-CAcreateserial", "-days", "1", "-out", f"{d}/client.pem")
    openssl("pkey", "-in", f"{d}/client.key", "-aes256", "-passout", "pass:" + PASSPHRASE,
            "-out", f"{d}/locked.key")
    fd = os.open(f"{d}/pass.txt", os.O_WRONLY | os.O_CREAT, 0o600)
    os.write(fd, (PASSPHRASE + "\n").encode())
    os.close(fd)


def pump(source, sink):
    try:
        while data := source.recv(65536):
            sink.sendall(data)
    except OSError:
        pass
    for s in (source, sink):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def start_relay(d, host_port):
    """A TLS port that asks for a client certificate and relays to talvor-host's plain port."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(f"{d}/server.pem", f"{d}/server.key")
    context.load_verify_locations(f"{d}/ca.pem")
    context.verify_mode = ssl.CERT_REQUIRED
    listener = socket.create_server(("127.0.0.1", 0))

    def serve(client):
        try:
            secure = context.wrap_socket(client, server_side=True)
        except (ssl.SSLError, OSError):
            client.close()
            return
        host = socket.create_connection(("127.0.0.1", host_port))
        threading.Thread(target=pump, args=(secure, host), daemon=True).start()
        pump(host, secure)

    def accept():
        while True:
            client, _ = listener.accept()
            threading.Thread(target=serve, args=(client,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    return listener.getsockname()[1]


def came_up(program, args, port, d):
    script = f"Connect(L:127.0.0.1:{port})\nQuery(Host)\n"
    done = subprocess.run([program, "-model", "2", "-cafile", f"{d}/server.pem"] + args,
                          input=script.encode(), capture_output=True, timeout=120)
    said = (done.stdout + done.stderr).decode("utf-8", "replace")
    answers = [line for line in done.stdout.decode().split("\n") if line in ("ok", "error")]
    return bool(answers) and answers[0] == "ok", said


def main():
    host_program, talvor_s3270 = sys.argv[1:3]
    d = tempfile.mkdtemp()
    make_certificates(d)
    host = subprocess.Popen([host_program, "--listen", "127.0.0.1:0"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    failures = 0
    try:
        port = start_relay(d, int(host.stdout.readline().strip().rpartition(":")[2]))
        for options, wanted in CASES:
            args = [a.format(dir=d) for a in options]
            theirs, their_text = came_up(shutil.which("s3270"), args, port, d)
            ours, our_text = came_up(talvor_s3270, args, port, d)
            failures += judge(options, wanted, theirs, their_text, ours, our_text)
            if PASSPHRASE in our_text:
                failures += 1
                print(f"FAIL {options}: talvor-s3270 shows the passphrase\n" + our_text)
    finally:
        host.terminate()
        host.wait()
        shutil.rmtree(d, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
