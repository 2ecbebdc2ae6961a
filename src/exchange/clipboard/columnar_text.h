// Text as a table: lines split at tabs into cells whose columns are lined
// up by measuring every cell in a font, so that tabular text (from a file,
// from the clipboard, or the texts of a selection) keeps its columns when
// it is placed as text entities or put on the clipboard as lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/iteration_modes.h"

namespace krvn {

// Alignment modes of the table.
inline constexpr int32_t kColumnsLeft = 0;
inline constexpr int32_t kColumnsNumbersRight = 4;

struct TColumndata {
  double width = 0;  // the widest cell
  double left = 0;
  double right = 0;
};

class TColumnarText {
 public:
  TColumnarText(int32_t font, int32_t alignment, double size, double aspect);
  static TColumnarText CreateFromLines(const std::vector<std::string>& lines, int32_t alignment, int32_t font,
                                       double size, double aspect);
  // One single-cell row per text of the mode's entities.
  static TColumnarText CreateFromEntities(ModeRecord& mode);

  void SetCell(int32_t row, int32_t column, const std::string& text);
  int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
  int32_t ColumnCount() const { return static_cast<int32_t>(columns_.size()); }
  int32_t CellCount(int32_t row) const;
  std::string GetCell(int32_t row, int32_t column) const;
  // The cell's left edge; numbers right-aligned in their column in mode 4.
  double CellX(int32_t row, int32_t column) const;
  const TColumndata& Column(int32_t column) const { return columns_[static_cast<size_t>(column)]; }
  double Gap() const { return gap_; }
  char Separator() const { return separator_; }

 private:
  double Measure(const std::string& text) const;
  void Layout();

  int32_t font_;
  double size_;
  double aspect_;
  int32_t alignment_;
  char separator_ = '\t';
  double gap_ = 0;
  bool autoLayout_ = true;
  std::vector<std::vector<std::string>> rows_;
  std::vector<TColumndata> columns_;
};

// Every character below 32 becomes a blank.
std::string CleanTextLine(std::string line);
// Lines longer than length are broken at the last blank at or before
// length + 1 (down to position 6), else cut hard; the rest goes on the
// next line. Only lengths 5 to 254 wrap.
void WrapLines(std::vector<std::string>& lines, int32_t length);
// The texts of the mode's entities, one line per row of the table.
void TextLinesOfSelection(ModeRecord& mode, std::vector<std::string>& lines);

}  // namespace krvn
