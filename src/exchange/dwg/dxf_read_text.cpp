// The text values of a DXF file as the program stores them: Windows-1252,
// from the UTF-8 of newer files or the code page of older ones.
#include <cctype>
#include <cstdio>
#include <string>

#include <iconv.h>

#include "exchange/dwg/dxf_read_state.h"
#include "platform/cp1252.h"

namespace krvn::dxf {

namespace {

// A code point as the program stores it: its Windows-1252 byte, else the
// "\U+XXXX" escape that the text conversion can still map.
void DxfReaderPut(std::string& r, char32_t cp) {
  const int b = platform::CodePointToCp1252(cp);
  if (b >= 0) {
    r += static_cast<char>(b);
    return;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\U+%04X", static_cast<unsigned>(cp));
  r += buf;
}

// "\U+XXXX" escapes of characters Windows-1252 holds become those bytes.
// The diameter, degree and plus-minus escapes stay, as do the characters
// it lacks: the text conversion gives them the program's own codes.
std::string DxfReaderUnescape(std::string s) {
  size_t at = s.find("\\U+");
  if (at == std::string::npos) return s;
  std::string r;
  size_t from = 0;
  for (; at != std::string::npos; at = s.find("\\U+", at + 1)) {
    if (at + 7 > s.size()) break;
    const std::string hex = s.substr(at + 3, 4);
    if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) continue;
    const auto cp = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
    const int b = platform::CodePointToCp1252(cp);
    r.append(s, from, at - from);
    if (b < 128 || cp == 0x00B0 || cp == 0x00B1) {
      // Kept as the code, in the capital hex digits the text conversion
      // and the layer names compare.
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\U+%04X", static_cast<unsigned>(cp));
      r += buf;
    } else {
      r += static_cast<char>(b);
    }
    from = at + 7;
    at += 6;
  }
  r.append(s, from, std::string::npos);
  return r;
}

}  // namespace

std::string DxfReaderUpper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}
DxfCodePage DxfCodePageOf(std::string_view dwgName) {
  DxfCodePage cp;
  std::string n = DxfReaderUpper(dwgName);
  std::string iconvName;
  if (n.rfind("ANSI_", 0) == 0 && n != "ANSI_1252") iconvName = "CP" + n.substr(5);
  else if (n.rfind("DOS", 0) == 0) iconvName = "CP" + n.substr(3);
  else if (n.rfind("ISO8859-", 0) == 0) iconvName = "ISO-8859-" + n.substr(8);
  if (iconvName.empty() || iconvName.find_first_not_of("CPISO-0123456789") != std::string::npos) return cp;
  iconv_t conv = iconv_open("UTF-32LE", iconvName.c_str());
  if (conv == reinterpret_cast<iconv_t>(-1)) return cp;
  for (int b = 128; b < 256; ++b) {
    char in = static_cast<char>(b);
    char32_t out = 0;
    char* ip = &in;
    char* op = reinterpret_cast<char*>(&out);
    size_t il = 1, ol = sizeof out;
    iconv(conv, nullptr, nullptr, nullptr, nullptr);
    cp.map[b - 128] = iconv(conv, &ip, &il, &op, &ol) == static_cast<size_t>(-1) ? U'\uFFFD' : out;
  }
  iconv_close(conv);
  cp.name = iconvName;
  return cp;
}
// A text value as the program stores it: Windows-1252. Newer files are
// UTF-8, older ones in the code page of their header; a character that
// Windows-1252 lacks becomes the "\U+XXXX" escape that older files use, so
// that the text conversion can still map it and nothing is lost. Bytes that
// are no UTF-8 are taken as Windows-1252.
std::string DxfReaderText(const DxfReadState& st, std::string_view v) {
  if (!st.utf8) {
    // Most texts are plain Windows-1252 and go as they are.
    if (!st.codePage || st.codePage->name.empty())
      return v.find("\\U+") == std::string_view::npos ? std::string(v) : DxfReaderUnescape(std::string(v));
    std::string r;
    for (const char ch : v) {
      const auto c = static_cast<unsigned char>(ch);
      if (c < 128) r += ch;
      else DxfReaderPut(r, st.codePage->map[c - 128]);
    }
    return DxfReaderUnescape(std::move(r));
  }
  std::string r;
  r.reserve(v.size());
  size_t i = 0;
  while (i < v.size()) {
    const auto c = static_cast<unsigned char>(v[i]);
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
    if (c >= 0xF8) extra = 0;
    char32_t cp = extra == 3 ? c & 0x07u : extra == 2 ? c & 0x0Fu : extra == 1 ? c & 0x1Fu : c;
    bool ok = c < 0x80 || extra > 0;
    if (i + static_cast<size_t>(extra) >= v.size()) ok = false;
    for (int k = 1; ok && k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(v[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0u) != 0x80u) ok = false;
      else cp = (cp << 6) | (cc & 0x3Fu);
    }
    if (!ok) {
      r += static_cast<char>(c);
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    DxfReaderPut(r, cp);
  }
  return DxfReaderUnescape(std::move(r));
}

}  // namespace krvn::dxf
