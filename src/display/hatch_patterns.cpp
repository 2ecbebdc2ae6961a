#include "core/math_constants.h"
#include "display/hatch_patterns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>

#include "core/drawing_state.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/symbol_table.h"
#include "platform/cp1252.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "style_tables/linetypes/line_type_list_file.h"

namespace krvn {

namespace {


// Header record: block 1.
constexpr size_t kHdrNext = 8;
constexpr size_t kHdrPrev = 16;
constexpr size_t kHdrFirstLine = 24;
constexpr size_t kHdrLastLine = 32;
constexpr size_t kHdrScale = 40;
constexpr size_t kHdrAngle = 48;
constexpr size_t kHdrDisplay = 56;
// Header record: block 2.
constexpr size_t kHdrNameLen = 8;
constexpr size_t kHdrNameMore = 24;
constexpr size_t kHdrName = 32;
// Line record: block 1, then block 2.
constexpr size_t kLnNext = 8;
constexpr size_t kLnPrev = 16;
constexpr size_t kLnAngle = 24;
constexpr size_t kLnX = 32;
constexpr size_t kLnY = 40;
constexpr size_t kLnDx = 48;
constexpr size_t kLnDy = 56;
constexpr size_t kLnCount = 8;
constexpr size_t kLnDashes = 16;

template <typename T>
T Field(const uint8_t* block, size_t at) {
  T v;
  std::memcpy(&v, block + at, sizeof v);
  return v;
}

template <typename T>
void PutField(uint8_t* block, size_t at, T v) {
  std::memcpy(block + at, &v, sizeof v);
}

bool Usable(TKVAddrSpace* space, lgl_addr a) { return space && !isnil(a) && addrSpcValid(space, a); }

// The second block of a record, read without raising; false when either
// block is not a stored block.
bool ReadTwoBlocks(TKVAddrSpace* space, lgl_addr addr, uint8_t (&b1)[kBlockSize], uint8_t (&b2)[kBlockSize]) {
  if (!Usable(space, addr) || !StoredBlockRead(space, addr, b1)) return false;
  const lgl_addr second = Field<lgl_addr>(b1, 0);
  return Usable(space, second) && StoredBlockRead(space, second, b2);
}

lgl_addr SecondBlock(TKVAddrSpace* space, lgl_addr addr) {
  uint8_t b[kBlockSize];
  if (!Usable(space, addr) || !StoredBlockRead(space, addr, b)) return NilAddr();
  return Field<lgl_addr>(b, 0);
}

int32_t ScaleCount() { return std::max(1, SavevarScaleCount()); }

// A token off the front of the text, up to the next comma, cut to its width.
std::string TakeToken(std::string& text) {
  const size_t comma = text.find(',');
  std::string token = text.substr(0, comma);
  text = comma == std::string::npos ? std::string() : text.substr(comma + 1);
  if (token.size() > size_t(kHatchTokenWidth)) token.resize(kHatchTokenWidth);
  return token;
}

double TokenReal(const std::string& token) {
  double v = 0.0;
  if (token.empty() || strtorl(token, v)) return 0.0;
  // Single precision is what the families were written in; a value beyond
  // it is no number.
  if (!(std::fabs(v) <= double(std::numeric_limits<float>::max()))) return 0.0;
  return static_cast<double>(static_cast<float>(v));
}

// The hatch folder, its default sub-folder made the first time it is needed.
std::string HatchFolder() { return GetPathFolderDef(PATH_HATCHPATTERNS, "Support Files\\Hatch Patterns\\"); }

std::string PatternExtension() { return msg_get(kMsgPatternExtension); }

std::string WithExtension(const std::string& name, const std::string& ext) {
  const size_t slash = name.find_last_of("\\/");
  const size_t dot = name.find_last_of('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? name.substr(0, dot) : name) + ext;
}

bool NameLess(const std::string& a, const std::string& b) { return AnsiUpperCase(a) < AnsiUpperCase(b); }

bool Listed(const std::vector<std::string>& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& n) { return SameTextIgnoringCase(n, name); });
}

// Walks the stored headers of a space once.
template <typename Fn>
void ForEachHeader(TKVAddrSpace* space, Fn fn) {
  if (!space) return;
  ChainWalkGuard guard;
  THatchHeader h;
  for (lgl_addr a = space->hatchFirst; !isnil(a) && guard.Visit(a) && ReadHatchHeader(space, a, h);) {
    a = h.next;
    if (!fn(h)) return;
  }
}

// The longest pattern file name written, in bytes of its native (UTF-8)
// form, in which a Windows-1252 character takes up to three bytes. The file
// system takes 255, but a file is written under a temporary name a little
// longer than its own before it is renamed into place.
constexpr size_t kPatternFileNameBytes = 200;
// Room left when a name is cut, for the number that keeps it unique.
constexpr size_t kPatternUniqueRoom = 8;

size_t NativeCharBytes(unsigned char c) {
  const char32_t cp = platform::Cp1252ToCodePoint(c);
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
}

size_t NativeNameBytes(std::string_view name) {
  size_t n = 0;
  for (char c : name) n += NativeCharBytes(static_cast<unsigned char>(c));
  return n;
}

// The file name a pattern of the combined file is written to: unique among
// those this conversion made, with the characters no file name may hold
// replaced, and cut where the file system could not take it (shortened is
// then true). A name is outside data: it never makes a file name the
// writer cannot create.
std::string CombinedPatternFileStem(const std::string& name, std::vector<std::string>& produced, bool& shortened) {
  std::string clean = name;
  for (char& c : clean)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  const size_t ext = NativeNameBytes(PatternExtension());
  shortened = false;
  std::string stem = UniqueLineTypeName(clean, produced);
  if (NativeNameBytes(WithExtension(stem, "")) + ext <= kPatternFileNameBytes) return stem;
  produced.pop_back();
  size_t keep = 0;
  for (size_t used = 0; keep < clean.size(); ++keep) {
    used += NativeCharBytes(static_cast<unsigned char>(clean[keep]));
    if (used + ext + kPatternUniqueRoom > kPatternFileNameBytes) break;
  }
  shortened = true;
  return UniqueLineTypeName(clean.substr(0, keep), produced);
}

}  // namespace

