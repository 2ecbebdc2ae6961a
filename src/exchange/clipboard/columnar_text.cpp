#include "exchange/clipboard/columnar_text.h"

#include <algorithm>

#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "text/paragraph/para_text.h"

namespace krvn {

namespace {

// A cell of only these characters (blanks around it aside) is a number.
bool IsNumberCell(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const size_t last = text.find_last_not_of(' ');
  for (size_t i = first; i <= last; ++i) {
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || c == '$' || c == '%' || c == ',' || c == '-' || c == '.')) return false;
  }
  return true;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

TColumnarText::TColumnarText(int32_t font, int32_t alignment, double size, double aspect)
    : font_(font), size_(size), aspect_(aspect), alignment_(alignment) {
  gap_ = Measure("MM");
}

double TColumnarText::Measure(const std::string& text) const {
  if (text.empty()) return 0;
  return txt_width(text, font_, size_, aspect_, 1.0);
}

TColumnarText TColumnarText::CreateFromLines(const std::vector<std::string>& lines, int32_t alignment,
                                             int32_t font, double size, double aspect) {
  TColumnarText t(font, alignment, size, aspect);
  for (size_t r = 0; r < lines.size(); ++r) {
    const int32_t row = static_cast<int32_t>(r);
    // An empty line keeps its row.
    t.SetCell(row, 0, std::string());
    int32_t column = 0;
    std::string cell;
    const std::string& line = lines[r];
    for (size_t i = 0; i <= line.size(); ++i) {
      if (i < line.size() && line[i] != t.separator_) {
        cell += line[i];
        continue;
      }
      t.SetCell(row, column++, TrimRight(CleanTextLine(cell)));
      cell.clear();
    }
  }
  return t;
}

TColumnarText TColumnarText::CreateFromEntities(ModeRecord& mode) {
  TColumnarText t(0, kColumnsLeft, 1.0, 1.0);
  lgl_addr a;
  EntRecord e;
  int32_t row = 0;
  for (ent_first(a, mode); ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (e.kind == kEntText) {
      t.SetCell(row++, 0, e.text.text.str());
    } else if (e.kind == kEntPlainText) {
      // One row per line, leaving out lines that begin with a carriage
      // return.
      const TKVRTFText* obj = ParaTextOf(e);
      if (!obj) continue;
      const std::string& text = obj->GetText();
      size_t at = 0;
      while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] != '\r') t.SetCell(row++, 0, line);
        at = end + 1;
      }
    }
  }
  return t;
}

int32_t TColumnarText::CellCount(int32_t row) const {
  if (row < 0 || row >= RowCount()) return 0;
  return static_cast<int32_t>(rows_[static_cast<size_t>(row)].size());
}

void TColumnarText::SetCell(int32_t row, int32_t column, const std::string& text) {
  if (row < 0 || column < 0) return;
  if (rows_.size() <= static_cast<size_t>(row)) rows_.resize(static_cast<size_t>(row) + 1);
  std::vector<std::string>& cells = rows_[static_cast<size_t>(row)];
  if (cells.size() <= static_cast<size_t>(column)) cells.resize(static_cast<size_t>(column) + 1);
  cells[static_cast<size_t>(column)] = text;
  if (columns_.size() <= static_cast<size_t>(column)) columns_.resize(static_cast<size_t>(column) + 1);
  TColumndata& c = columns_[static_cast<size_t>(column)];
  c.width = std::max(c.width, Measure(text));
  if (autoLayout_) Layout();
}

void TColumnarText::Layout() {
  double left = 0;
  for (TColumndata& c : columns_) {
    c.left = left;
    c.right = left + c.width;
    left = c.right + gap_;
  }
}

std::string TColumnarText::GetCell(int32_t row, int32_t column) const {
  if (column < 0 || column >= CellCount(row)) return std::string();
  return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

double TColumnarText::CellX(int32_t row, int32_t column) const {
  if (column < 0 || column >= ColumnCount()) return 0;
  const TColumndata& c = columns_[static_cast<size_t>(column)];
  const std::string cell = GetCell(row, column);
  if (alignment_ == kColumnsNumbersRight && IsNumberCell(cell)) return c.right - Measure(cell);
  return c.left;
}

std::string CleanTextLine(std::string line) {
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return line;
}

void WrapLines(std::vector<std::string>& lines, int32_t length) {
  if (length < 5 || length > 254) return;
  const size_t L = static_cast<size_t>(length);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string& line = lines[i];
    if (line.size() <= L) continue;
    // Positions are 1-based: search L + 1 down to 6 for a blank.
    size_t cut = std::string::npos;
    for (size_t pos = L + 1; pos >= 6; --pos)
      if (line[pos - 1] == ' ') {
        cut = pos - 1;
        break;
      }
    std::string rest;
    if (cut != std::string::npos) {
      rest = line.substr(cut + 1);
      line.erase(cut);
    } else {
      rest = line.substr(L);
      line.erase(L);
    }
    rest.erase(0, rest.find_first_not_of(' ') == std::string::npos ? rest.size() : rest.find_first_not_of(' '));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(rest));
  }
}

void TextLinesOfSelection(ModeRecord& mode, std::vector<std::string>& lines) {
  const TColumnarText t = TColumnarText::CreateFromEntities(mode);
  for (int32_t r = 0; r < t.RowCount(); ++r) {
    std::string line;
    for (int32_t c = 0; c < t.CellCount(r); ++c) {
      if (c > 0) line += t.Separator();
      line += t.GetCell(r, c);
    }
    lines.push_back(std::move(line));
  }
}

}  // namespace krvn
