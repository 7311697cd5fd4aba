/* SEND_FILE then RECEIVE_FILE through OPENQUIL and SENDQUIL: a text file and a binary file
   of every byte value go to the built-in demo host and come back unchanged. */
options NOEXT_COMMANDS_AS_FUNCS
signal on syntax
failures = 0

call RxFuncAdd 'OPENQUIL', 'quillink', 'OPENQUIL'
call RxFuncAdd 'SENDQUIL', 'quillink', 'SENDQUIL'

dir = value('FT_DIR', , 'ENVIRONMENT')
text = 'Line one' || '0a'x || 'Line [two] with {braces}' || '0a'x
bytes = xrange('00'x, 'ff'x)
call make dir'/rexx-text.txt', text
call make dir'/rexx-bytes.bin', bytes

h = OPENQUIL('\pipe\filetransfer')
call check 'connect', SENDQUIL(h, '1 A'), '0 1 '
call check 'wait for the logon panel', SENDQUIL(h, '4'), '0 1 '
call check 'log on', SENDQUIL(h, '3 DEMO@TDEMO@E'), '0 12 '
call check 'wait for READY', SENDQUIL(h, '4'), '0 1 '
call check 'send text', word(SENDQUIL(h, '90 "'dir'/rexx-text.txt a:rexx.text ascii crlf"'), 1), 3
call check 'receive text', word(SENDQUIL(h, '91 "'dir'/rexx-text.back a:rexx.text ascii crlf"'), 1), 3
call check 'send binary', word(SENDQUIL(h, '90 "'dir'/rexx-bytes.bin a:rexx.bytes"'), 1), 3
call check 'receive binary', word(SENDQUIL(h, '91 "'dir'/rexx-bytes.back a:rexx.bytes"'), 1), 3
call check 'unknown data set', word(SENDQUIL(h, '91 "'dir'/rexx-none a:no.such"'), 1), 17
call check 'closepipe', SENDQUIL(h, 'closepipe'), ''

call check 'text back', contents(dir'/rexx-text.back') == text, 1
call check 'bytes back', contents(dir'/rexx-bytes.back') == bytes, 1
call check 'no file for the unknown data set', stream(dir'/rexx-none', 'c', 'query exists'), ''

if failures > 0 then do
  say failures 'check(s) failed'
  exit 1
end
say 'all checks passed'
exit 0

make: procedure
  parse arg name, data
  call stream name, 'c', 'open write replace'
  call charout name, data
  call stream name, 'c', 'close'
  return

contents: procedure
  parse arg name
  data = charin(name, 1, chars(name))
  call stream name, 'c', 'close'
  return data

check: procedure expose failures
  parse arg what, got, expected
  if got == expected then return
  failures = failures + 1
  say 'FAILED' what': got "'got'", expected "'expected'"'
  return

syntax:
  say 'REXX error' rc 'in line' sigl':' errortext(rc)
  exit 2
