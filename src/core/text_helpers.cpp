#include "core/text_helpers.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/short_strings.h"

namespace krvn {

namespace {

size_t TextHelperWidth(int max) { return static_cast<size_t>(std::clamp(max, 0, kShortMax)); }

bool TextHelperDigit(char c) { return c >= '0' && c <= '9'; }

// Appends source to out without letting out grow past width.
void AppendCut(std::string& out, std::string_view source, size_t width) {
  if (out.size() >= width) return;
  out.append(source.substr(0, width - out.size()));
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return AnsiUpperCase(a) < AnsiUpperCase(b);
}

}  // namespace

void strsub(std::string_view s, int32_t start, int32_t count, std::string& out, int max) {
  out.clear();
  if (count <= 0 || start > static_cast<int32_t>(s.size())) return;
  // A start below 1 counts from the first character, as the system's copy does.
  const size_t from = static_cast<size_t>(std::max(start, 1) - 1);
  out.assign(s.substr(from, static_cast<size_t>(count)));
  strcut(out, max);
}

void strcopysub(std::string_view s, int32_t start, int32_t count, std::string& out) {
  out.clear();
  if (start < 1) return;
  strsub(s, start, count, out, kShortMax);
}

bool strinc(std::string& s) {
  if (s.empty()) return false;
  for (size_t i = s.size(); i-- > 0;) {
    char& c = s[i];
    if (!TextHelperDigit(c)) return false;
    if (c != '9') {
      ++c;
      return true;
    }
    c = '0';
    if (i == 0) return true;
  }
  return true;
}

void strfill(std::string& s, int32_t n, char c) {
  const size_t target = static_cast<size_t>(std::clamp<int32_t>(n, 0, kShortMax));
  if (s.size() > kShortMax) s.resize(kShortMax);
  if (s.size() < target) s.append(target - s.size(), c);
  else s.resize(target);
}

char chlowcase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : AnsiLower(c); }

int32_t charpos(char c, std::string_view s) {
  const std::string_view head = s.substr(0, 81);
  const size_t at = head.find(c);
  return at == std::string_view::npos ? 0 : static_cast<int32_t>(at) + 1;
}

void strfromfield(std::string_view s, std::string& out, int32_t n) {
  out.clear();
  if (n <= 0) return;
  out.assign(s.substr(0, std::min<size_t>(81, static_cast<size_t>(n))));
  while (!out.empty() && out.back() == ' ') out.pop_back();
}

void capwords(std::string_view s, std::string& out) {
  out.assign(s);
  for (char& c : out) c = chlowcase(c);
  for (size_t i = 0; i < out.size(); ++i)
    if (i == 0 || out[i - 1] == ' ' || out[i - 1] == '\\') out[i] = chupcase(out[i]);
}

int32_t strtochars(std::string_view s, char* chars, size_t size) {
  if (!chars) return 0;
  const size_t n = std::min({s.size(), size_t{81}, size});
  std::copy_n(s.data(), n, chars);
  return static_cast<int32_t>(n);
}

void charstostr(const char* chars, size_t size, int32_t n, std::string& out) {
  out.clear();
  if (!chars || n <= 0) return;
  out.assign(chars, std::min({static_cast<size_t>(n), size_t{80}, size}));
}

bool strreplace_ex(std::string_view text, std::string_view token, std::string_view replacement, int max,
                   std::string& out, bool testMode, std::string_view marker, bool caseSensitive) {
  const size_t width = TextHelperWidth(max);
  if (token.empty()) {
    if (!testMode) {
      out.clear();
      AppendCut(out, text, width);
    }
    return false;
  }
  const std::string work = caseSensitive ? std::string(text) : AnsiUpperCase(text);
  const std::string key = caseSensitive ? std::string(token) : AnsiUpperCase(token);
  std::string built;
  bool found = false;
  size_t pos = 0;
  for (;;) {
    const size_t at = work.find(key, pos);
    if (at == std::string::npos) {
      AppendCut(built, text.substr(pos), width);
      break;
    }
    found = true;
    if (testMode) return true;
    size_t before = at;  // where the copied text before the occurrence ends
    std::string insert(replacement);
    if (!marker.empty()) {
      const size_t m = marker.size();
      const std::string twice = std::string(marker) + std::string(marker);
      if (at >= pos + 2 * m && std::string_view(work).substr(at - 2 * m, 2 * m) == twice) {
        before = at - 2 * m;
        insert = AnsiLowerCase(replacement);
      } else if (at >= pos + m && std::string_view(work).substr(at - m, m) == marker) {
        before = at - m;
        insert = AnsiUpperCase(replacement);
      }
    }
    AppendCut(built, text.substr(pos, before - pos), width);
    AppendCut(built, insert, width);
    pos = at + key.size();
  }
  out = std::move(built);
  return found;
}

