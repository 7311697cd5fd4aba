#!/usr/bin/env python3
"""Logs on to session A through libehllapi and prints the READY screen, one row a line.

Without a session table, session A is the demo host built into the library. The library is
loaded as the dynamic loader finds it: installed outside its paths, or in a build tree, name
its folder in LD_LIBRARY_PATH.

    LD_LIBRARY_PATH=build/lib python3 examples/logon.py     (the source tree, after scripts/demo)
    python3 /usr/share/doc/talvor/examples/logon.py         (installed by the package)

Exit status 0 when the host shows READY, else 1 with the failing step on standard error.
Only the standard library is used (ctypes).
"""
import ctypes
import sys

# The function numbers and return code used here, as <talvor/hllapi.h> names them.
HLLAPI_CONNECT_PS = 1
HLLAPI_DISCONNECT_PS = 2
HLLAPI_SENDKEY = 3
HLLAPI_WAIT = 4
HLLAPI_COPY_PS = 5
HLLAPI_SEARCH_PS = 6
HLLAPI_QUERY_SESSION_STATUS = 22
HLLAPI_RC_OK = 0
HLLAPI_CLASSIC_CAPACITY = 4096

library = ctypes.CDLL("libehllapi.so.1")
Word = ctypes.c_uint16
library.hllapiBounded.argtypes = [ctypes.POINTER(Word), ctypes.c_char_p, ctypes.c_size_t,
                                  ctypes.POINTER(Word), ctypes.POINTER(Word)]
library.hllapiBounded.restype = None

data = ctypes.create_string_buffer(HLLAPI_CLASSIC_CAPACITY)


def call(function, text):
    """One call with text in the data buffer; returns the return code."""
    data.raw = text.encode("latin-1").ljust(len(data), b"\0")
    length = Word(len(text))
    position = Word(0)
    library.hllapiBounded(ctypes.byref(Word(function)), data, len(data), ctypes.byref(length),
                          ctypes.byref(position))
    return position.value


def step(what, function, text):
    rc = call(function, text)
    if rc != HLLAPI_RC_OK:
        sys.exit("logon.py: %s failed with return code %d" % (what, rc))


step("CONNECT_PS", HLLAPI_CONNECT_PS, "A")
step("WAIT", HLLAPI_WAIT, " ")
# The user id, Tab to the password field, the password, Enter.
step("SENDKEY", HLLAPI_SENDKEY, "DEMO@TDEMO@E")
step("WAIT", HLLAPI_WAIT, " ")
step("SEARCH_PS", HLLAPI_SEARCH_PS, "READY")

# The screen's size: rows and columns are little-endian words at bytes 11 and 13.
step("QUERY_SESSION_STATUS", HLLAPI_QUERY_SESSION_STATUS, " ".ljust(18))
status = data.raw
rows = int.from_bytes(status[11:13], "little")
columns = int.from_bytes(status[13:15], "little")

step("COPY_PS", HLLAPI_COPY_PS, " ")
screen = data.raw.decode("latin-1")
for row in range(rows):
    print(screen[row * columns:(row + 1) * columns])
call(HLLAPI_DISCONNECT_PS, " ")
