#include "files/xls_convert.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/palette.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "files/drawing_names.h"
#include "files/file_crunch.h"
#include "fonts/ttf_fonts.h"

namespace krvn {

namespace {

constexpr double kGap = 8;
constexpr double kMinColumn = 16;
constexpr double kSheetGap = 384;  // one foot
constexpr uint32_t kGridRGB = 0x00C0C0C0;
// The most rows and columns a sheet of a workbook can have.
constexpr size_t kMaxRows = 65536;
constexpr int32_t kMaxColumns = 16384;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (char ch : text) {
    if (ch == '\r') continue;
    if (ch == '\n') {
      out.push_back(line);
      line.clear();
    } else {
      line += ch;
    }
  }
  out.push_back(line);
  return out;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An entity onto a layer of the writer's target (the layer record follows
// and is stored).
void Put(TfFileCrunch& writer, EntRecord& e, LyrRecord& layer) {
  e.space = AddrSpaceIdOf(writer.Target());
  lgl_addr addr;
  int32_t count = layer.entcount;
  lgl_addr first = layer.entfirst, last = layer.entlast;
  EntExtents ext{layer.extmin, layer.extmax};
  // The entity's own properties, as every copy between drawings writes it.
  EntProps props;
  VoidOwnerProps(props, e);
  if (!WriteNewEntity(writer.Target(), e, props, layer.addr, addr, count, nullptr, &ext, true, last, first, true))
    return;
  layer.entfirst = first;
  layer.entlast = last;
  layer.entcount = count;
  layer.extmin = ext.min;
  layer.extmax = ext.max;
  WriteLayerRecord(layer, true);
}

void GridLine(TfFileCrunch& writer, LyrRecord& layer, double x1, double y1, double x2, double y2) {
  EntRecord e;
  ent_init(e, kEntLine);
  e.color = ColorToPaletteIndex(kGridRGB, false);
  e.line.p1 = {x1, y1, 0};
  e.line.p2 = {x2, y2, 0};
  Put(writer, e, layer);
}

const XlsFont& FontOf(const XlsWorkbook& book, int32_t n) {
  static const XlsFont kDefault;
  if (n >= 0 && n < static_cast<int32_t>(book.fonts.size())) return book.fonts[static_cast<size_t>(n)];
  return book.fonts.empty() ? kDefault : book.fonts.front();
}

struct Measured {
  const XlsCell* cell = nullptr;
  double size = 0;
  double width = 0;
  double height = 0;
  int32_t font = 0;
};

}  // namespace

XlsWorkbookReader& WorkbookReader() {
  static XlsWorkbookReader reader = &ReadXlsWorkbook;
  return reader;
}

XlsTextMeasure& XlsMeasure() {
  static XlsTextMeasure measure = [](const std::string& font, const std::string& line, double size) {
    const double w = ttf_text_width(font, line, size, 1.0, 1.0);
    // A font this system lacks is measured as a typical proportional one.
    return w > 0 ? w : 0.6 * size * static_cast<double>(line.size());
  };
  return measure;
}

std::string XlsTextLayerName(const std::string& path) { return FileTitleOf(path) + msg_get(kMsgXlsTextLayer); }
std::string XlsGridLayerName(const std::string& path) { return FileTitleOf(path) + msg_get(kMsgXlsGridLayer); }

void XlsSheetToEntities(TfFileCrunch& writer, const XlsWorkbook& book, int32_t sheetIndex, double& y,
                        LyrRecord& textLayer, LyrRecord& gridLayer) {
  if (sheetIndex < 0 || sheetIndex >= static_cast<int32_t>(book.sheets.size()) || !writer.Target()) return;
  const XlsSheet& sheet = book.sheets[static_cast<size_t>(sheetIndex)];
  // The columns the reader says, widened to the cells it gives; rows and
  // columns bounded so that a damaged count cannot ask for a huge table.
  int32_t columns = std::clamp(sheet.columns, 0, kMaxColumns);
  const int32_t rows = static_cast<int32_t>(std::min<size_t>(sheet.rows.size(), kMaxRows));
  for (int32_t i = 0; i < rows; ++i)
    for (const XlsCell& c : sheet.rows[static_cast<size_t>(i)].cells)
      if (c.column >= 0 && c.column < kMaxColumns) columns = std::max(columns, c.column + 1);
  // A sheet without rows or without columns has no table to draw: its
  // lines would have no length.
  if (rows == 0 || columns == 0) return;

  const double defaultSize = std::fabs(FontOf(book, 0).size) * 32;
  std::vector<Measured> rowHead(static_cast<size_t>(rows));
  std::vector<Measured> colHead(static_cast<size_t>(columns));
  // Only the cells there are are measured: a sheet of a few cells far out
  // costs those cells, not its rows times its columns.
  std::vector<std::vector<std::pair<int32_t, Measured>>> cells(static_cast<size_t>(rows));
  for (Measured& c : colHead) c.width = kMinColumn;
  for (int32_t i = 0; i < rows; ++i) {
    Measured& head = rowHead[static_cast<size_t>(i)];
    head.size = head.height = defaultSize;
    auto& row = cells[static_cast<size_t>(i)];
    for (const XlsCell& cell : sheet.rows[static_cast<size_t>(i)].cells) {
      // Cells without a valid format are left out.
      if (cell.column < 0 || cell.column >= columns || cell.format < 0 ||
          cell.format >= static_cast<int32_t>(book.formatFonts.size()))
        continue;
      Measured m;
      m.cell = &cell;
      m.font = book.formatFonts[static_cast<size_t>(cell.format)] - 1;
      if (m.font < 0 || m.font >= static_cast<int32_t>(book.fonts.size())) m.font = 0;
      const XlsFont& font = FontOf(book, m.font);
      m.size = std::fabs(font.size) * 32;
      const std::vector<std::string> lines = Lines(cell.text);
      m.height = std::max(m.size, m.size * static_cast<double>(lines.size()));
      for (const std::string& line : lines) m.width = std::max(m.width, XlsMeasure()(font.name, line, m.size));
      if (m.height > head.height) {
        head.height = m.height;
        head.size = m.size;
        head.font = m.font;
      }
      Measured& col = colHead[static_cast<size_t>(cell.column)];
      if (m.width > col.width) {
        col.width = m.width;
        col.font = m.font;
      }
      row.emplace_back(cell.column, m);
    }
    // Left to right; a column given twice keeps its last cell.
    std::stable_sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t k = row.size(); k-- > 1;)
      if (row[k - 1].first == row[k].first) row.erase(row.begin() + static_cast<std::ptrdiff_t>(k - 1));
  }
  // Each column's left edge (before its gap) and the table's width.
  std::vector<double> left(static_cast<size_t>(columns));
  double width = 0;
  for (int32_t j = 0; j < columns; ++j) {
    left[static_cast<size_t>(j)] = width;
    width += kGap + colHead[static_cast<size_t>(j)].width + kGap;
  }

