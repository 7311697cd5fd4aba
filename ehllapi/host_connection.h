// Opens the host connection of a session table entry: TCP or TLS for tn3270:// and
// tn3270s://, the built-in demo host over an in-memory connection for demo:.
#pragma once

#include <memory>
#include <string>

#include "ehllapi/session_table.h"
#include "tn3270/session.h"

namespace ehllapi {

std::unique_ptr<tn3270::Session> connectHost(const SessionEntry& entry, std::string* error);

}  // namespace ehllapi
