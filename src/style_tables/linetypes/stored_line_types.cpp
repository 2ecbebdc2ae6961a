#include "style_tables/linetypes/stored_line_types.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/entity_record.h"
#include "database/layer_chain_check.h"
#include "database/layers.h"
#include "database/symbol_table.h"
#include "style_tables/linetypes/entity_chains.h"
#include "style_tables/linetypes/line_type_list_file.h"

namespace krvn {

namespace {

// What VisitLayerEntities visits, the layers' chains walked together in
// file order: a drawing whose layers interleave in the store is then read
// once instead of once a layer, and the numbers used do not depend on the
// order they are found in.
void VisitLayerEntitiesInFileOrder(TKVAddrSpace* space, lgl_addr firstLayer,
                                   const std::function<void(const EntRecord&)>& visit) {
  if (!space) return;
  lgl_addr a = firstLayer;
  if (isnil(a)) a = space->firstLayer;
  ChainWalkGuard guard;
  LyrRecord layer;
  std::vector<lgl_addr> firsts, layers;
  while (!isnil(a) && addrSpcValid(space, a) && guard.Visit(a)) {
    if (!ReadLayerRecord(space, a, layer)) break;
    const lgl_addr first = layer.entfirst;  // copied: the record is packed
    firsts.push_back(first);
    layers.push_back(a);
    a = layer.next;
  }
  // The walk reads a line's head only: the number is all that is asked.
  // It checks the layers' chains on its way (the layers given): an open's
  // later walk and check then take what it learnt, unless the drawing was
  // written where it read.
  EntRecord e;
  WalkEntityHeadsInFileOrder(space, firsts, [&](size_t, const EntityHead& h) {
    if (h.record) {
      visit(*h.record);
    } else {
      e.kind = static_cast<uint8_t>(h.kind);
      e.ltype = h.ltype;
      visit(e);
    }
    return true;
  }, &layers);
}

// First block of a stored record.
constexpr size_t kNextRecord = 8;
constexpr size_t kPrevRecord = 16;
constexpr size_t kNumber = 24;
constexpr size_t kCount = 28;
constexpr size_t kEndCorrection = 30;
constexpr size_t kFactor = 32;
constexpr size_t kNameBlob = 40;
constexpr size_t kSegmentsAt = 8;  // in a segment block, three of 16 bytes
constexpr int32_t kSaveFormatOldest = 1;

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

lgl_addr Link(const uint8_t* block) { return Field<lgl_addr>(block, 0); }

bool UsableAddr(TKVAddrSpace* space, lgl_addr a) { return !isnil(a) && addrSpcValid(space, a); }

std::string Deflate(const std::string& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                static_cast<uLong>(text.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

// The unpacked text, at most kMaxWinStyleText bytes; false for a stream that
// is damaged or unpacks to more.
bool Inflate(const std::string& packed, std::string& text) {
  text.clear();
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  char buf[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    text.append(buf, sizeof buf - z.avail_out);
    if (static_cast<int64_t>(text.size()) > kMaxWinStyleText) {
      rc = Z_DATA_ERROR;
      break;
    }
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) rc = Z_BUF_ERROR;  // truncated
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) text.clear();
  return rc == Z_STREAM_END;
}

int32_t FieldInt(const std::string& s) {
  int32_t v = 0;
  return SystemTextToInt(TrimBlanks(s), v) ? v : 0;
}

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (;;) {
    const size_t comma = line.find(',', from);
    fields.push_back(line.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return fields;
}

int32_t FreeUserSlot(const TKVAddrSpace* space) {
  for (int32_t n = kFirstUserLineType; n <= kLastLineType; ++n)
    if (!space->lineTypes[n]) return n;
  return 0;
}

}  // namespace

// ---- one record -------------------------------------------------------------------------------

int32_t ReadMemLineDesc(TKVAddrSpace* space, lgl_addr addr, MemLine_Desc& rec) {
  rec = MemLine_Desc{};
  ClearLineDesc(rec.def);
  if (isnil(addr)) return 2;
  uint8_t block[kBlockSize];
  if (!addrSpcValid(space, addr) || !StoredBlockRead(space, addr, block)) return 1;
  rec.own = addr;
  rec.next = Field<lgl_addr>(block, kNextRecord);
  rec.prev = Field<lgl_addr>(block, kPrevRecord);
  rec.nameText = Field<lgl_addr>(block, kNameBlob);
  line_desc& d = rec.def;
  d.number = Field<int32_t>(block, kNumber);
  const uint16_t count = Field<uint16_t>(block, kCount);
  d.endCorrection = Field<uint16_t>(block, kEndCorrection);
  d.factor = Field<double>(block, kFactor);
  std::string name;
  if (UsableAddr(space, rec.nameText)) blob_readsafe(space, rec.nameText, name);
  d.name = name.size() > 255 ? name.substr(0, 255) : name;
  // The count sizes nothing before the blocks that hold the segments are
  // found: a damaged count ends at the chain's end.
  lgl_addr at = Link(block);
  for (uint16_t read = 0; read < count;) {
    if (!UsableAddr(space, at) || !StoredBlockRead(space, at, block)) break;
    for (int k = 0; k < 3 && read < count; ++k, ++read) {
      const double x = Field<double>(block, kSegmentsAt + 16 * k);
      const double y = Field<double>(block, kSegmentsAt + 16 * k + 8);
      d.segments.push_back(Point2D{x, y});
    }
    at = Link(block);
  }
  d.count = static_cast<uint16_t>(d.segments.size());
  const bool ok = d.number >= 1 && d.number <= kLastLineType && count >= 1 && d.count == count;
  return ok ? 0 : 1;
}

void WriteMemLineDesc(TKVAddrSpace* space, MemLine_Desc& rec, bool clearAfterwards) {
  if (!UsableAddr(space, rec.own)) return;
  line_desc& d = rec.def;
  blob_write(space, rec.nameText, d.name.data(), isnil(rec.nameText), static_cast<int32_t>(d.name.size()));
  const size_t count = std::min<size_t>(d.count, d.segments.size());
  uint8_t* first = addrSpcPtr(space, rec.own, true);
  lgl_addr at = Link(first);
  PutField(first, kNextRecord, rec.next);
  PutField(first, kPrevRecord, rec.prev);
  PutField(first, kNumber, d.number);
  PutField(first, kCount, static_cast<uint16_t>(count));
  PutField(first, kEndCorrection, d.endCorrection);
  PutField(first, kFactor, d.factor);
  PutField(first, kNameBlob, rec.nameText);
  std::memset(first + 48, 0, 16);
  for (size_t i = 0; i < count && UsableAddr(space, at); i += 3) {
    uint8_t* b = addrSpcPtr(space, at, true);
    std::memset(b + kSegmentsAt, 0, kBlockSize - kSegmentsAt);
    for (size_t k = 0; k < 3 && i + k < count; ++k) {
      PutField(b, kSegmentsAt + 16 * k, d.segments[i + k].x);
      PutField(b, kSegmentsAt + 16 * k + 8, d.segments[i + k].y);
    }
    at = Link(b);
  }
  if (clearAfterwards) ClearLineDesc(d);
}

// ---- the chain ------------------------------------------------------------------------------------

void DeleteStoredLineTypes(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last) {
  ChainWalkGuard guard;
  MemLine_Desc rec;
  for (lgl_addr a = first; guard.Visit(a) && ReadMemLineDesc(space, a, rec) == 0;) {
    a = rec.next;
    if (UsableAddr(space, rec.nameText)) blk_freenil(space, rec.nameText);
    blk_freenil(space, rec.own);
  }
  first = NilAddr();
  last = NilAddr();
}

std::vector<std::string> StoreLineTypes(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last, lgl_addr& winText) {
  std::vector<std::string> skipped;
  if (!space) return skipped;
  DeleteStoredLineTypes(space, first, last);
  for (int32_t n = kFirstUserLineType; n <= kLastLineType; ++n) {
    const line_desc* d = space->lineTypes[n];
    if (!d) continue;
    MemLine_Desc rec;
    rec.def = *d;
    rec.def.number = n;
    rec.def.count = static_cast<uint16_t>(std::min<size_t>(rec.def.count, rec.def.segments.size()));
    lgl_addr head = NilAddr();
    if (rec.def.count == 0 || !blk_alloc(space, head, StoredLineTypeBlocks(rec.def.count), true)) {
      // The save goes on without it, but the user learns which type the
      // saved drawing lacks.
      skipped.push_back(d->name);
      wrterr(msg_get(kMsgLineTypeNotStored) + " " + d->name, false);
      continue;
    }
    rec.own = head;
    rec.next = NilAddr();
    rec.prev = last;
    WriteMemLineDesc(space, rec, true);
    if (isnil(first))
      first = head;
    else
      PutField(addrSpcPtr(space, last, true), kNextRecord, head);
    last = head;
  }
  StoreWinLineStyles(space, winText);
  return skipped;
}

LineTypeRenumbering LoadStoredLineTypes(TKVAddrSpace* space, lgl_addr firstLayer, lgl_addr firstSymbol,
                                        const std::vector<int32_t>& extraNumbers, lgl_addr& winText,
                                        lgl_addr& last, lgl_addr& first, bool discard, lgl_addr extraChain) {
  LineTypeRenumbering moved;
  if (!space) return moved;
  if (discard) {
    DeleteStoredLineTypes(space, first, last);
    ClearLineTypeTables(space, true, false);
  }
  bool rebuild = true;
  if (!isnil(first)) {
    try {
      ChainWalkGuard guard;
      MemLine_Desc rec;
      lgl_addr a = first;
      for (;;) {
        if (!isnil(a) && !guard.Visit(a)) break;  // a loop: damaged
        const int32_t r = ReadMemLineDesc(space, a, rec);
        if (r == 2) {
          rebuild = false;
          break;
        }
        if (r != 0) break;
        a = rec.next;
        const int32_t n = rec.def.number;
        if (n < kFirstUserLineType) continue;
        const line_desc* held = space->lineTypes[n];
        if (!held) {
          space->lineTypes[n] = NewLineDesc(rec.def, n);
          continue;
        }
        if (SameTextIgnoringCase(held->name, rec.def.name)) continue;
        // The slot holds another type: the stored one keeps its name under
        // a number of its own, and the caller learns it.
        int32_t to = 1;
        if (!FindLineType(space, rec.def.name, to) || to < kFirstUserLineType) {
          to = FreeUserSlot(space);
          if (to != 0)
            space->lineTypes[to] = NewLineDesc(rec.def, to);
          else
            to = 1;
        }
        moved.emplace_back(n, to);
      }
    } catch (const EKorvaneInvalidOperation&) {
      first = NilAddr();
      last = NilAddr();
      rebuild = true;
    }
  }
  if (!rebuild) {
    LoadWinLineStyles(space, winText);
    return moved;
  }
  bool used[256] = {};
  for (int32_t n : extraNumbers)
    if (n >= 0 && n < 256) used[n] = true;
  first = NilAddr();
  last = NilAddr();
  const auto mark = [&](const EntRecord& e) {
    const int32_t lt = e.ltype;
    if (lt >= 0 && lt < 256) used[lt] = true;
    return true;
  };
  VisitSymbolEntities(space, firstSymbol, mark);
  VisitLayerEntitiesInFileOrder(space, firstLayer, mark);
  if (!isnil(extraChain)) VisitEntityChain(space, extraChain, mark);
  std::vector<int32_t> wanted;
  for (int32_t n = kFirstUserLineType; n < 256; ++n)
    if (used[n]) wanted.push_back(n);
  if (!wanted.empty()) {
    ConvertOldLineTypeFile("", false, space->lineTypes, &wanted);
    return moved;
  }
  LoadWinLineStyles(space, winText);
  return moved;
}

// ---- window line styles ---------------------------------------------------------------------------

std::string WinLineStylesText(const TKVAddrSpace* space) {
  std::string text;
  if (!space) return text;
  for (int32_t n = kFirstUserWinStyle; n <= kLastWinStyle; ++n) {
    const WinLineStyle* w = space->winLineStyles[n];
    if (!w) continue;
    const int32_t count = std::clamp(w->count, 0, static_cast<int32_t>(w->dashes.size()));
    if (!text.empty()) text += "\r\n";
    text += std::to_string(n) + "," + std::to_string(w->style) + "," + w->name + "," + std::to_string(count);
    for (int32_t i = 0; i < count; ++i) text += "," + std::to_string(w->dashes[static_cast<size_t>(i)]);
  }
  return text;
}

std::vector<WinLineStyle> ParseWinLineStyles(const std::string& text) {
  std::vector<WinLineStyle> styles;
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    from = end == std::string::npos ? text.size() + 1 : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = TrimBlanks(line);
    if (line.empty()) continue;
    const std::vector<std::string> f = SplitFields(line);
    if (f.size() < 4) continue;
    WinLineStyle w;
    w.number = FieldInt(f[0]);
    w.style = FieldInt(f[1]);
    w.name = f[2].size() > 255 ? f[2].substr(0, 255) : f[2];
    // The count comes from the file: never more dashes than fields follow.
    const int32_t present = static_cast<int32_t>(f.size() - 4);
    const int32_t count = std::clamp(FieldInt(f[3]), 0, present);
    for (int32_t i = 0; i < count; ++i) w.dashes.push_back(FieldInt(f[static_cast<size_t>(4 + i)]));
    w.count = count;
    styles.push_back(std::move(w));
  }
  return styles;
}

void StoreWinLineStyles(TKVAddrSpace* space, lgl_addr& winText) {
  if (!space) return;
  if (space->saveFormat == kSaveFormatOldest) {
    winText = NilAddr();
    return;
  }
  const std::string text = WinLineStylesText(space);
  if (UsableAddr(space, winText)) blk_freenil(space, winText);
  winText = NilAddr();
  if (text.empty()) return;
  const std::string packed = Deflate(text);
  if (packed.empty()) return;
  lgl_addr head = NilAddr();
  if (blob_write(space, head, packed.data(), true, static_cast<int32_t>(packed.size()))) winText = head;
}

void LoadWinLineStyles(TKVAddrSpace* space, lgl_addr winText) {
  if (!space) return;
  ClearLineTypeTables(space, false, true);
  InstallBuiltinWinLineStyles(space);
  if (!UsableAddr(space, winText)) return;
  std::string packed, text;
  if (!blob_readsafe(space, winText, packed) || packed.empty()) return;
  if (!Inflate(packed, text)) return;
  for (WinLineStyle& w : ParseWinLineStyles(text)) {
    const int32_t n = w.number;
    if (n < kFirstUserWinStyle || n > kLastWinStyle || space->winLineStyles[n]) continue;
    space->winLineStyles[n] = NewWinLineStyle(w, n);
  }
}

// ---- the drawing-file path -------------------------------------------------------------------

void StoreDrawingLineTypes(TKVAddrSpace& space) {
  lgl_addr first = Savevar.Get<lgl_addr>(kSvrLineTypeFirst);
  lgl_addr last = Savevar.Get<lgl_addr>(kSvrLineTypeLast);
  lgl_addr text = Savevar.Get<lgl_addr>(kSvrLineTypeDescs);
  StoreLineTypes(&space, first, last, text);
  Savevar.Set<lgl_addr>(kSvrLineTypeFirst, first);
  Savevar.Set<lgl_addr>(kSvrLineTypeLast, last);
  Savevar.Set<lgl_addr>(kSvrLineTypeDescs, text);
}

void LoadDrawingLineTypes(TKVAddrSpace& space, int32_t set1, int32_t set2, int32_t set3) {
  lgl_addr first = Savevar.Get<lgl_addr>(kSvrLineTypeFirst);
  lgl_addr last = Savevar.Get<lgl_addr>(kSvrLineTypeLast);
  lgl_addr text = Savevar.Get<lgl_addr>(kSvrLineTypeDescs);
  const LineTypeRenumbering moved =
      LoadStoredLineTypes(&space, space.firstLayer, SymAnchorOf(&space).first, {set1, set2, set3}, text, last, first,
                          false, NilAddr());
  Savevar.Set<lgl_addr>(kSvrLineTypeFirst, first);
  Savevar.Set<lgl_addr>(kSvrLineTypeLast, last);
  Savevar.Set<lgl_addr>(kSvrLineTypeDescs, text);
  // A drawing's own chain never holds two types under one number; a moved
  // type here means a damaged chain, and its entities keep their number.
  (void)moved;
}

}  // namespace krvn
