#include "core/ini_file.h"

#include <charconv>
#include <utility>

#include "core/numbers.h"
#include "core/short_strings.h"
#include "platform/paths.h"

namespace krvn {

namespace {

enum class LineKind { Other, Section, Key };

// One line of the file as read. Only the lines a change touches are
// rebuilt; every other line is written back byte for byte.
struct IniLine {
  std::string text;
  LineKind kind = LineKind::Other;
  std::string name;   // section or key name, trimmed
  std::string value;  // key value, trimmed
};

enum class LoadState { Ok, Missing, Unreadable };

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimView(std::string_view s) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

IniLine ParseLine(std::string text) {
  IniLine line;
  line.text = std::move(text);
  const std::string_view t = line.text;
  size_t first = 0;
  while (first < t.size() && IsBlank(t[first])) ++first;
  if (first == t.size()) return line;
  if (t[first] == '[') {
    const size_t close = t.find(']', first + 1);
    if (close != std::string_view::npos) {
      line.kind = LineKind::Section;
      line.name = std::string(TrimView(t.substr(first + 1, close - first - 1)));
    }
    return line;
  }
  if (t[first] == ';') return line;
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos) return line;
  const std::string_view key = TrimView(t.substr(0, eq));
  if (key.empty()) return line;
  line.kind = LineKind::Key;
  line.name = std::string(key);
  line.value = std::string(TrimView(t.substr(eq + 1)));
  return line;
}

LoadState Load(const std::string& fileName, std::vector<IniLine>& lines) {
  lines.clear();
  std::string bytes;
  const int rc = platform::ReadWholeFile(fileName, bytes, TKVIniFile::kMaxFileBytes);
  if (rc == platform::kErrFileNotFound || rc == platform::kErrPathNotFound) return LoadState::Missing;
  if (rc != 0) return LoadState::Unreadable;
  size_t start = 0;
  const size_t n = bytes.size();
  while (start < n) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = n;
    size_t stop = end;
    if (stop > start && bytes[stop - 1] == '\r') --stop;
    lines.push_back(ParseLine(bytes.substr(start, stop - start)));
    start = end + 1;
  }
  return LoadState::Ok;
}

// Loads for a change. A file that exists but cannot be read is never
// replaced: writing the one key would throw away everything else in it.
void LoadForChange(const std::string& fileName, std::vector<IniLine>& lines) {
  if (Load(fileName, lines) == LoadState::Unreadable) throw EIniFileError(fileName);
}

void Save(const std::string& fileName, const std::vector<IniLine>& lines) {
  std::string out;
  for (const IniLine& l : lines) {
    out += l.text;
    out += "\r\n";
  }
  if (platform::WriteWholeFile(fileName, out) != 0) throw EIniFileError(fileName);
}

// A name or value written into a line must stay on that line.
std::string OneLine(std::string_view s) {
  const size_t br = s.find_first_of("\r\n");
  return std::string(TrimView(br == std::string_view::npos ? s : s.substr(0, br)));
}

// Index of the key line, searching every section of that name in file order.
ptrdiff_t FindKey(const std::vector<IniLine>& lines, std::string_view section,
                  std::string_view key) {
  bool inSection = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const IniLine& l = lines[i];
    if (l.kind == LineKind::Section)
      inSection = SameTextIgnoringCase(l.name, section);
    else if (inSection && l.kind == LineKind::Key && SameTextIgnoringCase(l.name, key))
      return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

bool HasText(const IniLine& l) {
  for (char c : l.text)
    if (!IsBlank(c)) return true;
  return false;
}

void AddUnique(std::vector<std::string>& list, const std::string& name) {
  for (const auto& s : list)
    if (SameTextIgnoringCase(s, name)) return;
  list.push_back(name);
}

}  // namespace

EIniFileError::EIniFileError(const std::string& fileName)
    : std::runtime_error("Unable to write to " + fileName), fileName_(fileName) {}

TKVIniFile::TKVIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string TKVIniFile::ReadString(std::string_view section, std::string_view key,
                                   std::string_view def) const {
  std::vector<IniLine> lines;
  Load(fileName_, lines);
  const ptrdiff_t i = FindKey(lines, section, key);
  return i < 0 ? std::string(def) : lines[static_cast<size_t>(i)].value;
}

int32_t TKVIniFile::ReadInteger(std::string_view section, std::string_view key,
                                int32_t def) const {
  int32_t v = 0;
  return IniTextToInteger(ReadString(section, key, ""), v) ? v : def;
}

