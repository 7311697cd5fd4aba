// QUERY_FIELD_ATTR, FIND_FIELD_POS, FIND_FIELD_LEN.
#include <vector>

#include "ehllapi/functions.h"
#include "ehllapi/ps_text.h"

namespace ehllapi {
namespace {

// The field a FIND_FIELD code names, from the field that holds the position: "  " or "T "
// this field, "P " / "N " the previous / next field, "PP" "PU" "NP" "NU" the previous or
// next protected or unprotected one. Arriving back at the starting field finds nothing.
struct FieldSearch {
  ReturnCode rc = kRcOk;
  tn3270::Field field;
};

// Walks the fields as a ring from the one holding the address. The caller has already checked the
// position and limited direction to 'T', 'P' or 'N'. As a direction 'P' means previous, as a kind
// it means protected.
FieldSearch findField(const tn3270::Screen& screen, std::uint16_t address, char direction,
                      char kind) {
  std::vector<tn3270::Field> fields = screen.fields();
  if (fields.empty()) return {kRcNotFound, {}};
  // The empty check has to come first, since this dereferences the optional untested.
  std::uint16_t start = *screen.attributeFor(address);
  std::size_t here = 0;
  while (fields[here].start != start) ++here;
  if (direction == 'T') return {kRcOk, fields[here]};
  if (kind != ' ' && kind != 'P' && kind != 'U') return {kRcBadParameter, {}};
  std::size_t count = fields.size();
  // Stopping short of count keeps the starting field from being a candidate, so a lone field finds
  // nothing. With three fields and here 0, step 1 gives 1 for 'N' and (0 + 3 - 1) % 3 = 2 for 'P';
  // adding count keeps the unsigned subtraction from wrapping.
  for (std::size_t step = 1; step < count; ++step) {
    std::size_t i = direction == 'N' ? (here + step) % count : (here + count - step) % count;
    const tn3270::Field& candidate = fields[i];
    // For 'U' the left side is false, so only an unprotected field matches.
    if (kind == ' ' || (kind == 'P') == candidate.isProtected()) return {kRcOk, candidate};
  }
  return {kRcNotFound, {}};
}

enum class FieldAnswer { Position, Length };

ReturnCode findFieldAnswer(Application& app, Call& call, FieldAnswer answer) {
  ReturnCode rc = kRcOk;
  tn3270::Snapshot shot;
  HostSession* session = app.connectedSession(&rc, &shot);
  if (session == nullptr) return rc;
  const tn3270::Screen& screen = shot.screen;
  if (!onScreen(screen, call.position)) return kRcBadPosition;
  // Zero bytes count as blanks, so two of them also select the current field.
  auto normal = [](char c) { return c == '\0' ? ' ' : c; };
  char direction = normal(call.byte(0));
  char kind = normal(call.byte(1));
  if (direction == ' ' && kind == ' ') direction = 'T';
  if (direction != 'T' && direction != 'P' && direction != 'N') return kRcBadParameter;
  if (direction == 'T' && kind != ' ') return kRcBadParameter;
  FieldSearch found = findField(screen, addressOf(call.position), direction, kind);
  // A bad code leaves the length word untouched; the failures below set it to 0.
  if (found.rc == kRcBadParameter) return found.rc;
  // The search does not skip empty fields, so a nearest match of length 0 ends it with this code.
  if (found.rc == kRcOk && found.field.length == 0) found.rc = kRcFieldLengthZero;
  if (found.rc != kRcOk) {
    call.length = 0;
    return found.rc;
  }
  call.length = answer == FieldAnswer::Position ? positionAt(found.field.firstData(screen.size()))
                                                : found.field.length;
  return kRcOk;
}

}  // namespace

ReturnCode queryFieldAttr(Application& app, Call& call) {
  ReturnCode rc = kRcOk;
  tn3270::Snapshot shot;
  HostSession* session = app.connectedSession(&rc, &shot);
  if (session == nullptr) return rc;
  const tn3270::Screen& screen = shot.screen;
  if (!onScreen(screen, call.position)) return kRcBadPosition;
  std::optional<std::uint16_t> attribute = screen.attributeFor(addressOf(call.position));
  // No field list was checked here, so the optional is tested before use.
  if (!attribute) {
    call.length = 0;
    return kRcNotFound;
  }
  call.length = attributeByte(screen.cell(*attribute).value);
  return kRcOk;
}

ReturnCode findFieldPos(Application& app, Call& call) {
  return findFieldAnswer(app, call, FieldAnswer::Position);
}

ReturnCode findFieldLen(Application& app, Call& call) {
  return findFieldAnswer(app, call, FieldAnswer::Length);
}

}  // namespace ehllapi
