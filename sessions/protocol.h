// The conversation between the session agent (talvor-agent) and its clients: programs using
// EHLLAPI, terminals for people, and the agent's own control commands.
//
// Transport: a SOCK_SEQPACKET socket in the user's private pipe directory; every message is
// one packet of at most kMaxMessage bytes: its type byte (MessageType), then its fields in order
// (u8; u16 and u32 little-endian; a text is a u16 length and its bytes). Every request gets
// exactly one answer, in order. The agent checks that the peer is the same user and learns its
// process id from the peer credentials.
//
//   client                              agent
//   Hello{version, program, role}  ->
//                                  <-   Welcome{version, agent pid} | Answer{BadVersion, why}
//   Attach{session, table line,    ->   opens the session when it is not open
//          directory, sharing,
//          key, read-only}         <-   Answer{Ok} with the session's screen region (a sealed
//                                       memory file, read-only) passed beside it, or Refused
//                                       (the sharing rules), Mismatch (another definition),
//                                       Unavailable (the host cannot be reached). Again for
//                                       the session held: the claim takes the new sharing,
//                                       key and read-only, Answer{Ok} without a region, or
//                                       Refused with the old claim kept
//   Type / Press / MoveCursor /    ->
//   PutText / PutField             <-   Typed{input status} (ReadOnly for a client that
//                                       only reads; nothing reaches the host)
//   Claim{Reserve|Intercept|       ->   <- Answer{Ok | Busy}; a key intercept starts with
//         PsLock, on}                   InterceptKeys and ends with Claim{Intercept, off};
//                                       Busy for RESERVE while a person has taken the
//                                       session over; while a program holds the PS lock, the
//                                       other programs' input and transfers are answered
//                                       Answer{Busy} and reach nothing
//   Transfer{IND$FILE command,     ->   the local file's descriptor passed beside it: the agent
//            mode, TIMEOUT}             runs the transfer on the session
//                                  <-   TransferDone{how it ended, the host's message, local
//                                       errors}, or Answer{Busy} while another one runs
//   CancelTransfer                 ->   sent while the program's transfer runs, from another
//                                       thread: the host is told to stop; no answer of its
//                                       own, the transfer's TransferDone follows
//   Detach                         ->   <- Answer{Ok}: the connection stays, without a session
//   List                           ->   <- Listing{sessions with their clients}
//   Close{session}                 ->   <- Answer{Ok | NoSession | BadRequest (a client
//                                       attached to read only)}: the session's clients see
//                                       its connection end, the reason naming the closer
//   Stop                           ->   <- Answer{Ok}, then the agent closes all and ends
//   WindowName{window|switch,      ->   <- Answer{Ok}: the attached session's window title or
//              name | reset}            switch name, shown on its terminals (sessions/region.h)
//                                       while this client stays attached; BadRequest when no
//                                       session is attached
//   InterceptKeys{all keys or AIDs ->   <- Answer{Ok | Busy | BadRequest}: the keys people type
//                 only, queue size}     at the session's terminals go to this program's queue
//   NextKey                        ->   <- InterceptedKey{the oldest key queued, or none}
//   PostIntercept{accepted}        ->   <- Answer{Ok}: a rejected key rings the terminals' bell
//   WatchClose{on}                 ->   <- Answer{Ok}: while any program watches, a terminal's
//                                       Close is held (Answer{Busy} naming the program) and
//                                       counted in the region; a Control client's Close is not
//   TakeOver{on}                   ->   <- Answer{Ok | Busy (another terminal holds it) |
//                                       BadRequest (not a terminal that may write)}
//
// The operator's keyboard: while a program holds RESERVE, a terminal's input is answered
// Answer{Reserved} and reaches nothing. A terminal's TakeOver ends any RESERVE; until it hands
// back (TakeOver{off}, Detach, or its connection ending) the programs' input and transfers are
// answered Answer{TakenOver} and reach nothing (the library waits for the region's take-over
// flag to clear and sends again), and so is the input of the other terminals.
// One connection holds at most one session. Closing the connection (however the client ends)
// ends its attachment and every claim it held at once. A client that sends a message the codec
// refuses, or does not read its answers, is dropped. Screen reads never cross the socket: the
// region (sessions/region.h) holds the screen under a sequence lock and a futex word for waits.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "sessions/sharing.h"
#include "sessions/transfer_ending.h"
#include "tn3270/keys.h"
#include "tn3270/oia.h"

