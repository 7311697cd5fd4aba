#include "platform/shared_library.h"

#include <dlfcn.h>

namespace platform {

SharedLibrary* openSharedLibrary(const char* name, std::string* error) {
  void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    *error = why != nullptr ? why : std::string(name) + ": cannot be loaded";
  }
  return static_cast<SharedLibrary*>(handle);
}

void* librarySymbol(SharedLibrary* library, const char* name) {
  return ::dlsym(library, name);
}

}  // namespace platform
