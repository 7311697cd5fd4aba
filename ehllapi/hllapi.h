// The EHLLAPI entry points.
//
// HLLAPI is the classic call: four words by address, the position word carrying the
// presentation-space position in and the return code out.
//
//   uint16_t fn = 1, len = 1, pos = 0;   // CONNECT_PS to session A
//   char data[4096] = "A";
//   hllapiBounded(&fn, data, sizeof data, &len, &pos);   // pos now holds the return code
//
// The classic call cannot say how large the data buffer is, so hllapiBounded takes the
// buffer's capacity as well and never reads or writes past it. HLLAPI assumes a capacity of
// 4096 bytes, the data area of the interpreter.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

void HLLAPI(std::uint16_t* function, char* data, std::uint16_t* length, std::uint16_t* position);

void hllapiBounded(std::uint16_t* function, char* data, std::size_t capacity, std::uint16_t* length,
                   std::uint16_t* position);

}  // extern "C"

namespace ehllapi {

// The capacity HLLAPI assumes for its data buffer.
inline constexpr std::size_t kClassicCapacity = 4096;

}  // namespace ehllapi