bool TKVIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TKVIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
  std::vector<IniLine> lines;
  Load(fileName_, lines);
  const ptrdiff_t i = FindKey(lines, section, key);
  if (i < 0) return def;
  return cvstrlldef(lines[static_cast<size_t>(i)].value, def);
}

void TKVIniFile::WriteString(std::string_view section, std::string_view key,
                             std::string_view value) {
  const std::string sec = OneLine(section);
  const std::string k = OneLine(key);
  const std::string v = OneLine(value);
  std::vector<IniLine> lines;
  LoadForChange(fileName_, lines);

  const ptrdiff_t found = FindKey(lines, sec, k);
  if (found >= 0) {
    IniLine& l = lines[static_cast<size_t>(found)];
    l = ParseLine(l.name + "=" + v);
  } else {
    // A new key goes after the last non-blank line of the first section of
    // that name, so that blank lines between sections stay where they were.
    ptrdiff_t header = -1;
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].kind == LineKind::Section && SameTextIgnoringCase(lines[i].name, sec)) {
        header = static_cast<ptrdiff_t>(i);
        break;
      }
    if (header >= 0) {
      size_t at = static_cast<size_t>(header) + 1;
      for (size_t j = at; j < lines.size() && lines[j].kind != LineKind::Section; ++j)
        if (HasText(lines[j])) at = j + 1;
      lines.insert(lines.begin() + static_cast<ptrdiff_t>(at), ParseLine(k + "=" + v));
    } else {
      if (!lines.empty() && HasText(lines.back())) lines.push_back(ParseLine(""));
      lines.push_back(ParseLine("[" + sec + "]"));
      lines.push_back(ParseLine(k + "=" + v));
    }
  }
  Save(fileName_, lines);
}

void TKVIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TKVIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TKVIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  WriteString(section, key, IniFloatText(value));
}

void TKVIniFile::DeleteKey(std::string_view section, std::string_view key) {
  std::vector<IniLine> lines;
  if (Load(fileName_, lines) != LoadState::Ok) return;
  bool inSection = false;
  bool changed = false;
  std::vector<IniLine> kept;
  kept.reserve(lines.size());
  for (IniLine& l : lines) {
    if (l.kind == LineKind::Section) inSection = SameTextIgnoringCase(l.name, section);
    if (inSection && l.kind == LineKind::Key && SameTextIgnoringCase(l.name, key)) {
      changed = true;
      continue;
    }
    kept.push_back(std::move(l));
  }
  if (changed) Save(fileName_, kept);
}

void TKVIniFile::EraseSection(std::string_view section) {
  std::vector<IniLine> lines;
  if (Load(fileName_, lines) != LoadState::Ok) return;
  bool inSection = false;
  bool changed = false;
  std::vector<IniLine> kept;
  kept.reserve(lines.size());
  for (IniLine& l : lines) {
    if (l.kind == LineKind::Section) inSection = SameTextIgnoringCase(l.name, section);
    if (inSection) {
      changed = true;
      continue;
    }
    kept.push_back(std::move(l));
  }
  if (changed) Save(fileName_, kept);
}

bool TKVIniFile::ValueExists(std::string_view section, std::string_view key) const {
  std::vector<IniLine> lines;
  Load(fileName_, lines);
  return FindKey(lines, section, key) >= 0;
}

bool TKVIniFile::SectionExists(std::string_view section) const {
  std::vector<IniLine> lines;
  Load(fileName_, lines);
  for (const IniLine& l : lines)
    if (l.kind == LineKind::Section && SameTextIgnoringCase(l.name, section)) return true;
  return false;
}

std::vector<std::string> TKVIniFile::ReadSections() const {
  std::vector<IniLine> lines;
  Load(fileName_, lines);
  std::vector<std::string> out;
  for (const IniLine& l : lines)
    if (l.kind == LineKind::Section) AddUnique(out, l.name);
  return out;
}

std::vector<std::string> TKVIniFile::ReadSection(std::string_view section) const {
  std::vector<IniLine> lines;
  Load(fileName_, lines);
  std::vector<std::string> out;
  bool inSection = false;
  for (const IniLine& l : lines) {
    if (l.kind == LineKind::Section)
      inSection = SameTextIgnoringCase(l.name, section);
    else if (inSection && l.kind == LineKind::Key)
      AddUnique(out, l.name);
  }
  return out;
}

bool IniTextToInteger(std::string_view text, int32_t& value) { return SystemTextToInt(text, value); }

std::string IniFloatText(double value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  std::string s(buf, r.ec == std::errc() ? r.ptr : buf);
  const char sep = SystemDecimalSeparator();
  for (char& c : s)
    if (c == '.') c = sep;
  return s;
}

}  // namespace krvn