namespace sessions::agent {

inline constexpr std::uint16_t kProtocolVersion = 7;
// How long a program waits for a person's hand-back before its held write answers busy.
inline constexpr std::chrono::seconds kHandBackWait{60};
inline constexpr std::size_t kMaxMessage = 65536;
inline constexpr std::size_t kMaxText = 8192;      // typed text, table lines, names
inline constexpr std::size_t kMaxWindowName = 60;  // CHANGE_WINDOW_NAME's longest name

// Each message's type byte on the wire: a fixed number per message, never 0, never reused (a
// message's struct names its number as kType).
enum class MessageType : std::uint8_t {
  Hello = 1,
  Welcome = 2,
  Attach = 3,
  Detach = 4,
  Type = 5,
  Press = 6,
  MoveCursor = 7,
  PutText = 8,
  Claim = 9,
  List = 10,
  Close = 11,
  Stop = 12,
  Answer = 13,
  Typed = 14,
  Listing = 15,
  Transfer = 16,
  TransferDone = 17,
  WindowName = 18,
  InterceptKeys = 19,
  NextKey = 20,
  InterceptedKey = 21,
  PostIntercept = 22,
  WatchClose = 23,
  TakeOver = 24,
  CancelTransfer = 25,
};

enum class Role : std::uint8_t {
  Program,   // an EHLLAPI program: a party of the sharing rules
  Terminal,  // a person's terminal: not a party of the sharing rules
  Control,   // talvor-agent --list, --close, --stop
};
// Each enum a message carries names its last member beside it (lastOf): the codec refuses a
// byte past it, so a new member goes last and takes lastOf along.
constexpr Role lastOf(Role) {
  return Role::Control;
}

enum class Status : std::uint8_t {
  Ok,
  BadVersion,   // the protocol versions differ
  BadRequest,   // not valid here (no session attached, attached already ...)
  Refused,      // the sharing rules forbid the connect
  Mismatch,     // the agent holds the session under another definition
  Unavailable,  // the session cannot be opened
  Busy,         // another client holds the claim
  NoSession,    // the agent holds no such session
  Reserved,     // a program holds RESERVE: a terminal's input is refused
  TakenOver,    // a person has taken the session over: this client's input waits
};
constexpr Status lastOf(Status) {
  return Status::TakenOver;
}

enum class ClaimKind : std::uint8_t { Reserve, KeyIntercept, PsLock };
constexpr ClaimKind lastOf(ClaimKind) {
  return ClaimKind::PsLock;
}

struct Hello {
  static constexpr MessageType kType = MessageType::Hello;
  std::uint16_t version = kProtocolVersion;
  Role role = Role::Program;
  std::string program;  // the program's name, for --list and people's status lines
  bool operator==(const Hello&) const = default;
};
struct Welcome {
  static constexpr MessageType kType = MessageType::Welcome;
  std::uint16_t version = kProtocolVersion;
  std::uint32_t agentPid = 0;
  bool operator==(const Welcome&) const = default;
};
struct Attach {
  static constexpr MessageType kType = MessageType::Attach;
  char session = 'A';
  std::string tableLine;  // the client's own definition of the session
  std::string directory;  // the table's directory, for relative file names in the line
  Sharing sharing = kDefaultSharing;
  std::string key;  // KEY$ key, empty for none
  bool readOnly = false;
  bool operator==(const Attach&) const = default;
};
struct Detach {
  static constexpr MessageType kType = MessageType::Detach;
  bool operator==(const Detach&) const = default;
};
struct Type {
  static constexpr MessageType kType = MessageType::Type;
  std::string text;
  bool operator==(const Type&) const = default;
};
struct Press {
  static constexpr MessageType kType = MessageType::Press;
  tn3270::Key key = tn3270::Key::Enter;
  bool operator==(const Press&) const = default;
};
struct MoveCursor {
  static constexpr MessageType kType = MessageType::MoveCursor;
  std::uint16_t address = 0;
  bool operator==(const MoveCursor&) const = default;
};
struct PutText {
  static constexpr MessageType kType = MessageType::PutText;
  std::uint16_t address = 0;
  std::string text;
  bool field = false;  // into the field that holds the address (PutField)
  bool operator==(const PutText&) const = default;
};
struct Claim {
  static constexpr MessageType kType = MessageType::Claim;
  ClaimKind kind = ClaimKind::Reserve;
  bool held = true;
  bool operator==(const Claim&) const = default;
};
struct List {
  static constexpr MessageType kType = MessageType::List;
  bool operator==(const List&) const = default;
};
struct Close {
  static constexpr MessageType kType = MessageType::Close;
  char session = 'A';
  bool operator==(const Close&) const = default;
};
struct Stop {
  static constexpr MessageType kType = MessageType::Stop;
  bool operator==(const Stop&) const = default;
};

// An IND$FILE transfer on the attached session: the agent types the command, answers the host
// with the file whose descriptor comes with the message (read for an upload, written for a
// download), and answers with TransferDone once the transfer has ended.
struct Transfer {
  static constexpr MessageType kType = MessageType::Transfer;
  bool upload = false;
  bool ascii = false;
  bool crlf = false;
  std::string command;  // IND$FILE ..., as typed at the cursor
  char timeout = '0';   // TIMEOUT=c of SET_SESSION_PARMS
  bool autoReset = true;
  bool operator==(const Transfer&) const = default;
};

struct TransferDone {
  static constexpr MessageType kType = MessageType::TransferDone;
  sessions::TransferEnding end = sessions::TransferEnding::NotStarted;
  bool messageReceived = false;
  std::string message;
  std::int32_t messageNumber = -1;
  bool localReadFailed = false;
  bool localWriteFailed = false;
  bool cancelled = false;
  std::uint16_t localError = 0;  // the OS/2 code of a failed read or write of the file
  bool operator==(const TransferDone&) const = default;
};

struct Answer {
  static constexpr MessageType kType = MessageType::Answer;
  Status status = Status::Ok;
  std::string reason;  // why, when not Ok
  bool operator==(const Answer&) const = default;
};
// The result of an input request; ReadOnly when the client may not write.
struct Typed {
  static constexpr MessageType kType = MessageType::Typed;
  tn3270::InputStatus status = tn3270::InputStatus::Ok;
  bool readOnly = false;
  bool operator==(const Typed&) const = default;
};

struct ClientEntry {
  std::uint32_t pid = 0;
  std::string program;
  Role role = Role::Program;
  Sharing sharing = kDefaultSharing;
  bool readOnly = false;
  bool reserve = false;    // holds RESERVE
  bool intercept = false;  // holds the key intercept
  bool takeOver = false;   // a terminal that has taken the session over
  // A program whose write the take-over refused, waiting for the hand-back to send it again.
  bool waitsForHandBack = false;
  bool closeIntercept = false;  // holds the close intercept
  bool operator==(const ClientEntry&) const = default;
};
struct ListedSession {
  char session = 'A';
  std::string tableLine;
  bool connected = false;
  // The names in force from CHANGE_WINDOW_NAME and CHANGE_SWITCH_NAME; empty: none given.
  std::string windowName;
  std::string switchName;
  std::vector<ClientEntry> clients;
  bool operator==(const ListedSession&) const = default;
};
struct Listing {
  static constexpr MessageType kType = MessageType::Listing;
  std::vector<ListedSession> sessions;
  bool operator==(const Listing&) const = default;
};

// The names a program gives the window of its session (CHANGE_WINDOW_NAME, 106, and
// CHANGE_SWITCH_NAME, 105), in the session's local character set: the terminals' title and
// the name on their status line. Reset takes the program's name back.
enum class WindowNameKind : std::uint8_t { Window, Switch };
constexpr WindowNameKind lastOf(WindowNameKind) {
  return WindowNameKind::Switch;
}
struct WindowName {
  static constexpr MessageType kType = MessageType::WindowName;
  WindowNameKind kind = WindowNameKind::Window;
  bool reset = false;
  std::string name;  // at most kMaxWindowName bytes, no NUL; empty with reset
  bool operator==(const WindowName&) const = default;
};

// START_KEY_INTERCEPT: from now on the keys typed at the session's terminals go to this
// program's queue instead of the host: every key, or only the AID keys (the others reach the
// host as usual). queueBytes is the queue the program grants, three bytes a key.
inline constexpr std::uint16_t kMinKeyQueueBytes = 32;
inline constexpr std::uint16_t kKeyQueueBytesPerKey = 3;
struct InterceptKeys {
  static constexpr MessageType kType = MessageType::InterceptKeys;
  bool allKeys = true;
  std::uint16_t queueBytes = kMinKeyQueueBytes;
  bool operator==(const InterceptKeys&) const = default;
};

// GET_KEY: the oldest key of the intercepting program's queue.
struct NextKey {
  static constexpr MessageType kType = MessageType::NextKey;
  bool operator==(const NextKey&) const = default;
};
enum class KeyResult : std::uint8_t {
  Key,              // the key follows
  Empty,            // no key is queued
  Overflowed,       // keys were lost to a full queue since the last NextKey; none follows
  NotIntercepting,  // this client holds no key intercept
};
constexpr KeyResult lastOf(KeyResult) {
  return KeyResult::NotIntercepting;
}
struct InterceptedKey {
  static constexpr MessageType kType = MessageType::InterceptedKey;
  KeyResult result = KeyResult::Empty;
  bool isCharacter = false;
  std::uint8_t character = 0;  // a character of the local code page, when isCharacter
  tn3270::Key key = tn3270::Key::Enter;
  bool operator==(const InterceptedKey&) const = default;
};

// POST_INTERCEPT_STATUS: the program accepted or rejected the key it took last.
struct PostIntercept {
  static constexpr MessageType kType = MessageType::PostIntercept;
  bool accepted = true;
  bool operator==(const PostIntercept&) const = default;
};

// START_CLOSE_INTERCEPT (on) and STOP_CLOSE_INTERCEPT (off).
struct WatchClose {
  static constexpr MessageType kType = MessageType::WatchClose;
  bool held = true;
  bool operator==(const WatchClose&) const = default;
};

// A person at a terminal takes the keyboard from the programs (held), or hands it back.
struct TakeOver {
  static constexpr MessageType kType = MessageType::TakeOver;
  bool held = true;
  bool operator==(const TakeOver&) const = default;
};
struct CancelTransfer {
  static constexpr MessageType kType = MessageType::CancelTransfer;
  bool operator==(const CancelTransfer&) const = default;
};

using Message = std::variant<Hello, Welcome, Attach, Detach, Type, Press, MoveCursor, PutText,
                             Claim, List, Close, Stop, Answer, Typed, Listing, Transfer,
                             TransferDone, WindowName, InterceptKeys, NextKey, InterceptedKey,
                             PostIntercept, WatchClose, TakeOver, CancelTransfer>;

// The bytes of one message (at most kMaxMessage; a Listing is cut to fit).
std::vector<std::uint8_t> encode(const Message& message);
// One message from the bytes of one packet; nothing, with a reason, when the bytes are not
// exactly one valid message.
std::optional<Message> decode(std::span<const std::uint8_t> bytes, std::string* error);

const char* statusName(Status status);

}  // namespace sessions::agent
