// Workbooks shown in drawings: a workbook is converted into a drawing of its
// own, one table of text and grid lines per sheet, the sheets stacked
// downwards, on a text layer and a grid layer named after the workbook. The
// drawing is then shown as an external reference.
//
// The workbook itself comes from a reader (XlsWorkbookReader); the program
// reads the binary .xls form. A workbook in the zipped .xlsx form is refused
// with a message that says so.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database/layers.h"

namespace krvn {

class TfFileCrunch;

inline constexpr int32_t kMsgXlsTextLayer = -1561;
inline constexpr int32_t kMsgXlsGridLayer = -1560;
inline constexpr int32_t kMsgXlsxRefused = 13721;
inline constexpr int32_t kMsgXlsUnreadable = 13722;

// What a reader gives: fonts (font 0 the default), formats naming a font
// (1-based; 0 or out of range is font 0), and per sheet its rows of cells.
struct XlsFont {
  std::string name;
  double size = 10;  // points; may be negative
  bool bold = false;
  bool italic = false;
  bool underline = false;
  uint32_t colour = 0;  // 0x00BBGGRR
};
struct XlsCell {
  int32_t column = 0;   // 0-based
  std::string text;     // lines separated by LF
  int32_t format = -1;  // index into the format list; -1 none
  int32_t align = 0;    // 1 right, 2 centred, anything else left
};
struct XlsRow {
  std::vector<XlsCell> cells;
};
struct XlsSheet {
  std::string name;
  int32_t columns = 0;
  std::vector<XlsRow> rows;
};
struct XlsWorkbook {
  int32_t version = 0;  // non-zero when the file was recognised
  std::vector<XlsFont> fonts;
  std::vector<int32_t> formatFonts;
  std::vector<XlsSheet> sheets;
};

// Reads the workbook at path; false with the message number to show.
using XlsWorkbookReader = std::function<bool(const std::string& path, XlsWorkbook& out, int32_t& message)>;
XlsWorkbookReader& WorkbookReader();
// The built-in reader of binary .xls workbooks.
bool ReadXlsWorkbook(const std::string& path, XlsWorkbook& out, int32_t& message);

// The two layer names: the workbook's title and the layer's message.
std::string XlsTextLayerName(const std::string& path);
std::string XlsGridLayerName(const std::string& path);

// One sheet as text entities and grid lines below y (which moves down by the
// table and the gap between sheets). A sheet with neither rows nor columns
// gives nothing and leaves y.
void XlsSheetToEntities(TfFileCrunch& writer, const XlsWorkbook& book, int32_t sheet, double& y,
                        LyrRecord& textLayer, LyrRecord& gridLayer);
// The workbook as a drawing file; false, with nothing written, when it
// cannot be read, has no sheets or its layers cannot be made.
bool XlsToDrawing(const std::string& workbookPath, const std::string& drawingPath);

// Measures a line of text in drawing units at the given size (tests may
// replace it; the default counts the font's advance widths).
using XlsTextMeasure = std::function<double(const std::string& font, const std::string& line, double size)>;
XlsTextMeasure& XlsMeasure();

}  // namespace krvn
