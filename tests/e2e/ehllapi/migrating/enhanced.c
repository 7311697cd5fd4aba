/* A program as it was written for a PC emulator's 32-bit EHLLAPI: int words, plain function
 * numbers, the enhanced data layouts in structures of its own, the return code read from
 * hllapi's result. Only its include line names this library. It logs on to session A,
 * checks what QUERY_SESSIONS, QUERY_SESSION_STATUS and QUERY_SYSTEM say of it, sends a file,
 * and cancels a second transfer from another thread while it waits on a pipe nobody writes.
 * Exit status 0 when every check holds, else 1 with the failing one on standard error. */
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <talvor/hllapi.h>
#include <unistd.h>

struct SessionEntry { /* 16 bytes */
  char shortName;
  char reserved1[3];
  char longName[8];
  char connectionType;
  char reserved2;
  unsigned short psSize;
};

struct SessionStatus { /* 20 bytes */
  char shortName;
  char reserved[3];
  char longName[8];
  char sessionType;
  char characteristics;
  unsigned short rows;
  unsigned short columns;
  unsigned short codePage;
};

static char buffer[4096];

static long call(int function, const char* text, int length) {
  int rc = 0;
  memset(buffer, 0, sizeof buffer);
  memcpy(buffer, text, strlen(text));
  long result = hllapi(&function, buffer, &length, &rc);
  if (result != rc) {
    fprintf(stderr, "function %d: hllapi returned %ld, the return code word holds %d\n", function,
            result, rc);
    return -1;
  }
  return rc;
}

static int check(const char* what, int holds) {
  if (!holds) fprintf(stderr, "enhanced: %s\n", what);
  return holds;
}

