// A field of a packed record as controls bind to it: the record's bytes
// (looked up at each use, null while there is none) and the field's byte
// offset there. Values are copied in and out; nothing ever holds a pointer
// into the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

namespace krvn {

// The bytes of the record a control is bound to; null while there is none.
using RecordBytes = std::function<uint8_t*()>;

template <typename T>
T ReadField(const uint8_t* record, size_t offset) {
  T v;
  std::memcpy(&v, record + offset, sizeof v);
  return v;
}
template <typename T>
void WriteField(uint8_t* record, size_t offset, T v) {
  std::memcpy(record + offset, &v, sizeof v);
}

struct FieldRef {
  RecordBytes record;
  size_t offset = 0;
  bool Bound() const { return record && record(); }
};

}  // namespace krvn
