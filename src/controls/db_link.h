// Database links of attribute definitions and the lookup tables they name.
//
// An attribute-text entity may carry the attribute "*KVDBLINK" whose value
// is a table file, a bar and a signed field number: negative for a lookup
// field (the user picks a row by that column), positive for a field filled
// from the picked row. The tables are plain text files outside the drawing:
// every line and field read from one is bounded, and a damaged or missing
// file reads as an empty table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/symbol_table.h"

namespace krvn {

inline constexpr const char* kDbLinkAttrName = "*KVDBLINK";
// A value of an attribute definition is kept to the width of a short string.
inline constexpr size_t kAttValueWidth = 255;
// A table line longer than this is cut there; a table file larger than
// kTableFileMax is read no further.
inline constexpr size_t kTableLineMax = 4096;
inline constexpr size_t kTableFileMax = 16u << 20;
// The fields a cut line can hold: one more than its delimiters.
inline constexpr int64_t kTableColumnMax = static_cast<int64_t>(kTableLineMax) + 1;
// Bit 3 of an attribute definition's flag word: the default is taken as is.
inline constexpr int32_t kAttFlagPreset = 8;
inline bool AttIsPreset(int32_t flags) { return (flags & kAttFlagPreset) != 0; }

// A value as it may be stored: up to its first zero character (which would
// end the entry early) and no more than kAttValueWidth characters.
std::string CutAttValue(std::string_view value);

// One line of a table split into its fields (blanks belong to the fields,
// quoted fields may hold the delimiter, "" stands for one quote).
std::vector<std::string> SplitTableLine(std::string_view line, char delimiter);
// The delimiter a table file's extension asks for: tab for ".txt", else ",".
char TableDelimiter(const std::string& fileName);

class TStringListGrid {
 public:
  int32_t Count() const { return static_cast<int32_t>(rows.size()); }
  const std::vector<std::string>& Row(int32_t i) const { return rows[static_cast<size_t>(i)]; }
  void AddRow(const std::vector<std::string>& row) { rows.push_back(row); }
  void Clear() { rows.clear(); }
  // False, the table untouched, when the file does not exist or cannot be
  // opened; otherwise the rows read (at most maxLines, 0 for all).
  bool LoadFromFile(const std::string& fileName, int32_t maxLines);

 private:
  std::vector<std::vector<std::string>> rows;
};

class TDBLinkInfo {
 public:
  TDBLinkInfo() = default;
  static TDBLinkInfo CreateFromText(std::string_view text);
  static TDBLinkInfo CreateFromEntity(const EntRecord& e);

  void Clear() {
    FileName.clear();
    Field = 0;
  }
  std::string AsText() const { return FileName + "|" + std::to_string(Field); }
  bool IsValid() const { return !FileName.empty() && Field != 0; }
  bool IsFillField() const { return IsValid() && Field > 0; }
  bool IsLookupField() const { return IsValid() && Field < 0; }
  // The column the field names, 1 on; a stored number beyond the columns a
  // table line can hold (the lowest 32-bit number has no negation) names
  // the first column past them, which no row has.
  int32_t Column() const {
    const int64_t c = Field < 0 ? -static_cast<int64_t>(Field) : static_cast<int64_t>(Field);
    return static_cast<int32_t>(std::min<int64_t>(c, kTableColumnMax + 1));
  }
  void LoadTable();
  // The first table row (header line included) whose lookup column equals
  // value exactly; false for a fill field or an unreadable table.
  bool FindRow(const std::string& value, std::vector<std::string>& row);
  // Writes the link into the entity's "*KVDBLINK" attribute: updated or
  // added for a valid link, removed for an invalid one (the entity is
  // stored when its chain changed). A link whose text does not fit the
  // attribute's 255 characters would lose its field number: it is refused
  // and the entity keeps what it had. False when nothing could be written.
  bool SaveToEnt(EntRecord& e) const;

  std::string FileName;
  int32_t Field = 0;
  TStringListGrid table;
  bool Loaded = false;
  SymRec symbol{};    // the symbol owning the definition (the assignment fills it)
  AtrRecord atr{};    // the "*KVDBLINK" record the link was read from
  bool hasAtr = false;
};
using DBLinkPtr = std::shared_ptr<TDBLinkInfo>;

// The file dialog for a lookup table; true with the chosen name, which also
// sets the database folder (folder entry 51).
bool BrowseDatabaseFile(std::string& fileName);
// Tests answer the file dialog here; nullptr restores the dialog.
using BrowseDatabaseHandler = bool (*)(std::string& fileName);
void SetBrowseDatabaseHandler(BrowseDatabaseHandler handler);

inline constexpr int32_t kDatabaseFolderEntry = 51;
inline constexpr int32_t kMsgBrowseDatabaseTitle = 4602;
inline constexpr int32_t kMsgBrowseDatabaseExt = 5023;
inline constexpr int32_t kMsgBrowseDatabaseFilter = 5024;

}  // namespace krvn
