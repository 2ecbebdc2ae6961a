#include "style_tables/linetypes/line_type_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>

#include "core/folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "style_tables/linetypes/entity_chains.h"
#include "style_tables/linetypes/pen_style_table.h"

namespace krvn {

namespace {

constexpr const char* kSection = "Line Definition";
constexpr int32_t kMsgOverwriteText1 = 4371;
constexpr int32_t kMsgOverwriteText2 = 4372;
constexpr int32_t kMaxFileSegments = 65535;

std::string Cut255(const std::string& s) { return s.size() > 255 ? s.substr(0, 255) : s; }

bool UserLineType(int32_t n) { return n >= kFirstUserLineType && n <= kLastLineType; }
bool AnyWinStyle(int32_t n) { return n >= 1 && n <= kLastWinStyle; }

// The 27 built-in records, made from the pen list once and shared by every
// drawing.
const std::vector<WinLineStyle>& BuiltinRecords() {
  static const std::vector<WinLineStyle> records = [] {
    std::vector<WinLineStyle> r(kBuiltinWinStyles);
    for (int32_t i = 1; i <= kBuiltinWinStyles; ++i) {
      WinLineStyle& w = r[static_cast<size_t>(i - 1)];
      w.number = i;
      if (const PenStyle* p = builtin_pen_style(i)) {
        w.style = p->flags;
        w.name = Cut255(p->name);
        w.dashes = p->dashes;
        w.count = static_cast<int32_t>(w.dashes.size());
      }
    }
    return r;
  }();
  return records;
}

bool IsBuiltinRecord(const WinLineStyle* w) {
  const auto& r = BuiltinRecords();
  return w >= r.data() && w < r.data() + r.size();
}

// Case-insensitive order of names, as the lists of types sort them.
bool NameLess(const std::string& a, const std::string& b) {
  return AnsiUpperCase(a) < AnsiUpperCase(b);
}

void InsertSorted(std::vector<std::string>& list, const std::string& name, size_t from) {
  size_t at = list.size();
  // After the last entry that compares less than or equal to the name.
  while (at > from && NameLess(name, list[at - 1])) --at;
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), name);
}

bool Listed(const std::vector<std::string>& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& s) { return SameTextIgnoringCase(s, name); });
}

// Reals of a line-type file in either decimal separator.
double FileReal(std::string text, double def) {
  std::replace(text.begin(), text.end(), ',', '.');
  return cvstrlldef(text, def);
}

std::string ChangeExt(const std::string& fileName, const std::string& ext) {
  const size_t slash = fileName.find_last_of("\\/");
  const size_t dot = fileName.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return fileName.substr(0, dot) + ext;
  return fileName + ext;
}

}  // namespace

// ---- definitions ----------------------------------------------------------------------

void ClearLineDesc(line_desc& desc) {
  desc.number = 1;
  desc.count = 0;
  desc.endCorrection = 0;
  desc.factor = 0.0;
  desc.name.clear();
  desc.segments.clear();
}

line_desc* NewLineDesc(const line_desc& desc, int32_t number) {
  auto* d = new line_desc(desc);
  d->number = number;
  if (d->segments.size() > 0xFFFF) d->segments.resize(0xFFFF);
  if (d->count > d->segments.size()) d->count = static_cast<uint16_t>(d->segments.size());
  d->segments.resize(d->count);
  return d;
}

std::string BuiltinLineTypeName(int32_t number) {
  static constexpr int32_t kMsg[5] = {0, 135, 137, 136, 138};
  return number >= 1 && number <= 4 ? msg_get(kMsg[number]) : std::string();
}

// ---- lookups --------------------------------------------------------------------------------

const line_desc* LineTypeSlot(const TKVAddrSpace* space, int32_t n) {
  if (!space || !UserLineType(n)) return nullptr;
  return space->lineTypes[n];
}

