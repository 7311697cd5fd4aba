#include "recording/recording_source.h"

#include "recording/s3270_trace.h"
#include "recording/talvor_trace.h"

namespace recording {

SourceFormat sourceFormat(std::string_view text) {
  if (looksLikeS3270Trace(text)) return SourceFormat::S3270Trace;
  if (looksLikeTalvorTrace(text)) return SourceFormat::TalvorTrace;
  return SourceFormat::Recording;
}

bool readRecordingSource(std::string_view text, Recording& out, RecordingError& error) {
  switch (sourceFormat(text)) {
    case SourceFormat::S3270Trace:
      return importS3270Trace(text, out, error);
    case SourceFormat::TalvorTrace:
      return importTalvorTrace(text, out, error);
    case SourceFormat::Recording:
      break;
  }
  return parseRecording(text, out, error);
}

}  // namespace recording
