#include "plotting/setup/pen_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string_view>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/ini_file.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/plot_settings.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "platform/paths.h"
#include "plotting/preview/krvn_printer.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_routines.h"
#include "commands/active_drawing.h"

namespace krvn {

int32_t PlotLastDensity = 0;

namespace {

constexpr const char* kHeaderSection = "Korvane Pen Assignment File";
PlotPenCache PenCache;

void ResetPlotPen() {
  PenCache = PlotPenCache();
  PlotLastDensity = 0;
}
KRVN_GLOBAL_RESET(&ResetPlotPen);

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string FilePart(const std::string& path) {
  const size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string ExtensionOf(const std::string& path) {
  const std::string part = FilePart(path);
  const size_t dot = part.rfind('.');
  return dot == std::string::npos ? std::string() : part.substr(dot);
}

std::string ShortestText(double v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0.25");
}

// Reads a pen-table file's booleans: "TRUE" in any case; empty or
// "DEFAULT" the default; anything else false.
bool IniBool(const TKVIniFile& ini, const char* section, const char* key, bool def) {
  return IniStrToBool(ini.ReadString(section, key, ""), def);
}

std::string PenSection(int32_t pen) { return "Pen " + std::to_string(pen); }
std::string ColourSection(int32_t colour) { return "Color " + std::to_string(colour); }

void ReportBadAssignment(const std::string& file, int32_t colour) {
  wrterr(msg_get(kMsgPenAssignmentBad) + FilePart(file) + ", " + ColourSection(colour), true);
}

// Every colour's pen of a file, checked before any is taken.
bool ReadAssignments(const TKVIniFile& ini, const std::string& file, std::array<std::string, kColourCount>& texts) {
  for (int32_t c = 1; c <= kColourCount; ++c) {
    std::string t = PenTextTrimmed(ini.ReadString(ColourSection(c), "Pen Assignment", "1"));
    int32_t v = 0;
    if (!ParsePenInteger(t, v)) {
      ReportBadAssignment(file, c);
      return false;
    }
    texts[static_cast<size_t>(c - 1)] = std::to_string(std::clamp(v, 0, 16));
  }
  return true;
}

int32_t ClampOrder(int32_t order) { return std::clamp(order, 0, 2); }

// Whether the sections are those the program's writer puts first in a new
// table, in its order (the head, every pen, then the colours from 1), and
// stop inside the colours: a table cut at a line end. A table made by hand
// names its own sections and rarely in that order.
bool StopsInsideWritersColours(const std::vector<std::string>& sections) {
  const size_t pens = static_cast<size_t>(kPenCount), colours = static_cast<size_t>(kColourCount);
  if (sections.size() <= 1 + pens || sections.size() >= 1 + pens + colours) return false;
  if (!SameTextIgnoringCase(sections[0], kHeaderSection)) return false;
  for (size_t i = 1; i < sections.size(); ++i) {
    const std::string want = i <= pens ? PenSection(static_cast<int32_t>(i))
                                       : ColourSection(static_cast<int32_t>(i - pens));
    if (!SameTextIgnoringCase(sections[i], want)) return false;
  }
  return true;
}

// Why a pen-assignment file cut short (a copy or a save that stopped) or
// damaged on disk cannot be read; empty when it can. Cut: sections of a
// whole table are missing, and either its last line stops without a line
// end, which the program's writer never leaves, or the file stops inside
// the colours the writer wrote. Damaged: a line no INI writer leaves (a
// control character, a line of neither section, key nor comment). Reading
// it would take default pens for the lost part.
std::string DamageOf(const std::string& file) {
  std::string bytes;
  if (platform::ReadWholeFile(file, bytes, 4 << 20) != 0 || bytes.empty()) return {};
  const bool ended = bytes.back() == '\n' || bytes.back() == '\r';
  // A last line without its line end is a cut's, judged below.
  const std::string_view lines =
      ended ? std::string_view(bytes) : std::string_view(bytes).substr(0, bytes.find_last_of("\r\n") + 1);
  if (const size_t line = lines.empty() ? 0 : IniDamagedLine(lines, false); line != 0)
    return msg_get(kMsgPenFileDamaged) + FilePart(file) + msg_get(kMsgPenFileDamagedLine) + std::to_string(line);
  const TKVIniFile ini(file);
  bool whole = true;
  for (int32_t p = 1; p <= kPenCount && whole; ++p) whole = ini.SectionExists(PenSection(p));
  for (int32_t c = 1; c <= kColourCount && whole; ++c) whole = ini.SectionExists(ColourSection(c));
  if (whole) return {};
  if (ended && !StopsInsideWritersColours(ini.ReadSections())) return {};
  return msg_get(kMsgPenFileCutShort) + FilePart(file);
}

// The refusal of such a file, reported; the file is left as it is.
bool RefusedAsDamaged(const std::string& file) {
  const std::string why = DamageOf(file);
  if (why.empty()) return false;
  wrterr(why, true);
  return true;
}

// A table whose header lost its version (a misspelt key is enough) is no
// line-based file either: converting it would put garbage over the user's
// table, and the conversion of a file already named as its result would
// replace its own source.
bool NeitherForm(const std::string& fileName, const std::string& target) {
  return SameTextIgnoringCase(target, fileName) || TKVIniFile(fileName).SectionExists(kHeaderSection);
}

std::string ConvertedName(const std::string& fileName) {
  const std::string ext = ExtensionOf(fileName);
  return fileName.substr(0, fileName.size() - ext.size()) + "." + msg_get(kMsgPenFileExt);
}

// The file of the table's pens as its INI text expects them: an existing
// file is copied and updated, so keys the program does not write stay.
bool WriteTableInto(const std::string& target, bool convertedOrder) {
  const std::string temp = target + ".tmp";
  platform::DeleteFile(temp);
  if (platform::FileExists(target) && platform::CopyFile(target, temp) != 0) return false;
  try {
    TKVIniFile ini(temp);
    ini.WriteString(kHeaderSection, "Version", "2.00");
    for (int32_t p = 1; p <= kPenCount; ++p) {
      const PenSettings& pen = *PenAt(p);
      const std::string s = PenSection(p);
      if (convertedOrder) {
        ini.WriteString(s, "Thickness", NormalizeThickness(pen.thickness));
        ini.WriteString(s, "Density", NormalizeDensity(pen.density));
        ini.WriteString(s, "Map To Color", BoolToIniStr(pen.mapped));
        ini.WriteString(s, "Mapped Color", ColorToString(pen.colour));
      } else {
        ini.WriteString(s, "Map To Color", BoolToIniStr(pen.mapped));
        if (pen.mapped) ini.WriteString(s, "Mapped Color", ColorToString(pen.colour));
        ini.WriteString(s, "Thickness", NormalizeThickness(pen.thickness));
        ini.WriteString(s, "Density", NormalizeDensity(pen.density));
      }
    }
    for (int32_t c = 1; c <= kColourCount; ++c)
      ini.WriteString(ColourSection(c), "Pen Assignment", AssignmentPenText(PenTable.lines[static_cast<size_t>(c - 1)]));
    ini.WriteInteger("Bitmaps and Fills", "Order", PenTable.order);
    ini.WriteString("Bitmaps and Fills", "Map Fill Colors", BoolToIniStr(PenTable.mapFillColors));
    ini.WriteString("General", "All Black", BoolToIniStr(!SavevarColourPrinting()));
  } catch (const EIniFileError&) {
    platform::DeleteFile(temp);
    return false;
  }
  if (platform::RenameFile(temp, target) != 0) {
    platform::DeleteFile(temp);
    return false;
  }
  return true;
}

void SetAllLines(const std::array<std::string, kColourCount>& texts) {
  for (int32_t c = 1; c <= kColourCount; ++c)
    PenTable.lines[static_cast<size_t>(c - 1)] = FormatAssignment(c, texts[static_cast<size_t>(c - 1)]);
}

void DefaultTable() {
  for (PenSettings& p : PenTable.pens) p = PenSettings();
  std::array<std::string, kColourCount> ones;
  ones.fill("1");
  SetAllLines(ones);
  PenTable.order = 0;
  PenTable.mapFillColors = false;
}

void BackupPens() { PenTable.backup = PenTable.pens; }

struct NamedColour {
  const char* name;
  uint32_t value;
};
constexpr NamedColour kNamedColours[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},   {"clPurple", 0x800080}, {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},    {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
};

}  // namespace

std::string DefaultPenTableName() { return msg_get(kMsgDefaultPenTable); }

std::string DefaultPenTableFault() {
  const std::string def = PathInFolder(PATH_PENTABLE, DefaultPenTableName());
  if (!platform::FileExists(def)) return {};
  if (IsOldPenFile(def) && NeitherForm(def, ConvertedName(def)))
    return msg_get(kMsgPenFileNeitherForm) + FilePart(def);
  return DamageOf(def);
}

// ---- fields -----------------------------------------------------------------------------

void GetPenThickness(int32_t pen, std::string& text) {
  const PenSettings* p = PenAt(pen);
  text = p ? p->thickness : "0.25";
}

void GetPenDensity(int32_t field, std::string& text) {
  const PenSettings* p = PenAt(field - kPenCount);
  text = p ? p->density : "100";
}

void GetPenColor(int32_t pen, bool& mapped, std::string& colourText) {
  const PenSettings* p = PenAt(pen);
  mapped = p && p->mapped;
  colourText = p ? ColorToString(p->colour) : "clBlack";
}

void SetPenThickness(int32_t pen, const std::string& text) {
  if (PenSettings* p = PenAt(pen)) p->thickness = NormalizeThickness(text);
}

void SetPenDensity(int32_t field, const std::string& text) {
  if (PenSettings* p = PenAt(field - kPenCount)) p->density = NormalizeDensity(text);
}

void SetPenColor(int32_t pen, bool mapped, const std::string& colourText) {
  PenSettings* p = PenAt(pen);
  if (!p) return;
  uint32_t c = 0;
  p->mapped = mapped;
  p->colour = StringToColor(colourText, c) ? c : 0;
}

std::string NormalizeThickness(const std::string& text) {
  double v = 0.25;
  if (!ParsePenReal(text, v)) v = 0.25;
  return ShortestText(v);
}

std::string NormalizeDensity(const std::string& text) {
  if (PenTextTrimmed(text).empty()) return "100";
  double v = 100;
  if (!ParsePenReal(text, v)) v = 100;
  const double r = std::clamp(std::nearbyint(std::clamp(v, -1e6, 1e6)), 0.0, 100.0);
  return std::to_string(static_cast<int32_t>(r));
}

std::string FormatAssignment(int32_t colour, const std::string& penText) {
  std::string name;
  ClrNameTrim(colour, false, name);
  name.resize(26, ' ');
  std::string pen = penText;
  if (pen.size() < 3) pen.insert(0, 3 - pen.size(), ' ');
  return name + " [" + pen + "]";
}

std::string AssignmentPenText(const std::string& line) {
  const size_t open = line.find('[');
  const size_t close = line.find(']', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || close == std::string::npos) return {};
  return PenTextTrimmed(line.substr(open + 1, close - open - 1));
}

int32_t ClampPenText(const std::string& text) {
  int32_t v = 0;
  if (!ParsePenInteger(text, v)) v = 1;
  return std::clamp(v, 0, 16);
}

uint8_t DensityOffset(uint8_t component, int32_t density) {
  const double room = 255 - component;
  return static_cast<uint8_t>(room - std::nearbyint(room * density / 100.0));
}

std::string ColorToString(uint32_t colour) {
  for (const NamedColour& n : kNamedColours)
    if (n.value == colour) return n.name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%08X", colour);
  return buf;
}

bool StringToColor(const std::string& text, uint32_t& colour) {
  const std::string t = PenTextTrimmed(text);
  for (const NamedColour& n : kNamedColours)
    if (Upper(t) == Upper(n.name)) {
      colour = n.value;
      return true;
    }
  int32_t v = 0;
  if (!IniTextToInteger(t, v)) return false;
  colour = static_cast<uint32_t>(v) & 0xFFFFFF;
  return true;
}

// ---- files ------------------------------------------------------------------------------

bool IsOldPenFile(const std::string& fileName) {
  if (ExtensionOf(fileName) == ".pen") return true;
  TKVIniFile ini(fileName);
  return !ini.ValueExists(kHeaderSection, "Version");
}

bool WritePenAssignmentFile(std::string& fileName, int32_t maxLength) {
  std::string target = ConvertedName(fileName);
  if (NeitherForm(fileName, target)) {
    wrterr(msg_get(kMsgPenFileNeitherForm) + FilePart(fileName), true);
    return false;
  }
  std::string bytes;
  if (platform::ReadWholeFile(fileName, bytes, 4 << 20) != 0) return false;
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }

