/* A logon to the built-in demo host through OPENQUIL and SENDQUIL, checked reply by reply. */
options NOEXT_COMMANDS_AS_FUNCS
signal on syntax
failures = 0

call RxFuncAdd 'OPENQUIL', 'quillink', 'OPENQUIL'
call RxFuncAdd 'SENDQUIL', 'quillink', 'SENDQUIL'

h = OPENQUIL('\pipe\ehllapilogon')
call check 'connect', SENDQUIL(h, '1 A'), '0 1 '
call check 'wait for the logon panel', SENDQUIL(h, '4'), '0 1 '
call check 'user id, tab, password, enter', SENDQUIL(h, '3 DEMO@TDEMO@E'), '0 12 '
call check 'wait for the reply', SENDQUIL(h, '4'), '0 1 '
call check 'READY found at row 2', SENDQUIL(h, '6 READY'), '0 82 '
screen = SENDQUIL(h, '5')
call check 'copy reply form', left(screen, 4), '0 1 '
call check 'copy is the whole screen', length(screen), 4 + 1920
call check 'logon message', pos('DEMO005I DEMO logged on at', screen) > 0, 1
call check 'READY line', substr(screen, 4 + 81, 6), ' READY'
call check 'sessions', pos('       A          DEMO            1920', SENDQUIL(h, '-S')) > 0, 1
call check 'autowait on', SENDQUIL(h, '-A'), 'AUTOWSON: AutoWait is now ON.'||'0d0a'x
call check 'command with autowait', SENDQUIL(h, '3 LISTCAT@E'), '0 9 '
call check 'catalog listed', word(SENDQUIL(h, '6 CATALOG.DEMO.USERCAT'), 1), '0'
call check 'closepipe', SENDQUIL(h, 'closepipe'), ''

if failures > 0 then do
  say failures 'check(s) failed'
  exit 1
end
say 'all checks passed'
exit 0

check: procedure expose failures
  parse arg what, got, expected
  if got == expected then return
  failures = failures + 1
  say 'FAILED' what': got "'got'", expected "'expected'"'
  return

syntax:
  say 'REXX error' rc 'in line' sigl':' errortext(rc)
  exit 2
