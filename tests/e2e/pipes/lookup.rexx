/* With no TALVOR_PROGRAM, OPENQUIL finds the talvor installed in ../bin from libquillink.so. */
options NOEXT_COMMANDS_AS_FUNCS
if RxFuncAdd('OPENQUIL', 'quillink', 'OPENQUIL') \= 0 then exit 3
if RxFuncAdd('SENDQUIL', 'quillink', 'SENDQUIL') \= 0 then exit 3
if value('TALVOR_PROGRAM', , 'ENVIRONMENT') \= '' then exit 4
h = OPENQUIL('\pipe\rexxlookup')
if \datatype(strip(h), 'W') then do
  say 'FAILED: OPENQUIL gave' h
  exit 1
end
reply = SENDQUIL(h, '* found')
call SENDQUIL h, 'closepipe'
if reply \== 'OK'||'0d0a'x then do
  say 'FAILED: reply' c2x(reply)
  exit 1
end
say 'lookup: all checks passed'
exit 0
