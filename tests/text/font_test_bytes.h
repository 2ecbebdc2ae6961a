// Builders of small SHX and CHR font files as bytes, for the font tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace krvn::test {

inline constexpr const char* kShapes10Signature = "AutoCAD-86 shapes 1.0\r\n\x1a";
inline constexpr const char* kUnifontSignature = "AutoCAD-86 unifont 1.0\r\n\x1a";

inline void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}

// A shape definition: name, 0, codes, closing 0.
inline std::string Shape(const std::string& codes, const std::string& name = "") {
  return name + std::string(1, '\0') + codes + std::string(1, '\0');
}

// The font-information shape: name, 0, above, below, modes, two spare bytes.
inline std::string FontInfo(uint8_t above, uint8_t below, const std::string& name = "test") {
  std::string s = name;
  s += '\0';
  s += static_cast<char>(above);
  s += static_cast<char>(below);
  s += std::string(3, '\0');
  return s;
}

using ShapeList = std::vector<std::pair<uint16_t, std::string>>;

// A shapes file: signature, first and last number, count, index, definitions.
inline std::string ShapesFile(const ShapeList& shapes, const std::string& sig = kShapes10Signature) {
  std::string s = sig;
  Put16(s, 0);
  Put16(s, shapes.empty() ? 0 : shapes.back().first);
  Put16(s, static_cast<uint16_t>(shapes.size()));
  for (const auto& [n, def] : shapes) {
    Put16(s, n);
    Put16(s, static_cast<uint16_t>(def.size()));
  }
  for (const auto& [n, def] : shapes) s += def;
  return s + "EOF";
}

// A unifont file: signature, 32-bit count, then (number, length, definition)
// records, the font information first (numbered 0).
inline std::string UnifontFile(const ShapeList& shapes, uint32_t count = 0xFFFFFFFF) {
  std::string s = kUnifontSignature;
  if (count == 0xFFFFFFFF) count = static_cast<uint32_t>(shapes.size());
  Put16(s, static_cast<uint16_t>(count & 0xFFFF));
  bool first = true;
  for (const auto& [n, def] : shapes) {
    // The first record's number is the count's high half.
    Put16(s, first ? static_cast<uint16_t>(count >> 16) : n);
    Put16(s, static_cast<uint16_t>(def.size()));
    s += def;
    first = false;
  }
  return s + "EOF";
}

// A CHR record: code, length, width in hundredths, bytes. The stated
// length may differ from the bytes given (damaged records).
inline std::string ChrRecordRaw(uint8_t code, int16_t length, int16_t width100,
                                const std::string& bytes) {
  std::string s(1, static_cast<char>(code));
  Put16(s, static_cast<uint16_t>(length));
  Put16(s, static_cast<uint16_t>(width100));
  return s + bytes;
}
inline std::string ChrRecord(uint8_t code, const std::string& bytes, int16_t width100) {
  return ChrRecordRaw(code, static_cast<int16_t>(bytes.size()), width100, bytes);
}

inline std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += static_cast<char>(b & 0xFF);
  return s;
}

}  // namespace krvn::test