// ---- pattern files ------------------------------------------------------------------------------

bool ParseHatchLine(const std::string& value, HatchLine& line) {
  const uint8_t first = line.first;
  std::memset(&line, 0, sizeof line);
  line.first = first;
  std::string text;
  for (char ch : value)
    if (ch != ' ') text.push_back(ch);
  TakeToken(text);
  TakeToken(text);
  if (text.empty()) return false;
  line.angle = TokenReal(TakeToken(text)) * std::numbers::pi / 180.0;
  line.origin.x = TokenReal(TakeToken(text));
  line.origin.y = TokenReal(TakeToken(text));
  line.offset.x = TokenReal(TakeToken(text));
  line.offset.y = TokenReal(TakeToken(text));
  while (!text.empty() && line.count < kHatchDashes) {
    const double v = TokenReal(TakeToken(text));
    line.dashes[line.count] = std::fabs(v);
    line.pens[line.count] = v >= 0.0 ? 1 : 0;
    ++line.count;
  }
  return true;
}

std::string FormatHatchLine(const HatchLine& line) {
  std::string dashes;
  for (int32_t i = 0; i < std::min<int32_t>(line.count, kHatchDashes); ++i)
    dashes += "," + FormatGeneral15(line.pens[i] ? line.dashes[i] : -line.dashes[i]);
  return "0,0," + FormatGeneral15(line.angle * 180.0 / std::numbers::pi) + "," + FormatGeneral15(line.origin.x) +
         "," + FormatGeneral15(line.origin.y) + "," + FormatGeneral15(line.offset.x) + "," +
         FormatGeneral15(line.offset.y) + dashes;
}

THatchPatternData::THatchPatternData(int32_t index, double s, double a) : displayIndex(index), scale(s), angle(a) {
  Normalise();
}