bool FindLineType(const TKVAddrSpace* space, const std::string& name, int32_t& number) {
  for (int32_t n = kFirstUserLineType; n <= kLastLineType; ++n) {
    const line_desc* d = LineTypeSlot(space, n);
    if (d && SameTextIgnoringCase(d->name, name)) {
      number = n;
      return true;
    }
  }
  for (int32_t n = 1; n <= 4; ++n) {
    if (SameTextIgnoringCase(BuiltinLineTypeName(n), name)) {
      number = n;
      return true;
    }
  }
  number = 1;
  return false;
}

bool GetLineTypeDescIn(const TKVAddrSpace* space, int32_t number, line_desc& desc) {
  if (const line_desc* d = LineTypeSlot(space, number)) {
    desc = *d;
    // A definition never claims more segments than it holds.
    if (desc.count > desc.segments.size()) desc.count = static_cast<uint16_t>(desc.segments.size());
    return true;
  }
  ClearLineDesc(desc);
  const bool builtin = number >= 1 && number <= 4;
  desc.number = builtin ? number : 1;
  desc.name = BuiltinLineTypeName(desc.number);
  return builtin;
}

bool GetLineTypeDesc(int32_t number, line_desc& desc) {
  return GetLineTypeDescIn(ActiveAddrSpace(), number, desc);
}

bool GetLineTypeNum(const std::string& name, int32_t& number) {
  const std::string trimmed = TrimBlanks(name);
  int32_t n = 1;
  if (FindLineType(ActiveAddrSpace(), trimmed, n)) {
    number = n;
    return true;
  }
  n = LoadLineType(ActiveAddrSpace(), trimmed, false);
  if (n > 4) {
    number = n;
    return true;
  }
  return false;
}

// ---- files ------------------------------------------------------------------------------------

std::string LineTypeFileExt() { return msg_get(kMsgLineTypeExt); }

std::string LineTypeFolder() { return GetPathFolderDef(kLineTypeFolder, "Support Files\\Line Types\\"); }

bool LineTypeNameIsFileSafe(const std::string& name) {
  if (name.empty()) return false;
  if (name.find_first_of("\\/:") != std::string::npos) return false;
  return name.find("..") == std::string::npos;
}

std::string LineTypeRealText(double x) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
  return std::string(buf, r.ec == std::errc() ? r.ptr : buf);
}

void ReadLineTypeFile(const std::string& name, bool withSegments, line_desc& desc) {
  ClearLineDesc(desc);
  desc.number = 0;
  desc.name = Cut255(name);
  if (!LineTypeNameIsFileSafe(name)) return;
  const TKVIniFile ini(LineTypeFolder() + name + LineTypeFileExt());
  const int32_t segments = ini.ReadInteger(kSection, "Segments", 0);
  if (segments == 0) return;
  desc.endCorrection = ini.ReadBool(kSection, "EndCorrection", true) ? 1 : 0;
  const double factor = FileReal(ini.ReadString(kSection, "Factor", "0"), 0.0);
  desc.factor = std::isfinite(factor) && factor > 0.0 ? factor : 12.0;
  if (!withSegments) return;
  // The count comes from outside: never more keys than a definition can hold.
  const int32_t wanted = std::clamp(segments, 0, kMaxFileSegments);
  for (int32_t n = 1; n <= wanted; ++n) {
    const std::string text = TrimBlanks(ini.ReadString(kSection, "Seg" + std::to_string(n), ""));
    const size_t blank = text.find(' ');
    if (blank == std::string::npos) continue;
    const std::string xs = TrimBlanks(text.substr(0, blank));
    const std::string ys = TrimBlanks(text.substr(blank + 1));
    if (xs.empty() || ys.empty()) continue;
    desc.segments.push_back(Point2D{FileReal(xs, 0.0), FileReal(ys, 0.0)});
  }
  desc.count = static_cast<uint16_t>(desc.segments.size());
}