  size_t at = 0;
  for (int32_t p = 1; p <= kPenCount; ++p) {
    PenSettings pen;
    const std::string line = at < lines.size() ? lines[at++] : std::string();
    const size_t semi = line.find(';');
    const std::string thick = line.size() > 2 ? line.substr(2, semi == std::string::npos ? std::string::npos : semi - 2)
                                              : std::string();
    pen.thickness = NormalizeThickness(thick);
    std::string density = "100";
    if (semi != std::string::npos && semi + 1 < line.size()) {
      const std::string rest = line.substr(semi + 1);
      if (rest.find('-') != std::string::npos) {
        pen.mapped = true;
        // The "-" marks the mapping; the density follows it.
        const std::string after = rest.substr(rest.find('-') + 1);
        const size_t colon = after.find(':');
        density = after.substr(0, colon);
        uint32_t c = 0;
        pen.colour = colon != std::string::npos && StringToColor(after.substr(colon + 1), c) ? c : 0;
      } else {
        density = rest;
      }
    }
    pen.density = NormalizeDensity(density);
    PenTable.pens[static_cast<size_t>(p - 1)] = pen;
  }
  std::array<std::string, kColourCount> texts;
  texts.fill("1");
  for (int32_t c = 1; c <= kColourCount && at < lines.size(); ++c) {
    const std::string t = AssignmentPenText(lines[at++]);
    texts[static_cast<size_t>(c - 1)] = std::to_string(ClampPenText(t));
  }
  SetAllLines(texts);
  PenTable.order = 1;
  if (at < lines.size()) {
    int32_t order = 1;
    if (ParsePenInteger(lines[at++], order)) PenTable.order = ClampOrder(order);
    PenTable.mapFillColors = false;
    if (at < lines.size()) {
      const std::string l = lines[at];
      const size_t eq = l.find('=');
      int32_t v = 0;
      if (eq != std::string::npos && Upper(PenTextTrimmed(l.substr(0, eq))) == "MAPFILLCOLORS" &&
          ParsePenInteger(l.substr(eq + 1), v))
        PenTable.mapFillColors = (v & 1) != 0;
    }
  }
  if (!WriteTableInto(target, true)) return false;
  if (maxLength > 0 && static_cast<int32_t>(target.size()) > maxLength) target.resize(static_cast<size_t>(maxLength));
  fileName = target;
  return true;
}

bool ReadPenAssignmentFile(const std::string& givenName) {
  std::string fileName = givenName;
  if (IsOldPenFile(fileName)) {
    if (!WritePenAssignmentFile(fileName, 255)) return false;
    pentable_attr_set(fileName);
  }
  if (RefusedAsDamaged(fileName)) return false;
  TKVIniFile ini(fileName);
  std::array<std::string, kColourCount> texts;
  if (!ReadAssignments(ini, fileName, texts)) return false;
  PenTable.loading = true;
  for (int32_t p = 1; p <= kPenCount; ++p) {
    const std::string s = PenSection(p);
    PenSettings& pen = PenTable.pens[static_cast<size_t>(p - 1)];
    pen.thickness = NormalizeThickness(ini.ReadString(s, "Thickness", "0.25"));
    pen.density = NormalizeDensity(ini.ReadString(s, "Density", "100"));
    pen.mapped = IniBool(ini, s.c_str(), "Map To Color", false);
    uint32_t c = 0;
    pen.colour = StringToColor(ini.ReadString(s, "Mapped Color", "clBlack"), c) ? c : 0;
  }
  SetAllLines(texts);
  PenTable.order = ClampOrder(ini.ReadInteger("Bitmaps and Fills", "Order", 1));
  PenTable.mapFillColors = IniBool(ini, "Bitmaps and Fills", "Map Fill Colors", false);
  SetSavevarColourPrinting(!IniBool(ini, "General", "All Black", false));
  PenTable.currentFile = FilePart(fileName);
  PenTable.loading = false;
  return true;
}

bool SavePenAssignmentFile(const std::string& fileName) {
  if (!WriteTableInto(fileName, false)) {
    wrterr("Unable to write to " + fileName, true);
    return false;
  }
  return true;
}

std::string LocatePenTable(const std::string& name) {
  const std::string n = name.empty() ? pentable_file_get() : name;
  if (!n.empty() && platform::FileExists(n)) return n;
  const std::string part = FilePart(n);
  if (!part.empty()) {
    std::string c = PathInFolder(PATH_PENTABLE, part);
    if (platform::FileExists(c)) return c;
    const std::string folder = DwgFolder();
    if (!folder.empty()) {
      c = PathJoinIfRel(folder, part);
      if (platform::FileExists(c)) return c;
    }
  }
  const std::string def = PathInFolder(PATH_PENTABLE, DefaultPenTableName());
  return platform::FileExists(def) ? def : std::string();
}

bool LoadColorAssignments(const std::string& fileName) {
  std::string file = LocatePenTable(fileName);
  if (file.empty()) return false;
  if (IsOldPenFile(file)) {
    if (!WritePenAssignmentFile(file, 255)) return false;
    pentable_attr_set(file);
  }
  if (RefusedAsDamaged(file)) return false;
  TKVIniFile ini(file);
  std::array<std::string, kColourCount> texts;
  if (!ReadAssignments(ini, file, texts)) return false;
  for (int32_t c = 0; c < kColourCount; ++c) ColorPens.pens[c] = std::stoi(texts[static_cast<size_t>(c)]);
  PenTable.order = ClampOrder(ini.ReadInteger("Bitmaps and Fills", "Order", 1));
  PenTable.mapFillColors = IniBool(ini, "Bitmaps and Fills", "Map Fill Colors", false);
  SetSavevarColourPrinting(!IniBool(ini, "General", "All Black", false));
  return true;
}

void LoadPenTable(const std::string& fileName) {
  PenTable.order = 0;
  std::string file = LocatePenTable(fileName);
  if (file.empty() || !ReadPenAssignmentFile(file)) {
    const std::string def = PathInFolder(PATH_PENTABLE, DefaultPenTableName());
    const bool exists = platform::FileExists(def);
    // The default table read once more only when it was not the one just
    // refused (the refusal is reported once).
    if (!exists || SameTextIgnoringCase(file, def) || !ReadPenAssignmentFile(def)) {
      DefaultTable();
      PenTable.currentFile = DefaultPenTableName();
      // Only where no file exists: a refused default table is the user's
      // pens, damaged, and stays as it is (its refusal said so).
      if (!exists) {
        GetPathFolder(PATH_PENTABLE, true);
        SavePenAssignmentFile(def);
      }
    }
  }
  BackupPens();
  PenTable.loading = false;
}

void RestorePenTable() {
  std::string file = PenTable.backupFile;
  if (file.empty() || !platform::FileExists(file)) file = PathInFolder(PATH_PENTABLE, DefaultPenTableName());
  if (platform::FileExists(file)) ReadPenAssignmentFile(file);
  PenTable.loading = true;
  PenTable.pens = PenTable.backup;
  SetSavevarColourPrinting(PenTable.backupColourPrinting);
  PenTable.loading = false;
}

bool AssignmentsFromLines() {
  ColorPenTableRecord pens{};
  for (int32_t c = 0; c < kColourCount; ++c) {
    int32_t v = 0;
    if (!ParsePenInteger(AssignmentPenText(PenTable.lines[static_cast<size_t>(c)]), v)) {
      ReportBadAssignment(PenTable.currentFile, c + 1);
      return false;
    }
    pens.pens[c] = std::clamp(v, 0, 16);
  }
  ColorPens = pens;
  return true;
}

// ---- printing ---------------------------------------------------------------------------

namespace {

uint32_t Densified(uint32_t rgb, int32_t density) {
  uint8_t r = 0, g = 0, b = 0;
  SplitRGB(rgb, r, g, b);
  const auto at = [density](uint8_t c) {
    return static_cast<uint32_t>(255 - std::nearbyint((255 - c) * density / 100.0));
  };
  uint32_t out = at(r) | (at(g) << 8) | (at(b) << 16);
  return out == 0xFFFFFF ? 0 : out;
}

}  // namespace

const PlotPenCache& PlotPen() { return PenCache; }

void SelectPlotPen(int32_t colour, int32_t lineWidth, const std::vector<int32_t>& dashes, int32_t patternLength) {
  const PenSettings* p = colour < 1000 ? PenAt(PenOf(colour)) : nullptr;
  double dots = PenThickness(p) * PrinterDotsPerMm;
  if (PrintSetup.checkPlotMode != 0) dots *= CheckPlotFactorInEffect;
  int32_t width = static_cast<int32_t>(std::nearbyint(dots)) + lineWidth - 1;
  int32_t density = PenDensity(p);
  if (density < 1) density = 0;

  const auto same = [&](uint32_t c) {
    return PenCache.valid && PenCache.colour == c && PenCache.width == width && PenCache.dashes == dashes &&
           PenCache.patternLength == patternLength;
  };
  const auto make = [&](uint32_t c) {
    ReleasePlotPen();
    PenCache = PlotPenCache{true, c, width < 0 ? 1 : width, dashes, patternLength};
    if (platform::DrawDevice* dc = KRVNPrinter().CurrentContext())
      dc->SetPen(c, PenCache.width, platform::PenCap::Round, dashes);
  };

  if (!SavevarColourPrinting()) {
    if (!same(0)) make(0);
    return;
  }
  bool mapped = false;
  uint32_t rgb = 0;
  if (colour >= 1000) {
    rgb = static_cast<uint32_t>(colour - 1000) & 0xFFFFFF;
    mapped = true;
    density = 100;
    width = 1;
  } else if (p && p->mapped) {
    rgb = p->colour;
    mapped = true;
  }
  if (!mapped) {
    uint8_t r = 0, g = 0, b = 0;
    KRVNPenToRGB(colour, r, g, b);
    rgb = r | (g << 8) | (b << 16);
  }
  const uint32_t pushed = Densified(PushPlotterRGB(rgb), density);
  if (density == PlotLastDensity && same(pushed)) return;
  make(pushed);
  PlotLastDensity = density;
}

uint32_t PlotFillColor(int32_t colour) {
  if (!SavevarColourPrinting()) return 0;
  if (colour >= 1000) return static_cast<uint32_t>(colour - 1000) & 0xFFFFFF;
  const PenSettings* p = PenAt(PenOf(colour));
  const int32_t d = std::max(0, PenDensity(p));
  uint32_t rgb = 0;
  if (PenTable.mapFillColors && p && p->mapped) {
    rgb = p->colour;
  } else {
    uint8_t r = 0, g = 0, b = 0;
    KRVNPenToRGB(colour, r, g, b);
    rgb = r | (g << 8) | (b << 16);
  }
  if (PenTable.mapFillColors) return Densified(rgb, d);
  return rgb == 0xFFFFFF ? 0 : rgb;
}

void ReleasePlotPen() { PenCache = PlotPenCache(); }

void ReleasePlotPenToNull() {
  // The device outlines a filled area only when asked to, so no pen needs
  // selecting for it.
  ReleasePlotPen();
}

}  // namespace krvn
