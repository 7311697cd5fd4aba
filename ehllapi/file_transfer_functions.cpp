// SEND_FILE (90) and RECEIVE_FILE (91): IND$FILE transfers in DFT mode over a host session.
//
// The data string names the local file, the session (d:) and the host file with its options;
// the layer types the IND$FILE command where the host's cursor is, presses Enter, and lets
// the session's transfer answer the host until the host has sent its closing message. A
// transfer is synchronous; QUIET stops the progress lines on standard error, TIMEOUT=c
// cancels it after the time c gives. A file received goes to a new file beside the target,
// which takes the target's name only when the host reports success. A local file that is not
// a regular file is refused, but for a pipe with the PIPE option, which is read or written as
// it is (a receive first waits for a reader). The file is read and written by a thread of its
// own (sessions/background_file.h): a pipe that stays silent holds up nothing but the transfer,
// which its TIMEOUT ends. CANCEL_FILE_TRANSFER, from another thread, stops it as TIMEOUT does
// (ehllapi/transfer_cancel.h).
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "ehllapi/file_transfer_args.h"
#include "ehllapi/functions.h"
#include "ehllapi/transfer_cancel.h"
#include "platform/printable_text.h"
#include "platform/socket_io.h"
#include "platform/transfer_files.h"
#include "platform/transfer_pipes.h"
#include "sessions/background_file.h"
#include "sessions/report.h"
#include "sessions/transfer_wait.h"
#include "tn3270/file_transfer.h"

namespace ehllapi {
namespace {

constexpr std::size_t kLongestDataString = 255;
constexpr std::size_t kDollarAt = 3;  // in "IND$FILE"
constexpr std::uint8_t kEbcdicDollar = 0x5B;
constexpr ReturnCode kRcComplete = HLLAPI_RC_TRANSFER_COMPLETE;
constexpr ReturnCode kRcSegmented = HLLAPI_RC_TRANSFER_SEGMENTED;
constexpr ReturnCode kRcLocalFile = HLLAPI_RC_TRANSFER_LOCAL_FILE;
constexpr ReturnCode kRcCancelled = HLLAPI_RC_TRANSFER_CANCELLED;
constexpr ReturnCode kRcOperatingSystem = HLLAPI_RC_TRANSFER_SYSTEM_BASE;  // plus the OS/2 code
// How long the keyboard may stay locked before the command can be typed, and how long the
// host has to repaint after the transfer.
constexpr std::chrono::seconds kKeyboardWait{60};

// The local end of a transfer: the file read for a send, or the staged file a receive writes
// and, when the host reports success, commits under the target's name; with PIPE, a pipe read
// or written as it is. Its reads and writes are made elsewhere (a BackgroundFile, or the
// agent) on its descriptor.
class LocalFile {
 public:
  // nullptr, with the return code in *rc (and a line on standard error for a file that is not
  // a regular one), when the file cannot be opened or created. A receive into a pipe waits up
  // to pipeWait for a reader.
  static std::unique_ptr<LocalFile> open(const FileTransferArgs& args, bool upload,
                                         const char* name, std::chrono::seconds pipeWait,
                                         ReturnCode* rc) {
    platform::Os2Error error = platform::kNoError;
    auto file = std::make_unique<LocalFile>();
    const std::string shown = platform::printable(args.localFile);
    *rc = kRcLocalFile;
    switch (platform::fileKind(args.localFile)) {
      case platform::FileKind::Pipe:
        if (!args.options.pipe) {
          sessions::reportProblem(
              std::string(name) + ": " + shown +
              " is a pipe, not a regular file; the PIPE option transfers through one");
          return nullptr;
        }
        file->pipe_ = upload ? platform::openPipeToRead(args.localFile, &error)
                             : platform::openPipeToWrite(args.localFile, pipeWait, &error);
        if (file->pipe_ >= 0) return file;
        if (error == platform::kTimeout) {
          sessions::reportProblem(std::string(name) + ": nobody opened the pipe " + shown +
                                  " for reading within " + std::to_string(pipeWait.count()) + " s");
          *rc = kRcCancelled;
        }
        return nullptr;
      case platform::FileKind::Other:
        sessions::reportProblem(std::string(name) + ": " + shown + " is not a regular file");
        return nullptr;
      case platform::FileKind::Regular:
      case platform::FileKind::Missing:
        break;
    }
    if (upload) {
      file->source_ = platform::SourceFile::open(args.localFile, &error);
      if (!file->source_) return nullptr;
    } else {
      file->target_ = platform::StagedFile::create(args.localFile, args.options.append, &error);
      if (!file->target_) return nullptr;
    }
    return file;
  }
  ~LocalFile() { platform::closeFd(pipe_); }