bool WriteLineTypeFile(const std::string& folder, const std::string& name, const line_desc& desc, bool confirm) {
  const std::string base = name.empty() ? desc.name : name;
  const std::string dir = folder.empty() ? LineTypeFolder() : folder;
  if (!LineTypeNameIsFileSafe(base) || !LineTypeNameIsFileSafe(ChangeExt(base, ""))) return false;
  const std::string file = dir + ChangeExt(base, LineTypeFileExt());
  if (confirm && platform::FileExists(file)) {
    const std::string text = msg_get(kMsgOverwriteText1) + "\n" + msg_get(kMsgOverwriteText2);
    if (platform::ShowMessageDialog(text, platform::kMtConfirmation, platform::kMbYesNo) != platform::kMrYes)
      return false;
  }
  try {
    TKVIniFile ini(file);
    ini.EraseSection(kSection);
    const size_t count = std::min<size_t>(desc.count, desc.segments.size());
    ini.WriteInteger(kSection, "Segments", static_cast<int32_t>(count));
    ini.WriteBool(kSection, "EndCorrection", desc.endCorrection != 0);
    ini.WriteString(kSection, "Factor", LineTypeRealText(desc.factor));
    for (size_t i = 0; i < count; ++i)
      ini.WriteString(kSection, "Seg" + std::to_string(i + 1),
                      LineTypeRealText(desc.segments[i].x) + " " + LineTypeRealText(desc.segments[i].y));
  } catch (const EIniFileError&) {
    return false;
  }
  return true;
}

bool SaveLineTypeToFile(const std::string& name, const std::string& path) {
  int32_t n = 1;
  if (!FindLineType(ActiveAddrSpace(), name, n) || n < kFirstUserLineType) return false;
  const size_t slash = path.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  return WriteLineTypeFile(folder, file, *LineTypeSlot(ActiveAddrSpace(), n), false);
}

// ---- the table ----------------------------------------------------------------------------------

int32_t LoadLineType(TKVAddrSpace* space, const std::string& name, bool reload) {
  if (!space) return 1;
  int32_t slot = 1;
  const bool found = FindLineType(space, name, slot);
  if (found && !reload) return slot;
  if (found && slot < kFirstUserLineType) return slot;
  if (!found) {
    slot = 0;
    for (int32_t n = kFirstUserLineType; n <= kLastLineType && slot == 0; ++n)
      if (!space->lineTypes[n]) slot = n;
    if (slot == 0) return 1;
  }
  line_desc read;
  ReadLineTypeFile(name, true, read);
  if (read.count == 0) return 1;
  if (reload) FreeLineTypeSlot(space, slot);
  space->lineTypes[slot] = NewLineDesc(read, slot);
  return slot;
}

void FreeLineTypeSlot(TKVAddrSpace* space, int32_t number) {
  if (!space || number < 1 || number > kLastLineType) return;
  delete space->lineTypes[number];
  space->lineTypes[number] = nullptr;
}

void ClearLineTypeTables(TKVAddrSpace* space, bool lineTypes, bool winStyles) {
  if (!space) return;
  if (lineTypes)
    for (int32_t n = 1; n <= kLastLineType; ++n) FreeLineTypeSlot(space, n);
  if (winStyles)
    for (int32_t n = kFirstUserWinStyle; n <= kLastWinStyle; ++n) {
      WinLineStyle*& w = space->winLineStyles[n];
      if (!IsBuiltinRecord(w)) FreeWinLineStyle(w);
      w = nullptr;
    }
}

// ---- window line styles -------------------------------------------------------------------------

const WinLineStyle* BuiltinWinLineStyle(int32_t number) {
  if (number < 1 || number > kBuiltinWinStyles) return nullptr;
  return &BuiltinRecords()[static_cast<size_t>(number - 1)];
}

const WinLineStyle* WinLineStyleSlot(const TKVAddrSpace* space, int32_t n) {
  if (!AnyWinStyle(n)) return nullptr;
  if (space && space->winLineStyles[n]) return space->winLineStyles[n];
  return BuiltinWinLineStyle(n);
}

void InstallBuiltinWinLineStyles(TKVAddrSpace* space) {
  if (!space) return;
  for (int32_t n = 1; n <= kBuiltinWinStyles; ++n)
    space->winLineStyles[n] = const_cast<WinLineStyle*>(BuiltinWinLineStyle(n));
}

