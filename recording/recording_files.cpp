#include "recording/recording_files.h"

namespace recording {

std::string recordingFileFor(const std::string& file, size_t n) {
  if (n <= 1) return file;
  size_t slash = file.rfind('/');
  size_t dot = file.rfind('.');
  bool hasExtension =
      dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  size_t at = hasExtension ? dot : file.size();
  return file.substr(0, at) + "-" + std::to_string(n) + file.substr(at);
}

}  // namespace recording
