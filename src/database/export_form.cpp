#include "database/export_form.h"

#include <algorithm>
#include <cstring>


namespace krvn::api {

std::string ShortIn(const uint8_t* s) {
  if (!s) return {};
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

void ShortOut(uint8_t* dest, int32_t max, std::string_view text) {
  if (!dest || max < 0) return;
  const size_t n = std::min({text.size(), static_cast<size_t>(std::min(max, 255))});
  dest[0] = static_cast<uint8_t>(n);
  std::memcpy(dest + 1, text.data(), n);
}

std::string ShortCurrent(const uint8_t* s, int32_t max) {
  if (!s || max < 0) return {};
  // A length byte above the buffer's maximum is not the caller's text.
  const size_t n = std::min<size_t>(s[0], static_cast<size_t>(std::min(max, 255)));
  return std::string(reinterpret_cast<const char*>(s + 1), n);
}

std::string CIn(const char* s) {
  if (!s) return {};
  return std::string(s, strnlen(s, 255));
}

void COut(char* dest, std::string_view text) {
  if (!dest) return;
  const size_t n = std::min<size_t>(text.size(), 255);
  std::memcpy(dest, text.data(), n);
  dest[n] = '\0';
}

}  // namespace krvn::api
