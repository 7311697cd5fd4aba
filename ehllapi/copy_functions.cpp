// COPY_PS, COPY_PS_TO_STR, COPY_OIA, COPY_STR_TO_PS, COPY_STR_TO_FIELD, COPY_FIELD_TO_STR.
#include <algorithm>
#include <cstring>
#include <string>

#include "ehllapi/functions.h"
#include "ehllapi/oia_image.h"
#include "ehllapi/ps_text.h"

namespace ehllapi {
namespace {

using tn3270::InputStatus;

// Both ways of putting text share this translation from the engine's answer to a return code. Busy
// and Inhibited fall together as kRcInhibited here, whereas setCursor answers kRcBusy for a busy
// session, so the two mappings cannot simply be merged.
ReturnCode putRc(InputStatus status) {
  switch (status) {
    case InputStatus::Ok:
      return kRcOk;
    case InputStatus::NotConnected:
      return kRcNotConnected;
    case InputStatus::Busy:
    case InputStatus::Inhibited:
      return kRcInhibited;
    case InputStatus::InvalidPosition:
      return kRcBadPosition;
    case InputStatus::Truncated:
      return kRcTruncated;
    case InputStatus::Unformatted:
      return kRcNotFound;
  }
  return kRcSystemError;
}

// The text of a copy to the PS. With EAB (or PUTEAB) the string holds a character and an
// attribute byte per position; the engine writes characters only, so the attribute bytes
// are skipped.
std::string sourceText(std::string_view source, const SessionParms& parms) {
  // Either option alone is enough to make the source a string of pairs.
  if (!parms.eab && !parms.putEab) return std::string(source);
  std::string text;
  // Stepping by two keeps the bytes at even offsets: five bytes give the characters at 0, 2 and 4,
  // the last one without its attribute byte. A source that is not empty therefore never turns into
  // an empty text.
  for (std::size_t i = 0; i < source.size(); i += 2) text.push_back(source[i]);
  return text;
}

using Put = InputStatus (HostSession::*)(std::uint16_t address, std::string_view text);

// COPY_STR_TO_PS and COPY_STR_TO_FIELD: the same checks, then the session's own put.
ReturnCode copyStringIn(Application& app, Call& call, Put put) {
  ReturnCode rc = kRcOk;
  HostSession* session = app.connectedSession(&rc);
  if (session == nullptr) return rc;
  std::optional<std::string_view> source = sourceString(call, app.parms);
  if (!source || source->empty()) return kRcBadParameter;
  if (!app.geometry(app.connected).validPosition(call.position)) return kRcBadPosition;
  InputStatus status = (session->*put)(addressOf(call.position), sourceText(*source, app.parms));
  // Refused for the whole minute it waited for a person to hand back: busy, not protected.
  if (status == InputStatus::Busy && session->takenOver()) return kRcBusy;
  return putRc(status);
}

}  // namespace

ReturnCode putTextAt(Application& app, std::uint16_t position, std::string_view text) {
  ReturnCode rc = kRcOk;
  HostSession* session = app.connectedSession(&rc);
  if (session == nullptr) return rc;
  if (!app.geometry(app.connected).validPosition(position)) return kRcBadPosition;
  InputStatus status = session->putText(addressOf(position), text);
  if (status == InputStatus::Busy && session->takenOver()) return kRcBusy;
  return putRc(status);
}

ReturnCode copyPs(Application& app, Call& call) {
  ReturnCode rc = kRcOk;
  CopyRules rules = copyRules(app.parms);
  // When the rules show the image as it stands, the text comes straight from the session without a
  // snapshot; other rules need the full screen and its code page.
  if (rules.showsImage()) {
    HostSession* session = app.connectedSession(&rc);
    if (session == nullptr) return rc;
    tn3270::ImageHeader shown = session->copyText(0, std::span(call.data, call.capacity));
    // The size and the keyboard state both come from the header the copy returned, so no second
    // read of the session is needed.
    if (shown.positions() > call.capacity) return kRcTruncated;
    return keyboardState(shown.lock);
  }
  tn3270::Snapshot shot;
  HostSession* session = app.connectedSession(&rc, &shot);
  if (session == nullptr) return rc;
  // A screen of 1920 positions at two bytes each needs 3840 bytes.
  std::size_t needed = shot.screen.size() * rules.bytesPerPosition();
  copyPositions(shot.screen, *shot.codePage, 0, shot.screen.size(), rules, call.data,
                call.capacity);
  // The copy has already run, bounded by the capacity, so a short buffer gets what fits.
  // Truncation takes precedence over the keyboard state.
  if (needed > call.capacity) return kRcTruncated;
  return keyboardState(shot.oia);
}

ReturnCode copyPsToStr(Application& app, Call& call) {
  ReturnCode rc = kRcOk;
  CopyRules rules = copyRules(app.parms);
  if (rules.showsImage()) {
    HostSession* session = app.connectedSession(&rc);
    if (session == nullptr) return rc;
    tn3270::ImageHeader shown = session->header();
    if (!ScreenGeometry{shown.rows, shown.cols}.validPosition(call.position)) return kRcBadPosition;
    // Positions count from 1, hence the minus one: on 1920 positions, position 1911 with length 10
    // ends at 1920 and passes, while length 11 is refused. Zero is tested separately because the
    // sum alone would let it through.
    if (call.length == 0 || call.position + call.length - 1u > shown.positions())
      return kRcBadParameter;
    // A buffer shorter than asked for ends the copy at its end.
    std::size_t bytes = std::min<std::size_t>(call.length, call.capacity);
    // The header is replaced by the one from the copy, so the keyboard state returned belongs to
    // the copy and not to the earlier position check.
    shown = session->copyText(addressOf(call.position), std::span(call.data, bytes));
    return keyboardState(shown.lock);
  }
  tn3270::Snapshot shot;
  HostSession* session = app.connectedSession(&rc, &shot);
  if (session == nullptr) return rc;
  if (!onScreen(shot.screen, call.position)) return kRcBadPosition;
  std::size_t width = rules.bytesPerPosition();
  // The length counts bytes, so a partly covered position counts as a whole one: 5 bytes at width
  // 2 touch 3 positions. The byte limit given to copyPositions still ends the output at 5.
  std::size_t positions = (call.length + width - 1) / width;
  if (call.length == 0 || call.position + positions - 1 > shot.screen.size())
    return kRcBadParameter;
  // A buffer shorter than asked for ends the copy at its end.
  std::size_t bytes = std::min<std::size_t>(call.length, call.capacity);
  copyPositions(shot.screen, *shot.codePage, addressOf(call.position), std::uint16_t(positions),
                rules, call.data, bytes);
  return keyboardState(shot.oia);
}

ReturnCode copyOia(Application& app, Call& call) {
  ReturnCode rc = kRcOk;
  HostSession* session = app.connectedSession(&rc);
  if (session == nullptr) return rc;
  if (call.length < kOiaSize || call.capacity < kOiaSize) return kRcBadParameter;
  // The OIA without the screen: one consistent copy of it and of the take-over.
  const sessions::SessionStatus status = session->status();
  auto image = oiaImage(status.oia, app.connected, *status.codePage, status.takenOver);
  std::memcpy(call.data, image.data(), image.size());
  return keyboardState(status.oia);
}

ReturnCode copyStrToPs(Application& app, Call& call) {
  return copyStringIn(app, call, &HostSession::putText);
}

ReturnCode copyStrToField(Application& app, Call& call) {
  return copyStringIn(app, call, &HostSession::putField);
}

ReturnCode copyFieldToStr(Application& app, Call& call) {
  ReturnCode rc = kRcOk;
  tn3270::Snapshot shot;
  HostSession* session = app.connectedSession(&rc, &shot);
  if (session == nullptr) return rc;
  const tn3270::Screen& screen = shot.screen;
  if (!onScreen(screen, call.position)) return kRcBadPosition;
  if (call.length == 0) return kRcBadParameter;
  std::optional<tn3270::Field> field = screen.fieldAt(addressOf(call.position));
  if (!field) return kRcNotFound;
  CopyRules rules = copyRules(app.parms);
  std::size_t fieldBytes = field->length * rules.bytesPerPosition();
  // Kept apart because the length word is overwritten with the bytes written before the sizes are
  // compared.
  const std::size_t asked = call.length;
  std::size_t room = std::min<std::size_t>(asked, call.capacity);
  // A field that wraps past the end of the buffer continues at its start.
  std::uint16_t first = field->firstData(screen.size());
  // With 1920 positions, a field of 50 whose data starts at address 1900 gives 20 positions here
  // and leaves 30 to be copied from address 0. A field that does not wrap leaves 0 for the second
  // copy.
  std::uint16_t beforeEnd = std::uint16_t(std::min<unsigned>(field->length, screen.size() - first));
  std::size_t written =
      copyPositions(screen, *shot.codePage, first, beforeEnd, rules, call.data, room);
  written += copyPositions(screen, *shot.codePage, 0, std::uint16_t(field->length - beforeEnd),
                           rules, call.data + written, room - written);
  // The caller learns the bytes written even when the result is kRcTruncated. They fit the word,
  // since the room never exceeds the length asked for.
  call.length = std::uint16_t(written);
  // Sizes that differ give 6 even when the buffer is the larger.
  return asked == fieldBytes && written == fieldBytes ? kRcOk : kRcTruncated;
}

}  // namespace ehllapi
