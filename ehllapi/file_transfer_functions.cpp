// SEND_FILE (90) and RECEIVE_FILE (91): IND$FILE transfers in DFT mode over a host session.
//
// The data string names the local file, the session (d:) and the host file with its options;
// the layer types the IND$FILE command where the host's cursor is, presses Enter, and lets
// the session's transfer answer the host until the host has sent its closing message. A
// transfer is synchronous; QUIET stops the progress lines on standard error, TIMEOUT=c
// cancels it after the time c gives. A file received goes to a new file beside the target,
// which takes the target's name only when the host reports success.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "ehllapi/file_transfer_args.h"
#include "ehllapi/functions.h"
#include "ehllapi/report.h"
#include "platform/transfer_files.h"
#include "tn3270/file_transfer.h"

namespace ehllapi {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kLongestDataString = 255;
constexpr std::size_t kDollarAt = 3;  // in "IND$FILE"
constexpr std::uint8_t kEbcdicDollar = 0x5B;
constexpr ReturnCode kRcComplete = 3;
constexpr ReturnCode kRcSegmented = 4;
constexpr ReturnCode kRcLocalFile = 5;
constexpr ReturnCode kRcCancelled = 27;
constexpr ReturnCode kRcOperatingSystem = 300;  // plus the OS/2 error code
constexpr std::uint64_t kProgressStep = 256 * 1024;
// How long the keyboard may stay locked before the command can be typed, and how long the
// host has to repaint after the transfer.
constexpr std::chrono::seconds kKeyboardWait{60};
// With no TIMEOUT a transfer still ends when the host stays silent this long.
constexpr std::chrono::minutes kSilenceLimit{10};
// A host that gives the keyboard back without starting the transfer has not run IND$FILE
// (an unknown command, a message); it has this long to start after all.
constexpr std::chrono::seconds kStartGrace{10};
// After a cancel, how long the host has to end the exchange.
constexpr std::chrono::seconds kCancelGrace{10};

// TIMEOUT=c: 1..9 half minutes, J..N five to seven minutes in half minutes; 0 none.
std::chrono::seconds timeoutOf(char code) {
  if (code >= '1' && code <= '9') return std::chrono::seconds(30 * (code - '0'));
  if (code >= 'J' && code <= 'N') return std::chrono::seconds(300 + 30 * (code - 'J'));
  return std::chrono::seconds(0);
}

class SourceAdapter : public tn3270::TransferFile {
 public:
  explicit SourceAdapter(std::unique_ptr<platform::SourceFile> file) : file_(std::move(file)) {}
  std::optional<size_t> read(std::span<uint8_t> buffer) override {
    long n = file_->read(buffer.data(), buffer.size());
    if (n < 0) return std::nullopt;
    return size_t(n);
  }
  bool write(std::span<const uint8_t>) override { return false; }
  platform::Os2Error error() const { return file_->lastError(); }

 private:
  std::unique_ptr<platform::SourceFile> file_;
};

class TargetAdapter : public tn3270::TransferFile {
 public:
  explicit TargetAdapter(std::unique_ptr<platform::StagedFile> file) : file_(std::move(file)) {}
  std::optional<size_t> read(std::span<uint8_t>) override { return std::nullopt; }
  bool write(std::span<const uint8_t> data) override {
    return file_->write(data.data(), data.size());
  }
  platform::Os2Error commit() { return file_->commit(); }
  platform::Os2Error error() const { return file_->lastError(); }

 private:
  std::unique_ptr<platform::StagedFile> file_;
};

// The host's message as text that cannot steer the terminal: control codes become '?'.
std::string printable(std::string text) {
  for (char& c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || (u >= 0x7F && u < 0xA0)) c = '?';
  }
  return text;
}