/* Function 92 from a thread of its own, until a transfer is there to cancel. */
static int cancelRc = -1;
static void* cancelTransfer(void* unused) {
  (void)unused;
  for (int tries = 0; tries < 60000; ++tries) {
    char psid[4] = "A";
    int function = 92, length = 4, rc = -1;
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
  char dir[] = "/tmp/enhanced-XXXXXX";
  if (!check("a scratch folder", mkdtemp(dir) != NULL)) return 0;
  char file[64], fifo[64], command[160];
  snprintf(file, sizeof file, "%s/report", dir);
  snprintf(fifo, sizeof fifo, "%s/held", dir);
  FILE* f = fopen(file, "w");
  if (!check("the file to send", f != NULL)) return 0;
  fputs("line one\nline two\n", f);
  fclose(f);
  snprintf(command, sizeof command, "%s a:report ascii crlf", file);
  int ok = check("SEND_FILE answers 3", call(90, command, (int)strlen(command)) == 3);
  /* The second transfer reads a pipe that stays silent: it runs until it is cancelled. */
  int writer = -1;
  if (ok) ok = check("a pipe", mkfifo(fifo, 0600) == 0);
  if (ok) ok = check("its writer", (writer = open(fifo, O_RDWR)) >= 0);
  pthread_t canceller;
  if (ok) ok = check("a thread", pthread_create(&canceller, NULL, cancelTransfer, NULL) == 0);
  if (ok) {
    snprintf(command, sizeof command, "%s a:held pipe", fifo);
    const long rc = call(90, command, (int)strlen(command));
    pthread_join(canceller, NULL);
    ok = check("the cancelled SEND_FILE answers 27", rc == 27) &&
         check("CANCEL_FILE_TRANSFER answers 0", cancelRc == 0) &&
         check("no transfer left to cancel", call(92, "A", 4) == 8) &&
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
  int function = 10, length = sizeof sessions, rc = -1;
  memset(sessions, 0x55, sizeof sessions);
  if (!check("sizeof(struct SessionEntry) is 16", sizeof sessions[0] == 16)) return 1;
  hllapi(&function, (char*)sessions, &length, &rc);
  if (!check("QUERY_SESSIONS answers 0", rc == 0)) return 1;
  if (!check("QUERY_SESSIONS counts one session", length == 1)) return 1;
  if (!check("entry: PSID A", sessions[0].shortName == 'A')) return 1;
  if (!check("entry: long name DEMO", memcmp(sessions[0].longName, "DEMO    ", 8) == 0)) return 1;
  if (!check("entry: type H", sessions[0].connectionType == 'H')) return 1;
  if (!check("entry: PS size 1920", sessions[0].psSize == 1920)) return 1;
  if (!check("entry: reserved bytes kept", sessions[0].reserved2 == 0x55)) return 1;

  /* Room for fewer entries than there are: 2, and the count. */
  function = 10, length = 15, rc = -1;
  hllapi(&function, (char*)sessions, &length, &rc);
  if (!check("QUERY_SESSIONS with 15 bytes answers 2 and the count", rc == 2 && length == 1))
    return 1;

  struct SessionStatus status;
  memset(&status, 0, sizeof status);
  status.shortName = 'A';
  function = 22, length = sizeof status, rc = -1;
  if (!check("sizeof(struct SessionStatus) is 20", sizeof status == 20)) return 1;
  hllapi(&function, (char*)&status, &length, &rc);
  if (!check("QUERY_SESSION_STATUS answers 0", rc == 0 && length == 20)) return 1;
  if (!check("status: PSID A", status.shortName == 'A')) return 1;
  if (!check("status: type D", status.sessionType == 'D')) return 1;
  if (!check("status: 24 rows of 80", status.rows == 24 && status.columns == 80)) return 1;
  if (!check("status: host code page 37", status.codePage == 37)) return 1;

  /* The standard length is too short in this convention. */
  function = 22, length = 18, rc = -1;
  hllapi(&function, (char*)&status, &length, &rc);
  if (!check("QUERY_SESSION_STATUS with 18 bytes answers 2", rc == 2)) return 1;

  char system[36];
  function = 20, length = sizeof system, rc = -1;
  hllapi(&function, system, &length, &rc);
  if (!check("QUERY_SYSTEM answers 0", rc == 0)) return 1;
  if (!check("system: version 1 level 01", memcmp(system, "101", 3) == 0)) return 1;
  const unsigned codePage = (unsigned char)system[30] | (unsigned char)system[31] << 8;
  if (!check("system: the PC code page at bytes 31-32", codePage == 819)) return 1;

  /* The window's coordinates: four 32-bit words after the PSID's reserved bytes. */
  struct WindowCoordinates { /* 20 bytes */
    char shortName;
    char reserved[3];
    unsigned int left, bottom, right, top;
  } coordinates;
  if (!check("CONNECT_PM_SRVCS", call(101, "A", 4) == 0)) return 1;
  memset(&coordinates, 0, sizeof coordinates);
  coordinates.shortName = 'A';
  function = 103, length = sizeof coordinates, rc = -1;
  hllapi(&function, (char*)&coordinates, &length, &rc);
  if (!check("QUERY_WINDOW_COORDS answers 0", rc == 0)) return 1;
  if (!check("window: 640 by 480", coordinates.right - coordinates.left == 640 &&
                                       coordinates.top - coordinates.bottom == 480))
    return 1;

  /* The window's status: signed 32-bit position and size words after the option's byte. */
  struct WindowStatus { /* 28 bytes */
    char shortName;
    char reserved[3];
    char option;
    char reserved2;
    unsigned short flags;
    int x, y, width, height;
    unsigned int zOrder;
  } window;
  memset(&window, 0, sizeof window);
  window.shortName = 'A';
  window.option = 1;
  window.flags = 0x0003; /* size and move */
  window.x = -40;
  window.y = -8;
  window.width = 1024;
  window.height = 700;
  function = 104, length = sizeof window, rc = -1;
  if (!check("sizeof(struct WindowStatus) is 28", sizeof window == 28)) return 1;
  hllapi(&function, (char*)&window, &length, &rc);
  if (!check("PM_WINDOW_STATUS set answers 0", rc == 0)) return 1;
  memset(&window, 0, sizeof window);
  window.shortName = 'A';
  window.option = 2;
  function = 104, length = sizeof window, rc = -1;
  hllapi(&function, (char*)&window, &length, &rc);
  if (!check("PM_WINDOW_STATUS query answers 0", rc == 0)) return 1;
  if (!check("window status: at -40,-8", window.x == -40 && window.y == -8)) return 1;
  if (!check("window status: 1024 by 700", window.width == 1024 && window.height == 700)) return 1;
  if (!check("window status: in front", window.zOrder == 3)) return 1;
  call(102, "A", 4);

  if (!transfers()) return 1;

  call(2, "", 0);
  printf("enhanced: logged on, %c has %u rows of %u\n", status.shortName, status.rows,
         status.columns);
  return 0;
}