THatchPatternData THatchPatternData::FromFile(const std::string& fileName, bool fromFile) {
  TKVIniFile ini(fileName);
  THatchPatternData d(ini.ReadInteger("Header", "Display Scale", kDefaultDisplayScale),
                      ini.ReadFloat("Header", "Scale", kDefaultPatternScale),
                      ini.ReadFloat("Header", "Angle", 0.0) * std::numbers::pi / 180.0);
  d.fromFile = fromFile;
  return d;
}

void THatchPatternData::Normalise() {
  replaces = false;
  const int32_t scales = ScaleCount();
  if (displayIndex < 1 || displayIndex > scales) displayIndex = scales;
  if (!(scale > 0.0)) scale = kDefaultPatternScale;
  if (!std::isfinite(angle)) angle = 0.0;
  angle = std::fmod(angle, kTwoPi);
  if (angle < 0.0) angle += kTwoPi;
}

std::string HatchPatternFile(const std::string& folder, const std::string& name) {
  std::string dir = folder.empty() ? HatchFolder() : folder;
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return WithExtension(dir + name, PatternExtension());
}

// ---- the stored chain -------------------------------------------------------------------------

bool ReadHatchHeader(TKVAddrSpace* space, lgl_addr addr, THatchHeader& h) {
  h = THatchHeader{};
  h.space = space;
  uint8_t b1[kBlockSize];
  uint8_t b2[kBlockSize];
  if (!ReadTwoBlocks(space, addr, b1, b2)) return false;
  h.own = addr;
  h.next = Field<lgl_addr>(b1, kHdrNext);
  h.prev = Field<lgl_addr>(b1, kHdrPrev);
  h.firstLine = Field<lgl_addr>(b1, kHdrFirstLine);
  h.lastLine = Field<lgl_addr>(b1, kHdrLastLine);
  h.scale = Field<double>(b1, kHdrScale);
  h.angle = Field<double>(b1, kHdrAngle);
  const int32_t scales = ScaleCount();
  h.displayIndex = static_cast<uint8_t>(std::clamp<int32_t>(b1[kHdrDisplay], 1, std::min(scales, 255)));
  const int32_t length = std::clamp(Field<int32_t>(b2, kHdrNameLen), 0, kHatchNameWidth);
  h.name.assign(reinterpret_cast<const char*>(b2 + kHdrName), std::min(length, kHatchNameInHeader));
  h.name.resize(std::strlen(h.name.c_str()));
  if (length > kHatchNameInHeader) {
    const lgl_addr more = Field<lgl_addr>(b2, kHdrNameMore);
    std::string rest;
    if (Usable(space, more)) blob_readsafe(space, more, rest);
    h.name += rest.substr(0, size_t(length - kHatchNameInHeader));
  }
  return true;
}

void WriteHatchHeader(THatchHeader& h, bool withName) {
  TKVAddrSpace* space = h.space;
  const lgl_addr second = SecondBlock(space, h.own);
  if (!Usable(space, second)) return;
  {
    uint8_t* b = addrSpcPtr(space, h.own, true);
    PutField(b, kHdrNext, h.next);
    PutField(b, kHdrPrev, h.prev);
    PutField(b, kHdrFirstLine, h.firstLine);
    PutField(b, kHdrLastLine, h.lastLine);
    PutField(b, kHdrScale, h.scale);
    PutField(b, kHdrAngle, h.angle);
    b[kHdrDisplay] = h.displayIndex;
  }
  if (!withName) return;
  const std::string name = h.name.substr(0, kHatchNameWidth);
  uint8_t b2[kBlockSize];
  if (!StoredBlockRead(space, second, b2)) return;
  lgl_addr more = Field<lgl_addr>(b2, kHdrNameMore);
  if (Usable(space, more)) blk_freenil(space, more);
  more = NilAddr();
  if (name.size() > size_t(kHatchNameInHeader))
    blob_write(space, more, name.data() + kHatchNameInHeader, true,
               static_cast<int32_t>(name.size()) - kHatchNameInHeader);
  uint8_t* b = addrSpcPtr(space, second, true);
  std::memset(b + kHdrNameLen, 0, kBlockSize - kHdrNameLen);
  PutField(b, kHdrNameLen, static_cast<int32_t>(name.size()));
  PutField(b, kHdrNameMore, more);
  std::memcpy(b + kHdrName, name.data(), std::min<size_t>(name.size(), kHatchNameInHeader));
}

