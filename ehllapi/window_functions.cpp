// The Presentation Manager window services (101-106). There is no window system: each
// session connected for window services keeps a window record that the set requests change
// and the queries report. On a shared session the terminals attached stand for the window:
// the names show on them (their title and status line), and the query reports the window
// visible while at least one is attached, hidden while none is, whatever show or hide asked
// for (a program can neither hide a person's terminal nor show one that is not there).
#include <cstring>

#include "ehllapi/functions.h"
#include "ehllapi/window_name.h"

namespace ehllapi {
namespace {

// The sizes follow from the layouts written below: coordinates are one leading byte and four longs
// (1 + 16), and the extended status ends with a long at offset 16 (16 + 4).
constexpr std::size_t kCoordsSize = 17;
constexpr std::size_t kStatusSize = 16;
constexpr std::size_t kExtendedStatusSize = 20;

// The same bits serve as requests in setWindow and as the reported state in stateFlags, so a
// changed value alters both.
constexpr std::uint16_t kSize = 0x0001, kMove = 0x0002, kZOrder = 0x0004, kShow = 0x0008,
                        kHide = 0x0010, kActivate = 0x0080, kDeactivate = 0x0100,
                        kMinimize = 0x0400, kMaximize = 0x0800, kRestore = 0x1000;

// Low byte first: 0x34 0x12 gives 0x1234. The casts to unsigned matter where char is signed, since
// a byte such as 0x80 would otherwise extend its sign over the high byte.
std::uint16_t getWord(const char* at) {
  return std::uint16_t(std::uint8_t(at[0]) | std::uint8_t(at[1]) << 8);
}
std::uint32_t getLong(const char* at) {
  return getWord(at) | std::uint32_t(getWord(at + 2)) << 16;
}
void putWord(char* at, std::uint16_t value) {
  at[0] = char(value & 0xFF);
  at[1] = char(value >> 8);
}
// Low word first, matching getLong: 0x00010002 is stored as 02 00 01 00.
void putLong(char* at, std::uint32_t value) {
  putWord(at, std::uint16_t(value & 0xFFFF));
  putWord(at + 2, std::uint16_t(value >> 16));
}

// Finds the record of the session named in byte 0. *rc is set only when null is returned, so
// callers start it at kRcOk and return it on null.
WindowRecord* window(Application& app, const Call& call, ReturnCode* rc) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  auto found = psid ? app.windows.find(*psid) : app.windows.end();
  if (found == app.windows.end()) {
    *rc = kRcNotConnected;
    return nullptr;
  }
  return &found->second;
}

ReturnCode setWindow(WindowRecord& w, const char* in) {
  std::uint16_t flags = getWord(in + 2);
  int sizeStates =
      ((flags & kMinimize) != 0) + ((flags & kMaximize) != 0) + ((flags & kRestore) != 0);
  // Contradictory requests are rejected before anything is changed, so a refused call leaves the
  // record as it was. Minimize, maximize and restore exclude one another and also size and move:
  // 0x0401 (minimize with size) fails, while 0x0003 (size with move) passes.
  if (sizeStates > 1 || (sizeStates == 1 && (flags & (kSize | kMove)) != 0) ||
      ((flags & kShow) && (flags & kHide)) || ((flags & kActivate) && (flags & kDeactivate))) {
    return kRcBadParameter;
  }
  if (flags & kMove) {
    // Positions are signed words, so 0xFFF6 is read as -10.
    w.x = std::int16_t(getWord(in + 4));
    w.y = std::int16_t(getWord(in + 6));
  }
  if (flags & kSize) {
    w.width = std::int16_t(getWord(in + 8));
    w.height = std::int16_t(getWord(in + 10));
  }
  if (flags & kZOrder) w.zOrder = getLong(in + 12);
  if (flags & kShow) w.visible = true;
  if (flags & kHide) w.visible = false;
  if (flags & kActivate) w.active = true;
  if (flags & kDeactivate) w.active = false;
  // The check above leaves at most one of these bits, so sizeState holds a single state; without
  // any of them the earlier state stays.
  if (flags & (kMinimize | kMaximize | kRestore)) {
    w.sizeState = std::uint16_t(flags & (kMinimize | kMaximize | kRestore));
  }
  return kRcOk;
}

std::uint16_t stateFlags(const WindowRecord& w, std::optional<std::uint32_t> terminals) {
  const bool visible = terminals ? *terminals > 0 : w.visible;
  return std::uint16_t((visible ? kShow : kHide) | (w.active ? kActivate : kDeactivate) |
                       w.sizeState);
}

// The name goes to the session's terminals when this program uses it in the agent; else it
// is kept for when it joins it.
ReturnCode showName(Application& app, char psid, sessions::agent::WindowNameKind kind,
                    const std::string& name) {
  HostSession* session = app.live(psid);
  if (session == nullptr) return kRcOk;
  return nameWindow(*session, {kind, name.empty(), name});
}

ReturnCode changeName(Application& app, Call& call, sessions::agent::WindowNameKind kind) {
  ReturnCode rc = kRcOk;
  WindowRecord* w = window(app, call, &rc);
  if (w == nullptr) return rc;
  std::string name;  // empty: back to the session's own
  switch (call.byte(1)) {
    case 0x01:
      if (std::optional<std::string> given = windowNameOf(call)) {
        name = std::move(*given);
        break;
      }
      return kRcBadParameter;
    case 0x02:
      break;
    default:
      return kRcBadParameter;
  }
  std::string& kept =
      kind == sessions::agent::WindowNameKind::Window ? w->windowName : w->switchName;
  kept = std::move(name);
  return showName(app, *app.psid(call.byte(0)), kind, kept);
}

}  // namespace