void progressLine(const std::string& text) {
  std::string line = "TRANSFER: " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// What the wait for the host saw, copied under the session's lock.
struct Progress {
  bool finished = false;
  bool idle = false;  // the host gave the keyboard back and has not started the transfer
  std::uint64_t bytes = 0;
  std::uint64_t fields = 0;
};

enum class Ending { NotStarted, Refused, Finished, Disconnected, TimedOut, Silent };

// Waits until the transfer has finished, printing progress; cancels it when its time is up.
Ending runTransfer(tn3270::Session& session, tn3270::FileTransfer& ft, const SessionParms& parms,
                   bool upload) {
  std::chrono::seconds limit = timeoutOf(parms.transferTimeout);
  Clock::time_point deadline = limit.count() > 0 ? Clock::now() + limit : Clock::time_point::max();
  Clock::time_point heard = Clock::now();
  Clock::time_point startBy = Clock::time_point::max();
  Progress seen;
  std::uint64_t nextReport = kProgressStep;
  while (true) {
    Clock::time_point until = std::min({deadline, heard + kSilenceLimit, startBy});
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    Progress now;
    tn3270::WaitResult w = session.waitUntil(
        [&](const tn3270::Snapshot& s) {
          now = {ft.finished(), !ft.started() && s.oia.lock == tn3270::Lock::None,
                 ft.bytesTransferred(), ft.fieldsHandled()};
          return now.finished || now.bytes >= nextReport || now.fields != seen.fields ||
                 now.idle != seen.idle;
        },
        std::max(left, std::chrono::milliseconds(0)));
    if (now.fields != seen.fields) heard = Clock::now();
    if (now.idle && !seen.idle) startBy = Clock::now() + kStartGrace;
    if (!now.idle) startBy = Clock::time_point::max();
    seen = now;
    if (!parms.quiet && seen.bytes >= nextReport) {
      progressLine(std::to_string(seen.bytes) + (upload ? " bytes sent" : " bytes received"));
      while (nextReport <= seen.bytes) nextReport += kProgressStep;
    }
    if (seen.finished) return Ending::Finished;
    if (w == tn3270::WaitResult::Disconnected) return Ending::Disconnected;
    if (w == tn3270::WaitResult::TimedOut) {
      // Which of the three limits was reached: the one the wait was given.
      if (until == startBy && seen.idle) return Ending::Refused;
      if (until == heard + kSilenceLimit && until != deadline) return Ending::Silent;
      if (until != deadline) continue;
      // Ask the host to stop, and give it time to end the exchange and repaint. A transfer
      // that was already past its data (the host's message under way) ends as it was.
      session.cancelTransfer();
      bool done = false, cancelled = false;
      session.waitUntil(
          [&](const tn3270::Snapshot&) {
            done = ft.finished();
            cancelled = ft.outcome().cancelled;
            return done;
          },
          kCancelGrace);
      return done && !cancelled ? Ending::Finished : Ending::TimedOut;
    }
  }
}

// The return code for a transfer that reached the host's message.
ReturnCode hostResult(const tn3270::TransferOutcome& o) {
  if (o.messageNumber == 3) return kRcComplete;
  if (o.segmented()) return kRcSegmented;
  if (o.messageNumber > 0 && o.messageNumber < 300) return ReturnCode(o.messageNumber);
  return kRcSystemError;
}

// Types the IND$FILE command at the cursor and presses Enter, once the keyboard is free.
bool startCommand(tn3270::Session& session, const SessionParms& parms, const std::string& command) {
  tn3270::Snapshot shot = session.snapshot();
  if (shot.oia.isInhibited() && parms.autoReset) session.press(tn3270::Key::Reset);
  if (session.waitUntilUnlocked(kKeyboardWait) != tn3270::WaitResult::Satisfied) {
    reportProblem("file transfer: the keyboard stays locked; \"" + command + "\" not sent");
    return false;
  }
  if (session.type(command) != tn3270::InputStatus::Ok ||
      session.press(tn3270::Key::Enter) != tn3270::InputStatus::Ok) {
    reportProblem("file transfer: the host screen does not take \"" + command + "\" at the cursor");
    return false;
  }
  return true;
}

ReturnCode transfer(Application& app, Call& call, bool upload) {
  const char* name = upload ? "SEND_FILE" : "RECEIVE_FILE";
  std::optional<std::string_view> text = sourceString(call, app.parms);
  if (!text || text->empty() || text->size() > kLongestDataString) return kRcBadParameter;
  std::optional<FileTransferArgs> args = parseFileTransferArgs(*text, upload);
  if (!args) return kRcBadParameter;

  platform::Os2Error error = platform::kNoError;
  std::unique_ptr<SourceAdapter> source;
  std::unique_ptr<TargetAdapter> target;
  tn3270::TransferFile* file = nullptr;
  if (upload) {
    auto opened = platform::SourceFile::open(args->localFile, &error);
    if (!opened) return kRcLocalFile;
    source = std::make_unique<SourceAdapter>(std::move(opened));
    file = source.get();
  } else {
    auto created = platform::StagedFile::create(args->localFile, args->options.append, &error);
    if (!created) return kRcLocalFile;
    target = std::make_unique<TargetAdapter>(std::move(created));
    file = target.get();
  }

  tn3270::Session* session = nullptr;
  if (args->session != 0) {
    if (app.entry(args->session) == nullptr) return kRcBadParameter;
    if (app.open(args->session, &session) != kRcOk) return kRcSystemError;
  } else {
    ReturnCode rc = kRcOk;
    session = app.connectedSession(&rc);
    if (session == nullptr) {
      reportProblem(std::string(name) +
                    ": no session named and no host-connected presentation space");
      return kRcSystemError;
    }
  }

  const tn3270::TransferOptions& o = args->options;
  const tn3270::CodePage& page = *session->snapshot().codePage;
  tn3270::FileTransfer ft({upload, o.ascii, o.crlf}, page, *file);
  if (!session->attachTransfer(&ft)) return kRcSystemError;
  std::string command = tn3270::indFileCommand(o);
  // Hosts know the program by EBCDIC 5B, the dollar of code page 037, whatever character the
  // session's page has there (the pound sign in 285).
  command[kDollarAt] = char(page.local(kEbcdicDollar));
  Ending ending = startCommand(*session, app.parms, command)
                      ? runTransfer(*session, ft, app.parms, upload)
                      : Ending::NotStarted;
  session->detachTransfer();
  if (ending == Ending::Finished) session->waitUntilUnlocked(kKeyboardWait);

  const tn3270::TransferOutcome& outcome = ft.outcome();
  if (!app.parms.quiet && outcome.messageReceived) progressLine(printable(outcome.message));
  switch (ending) {
    case Ending::Disconnected:
      reportProblem(std::string(name) + ": the host connection ended during the transfer");
      return kRcSystemError;
    case Ending::NotStarted:
      return kRcSystemError;
    case Ending::Refused:
      reportProblem(std::string(name) + ": the host did not start IND$FILE for \"" + command +
                    "\"");
      return kRcSystemError;
    case Ending::Silent:
      reportProblem(std::string(name) + ": the host stopped answering");
      return kRcSystemError;
    case Ending::TimedOut:
      return kRcCancelled;
    case Ending::Finished:
      break;
  }
  if (outcome.localReadFailed) return ReturnCode(kRcOperatingSystem + source->error());
  if (outcome.localWriteFailed) return ReturnCode(kRcOperatingSystem + target->error());
  ReturnCode rc = hostResult(outcome);
  if (target && outcome.success()) {
    platform::Os2Error committed = target->commit();
    if (committed != platform::kNoError) return ReturnCode(kRcOperatingSystem + committed);
  }
  return rc;
}

}  // namespace

ReturnCode sendFile(Application& app, Call& call) {
  return transfer(app, call, true);
}
ReturnCode receiveFile(Application& app, Call& call) {
  return transfer(app, call, false);
}

}  // namespace ehllapi