bool AppendHatchHeader(TKVAddrSpace* space, THatchHeader& h) {
  h.own = h.next = h.prev = h.firstLine = h.lastLine = NilAddr();
  h.space = space;
  lgl_addr head = NilAddr();
  if (!space || !blk_alloc(space, head, 2, true)) return false;
  h.own = head;
  const lgl_addr last = space->hatchLast;
  THatchHeader prev;
  if (!isnil(space->hatchFirst) && ReadHatchHeader(space, last, prev)) {
    prev.next = head;
    WriteHatchHeader(prev, false);
    h.prev = last;
  } else {
    space->hatchFirst = head;
  }
  WriteHatchHeader(h, true);
  space->hatchLast = head;
  return true;
}

bool FindHatchHeader(TKVAddrSpace* space, const std::string& name, THatchHeader& h) {
  bool found = false;
  ForEachHeader(space, [&](const THatchHeader& x) {
    if (!SameTextIgnoringCase(x.name, name)) return true;
    h = x;
    found = true;
    return false;
  });
  return found;
}

bool HatchPatternExists(TKVAddrSpace* space, const std::string& name) {
  THatchHeader scratch;
  return FindHatchHeader(space, name, scratch);
}

bool ReadHatchLine(TKVAddrSpace* space, lgl_addr addr, lgl_addr& next, HatchLine& line) {
  const uint8_t first = line.first;
  std::memset(&line, 0, sizeof line);
  line.first = first;
  next = NilAddr();
  uint8_t b1[kBlockSize];
  uint8_t b2[kBlockSize];
  if (!ReadTwoBlocks(space, addr, b1, b2)) return false;
  line.angle = Field<double>(b1, kLnAngle);
  line.origin = point{Field<double>(b1, kLnX), Field<double>(b1, kLnY), 0.0};
  line.offset = point{Field<double>(b1, kLnDx), Field<double>(b1, kLnDy), 0.0};
  next = Field<lgl_addr>(b1, kLnNext);
  line.count = static_cast<uint8_t>(std::clamp(Field<int32_t>(b2, kLnCount), 0, kHatchDashes));
  for (int32_t i = 0; i < line.count; ++i) {
    const double v = Field<double>(b2, kLnDashes + 8 * size_t(i));
    line.dashes[i] = std::isfinite(v) ? std::fabs(v) : 0.0;
    line.pens[i] = v >= 0.0 || !std::isfinite(v) ? 1 : 0;
  }
  return true;
}

bool AppendHatchLine(const HatchLine& line, THatchHeader& h, bool writeHeader) {
  TKVAddrSpace* space = h.space;
  lgl_addr head = NilAddr();
  if (!space || !blk_alloc(space, head, 2, true)) return false;
  const lgl_addr oldLast = h.lastLine;
  if (!isnil(oldLast) && Usable(space, oldLast)) {
    uint8_t* b = addrSpcPtr(space, oldLast, true);
    PutField(b, kLnNext, head);
  } else {
    h.firstLine = head;
  }
  const lgl_addr second = SecondBlock(space, head);
  {
    uint8_t* b = addrSpcPtr(space, head, true);
    PutField(b, kLnNext, NilAddr());
    PutField(b, kLnPrev, isnil(oldLast) ? NilAddr() : oldLast);
    PutField(b, kLnAngle, line.angle);
    PutField(b, kLnX, line.origin.x);
    PutField(b, kLnY, line.origin.y);
    PutField(b, kLnDx, line.offset.x);
    PutField(b, kLnDy, line.offset.y);
  }
  {
    const int32_t count = std::min<int32_t>(line.count, kHatchDashes);
    uint8_t* b = addrSpcPtr(space, second, true);
    std::memset(b + 8, 0, kBlockSize - 8);
    PutField(b, kLnCount, count);
    for (int32_t i = 0; i < count; ++i)
      PutField(b, kLnDashes + 8 * size_t(i), line.pens[i] ? line.dashes[i] : -line.dashes[i]);
  }
  h.lastLine = head;
  if (writeHeader) WriteHatchHeader(h, false);
  return true;
}

