// Template files: a text file naming one symbol file per cell of a grid of
// columns by rows, with the template's own field definitions in front of
// the cells. This unit reads such files with every count and length bounded,
// rewrites them only through a scratch file renamed over the template (the
// old template survives any failed write), and maps points of the template
// area to cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/symbol_table.h"

namespace krvn {

inline constexpr int32_t kMsgTemplateSignature = 18;  // data: line 1 of every template
inline constexpr int32_t kMsgScratchExt = 72;         // data: the scratch file's extension
inline constexpr int32_t kMsgTemplateExt = 376;       // data
inline constexpr int32_t kMsgTemplateBadSignature = 1475;
inline constexpr int32_t kMsgTemplateNoCell = 382;
inline constexpr int32_t kMsgFolderWriteProtected = 2482;
inline constexpr int32_t kMsgTemplateDamaged = 6590;

// The characters of a line kept by a reader; the signature is compared on
// at most the first kTemplateSignatureWidth of them.
inline constexpr size_t kTemplateLineWidth = 255;
inline constexpr size_t kTemplateSignatureWidth = 80;
// Bounds a damaged or hostile file cannot pass: grid sides, field lines,
// entries.
inline constexpr int32_t kTemplateMaxSide = 1000;
inline constexpr int32_t kTemplateMaxFields = 1000;
inline constexpr int32_t kTemplateMaxEntries = 100000;

struct TemplateWindowStateRecord {
  uint8_t shown;
  uint8_t cursorInTemplate;
  int32_t columns;
  int32_t rows;
};
extern TemplateWindowStateRecord TemplateWindowState;

// The current template of the template commands and the folder its file
// request starts in: session settings, emptied whenever a drawing starts.
extern std::string TemplateFileName;
extern std::string TemplatePath;

// The template area in drawing units.
struct TemplateArea {
  double left, right, bottom, top;
};

// A template file as read, every line cut to kTemplateLineWidth.
struct TemplateContents {
  std::string signature;
  std::string freeLine;
  int32_t columns = 0;
  int32_t rows = 0;
  // The lines between the row count and the separator, as stored.
  std::vector<std::string> fieldLines;
  std::vector<std::string> entries;
};

// Splits text into lines at CR, LF or CR LF, each cut to the line width.
std::vector<std::string> TemplateLines(const std::string& text);

// Reads a template file. 0, a Windows file code, or kMsgTemplateBadSignature
// when line 1 is not the signature, or kMsgTemplateDamaged when a count is
// out of its bounds, the separator is missing, or there are more entries
// than kTemplateMaxEntries.
int32_t ReadTemplateFile(const std::string& path, TemplateContents& out);
// Writes the contents in full (CR LF line ends) to the scratch file, then
// renames the scratch over the template; 0 or a Windows file code. A failed
// write or rename leaves the template as it was and no scratch behind.
int32_t WriteTemplateFile(const std::string& path, const TemplateContents& contents);
// The columns and rows lines as stored, for the header reader.
int32_t ReadTemplateHeader(const std::string& path, TemplateWindowStateRecord& state);

// path without its extension, followed by the scratch extension.
std::string TemplateScratchName(const std::string& path);
// Whether the folder of path takes a new file: false only for access
// denied (Windows codes 5 and 65).
bool FolderWritable(const std::string& path);

// Entry of one cell split at its first "|": the drawn symbol and the one
// picking yields (the same name when there is no "|").
void SplitTemplateEntry(const std::string& entry, std::string& first, std::string& second);
// The same with both names resolved to symbol files (FindSymbolFile); the
// entry is rebuilt from the resolved names ("first|second", or the one name
// without "|"). found: the first name resolved. False for an empty entry.
bool SplitTemplateEntry(std::string& entry, std::string& first, std::string& second, bool& found);
bool BlankTemplateEntry(const std::string& entry);

enum class TemplateRemoveResult { Removed, EmptyCell, Failed };
// Removes the entry of one cell; every later entry moves up one cell. An
// empty entry, or a cell past the entries, removes nothing.
TemplateRemoveResult TemplateRemoveEntry(const std::string& path, int32_t cell, std::string& removed,
                                         int32_t& error);
// Sets the grid; false (file untouched) for unchanged sides, sides below 1
// or above kTemplateMaxSide, or a file that cannot be read or written.
bool TemplateSetGrid(const std::string& path, int32_t columns, int32_t rows);

// The cell under a point, −1 left of the area or past the grid's cells.
int32_t TemplateCellAt(double x, double y, const TemplateArea& area, int32_t columns, int32_t rows);
// A new template's grid for a template area of that many pixels: three
// columns and as many rows as keep the cells about square, halves rounded
// to even.
void TemplateNewGrid(int32_t widthPx, int32_t heightPx, int32_t& columns, int32_t& rows);

// ---- making symbols into a template ----

// Appends a symbol file as the template's last entry (scratch file renamed
// over the template): the part of the upper-cased name from the raw symbol
// folder setting on, or the whole name. cell is the new entry's cell.
// False, the template unchanged, when it cannot be read or written.
bool TemplateAddEntry(const std::string& templatePath, const std::string& symbolFile, int32_t& cell);

// One field a template gives its symbols: type 0 integer ("#"), 1 real
// ("$"), 2 text (any other first character).
struct TemplateField {
  std::string name;
  int32_t type = 2;
};
// Field number: 1 to 6 the program's own (messages 1182 on), from 7 the
// template's field lines up to an empty one or one beginning with "*".
// False when there is none left; number advances past the field given.
bool TemplateNextField(int32_t& number, const std::vector<std::string>& fieldLines, TemplateField& out);
// Links the field to the definition as an attribute of its type with an
// empty value (the name cut to 12 characters) and writes the definition.
bool TemplateFieldAttach(SymRec& sym, const TemplateField& field);

// A folder name made ready for use ("\" appended unless it ends in "\",
// blank or ":"; a name beginning with a blank is empty): 1 when the folder
// exists, 3 when it does not.
int32_t FolderCheck(std::string& name);
// Makes the folder; true when made (the name gets its "\").
bool TemplateMakeFolder(std::string& name);
// The name with its trailing number counted up ("CHAIR9" gives "CHAIR10",
// "A09" gives "A10"); a name without one gets "1".
std::string TemplateNameCountUp(const std::string& name);

}  // namespace krvn

namespace krvn {

// Labels of the template window's cells by cell number; a list grows on
// demand with empty entries.
extern std::vector<std::string> TemplateCellTexts;
void SetCellText(int32_t cell, const std::string& text);
// Up to 255 characters; empty beyond the end of the list or for a negative
// cell.
std::string GetCellText(int32_t cell, const std::vector<std::string>& list);

}  // namespace krvn