  const double y0 = y;
  for (int32_t i = 0; i < rows; ++i) {
    const double rowHeight = rowHead[static_cast<size_t>(i)].height;
    y -= rowHeight;
    for (const auto& [column, m] : cells[static_cast<size_t>(i)]) {
      const double x = left[static_cast<size_t>(column)] + kGap;
      const double colWidth = colHead[static_cast<size_t>(column)].width;
      const XlsFont& font = FontOf(book, m.font);
      const std::vector<std::string> lines = Lines(m.cell->text);
      for (size_t k = 0; k < lines.size(); ++k) {
        EntRecord e;
        ent_init(e, kEntText);
        double tx = x + m.size * 0.25;
        uint8_t just = 0;
        if (m.cell->align == 1) {
          tx = x + colWidth - m.size * 0.25;
          just = 2;
        } else if (m.cell->align == 2) {
          tx = x + colWidth / 2;
          just = 1;
        }
        // The lines lie one below the other from the row's top; a single
        // line as high as its row sits a quarter size above its edge.
        const double ty = y + rowHeight - static_cast<double>(k + 1) * m.size + m.size * 0.25;
        e.text.p1 = {tx, ty, 0};
        e.text.p2 = {tx, ty, 0};
        e.text.halign = just;
        e.text.size = m.size * 0.5;
        e.text.angle = 0;
        e.text.slant = font.italic ? std::numbers::pi / 6 : 0.0;
        e.text.underline = font.underline ? 1 : 0;
        e.text.font.set(font.name.substr(0, 80));
        e.text.text.set(lines[k]);
        if (font.bold) e.weight = 3;
        e.color = ColorToPaletteIndex(font.colour, false);
        Put(writer, e, textLayer);
      }
    }
    GridLine(writer, gridLayer, width, y, 0, y);
  }
  GridLine(writer, gridLayer, width, y0, 0, y0);
  GridLine(writer, gridLayer, 0, y, 0, y0);
  for (int32_t j = 0; j < columns; ++j) {
    const double xx = left[static_cast<size_t>(j)] + kGap + colHead[static_cast<size_t>(j)].width + kGap;
    GridLine(writer, gridLayer, xx, y, xx, y0);
  }
  y -= kSheetGap;
}

bool XlsToDrawing(const std::string& workbookPath, const std::string& drawingPath) {
  const std::string ext = Lower(workbookPath.size() >= 5 ? workbookPath.substr(workbookPath.size() - 5) : workbookPath);
  if (ext == ".xlsx" || ext == ".xlsm") {
    wrterri(kMsgXlsxRefused, true);
    return false;
  }
  XlsWorkbook book;
  int32_t message = 0;
  bool read = false;
  try {
    read = WorkbookReader() && WorkbookReader()(workbookPath, book, message);
  } catch (...) {
    read = false;
  }
  if (!read || book.version == 0 || book.sheets.empty()) {
    wrterri(message ? message : kMsgXlsUnreadable, true);
    return false;
  }
  bool ok = false;
  int32_t token = 0;
  UndoBeginNested(GetCurrentUndoBuf(), token);
  try {
    TfFileCrunch writer;
    lgl_addr text, grid;
    ok = writer.CreateTarget(true) && writer.NewTargetLayer(XlsTextLayerName(workbookPath), text) &&
         writer.NewTargetLayer(XlsGridLayerName(workbookPath), grid);
    double y = 0;
    for (int32_t s = 0; ok && s < static_cast<int32_t>(book.sheets.size()); ++s) {
      LyrRecord t, g;
      ok = writer.ReadTargetLayer(text, t) && writer.ReadTargetLayer(grid, g);
      if (ok) XlsSheetToEntities(writer, book, s, y, t, g);
    }
    // Each layer's last entity closes its group, as every copy does.
    for (lgl_addr a : {text, grid}) {
      LyrRecord l;
      if (ok && writer.ReadTargetLayer(a, l) && !isnil(l.entlast)) ent_setgrpendin(writer.Target(), l.entlast, true);
    }
    ok = ok && writer.FinishTarget(drawingPath, false, 0, false);
  } catch (...) {
    ok = false;
  }
  UndoEndNested(GetCurrentUndoBuf(), token);
  return ok;
}

}  // namespace krvn
