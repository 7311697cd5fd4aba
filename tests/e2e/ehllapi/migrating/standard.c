/* A program as it was written for a PC emulator's 16-bit EHLLAPI: unsigned short words, the
 * standard data layouts in packed structures of its own. HLLAPI_STANDARD, defined before the
 * include line, selects that convention. It logs on to session A, checks what
 * QUERY_SESSIONS and QUERY_SESSION_STATUS say of it, sends a file, and cancels a second
 * transfer from another thread while it waits on a pipe nobody writes.
 * Exit status 0 when every check holds, else 1 with the failing one on standard error. */
#define HLLAPI_STANDARD
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <talvor/hllapi.h>
#include <unistd.h>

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

/* Function 92 from a thread of its own, until a transfer is there to cancel. */
static int cancelRc = -1;
static void* cancelTransfer(void* unused) {
  (void)unused;
  for (int tries = 0; tries < 60000; ++tries) {
    char psid[2] = "A";
    unsigned short function = 92, length = 1, rc = 99;
    hllapi(&function, psid, &length, &rc);
    if (rc != 8) {
      cancelRc = rc;
      break;
    }
    usleep(1000);
  }
  return NULL;
}

static int transfers(void) {
  char dir[] = "/tmp/standard-XXXXXX";
  if (!check("a scratch folder", mkdtemp(dir) != NULL)) return 0;
  char file[64], fifo[64], command[160];
  snprintf(file, sizeof file, "%s/report", dir);
  snprintf(fifo, sizeof fifo, "%s/held", dir);
  FILE* f = fopen(file, "w");
  if (!check("the file to send", f != NULL)) return 0;
  fputs("line one\n", f);
  fclose(f);
  snprintf(command, sizeof command, "%s a:report ascii crlf", file);
  int ok = check("SEND_FILE answers 3", call(90, command, (unsigned short)strlen(command)) == 3);
  int writer = -1;
  if (ok) ok = check("a pipe", mkfifo(fifo, 0600) == 0);
  if (ok) ok = check("its writer", (writer = open(fifo, O_RDWR)) >= 0);
  pthread_t canceller;
  if (ok) ok = check("a thread", pthread_create(&canceller, NULL, cancelTransfer, NULL) == 0);
  if (ok) {
    snprintf(command, sizeof command, "%s a:held pipe", fifo);
    const long rc = call(90, command, (unsigned short)strlen(command));
    pthread_join(canceller, NULL);
    ok = check("the cancelled SEND_FILE answers 27", rc == 27) &&
         check("CANCEL_FILE_TRANSFER answers 0", cancelRc == 0) &&
         check("WAIT after the cancel", call(4, "", 0) == 0);
  }
  if (writer >= 0) close(writer);
  unlink(fifo);
  unlink(file);
  rmdir(dir);
  return ok;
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

  if (!transfers()) return 1;

  call(2, "", 0);
  printf("standard: logged on, %c has %u rows of %u\n", status.shortName, status.rows,
         status.columns);
  return 0;
}
