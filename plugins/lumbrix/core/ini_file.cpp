#include "ini_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace lumbrix {
namespace {

std::string iniTrim(const std::string& s) {
  const char* ws = " \t\n\r";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

const IniEntry* findEntry(const IniEntryList& list, const std::string& key, const std::string& section) {
  for (const IniEntry& e : list)
    if (e.section == section && e.key == key && !e.key.empty()) return &e;
  return nullptr;
}

bool hasSection(const IniEntryList& list, const std::string& section) {
  for (const IniEntry& e : list)
    if (e.section == section && !e.trailer) return true;
  return false;
}

// Where new entries go at the end: before the comments that close the file.
IniEntryList::iterator listEnd(IniEntryList& list) {
  return !list.empty() && list.back().trailer ? list.end() - 1 : list.end();
}

IniEntry sectionHeader(const std::string& section) {
  IniEntry e;
  e.section = section;
  return e;
}

}  // namespace

IniEntryList parseIniText(const std::string& text) {
  IniEntryList list;
  std::string pending;
  std::string current;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(pos, end - pos);
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = iniTrim(raw);
    pos = end + 1;
    if (line.empty()) continue;

    IniEntry e;
    if (line[0] == '#' || line[0] == ';') {
      if (line.find_first_of("[=") == std::string::npos) {
        pending += line + "\n";
        continue;
      }
      e.mark = line[0];
      line = iniTrim(line.substr(1));
    }
    // A header is a line that starts with "[": a "[" inside a value (a
    // lamp named "Lamp [2]") must not move the keys after it into another
    // section, and a header without "]" runs to the line's end.
    const size_t eq = line.find('=');
    if (!line.empty() && line[0] == '[') {
      // A line that is a key as well ("[a=b]") names its section only up
      // to the "=": a section named by the key's value would change with
      // every value set, and take the keys after it along.
      const size_t close = std::min(line.find(']'), eq);
      e.section = close == std::string::npos ? line.substr(1) : line.substr(1, close - 1);
      e.comments = pending;
      pending.clear();
      current = e.section;
    }
    if (eq != std::string::npos && eq > 0) {
      e.section = current;
      e.comments += pending;
      pending.clear();
      e.key = line.substr(0, eq);
      e.value = line.substr(eq + 1);
    } else if (line[0] != '[') {
      // Written back as a header it would move the keys after it into a
      // section of its own; as it stood it harms nobody.
      pending += raw + "\n";
      continue;
    }
    list.push_back(std::move(e));
  }
  if (!pending.empty()) {
    IniEntry tail;
    tail.section = current;
    tail.comments = std::move(pending);
    tail.trailer = true;
    list.push_back(std::move(tail));
  }
  return list;
}

bool readEntries(const std::string& file, IniEntryList& list) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  list = parseIniText(text);
  return true;
}

bool writeEntries(const std::string& file, const IniEntryList& list) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  for (const IniEntry& e : list) {
    // Comments are kept with "\n"; the file is written with CR LF throughout.
    for (char c : e.comments) {
      if (c == '\n') out << '\r';
      out << c;
    }
    if (e.trailer) continue;
    out << e.mark;
    if (e.isSection())
      out << '[' << e.section << ']';
    else
      out << e.key << '=' << e.value;
    out << "\r\n";
  }
  out.close();
  return static_cast<bool>(out);
}

bool createFile(const std::string& file) { return writeEntries(file, {}); }

bool entryExists(const std::string& key, const std::string& section, const std::string& file) {
  IniEntryList list;
  return readEntries(file, list) && findEntry(list, key, section) != nullptr;
}

bool sectionExists(const std::string& section, const std::string& file) {
  IniEntryList list;
  return readEntries(file, list) && hasSection(list, section);
}

IniEntryList getEntry(const std::string& key, const std::string& section, const std::string& file) {
  IniEntryList list;
  if (!readEntries(file, list)) return {};
  const IniEntry* e = findEntry(list, key, section);
  return e ? IniEntryList{*e} : IniEntryList{};
}

std::string getValue(const std::string& key, const std::string& section, const std::string& file) {
  IniEntryList list;
  if (!readEntries(file, list)) return {};
  const IniEntry* e = findEntry(list, key, section);
  return e ? e->value : std::string();
}

bool setValue(const std::string& key, const std::string& value, const std::string& section,
              const std::string& file) {
  IniEntryList list;
  if (!readEntries(file, list)) return false;
  IniEntry fresh;
  fresh.section = section;
  fresh.key = key;
  fresh.value = value;
  if (const IniEntry* e = findEntry(list, key, section)) {
    list[static_cast<size_t>(e - list.data())].value = value;
  } else if (hasSection(list, section)) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].section == section && !list[i].trailer) {
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i) + 1, fresh);
        break;
      }
  } else {
    list.insert(listEnd(list), {sectionHeader(section), fresh});
  }
  return writeEntries(file, list);
}

bool addSection(const std::string& section, const std::string& file) {
  IniEntryList list;
  if (!readEntries(file, list)) return false;
  list.insert(listEnd(list), sectionHeader(section));
  return writeEntries(file, list);
}

bool deleteSection(const std::string& section, const std::string& file) {
  IniEntryList list;
  if (!readEntries(file, list)) return false;
  std::erase_if(list, [&](const IniEntry& e) { return e.section == section; });
  return writeEntries(file, list);
}

std::vector<std::string> sectionNames(const std::string& file) {
  IniEntryList list;
  std::vector<std::string> names;
  if (!readEntries(file, list)) return names;
  for (const IniEntry& e : list)
    if (e.isSection()) names.push_back(e.section);
  return names;
}

std::vector<std::string> countryNames(const std::string& file) {
  IniEntryList list;
  std::vector<std::string> names;
  if (!readEntries(file, list)) return names;
  for (const IniEntry& e : list)
    if (e.key == "country") names.push_back(e.value);
  return names;
}

}  // namespace lumbrix
