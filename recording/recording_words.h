// The words of the recording's text form, shared by its parser and its writer: the first
// line, the header keys, the directions, the TN3270E data types.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "recording/recording.h"

namespace recording {

inline constexpr std::string_view kFirstLine = "talvor-recording 1";

inline constexpr std::string_view kKeyTerminal = "terminal";
inline constexpr std::string_view kKeyLu = "lu";
inline constexpr std::string_view kKeyTn3270e = "tn3270e";
inline constexpr std::string_view kKeyFunctions = "functions";
inline constexpr std::string_view kKeySecrets = "secrets";

// The last line: who closed the connection.
inline constexpr std::string_view kKeyEnded = "ended";
inline constexpr std::string_view kEndedHost = "host";
inline constexpr std::string_view kEndedTerminal = "terminal";

inline constexpr std::string_view kSecretsKept = "kept";
inline constexpr std::string_view kSecretsMasked = "masked";

// "*" in a terminal record: the field's contents match anything.
inline constexpr char kMark = '*';

std::string_view directionWord(Direction direction);
std::optional<Direction> directionFromWord(std::string_view word);

// "3270-DATA", "BIND-IMAGE", ...; nothing for a type RFC 2355 does not name.
std::optional<std::string_view> dataTypeName(uint8_t dataType);

}  // namespace recording
