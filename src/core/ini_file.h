// INI files with the semantics of the Windows profile functions: section and
// key names compared without regard to letter case, values taken verbatim
// after the first '=' (blanks around key and value trimmed), and every line
// the program does not touch (comments, unknown keys, blank lines, their
// order) kept when the file is written back. Text is Windows-1252.
//
// The files are kept parsed once per process: every object over a file
// shares one parsed copy, which is read again only when the file changed on
// disk (its identity, size, modification or change time differ, or it was
// modified so recently that the clock cannot tell two changes apart) or the
// program changed it. An object checks the file at its first question and
// then answers every later one from the shared copy at the cost of a hash
// look-up, until any object of the process changes an INI file; it does not
// see changes other programs make after its first question: objects are
// made for one piece of work and dropped, and the next object sees them.
// A change applies itself to the file as it is then and writes the whole
// file back through a temporary file renamed over the old one before the
// writer returns, so that other readers and every later object see it.
// A missing or unreadable file reads as if every key were missing.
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
  // The shared copy, checked against the disk at the first question and
  // after any change this process made to an INI file.
  const Parsed& Contents() const;
  // The file as it is now on disk. For a change, a file that exists but
  // cannot be read throws EIniFileError: writing the one key would lose the
  // rest of it.
  std::shared_ptr<const Parsed> Current(bool forChange) const;
  // Writes the lines of a change made on the file as it was; throws
  // EIniFileError.
  void Commit(const std::vector<std::string_view>& lines);

  friend class IniFileCache;

  std::string fileName_;
  mutable std::shared_ptr<const Parsed> parsed_;
  // The count of changes in the process when parsed_ was checked.
  mutable uint64_t checkedAt_ = 0;
};

// Integer text as the INI readers take it: optional sign, decimal digits or
// "0x"/"$" and hexadecimal digits (up to 32 bits, as two's complement); false
// for anything else.
bool IniTextToInteger(std::string_view text, int32_t& value);

// A real as the shortest text that reads back to the same value, with the
// program's decimal separator.
std::string IniFloatText(double value);

// The first line (from 1) of INI text that no writer of INI files leaves:
// a control character, a line that is neither blank, a comment, a section
// head nor a key with its value, or, when lineEnds is set, a last line
// without its line end (the file was cut). An empty text is damaged at
// line 1. 0 when the text is sound.
size_t IniDamagedLine(std::string_view bytes, bool lineEnds);


}  // namespace krvn
