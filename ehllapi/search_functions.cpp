// SEARCH_PS and SEARCH_FIELD. The PS is searched as one string (a match may run across the
// end of a row), exactly as a copy with the default rules shows it.
#include <algorithm>
#include <string>

#include "ehllapi/functions.h"
#include "ehllapi/ps_text.h"

namespace ehllapi {
namespace {

// Where a match starts inside text[0, size), restricted to starts in [from, to]; backward
// finds the last such match.
std::optional<std::size_t> find(std::string_view text, std::string_view target, std::size_t from,
                                std::size_t to, bool backward) {
  if (target.size() > text.size()) return std::nullopt;
  to = std::min(to, text.size() - target.size());
  if (from > to) return std::nullopt;
  if (backward) {
    std::size_t at = text.rfind(target, to);
    if (at == std::string_view::npos || at < from) return std::nullopt;
    return at;
  }
  std::size_t at = text.find(target, from);
  if (at == std::string_view::npos || at > to) return std::nullopt;
  return at;
}

}  // namespace

ReturnCode searchPs(Application& app, Call& call) {
  ReturnCode rc = kRcOk;
  // The screen as searches see it: the session's image, or a copy made by the search's rules.
  char image[tn3270::ScreenImage::kMaxPositions];
  std::string copied;
  std::string_view text;
  tn3270::ImageHeader shown;
  CopyRules rules = searchRules(app.parms);
  if (rules.showsImage()) {
    HostSession* session = app.connectedSession(&rc);
    if (session == nullptr) return rc;
    shown = session->copyText(0, image);
    text = std::string_view(image, shown.positions());
  } else {
    tn3270::Snapshot shot;
    HostSession* session = app.connectedSession(&rc, &shot);
    if (session == nullptr) return rc;
    copied = searchText(shot.screen, *shot.codePage, rules);
    text = copied;
    shown.rows = shot.screen.rows();
    shown.cols = shot.screen.cols();
  }
  std::optional<std::string_view> target = sourceString(call, app.parms);
  if (!target || target->empty()) return kRcBadParameter;
  std::size_t from = 0;
  std::size_t to = shown.positions() - 1u;
  if (app.parms.searchFrom) {
    if (!ScreenGeometry{shown.rows, shown.cols}.validPosition(call.position)) return kRcBadPosition;
    (app.parms.searchBackward ? to : from) = addressOf(call.position);
  }
  std::optional<std::size_t> at = find(text, *target, from, to, app.parms.searchBackward);
  call.length = at ? positionAt(unsigned(*at)) : 0;
  return at ? kRcOk : kRcNotFound;
}

ReturnCode searchField(Application& app, Call& call) {
  ReturnCode rc = kRcOk;
  tn3270::Snapshot shot;
  HostSession* session = app.connectedSession(&rc, &shot);
  if (session == nullptr) return rc;
  std::optional<std::string_view> target = sourceString(call, app.parms);
  if (!target || target->empty()) return kRcBadParameter;
  const tn3270::Screen& screen = shot.screen;
  if (!onScreen(screen, call.position)) return kRcBadPosition;
  std::optional<tn3270::Field> field = screen.fieldAt(addressOf(call.position));
  if (!field) {
    call.length = 0;
    return kRcNotFound;
  }
  // The field's data positions in order, wrapping past the end of the buffer.
  std::string whole = searchText(screen, *shot.codePage, searchRules(app.parms));
  std::uint16_t first = field->firstData(screen.size());
  std::string text;
  for (std::uint16_t i = 0; i < field->length; ++i)
    text.push_back(whole[(first + i) % screen.size()]);
  std::size_t from = 0;
  std::size_t to = text.empty() ? 0 : text.size() - 1;
  if (app.parms.searchFrom) {
    // The offset of the position inside the field; its attribute counts as the first.
    std::size_t offset = (addressOf(call.position) + screen.size() - first) % screen.size();
    if (offset >= field->length) offset = 0;
    (app.parms.searchBackward ? to : from) = offset;
  }
  std::optional<std::size_t> at = find(text, *target, from, to, app.parms.searchBackward);
  call.length = at ? positionAt(unsigned((first + *at) % screen.size())) : 0;
  return at ? kRcOk : kRcNotFound;
}

}  // namespace ehllapi
