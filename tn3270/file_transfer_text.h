#pragma once
// Text translation for IND$FILE transfers in ASCII mode.
//
// With the ASCII option the host program translates between its EBCDIC records and "ASCII"
// with a fixed table of its own, whatever code page the terminal uses. A client that wants
// the session's code page to hold therefore sends, for each local character, the byte the
// host's table turns into the character's EBCDIC code in the session page, and undoes the
// table the same way on the way back. With CRLF, lines end in CR LF on the wire (records on
// the host) and in LF in the local file. On a double-byte page the local file is UTF-8 and the
// records hold SO ... SI runs (dbcs_transfer_text.h).
//
//   TextToHost up(page, true);            // upload: local bytes to wire bytes
//   up.convert(localChunk, wire);
//   TextFromHost down(page, true);        // download: wire bytes to local bytes
//   down.convert(wireChunk, local);
#include <cstdint>
#include <span>
#include <vector>

#include "tn3270/codepage.h"
#include "tn3270/dbcs_transfer_text.h"

namespace tn3270 {

// The host program's fixed table: EBCDIC to its "ASCII" and back (a bijection). The demo
// host translates with it too.
uint8_t indFileAscii(uint8_t ebcdic);
uint8_t indFileEbcdic(uint8_t ascii);

class TextToHost {
 public:
  TextToHost(const CodePage& page, bool crlf) : page_(page), crlf_(crlf), doubleBytes_(page) {}
  // Appends the wire form of local bytes to out. A line feed not preceded by a carriage return
  // becomes CR LF when crlf is set; the pair stays as it is.
  void convert(std::span<const uint8_t> local, std::vector<uint8_t>& out);

 private:
  const CodePage& page_;
  bool crlf_;
  bool lastCr_ = false;
  DoubleByteToHost doubleBytes_;  // on a double-byte page, where the local file is UTF-8
};

class TextFromHost {
 public:
  TextFromHost(const CodePage& page, bool crlf) : page_(page), crlf_(crlf), doubleBytes_(page) {}
  // Appends the local form of wire bytes to out. With crlf, carriage returns and the DOS end
  // of file mark (1A) are dropped, so records end in a bare line feed.
  void convert(std::span<const uint8_t> wire, std::vector<uint8_t>& out);

 private:
  const CodePage& page_;
  bool crlf_;
  DoubleByteFromHost doubleBytes_;  // on a double-byte page, where the local file is UTF-8
};

}  // namespace tn3270
