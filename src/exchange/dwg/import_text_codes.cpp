// Control-code conversion of imported text pieces.
#include "exchange/dwg/import_text_codes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/messages.h"
#include "style_tables/colours/aci_colours.h"

namespace krvn::dxf {

namespace {

// The program's special characters are the codes that messages 1317
// (diameter), 1318 (degree) and 5136 (plus-minus) hold as numbers.
char ImportTextSpecial(int message) {
  const std::string text = msg_get(message);
  const int code = std::atoi(text.c_str());
  return static_cast<char>(code > 0 && code < 256 ? code : '?');
}

bool ImportTextHexIs(std::string_view s, size_t at, std::string_view hex) {
  if (at + hex.size() > s.size()) return false;
  for (size_t k = 0; k < hex.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(s[at + k])) != hex[k]) return false;
  return true;
}

}  // namespace

std::string ImportTextCodes(std::string_view s, bool mtext) {
  std::string r;
  r.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (mtext && c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == 'S')) {
      // An escaped backslash starts no code; a stacked fraction's value
      // runs to its unescaped ";" and keeps its caret, the separator of a
      // pair stacked without a bar.
      size_t end = i + 2;
      if (s[i + 1] == 'S') {
        while (end < s.size() && s[end] != ';') end += s[end] == '\\' ? 2 : 1;
        end = std::min(end + 1, s.size());
      }
      r.append(s.substr(i, end - i));
      i = end;
      continue;
    }
    if (c == '^' && i + 1 < s.size()) {
      const char next = s[i + 1];
      // The control character of a letter is its code minus 64 (^I tab,
      // ^J line feed); a blank after the caret keeps the caret; before any
      // other character the caret alone is dropped.
      if (next >= 'A' && next <= 'Z') r += static_cast<char>(next - 64);
      else if (next == ' ') r += '^';
      else r += next;
      i += 2;
      continue;
    }
    if (c == '\\' && ImportTextHexIs(s, i, "\\U+")) {
      if (ImportTextHexIs(s, i + 3, "2205")) {
        r += ImportTextSpecial(1317);
        i += 7;
        continue;
      }
      if (ImportTextHexIs(s, i + 3, "00B0")) {
        r += ImportTextSpecial(1318);
        i += 7;
        continue;
      }
      if (ImportTextHexIs(s, i + 3, "00B1")) {
        r += ImportTextSpecial(5136);
        i += 7;
        continue;
      }
    }
    if (c == '%' && i + 2 < s.size() && s[i + 1] == '%') {
      const char code = s[i + 2];
      if (code == '%') {
        r += '%';
        i += 3;
        continue;
      }
      if (std::isdigit(static_cast<unsigned char>(code))) {
        // Up to three digits, as long as they name a byte.
        int value = 0;
        size_t used = 0;
        while (used < 3 && i + 2 + used < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 2 + used]))) {
          const int v = value * 10 + (s[i + 2 + used] - '0');
          if (v > 255) break;
          value = v;
          ++used;
        }
        r += static_cast<char>(value);
        i += 2 + used;
        continue;
      }
      switch (std::toupper(static_cast<unsigned char>(code))) {
        case 'C': r += ImportTextSpecial(1317); break;
        case 'D': r += ImportTextSpecial(1318); break;
        case 'P': r += ImportTextSpecial(5136); break;
        case 'O':
        case 'U': break;  // overline and underline switches
        default: r += code; break;
      }
      i += 3;
      continue;
    }
    r += c;
    ++i;
  }
  return r;
}

std::string ImportDimensionText(std::string_view text) {
  std::string own = ImportTextCodes(text);
  for (size_t at = own.find("\\P"); at != std::string::npos; at = own.find("\\P", at)) own.replace(at, 2, " ");
  return own;
}

std::string ImportMtextCodes(std::string_view s, int32_t ownColour) {
  std::string r;
  r.reserve(s.size());
  // A code's value runs to its ";" and is copied as it stands: a font named
  // by its path holds backslashes that are no codes of their own.
  auto valueEnd = [&](size_t from) {
    const size_t end = s.find(';', from);
    return end == std::string_view::npos ? s.size() : end + 1;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\n' || (c == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n'))) {
      r += "\\P";
      continue;
    }
    if (c == '\r') continue;
    if (c != '\\' || i + 1 >= s.size()) {
      r += c;
      continue;
    }
    const char code = s[i + 1];
    switch (code) {
      case 'N':
        r += "\\P";
        ++i;
        break;
      case 'K':
      case 'k': ++i; break;
      case 'p': i = valueEnd(i + 2) - 1; break;
      case '\n':
      case '\r':
        // A backslash before a line-feed control (written "\^J") escapes
        // nothing: the control is the paragraph break it stands for.
        break;
      case 'C':
      case 'c': {
        // A colour's number needs no ";" after it, and a true colour (its
        // bytes blue first) goes on as the nearest colour number, the only
        // form the rich text reads.
        size_t end = i + 2;
        uint32_t value = 0;
        while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end])) && end - i < 11)
          value = value * 10 + static_cast<uint32_t>(s[end++] - '0');
        const bool number = end > i + 2;
        if (end < s.size() && s[end] == ';') ++end;
        if (!number) {
          i = end - 1;
          break;
        }
        if (code == 'c') {
          const uint32_t bgr = value & 0xFFFFFFu;
          value = static_cast<uint32_t>(AciNearestIndex(((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | (bgr >> 16)));
        }
        if (value == 0 || value == 256) value = ownColour >= 1 && ownColour <= 255 ? static_cast<uint32_t>(ownColour) : 0;
        if (value >= 1 && value <= 255) r += "\\C" + std::to_string(value) + ";";
        i = end - 1;
        break;
      }
      case 'A':
      case 'F':
      case 'f':
      case 'H':
      case 'Q':
      case 'T':
      case 'W': {
        const size_t end = valueEnd(i + 2);
        r.append(s.substr(i, end - i));
        i = end - 1;
        break;
      }
      case 'S': {
        // A stacked fraction's value may hold an escaped ";".
        size_t end = i + 2;
        while (end < s.size() && s[end] != ';') end += s[end] == '\\' ? 2 : 1;
        end = std::min(end + 1, s.size());
        r.append(s.substr(i, end - i));
        i = end - 1;
        break;
      }
      default:
        // Any other code, an escaped character included, goes on whole.
        r += c;
        r += code;
        ++i;
        break;
    }
  }
  return r;
}

}  // namespace krvn::dxf