  // The descriptor the reads and writes are made on, here or in the agent.
  int descriptor() const {
    return pipe_ >= 0 ? pipe_ : source_ ? source_->descriptor() : target_->descriptor();
  }
  // The OS/2 code of a failed read or write, as those reads and writes reported it.
  platform::Os2Error error() const { return error_; }
  void setError(platform::Os2Error error) { error_ = error; }
  // A received file takes the target's name; a sent file, or a pipe, has nothing to commit.
  platform::Os2Error commit() { return target_ ? target_->commit() : platform::kNoError; }

 private:
  std::unique_ptr<platform::SourceFile> source_;
  std::unique_ptr<platform::StagedFile> target_;
  int pipe_ = -1;
  platform::Os2Error error_ = platform::kNoError;
};

// The session the data string names (d:), or the host-connected one.
ReturnCode pickSession(Application& app, const FileTransferArgs& args, const char* name,
                       HostSession** session) {
  if (args.session != 0) {
    if (app.entry(args.session) == nullptr) return kRcBadParameter;
    return app.open(args.session, session) == kRcOk ? kRcOk : kRcSystemError;
  }
  ReturnCode rc = kRcOk;
  *session = app.connectedSession(&rc);
  if (*session != nullptr) return kRcOk;
  sessions::reportProblem(std::string(name) +
                          ": no session named and no host-connected presentation space");
  return kRcSystemError;
}

// The IND$FILE command for the options, in the session's code page. Hosts know the program by
// EBCDIC 5B, the dollar of code page 037, whatever character the session's page has there
// (the pound sign in 285).
std::string commandFor(const tn3270::TransferOptions& options, const tn3270::CodePage& page) {
  std::string command = tn3270::indFileCommand(options);
  command[kDollarAt] = char(page.local(kEbcdicDollar));
  return command;
}

// Types the IND$FILE command at the cursor and presses Enter, once the keyboard is free.
bool startCommand(tn3270::Session& session, const SessionParms& parms, const std::string& command) {
  tn3270::Snapshot shot = session.snapshot();
  if (shot.oia.isInhibited() && parms.autoReset) session.press(tn3270::Key::Reset);
  tn3270::WaitResult waited = session.waitUntilUnlocked(kKeyboardWait);
  if (waited == tn3270::WaitResult::Disconnected) {
    sessions::reportProblem("file transfer: the host connection ended; \"" + command +
                            "\" not sent");
    return false;
  }
  if (waited != tn3270::WaitResult::Satisfied) {
    sessions::reportProblem("file transfer: the keyboard stays locked; \"" + command +
                            "\" not sent");
    return false;
  }
  if (session.type(command) != tn3270::InputStatus::Ok ||
      session.press(tn3270::Key::Enter) != tn3270::InputStatus::Ok) {
    sessions::reportProblem("file transfer: the host screen does not take \"" + command +
                            "\" at the cursor");
    return false;
  }
  return true;
}

// The return code for a transfer that reached the host's message.
ReturnCode hostResult(const tn3270::TransferOutcome& o) {
  if (o.messageNumber == 3) return kRcComplete;
  if (o.segmented()) return kRcSegmented;
  if (o.messageNumber > 0 && o.messageNumber < 300) return ReturnCode(o.messageNumber);
  return kRcSystemError;
}

// The return code for how the transfer ended, with the line that explains a failure; a
// received file is committed when the host reports success.
ReturnCode resultOf(sessions::TransferEnding ending, const tn3270::TransferOutcome& outcome,
                    LocalFile& file, const char* name, const std::string& command) {
  switch (ending) {
    case sessions::TransferEnding::Disconnected:
      sessions::reportProblem(std::string(name) +
                              ": the host connection ended during the transfer");
      return kRcSystemError;
    case sessions::TransferEnding::NotStarted:
      return kRcSystemError;
    case sessions::TransferEnding::Refused:
      sessions::reportProblem(std::string(name) + ": the host did not start IND$FILE for \"" +
                              command + "\"");
      return kRcSystemError;
    case sessions::TransferEnding::Silent:
      sessions::reportProblem(std::string(name) + ": the host stopped answering");
      return kRcSystemError;
    case sessions::TransferEnding::TimedOut:
      return kRcCancelled;
    case sessions::TransferEnding::Finished:
      break;
  }
  if (outcome.localReadFailed || outcome.localWriteFailed) {
    return ReturnCode(kRcOperatingSystem + file.error());
  }
  if (outcome.success()) {
    platform::Os2Error committed = file.commit();
    if (committed != platform::kNoError) return ReturnCode(kRcOperatingSystem + committed);
  }
  return hostResult(outcome);
}

// A transfer on a session the agent holds: the agent answers the host with this program's
// file, opened here (its permissions, its current directory); a received file is committed
// here, as for a session of this process.
ReturnCode sharedTransfer(Application& app, SharedSession& host, LocalFile& file,
                          const tn3270::TransferOptions& o, bool upload, const std::string& command,
                          const char* name, const RunningTransfer& running) {
  sessions::agent::Transfer request{
      upload, o.ascii, o.crlf, command, app.parms.transferTimeout, app.parms.autoReset};
  std::string error;
  std::optional<sessions::agent::TransferDone> done =
      host.remoteTransfer(request, file.descriptor(), &error);
  // Cancelled is cancelled: nothing is committed and nothing answers success.
  if (running.cancelled()) return kRcCancelled;
  if (!done) {
    sessions::reportProblem(std::string(name) + ": " + error);
    // Taken over by a person for the whole minute it waited: the keyboard was busy.
    return host.takenOver() ? kRcBusy : kRcSystemError;
  }
  if (done->end == sessions::TransferEnding::NotStarted) {
    // The agent waited a minute for the keyboard; a person holding it all along makes it busy.
    const bool takenOver = host.takenOver();
    sessions::reportProblem(takenOver
                                ? "file transfer: the session stayed taken over by a person; \"" +
                                      command + "\" not sent"
                                : "file transfer: the keyboard stayed locked or the screen did not "
                                  "take \"" +
                                      command + "\"; not sent");
    return takenOver ? kRcBusy : kRcSystemError;
  }
  tn3270::TransferOutcome outcome;
  outcome.messageReceived = done->messageReceived;
  outcome.message = done->message;
  outcome.messageNumber = done->messageNumber;
  outcome.localReadFailed = done->localReadFailed;
  outcome.localWriteFailed = done->localWriteFailed;
  outcome.cancelled = done->cancelled;
  file.setError(done->localError);
  if (!app.parms.quiet && outcome.messageReceived)
    sessions::reportProgress(platform::printable(outcome.message));
  return resultOf(done->end, outcome, file, name, command);
}

ReturnCode transfer(Application& app, Call& call, bool upload) {
  const char* name = upload ? "SEND_FILE" : "RECEIVE_FILE";
  // Known to CANCEL_FILE_TRANSFER from here, or from its request on.
  std::optional<RunningTransfer> own;
  RunningTransfer* requested = RequestedHere::current();
  RunningTransfer& running = requested != nullptr ? *requested : own.emplace();
  std::optional<std::string_view> text = sourceString(call, app.parms);
  if (!text || text->empty() || text->size() > kLongestDataString) return kRcBadParameter;
  std::optional<FileTransferArgs> args = parseFileTransferArgs(*text, upload);
  if (!args) return kRcBadParameter;
  ReturnCode opened = kRcOk;
  std::unique_ptr<LocalFile> file = LocalFile::open(
      *args, upload, name, sessions::transferLimit(app.parms.transferTimeout), &opened);
  if (!file) return opened;
  HostSession* host = nullptr;
  if (ReturnCode rc = pickSession(app, *args, name, &host); rc != kRcOk) return rc;

  const tn3270::TransferOptions& o = args->options;
  const tn3270::CodePage& page = *host->snapshot().codePage;
  std::string command = commandFor(o, page);
  tn3270::Session* session = host->engine();
  const char shortName = args->session != 0 ? args->session : app.connected;
  SharedSession* shared = host->agentSession();
  running.begin(shortName, [session, shared] {
    if (session != nullptr) session->cancelTransfer();
    if (shared != nullptr) shared->cancelRemoteTransfer();
  });
  // A cancel that came before the transfer began ends it here.
  if (running.cancelled()) return kRcCancelled;
  if (session == nullptr)
    return sharedTransfer(app, *shared, *file, o, upload, command, name, running);
  sessions::BackgroundFile background(file->descriptor(), upload,
                                      [session] { session->resumeTransfer(); });
  tn3270::FileTransfer ft({upload, o.ascii, o.crlf}, page, background,
                          session->snapshot().dftBufferSize);
  if (!session->attachTransfer(&ft)) return kRcSystemError;
  sessions::TransferEnding ending =
      !running.cancelled() && startCommand(*session, app.parms, command)
          ? sessions::waitForTransfer(*session, ft,
                                      sessions::transferTimeout(app.parms.transferTimeout),
                                      app.parms.quiet, upload, &running.cancelAsked())
                .ending
          : sessions::TransferEnding::NotStarted;
  session->detachTransfer();
  // An exchange the host closed, finished or cancelled: its next screen gives the keyboard
  // back, and the program's next command waits for that.
  if (ft.finished()) session->waitUntilUnlocked(kKeyboardWait);
  const tn3270::TransferOutcome& outcome = ft.outcome();
  if (!app.parms.quiet && outcome.messageReceived)
    sessions::reportProgress(platform::printable(outcome.message));
  file->setError(background.error());
  // Cancelled is cancelled, even where the host's last record beat the cancel: nothing is
  // committed and nothing answers success.
  if (running.cancelled()) return kRcCancelled;
  return resultOf(ending, outcome, *file, name, command);
}

}  // namespace

ReturnCode sendFile(Application& app, Call& call) {
  return transfer(app, call, true);
}
ReturnCode receiveFile(Application& app, Call& call) {
  return transfer(app, call, false);
}

}  // namespace ehllapi
