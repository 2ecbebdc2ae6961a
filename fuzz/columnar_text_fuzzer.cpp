// Columnar text: tabular text (a file or the clipboard's) split at tabs and
// lined up in columns measured in a font.
//
// Input: the text whole, lines ending in CR LF, LF or CR.
// Seeds: a table of words and numbers, ragged rows and empty cells.
//
// Checks: no text crashes, over-reads or hangs the layout, in either
// alignment; there is a row for every line; every column's width and every
// cell's place are finite, and no cell starts left of its column.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "exchange/clipboard/columnar_text.h"
#include "fuzz_support.h"
#include "fonts/font_cache.h"

using namespace krvn;
using namespace krvn::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    Seed("table.txt", "Item\tQty\tPrice\r\nBolt\t12\t0.25\r\nWasher\t150\t-1,5\r\n");
    Seed("ragged.txt", "a\n\tb\t\t\nlong cell text\t1e5\n\n1\t2\t3\t4\t5\n");
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size() && lines.size() < 2000; ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  const int32_t font = GetFontIndex(SavevarFontName(), 0);
  for (const int32_t alignment : {kColumnsLeft, kColumnsNumbersRight}) {
    const TColumnarText t = TColumnarText::CreateFromLines(lines, alignment, font, 10.0, 1.0);
    Check(t.RowCount() == static_cast<int32_t>(lines.size()), "a line without its row");
    for (int32_t c = 0; c < t.ColumnCount(); ++c)
      Check(std::isfinite(t.Column(c).width) && t.Column(c).width >= 0, "a column without a finite width");
    for (int32_t r = 0; r < t.RowCount(); ++r)
      for (int32_t c = 0; c < t.CellCount(r) && c < t.ColumnCount(); ++c) {
        const double x = t.CellX(r, c);
        Check(std::isfinite(x) && x >= t.Column(c).left - 1e-6 * (1 + std::abs(t.Column(c).left)),
              "a cell left of its column");
      }
  }
  return 0;
}
