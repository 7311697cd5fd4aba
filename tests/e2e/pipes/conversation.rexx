/* A whole conversation with talvor through OPENQUIL and SENDQUIL, checked reply by reply. */
options NOEXT_COMMANDS_AS_FUNCS
signal on syntax
crlf = '0d0a'x
failures = 0

call register

h = OPENQUIL('\pipe\rexxconv')
call check 'open', datatype(strip(h), 'W') & right(h, 1) == ' ' & pos(' ', h) == length(h), 1
call check 'comment', SENDQUIL(h, '* a comment'), 'OK'crlf
call check 'comment in upper case handle text unchanged', SENDQUIL(h' ', '*'), 'OK'crlf
status = SENDQUIL(h, '-S')
call check 'status ends its lines', right(status, 2), crlf
call check 'status shows echo', pos('Command Echo is Off'crlf, status) > 0, 1
wait = SENDQUIL(h, '-W 1')
call check 'timed wait answers once', right(wait, 16), 'TALVOR Resumes'crlf
call check 'echo refused', SENDQUIL(h, '-E'), 'NOECHOAV: Command -e not supported for piped output.'crlf
call check 'help refused', SENDQUIL(h, '?'), 'CMDNTAVL: Command ? not supported for piped output.'crlf
reply = SENDQUIL(h, '1 A')
parse var reply rc length rest
call check 'ehllapi reply form', datatype(rc, 'W') & datatype(length, 'W') & substr(reply, length(rc) + 1, 1) == ' ', 1
call check 'unknown ehllapi name', SENDQUIL(h, 'nosuch'), 'INVALCMD: Unknown Command - NOSUCH'crlf
call check 'other first character', SENDQUIL(h, '#x'), ' '
call check 'blank first character', SENDQUIL(h, ' * x'), ' '
call check 'closepipe in capitals is a command', SENDQUIL(h, 'CLOSEPIPE'), 'INVALCMD: Unknown Command - CLOSEPIPE'crlf

/* Handles that are not OPENQUIL's. */
notnumer = 'NOTNUMER: SendQuil requires a numeric pipe handle for its first parameter.'||'0a'x
call check 'non-numeric handle', SENDQUIL('abc', '* x'), notnumer
call check 'blank-led handle', SENDQUIL(' 'h, 'closepipe'), notnumer
call check 'pipe still open', SENDQUIL(h, '* still'), 'OK'crlf
call check 'too few arguments', SENDQUIL(h), 'INCOPARM: SendQuil requires two parameters.'||'0a'x
call check 'not a pipe handle', SENDQUIL('1', '* x'), 'TRPIPERR: Unknown Pipe Error: 6'

/* Two pipes under one name. */
call check 'second pipe of the name', OPENQUIL('\PIPE\RexxConv'), 'MKPIPERR: Pipe Busy.'

call check 'closepipe', SENDQUIL(h, 'closepipe'), ''
call check 'command after closepipe', SENDQUIL(h, '* x'), 'TRPIPERR: Unknown Pipe Error: 6'

/* A message ending in CR LF gets two replies: the second comes with the next command, and
   the conversation stays one reply behind from then on. Closing with a reply unread still
   ends talvor as the end of its input. */
c = OPENQUIL('\pipe\rexxcrlf')
call check 'crlf first reply', SENDQUIL(c, '* one'crlf), 'OK'crlf
call check 'crlf queued reply', SENDQUIL(c, '* two'), ' '
call check 'crlf one behind', SENDQUIL(c, 'nosuch'), 'OK'crlf
call SENDQUIL c, 'closepipe'

/* A line of more than 254 characters is cut: the rest is a line of its own. */
c = OPENQUIL('\pipe\rexxlong')
call check 'long line first part', SENDQUIL(c, '*'copies('x', 253)'nosuch'), 'OK'crlf
call check 'long line rest', SENDQUIL(c, '* next'), 'INVALCMD: Unknown Command - NOSUCH'crlf
call check 'long line one behind', SENDQUIL(c, '* last'), 'OK'crlf
call SENDQUIL c, 'closepipe'

/* EXIT: no reply, the transaction fails once talvor has closed its end, and so do later ones. */
h = OPENQUIL('\pipe\rexxconv')
call check 'open again', datatype(strip(h), 'W'), 1
call check 'exit', SENDQUIL(h, 'EXIT'), 'TRPIPERR: Unknown Pipe Error: 109'
call check 'after exit', SENDQUIL(h, '* x'), 'TRPIPERR: Unknown Pipe Error: 109'
call SENDQUIL h, 'closepipe'

/* An empty message is the end of talvor's input. */
h = OPENQUIL('\pipe\rexxempty')
call check 'empty message', SENDQUIL(h, ''), 'TRPIPERR: Unknown Pipe Error: 109'
call SENDQUIL h, 'closepipe'

/* No argument, or a name too long for the argument block. */
call check 'no argument', OPENQUIL(), 'MKPIPERR: Invalid Pipe Parameter.'
call check 'name too long', OPENQUIL('\pipe\'copies('n', 241)), 'MKPIPERR: Invalid Pipe Parameter.'
call check 'not a pipe name', OPENQUIL('nopipe'), 'MKPIPERR: Pipe Unopened - Path Not Found.'

/* talvor not found: the start code, and the pipe is closed again. */
program = value('TALVOR_PROGRAM', '/nonexistent/talvor', 'ENVIRONMENT')
call check 'talvor not found', OPENQUIL('\pipe\rexxconv'), ,
  'CREPGMER: Unable to start TALVOR.EXE, request failed with return code: 2'||'0a'x
call value 'TALVOR_PROGRAM', program, 'ENVIRONMENT'
h = OPENQUIL('\pipe\rexxconv')
call check 'pipe closed after failed start', datatype(strip(h), 'W'), 1
call SENDQUIL h, 'closepipe'

if failures > 0 then exit 1
say 'conversation: all checks passed'
exit 0

/* Registers the two functions as any procedure does; 10 means already registered. */
register:
  do i = 1 to 2
    f = word('OPENQUIL SENDQUIL', i)
    rc = RxFuncAdd(f, 'quillink', f)
    if rc \= 0 & rc \= 10 then do
      say 'RxFuncAdd' f 'gave' rc':' RxFuncErrMsg()
      exit 3
    end
  end
  return

check: procedure expose failures
  parse arg name, got, expected
  if got == expected then return
  say 'FAILED' name': got' c2x(got) '('got')' 'expected' c2x(expected) '('expected')'
  failures = failures + 1
  return

syntax:
  say 'SYNTAX error' rc 'in line' sigl':' errortext(rc)
  exit 2
