// Colour map, text sizes and switches of the DWG/DXF exchange.
#include "exchange/dwg/dxf_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>

#include "core/folders.h"
#include "exchange/dwg/export_settings.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/settings.h"
#include "exchange/dwg/dxf_group_reader.h"
#include "platform/paths.h"
#include "core/palette.h"
#include "style_tables/colours/aci_colours.h"
#include "style_tables/colours/colour_table.h"

namespace krvn::dxf {

namespace {

std::optional<bool>& DxfOptionsPaperSpace() {
  static std::optional<bool> value;
  return value;
}

std::string DxfOptionsTrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s;
}

}  // namespace

DxfColorMap& DxfColorMapCurrent() {
  static DxfColorMap map = [] {
    DxfColorMap m{};
    m[0] = 7;
    for (int i = 1; i < 256; ++i) m[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return m;
  }();
  return map;
}

namespace {

// Set by the import's map load: indexes take their standard colours.
bool& DxfOptionsStandardColours() {
  static bool on = false;
  return on;
}

}  // namespace

bool DxfColorMapLoad(bool forImport, bool useTable) {
  DxfColorMap& map = DxfColorMapCurrent();
  DxfOptionsStandardColours() = forImport && !useTable;
  map[0] = 7;
  if (!useTable) {
    for (int i = 1; i < 256; ++i) map[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return true;
  }
  ColourSide program{}, autocad{};
  AcadColorTableLoad(program, autocad);
  const ColourSide& side = forImport ? autocad : program;
  for (size_t i = 1; i < 256; ++i) {
    const int32_t mapped = side[i].mapped;
    map[i] = static_cast<uint8_t>(mapped >= 1 && mapped <= 255 ? mapped : static_cast<int32_t>(i));
  }
  const std::string path = ColourTableFilePath();
  if (!path.empty() && platform::FileExists(path)) {
    const TKVIniFile ini(path);
    const int32_t custom = ini.ReadInteger("Export", "D_Custom_Color", 7);
    map[0] = static_cast<uint8_t>(custom >= 0 && custom <= 255 ? custom : 7);
  }
  return true;
}

int32_t DxfMapColour(const DxfColorMap& map, int32_t colour) {
  if (colour < 0 || colour > 255) return map[0];
  return map[static_cast<size_t>(colour)];
}

int32_t DxfImportColour(int32_t colour) {
  if (colour >= kTrueColorBase) return colour;
  const DxfColorMap& map = DxfColorMapCurrent();
  if (!DxfOptionsStandardColours()) return DxfMapColour(map, colour);
  if (colour < 1 || colour > 255) colour = map[0];
  if (colour < 1 || colour > 255) colour = 7;
  if (colour == 7) return 7;
  const TPaletteEntry& e = Palette[static_cast<size_t>(colour)];
  const uint32_t standard = AciStandardColour(colour);
  const uint32_t entry = uint32_t(e.red) | (uint32_t(e.green) << 8) | (uint32_t(e.blue) << 16);
  if (entry == standard) return colour;
  return RGBtoKRVNRGB(standard);
}

int32_t DxfWeightFromLineWeight(int32_t lineWeight) {
  if (lineWeight <= 25) return 1;
  if (lineWeight >= 50 && lineWeight <= 211) {
    // The weight whose export is the nearest lineweight, the thinner one
    // where two lie as near: every weight the export writes comes back.
    int32_t best = 2;
    for (int32_t w = 3; w <= 9; ++w)
      if (std::abs(ExportLineWeightOf(w) - lineWeight) < std::abs(ExportLineWeightOf(best) - lineWeight)) best = w;
    return best;
  }
  const int32_t pixels = static_cast<int32_t>(std::lround(std::min(lineWeight, 10000) / 25.0));
  return lineWeight > 211 ? std::clamp(pixels, 9, 255) : pixels;
}

int32_t DxfExportTrueColour(int32_t colour) {
  if (colour < kTrueColorBase || colour - kTrueColorBase > 0xFFFFFF) return -1;
  const auto v = static_cast<uint32_t>(colour - kTrueColorBase);
  return static_cast<int32_t>(((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu));
}

int32_t DxfExportColour(int32_t colour) {
  const int32_t rgb = DxfExportTrueColour(colour);
  if (rgb >= 0) return AciNearestIndex(static_cast<uint32_t>(rgb));
  return DxfMapColour(DxfColorMapCurrent(), colour);
}

bool DxfIncludePaperSpace() {
  std::optional<bool>& v = DxfOptionsPaperSpace();
  if (!v) v = Read_Ini_Bool(kDxfSection, "PROCESS_PAPERSPACE", false);
  return *v;
}

void DxfSetIncludePaperSpace(bool on) { DxfOptionsPaperSpace() = on; }

namespace {

DxfStartSwitches& DxfOptionsStartSwitches() {
  static DxfStartSwitches switches;
  return switches;
}

}  // namespace

const DxfStartSwitches& DxfImportStartSwitches() { return DxfOptionsStartSwitches(); }

void DxfReadStartSwitches() {
  DxfStartSwitches& s = DxfOptionsStartSwitches();
  s.validate = Read_Ini_Bool(kDxfSection, "Validate Entities On Import", true);
  s.zeroLinesAsDots = Read_Ini_Bool(kDxfSection, "Treat Zero-Length Lines As Dots", true);
  DxfOptionsPaperSpace() = Read_Ini_Bool(kDxfSection, "PROCESS_PAPERSPACE", false);
}

double DxfTextSizeLookup(std::string_view table, std::string_view fontUpper, double& widthFactor) {
  widthFactor = 1.0;
  std::istringstream in{std::string(table)};
  std::string line;
  if (!std::getline(in, line)) return 1.0;
  int64_t count = 0;
  if (!DxfParseInt(line, count) || count <= 0) return 1.0;
  // The entries follow as comment lines, a name line and a numbers line;
  // the count bounds the walk, and so does the text's end.
  for (int64_t entry = 0; entry < count; ++entry) {
    std::string name;
    while (std::getline(in, line)) {
      if (!line.empty() && line[0] == ';') continue;
      name = DxfOptionsTrimRight(line);
      break;
    }
    std::string numbers;
    if (!std::getline(in, numbers)) return 1.0;
    if (name.size() > 80) name.resize(80);
    if (fontUpper.size() > 80 || name != fontUpper) continue;
    std::istringstream nums(numbers);
    std::string percentText, widthText;
    nums >> percentText >> widthText;
    double percent = 100, width = 1;
    if (!DxfParseDouble(percentText, percent)) percent = 100;
    if (!widthText.empty() && (!DxfParseDouble(widthText, width) || width == 0)) width = 1;
    widthFactor = width;
    return percent / 100.0;
  }
  return 1.0;
}

namespace {

// The text-size table as a run read it.
struct DxfTextSizeState {
  int runs = 0;
  bool read = false;
  bool opened = false;
  bool adjust = false;
  std::string table;
  std::map<std::string, std::pair<double, double>> byFont;  // upper-case font -> size factor, width factor
};

DxfTextSizeState& DxfTextSizes() {
  static DxfTextSizeState state;
  return state;
}

}  // namespace

DxfTextSizeRun::DxfTextSizeRun() { ++DxfTextSizes().runs; }

DxfTextSizeRun::~DxfTextSizeRun() {
  DxfTextSizeState& st = DxfTextSizes();
  if (--st.runs == 0) st = DxfTextSizeState{};
}

double DxfTextSizeAdjust(const std::string& fontName, bool forImport, double& widthFactor, double height) {
  DxfTextSizeState& st = DxfTextSizes();
  DxfTextSizeState once;
  DxfTextSizeState& use = st.runs > 0 ? st : once;
  if (!use.read) {
    const std::string path = PathInFolder(PATH_FONT, msg_get(kMsgDxfTextSizeTable));
    use.opened = platform::ReadWholeFile(path, use.table, 1 << 20) == 0;
    use.adjust = Read_Ini_Bool(kDxfSection, "Adjust Text Sizing", false);
    use.read = true;
  }
  if (use.opened && use.adjust) {
    std::string upper = fontName;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto it = use.byFont.find(upper);
    if (it == use.byFont.end()) {
      double w = 1;
      const double factor = DxfTextSizeLookup(use.table, upper, w);
      it = use.byFont.emplace(upper, std::make_pair(factor, w)).first;
    }
    const double s = it->second.first, w = it->second.second;
    if (forImport) {
      widthFactor *= w;
      if (s != 0) height /= s;
    } else {
      height *= s;
      widthFactor = widthFactor == 0 ? w : w / widthFactor;
    }
    return height;
  }
  if (widthFactor == 0) widthFactor = 1.0;
  if (!forImport) widthFactor = 1.0 / widthFactor;
  return height;
}

std::string DxfStrFromBuf(const char* buffer, int32_t maxIndex) {
  if (!buffer || maxIndex < 0) return {};
  const size_t limit = static_cast<size_t>(maxIndex) + 1;
  size_t n = 0;
  while (n < limit && buffer[n] != '\0') ++n;
  return std::string(buffer, n);
}

}  // namespace krvn::dxf
