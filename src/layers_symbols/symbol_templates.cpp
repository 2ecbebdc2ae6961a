#include "layers_symbols/symbol_templates.h"

#include "layers_symbols/symbol_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/folders.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "core/text_helpers.h"
#include "database/attributes.h"
#include "platform/paths.h"

namespace krvn {

TemplateWindowStateRecord TemplateWindowState{};
std::string TemplateFileName;
std::string TemplatePath;

namespace {

// A template beyond this size is no template a user wrote.
constexpr int64_t kMaxTemplateBytes = 64 * 1024 * 1024;

// The integer of a count line: digits only after optional blanks and sign,
// else nothing (the caller reports the file damaged).
bool ParseCount(const std::string& line, int32_t& out) {
  const std::string t = TrimBlanks(line);
  if (t.empty() || t.size() > 9) return false;
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return false;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  out = static_cast<int32_t>(std::strtol(t.c_str(), nullptr, 10));
  return true;
}

int32_t ReadLines(const std::string& path, std::vector<std::string>& lines) {
  std::string text;
  if (const int rc = platform::ReadWholeFile(path, text, kMaxTemplateBytes); rc != 0) return rc;
  lines = TemplateLines(text);
  return 0;
}

}  // namespace

std::vector<std::string> TemplateLines(const std::string& text) { return SplitTextLines(text, kTemplateLineWidth); }

int32_t ReadTemplateFile(const std::string& path, TemplateContents& out) {
  out = TemplateContents{};
  std::vector<std::string> lines;
  if (const int32_t rc = ReadLines(path, lines); rc != 0) return rc;
  if (lines.empty() || lines[0].substr(0, kTemplateSignatureWidth) != msg_get(kMsgTemplateSignature))
    return kMsgTemplateBadSignature;
  if (lines.size() < 4 || !ParseCount(lines[2], out.columns) || !ParseCount(lines[3], out.rows) ||
      out.columns < 1 || out.rows < 1 || out.columns > kTemplateMaxSide || out.rows > kTemplateMaxSide)
    return kMsgTemplateDamaged;
  out.signature = lines[0];
  out.freeLine = lines[1];
  size_t i = 4;
  for (; i < lines.size() && (lines[i].empty() || lines[i][0] != '*'); ++i) {
    if (out.fieldLines.size() >= static_cast<size_t>(kTemplateMaxFields)) return kMsgTemplateDamaged;
    out.fieldLines.push_back(lines[i]);
  }
  if (i == lines.size()) return kMsgTemplateDamaged;
  if (lines.size() - i - 1 > static_cast<size_t>(kTemplateMaxEntries)) return kMsgTemplateDamaged;
  out.entries.assign(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, lines.end());
  return 0;
}

int32_t WriteTemplateFile(const std::string& path, const TemplateContents& c) {
  std::string text;
  auto line = [&](const std::string& s) { text += s.substr(0, kTemplateLineWidth) + "\r\n"; };
  line(c.signature);
  line(c.freeLine);
  line(std::to_string(c.columns));
  line(std::to_string(c.rows));
  for (const std::string& f : c.fieldLines) line(f);
  line("*");
  for (const std::string& e : c.entries) line(e);
  // The template is replaced only by the rename: until then the old one
  // stands whole, whatever fails.
  const std::string scratch = TemplateScratchName(path);
  if (const int rc = platform::WriteWholeFile(scratch, text); rc != 0) {
    platform::DeleteFile(scratch);
    return rc;
  }
  if (const int rc = platform::RenameFile(scratch, path); rc != 0) {
    platform::DeleteFile(scratch);
    return rc;
  }
  return 0;
}

int32_t ReadTemplateHeader(const std::string& path, TemplateWindowStateRecord& state) {
  TemplateContents c;
  const int32_t rc = ReadTemplateFile(path, c);
  if (rc != 0) return rc;
  state.columns = c.columns;
  state.rows = c.rows;
  return 0;
}

std::string TemplateScratchName(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  const size_t dot = path.find_last_of('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? path.substr(0, dot) : path) + msg_get(kMsgScratchExt);
}

bool FolderWritable(const std::string& path) {
  const std::string scratch = TemplateScratchName(path);
  // A scratch left by an earlier run is not ours to remove unless we made it.
  if (platform::PathExists(scratch)) return !platform::IsReadOnly(scratch);
  const int rc = platform::WriteWholeFile(scratch, "");
  if (rc == 0) {
    platform::DeleteFile(scratch);
    return true;
  }
  return rc != 5 && rc != 65;
}

void SplitTemplateEntry(const std::string& entry, std::string& first, std::string& second) {
  const size_t bar = entry.find('|');
  first = TrimBlanks(entry.substr(0, bar));
  second = bar == std::string::npos ? first : TrimBlanks(entry.substr(bar + 1));
}

bool SplitTemplateEntry(std::string& entry, std::string& first, std::string& second, bool& found) {
  found = false;
  if (entry.empty()) return false;
  const bool pair = entry.find('|') != std::string::npos;
  SplitTemplateEntry(static_cast<const std::string&>(entry), first, second);
  found = FindSymbolFile(first, true);
  if (pair) {
    FindSymbolFile(second, true);
    entry = first + "|" + second;
  } else {
    second = first;
    entry = first;
  }
  return true;
}

bool BlankTemplateEntry(const std::string& entry) { return TrimBlanks(entry).empty(); }

TemplateRemoveResult TemplateRemoveEntry(const std::string& path, int32_t cell, std::string& removed,
                                         int32_t& error) {
  error = 0;
  TemplateContents c;
  if ((error = ReadTemplateFile(path, c)) != 0) return TemplateRemoveResult::Failed;
  if (cell < 0 || static_cast<size_t>(cell) >= c.entries.size() ||
      BlankTemplateEntry(c.entries[static_cast<size_t>(cell)]))
    return TemplateRemoveResult::EmptyCell;
  removed = c.entries[static_cast<size_t>(cell)];
  c.entries.erase(c.entries.begin() + cell);
  if ((error = WriteTemplateFile(path, c)) != 0) return TemplateRemoveResult::Failed;
  return TemplateRemoveResult::Removed;
}

bool TemplateSetGrid(const std::string& path, int32_t columns, int32_t rows) {
  if (columns < 1 || rows < 1 || columns > kTemplateMaxSide || rows > kTemplateMaxSide) return false;
  TemplateContents c;
  if (ReadTemplateFile(path, c) != 0) return false;
  if (c.columns == columns && c.rows == rows) return false;
  c.columns = columns;
  c.rows = rows;
  if (WriteTemplateFile(path, c) != 0) return false;
  TemplateWindowState.columns = columns;
  TemplateWindowState.rows = rows;
  return true;
}

int32_t TemplateCellAt(double x, double y, const TemplateArea& area, int32_t columns, int32_t rows) {
  if (!(x > area.left) || columns < 1 || rows < 1) return -1;
  const double w = (area.right - area.left) / columns;
  const double h = (area.top - area.bottom) / rows;
  if (!(w > 0) || !(h > 0)) return -1;
  const double col = std::floor((x - area.left) / w);
  const double rowUp = std::floor((y - area.bottom) / h);
  // A point past the grid's last column or row is no cell.
  if (!(col >= 0 && col < columns) || !(rowUp >= 0 && rowUp < rows)) return -1;
  return static_cast<int32_t>(col) + columns * (rows - static_cast<int32_t>(rowUp) - 1);
}

void TemplateNewGrid(int32_t widthPx, int32_t heightPx, int32_t& columns, int32_t& rows) {
  columns = 3;
  rows = widthPx > 0 ? static_cast<int32_t>(std::nearbyint(3.0 * heightPx / widthPx)) : 1;
  if (rows < 1) rows = 1;
  if (rows > kTemplateMaxSide) rows = kTemplateMaxSide;
}

}  // namespace krvn

namespace krvn {

std::vector<std::string> TemplateCellTexts;

namespace {
// The window state is cleared whenever a drawing starts; the test reset
// does the same.
KRVN_GLOBAL_RESET([] {
  TemplateWindowState = TemplateWindowStateRecord{};
  TemplateCellTexts.clear();
  TemplateFileName.clear();
  TemplatePath.clear();
});
}  // namespace

void SetCellText(int32_t cell, const std::string& text) {
  // A cell far past any grid is a caller's fault, not a reason to grow the
  // list without end.
  if (cell < 0 || cell >= kTemplateMaxSide * kTemplateMaxSide) return;
  if (static_cast<size_t>(cell) >= TemplateCellTexts.size()) TemplateCellTexts.resize(static_cast<size_t>(cell) + 1);
  TemplateCellTexts[static_cast<size_t>(cell)] = text.substr(0, kTemplateLineWidth);
}

std::string GetCellText(int32_t cell, const std::vector<std::string>& list) {
  if (cell < 0 || static_cast<size_t>(cell) >= list.size()) return {};
  return list[static_cast<size_t>(cell)].substr(0, kTemplateLineWidth);
}

// ---- making symbols into a template ---------------------------------------------------------

bool TemplateAddEntry(const std::string& templatePath, const std::string& symbolFile, int32_t& cell) {
  cell = -1;
  std::string text;
  if (platform::ReadWholeFile(templatePath, text, 64 << 20) != 0) return false;
  const std::vector<std::string> lines = TemplateLines(text);
  int32_t after = -1;
  std::string out;
  for (const std::string& l : lines) {
    out += l + "\r\n";
    if (after >= 0) ++after;
    else if (!l.empty() && l[0] == '*') after = 0;
  }
  const std::string upper = AnsiUpperCase(symbolFile);
  const std::string key = AnsiUpperCase(ReadPathKey(PATH_SYMBOL));
  const size_t at = key.empty() ? std::string::npos : upper.find(key);
  const std::string entry = at != std::string::npos && at > 0 ? upper.substr(at) : upper;
  out += entry.substr(0, kTemplateLineWidth) + "\r\n";
  // The scratch file is complete before it replaces the template.
  const std::string scratch = TemplateScratchName(templatePath);
  if (platform::WriteWholeFile(scratch, out) != 0 || platform::RenameFile(scratch, templatePath) != 0) {
    platform::DeleteFile(scratch);
    return false;
  }
  cell = std::max(after, 0);
  return true;
}

bool TemplateNextField(int32_t& number, const std::vector<std::string>& fieldLines, TemplateField& out) {
  std::string line;
  if (number < 1) number = 1;
  if (number <= 6) {
    line = msg_get(1181 + number);
  } else {
    const size_t i = static_cast<size_t>(std::max(number, 7) - 7);
    if (i >= fieldLines.size()) return false;
    line = fieldLines[i];
  }
  if (number <= 6 && line.empty()) {
    // The program's fields stop at the first missing one; the template's
    // own follow from field 7.
    number = 7;
    return TemplateNextField(number, fieldLines, out);
  }
  if (number >= 7 && (line.empty() || line[0] == '*')) return false;
  out.type = line[0] == '$' ? 1 : line[0] == '#' ? 0 : 2;
  out.name = line.substr(1);
  ++number;
  return true;
}

bool TemplateFieldAttach(SymRec& sym, const TemplateField& field) {
  AtrRecord a;
  atr_init(a, field.type == 0 ? kAtrInteger : field.type == 1 ? kAtrReal : kAtrString);
  SetAtrName(a, field.name.substr(0, 12));
  if (!atr_link2sym(a, sym)) return false;
  sym_update(sym);
  return true;
}

int32_t FolderCheck(std::string& name) {
  if (!name.empty() && name[0] == ' ') name.clear();
  if (!name.empty() && name.back() != '\\' && name.back() != ' ' && name.back() != ':') name += '\\';
  return !name.empty() && platform::FolderExists(name) ? 1 : 3;
}

bool TemplateMakeFolder(std::string& name) {
  std::string n = name;
  if (!n.empty() && n.back() == '\\') n.pop_back();
  if (n.empty()) return false;
  const int32_t rc = platform::MakeFolder(n);
  if (rc != 0 && rc != 5) return false;
  if (n.back() != ' ' && n.back() != ':') n += '\\';
  name = n;
  return true;
}

std::string TemplateNameCountUp(const std::string& name) {
  size_t start = name.size();
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  if (start == name.size()) return name + "1";
  std::string digits = name.substr(start);
  size_t i = digits.size();
  while (i > 0) {
    if (digits[i - 1] != '9') {
      ++digits[i - 1];
      break;
    }
    digits[i - 1] = '0';
    --i;
  }
  if (i == 0) digits.insert(digits.begin(), '1');
  return name.substr(0, start) + digits;
}

}  // namespace krvn
