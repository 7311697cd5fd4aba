#!/usr/bin/env python3
"""A Python program as it was written for a PC emulator's 32-bit EHLLAPI through ctypes: the
entry point hllapi, c_int words, the enhanced layout of QUERY_SESSION_STATUS. It logs on to
session A and checks the session's status. Exit status 0 when every check holds."""
import ctypes
import struct
import sys

hllapi = ctypes.CDLL("libehllapi.so.1").hllapi
hllapi.argtypes = [ctypes.POINTER(ctypes.c_int), ctypes.c_char_p, ctypes.POINTER(ctypes.c_int),
                   ctypes.POINTER(ctypes.c_int)]
hllapi.restype = ctypes.c_long


def call(function, data, length=None):
    """One call; returns the return code and the length word and data after it."""
    buffer = ctypes.create_string_buffer(data.ljust(4096, b"\0"), 4096)
    fn, rc = ctypes.c_int(function), ctypes.c_int(0)
    ln = ctypes.c_int(len(data) if length is None else length)
    result = hllapi(ctypes.byref(fn), buffer, ctypes.byref(ln), ctypes.byref(rc))
    if result != rc.value:
        sys.exit(f"enhanced.py: function {function}: hllapi returned {result}, rc {rc.value}")
    return rc.value, ln.value, buffer.raw


def expect(what, holds):
    if not holds:
        sys.exit(f"enhanced.py: {what}")


expect("CONNECT_PS", call(1, b"A")[0] == 0)
expect("WAIT", call(4, b"")[0] == 0)
expect("SENDKEY", call(3, b"DEMO@TDEMO@E")[0] == 0)
expect("WAIT", call(4, b"")[0] == 0)
expect("SEARCH_PS READY", call(6, b"READY")[0] == 0)
rc, length, raw = call(22, b"A", 20)
expect("QUERY_SESSION_STATUS answers 0", rc == 0)
psid, name, kind, rows, columns, page = struct.unpack("<c3x8scxHHH", raw[:20])
expect("status: A, type D, 24 rows of 80, code page 37",
       (psid, kind, rows, columns, page) == (b"A", b"D", 24, 80, 37))
rc, count, raw = call(10, b"", 16 * 26)
expect("QUERY_SESSIONS: one session of 1920", rc == 0 and count == 1 and
       struct.unpack("<c3x8scxH", raw[:16])[3] == 1920)
call(2, b"")
print(f"enhanced.py: logged on, A has {rows} rows of {columns}")
