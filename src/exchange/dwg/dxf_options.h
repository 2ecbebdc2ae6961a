// Switches and small services that the DWG/DXF import and export share: the
// colour map between the program's colour numbers and the other format's
// colour indexes, the text-size adjustment table and the string helper for
// the reader's fixed name buffers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace krvn::dxf {

inline constexpr const char* kDxfSection = "DXF_DWG";
inline constexpr int32_t kMsgDxfTextSizeTable = 2099;

// The map's byte 0 is the custom colour; bytes 1..255 give each source
// colour its target colour.
using DxfColorMap = std::array<uint8_t, 256>;

// The map of the running import or export.
DxfColorMap& DxfColorMapCurrent();

// Without the table the identity with custom colour 7; with it the
// translation tables of the current palette (the import side for an import)
// and the custom colour of the colour-table file. Always true.
bool DxfColorMapLoad(bool forImport, bool useTable);

// A colour through the map. Numbers outside 0..255 have no entry and take
// the custom colour (byte 0) rather than reading past the map.
int32_t DxfMapColour(const DxfColorMap& map, int32_t colour);

// A delivered colour as the import stores it. A true colour stays itself.
// With the colour table, an index goes through the map. Without it (the
// default) an index shows its standard colour: index 7, the foreground,
// stays pen 7, which the palette turns to the colour that contrasts with
// the canvas; an index whose palette entry already holds its standard
// colour keeps its number (so it is written back as it came and plots by
// its pen); any other becomes the true colour of its standard RGB. By
// block and out-of-range numbers take the custom colour first.
int32_t DxfImportColour(int32_t colour);

// A drawing's colour as the export writes its index: a palette number
// through the map; a true colour (an imported index's standard colour
// among them) as the index of the same colour, the lowest where two share
// it, else the nearest. The true colour itself is DxfExportTrueColour's.
int32_t DxfExportColour(int32_t colour);
// The group 420 value (0x00RRGGBB) of a true colour; -1 for any other.
int32_t DxfExportTrueColour(int32_t colour);

// Line weights. The program's weight is the line's width in pixels on
// screen (1 the thin line); the format's are hundredths of a millimetre,
// a quarter millimetre to the pixel: up to 0.25 mm (and by block, the
// default) is 1. The way back is the export's (ExportLineWeightOf), and
// each lineweight it writes gives its weight again.
int32_t DxfWeightFromLineWeight(int32_t lineWeight);

// "PROCESS_PAPERSPACE", read once when first asked; the import dialog's box
// changes it for the rest of the run without writing it back.
bool DxfIncludePaperSpace();
void DxfSetIncludePaperSpace(bool on);

// The import switches read once at program start: "Validate Entities On
// Import" and "Treat Zero-Length Lines As Dots" (both on until read), with
// "PROCESS_PAPERSPACE".
struct DxfStartSwitches {
  bool validate = true;
  bool zeroLinesAsDots = true;
};
const DxfStartSwitches& DxfImportStartSwitches();
void DxfReadStartSwitches();

// The size factor of an upper-cased font name in the text of a text-size
// table, with the entry's width factor; 1.0 and 1.0 without a match.
double DxfTextSizeLookup(std::string_view table, std::string_view fontUpper, double& widthFactor);

// The height after the text-size table (see the import and export sides in
// the code); the width factor is adjusted in place.
double DxfTextSizeAdjust(const std::string& fontName, bool forImport, double& widthFactor, double height);

// While one lives (an export or an import), the text-size table's file and
// the "Adjust Text Sizing" switch are read once, on the first text, and each
// font's entry is looked up once: the run reads them for every text
// otherwise. Runs nest; the outermost one ends the reading.
class DxfTextSizeRun {
 public:
  DxfTextSizeRun();
  ~DxfTextSizeRun();
  DxfTextSizeRun(const DxfTextSizeRun&) = delete;
  DxfTextSizeRun& operator=(const DxfTextSizeRun&) = delete;
};

// A string from a zero-terminated buffer of at most maxIndex + 1
// characters; a negative maxIndex gives "".
std::string DxfStrFromBuf(const char* buffer, int32_t maxIndex);

}  // namespace krvn::dxf
