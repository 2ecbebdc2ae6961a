#include "core/math_constants.h"
#include "database/drawing_init.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

#include "core/bits_dates.h"
#include "core/folders.h"
#include "core/snap_settings.h"
#include "core/ini_file.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "core/numbers.h"
#include "core/text_files.h"
#include "database/address_space.h"
#include "database/layers.h"
#include "database/settings_defaults.h"
#include "database/views.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "fonts/default_fonts.h"

namespace krvn {

namespace {


// The program's default vector font before the font cache has named it.
constexpr const char* kDefaultFontName = "romans";
// The article file's name without its extension.
constexpr const char* kArticleFilePrefix = "KRVN";
// Default style names when the INI file names none.
constexpr int32_t kMsgDefaultWallStyle = 4734;
constexpr int32_t kMsgDefaultDoorStyle = 4735;
constexpr int32_t kMsgDefaultWindowStyle = 4736;

// ---- Support lists -----------------------------------------------------------

// Degrees to text and back as a single-precision value shows with seven
// significant digits and at most six decimals.
double RoundDegrees(float degrees) {
  const double d = degrees;
  if (!std::isfinite(d)) return d;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific, 6);
  const std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
  const size_t e = sci.find('e');
  int exponent = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  const int decimals = std::min(6, 6 - exponent);
  if (decimals >= 0) r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, decimals);
  double out = 0.0;
  std::from_chars(buf, r.ptr, out);
  return out;
}

// One line of a list file without its line end; false at the end of the
// file. A last line without its line end still counts.
bool ReadListLine(TFileCtlRec& f, std::string& line) {
  if (f_eof(f)) return false;
  line.clear();
  f_rdstrn(f, line, kShortMax, kShortMax);
  if (f.status != 0) return f.status == kFileEnd && !line.empty();
  f_rdln(f);
  return true;
}

// Only this exact line ends a list: a value of -1 is written in another
// form, so that a list may hold it.
constexpr std::string_view kListEndLine = "-1";

// The value of a line; false when it holds no finite number.
bool ListLineValue(std::string_view line, double& v) {
  const std::string t = TrimBlanks(std::string(line));
  return !t.empty() && !strtorl(t, v) && std::isfinite(v);
}

int32_t OpenListFile(TFileCtlRec& f, const std::string& name) {
  const int32_t status = f_openfile(f, name, 1, 0, true);
  if (status != 0) {
    f_close(f);
    return status;
  }
  f_rdln(f);  // the first line is a comment
  if (f.status == kFileEnd) f.status = 0;
  return 0;
}

std::string ListValueText(double v) {
  std::string t = FormatGeneral15(v);
  std::replace(t.begin(), t.end(), ',', '.');
  if (t == kListEndLine) t += ".0";
  return t;
}

bool LoadList(ValueListRecord& list, int32_t msgNo, int32_t maxEntries, bool keepEndMark, bool angles) {
  const std::string name = GetPathFolder(PATH_DEFAULTS, false) + msg_get(msgNo);
  const int32_t status = ReadValueListFile(name, maxEntries, keepEndMark, angles, false, list);
  if (status > 0) wrtioerr(status, name);
  return status == 0;
}

}  // namespace

int32_t ReadValueListFile(const std::string& name, int32_t maxEntries, bool keepEndMark, bool angles, bool strict,
                          ValueListRecord& list) {
  TFileCtlRec f;
  if (const int32_t status = OpenListFile(f, name); status != 0) return status;
  if (f_eof(f)) return f_close(f) == 0 ? 0 : kFileEnd;  // a comment alone changes nothing
  ValueListRecord read = list;
  read.count = 0;
  maxEntries = std::clamp(maxEntries, 0, kValueListEntries);
  std::string line;
  while (read.count < maxEntries && ReadListLine(f, line)) {
    if (!keepEndMark && TrimBlanks(line) == kListEndLine) break;
    double v = 0.0;
    if (!ListLineValue(line, v)) {
      if (!strict) break;
      f_close(f);
      return kFileNoReal;
    }
    if (angles) {
      const float piSingle = static_cast<float>(kPi);
      const float degrees = static_cast<float>(v * 180.0 / static_cast<double>(piSingle));
      v = RoundDegrees(degrees) * kPi / 180.0;
    }
    read.values[read.count] = v;
    ++read.count;
  }
  f_close(f);
  list = read;
  return 0;
}