std::vector<HatchLine> StoredHatchLines(const THatchHeader& h) {
  std::vector<HatchLine> lines;
  ChainWalkGuard guard;
  HatchLine line{};
  lgl_addr next;
  for (lgl_addr a = h.firstLine; !isnil(a) && guard.Visit(a) && ReadHatchLine(h.space, a, next, line); a = next)
    lines.push_back(line);
  return lines;
}

bool ClearHatchLines(TKVAddrSpace* space, THatchHeader& h) {
  THatchHeader found;
  if (!FindHatchHeader(space, h.name, found)) return false;
  ChainWalkGuard guard;
  HatchLine line{};
  lgl_addr next;
  for (lgl_addr a = found.firstLine; !isnil(a) && guard.Visit(a) && ReadHatchLine(space, a, next, line);) {
    lgl_addr gone = a;
    a = next;
    blk_freenil(space, gone);
  }
  found.firstLine = found.lastLine = NilAddr();
  h = found;
  return true;
}

void DeleteHatchPattern(TKVAddrSpace* space, THatchHeader& h) {
  if (!ClearHatchLines(space, h)) return;
  THatchHeader neighbour;
  if (!isnil(h.prev) && ReadHatchHeader(space, h.prev, neighbour)) {
    neighbour.next = h.next;
    WriteHatchHeader(neighbour, false);
  }
  if (!isnil(h.next) && ReadHatchHeader(space, h.next, neighbour)) {
    neighbour.prev = h.prev;
    WriteHatchHeader(neighbour, false);
  }
  if (eq_lgl_addr(space->hatchFirst, h.own)) space->hatchFirst = h.next;
  if (eq_lgl_addr(space->hatchLast, h.own)) space->hatchLast = h.prev;
  if (isnil(space->hatchFirst)) space->hatchLast = NilAddr();
  uint8_t b1[kBlockSize];
  uint8_t b2[kBlockSize];
  if (ReadTwoBlocks(space, h.own, b1, b2)) {
    lgl_addr more = Field<lgl_addr>(b2, kHdrNameMore);
    if (Usable(space, more)) blk_freenil(space, more);
  }
  blk_freenil(space, h.own);
  h.own = NilAddr();
}

bool LoadHatchPattern(TKVAddrSpace* space, const std::string& folder, const std::string& name,
                      const THatchPatternData* settings) {
  if (!space || name.empty()) return false;
  THatchHeader h;
  const bool stored = FindHatchHeader(space, name, h);
  if (stored && !settings) return true;
  const std::string file = HatchPatternFile(folder, name);
  if (!platform::FileExists(file)) return false;
  const THatchPatternData d = settings ? *settings : THatchPatternData::FromFile(file, true);
  TKVIniFile ini(file);
  // A count from the file sizes nothing: families are read by number, and
  // no pattern has more families than a drawing could store.
  const int32_t count = std::clamp(ini.ReadInteger("Header", "Segments", 0), 0, 999);
  if (stored) {
    ClearHatchLines(space, h);
  } else {
    h = THatchHeader{};
    h.name = name.substr(0, kHatchNameWidth);
    if (!AppendHatchHeader(space, h)) return false;
  }
  h.space = space;
  h.scale = d.scale;
  h.angle = d.angle;
  h.displayIndex = static_cast<uint8_t>(std::clamp(d.displayIndex, 1, 255));
  char key[8];
  for (int32_t i = 1; i <= count; ++i) {
    std::snprintf(key, sizeof key, "%.3d", i);
    HatchLine line{};
    if (!ParseHatchLine(ini.ReadString("Segments", key, ""), line)) continue;
    if (!AppendHatchLine(line, h, false)) break;
  }
  WriteHatchHeader(h, false);
  return true;
}

// ---- use, purge, lists, copies ----------------------------------------------------------------

