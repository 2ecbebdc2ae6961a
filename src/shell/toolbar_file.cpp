#include "shell/toolbar_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace krvn {

namespace {

std::string Trim(std::string_view s) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

// The highest list-item number any key of the section carries, -1 when none:
// a list cannot be longer than the items the file describes.
int32_t LastListItem(const KtbSection& section) {
  int32_t last = -1;
  for (const auto& [key, value] : section.keys) {
    size_t digits = 0;
    while (digits < key.size() && std::isdigit(static_cast<unsigned char>(key[key.size() - 1 - digits]))) ++digits;
    if (digits < 2 || digits > 6 || digits == key.size()) continue;
    const int32_t n = std::stoi(key.substr(key.size() - digits));
    // Only the suffix form KtbSuffix writes names an item.
    if (KtbSuffix(n) == key.substr(key.size() - digits)) last = std::max(last, n);
  }
  return last;
}

// A field of a ".KEY" line that can be copied into ".KTB" text.
bool KeyFieldIsText(std::string_view field) {
  return std::none_of(field.begin(), field.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 && c != '\t';
  });
}

int32_t ToInt(const std::string& text, int32_t def) {
  if (text.empty()) return def;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0') return def;
  return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

std::string KtbSection::Value(std::string_view key) const {
  for (const auto& [k, v] : keys)
    if (SameText(k, key)) return v;
  return {};
}

bool KtbSection::Has(std::string_view key) const {
  return std::any_of(keys.begin(), keys.end(), [&](const auto& kv) { return SameText(kv.first, key); });
}

KtbFile KtbParse(std::string_view text) {
  KtbFile file;
  if (text.find('\0') != std::string_view::npos) {
    file.damagedLine = 1;
    file.notText = true;
    return file;
  }
  KtbSection* current = nullptr;
  int32_t number = 0;
  for (std::string_view raw : Lines(text)) {
    ++number;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      if (close == std::string::npos) {
        if (file.damagedLine == 0) file.damagedLine = number;
        current = nullptr;
        continue;
      }
      const std::string name = Trim(std::string_view(line).substr(1, close - 1));
      auto same = std::find_if(file.sections.begin(), file.sections.end(),
                               [&](const KtbSection& s) { return SameText(s.name, name); });
      if (same == file.sections.end()) {
        file.sections.push_back({name, {}});
        current = &file.sections.back();
      } else {
        current = &*same;  // a repeated head adds to the first
      }
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0 || current == nullptr) {
      if (file.damagedLine == 0) file.damagedLine = number;
      continue;
    }
    current->keys.emplace_back(Trim(std::string_view(line).substr(0, eq)),
                               Trim(std::string_view(line).substr(eq + 1)));
  }
  return file;
}

std::string KtbSuffix(int32_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(n));
  return buf;
}

KtbEntry ktb_entry_read(const KtbSection& section, bool append, const std::string& suffix) {
  KtbEntry e;
  e.icon = section.Value("Icon" + suffix);
  e.hint = section.Value("Hint" + suffix);
  for (char letter : std::string_view("ACKLBMTVP")) {
    if (append && letter == 'C') continue;
    std::string value = section.Value(std::string(1, letter) + suffix);
    if (!value.empty()) {
      e.found = true;
      e.letter = letter;
      e.value = std::move(value);
      return e;
    }
  }
  return e;
}

