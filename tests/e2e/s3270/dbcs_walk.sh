#!/usr/bin/env bash
# s3270 on a double-byte page against talvor-host on the same page: the logon panel's greeting
# in the page's language, text typed with double-byte characters echoed back character for
# character, and the help line.
#
#   dbcs_walk.sh TALVOR_HOST PAGE GREETING HELP TEXT
set -euo pipefail

host_program=$1 page=$2 greeting=$3 help=$4 text=$5
source "$(dirname "$0")/../../support/host_scratch.sh"
source "$(dirname "$0")/../../support/s3270_driver.sh"
# A row of the screen that holds exactly this text, character for character. The screen shows
# SO and SI as blanks, and each text here has a blank wherever it changes between single-byte
# and double-byte characters: runs of blanks count as one, and those at either end as none.
squeezed() { tr -s ' ' <<<"$1" | sed 's/^ //; s/ $//'; }
has_row() {
  local row want
  want=$(squeezed "$1")
  while IFS= read -r row; do
    [ "$(squeezed "$row")" = "$want" ] && return 0
  done <<<"$screen"
  fail "no row reads \"$1\""
}

start_host host --codepage "$page"
port=$port_host

s3270_start -utf8 -codepage "cp$page" -model 3279-2
must "Connect(127.0.0.1:$port)"
must "Wait(30,InputField)"
must "Ascii()"
shows "TALVOR DEMONSTRATION HOST"
has_row "$greeting"
must 'String("DEMO\tDEMO\n")'
must "Wait(30,Unlock)"
must "Ascii()"
shows "READY"
must "String(\"ECHO $text\n\")"
must "Wait(30,Unlock)"
must "Ascii()"
has_row "ECHO $text"
has_row "$text"
must 'String("HELP\n")'
must "Wait(30,Unlock)"
must "Ascii()"
has_row "DEMO031I $help"
s3270_quit
echo "cp$page walk complete"
