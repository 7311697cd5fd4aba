// Started by the program-start tests: writes what it was started with to the file named by
// RECORD_FILE: its arguments, whether the descriptor named by its argument is open, its
// blocked signals and the pipe directory it was told.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* file = std::getenv("RECORD_FILE");
  if (file == nullptr) return 2;
  std::ofstream out(file);
  out << "argc=" << argc << "\n";
  for (int i = 0; i < argc; ++i) out << "argv" << i << "=" << argv[i] << "\n";
  if (argc > 1) {
    const int fd = std::atoi(argv[1]);
    out << "fd=" << (fd > 2 && ::fcntl(fd, F_GETFD) >= 0 ? "open" : "closed") << "\n";
  }
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("SigBlk:", 0) == 0) out << line << "\n";
  if (const char* dir = std::getenv("TALVOR_PIPE_DIR"); dir != nullptr)
    out << "pipedir=" << dir << "\n";
  out << "end\n";
  return 0;
}
