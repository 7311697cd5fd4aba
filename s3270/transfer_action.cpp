#include "s3270/transfer_action.h"

#include <memory>

#include "platform/transfer_files.h"
#include "s3270/transfer_args.h"
#include "s3270/utf8_text_file.h"
#include "sessions/background_file.h"
#include "sessions/protocol.h"
#include "sessions/shared_session.h"
#include "sessions/transfer_wait.h"
#include "tn3270/file_transfer.h"

namespace s3270 {

namespace {

using tn3270::ConnectionState;

void fail(Reply& reply, std::string text) {
  reply.data.push_back(std::move(text));
  reply.ok = false;
}

constexpr size_t kDollarAt = 3;  // in "IND$FILE"
constexpr uint8_t kEbcdicDollar = 0x5B;
constexpr auto kForever = std::chrono::hours(24 * 365);

bool in3270(ConnectionState s) {
  return s == ConnectionState::Tn3270 || s == ConnectionState::Tn3270eLuLu ||
         s == ConnectionState::Tn3270eSscpLu;
}

std::string reason(platform::Os2Error error) {
  switch (error) {
    case platform::kFileNotFound:
    case platform::kPathNotFound:
      return "No such file or directory";
    case platform::kAccessDenied:
      return "Permission denied";
    case platform::kDiskFull:
      return "No space left on device";
    default:
      return "system error " + std::to_string(error);
  }
}

// Room for the command from the cursor: to the end of its field, or of an unformatted screen.
bool commandFits(const tn3270::Screen& screen, size_t length) {
  uint16_t cursor = screen.cursor();
  if (!screen.isInputPosition(cursor)) return false;
  size_t room = 0;
  for (uint16_t at = cursor; room < length && screen.isInputPosition(at); at = screen.next(at)) {
    ++room;
    if (screen.next(at) == cursor) break;
  }
  return room >= length;
}

// The local file: read from, or written under a name of its own until the host says it is all
// there.
struct LocalFile {
  std::unique_ptr<platform::SourceFile> source;
  std::unique_ptr<platform::StagedFile> target;
  int descriptor() const { return source ? source->descriptor() : target->descriptor(); }
};

bool openLocal(const TransferRequest& r, LocalFile& file, Reply& reply) {
  platform::Os2Error error = platform::kNoError;
  if (r.options.upload) {
    file.source = platform::SourceFile::open(r.localFile, &error);
  } else {
    if (r.exist == Existing::Keep && platform::SourceFile::open(r.localFile, &error))
      return fail(reply, "Transfer(): File exists"), false;
    file.target = platform::StagedFile::create(r.localFile, r.exist == Existing::Append, &error);
  }
  if (file.source || file.target) return true;
  fail(reply, "Local file '" + r.localFile + "': " + reason(error));
  return false;
}

// How a transfer ended, run here or in the agent.
struct Ran {
  sessions::TransferEnding ending = sessions::TransferEnding::NotStarted;
  tn3270::TransferOutcome outcome;
  platform::Os2Error localError = platform::kNoError;
};

// On the engine in this process: the host's file-transfer fields go to the transfer while the
// command runs.
Ran runHere(tn3270::Session& session, const TransferRequest& request, const std::string& command,
            const LocalFile& file, bool utf8Text) {
  Ran ran;
  bool upload = request.options.upload;
  tn3270::Snapshot shot = session.snapshot();
  sessions::BackgroundFile background(file.descriptor(), upload,
                                      [&session] { session.resumeTransfer(); });
  Utf8TextFile utf8(background, *shot.codePage);
  tn3270::TransferFile& local =
      utf8Text && request.options.ascii ? static_cast<tn3270::TransferFile&>(utf8) : background;
  tn3270::FileTransfer ft({upload, request.options.ascii, request.options.crlf}, *shot.codePage,
                          local, shot.dftBufferSize);
  if (!session.attachTransfer(&ft)) return ran;
  if (session.waitUntilUnlocked(kForever) == tn3270::WaitResult::Satisfied &&
      session.type(command) == tn3270::InputStatus::Ok &&
      session.press(tn3270::Key::Enter) == tn3270::InputStatus::Ok)
    ran.ending =
        sessions::waitForTransfer(session, ft, std::chrono::seconds(0), true, upload).ending;
  session.detachTransfer();
  // The host's next screen gives the keyboard back; the next action finds it so.
  if (ft.finished()) session.waitUntilUnlocked(kForever);
  ran.outcome = ft.outcome();
  ran.localError = background.error();
  return ran;
}

// On a session the agent holds: the agent runs it with this program's file.
Ran runInAgent(sessions::SharedSession& shared, const TransferRequest& request,
               const std::string& command, const LocalFile& file, std::string* error) {
  Ran ran;
  const tn3270::TransferOptions& o = request.options;
  sessions::agent::Transfer asked{o.upload, o.ascii, o.crlf, command, '0', true};
  std::optional<sessions::agent::TransferDone> done =
      shared.remoteTransfer(asked, file.descriptor(), error);
  if (!done) return ran;
  ran.ending = done->end;
  ran.outcome.messageReceived = done->messageReceived;
  ran.outcome.message = done->message;
  ran.outcome.messageNumber = done->messageNumber;
  ran.outcome.localReadFailed = done->localReadFailed;
  ran.outcome.localWriteFailed = done->localWriteFailed;
  ran.outcome.cancelled = done->cancelled;
  ran.localError = done->localError;
  return ran;
}

}  // namespace

void transferAction(Emulator& em, const Action& a, Reply& reply) {
  HostLink* link = em.session();
  if (link == nullptr || !em.connected() || !in3270(link->header().connection))
    return fail(reply, "Transfer(): Not connected in 3270 mode");
  TransferArgs args = parseTransferArgs(a.args);
  if (!args.request) return fail(reply, args.error);
  const TransferRequest& request = *args.request;
  tn3270::Snapshot shot = link->snapshot();
  std::string command = tn3270::indFileCommand(request.options);
  command[kDollarAt] = static_cast<char>(shot.codePage->local(kEbcdicDollar));
  if (!commandFits(shot.screen, command.size()))
    return fail(reply, "Cannot begin transfer: input field too small");
  LocalFile file;
  if (!openLocal(request, file, reply)) return;
  Ran ran;
  if (tn3270::Session* session = link->engine()) {
    ran = runHere(*session, request, command, file, em.utf8Text);
  } else if (sessions::SharedSession* shared = link->agentSession()) {
    std::string error;
    ran = runInAgent(*shared, request, command, file, &error);
    if (!error.empty()) return fail(reply, "Transfer(): " + error);
  }
  const tn3270::TransferOutcome& outcome = ran.outcome;
  switch (ran.ending) {
    case sessions::TransferEnding::NotStarted:
      return fail(reply, "Cannot begin transfer: the keyboard or the field refused the command");
    case sessions::TransferEnding::Refused:
      return fail(reply, "Transfer(): the host did not start " + command);
    case sessions::TransferEnding::Disconnected:
      return fail(reply, "Transfer(): Host disconnected, transfer cancelled");
    case sessions::TransferEnding::Silent:
    case sessions::TransferEnding::TimedOut:
      return fail(reply, "Transfer(): the host stopped answering");
    case sessions::TransferEnding::Finished:
      break;
  }
  if (outcome.localReadFailed || outcome.localWriteFailed)
    return fail(reply, "Local file '" + request.localFile + "': " + reason(ran.localError));
  // s3270 answers ok whatever the host said; a transfer the host ended with an error answers
  // its message here, so that a script does not take a file for sent or received.
  if (!outcome.success()) return fail(reply, outcome.message);
  if (file.target) {
    platform::Os2Error committed = file.target->commit();
    if (committed != platform::kNoError)
      fail(reply, "Local file '" + request.localFile + "': " + reason(committed));
  }
}

}  // namespace s3270
