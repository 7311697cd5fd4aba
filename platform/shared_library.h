// A shared library opened by name at run time, for a dependency that only some runs need:
// it stays loaded until the process ends.
//
//   std::string error;
//   platform::SharedLibrary* lib = platform::openSharedLibrary("libssl.so.3", &error);
//   void* f = lib ? platform::librarySymbol(lib, "SSL_new") : nullptr;
#pragma once

#include <string>

namespace platform {

struct SharedLibrary;

// The library, found as the dynamic loader finds one (LD_LIBRARY_PATH, the system's
// folders); nullptr and the loader's reason when it cannot be loaded.
SharedLibrary* openSharedLibrary(const char* name, std::string* error);

// The address of a symbol of the library or of the libraries it depends on; nullptr when none
// has it.
void* librarySymbol(SharedLibrary* library, const char* name);

}  // namespace platform
