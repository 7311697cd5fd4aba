// The whole client protocol on arbitrary host bytes: Telnet, TN3270E headers, the 3270 data
// stream, query replies and reads, with the trace decoder on every record. The first byte
// picks the model and whether keys are pressed between chunks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "tn3270/client_protocol.h"
#include "tn3270/dbcs_layout.h"
#include "tn3270/keyboard.h"
#include "tn3270/outbound.h"
#include "tn3270/trace_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t control = data[0];
  std::span<const uint8_t> bytes(data + 1, size - 1);

  // The data-stream interpreter alone, on a screen of the chosen size.
  tn3270::Terminal t;
  t.alternateRows = (control & 1) ? 62 : 43;
  t.alternateCols = (control & 1) ? 160 : 80;
  (void)tn3270::decodeOutbound(bytes, t);
  tn3270::OutboundResult r = tn3270::applyOutbound(bytes, t);
  (void)tn3270::decodeInbound(r.reply, t.screen, *t.codePage);
  if (t.screen.cursor() >= t.screen.size()) std::abort();

  // Again on a double-byte page, with its layout read and a double-byte character and a
  // single-byte one typed and deleted where the host left the cursor.
  tn3270::Terminal d;
  d.codePage = tn3270::findCodePage("930");
  tn3270::OutboundResult dr = tn3270::applyOutbound(bytes, d);
  (void)tn3270::decodeInbound(dr.reply, d.screen, *d.codePage);
  std::vector<tn3270::CellShape> shapes = tn3270::dbcsLayout(d.screen);
  for (uint16_t a = 0; a < d.screen.size(); ++a) {
    (void)tn3270::shownAt(d.screen, *d.codePage, shapes, a);
  }
  tn3270::Oia oia;
  oia.lock = tn3270::Lock::None;
  oia.insertMode = (control & 0x40) != 0;
  (void)tn3270::typeDoubleByte(d, oia, 0x4562);
  oia.lock = tn3270::Lock::None;
  (void)tn3270::typeChar(d, oia, 'x');
  oia.lock = tn3270::Lock::None;
  (void)tn3270::pressKey(d, oia, tn3270::Key::Delete);
  (void)tn3270::pressKey(d, oia, tn3270::Key::Left);
  if (d.screen.cursor() >= d.screen.size()) std::abort();

  // The same bytes through the protocol core, as a host would send them.
  tn3270::SessionOptions o;
  o.model.number = static_cast<uint8_t>(2 + (control >> 1) % 4);
  tn3270::ClientProtocol p(o);
  p.connected(false);
  std::vector<uint8_t> out;
  size_t step = (control >> 3) + 1;
  for (size_t i = 0; i < bytes.size(); i += step) {
    p.receive(bytes.subspan(i, std::min(step, bytes.size() - i)), out);
    if ((control & 0x80) && (i / step) % 16 == 0) {
      p.type("A1");
      p.press(tn3270::Key::Tab, out);
      p.press(i % 2 ? tn3270::Key::Enter : tn3270::Key::Reset, out);
    }
  }
  return 0;
}
