/* A program as it was written for a PC emulator's 16-bit EHLLAPI: unsigned short words, the
 * standard data layouts in packed structures of its own. HLLAPI_STANDARD, defined before the
 * include line, selects that convention. It logs on to session A and checks what
 * QUERY_SESSIONS and QUERY_SESSION_STATUS say of it.
 * Exit status 0 when every check holds, else 1 with the failing one on standard error. */
#define HLLAPI_STANDARD
#include <stdio.h>
#include <string.h>
#include <talvor/hllapi.h>

#pragma pack(push, 1)
struct SessionEntry { /* 12 bytes */
  char shortName;
  char longName[8];
  char connectionType;
  unsigned short psSize;
};

struct SessionStatus { /* 18 bytes */
  char shortName;
  char longName[8];
  char sessionType;
  char characteristics;
  unsigned short rows;
  unsigned short columns;
  unsigned short codePage;
  char reserved;
};
#pragma pack(pop)

static char buffer[4096];

static long call(unsigned short function, const char* text, unsigned short length) {
  unsigned short rc = 0;
  memset(buffer, 0, sizeof buffer);
  memcpy(buffer, text, strlen(text));
  long result = hllapi(&function, buffer, &length, &rc);
  return result == rc ? rc : -1;
}

static int check(const char* what, int holds) {
  if (!holds) fprintf(stderr, "standard: %s\n", what);
  return holds;
}

int main(void) {
  if (!check("CONNECT_PS", call(1, "A", 1) == 0)) return 1;
  if (!check("WAIT", call(4, "", 0) == 0)) return 1;
  if (!check("SENDKEY", call(3, "DEMO@TDEMO@E", 12) == 0)) return 1;
  if (!check("WAIT", call(4, "", 0) == 0)) return 1;
  if (!check("SEARCH_PS READY", call(6, "READY", 5) == 0)) return 1;

  struct SessionEntry sessions[26];
  unsigned short function = 10, length = sizeof sessions, rc = 99;
  if (!check("sizeof(struct SessionEntry) is 12", sizeof sessions[0] == 12)) return 1;
  hllapi(&function, (char*)sessions, &length, &rc);
  if (!check("QUERY_SESSIONS answers 0 with one session", rc == 0 && length == 1)) return 1;
  if (!check("entry: A, type H, 1920", sessions[0].shortName == 'A' &&
                                           sessions[0].connectionType == 'H' &&
                                           sessions[0].psSize == 1920))
    return 1;

  struct SessionStatus status;
  memset(&status, 0, sizeof status);
  status.shortName = 'A';
  function = 22, length = sizeof status, rc = 99;
  if (!check("sizeof(struct SessionStatus) is 18", sizeof status == 18)) return 1;
  hllapi(&function, (char*)&status, &length, &rc);
  if (!check("QUERY_SESSION_STATUS answers 0", rc == 0)) return 1;
  if (!check("status: A, type D, 24 rows of 80, code page 37",
             status.shortName == 'A' && status.sessionType == 'D' && status.rows == 24 &&
                 status.columns == 80 && status.codePage == 37))
    return 1;

  call(2, "", 0);
  printf("standard: logged on, %c has %u rows of %u\n", status.shortName, status.rows,
         status.columns);
  return 0;
}
