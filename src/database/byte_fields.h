// Reading and writing a value at a byte offset of a stored block or record,
// whatever the alignment. Stored layouts are little-endian, as the machine.
//
// Included by implementation files only: the short names would otherwise
// meet the private helpers of files outside the database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace krvn {

template <typename T>
T Get(const uint8_t* b, size_t at) {
  T v;
  std::memcpy(&v, b + at, sizeof v);
  return v;
}

// The value comes by copy: a reference could not bind to a packed field.
template <typename T>
void Put(uint8_t* b, size_t at, T v) {
  std::memcpy(b + at, &v, sizeof v);
}

}  // namespace krvn
