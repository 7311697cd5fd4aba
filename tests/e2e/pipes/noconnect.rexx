/* OPENQUIL when the started program never opens the pipe: NOCONECT, and the pipe is closed. */
options NOEXT_COMMANDS_AS_FUNCS
if RxFuncAdd('OPENQUIL', 'quillink', 'OPENQUIL') \= 0 then exit 3
if RxFuncAdd('SENDQUIL', 'quillink', 'SENDQUIL') \= 0 then exit 3
program = value('TALVOR_PROGRAM', '/bin/true', 'ENVIRONMENT')
got = OPENQUIL('\pipe\rexxsilent')
if got \== 'NOCONECT: Unable to establish connection to TALVOR via the pipe.'||'0a'x then do
  say 'FAILED noconnect: got' got
  exit 1
end
call value 'TALVOR_PROGRAM', program, 'ENVIRONMENT'
h = OPENQUIL('\pipe\rexxsilent')
if \datatype(strip(h), 'W') then do
  say 'FAILED: the pipe was left open:' h
  exit 1
end
call SENDQUIL h, 'closepipe'
say 'noconnect: all checks passed'
exit 0
