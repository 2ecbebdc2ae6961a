// Conversion of the older per-entity hatch definitions; see the header.
#include "styles/hatch/hatch_convert.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/symbol_table.h"
#include "display/hatch_patterns.h"

namespace krvn {

namespace {

template <typename T>
T At(const uint8_t* b, size_t offset) {
  T v;
  std::memcpy(&v, b + offset, sizeof v);
  return v;
}

point Floats3(const uint8_t* b, size_t offset) {
  return point{At<float>(b, offset), At<float>(b, offset + 4), At<float>(b, offset + 8)};
}

bool Finite(point p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

std::vector<uint8_t> ValueBytes(const AtrRecord& a) {
  if (a.atrtype == kAtrLongString) return AtrStructData(a);
  const std::string s = AtrString(a);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// The name of a length-prefixed field of width bytes (length byte included).
std::string FieldName(const uint8_t* b, size_t width) {
  const size_t n = std::min<size_t>(b[0], width - 1);
  return std::string(reinterpret_cast<const char*>(b + 1), n);
}

TKVAddrSpace* SpaceOf(const EntRecord& e) {
  TKVAddrSpace* s = AddrSpaceFromId(e.space);
  return s ? s : ActiveAddrSpace();
}

// Converts every entity of the chain from first; an entity may move when its
// record grows, so the next link is taken before.
void ConvertChain(TKVAddrSpace* space, lgl_addr first) {
  ChainWalkGuard guard;
  EntRecord e;
  for (lgl_addr a = first; !isnil(a) && guard.Visit(a) && ent_getin(e, space, a, false);) {
    a = e.next;
    ConvertEntHatchDef(e);
  }
}

}  // namespace

double cvsglang(float a) {
  constexpr float kPiSingle = std::numbers::pi_v<float>;
  const double degrees = double(a) * 180.0 / double(kPiSingle);
  char text[64];
  std::snprintf(text, sizeof text, "%.7g", degrees);
  char* end = nullptr;
  double rounded = std::strtod(text, &end);
  if (end == text || !std::isfinite(rounded)) {
    std::snprintf(text, sizeof text, "%.4f", degrees);
    rounded = std::strtod(text, &end);
  }
  return rounded * std::numbers::pi / 180.0;
}

double SaneHatchReal(double v) {
  if (!std::isfinite(v)) return 0.0;
  const double m = std::fabs(v);
  return m < 1e-12 || m > 1e12 ? 0.0 : v;
}

HatchRec DecodeOldHatchDef(const uint8_t* data, size_t size) {
  HatchRec h;
  HatchRecDefaults(h);
  const bool shortForm = size <= size_t(kOldHatchDefShort);
  uint8_t b[kOldHatchDefLong] = {};
  std::memcpy(b, data, std::min<size_t>(size, shortForm ? kOldHatchDefShort : kOldHatchDefLong));
  if (shortForm) {
    SetHatchRecName(h, FieldName(b, 9));
    h.fillRule = b[9];
    h.defKind = b[10];
    h.angle = cvsglang(At<float>(b, 12));
    h.origin = Floats3(b, 16);
    h.scale = At<float>(b, 28);
    h.bndVisible = b[32];
  } else {
    SetHatchRecName(h, FieldName(b, 10));
    h.fillRule = b[10];
    h.defKind = b[11];
    h.angle = At<double>(b, 13);
    h.origin = point{At<double>(b, 21), At<double>(b, 29), At<double>(b, 37)};
    h.scale = At<double>(b, 45);
    h.bndVisible = b[53];
  }
  if (!std::isfinite(double{h.angle})) h.angle = 0.0;
  if (!Finite(point{h.origin})) h.origin = point{};
  if (!(double{h.scale} > 0.0) || !std::isfinite(double{h.scale})) h.scale = 1.0;
  return h;
}

bool DecodeOldHatchLine(int32_t atrType, const uint8_t* data, size_t size, HatchLine& line) {
  std::memset(&line, 0, sizeof line);
  if (atrType == kAtrLongString) {
    std::memcpy(&line, data, std::min(size, sizeof line));
  } else {
    uint8_t b[kOldHatchLineBytes] = {};
    std::memcpy(b, data, std::min<size_t>(size, kOldHatchLineBytes));
    line.angle = cvsglang(At<float>(b, 0));
    line.origin = Floats3(b, 4);
    line.offset = Floats3(b, 16);
    line.count = b[28];
    for (int32_t i = 0; i < kHatchDashes; ++i) {
      line.dashes[i] = At<float>(b, 30 + 4 * i);
      line.pens[i] = b[54 + i];
    }
  }
  line.first = 0;
  if (line.count > kHatchDashes) line.count = kHatchDashes;
  for (int32_t i = 0; i < kHatchDashes; ++i) {
    line.dashes[i] = i < line.count ? SaneHatchReal(line.dashes[i]) : 0.0;
    if (i >= line.count) line.pens[i] = 0;
  }
  return std::isfinite(double{line.angle}) && Finite(point{line.origin}) && Finite(point{line.offset});
}

bool ConvertEntHatchDef(EntRecord& e) {
  if (!e.hatched) return false;
  TKVAddrSpace* space = SpaceOf(e);
  const std::string defName = msg_get(kMsgOldHatchDefName), lineName = msg_get(kMsgOldHatchLineName);
  AtrRecord a;
  if (isnil(e.atrfirst) || !atr_findin(space, e.atrfirst, defName, a)) return false;
  const std::vector<uint8_t> value = ValueBytes(a);
  const HatchRec h = DecodeOldHatchDef(value.data(), value.size());
  atr_unlinkent(a, e);
  WriteEntHatch(e, h, SavevarHatchFollow(), SavevarHatchPlotRelative());

  const std::string name = HatchRecName(h);
  THatchHeader header;
  bool fresh = false;
  if (!FindHatchHeader(space, name, header)) {
    header = THatchHeader{};
    header.name = name;
    header.scale = h.scale;
    fresh = AppendHatchHeader(space, header);
  }
  // Every family attribute goes; the families are only taken into a pattern
  // this entity brought to the drawing.
  AtrRecord f;
  for (int32_t guard = 0; guard < 4096 && !isnil(e.atrfirst) && atr_findin(space, e.atrfirst, lineName, f);
       ++guard) {
    const std::vector<uint8_t> bytes = ValueBytes(f);
    HatchLine line;
    const int32_t type = f.atrtype;
    atr_unlinkent(f, e);
    if (fresh && DecodeOldHatchLine(type, bytes.data(), bytes.size(), line)) AppendHatchLine(line, header, false);
  }
  ent_update(e);
  if (fresh) WriteHatchHeader(header, false);
  return true;
}

void ConvertHatchDefs(TKVAddrSpace& space) {
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  if (undo) UndoBeginNested(undo, token);
  ChainWalkGuard symbols;
  SymRec sym;
  for (lgl_addr s = SymAnchorOf(&space).first; !isnil(s) && symbols.Visit(s) && sym_getin(&space, sym, s, false);) {
    s = sym.next;
    ConvertChain(&space, sym.entfirst);
  }
  ChainWalkGuard layers;
  lgl_addr l;
  lyr_firstin(&space, l);
  LyrRecord r;
  while (!isnil(l) && layers.Visit(l) && ReadLayerRecord(&space, l, r)) {
    const bool wasLocked = lyr_clearlock(&space, l, 0);
    ConvertChain(&space, r.entfirst);
    if (wasLocked) lyr_setlock(&space, l, 0);
    l = r.next;
  }
  if (undo) UndoEndNested(undo, token);
}

}  // namespace krvn
