#!/bin/sh
# Runs a REXX procedure with an agent of its own in a fresh folder (its pipes, its runtime files
# and its log), then stops it.
#   shared_rexx.sh AGENT REGINA PROCEDURE
# A sanitizer preload is for the procedure's interpreter only, not for the tools used here.
agent=$1
regina=$2
procedure=$3
preload=${LD_PRELOAD:-}
unset LD_PRELOAD
dir=$(mktemp -d /tmp/talvor-shared-rexx-XXXXXX) || exit 1
. "$(dirname "$0")/../../support/private_agent.sh"
private_agent_place "$dir"
LD_PRELOAD=$preload "$regina" "$procedure"
rc=$?
"$agent" --stop
rm -rf "$dir"
exit $rc
