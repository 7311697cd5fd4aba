#!/usr/bin/env bash
# talvor-term on host code pages beyond Latin-1, under tmux (helpers in term_common.sh): a
# person types the letters of the page's language and the euro sign, the demo host echoes
# them, and the screen shows them again; a letter the page lacks is refused, not sent.
#
#   codepage_test.sh TALVOR_TERM TALVOR_HOST CASE [TALVOR_AGENT]
#
# CASE is a code page as --codepage takes it, or "shared" for a session of the agent whose
# table line sets the code page. On the double-byte pages (930, 935, 937, 933) the host writes
# in the page too, and its characters take two cells each; the screen shows SO and SI as
# blanks, so that the command line reads "echo", a blank, SO's blank and the text.
source "$(dirname "$0")/term_common.sh" "$@"
# The person's terminal (tmux and talvor-term alike) speaks UTF-8.
export LC_ALL=C.UTF-8

# The page's own letters, and a letter it lacks.
case $case_name in
  latin2-euro) text="Łódź Żółć €" foreign="ж" ;;
  greek-euro) text="Ωμέγα €" foreign="ł" ;;
  cyrillic-euro) text="Где €" foreign="ω" ;;
  turkish-euro) text="Şişli €" foreign="א" ;;
  hebrew-euro) text="שלום €" foreign="ş" ;;
  shared) text="Ωμέγα" foreign="€" ;;  # greek, without the euro sign
  930) text="日本語" foreign="ש" double=1 ;;
  935) text="中文文本" foreign="ש" double=1 ;;
  937) text="中文字" foreign="ש" double=1 ;;
  933) text="한국어" foreign="ש" double=1 ;;
  *) fail "no text for $case_name" ;;
esac

if [ -n "${double:-}" ]; then
  start_host --codepage "$case_name"
else
  start_host
fi
if [ "$case_name" = shared ]; then
  shared_setup
  sed -i 's/$/ codepage=greek/' "$work/sessions.conf"
  start_term 80 27 A
else
  start_term 80 27 --codepage "$case_name" "tn3270://127.0.0.1:$port"
fi
logon
keys "echo " "$foreign"
wait_for "that character is not in the host code"
wait_bells 1
keys "$text" Enter
# The host says the command line again, then the text alone on a line of its own.
wait_for_line "$text"
if [ -n "${double:-}" ]; then
  shows "echo  $text"
else
  shows "echo $text"
fi