bool PatternUsedInMode(ModeRecord& mode, const std::string& name) {
  EntRecord e;
  lgl_addr a;
  HatchRec h;
  for (ent_first(a, mode); !isnil(a) && ent_get(e, a, false);) {
    if (e.hatched && GetEntHatchDef(e, h) && SameTextIgnoringCase(HatchRecName(h), name)) return true;
    const EntRecord current = e;
    ent_next(a, current, mode);
  }
  return false;
}

bool PatternUsedInDrawing(const std::string& name, TKVAddrSpace* space) {
  if (!space || space != ActiveAddrSpace()) return false;
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  if (PatternUsedInMode(m, name)) return true;
  SymRec sym;
  lgl_addr s;
  sym_first(s);
  ChainWalkGuard guard;
  while (!isnil(s) && guard.Visit(s) && sym_get(sym, s)) {
    ModeRecord sm;
    mode_init(sm);
    mode_sym(sm, sym);
    if (PatternUsedInMode(sm, name)) return true;
    s = sym.next;
  }
  return false;
}

int32_t PurgeHatchPatterns(TKVAddrSpace* space, bool report) {
  std::vector<THatchHeader> unused;
  ForEachHeader(space, [&](const THatchHeader& h) {
    if (!PatternUsedInDrawing(h.name, space)) unused.push_back(h);
    return true;
  });
  for (THatchHeader& h : unused) {
    THatchHeader current;
    if (FindHatchHeader(space, h.name, current)) DeleteHatchPattern(space, current);
  }
  if (report)
    platform::ShowMessageDialog(std::to_string(unused.size()) + msg_get(kMsgPurgedPatterns),
                                platform::kMtInformation, platform::kMbOK);
  return static_cast<int32_t>(unused.size());
}

bool HasUnusedHatchPatterns(TKVAddrSpace* space) {
  bool unused = false;
  ForEachHeader(space, [&](const THatchHeader& h) {
    unused = !PatternUsedInDrawing(h.name, space);
    return !unused;
  });
  return unused;
}

std::vector<std::string> ListHatchPatternFiles(bool sorted) {
  std::vector<std::string> names;
  const std::string ext = PatternExtension();
  if (ext.empty()) return names;
  FindFileNames(names, HatchPatternFolder() + "*" + ext, sorted, false, true);
  return names;
}

std::string HatchPatternFolder() {
  std::string dir = HatchFolder();
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return dir;
}

std::vector<HatchLine> ReadHatchPatternFile(const std::string& fileName) {
  std::vector<HatchLine> lines;
  if (!platform::FileExists(fileName)) return lines;
  TKVIniFile ini(fileName);
  const int32_t count = std::clamp(ini.ReadInteger("Header", "Segments", 0), 0, 999);
  char key[8];
  for (int32_t i = 1; i <= count; ++i) {
    std::snprintf(key, sizeof key, "%.3d", i);
    HatchLine line{};
    if (ParseHatchLine(ini.ReadString("Segments", key, ""), line)) lines.push_back(line);
  }
  return lines;
}

void ListHatchPatterns(std::vector<std::string>& names, bool sorted, bool withFiles) {
  names.clear();
  if (withFiles) names = ListHatchPatternFiles(sorted);
  ForEachHeader(ActiveAddrSpace(), [&](const THatchHeader& h) {
    if (Listed(names, h.name)) return true;
    if (sorted)
      names.insert(std::upper_bound(names.begin(), names.end(), h.name, NameLess), h.name);
    else
      names.push_back(h.name);
    return true;
  });
}

void CopyHatchPattern(const THatchHeader& source, TKVAddrSpace* target) {
  if (!target) return;
  THatchHeader h;
  if (FindHatchHeader(target, source.name, h)) {
    ClearHatchLines(target, h);
  } else {
    h = THatchHeader{};
    h.name = source.name;
    h.scale = source.scale;
    h.angle = source.angle;
    h.displayIndex = source.displayIndex;
    if (!AppendHatchHeader(target, h)) return;
  }
  for (const HatchLine& line : StoredHatchLines(source))
    if (!AppendHatchLine(line, h, false)) break;
  WriteHatchHeader(h, false);
}

