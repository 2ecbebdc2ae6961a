#include "display/hatch_records.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/drawing_state.h"
#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/single_entity_draw.h"

namespace krvn {

namespace {

TKVAddrSpace* SpaceOfEntity(const EntRecord& e) {
  TKVAddrSpace* s = AddrSpaceFromId(e.space);
  return s ? s : ActiveAddrSpace();
}

bool FindNamed(TKVAddrSpace* space, lgl_addr first, const char* name, AtrRecord& a) {
  return !isnil(first) && atr_findin(space, first, name, a);
}

}  // namespace

std::string HatchRecName(const HatchRec& h) {
  const uint8_t n = h.name[0];
  return std::string(reinterpret_cast<const char*>(h.name + 1), n);
}

void SetHatchRecName(HatchRec& h, const std::string& name) {
  const size_t n = std::min<size_t>(name.size(), kHatchNameWidth);
  uint8_t bytes[256] = {};
  bytes[0] = static_cast<uint8_t>(n);
  std::memcpy(bytes + 1, name.data(), n);
  std::memcpy(h.name, bytes, sizeof bytes);
  h.nameLen = static_cast<uint8_t>(n);
}

void HatchRecDefaults(HatchRec& h) {
  std::memset(&h, 0, sizeof h);
  h.defKind = kHatchAssociative;
  h.scale = 1.0;
  h.bndVisible = 1;
}

bool GetEntHatchDef(const EntRecord& e, HatchRec& h) {
  HatchRecDefaults(h);
  TKVAddrSpace* space = SpaceOfEntity(e);
  AtrRecord a;
  if (!FindNamed(space, e.atrfirst, kHatchDefAtrName, a)) return false;
  // Only the bytes the value holds are taken: a short value leaves the
  // defaults behind it, a length byte past the value leaves the name cut.
  const std::vector<uint8_t> value = AtrStructData(a);
  std::memcpy(&h, value.data(), std::min(value.size(), sizeof h));
  const size_t nameHeld = value.size() > size_t(kHatchDefFixed) ? value.size() - kHatchDefFixed : 0;
  const uint8_t claimed = h.name[0];
  std::string name(reinterpret_cast<const char*>(h.name + 1), std::min<size_t>(claimed, nameHeld));
  if (h.nameLen > kHatchDefNameInFirst) {
    name.resize(std::min<size_t>(name.size(), kHatchDefNameInFirst));
    AtrRecord rest;
    const lgl_addr next = a.next;
    if (FindNamed(space, next, kHatchDef2AtrName, rest)) {
      const std::vector<uint8_t> more = AtrStructData(rest);
      name.append(reinterpret_cast<const char*>(more.data()), more.size());
    }
  }
  SetHatchRecName(h, name);
  return true;
}

void WriteEntHatch(EntRecord& e, HatchRec h, uint8_t followFlags, bool plotRelative) {
  if (plotRelative) h.scale = cvpaperdis(false, true, h.scale);
  const std::string name = HatchRecName(h);
  const int32_t n = static_cast<int32_t>(name.size());
  h.nameLen = static_cast<uint8_t>(n);
  TKVAddrSpace* space = SpaceOfEntity(e);
  AtrRecord a;
  atr_init(a, kAtrLongString);
  SetAtrName(a, kHatchDefAtrName);
  SetAtrStructData(a, &h, kHatchDefFixed + std::min(n, kHatchDefNameInFirst));
  if (!atr_link2entin(a, e, space)) return;
  if (n > kHatchDefNameInFirst) {
    AtrRecord rest;
    atr_init(rest, kAtrLongString);
    SetAtrName(rest, kHatchDef2AtrName);
    SetAtrStructData(rest, name.data() + kHatchDefNameInFirst, n - kHatchDefNameInFirst);
    atr_link2entin(rest, e, space);
  }
  e.hatched = 1;
  if (plotRelative) {
    followFlags = static_cast<uint8_t>(followFlags & ~kHatchFollowScale);
    e.scaledep = 1;
  }
  e.hatchopts = followFlags;
  ent_update(e);
}

void RemoveEntHatch(EntRecord& e, bool redraw) {
  HatchRec h;
  if (!GetEntHatchDef(e, h)) return;
  if (redraw) ent_draw_dl(e, 0, true);
  TKVAddrSpace* space = SpaceOfEntity(e);
  AtrRecord a;
  if (FindNamed(space, e.atrfirst, kHatchDef2AtrName, a)) atr_unlinkent(a, e);
  if (FindNamed(space, e.atrfirst, kHatchDefAtrName, a)) atr_unlinkent(a, e);
  e.hatched = 0;
  e.hatchopts = 0;
  ent_update(e);
  if (redraw) ent_draw_dl(e, 1, true);
}

bool SetEntHatch(EntRecord& e, HatchRec h, bool redraw) {
  // Removing first and then finding the layer locked would lose the old
  // definition: a layer that refuses the entity keeps it as it is.
  if (!lyr_writable(e.layer, SpaceOfEntity(e))) return false;
  const uint8_t follow = e.hatchopts;
  const bool plotRelative = e.scaledep != 0;
  RemoveEntHatch(e, redraw);
  if (plotRelative) h.scale = cvpaperdis(false, false, h.scale);
  WriteEntHatch(e, h, follow, plotRelative);
  return true;
}

void FollowEntHatch(const EntRecord& e, const mat4& originMatrix, double addAngle, double scaleFactor) {
  AtrRecord a;
  if (!FindNamed(SpaceOfEntity(e), e.atrfirst, kHatchDefAtrName, a)) return;
  std::vector<uint8_t> value = AtrStructData(a);
  if (value.size() < size_t(kHatchDefFixed)) return;
  HatchRec h;
  std::memcpy(&h, value.data(), kHatchDefFixed);
  const point origin = h.origin;
  point moved;
  pnt_xform(origin, moved, originMatrix);
  h.origin = moved;
  h.angle = h.angle + addAngle;
  h.scale = h.scale * scaleFactor;
  std::memcpy(value.data(), &h, kHatchDefFixed);
  SetAtrStructData(a, value.data(), static_cast<int32_t>(value.size()));
  atr_update(a);
}

void RemoveHatches(ModeRecord& mode) {
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  EntRecord e;
  lgl_addr a;
  for (ent_first(a, mode); !isnil(a) && ent_get(e, a, false);) {
    const EntRecord current = e;
    ent_next(a, current, mode);
    if (undo) undo->AddDrawEnt(e, 0, true);
    RemoveEntHatch(e, true);
    if (undo) undo->AddDrawEnt(e, 1, true);
  }
}

bool LayerIsLinked(lgl_addr layer, TKVAddrSpace* space) {
  if (space != ActiveAddrSpace()) return false;
  LyrRecord r;
  if (!lyr_get(layer, r)) return false;
  const lgl_addr next = r.next;
  const lgl_addr prev = r.prev;
  if (isnil(next) && isnil(prev)) return eq_lgl_addr(layer, lyr_first());
  return true;
}

int32_t CurHatchMode() { return SavevarHatchMode(); }
std::string CurHatchPattern() { return SvHatchPattern(); }
void SetCurHatchPattern(const std::string& name) { SetSvHatchPattern(name); }

}  // namespace krvn
