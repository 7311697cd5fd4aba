/* The EHLLAPI entry points of libehllapi, their function numbers and their return codes. The
 * header is C (C99 or later) and C++; it is installed as <talvor/hllapi.h>.
 *
 * HLLAPI is the classic call: four words by address. The function word names the function, the
 * data buffer and the length word carry its arguments and results, and the position word
 * carries a presentation-space position in and the return code out.
 *
 *   uint16_t fn = HLLAPI_CONNECT_PS, len = 1, pos = 0;
 *   char data[HLLAPI_CLASSIC_CAPACITY] = "A";
 *   HLLAPI(&fn, data, &len, &pos);
 *   if (pos != HLLAPI_RC_OK) ...   (pos now holds the return code)
 *
 * The classic call cannot say how large the data buffer is, so hllapiBounded takes the buffer's
 * capacity as well and never reads or writes past it. HLLAPI assumes HLLAPI_CLASSIC_CAPACITY.
 *
 * hllapi is the call programs written for PC emulators make, in their two conventions. The
 * enhanced one (the default) takes int words and returns the return code as well:
 *
 *   int fn = 22, len = 20, rc = 0;
 *   char status[20] = "A";
 *   hllapi(&fn, status, &len, &rc);   (status holds the enhanced layout, 20 bytes)
 *
 * Defined before this header is included, HLLAPI_STANDARD selects the standard convention:
 * hllapi takes unsigned short words and the data strings have the layouts of HLLAPI (it is
 * hllapiStandard). The enhanced layouts differ for QUERY_SESSIONS (16 bytes a session),
 * QUERY_SYSTEM (36 bytes), QUERY_SESSION_STATUS (20 bytes), START_HOST_NOTIFY,
 * START_KEY_INTERCEPT, GET_KEY, POST_INTERCEPT_STATUS, START_COMM_NOTIFY, CONVERT_POS_ROW_COL,
 * QUERY_WINDOW_COORDS and PM_WINDOW_STATUS (28 bytes, signed 32-bit position and size words;
 * 24 for the extended query): a PSID followed by three reserved bytes, binary words on even
 * offsets.
 * libehllapi(3) has the table of both.
 *
 * The sessions are the lines of the session table: the file $TALVOR_SESSIONS names, else
 * $XDG_CONFIG_HOME/talvor/sessions.conf, else ~/.config/talvor/sessions.conf. With no table
 * at all, session A is the built-in demo host. The manual page libehllapi(3) tells more.
 */