void CopyEntHatchPattern(const EntRecord& e, TKVAddrSpace* target) {
  TKVAddrSpace* source = AddrSpaceFromId(e.space);
  if (!e.hatched || !source || source == target || !target) return;
  HatchRec def;
  if (!GetEntHatchDef(e, def)) return;
  const std::string name = HatchRecName(def);
  if (HatchPatternExists(target, name)) return;
  THatchHeader h;
  if (FindHatchHeader(source, name, h)) CopyHatchPattern(h, target);
}

// ---- the older combined pattern file -----------------------------------------------------------

void ConvertPatternFile(const std::string& fileName) {
  const bool converted = Read_Ini_Bool("HatchPatterns", "Converted", false);
  if (converted && fileName.empty()) return;
  bool ask = converted;
  const std::string folder = HatchPatternFolder();
  if (!platform::FolderExists(folder) && platform::MakeFolder(folder) != 0) return;
  const std::string support = GetPathFolder(PATH_SUPPORT, false);
  const std::string source = fileName.empty() ? support + msg_get(kMsgCombinedPatternFile) : fileName;
  std::ifstream in(platform::ToNativePath(source), std::ios::binary);
  if (!in) return;
  TKVIniFile settings(support + "krvnwin.pat.ini");
  Write_Ini_Bool("HatchPatterns", "Scale to View", settings.ReadBool("General", "Scale to View", true));

  std::vector<std::string> lines;
  std::string line;
  // A combined file is text of a few hundred kilobytes; anything far larger
  // is not one and is read no further than this.
  constexpr size_t kMaxLines = 200000;
  while (lines.size() < kMaxLines && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::vector<std::string> produced;
  int answer = platform::kMrYes;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty() || lines[i][0] != '*') continue;
    const std::string name = lines[i].substr(1);
    const double scale = settings.ReadFloat(name, "Scale", kDefaultPatternScale);
    const double angle = settings.ReadFloat(name, "Angle", 0.0);
    const int32_t display = settings.ReadInteger(name, "Display Scale", kDefaultDisplayScale);
    bool shortened = false;
    const std::string unique = CombinedPatternFileStem(name, produced, shortened);
    const std::string target = HatchPatternFile(folder, unique);
    if (ask && platform::FileExists(target)) {
      answer = platform::ShowMessageDialog(msg_get(4563) + unique + PatternExtension() + msg_get(4565) + "\n" +
                                               msg_get(4512),
                                           platform::kMtConfirmation,
                                           platform::kMbYesNoCancel | platform::kMbNoToAll | platform::kMbYesToAll);
      if (answer == platform::kMrCancel) return;
      if (answer == platform::kMrNoToAll || answer == platform::kMrYesToAll) ask = false;
    }
    size_t j = i + 1;
    const bool write = answer == platform::kMrYes || answer == platform::kMrYesToAll;
    if (!write) continue;
    if (shortened)
      platform::ShowMessageDialog(msg_get(kMsgPatternNameShortened) + WithExtension(unique, PatternExtension()),
                                  platform::kMtInformation, platform::kMbOK);
    try {
      TKVIniFile out(target);
      out.WriteFloat("Header", "Scale", scale);
      out.WriteFloat("Header", "Angle", angle);
      out.WriteInteger("Header", "Display Scale", display);
      out.EraseSection("Segments");
      int32_t count = 0;
      char key[16];  // room for any int, which -O1 cannot rule out
      for (; j < lines.size() && !lines[j].empty() && lines[j][0] != '*' && count < 999; ++j) {
        std::snprintf(key, sizeof key, "%.3d", ++count);
        out.WriteString("Segments", key, lines[j]);
      }
      out.WriteInteger("Header", "Segments", count);
      out.UpdateFile();
    } catch (const EIniFileError& e) {
      // The rest would most likely fail alike: the conversion stops, is not
      // marked done, and can be run again once the folder takes files.
      platform::ShowMessageDialog(e.what(), platform::kMtError, platform::kMbOK);
      return;
    }
  }
  Write_Ini_Bool("HatchPatterns", "Converted", true);
}

}  // namespace krvn