bool FindWinLineStyle(const TKVAddrSpace* space, const std::string& name, int32_t& number) {
  for (int32_t n = 1; n <= kLastWinStyle; ++n) {
    const WinLineStyle* w = WinLineStyleSlot(space, n);
    if (w && SameTextIgnoringCase(w->name, name)) {
      number = w->number;
      return true;
    }
  }
  number = 1;
  return false;
}

bool GetWinLineTypeDescIn(const TKVAddrSpace* space, int32_t number, WinLineStyle& rec) {
  if (const WinLineStyle* w = WinLineStyleSlot(space, number)) {
    // The copy owns its dashes: freeing the slot must not take them away
    // from a caller still holding the copy.
    rec = *w;
    return true;
  }
  rec = WinLineStyle{};
  rec.number = 1;
  rec.name = msg_get(135);
  return false;
}

bool GetWinLineTypeDesc(int32_t number, WinLineStyle& rec) {
  return GetWinLineTypeDescIn(ActiveAddrSpace(), number, rec);
}

WinLineStyle* NewWinLineStyle(const WinLineStyle& rec, int32_t number) {
  auto* w = new WinLineStyle(rec);
  w->number = number;
  w->count = std::clamp(w->count, 0, static_cast<int32_t>(w->dashes.size()));
  w->dashes.resize(static_cast<size_t>(w->count));
  return w;
}

void FreeWinLineStyle(WinLineStyle* rec) {
  if (!IsBuiltinRecord(rec)) delete rec;
}

void FreeWinLineStyleSlot(int32_t number) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space || number < kFirstUserWinStyle || number > kLastWinStyle) return;
  FreeWinLineStyle(space->winLineStyles[number]);
  space->winLineStyles[number] = nullptr;
}

// ---- between drawings -----------------------------------------------------------------------------

void MapLineType(TKVAddrSpace* from, TKVAddrSpace* to, int32_t& number) {
  if (number <= 4 || from == to || !to) return;
  const line_desc* source = LineTypeSlot(from, number);
  if (!source) {
    number = 1;
    return;
  }
  int32_t found = 1;
  if (FindLineType(to, source->name, found)) {
    number = found;
    return;
  }
  for (int32_t n = kFirstUserLineType; n <= kLastLineType; ++n)
    if (!to->lineTypes[n]) {
      to->lineTypes[n] = NewLineDesc(*source, n);
      number = n;
      return;
    }
  number = 1;
}

void MapWinLineStyle(TKVAddrSpace* from, TKVAddrSpace* to, uint8_t& style) {
  if (style <= kBuiltinWinStyles || from == to || !to) return;
  const WinLineStyle* source = from && style <= kLastWinStyle ? from->winLineStyles[style] : nullptr;
  if (!source) {
    style = 1;
    return;
  }
  int32_t found = 1;
  if (FindWinLineStyle(to, source->name, found)) {
    style = static_cast<uint8_t>(found);
    return;
  }
  for (int32_t n = kFirstUserWinStyle; n <= kLastWinStyle; ++n)
    if (!to->winLineStyles[n]) {
      to->winLineStyles[n] = NewWinLineStyle(*source, n);
      style = static_cast<uint8_t>(n);
      return;
    }
  style = 1;
}

void MapEntLineTypes(TKVAddrSpace* from, TKVAddrSpace* to, int32_t& lineType, uint8_t& winStyle) {
  MapLineType(from, to, lineType);
  MapWinLineStyle(from, to, winStyle);
}

// ---- use ------------------------------------------------------------------------------------------

bool LineTypeInUse(int32_t number, TKVAddrSpace* space) {
  bool used = false;
  VisitSpaceEntities(space, [&](const EntRecord& e) {
    const int32_t lt = e.ltype;
    used = lt == number;
    return !used;
  });
  return used;
}

bool HasPurgeableLineTypes(TKVAddrSpace* space) {
  for (int32_t n = kLastLineType; n >= kFirstUserLineType; --n)
    if (LineTypeSlot(space, n) && !LineTypeInUse(n, space)) return true;
  return false;
}

