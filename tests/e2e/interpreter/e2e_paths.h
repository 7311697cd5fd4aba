// Where the programs under test and the fixtures are.
#pragma once

namespace e2e {

inline constexpr const char* kTalvor = TALVOR_PROGRAM;
// talvor linked with an EHLLAPI entry point steered by TALVOR_TEST_RC and TALVOR_TEST_TRACE.
inline constexpr const char* kScriptedTalvor = TALVOR_SCRIPTED_PROGRAM;
inline constexpr const char* kFixtures = FIXTURE_DIR;

}  // namespace e2e