ReturnCode connectPmServices(Application& app, Call& call) {
  std::optional<char> psid = app.namedSession(call.byte(0));
  if (!psid) return kRcNotConnected;
  // try_emplace keeps an existing record, so connecting again does not reset the window's position
  // or state.
  app.windows.try_emplace(*psid);
  return kRcOk;
}

ReturnCode disconnectPmServices(Application& app, Call& call) {
  ReturnCode rc = kRcOk;
  WindowRecord* w = window(app, call, &rc);
  if (w == nullptr) return rc;
  // The names end with the window services.
  const char psid = *app.psid(call.byte(0));
  if (!w->windowName.empty()) showName(app, psid, sessions::agent::WindowNameKind::Window, "");
  if (!w->switchName.empty()) showName(app, psid, sessions::agent::WindowNameKind::Switch, "");
  app.windows.erase(psid);
  return kRcOk;
}

ReturnCode queryWindowCoords(Application& app, Call& call) {
  ReturnCode rc = kRcOk;
  WindowRecord* w = window(app, call, &rc);
  if (w == nullptr) return rc;
  if (call.capacity < kCoordsSize) return kRcSystemError;
  // Writing starts at offset 1, which leaves the session byte in place. The last two values are
  // edges, not sizes: x 10 with width 640 reports 650.
  putLong(call.data + 1, std::uint32_t(w->x));
  putLong(call.data + 5, std::uint32_t(w->y));
  putLong(call.data + 9, std::uint32_t(w->x + w->width));
  putLong(call.data + 13, std::uint32_t(w->y + w->height));
  return kRcOk;
}

ReturnCode pmWindowStatus(Application& app, Call& call) {
  ReturnCode rc = kRcOk;
  WindowRecord* w = window(app, call, &rc);
  if (w == nullptr) return rc;
  char request = call.byte(1);
  std::size_t size = request == 0x03 ? kExtendedStatusSize : kStatusSize;
  if (request < 0x01 || request > 0x03) return kRcBadParameter;
  if (call.capacity < size) return kRcBadParameter;
  char* data = call.data;
  if (request == 0x01) return setWindow(*w, data);
  HostSession* session = app.live(*app.psid(call.byte(0)));
  putWord(data + 2, stateFlags(*w, session != nullptr ? session->terminals() : std::nullopt));
  if (request == 0x02) {
    putWord(data + 4, std::uint16_t(w->x));
    putWord(data + 6, std::uint16_t(w->y));
    putWord(data + 8, std::uint16_t(w->width));
    putWord(data + 10, std::uint16_t(w->height));
    putLong(data + 12, w->zOrder);
    return kRcOk;
  }
  putWord(data + 4, 8);   // font width
  putWord(data + 6, 16);  // font height
  putWord(data + 8, 0);   // PS offset in the window
  putWord(data + 10, 0);
  putWord(data + 12, 1);  // first visible row and column
  putWord(data + 14, 1);
  putLong(data + 16, 0);  // no window handle
  return kRcOk;
}

ReturnCode changeSwitchName(Application& app, Call& call) {
  return changeName(app, call, sessions::agent::WindowNameKind::Switch);
}

ReturnCode changeWindowName(Application& app, Call& call) {
  return changeName(app, call, sessions::agent::WindowNameKind::Window);
}

}  // namespace ehllapi