int32_t ReadScaleListFile(const std::string& name, bool strict, SavevarRecord& savevar, ScaleTableRecord& table) {
  TFileCtlRec f;
  if (const int32_t status = OpenListFile(f, name); status != 0) return status;
  if (f_eof(f)) return f_close(f) == 0 ? 0 : kFileEnd;  // a comment alone changes nothing
  ScaleTableRecord read = table;
  int32_t count = 0;
  std::string line;
  while (count < kScaleEntries && ReadListLine(f, line)) {
    if (TrimBlanks(line) == kListEndLine) break;
    double scale = 0.0;
    const bool readable = ListLineValue(line, scale) && (!strict || scale > 1e-12);
    if (!readable && !strict) break;
    if (!readable) {
      f_close(f);
      return kFileNoReal;
    }
    // A last scale without its name line counts with a blank name.
    std::string entryName;
    const bool named = ReadListLine(f, entryName);
    ++count;
    scale_setentry(read, count, scale / 12.0);
    SetScaleEntryName(read, count, named ? entryName : std::string());
    if (!named) break;
  }
  f_close(f);
  for (int32_t n = count + 1; n <= kScaleEntries; ++n) {
    read.factors[n - 1] = 0.0;
    read.paperFactors[n - 1] = 1.0;
  }
  table = read;
  savevar.Set<int32_t>(kSavevarScaleCount, count);
  return 0;
}

int32_t WriteValueListFile(const std::string& name, const ValueListRecord& list) {
  std::string text = "0\r\n";
  const int32_t n = std::clamp(list.count, 0, kValueListEntries);
  for (int32_t i = 0; i < n; ++i) text += ListValueText(list.values[i]) + "\r\n";
  text += std::string(kListEndLine) + "\r\n";
  const int err = platform::ReplaceFile(platform::ToNativePath(name), text);
  return err == 0 ? 0 : platform::WinErrorFromErrno(err);
}

int32_t WriteScaleListFile(const std::string& name, const SavevarRecord& savevar, const ScaleTableRecord& table) {
  std::string text = "0\r\n";
  const int32_t n = std::clamp(savevar.Get<int32_t>(kSavevarScaleCount), 0, kScaleEntries);
  for (int32_t i = 0; i < n; ++i) {
    const double paper = table.paperFactors[i];
    text += ListValueText(32.0 / paper * 12.0) + "\r\n";
    text += std::string(table.names[i], kScaleNameWidth) + "\r\n";
  }
  text += std::string(kListEndLine) + "\r\n";
  const int err = platform::ReplaceFile(platform::ToNativePath(name), text);
  return err == 0 ? 0 : platform::WinErrorFromErrno(err);
}

