// The plug-in's own settings-file component: stateless operations on a file
// name. Each reads the whole file into a list of entries, answers or changes
// the list, and writes the whole list back when it changed something.
// Comments travel with the entry they precede; entries commented out with
// "#" or ";" are still found. Texts are single-byte strings, compared byte
// for byte; blanks around "=" belong to the key and the value. A line that
// is neither comment, header nor key (a stray word, a key left empty) is
// kept as it stood, like a comment, and so are the comments after the last
// entry: a file read and written back loses nothing.
#pragma once

#include <string>
#include <vector>

namespace lumbrix {

struct IniEntry {
  std::string comments;  // comment lines in front of the entry, each ending "\n"
  char mark = ' ';       // ' ' active, '#' or ';' commented out
  std::string section;   // for a header: its own name
  std::string key;       // empty for a section header
  std::string value;
  // Only the comments, after the last entry of a file.
  bool trailer = false;

  bool isSection() const { return key.empty() && !trailer; }
  bool operator==(const IniEntry&) const = default;
};

using IniEntryList = std::vector<IniEntry>;

// The entries of a file's text, as readEntries reads them.
IniEntryList parseIniText(const std::string& text);

bool readEntries(const std::string& file, IniEntryList& list);
bool writeEntries(const std::string& file, const IniEntryList& list);
bool createFile(const std::string& file);
bool entryExists(const std::string& key, const std::string& section, const std::string& file);
bool sectionExists(const std::string& section, const std::string& file);
IniEntryList getEntry(const std::string& key, const std::string& section, const std::string& file);
std::string getValue(const std::string& key, const std::string& section, const std::string& file);
bool setValue(const std::string& key, const std::string& value, const std::string& section,
              const std::string& file);
bool addSection(const std::string& section, const std::string& file);
bool deleteSection(const std::string& section, const std::string& file);
std::vector<std::string> sectionNames(const std::string& file);
std::vector<std::string> countryNames(const std::string& file);

// The names the window code uses for the same operations.
inline bool readIniRecords(const std::string& file, IniEntryList& list) { return readEntries(file, list); }
inline bool writeIniRecords(const std::string& file, const IniEntryList& list) { return writeEntries(file, list); }
inline bool hasIniSection(const std::string& section, const std::string& file) {
  return sectionExists(section, file);
}
inline bool hasIniKey(const std::string& file, const std::string& section, const std::string& key) {
  return entryExists(key, section, file);
}
inline std::string readIniValue(const std::string& key, const std::string& section, const std::string& file) {
  return getValue(key, section, file);
}
inline bool writeIniValue(const std::string& key, const std::string& value, const std::string& section,
                          const std::string& file) {
  return setValue(key, value, section, file);
}
inline bool appendIniSection(const std::string& section, const std::string& file) {
  return addSection(section, file);
}
inline bool removeIniSection(const std::string& section, const std::string& file) {
  return deleteSection(section, file);
}
inline std::vector<std::string> listIniSections(const std::string& file) { return sectionNames(file); }
inline std::vector<std::string> listCountryValues(const std::string& file) { return countryNames(file); }

}  // namespace lumbrix