KtbLayout KtbBuild(const std::vector<KtbSection>& sections, bool append, int32_t firstCommand) {
  KtbLayout out;
  const auto addCommand = [&](char letter, const std::string& value) {
    out.commands.push_back(std::string(1, letter) + "=" + value);
    return firstCommand + static_cast<int32_t>(out.commands.size()) - 1;
  };
  bool lastWasSeparator = true;  // nothing added yet counts as a separator
  for (const KtbSection& section : sections) {
    KtbItem drop;
    bool hasDrop = false;
    const int32_t count = std::min(ToInt(section.Value("DropDownCount"), 0), LastListItem(section) + 1);
    if (count >= 1) {
      bool listSep = true;
      for (int32_t n = 0; n < count; ++n) {
        const KtbEntry sub = ktb_entry_read(section, append, KtbSuffix(n));
        if (sub.found) {
          KtbItem item;
          item.kind = KtbItemKind::Button;
          item.icon = sub.icon;
          item.hint = sub.hint;
          item.command = addCommand(sub.letter, sub.value);
          drop.list.push_back(std::move(item));
          listSep = false;
        } else if (!listSep) {
          drop.list.push_back(KtbItem{});
          listSep = true;
        }
      }
      if (!drop.list.empty() && drop.list.back().kind == KtbItemKind::Separator) drop.list.pop_back();
      hasDrop = !drop.list.empty();
    }
    const KtbEntry self = ktb_entry_read(section, append, "");
    if (self.found || hasDrop) {
      KtbItem item = hasDrop ? std::move(drop) : KtbItem{};
      item.kind = hasDrop ? KtbItemKind::DropDown : KtbItemKind::Button;
      item.icon = self.icon;
      item.hint = self.hint;
      item.command = addCommand(self.letter, self.value);
      item.split = hasDrop && !self.value.empty();
      out.items.push_back(std::move(item));
      lastWasSeparator = false;
    } else if (!lastWasSeparator) {
      out.items.push_back(KtbItem{});
      lastWasSeparator = true;
    }
  }
  if (!out.items.empty() && out.items.back().kind == KtbItemKind::Separator) out.items.pop_back();
  return out;
}

std::string KeyToKtb(std::string_view keyText, int32_t* refusedLines) {
  std::vector<std::string> names;
  std::string out;
  if (refusedLines) *refusedLines = 0;
  for (std::string_view raw : Lines(keyText)) {
    const std::string line = Trim(raw);
    if (line.size() < 184) continue;
    const char letter = line[0];
    if (std::string_view("ACKLMPTV").find(letter) == std::string_view::npos) continue;
    const std::string icon = Trim(std::string_view(line).substr(14, 8));
    const std::string value = Trim(std::string_view(line).substr(23, 79));
    const std::string hint = Trim(std::string_view(line).substr(104, 78));
    if (!KeyFieldIsText(icon) || !KeyFieldIsText(value) || !KeyFieldIsText(hint)) {
      if (refusedLines) ++*refusedLines;
      continue;
    }
    std::string name = icon;
    const auto taken = [&](const std::string& n) {
      return std::any_of(names.begin(), names.end(), [&](const std::string& x) { return SameText(x, n); });
    };
    // At most one candidate per earlier section can be taken.
    for (size_t k = 0; taken(name) && k <= names.size(); ++k) name = icon + "_" + std::to_string(k);
    names.push_back(name);
    out += "[" + name + "]\r\nHint=" + hint + "\r\nIcon=" + icon + "\r\n" + std::string(1, letter) + "=" + value +
           "\r\n\r\n";
  }
  return out;
}

std::pair<char, std::string> KtbCommandSplit(const std::string& command) {
  if (command.size() < 2 || command[1] != '=') return {'E', {}};
  return {command[0], command.substr(2)};
}

std::string CstFileOfLine(const std::string& line) {
  const size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : Trim(std::string_view(line).substr(eq + 1));
}

std::string CstEntryOfLine(const std::string& line) {
  const std::string t = Trim(line);
  const size_t bar = t.find('|');
  return bar == std::string::npos ? t : t.substr(bar + 1);
}

std::string CstLine(int32_t index, const std::string& entry) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d|", static_cast<int>(index + 1));
  return buf + entry;
}

std::vector<std::pair<std::string, int32_t>> CstSortedEntries(const std::vector<std::string>& lines) {
  std::vector<std::pair<std::string, int32_t>> out;
  for (size_t i = 0; i < lines.size(); ++i) out.emplace_back(CstEntryOfLine(lines[i]), static_cast<int32_t>(i));
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return Lower(a.first) < Lower(b.first); });
  return out;
}

}  // namespace krvn
