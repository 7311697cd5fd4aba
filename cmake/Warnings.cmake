# Warnings for the project's own code; third-party headers come in as system headers.
add_compile_options(
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  -Wformat=2 -Wundef -Wcast-align -Wnull-dereference
)
