/* quillink.rexx: drive talvor from REXX through a named pipe.
   Run:  regina examples/quillink.rexx [pipename]  */
options NOEXT_COMMANDS_AS_FUNCS
parse arg pipe
if pipe = '' then pipe = '\pipe\quillink-example'

/* Register the two functions of libquillink.so (0 = done, 10 = already registered). */
do i = 1 to 2
  f = word('OPENQUIL SENDQUIL', i)
  rc = RxFuncAdd(f, 'quillink', f)
  if rc \= 0 & rc \= 10 then do
    say 'Cannot register' f '('rc'):' RxFuncErrMsg()
    exit 1
  end
end

/* OPENQUIL starts talvor on the pipe and returns the handle ("5 "), or a message. */
handle = OPENQUIL(pipe)
if \datatype(strip(handle), 'W') then do
  say 'OPENQUIL failed:' handle
  exit 1
end

/* Each SENDQUIL is one command and its reply, exactly as talvor wrote it. */
call show '* a comment line'                /* OK                            */
call show '-S'                              /* status, one line per setting */
call show 'CONNECT_PS A'                    /* return code and length       */
call show 'COPY_PS'                         /* the host screen              */

/* "closepipe" closes the pipe; talvor sees the end of its input and ends. */
call SENDQUIL handle, 'closepipe'
exit 0

show:
  parse arg command
  reply = SENDQUIL(handle, command)
  say '>>' command
  say strip(reply, 'T', '0a'x)
  if left(reply, 9) = 'TRPIPERR:' then exit 1
  return
