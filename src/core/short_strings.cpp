#include "core/short_strings.h"

#include <algorithm>

#include "core/messages.h"

namespace krvn {

namespace {

size_t Width(int max) { return static_cast<size_t>(std::clamp(max, 0, kShortMax)); }

// Message N for the composing operations: 0 is the empty text here.
std::string MessageOrEmpty(int32_t n) { return n == 0 ? std::string() : msg_get(n); }

}  // namespace

void strcut(std::string& dest, int max) {
  const size_t w = Width(max);
  if (dest.size() > w) dest.resize(w);
}

void strclr(std::string& dest, int /*max*/) { dest.clear(); }

void strcpyi(std::string& dest, int max, int32_t n) {
  dest = MessageOrEmpty(n);
  strcut(dest, max);
}

void msgtostr(std::string& dest, int32_t n) { strcpyi(dest, kShortMax, n); }

int strcati(std::string& dest, int max, int32_t n) {
  if (n != 0) strappend(dest, max, msg_get(n));
  return static_cast<int>(dest.size());
}

void strappend(std::string& dest, int max, std::string_view source) {
  const size_t w = Width(max);
  if (dest.size() >= w) return;
  dest.append(source.substr(0, w - dest.size()));
}

void strcat(std::string& dest, int max, std::string_view source) { strappend(dest, max, source); }

void strcatch(std::string& dest, int max, char c) { strappend(dest, max, std::string_view(&c, 1)); }

void strcattrim(std::string& dest, std::string_view source) {
  std::string t = TrimBlanks(source);
  strcut(t, 81);
  strappend(dest, 81, t);
}

// ---- Helpers of the macro interface ----------------------------------------

void strupcase(std::string& s, int max, bool upper) {
  strcut(s, max);
  for (char& c : s) c = upper ? AnsiUpper(c) : AnsiLower(c);
}

void strcase(std::string& s, int max, int caseArg) {
  if (caseArg == 0) return;
  strupcase(s, max, caseArg == 1);
}

void strpad(std::string& s, int max, int length, char c) {
  const size_t target = std::min(Width(max), static_cast<size_t>(std::max(length, 0)));
  if (s.size() < target) s.append(target - s.size(), c);
}

void strsetlen(std::string& s, int max, int n) {
  const size_t target = std::min(Width(max), static_cast<size_t>(std::max(n, 0)));
  // Characters past the old length are undefined; blanks are as good as any.
  s.resize(target, ' ');
}

void stripamp(std::string& s) { s.erase(std::remove(s.begin(), s.end(), '&'), s.end()); }

void chars2str(const char* source, std::string& dest, int length) {
  const size_t n = source == nullptr ? 0 : static_cast<size_t>(std::clamp(length, 0, 80));
  dest.assign(source == nullptr ? "" : source, n);
  while (!dest.empty() && dest.back() == ' ') dest.pop_back();
}

char chupcase(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return AnsiUpper(c);
}

std::string TrimBlanks(std::string_view s) {
  auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string crc16str(std::string_view text) {
  uint16_t crc = 0;
  for (char c : TrimBlanks(text)) {
    crc ^= static_cast<uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : (crc >> 1);
  }
  return std::to_string(crc);
}

void crc16str(std::string_view text, std::string& result) { result = crc16str(text); }

// ---- Ordinary text strings ---------------------------------------------------

int32_t wordcount(std::string_view text, char delimiter) {
  int32_t count = 0;
  bool inWord = false;
  for (const char c : text) {
    if (c == delimiter) {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      ++count;
    }
  }
  return count;
}

std::string wordget(std::string_view text, char delimiter, int32_t n) {
  int32_t index = 0;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == delimiter) ++i;
    if (i >= text.size()) break;
    const size_t start = i;
    while (i < text.size() && text[i] != delimiter) ++i;
    if (++index == n) return std::string(text.substr(start, i - start));
  }
  return std::string();
}

// This platform has no separate OEM code page: texts are Windows-1252 on
// both sides.
std::string StrOemToAnsi(std::string_view text) { return std::string(text); }
std::string StrAnsiToOem(std::string_view text) { return std::string(text); }

// ---- Windows-1252 letter case ------------------------------------------------

char AnsiUpper(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 0x20);
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 0x20);
  switch (u) {
    case 0x9A: return static_cast<char>(0x8A);  // s caron
    case 0x9C: return static_cast<char>(0x8C);  // oe
    case 0x9E: return static_cast<char>(0x8E);  // z caron
    case 0xFF: return static_cast<char>(0x9F);  // y diaeresis
    default: return c;
  }
}

char AnsiLower(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 0x20);
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 0x20);
  switch (u) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return c;
  }
}

std::string AnsiUpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AnsiUpper(c);
  return out;
}

std::string AnsiLowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AnsiLower(c);
  return out;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AnsiUpper(a[i]) != AnsiUpper(b[i])) return false;
  return true;
}

bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameTextIgnoringCase(s.substr(0, prefix.size()), prefix);
}

}  // namespace krvn
