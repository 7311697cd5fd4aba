#include "interpreter/parms_in_force.h"

#include "ehllapi/hllapi.h"
#include "ehllapi/session_parms.h"

namespace interpreter {
namespace {

ehllapi::SessionParms& parmsInForce() {
  static ehllapi::SessionParms parms;
  return parms;
}

}  // namespace

void followSetSessionParms(std::string_view dataArea, std::uint16_t length) {
  if (length > dataArea.size()) return;
  ehllapi::applySessionOptions(parmsInForce(), dataArea.substr(0, length));
}

void followResetSystem(std::uint16_t returnCode) {
  if (returnCode == HLLAPI_RC_OK) parmsInForce() = ehllapi::SessionParms{};
}

std::size_t bytesPerPosition() {
  return parmsInForce().eab ? 2 : 1;
}

}  // namespace interpreter
