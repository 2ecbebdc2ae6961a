// INI files with the semantics of the Windows profile functions: section and
// key names compared without regard to letter case, values taken verbatim
// after the first '=' (blanks around key and value trimmed), and every line
// the program does not touch (comments, unknown keys, blank lines, their
// order) kept when the file is written back. Text is Windows-1252.
//
// An object reads its file once, at its first question, and answers every
// later one from what it read, through an index of the keys: a style file
// of a few hundred keys is read and parsed once, not once per key. A change
// reads the file again (another writer may have changed it since), applies
// itself and writes the whole file back through a temporary file renamed
// over the old one before the writer returns, so that other readers and
// every later object see it; the object then answers from what it wrote.
// An object does not see changes other writers make after its first read:
// objects are made for one piece of work and dropped. A missing or
// unreadable file reads as if every key were missing.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace krvn {

// A write the system refuses. The text is "Unable to write to <file name>".
class EIniFileError : public std::runtime_error {
 public:
  explicit EIniFileError(const std::string& fileName);
  const std::string& fileName() const { return fileName_; }

 private:
  std::string fileName_;
};

class TKVIniFile {
 public:
  // Larger files are not settings files; they read as unreadable.
  static constexpr int64_t kMaxFileBytes = int64_t{16} << 20;

  explicit TKVIniFile(std::string fileName);
  // A copy reads the file afresh.
  TKVIniFile(const TKVIniFile& other);
  TKVIniFile& operator=(const TKVIniFile& other);
  TKVIniFile(TKVIniFile&&) noexcept;
  TKVIniFile& operator=(TKVIniFile&&) noexcept;
  ~TKVIniFile();

  const std::string& FileName() const { return fileName_; }

  // The stored text, or def when the key is missing (an empty value is "").
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // Decimal, or hexadecimal after "0x" or "$"; def for anything else.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
  // Numeric boolean: any non-zero integer is true; def when not an integer.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  // A real in the program's number format ('.' or ','); def when not a number.
  double ReadFloat(std::string_view section, std::string_view key, double def) const;

  // The writers throw EIniFileError when the file cannot be written.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  // Writes "1" or "0".
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void WriteFloat(std::string_view section, std::string_view key, double value);

  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);

  bool ValueExists(std::string_view section, std::string_view key) const;
  bool SectionExists(std::string_view section) const;
  // Section names in file order, each once; key names of one section.
  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSection(std::string_view section) const;

  // Every change is on disk when its writer returns; kept for callers that
  // flush explicitly.
  void UpdateFile() {}

 private:
  struct Parsed;
  // The file as read at the first question or written by the last change.
  const Parsed& Contents() const;
  // The file read now. For a change, a file that exists but cannot be read
  // throws EIniFileError: writing the one key would lose the rest of it.
  static std::unique_ptr<Parsed> Load(const std::string& fileName, bool forChange);
  // Writes the lines of a change read as fresh; throws EIniFileError.
  void Commit(std::unique_ptr<Parsed> fresh, const std::vector<std::string_view>& lines);

  std::string fileName_;
  mutable std::unique_ptr<Parsed> parsed_;
};

// Integer text as the INI readers take it: optional sign, decimal digits or
// "0x"/"$" and hexadecimal digits (up to 32 bits, as two's complement); false
// for anything else.
bool IniTextToInteger(std::string_view text, int32_t& value);

// A real as the shortest text that reads back to the same value, with the
// program's decimal separator.
std::string IniFloatText(double value);


}  // namespace krvn
