#include "recording/recording.h"

namespace recording {

bool RecordLine::sameHeader(const RecordLine& other) const {
  if (header.has_value() != other.header.has_value()) return false;
  return !header ||
         tn3270::tn3270e::encodeHeader(*header) == tn3270::tn3270e::encodeHeader(*other.header);
}

}  // namespace recording