bool strreplace_prefixed(std::string_view text, std::string_view token, std::string_view replacement,
                         std::string& out, std::string_view marker, bool caseSensitive) {
  return strreplace_ex(text, token, replacement, kShortMax, out, false, marker, caseSensitive);
}

bool strreplace_all(std::string_view text, std::string_view token, std::string_view replacement,
                    std::string& out, bool caseSensitive) {
  return strreplace_ex(text, token, replacement, kShortMax, out, false, {}, caseSensitive);
}

bool strcontains_token(std::string_view text, std::string_view token, bool caseSensitive) {
  std::string unused;
  return strreplace_ex(text, token, {}, kShortMax, unused, true, {}, caseSensitive);
}

void rgb2str(uint32_t colour, std::string& out) {
  out = std::to_string(colour & 0xFF) + ' ' + std::to_string((colour >> 8) & 0xFF) + ' ' +
        std::to_string((colour >> 16) & 0xFF);
}

uint32_t str2rgb(std::string_view text, uint32_t def) {
  if (text.find_first_not_of(' ') == std::string_view::npos) return def;
  std::string rest(text);
  const auto channel = [&rest] { return static_cast<uint32_t>(strnextint(rest)) & 0xFF; };
  const uint32_t r = channel();
  const uint32_t g = channel();
  const uint32_t b = channel();
  return r | (g << 8) | (b << 16);
}

int32_t strnextint(std::string& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) {
    s.clear();
    return 0;
  }
  s.erase(0, first);
  const size_t end = s.find(' ');
  const std::string word = s.substr(0, end);
  s.erase(0, end == std::string::npos ? s.size() : end);
  int32_t value = 0;
  if (strtoint(word, value)) return 0;  // true: not an integer
  return value;
}

void crc16upd(uint8_t byte, int32_t& crc) {
  uint32_t reg = static_cast<uint32_t>(crc) & 0xFFFF;
  for (int bit = 0; bit < 8; ++bit) {
    if ((byte ^ reg) & 1) reg = (reg >> 1) ^ 0xA001;
    else reg >>= 1;
    byte >>= 1;
  }
  crc = static_cast<int32_t>(reg);
}

void StringListUnion(const std::vector<std::string>& a, const std::vector<std::string>& b,
                     std::vector<std::string>& out) {
  std::vector<std::string> all(a);
  all.insert(all.end(), b.begin(), b.end());
  std::stable_sort(all.begin(), all.end(), LessIgnoringCase);
  out.clear();
  for (std::string& s : all)
    if (out.empty() || !SameTextIgnoringCase(out.back(), s)) out.push_back(std::move(s));
}

void StringListDifference(const std::vector<std::string>& a, const std::vector<std::string>& b,
                          std::vector<std::string>& out) {
  out = a;
  std::stable_sort(out.begin(), out.end(), LessIgnoringCase);
  for (const std::string& s : b) {
    auto it = std::find_if(out.begin(), out.end(),
                           [&s](const std::string& e) { return SameTextIgnoringCase(e, s); });
    if (it != out.end()) out.erase(it);
  }
}

bool ValidFileName(std::string_view name, bool allowPaths) {
  const std::string_view never = "\"*/<>?|";
  for (const char c : name) {
    if (never.find(c) != std::string_view::npos) return false;
    if (!allowPaths && (c == ':' || c == '\\')) return false;
  }
  return true;
}

void FileNameSafe(std::string_view s, char c, std::string& out) {
  const std::string_view unsafe = "\"*/:<>?\\|";
  out.assign(s);
  for (char& ch : out)
    if (unsafe.find(ch) != std::string_view::npos) ch = c;
}

bool strcopyfit(std::string& dest, std::string_view s, int32_t max) {
  const size_t n = std::min(s.size(), static_cast<size_t>(std::clamp<int32_t>(max, 0, kShortMax)));
  dest.assign(s.substr(0, n));
  return n == s.size();
}

bool strcopymax(std::string& dest, int32_t max1, std::string_view s, int32_t max2) {
  return strcopyfit(dest, s, std::min(max1, max2));
}

void replaceext(std::string_view name, std::string_view ext, std::string& out) {
  const size_t dot = name.rfind('.');
  out.assign(dot == std::string_view::npos ? name : name.substr(0, dot));
  out.append(ext);
}

void StrComplement(std::string_view s, std::string& out) {
  out.assign(s);
  for (char& c : out) c = static_cast<char>(255 - static_cast<unsigned char>(c));
}

std::vector<std::string> SplitTextLines(std::string_view text, size_t maxWidth) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (line.size() < maxWidth) {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace krvn