int32_t PurgeLineTypes(TKVAddrSpace* space, bool report) {
  int32_t freed = 0;
  for (int32_t n = kLastLineType; n >= kFirstUserLineType; --n)
    if (LineTypeSlot(space, n) && !LineTypeInUse(n, space)) {
      FreeLineTypeSlot(space, n);
      ++freed;
    }
  if (report)
    platform::ShowMessageDialog(std::to_string(freed) + " " + msg_get(kMsgPurgedLineTypes), platform::kMtInformation,
                                platform::kMbOK);
  return freed;
}

// ---- exported functions -------------------------------------------------------------------------

void GetLoadedLines(std::vector<std::string>* strings, bool sorted, bool withFiles) {
  if (!strings) return;
  std::vector<std::string>& list = *strings;
  list.clear();
  if (withFiles) {
    const std::string ext = AnsiUpperCase(LineTypeFileExt());
    const std::string folder = platform::ToNativePath(LineTypeFolder());
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (!entry.is_regular_file(ec)) continue;
      const std::string file = entry.path().filename().string();
      if (ext.empty() || file.size() <= ext.size()) continue;
      if (AnsiUpperCase(file.substr(file.size() - ext.size())) != ext) continue;
      list.push_back(file.substr(0, file.size() - ext.size()));
    }
    if (sorted) std::stable_sort(list.begin(), list.end(), NameLess);
  }
  const TKVAddrSpace* space = ActiveAddrSpace();
  for (int32_t n = kFirstUserLineType; n <= kLastLineType; ++n) {
    const line_desc* d = LineTypeSlot(space, n);
    if (!d || Listed(list, d->name)) continue;
    if (sorted)
      InsertSorted(list, d->name, 0);
    else
      list.push_back(d->name);
  }
  for (int32_t n = 1; n <= 4; ++n)
    list.insert(list.begin() + (n - 1), BuiltinLineTypeName(n));
}

void GetLoadedWinLines(std::vector<std::string>* strings, bool sorted, bool /*ignored*/) {
  if (!strings) return;
  std::vector<std::string>& list = *strings;
  list.clear();
  const TKVAddrSpace* space = ActiveAddrSpace();
  for (int32_t n = 1; n <= kLastWinStyle; ++n) {
    const WinLineStyle* w = WinLineStyleSlot(space, n);
    if (!w || Listed(list, w->name)) continue;
    if (sorted)
      InsertSorted(list, w->name, 0);
    else
      list.push_back(w->name);
  }
}

void get_lineType_definition(int32_t number, ExportedLineDesc* out) {
  if (!out) return;
  line_desc d;
  GetLineTypeDesc(number, d);
  std::memset(out, 0, sizeof *out);
  const int32_t num = d.number;
  const uint16_t count = static_cast<uint16_t>(std::min<size_t>({d.count, d.segments.size(), 256}));
  const uint16_t end = d.endCorrection;
  const double factor = d.factor;
  out->number = num;
  out->count = count;
  out->endCorrection = end;
  out->factor = factor;
  const std::string name = Cut255(d.name);
  uint8_t nameBytes[256] = {};
  nameBytes[0] = static_cast<uint8_t>(name.size());
  std::memcpy(nameBytes + 1, name.data(), name.size());
  std::memcpy(out->name, nameBytes, sizeof nameBytes);
  for (uint16_t i = 0; i < count; ++i) {
    const double xy[2] = {d.segments[i].x, d.segments[i].y};
    std::memcpy(reinterpret_cast<uint8_t*>(out) + offsetof(ExportedLineDesc, segments) + i * 16, xy, sizeof xy);
  }
}

void get_loaded_lineType_definitions(ExportedLineDesc* out, int32_t* count) {
  if (!count) return;
  *count = 0;
  if (!out) return;
  for (int32_t n = 1; n <= 4; ++n) get_lineType_definition(n, &out[(*count)++]);
  const TKVAddrSpace* space = ActiveAddrSpace();
  for (int32_t n = kFirstUserLineType; n <= kLastLineType; ++n)
    if (LineTypeSlot(space, n)) get_lineType_definition(n, &out[(*count)++]);
}

}  // namespace krvn
