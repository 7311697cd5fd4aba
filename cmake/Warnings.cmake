# Warnings for the project's own code; third-party headers come in as system headers.
add_compile_options(
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  -Wformat=2 -Wundef -Wcast-align -Wnull-dereference
)

# GCC 12 at -O2 reports copies it inlines inside std::string and std::vector as overlapping or
# out of bounds, in code that does neither; the sanitizer builds check the real bounds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict -Wno-array-bounds -Wno-stringop-overread)
endif()