#ifndef TALVOR_HLLAPI_H
#define TALVOR_HLLAPI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The function numbers: what the function word names. */
enum {
  HLLAPI_CONNECT_PS = 1,              /* connect to a presentation space (PS) */
  HLLAPI_DISCONNECT_PS = 2,           /* disconnect from the connected PS */
  HLLAPI_SENDKEY = 3,                 /* send keystrokes, with @ mnemonics for special keys */
  HLLAPI_WAIT = 4,                    /* wait until the host unlocks the keyboard */
  HLLAPI_COPY_PS = 5,                 /* copy the whole PS into the data buffer */
  HLLAPI_SEARCH_PS = 6,               /* search the PS for a string */
  HLLAPI_QUERY_CURSOR_LOC = 7,        /* the cursor position, in the length word */
  HLLAPI_COPY_PS_TO_STR = 8,          /* copy length bytes of the PS from a position */
  HLLAPI_SET_SESSION_PARMS = 9,       /* set session options (STRLEN, SRCHALL, TWAIT ...) */
  HLLAPI_QUERY_SESSIONS = 10,         /* 12 bytes per configured session */
  HLLAPI_RESERVE = 11,                /* keep the keyboard from the operator */
  HLLAPI_RELEASE = 12,                /* give the keyboard back */
  HLLAPI_COPY_OIA = 13,               /* copy the operator information area */
  HLLAPI_QUERY_FIELD_ATTR = 14,       /* the attribute of the field at a position */
  HLLAPI_COPY_STR_TO_PS = 15,         /* copy a string into the PS at a position */
  HLLAPI_STORAGE_MGR = 17,            /* storage manager: not supported, returns 10 */
  HLLAPI_PAUSE = 18,                  /* pause, in half-seconds given by the length word */
  HLLAPI_QUERY_SYSTEM = 20,           /* 35 bytes describing the EHLLAPI system */
  HLLAPI_RESET_SYSTEM = 21,           /* disconnect, stop everything, default options */
  HLLAPI_QUERY_SESSION_STATUS = 22,   /* 18 bytes: names, kind and size of a session */
  HLLAPI_START_HOST_NOTIFY = 23,      /* start noting host updates of a session */
  HLLAPI_QUERY_HOST_UPDATE = 24,      /* ask whether the host updated PS or OIA */
  HLLAPI_STOP_HOST_NOTIFY = 25,       /* stop noting host updates */
  HLLAPI_SEARCH_FIELD = 30,           /* search one field for a string */
  HLLAPI_FIND_FIELD_POS = 31,         /* the start of a field, in the length word */
  HLLAPI_FIND_FIELD_LEN = 32,         /* the length of a field, in the length word */
  HLLAPI_COPY_STR_TO_FIELD = 33,      /* copy a string into a field */
  HLLAPI_COPY_FIELD_TO_STR = 34,      /* copy length bytes of a field */
  HLLAPI_COPY_PS_TO_CLIPBOARD = 35,   /* copy length bytes of the PS to the desktop clipboard */
  HLLAPI_PASTE_CLIPBOARD_TO_PS = 36,  /* paste the clipboard's text into the PS */
  HLLAPI_SET_CURSOR = 40,             /* move the cursor */
  HLLAPI_START_CLOSE_INTERCEPT = 41,  /* start noting close requests */
  HLLAPI_QUERY_CLOSE_INTERCEPT = 42,  /* ask whether a close was requested */
  HLLAPI_STOP_CLOSE_INTERCEPT = 43,   /* stop noting close requests */
  HLLAPI_START_KEY_INTERCEPT = 50,    /* start taking the operator's keystrokes */
  HLLAPI_GET_KEY = 51,                /* the next intercepted keystroke */
  HLLAPI_POST_INTERCEPT_STATUS = 52,  /* accept or reject an intercepted keystroke */
  HLLAPI_STOP_KEY_INTERCEPT = 53,     /* stop taking keystrokes */
  HLLAPI_LOCK_PS_API = 60,            /* lock a PS against the other programs' input */
  HLLAPI_START_COMM_NOTIFY = 80,      /* start noting the host connection's ups and downs */
  HLLAPI_QUERY_COMM_EVENT = 81,       /* whether it went down or came up since */
  HLLAPI_STOP_COMM_NOTIFY = 82,       /* stop noting them */
  HLLAPI_SEND_FILE = 90,              /* send a file to the host (IND$FILE) */
  HLLAPI_RECEIVE_FILE = 91,           /* receive a file from the host (IND$FILE) */
  HLLAPI_CANCEL_FILE_TRANSFER = 92,   /* stop a running SEND_FILE or RECEIVE_FILE */
  HLLAPI_CONVERT_POS_ROW_COL = 99,    /* convert between a position and row and column */
  HLLAPI_CONNECT_PM_SRVCS = 101,      /* connect to the window services of a session */
  HLLAPI_DISCONNECT_PM_SRVCS = 102,   /* disconnect from them */
  HLLAPI_QUERY_WINDOW_COORDS = 103,   /* the window's coordinates */
  HLLAPI_PM_WINDOW_STATUS = 104,      /* set or query the window's state */
  HLLAPI_CHANGE_SWITCH_NAME = 105,    /* rename the session in the window list */
  HLLAPI_CHANGE_WINDOW_NAME = 106,    /* retitle the session's window */
  HLLAPI_START_PLAYING_MACRO = 110,   /* play a command file on the connected PS */
  HLLAPI_GET_REQUEST_COMPLETION = 125 /* the result of a request hllapiAsync started */
};

/* The return codes: what the position word holds after a call. Each function returns only
 * some of them; the manual page lists which. */
enum {
  HLLAPI_RC_OK = 0,                   /* done; for status queries: unlocked and ready */
  HLLAPI_RC_NOT_CONNECTED = 1,        /* no connected PS, or an unknown session letter */
  HLLAPI_RC_BAD_PARAMETER = 2,        /* a wrong length, option or parameter */
  HLLAPI_RC_TRANSFER_COMPLETE = 3,    /* SEND_FILE, RECEIVE_FILE: the transfer is done */
  HLLAPI_RC_BUSY = 4,                 /* the host has the keyboard (X-clock, X-system) */
  HLLAPI_RC_INHIBITED = 5,            /* input inhibited: locked, protected, bad keystroke */
  HLLAPI_RC_TRUNCATED = 6,            /* done, but the data did not fit */
  HLLAPI_RC_BAD_POSITION = 7,         /* a position off the PS */
  HLLAPI_RC_NO_PRIOR_START = 8,       /* no START_ function came first */
  HLLAPI_RC_SYSTEM_ERROR = 9,         /* the host or the system failed */
  HLLAPI_RC_UNSUPPORTED = 10,         /* no such function, or not supported */
  HLLAPI_RC_UNAVAILABLE = 11,         /* the PS is in use by another application */
  HLLAPI_RC_SESSION_STOPPED = 12,     /* the session ended */
  HLLAPI_RC_UNDEFINED_KEY = 20,       /* GET_KEY: a key no mnemonic names; nothing returned */
  HLLAPI_RC_OIA_UPDATED = 21,         /* QUERY_HOST_UPDATE: the OIA changed */
  HLLAPI_RC_PS_UPDATED = 22,          /* QUERY_HOST_UPDATE: the PS changed */
  HLLAPI_RC_PS_AND_OIA_UPDATED = 23,  /* QUERY_HOST_UPDATE: both changed */
  HLLAPI_RC_NOT_FOUND = 24,           /* string not found, PS unformatted, or no field */
  HLLAPI_RC_NO_KEYS = 25,             /* GET_KEY: no keystroke waiting */
  HLLAPI_RC_HOST_UPDATE = 26,         /* PAUSE ended by a host update; a close was requested */
  HLLAPI_RC_TRANSFER_CANCELLED = 27,  /* SEND_FILE, RECEIVE_FILE: cancelled or timed out */
  HLLAPI_RC_FIELD_LENGTH_ZERO = 28,   /* FIND_FIELD_POS, FIND_FIELD_LEN: a field of length 0 */
  HLLAPI_RC_QUEUE_OVERFLOW = 31,      /* GET_KEY: the key queue was full and keys were lost */
  HLLAPI_RC_REQUEST_PENDING = 38,     /* GET_REQUEST_COMPLETION: the request has not completed */
  HLLAPI_RC_NO_MATCHING_REQUEST = 42, /* GET_REQUEST_COMPLETION: no such request */
  HLLAPI_RC_API_LOCKED = 43,          /* LOCK_PS_API: another program holds it, or none to unlock */
  /* SEND_FILE, RECEIVE_FILE: a system error, as this base plus the OS/2 error code. */
  HLLAPI_RC_TRANSFER_SYSTEM_BASE = 300
};

