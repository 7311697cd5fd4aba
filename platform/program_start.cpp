/*
 * Finds a program, starts it with posix_spawn and leaves its exit status to a background thread.
 * DosExecPgm joins the steps: programSearchDirectories lists where to look, findProgram takes the
 * first match, and the argument and environment blocks are cut into the pointer arrays the spawn
 * call wants. environmentBlockWith builds a block in the form DosExecPgm reads.
 */
#include "platform/program_start.h"
#include "platform/os_error.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace platform {

namespace {

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "/usr/bin/tool" gives "/usr/bin"; "/tool" gives "/", since cutting at position 0 would leave
  // an empty string.
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string ownExecutable() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  // readlink adds no closing zero byte, so the length it returned sets the end.
  return std::string(path, static_cast<std::size_t>(n));
}

// The absolute path of the mapped file that holds the address, from /proc/self/maps: the
// loader keeps a library's name as it was given, which may be relative.
std::string mappedFileAt(std::uintptr_t address) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &start, &end) != 2) continue;
    // The end address of a mapping is exclusive.
    if (address < start || address >= end) continue;
    // The path is the last field and the fields before it hold no slash, so the first slash starts
    // it, blanks in the path included.
    const std::size_t path = line.find('/');
    return path == std::string::npos ? std::string() : line.substr(path);
  }
  return {};
}

// The file that holds this code: the program itself, or a library loaded into another program.
std::string ownObject() {
  // The address of a function defined here serves as the probe for the file this code was loaded
  // from.
  void* const self = reinterpret_cast<void*>(&programSearchDirectories);
  Dl_info info{};
  if (::dladdr(self, &info) == 0 || info.dli_fname == nullptr) return {};
  if (info.dli_fname[0] == '/') return info.dli_fname;
  return mappedFileAt(reinterpret_cast<std::uintptr_t>(self));
}

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  // The regular file test keeps directories out, for which X_OK only means that they can be
  // searched.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Waits for the started program in the background, so that its end leaves no zombie.
void reapWhenEnded(pid_t pid) {
  // The detached thread outlives this call, so it holds its own copy of pid. It waits for that one
  // process and leaves other children alone.
  std::thread([pid] {
    int status = 0;
    retryInterrupted([&] { return ::waitpid(pid, &status, 0); });
  }).detach();
}

}  // namespace

std::vector<std::string> programSearchDirectories() {
  std::vector<std::string> dirs;
  // Keeps the first occurrence only, so the order of the calls below is the order of the search.
  auto add = [&dirs](const std::string& dir) {
    if (!dir.empty() && dir[0] == '/' && std::find(dirs.begin(), dirs.end(), dir) == dirs.end())
      dirs.push_back(dir);
  };
  const std::string exe = ownExecutable();
  if (!exe.empty()) add(directoryOf(exe));
  // When this code is part of the program itself, both paths are equal and nothing is added.
  if (const std::string object = ownObject(); !object.empty() && object != exe) {
    add(directoryOf(object));
    // A library installed in lib finds the programs of its own tree in bin.
    add(std::filesystem::path(directoryOf(object) + "/" + TALVOR_LIBRARY_TO_PROGRAMS)
            .lexically_normal()
            .string());
  }
  if (const char* path = std::getenv("PATH"); path != nullptr) {
    const std::string all = path;
    std::size_t start = 0;
    while (start <= all.size()) {
      // After the last colon find returns npos, which min cuts to the size; start then becomes
      // size + 1 and ends the loop. "/bin::/usr/bin" yields "/bin", an empty entry and "/usr/bin".
      const std::size_t end = std::min(all.find(':', start), all.size());
      add(all.substr(start, end - start));  // empty and relative entries are skipped
      start = end + 1;
    }
  }
  return dirs;
}

std::string findProgram(const std::string& name, const std::vector<std::string>& directories) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : std::string();
  for (const std::string& dir : directories) {
    const std::string candidate = dir + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
  }
  return {};
}

std::string environmentBlockWith(const std::string& name, const std::string& value) {
  const std::string setting = name + "=" + value;
  std::string block;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view existing(*entry);
    // The '=' keeps longer names apart: setting PATH must not drop PATH_INFO.
    if (existing.starts_with(name + "=")) continue;
    block.append(existing);
    block.push_back('\0');
  }
  block.append(setting);
  block.push_back('\0');
  // The second zero byte ends the block: A=1 and B=2 become "A=1\0B=2\0\0".
  block.push_back('\0');
  return block;
}

Os2Error DosExecPgm(char* failName, std::size_t failNameSize, std::uint16_t execFlags,
                    const char* arguments, const char* environment, ResultCodes* result,
                    const char* programName) {
  if (execFlags != kExecAsyncResult || arguments == nullptr || programName == nullptr ||
      result == nullptr)
    return kInvalidParameter;
  // Reports the name as the caller gave it, not a path that was tried.
  auto fail = [&](Os2Error rc) {
    if (failName != nullptr && failNameSize > 0) {
      std::strncpy(failName, programName, failNameSize - 1);
      // strncpy leaves a name it had to cut without a closing zero byte.
      failName[failNameSize - 1] = '\0';
    }
    return rc;
  };

  const std::string path = findProgram(programName, programSearchDirectories());
  if (path.empty()) return fail(kFileNotFound);

  std::string argv0 = arguments;
  // The copy above stops at the first zero byte, so its size leads to the argument: "TALVOR" has 6
  // bytes and the argument starts at offset 7. A caller must supply that second string, even if
  // empty.
  std::string argv1 = arguments + argv0.size() + 1;
  // The pointers lead into argv0 and argv1, which must stay unchanged until the spawn call
  // returns.
  std::vector<char*> argv{argv0.data()};
  if (!argv1.empty()) argv.push_back(argv1.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (environment != nullptr) {
    // An empty string ends the block. The entries are not copied, so the caller's block must last
    // until the program is started.
    for (const char* at = environment; *at != '\0'; at += std::strlen(at) + 1)
      envp.push_back(const_cast<char*>(at));
    envp.push_back(nullptr);
  }

  // The program starts with no signal blocked, whatever the caller had blocked.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(),
                               environment != nullptr ? envp.data() : environ);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns its error number, so errno is not consulted.
  if (rc != 0) return fail(os2ErrorFromErrno(rc));
  result->processId = pid;
  result->result = 0;
  // The caller must not wait for this process id itself: the thread collects the exit status and
  // drops it.
  reapWhenEnded(pid);
  return kNoError;
}

}  // namespace platform
