// The terminal side of the 3270 data stream: the presentation space plus what the host's
// commands set besides it (sizes, reply mode, the pending AID). A plain value, changed by the
// outbound interpreter and the keyboard, read by the inbound builders.
#pragma once

#include <cstdint>
#include <vector>

#include "tn3270/codepage.h"
#include "tn3270/datastream_codes.h"
#include "tn3270/file_transfer_fields.h"
#include "tn3270/screen.h"

namespace tn3270 {

enum class ReplyMode : uint8_t { Field = 0, ExtendedField = 1, Character = 2 };

struct Terminal {
  Screen screen;
  uint16_t defaultRows = 24, defaultCols = 80;
  uint16_t alternateRows = 24, alternateCols = 80;
  bool color = true;  // reported in the Color query reply
  const CodePage* codePage = &defaultCodePage();
  uint16_t dftBufferSize = dft::kDefaultBufferSize;  // reported in the DDM query reply
  ReplyMode replyMode = ReplyMode::Field;
  std::vector<uint8_t> characterReplyTypes;  // attribute types reported in Character mode
  uint8_t aid = ds::kAidNone;                // the last AID sent, until a keyboard restore
  bool numericLock = true;  // a numeric field refuses what is not 0-9 . , - (SessionOptions)

  bool operator==(const Terminal&) const = default;
};

}  // namespace tn3270
