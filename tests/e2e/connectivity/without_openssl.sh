#!/usr/bin/env bash
# Where OpenSSL's libssl cannot be loaded (a broken libssl.so.3 comes first on
# LD_LIBRARY_PATH), only TLS is missing: talvor and talvor-host start, the built-in demo host
# and a plain TN3270 host log on, and a tn3270s:// session, a START_TLS offer taken and
# talvor-host's TLS listener each fail with the reason.
#
#   without_openssl.sh TALVOR TALVOR_HOST
set -euo pipefail
talvor=$1 host_program=$2
. "$(dirname "$0")/common.sh"

openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 2 \
  -addext "subjectAltName=IP:127.0.0.1" \
  -keyout "$work/host.key" -out "$work/host.crt" >/dev/null 2>&1 || fail "openssl failed"
# The hosts have OpenSSL; talvor does not.
start_host plain
start_host tls --tls-cert "$work/host.crt" --tls-key "$work/host.key"
start_host offering --tls-cert "$work/host.crt" --tls-key "$work/host.key" --starttls
mkdir "$work/broken"
: >"$work/broken/libssl.so.3"
export LD_LIBRARY_PATH="$work/broken${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

version=$("$talvor" --version 2>&1) || fail "talvor --version: $version"
cat >"$work/sessions.conf" <<TABLE
A DEMO  demo:
B PLAIN tn3270://127.0.0.1:$port_plain
C TLS   tn3270s://127.0.0.1:$port_tls cafile=$work/host.crt timeout=5
D OFFER tn3270://127.0.0.1:$port_offering cafile=$work/host.crt timeout=5
TABLE
logs_on A
logs_on B
missing="TLS needs OpenSSL's libssl.so.3, which cannot be loaded: "
fails C "TLS with 127.0.0.1: $missing"
fails D "the connection ended before the host's first screen: START_TLS: TLS with 127.0.0.1: $missing"

if "$host_program" --listen 127.0.0.1:0 --tls-cert "$work/host.crt" --tls-key "$work/host.key" \
  >"$work/host-out.txt" 2>"$work/host-err.txt" </dev/null; then
  fail "talvor-host served TLS without libssl"
fi
grep -qF "$missing" "$work/host-err.txt" || fail "talvor-host said: $(cat "$work/host-err.txt")"
echo "without_openssl: all checks passed"