/* QUERY_COMM_EVENT: 21 and 22 mean something of their own there. */
enum {
  HLLAPI_RC_COMM_CONNECTED = 21,   /* the host connection came up since the last query */
  HLLAPI_RC_COMM_DISCONNECTED = 22 /* it went down since the last query */
};

/* SEND_FILE, RECEIVE_FILE: 4 and 5 mean something of their own there. */
enum {
  HLLAPI_RC_TRANSFER_SEGMENTED = 4, /* done, with segmented records */
  HLLAPI_RC_TRANSFER_LOCAL_FILE = 5 /* the workstation file cannot be opened or made */
};

/* CONVERT_POS_ROW_COL puts a status in the position word, not a return code: a position or a
 * row on success, else one of these. */
enum {
  HLLAPI_CONVERT_INVALID_INPUT = 0,
  HLLAPI_CONVERT_INVALID_PSID = 9998,
  HLLAPI_CONVERT_INVALID_OPTION = 9999
};

/* The capacity HLLAPI assumes for its data buffer: the data area of the interpreter. */
enum { HLLAPI_CLASSIC_CAPACITY = 4096 };

/* The classic call. The data buffer must hold HLLAPI_CLASSIC_CAPACITY bytes. */
void HLLAPI(uint16_t* function, char* data, uint16_t* length, uint16_t* position);

/* The classic call with the data buffer's capacity: nothing past capacity bytes is read or
 * written; a function that would need more fails with a return code instead. A null data
 * buffer has capacity 0; a null function, length or position word makes the call do
 * nothing. */
void hllapiBounded(uint16_t* function, char* data, size_t capacity, uint16_t* length,
                   uint16_t* position);

/* hllapiBounded, and a call that fails is explained: one "HLLAPERR: " line on standard error
 * with the function, the return code and its meaning, unless the call wrote a line of its own
 * about its failure or the session option QUIET is in force. Return codes that report success
 * (a finished transfer's 3 and 4, CONVERT_POS_ROW_COL's status) are no failure. talvor makes
 * a script's own calls with it. */
void hllapiExplained(uint16_t* function, char* data, size_t capacity, uint16_t* length,
                     uint16_t* position);

/* The standard convention of the PC emulators' call: HLLAPI, returning the return code. */
long hllapiStandard(unsigned short* function, char* data, unsigned short* length,
                    unsigned short* position);

/* The PC emulators' call, in the enhanced convention unless HLLAPI_STANDARD is defined. The
 * data buffer must hold HLLAPI_CLASSIC_CAPACITY bytes, as for HLLAPI. A word out of the range
 * of the 16-bit words the functions take counts as the nearest one (a function number out of
 * range answers 10). A null function, length or position word makes the call do nothing but
 * return 2. */
#ifdef HLLAPI_STANDARD
#define hllapi hllapiStandard
#else
long hllapi(int* function, char* data, int* length, int* position);
#endif

/* The asynchronous form of WAIT, PAUSE, SEND_FILE, RECEIVE_FILE, QUERY_HOST_UPDATE and
 * QUERY_COMM_EVENT, with hllapi's four int words: it starts the request and returns a descriptor
 * (an eventfd) that becomes readable when the request has completed, or -1 (the position word
 * then holds the return code: 2 for a function without an asynchronous form, 9 when no thread
 * can be started). Until then the position word holds the request id; the request writes its
 * result into the caller's words when it completes, so they and the data buffer (4096 bytes)
 * must stay. The notifications complete at the first update or connection change they report.
 * GET_REQUEST_COMPLETION (125) fetches the result and closes the descriptor. Other calls wait
 * while the request's own call runs, as every call waits for another. */
long hllapiAsync(int* function, char* data, int* length, int* position);

/* Ends a request hllapiAsync started, before it completes: the host is told to stop a
 * transfer, and the caller's words and buffer are not written afterwards. Its descriptor is
 * closed. Returns 0; 38 when the request has completed (fetch it instead); 42 when there is no
 * such request. */
long hllapiCancelRequest(int requestId);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TALVOR_HLLAPI_H */
