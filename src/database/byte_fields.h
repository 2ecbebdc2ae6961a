// Reading and writing a value at a byte offset of a stored block or record,
// whatever the alignment. Stored layouts are little-endian, as the machine.
//
// Included by implementation files only: the short names would otherwise
// meet the private helpers of files outside the database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace krvn {

template <typename T>
T Get(const uint8_t* b, size_t at) {
  T v;
  std::memcpy(&v, b + at, sizeof v);
  return v;
}

// The value comes by copy: callers hand over fields of packed records, and a
// reference bound to one of those would be misaligned. A pointer here would be
// a decayed array (its address would be stored, not its elements): refused.
template <typename T>
void Put(uint8_t* b, size_t at, T v) {
  static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>,
                "Put stores the bytes of a value");
  std::memcpy(b + at, &v, sizeof v);
}

}  // namespace krvn
