/* Logs on to session A through libehllapi and prints the READY screen, one row a line.
 * Without a session table, session A is the demo host built into the library.
 *
 *   cc -std=c99 logon.c $(pkg-config --cflags --libs libehllapi) -o logon
 *   ./logon
 *
 * Exit status 0 when the host shows READY, else 1 with the failing step on standard error.
 */
#include <stdio.h>
#include <string.h>
#include <talvor/hllapi.h>

static char data[HLLAPI_CLASSIC_CAPACITY];

/* One call with text in the data buffer; returns the return code. */
static uint16_t call(uint16_t function, const char* text, uint16_t length) {
  uint16_t position = 0;
  memset(data, 0, sizeof data);
  memcpy(data, text, strlen(text));
  hllapiBounded(&function, data, sizeof data, &length, &position);
  return position;
}

static int step(const char* what, uint16_t returnCode) {
  if (returnCode == HLLAPI_RC_OK) return 1;
  fprintf(stderr, "logon: %s failed with return code %u\n", what, (unsigned)returnCode);
  return 0;
}

int main(void) {
  if (!step("CONNECT_PS", call(HLLAPI_CONNECT_PS, "A", 1))) return 1;
  if (!step("WAIT", call(HLLAPI_WAIT, " ", 1))) return 1;
  /* The user id, Tab to the password field, the password, Enter. */
  if (!step("SENDKEY", call(HLLAPI_SENDKEY, "DEMO@TDEMO@E", 12))) return 1;
  if (!step("WAIT", call(HLLAPI_WAIT, " ", 1))) return 1;
  if (!step("SEARCH_PS", call(HLLAPI_SEARCH_PS, "READY", 5))) return 1;

  /* The screen's size: rows and columns are little-endian words at bytes 11 and 13. */
  if (!step("QUERY_SESSION_STATUS", call(HLLAPI_QUERY_SESSION_STATUS, " ", 18))) return 1;
  const unsigned rows = (unsigned char)data[11] | (unsigned char)data[12] << 8;
  const unsigned columns = (unsigned char)data[13] | (unsigned char)data[14] << 8;

  if (!step("COPY_PS", call(HLLAPI_COPY_PS, " ", 1))) return 1;
  for (unsigned row = 0; row < rows; ++row) {
    printf("%.*s\n", (int)columns, data + row * columns);
  }
  call(HLLAPI_DISCONNECT_PS, " ", 1);
  return 0;
}
