// The layouts that differ between the conventions, as the PC emulators' EHLLAPI references
// give them, and the copies between them. A function whose data string is a PSID alone, or
// text, has none: its bytes are the same in both.
#include "ehllapi/enhanced_layouts.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "ehllapi/hllapi.h"

namespace ehllapi {
namespace {

// 12 bytes standard, 16 enhanced, per session.
constexpr LayoutField kSessionEntry[] = {
    {0, 0, 1},    // PSID; enhanced: 3 reserved bytes follow
    {1, 4, 8},    // long name
    {9, 12, 1},   // connection type; enhanced: a reserved byte follows
    {10, 14, 2},  // PS size, binary
};

// 35 bytes standard, 36 enhanced: a reserved byte before the code page word.
constexpr LayoutField kSystem[] = {
    {0, 0, 29},   // version, level, date, LIM, hardware base, program type, error words, model
    {29, 30, 2},  // NLS type: the PC code page, binary
    {31, 32, 4},  // monitor type, reserved
};

// 18 bytes standard, 20 enhanced; the standard's last byte is reserved.
constexpr LayoutField kSessionStatus[] = {
    {0, 0, 1},    // PSID; enhanced: 3 reserved bytes follow
    {1, 4, 8},    // long name
    {9, 12, 1},   // session type
    {10, 13, 1},  // characteristics
    {11, 14, 2},  // rows, binary
    {13, 16, 2},  // columns, binary
    {15, 18, 2},  // host code page, binary
};

// 7 bytes standard, 16 enhanced: START_HOST_NOTIFY's, START_KEY_INTERCEPT's and
// START_COMM_NOTIFY's (whose standard layout, which the references do not give, is taken to be
// the others').
constexpr LayoutField kStartWithHandle[] = {
    {0, 0, 1},   // PSID
    {1, 4, 1},   // option (P, O, B; D, L; C; A or M for an asynchronous mode)
    {2, 8, 4},   // the handle of an asynchronous mode
    {6, 12, 1},  // the option proper under an asynchronous mode
};

// 8 bytes standard, 12 enhanced.
constexpr LayoutField kKeyRecord[] = {
    {0, 0, 1},  // PSID
    {1, 4, 1},  // type: A, M or S
    {2, 5, 6},  // the character or the mnemonic
};

// 2 bytes standard, 8 enhanced: POST_INTERCEPT_STATUS's and CONVERT_POS_ROW_COL's.
constexpr LayoutField kPsidAndOption[] = {
    {0, 0, 1},  // PSID
    {1, 4, 1},  // A or R; P or R
};

// 17 bytes standard, 20 enhanced: QUERY_WINDOW_COORDS's.
constexpr LayoutField kWindowCoords[] = {
    {0, 0, 1},   // PSID
    {1, 4, 16},  // left, bottom, right, top: 32-bit words
};

// 3 bytes standard, 8 enhanced: LOCK_PS_API's.
constexpr LayoutField kPsLock[] = {
    {0, 0, 1},  // PSID
    {1, 4, 1},  // L or U
    {2, 5, 1},  // R or Q
};

// 63 bytes standard, 68 enhanced: CHANGE_SWITCH_NAME's and CHANGE_WINDOW_NAME's.
constexpr LayoutField kWindowName[] = {
    {0, 0, 1},   // PSID
    {1, 4, 1},   // X'01' change, X'02' reset
    {2, 5, 61},  // the name, ended by a NUL; enhanced: 2 reserved bytes follow
};

// 14 bytes standard, 24 enhanced: GET_REQUEST_COMPLETION's; the enhanced length and return
// code are 32-bit words.
constexpr LayoutField kRequestCompletion[] = {
    {0, 0, 1},       // PSID
    {1, 4, 1},       // N or W
    {2, 8, 2},       // the request id
    {4, 10, 2},      // its function (returned)
    {6, 12, 4},      // the reference's data string address: reserved here
    {10, 16, 2, 4},  // its length (returned)
    {12, 20, 2, 4},  // its return code (returned)
};

// PM_WINDOW_STATUS's set and query: 16 bytes standard, 28 enhanced, where the position and
// size are signed 32-bit words (the z-order word is 32 bits in both).
constexpr LayoutField kWindowStatus[] = {
    {0, 0, 1},                     // PSID
    {1, 4, 1},                     // the option: X'01' set, X'02' query
    {2, 6, 2},                     // the state bits
    {4, 8, 2, 4, Word::Signed},    // x position
    {6, 12, 2, 4, Word::Signed},   // y position
    {8, 16, 2, 4, Word::Signed},   // width
    {10, 20, 2, 4, Word::Signed},  // height
    {12, 24, 4},                   // z-order placement
};

// PM_WINDOW_STATUS's extended query: 20 bytes standard, 24 enhanced, its words as wide as in
// the standard layout after the PSID's and the option's reserved bytes.
constexpr LayoutField kWindowExtendedStatus[] = {
    {0, 0, 1},    // PSID
    {1, 4, 1},    // the option: X'03'
    {2, 6, 14},   // state bits, font size, offsets, first visible row and column: 16-bit words
    {16, 20, 4},  // the window handle
};

constexpr Layout kLayouts[] = {
    {HLLAPI_QUERY_SESSIONS, 12, 16, LengthWord::Sessions, kSessionEntry},
    {HLLAPI_QUERY_SYSTEM, 35, 36, LengthWord::Size, kSystem},
    {HLLAPI_QUERY_SESSION_STATUS, 18, 20, LengthWord::Size, kSessionStatus},
    {HLLAPI_START_HOST_NOTIFY, 7, 16, LengthWord::Number, kStartWithHandle},
    {HLLAPI_START_KEY_INTERCEPT, 7, 16, LengthWord::Number, kStartWithHandle},
    {HLLAPI_GET_KEY, 8, 12, LengthWord::Number, kKeyRecord},
    {HLLAPI_POST_INTERCEPT_STATUS, 2, 8, LengthWord::Number, kPsidAndOption},
    {HLLAPI_LOCK_PS_API, 3, 8, LengthWord::Number, kPsLock},
    {HLLAPI_START_COMM_NOTIFY, 7, 16, LengthWord::Number, kStartWithHandle},
    {HLLAPI_CONVERT_POS_ROW_COL, 2, 8, LengthWord::Number, kPsidAndOption},
    {HLLAPI_QUERY_WINDOW_COORDS, 17, 20, LengthWord::Number, kWindowCoords},
    {HLLAPI_CHANGE_SWITCH_NAME, 63, 68, LengthWord::Size, kWindowName},
    {HLLAPI_CHANGE_WINDOW_NAME, 63, 68, LengthWord::Size, kWindowName},
    {HLLAPI_GET_REQUEST_COMPLETION, 14, 24, LengthWord::Size, kRequestCompletion},
    {HLLAPI_PM_WINDOW_STATUS, 16, 28, LengthWord::Number, kWindowStatus, OptionByte{4, 0x01}},
    {HLLAPI_PM_WINDOW_STATUS, 16, 28, LengthWord::Number, kWindowStatus, OptionByte{4, 0x02}},
    {HLLAPI_PM_WINDOW_STATUS, 20, 24, LengthWord::Number, kWindowExtendedStatus,
     OptionByte{4, 0x03}},
};

bool perSession(const Layout& layout) {
  return layout.length == LengthWord::Sessions;
}

std::size_t entriesIn(const Layout& layout, std::size_t enhancedLength) {
  return perSession(layout) ? enhancedLength / layout.enhancedSize : 1;
}

// A little-endian binary word of size bytes.
std::int64_t readWord(const char* at, std::size_t size, Word word) {
  std::uint64_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = value << 8 | std::uint8_t(at[i]);
  const std::uint64_t sign = std::uint64_t(1) << (8 * size - 1);
  if (word == Word::Signed && (value & sign) != 0)
    return std::int64_t(value) - std::int64_t(sign << 1);
  return std::int64_t(value);
}

void writeWord(char* at, std::size_t size, std::int64_t value) {
  for (std::size_t i = 0; i < size; ++i) at[i] = char(std::uint64_t(value) >> (8 * i) & 0xFF);
}

// A wider enhanced word as the standard one: the nearest value the standard width holds.
void narrow(const LayoutField& field, const char* from, char* to) {
  const std::int64_t bits = 8 * field.size;
  const std::int64_t low = field.word == Word::Signed ? -(std::int64_t(1) << (bits - 1)) : 0;
  const std::int64_t high = field.word == Word::Signed ? (std::int64_t(1) << (bits - 1)) - 1
                                                       : (std::int64_t(1) << bits) - 1;
  writeWord(to, field.size, std::clamp(readWord(from, field.enhancedSize, field.word), low, high));
}

}  // namespace

const Layout* findLayout(std::uint16_t function, const char* enhanced, std::size_t capacity) {
  for (const Layout& layout : kLayouts) {
    if (layout.function != function) continue;
    if (!layout.option) return &layout;
    if (layout.option->enhanced < capacity &&
        std::uint8_t(enhanced[layout.option->enhanced]) == layout.option->value)
      return &layout;
  }
  return nullptr;
}

std::size_t enhancedLength(const Layout& layout, std::size_t lengthWord, std::size_t capacity) {
  return std::min(layout.length == LengthWord::Number ? layout.enhancedSize : lengthWord, capacity);
}

std::uint16_t standardLength(const Layout& layout, std::size_t enhancedLength) {
  std::size_t length = 0;
  if (perSession(layout)) {
    length = enhancedLength / layout.enhancedSize * layout.standardSize;
  } else if (enhancedLength >= layout.enhancedSize) {
    length = layout.standardSize + (enhancedLength - layout.enhancedSize);
  }
  return std::uint16_t(std::min<std::size_t>(length, UINT16_MAX));
}

void toStandard(const Layout& layout, const char* enhanced, std::size_t enhancedLength,
                char* standard) {
  const std::size_t entries = entriesIn(layout, enhancedLength);
  if (enhancedLength < layout.enhancedSize) return;
  for (std::size_t i = 0; i < entries; ++i) {
    for (const LayoutField& field : layout.fields) {
      char* to = standard + i * layout.standardSize + field.standard;
      const char* from = enhanced + i * layout.enhancedSize + field.enhanced;
      if (field.enhancedSize > field.size) {
        narrow(field, from, to);
      } else {
        std::memcpy(to, from, field.size);
      }
    }
  }
  if (!perSession(layout)) {
    std::memcpy(standard + layout.standardSize, enhanced + layout.enhancedSize,
                enhancedLength - layout.enhancedSize);
  }
}

void toEnhanced(const Layout& layout, const char* standard, std::size_t standardLength,
                std::size_t entries, char* enhanced, std::size_t enhancedCapacity) {
  if (!perSession(layout)) entries = standardLength >= layout.standardSize ? 1 : 0;
  for (std::size_t i = 0; i < entries; ++i) {
    if ((i + 1) * layout.enhancedSize > enhancedCapacity) return;
    if ((i + 1) * layout.standardSize > standardLength) return;
    for (const LayoutField& field : layout.fields) {
      char* to = enhanced + i * layout.enhancedSize + field.enhanced;
      const char* from = standard + i * layout.standardSize + field.standard;
      if (field.enhancedSize > field.size) {
        writeWord(to, field.enhancedSize, readWord(from, field.size, field.word));
      } else {
        std::memcpy(to, from, field.size);
      }
    }
  }
  if (!perSession(layout) && entries == 1) {
    const std::size_t extra =
        std::min(standardLength - layout.standardSize,
                 enhancedCapacity - std::min<std::size_t>(enhancedCapacity, layout.enhancedSize));
    std::memcpy(enhanced + layout.enhancedSize, standard + layout.standardSize, extra);
  }
}

}  // namespace ehllapi