namespace {

// ---- Neighbouring defaults ---------------------------------------------------------

// The default wall, door or window style of the INI file, as the name of the
// style in a drawing (no folder, no extension).
std::string DefaultStyleName(const char* key, int32_t fallbackMsg) {
  std::string name = TrimBlanks(Read_Ini_String("Custom Settings", key));
  if (name.empty()) name = msg_get(fallbackMsg);
  const size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

void SetSessionStrings() {
  SetSavevarText3648("steel");
  SetSavevarText3904(SavevarText3648());
  const std::string setPrefix = msg_get(kMsgSelSetName);
  for (int32_t n = 0; n < 8; ++n) {
    std::string name = setPrefix + std::to_string(n + 1);
    strpad(name, kSelSetNameWidth, kSelSetNameWidth, ' ');
    SetSavevarSelSetName(n, name);
  }
  SetSavevarFontName(DefaultFonts.vectorFont.empty() ? kDefaultFontName : DefaultFonts.vectorFont);
  SetSavevarFontName2(SavevarFontName());
  SetSavevarFontName3(SavevarFontName());
  SetSavevarText4852("");
  SetSavevarSymbolFolderPath(GetPathFolder(PATH_SYMBOL, false));
  SetSavevarText5025("---");
  SetSavevarArticleKey(kArticleFilePrefix);
  SetSavevarText7046("");
}

void ReadPdfImageSettings() {
  const std::string resolution = Read_Ini_String("PDF", "Default Image Resolution");
  int32_t dpi = 0;
  if (!resolution.empty() && IniTextToInteger(resolution, dpi) && dpi != 0) {
    if (dpi % 100 == 0 && dpi >= 100 && dpi <= 600) {
      SetSavevarPdfImageResolutionCode(static_cast<uint8_t>(dpi / 100));
    } else {
      SetSavevarPdfImageResolution(std::clamp<int32_t>(dpi, 72, 1200));
      SetSavevarPdfImageResolutionCode(0);
    }
  }
  static constexpr const char* kTypes[] = {"BMP", "GIF", "JPG", "PNG", "TIF"};
  const std::string type = Read_Ini_String("PDF", "Default Image Type");
  for (uint8_t i = 0; i < 5; ++i)
    if (SameTextIgnoringCase(type, kTypes[i])) SetSavevarPdfImageType(static_cast<uint8_t>(i + 1));
}

}  // namespace

// ---- Loaders -----------------------------------------------------------------------------

bool LoadScaleList(SavevarRecord& savevar, ScaleTableRecord& table, int32_t msgNo) {
  const std::string name = GetPathFolder(PATH_DEFAULTS, false) + msg_get(msgNo);
  const int32_t status = ReadScaleListFile(name, false, savevar, table);
  if (status > 0) wrtioerr(status, name);
  return status == 0;
}

bool LoadValueList1(ValueListRecord& list) { return LoadList(list, kMsgValueList1File, 17, false, true); }
bool LoadValueList2(ValueListRecord& list) { return LoadList(list, kMsgValueList2File, 18, false, false); }
bool LoadValueList3(ValueListRecord& list) { return LoadList(list, kMsgValueList3File, 18, true, false); }

// ---- Defaults --------------------------------------------------------------------------------

void ObjEntDefaultsInit(ObjEntDefaultsRecord& rec, SavevarRecord& savevar, int32_t version) {
  if (version < 120000) {
    savevar.Set<lgl_addr>(1825, NilAddr());
    savevar.Set<uint8_t>(1814, 1);
    savevar.Set<uint8_t>(1843, 1);
    savevar.Set<uint8_t>(1844, 1);
    savevar.Set<uint8_t>(1888, 0);
    savevar.SetShortString(kSavevarWallStyle, kSavevarWallStyleWidth,
                           DefaultStyleName("Default Wall Type", kMsgDefaultWallStyle));
    savevar.SetShortString(kSavevarDoorStyle, kSavevarDoorStyleWidth,
                           DefaultStyleName("Default Door Type", kMsgDefaultDoorStyle));
    savevar.SetShortString(kSavevarWindowStyle, kSavevarWindowStyleWidth,
                           DefaultStyleName("Default Window Type", kMsgDefaultWindowStyle));
  }
  rec.styleChain = NilAddr();
  static constexpr uint8_t kFlags[9] = {1, 0, 0, 1, 0, 8, 0, 1, 1};
  std::memcpy(rec.flags, kFlags, sizeof kFlags);
  KnockOutRecord knockOut;
  InitKnockOut(knockOut);
  rec.knockOut = knockOut;
  rec.length = 32.0;
  rec.scale = 1.0;
  rec.option = 0;
  rec.value = 0.0;
  EntProps props;
  entprops_init(props);
  rec.props = props;
  rec.angle = kPi / 180.0;
  rec.lastOption = 1;
}

bool SvInitDefaults() {
  SvApplyDefaults(Sv, Savevar);
  Savevar.Set<uint8_t>(541, 1);
  // Slots that are not made here must never keep the addresses of the
  // drawing that was active before: they point into another address space.
  for (int32_t mode = 0; mode <= 3; ++mode) SetSvViewSlotAddr(mode, NilAddr());
  SetSvFifthView(NilAddr());

  bool made = true;
  ViewRecord v;
  // Each slot is the view of its own view mode.
  for (int32_t mode = 0; mode <= 3 && made; ++mode) {
    SetSvViewMode(mode);
    made = view_newslot(v);
    if (made) SetSvViewSlotAddr(mode, v.addr);
  }
  SetSvViewMode(0);
  if (made && view_newslot(v)) SetSvFifthView(v.addr);
  SetSvViewMode(0);
  return made;
}

int32_t InitDrawingState(bool loadSupport) {
  // 1. Support lists; a failure leaves the later tables as they were.
  if (loadSupport) {
    if (!LoadScaleList(Savevar, ScaleTable, kMsgScaleListFile)) return 1;
    if (!LoadValueList1(ValueList1)) return 2;
    if (!LoadValueList2(ValueList2)) return 3;
    if (!LoadValueList3(ValueList3)) return 4;
  }

  // 2. The new drawing has no layer chain yet.
  TKVAddrSpace* space = ActiveAddrSpace();
  if (space) {
    setnil(space->firstLayer);
    setnil(space->lastLayer);
  }

  // 3. The erase layer: a layer outside the chain; nothing else is set when
  // it cannot be made.
  lgl_addr erase;
  if (!space || !lyr_init(erase)) return 5;
  EraseLayer = erase;

  // 4. The window shows entry 10, centred on the origin.
  ScaleTable.currentIndex = 10;
  ScaleTable.currentFactor = ScaleTable.factors[9];
  ScaleTable.cornerX = -(StateRec.windowWidth / 2.0) * ScaleTable.currentFactor;
  ScaleTable.cornerY = -(StateRec.windowHeight / 2.0) * ScaleTable.currentFactor;

  // 5. View slots.
  const std::string slotPrefix = msg_get(kMsgViewSlotName);
  for (int32_t n = 1; n <= kViewSlotCount; ++n) {
    ViewSlot slot{};
    slot.x = ScaleTable.cornerX;
    slot.y = ScaleTable.cornerY;
    slot.scaleIndex = 10;
    SetViewSlotName(slot, slotPrefix + std::to_string(n));
    slot.layerPos = 0;
    SetSavevarViewSlot(n, slot);
  }

  SnapSwitches = SnapSwitchesRecord{};

  // 6. Current entity properties.
  EntProps props;
  entprops_init(props);
  StateRec.props = props;
  for (int32_t i = 0; i < 4; ++i) SetSavevarLineTypeSpacing(i, props.spacing);

  // 7. Savevar defaults, session strings and the stamps of now.
  SavevarApplyDefaults(Savevar, ScaleTable);
  SetSessionStrings();
  int32_t now = 0;
  timestamp_now(now);
  StateRec.startStamp = now;
  StateRec.activeStamp = now;
  StateRec.pauseStamp = now;
  StateRec.pausedMinutes = 0;
  StateRec.paused = 0;

  // 8. Every colour plots with pen 1 until a pen assignment is loaded.
  for (int32_t& pen : ColorPens.pens) pen = 1;

  // 9. Text-font and fill options.
  TextFontPropsInit();
  FillOptionsInit(FillOptions);

  // 10. Version and the stored chains of the new drawing.
  SetSavevarVersion(kDrawingFormatVersion);
  for (size_t offset : {1628, 1636, 1662, 1670, 1680, 1688, 1787}) Savevar.Set<lgl_addr>(offset, NilAddr());
  // The palette chain too: an address left from the drawing made before
  // would be written into blocks this drawing later gives to its entities.
  SetSavevarPaletteAddr(NilAddr());

  // 11. INI settings.
  SetSavevarSymbolBrowserFolder(Read_Ini_String("SymbolBrowser", "SymbolFolder"));
  SetSavevarSymbolBrowserTemplate(Read_Ini_String("SymbolBrowser", "TemplateFile"));
  SetSavevarSymbolBrowserAutoDivisions(Read_Ini_Bool("SymbolBrowser", "AutoDivisions", true));
  SetSvSymbolLayerMode(static_cast<uint8_t>(Read_Ini_Integer("Symbols", "Default Layer Control", 0)));
  SetSavevarNestingInSelfXRefs(Read_Ini_Bool("XRefs", "Nesting In Self-XRefs", false));
  SetSavevarNoNestingInXRefs(!Read_Ini_Bool("XRefs", "Nesting In XRefs", false));

  // 12./13. PDF image settings.
  ReadPdfImageSettings();

  // 14. Perspective options.
  SetSavevarPerspOptions(4);

  // 15./16. Selection sets and object-entity defaults.
  ss_resetall(SelSetTable);
  ObjEntDefaultsInit(ObjEntDefaults, Savevar, 0);

  // 17. Sv defaults and view slots; the result tells, the steps go on.
  int32_t result = 0;
  if (!SvInitDefaults()) result = 6;
  return result;
}

}  // namespace krvn
