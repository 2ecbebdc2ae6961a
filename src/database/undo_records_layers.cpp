#include "database/undo_records_layers.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <unordered_set>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/layer_erase.h"
#include "database/undo_buffer.h"
#include "database/undo_hooks.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "database/symbol_table.h"

namespace krvn {

namespace {

constexpr size_t kSettingsStart = offsetof(LyrRecord, settingA);
constexpr size_t kSettingsEnd = offsetof(LyrRecord, lock);  // sword included


lgl_addr Map(const TKVUndoBuf* buf, lgl_addr a) { return buf ? buf->MapAddr(a) : a; }

bool SameAddr(lgl_addr a, lgl_addr b) { return (isnil(a) && isnil(b)) || eq_lgl_addr(a, b); }

bool ReadLayer(lgl_addr a, LyrRecord& r) { return !isnil(a) && ReadLayerRecord(ActiveAddrSpace(), a, r); }

uint32_t Position(const TKVUndoBuf* buf) { return static_cast<uint32_t>(buf->position); }

}  // namespace

// ---- layer images ----------------------------------------------------------------------------

TLyrData TLyrData::Of(const LyrRecord& r) {
  TLyrData d;
  // As the layer stores it: eight characters, blank-padded. A record whose
  // name was just set holds it shorter, and must still compare equal to the
  // same name read back.
  d.name = LyrName(r);
  d.name.resize(kLayerNameWidth, ' ');
  d.on = r.on;
  d.color = r.color;
  d.lock = r.lock;
  d.prev = lgl_addr{r.prev};
  d.next = lgl_addr{r.next};
  d.ordinal = r.ordinal;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&r);
  d.settings.assign(p + kSettingsStart, p + kSettingsEnd);
  d.material = r.material;
  return d;
}

void TLyrData::ApplyFields(LyrRecord& r) const {
  SetLyrName(r, name);
  r.on = on;
  r.lock = lock;
  r.color = color;
}

void TLyrData::ApplyAll(LyrRecord& r) const {
  ApplyFields(r);
  r.ordinal = ordinal;
  r.material = material;
  if (settings.size() == kSettingsEnd - kSettingsStart)
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + kSettingsStart, settings.data(), settings.size());
}

bool TKVUndoRecLyr::FetchTarget(void* target) {
  return ReadLayer(MappedAddr(), *static_cast<LyrRecord*>(target));
}

// ---- current layer ----------------------------------------------------------------------------

void TKVUndoRecLyrSetCurr::Apply(bool redo) {
  LyrRecord r;
  if (ReadLayer(Map(buf, redo ? addr : oldCurrent), r)) lyr_setcurr(r.addr, true, true);
}

// ---- layer fields -------------------------------------------------------------------------------

int TKVUndoRecChangeLayer::CheckAppend(TKVUndoRecBase*) {
  const TLyrData& a = lyrData;
  const TLyrData& b = oldLyrData;
  return (a.name != b.name || a.on != b.on || a.lock != b.lock || a.color != b.color || a.RestDiffers(b))
             ? kUndoAppend
             : kUndoDrop;
}

void TKVUndoRecChangeLayer::Apply(bool redo) {
  LyrRecord l;
  if (!FetchLayer(l)) return;
  const TLyrData& img = redo ? lyrData : oldLyrData;
  // The whole image: a layer made by a command has its position and the
  // current layer's settings stored after its creation was recorded, and
  // this change is what brings them back on redo.
  img.ApplyAll(l);
  lyr_put(l);
  if (lyrData.on != oldLyrData.on && img.redrawOnChange) Display().LayerVisibilityChanged(l.addr, img.on != 0);
  if (eq_lgl_addr(l.addr, SavevarCurrentLayer()) && img.on) lyr_setcurr(l.addr, true, true);
}

std::string TKVUndoRecChangeLayer::Describe() const {
  const TLyrData& nw = lyrData;
  const TLyrData& old = oldLyrData;
  if (nw.name != old.name) return "Layer name changed from " + old.name + " to " + nw.name;
  if (nw.on != old.on) return "Layer " + nw.name + " turned " + (nw.on ? "on" : "off");
  if (nw.lock == old.lock) return nw.color != old.color ? "Changed Current Color" : "Unknown Layer Change";
  return "Layer " + nw.name + " group changed from " + std::to_string(old.lock) + " to " + std::to_string(nw.lock);
}

// ---- the layer chain -------------------------------------------------------------------------------

bool UndoRelinkLayers(const std::vector<lgl_addr>& order) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space || order.empty()) return false;
  // A layer named twice would close the chain into a loop.
  ChainWalkGuard seen;
  std::vector<LyrRecord> layers(order.size());
  for (size_t i = 0; i < order.size(); ++i)
    if (!seen.Visit(order[i]) || !ReadLayer(order[i], layers[i])) return false;
  for (size_t i = 0; i < layers.size(); ++i) {
    layers[i].prev = i == 0 ? NilAddr() : order[i - 1];
    layers[i].next = i + 1 == layers.size() ? NilAddr() : order[i + 1];
    lyr_put(layers[i]);
  }
  space->firstLayer = order.front();
  space->lastLayer = order.back();
  return true;
}

namespace {

std::vector<lgl_addr> ChainOrder() {
  std::vector<lgl_addr> list;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return list;
  ChainWalkGuard guard;
  LyrRecord r;
  for (lgl_addr a = space->firstLayer; !isnil(a) && guard.Visit(a) && ReadLayer(a, r); a = r.next)
    list.push_back(a);
  return list;
}

// Gives every layer its position in the chain as its order number.
void Renumber() {
  int32_t n = 0;
  for (lgl_addr a : ChainOrder()) {
    LyrRecord r;
    if (!ReadLayer(a, r)) break;
    if (r.ordinal != n) {
      r.ordinal = n;
      lyr_put(r);
    }
    ++n;
  }
}

}  // namespace

void TKVUndoRecLayerDB::Apply(bool redo) {
  TKVAddrSpace* space = ActiveAddrSpace();
  LyrRecord l;
  if (!space || !FetchLayer(l)) return;
  if (redo != IsAdd()) {
    UndoUnlinkLayer(l);
    return;
  }
  if (numlayer() >= LayerLimit) return;
  lgl_addr first = space->firstLayer, last = space->lastLayer;
  lyr_append(l, space, first, last);
  space->firstLayer = first;
  space->lastLayer = last;
  if (!ReadLayer(l.addr, l)) return;
  lyrData.ApplyAll(l);
  lyr_put(l);
  if (isnil(lyrData.next)) return;

  // The layer that took its place when it was unlinked.
  const lgl_addr wantPrev = Map(buf, lyrData.prev);
  LyrRecord m;
  bool found = false;
  for (lgl_addr a : ChainOrder()) {
    if (eq_lgl_addr(a, l.addr)) continue;
    if (ReadLayer(a, m) && SameAddr(m.prev, wantPrev)) {
      found = true;
      break;
    }
  }
  if (!found) return;

  // L leaves the end of the chain...
  const lgl_addr x = l.prev;
  if (!isnil(x)) {
    SetLayerLink(x, true, NilAddr());
    space->lastLayer = x;
  }
  // ...and goes in front of M.
  if (!ReadLayer(m.addr, m)) return;
  l.prev = m.prev;
  l.next = m.addr;
  lyr_put(l);
  if (isnil(l.prev))
    space->firstLayer = l.addr;
  else
    SetLayerLink(l.prev, true, l.addr);
  SetLayerLink(m.addr, false, l.addr);
  Renumber();
}

std::string TKVUndoRecLayerDB::Describe() const {
  return std::string(IsAdd() ? "Database Add" : "Database Delete") + " Layer " + lyrData.name + " at " +
         AddrText(addr);
}

int TKVUndoRecTermLayer::CheckAppend(TKVUndoRecBase* prev) {
  auto* init = dynamic_cast<TKVUndoRecInitLayer*>(prev);
  return init && eq_lgl_addr(init->addr, addr) ? kUndoCancelOut : kUndoAppend;
}

void TKVUndoRecInitTermLayer::Apply(bool redo) {
  if (redo == IsInit()) {
    LyrRecord r;
    if (lyr_initin(r)) buf->LogAddrChange(addr, r.addr, redo);
    return;
  }
  LyrRecord r;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space || !FetchLayer(r)) return;
  buf->addrChanges.NoteRemoved(r.addr, Position(buf), redo);
  lyr_erase(r);
}

std::string TKVUndoRecInitTermLayer::Describe() const {
  return std::string(IsInit() ? "Create" : "Destroy") + " Layer " + lyrData.name + " at " + AddrText(addr);
}

TKVUndoRecLayerArrange::TKVUndoRecLayerArrange(TKVUndoBuf* owner, std::vector<lgl_addr> newOrd)
    : TKVUndoRecBase(owner), oldOrder(ChainOrder()), newOrder(std::move(newOrd)) {}

int TKVUndoRecLayerArrange::CheckAppend(TKVUndoRecBase*) {
  if (oldOrder.empty() || oldOrder.size() != newOrder.size()) return kUndoDrop;
  std::unordered_set<uint64_t> inNew;
  for (lgl_addr b : newOrder) inNew.insert(lgl_addr_key(b));
  bool moved = false;
  for (size_t i = 0; i < oldOrder.size(); ++i) {
    if (!inNew.count(lgl_addr_key(oldOrder[i]))) return kUndoDrop;
    if (!eq_lgl_addr(oldOrder[i], newOrder[i])) moved = true;
  }
  return moved ? kUndoAppend : kUndoDrop;
}

void TKVUndoRecLayerArrange::Apply(bool redo) {
  std::vector<lgl_addr> order;
  for (lgl_addr a : redo ? newOrder : oldOrder) {
    const lgl_addr m = Map(buf, a);
    if (isnil(m)) return;
    order.push_back(m);
  }
  UndoRelinkLayers(order);
}

// ---- attribute images --------------------------------------------------------------------------

namespace {

constexpr size_t kDispStart = offsetof(AtrRecord, visible);
constexpr size_t kDispEnd = offsetof(AtrRecord, value);

size_t ValueLength(const AtrRecord& a) {
  switch (a.atrtype) {
    case kAtrInteger:
      return 4;
    case kAtrReal:
    case kAtrDistance:
    case kAtrAngle:
    case kAtrPair:
      return 8;
    case kAtrString:
      return 82;
    case kAtrPoint:
      return 24;
    case kAtrArticle:
      return offsetof(AtrArticle, artText) + 1 + std::min<size_t>(a.value.art.artText[0], kArticleTextWidth);
    case kAtrLongString:
      return 256;
    default:
      return 0;
  }
}

}  // namespace

TAtrribChangeData TAtrribChangeData::Of(const AtrRecord& a) {
  TAtrribChangeData d;
  d.atrtype = a.atrtype;
  std::memcpy(d.name, a.name, sizeof d.name);
  d.visible = a.visible;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&a);
  if (a.visible) {
    d.display.assign(p + kDispStart, p + kDispEnd);
  } else {
    const size_t n = kDispEnd - offsetof(AtrRecord, dispPnt);
    d.display.resize(2 + n);
    d.display[0] = a.positioned;
    d.display[1] = a.marked;
    std::memcpy(d.display.data() + 2, p + offsetof(AtrRecord, dispPnt), n);
  }
  const uint8_t* v = reinterpret_cast<const uint8_t*>(&a.value);
  d.value.assign(v, v + ValueLength(a));
  return d;
}

void TAtrribChangeData::Unpack(AtrRecord& a) const {
  a.atrtype = atrtype;
  std::memcpy(a.name, name, sizeof name);
  uint8_t* p = reinterpret_cast<uint8_t*>(&a);
  // The visible flag always goes back, so that hiding an attribute is
  // undone and redone like any other change of it.
  a.visible = visible;
  if (visible) {
    if (display.size() == kDispEnd - kDispStart) std::memcpy(p + kDispStart, display.data(), display.size());
  } else if (display.size() == 2 + (kDispEnd - offsetof(AtrRecord, dispPnt))) {
    a.positioned = display[0];
    a.marked = display[1];
    std::memcpy(p + offsetof(AtrRecord, dispPnt), display.data() + 2, display.size() - 2);
  }
  std::memcpy(&a.value, value.data(), std::min(value.size(), sizeof a.value));
}

std::string TAtrribChangeData::Name() const {
  return std::string(reinterpret_cast<const char*>(name + 1), std::min<size_t>(name[0], kAtrNameWidth));
}

bool TKVUndoRecAttrib::FetchTarget(void* target) {
  const lgl_addr a = MappedAddr();
  return !isnil(a) && atr_get(*static_cast<AtrRecord*>(target), a);
}

std::string TKVUndoRecAttrib::Describe() const {
  static const char* const kOwnerWords[] = {"System", "Entity", "Symbol", "Layer", "", "???"};
  const char* word = ownerKind < 6 ? kOwnerWords[ownerKind] : "";
  return std::string(Verb()) + " Attrib '" + data.Name() + "'" + " at " + AddrText(addr) + " " + Preposition() +
         " " + word + " at " + AddrText(ownerAddr);
}

void TKVUndoRecAddDelAttrib::Apply(bool redo) {
  if (redo == IsAdd())
    AddBack(redo);
  else
    Remove(redo);
}

void TKVUndoRecAddDelAttrib::AddBack(bool redo) {
  if (ownerKind > kAtrOwnerView) return;
  AtrRecord a;
  atr_init(a, data.atrtype);
  data.Unpack(a);
  const lgl_addr owner = Map(buf, ownerAddr);
  bool linked = false;
  switch (ownerKind) {
    case kAtrOwnerHeader:
      linked = atr_link2sys(a);
      break;
    case kAtrOwnerEntity: {
      EntRecord e;
      if (!isnil(owner) && ent_get(e, owner, false) && atr_link2ent(a, e)) {
        ent_store(e);
        linked = true;
      }
      break;
    }
    case kAtrOwnerSymbol: {
      SymRec s;
      if (!isnil(owner) && sym_get(s, owner) && atr_link2sym(a, s)) {
        sym_update(s);
        linked = true;
      }
      break;
    }
    case kAtrOwnerLayer: {
      LyrRecord l;
      if (ReadLayer(owner, l) && atr_link2lyr(a, l)) {
        lyr_put(l);
        linked = true;
      }
      break;
    }
    case kAtrOwnerView: {
      ViewRecord v;
      if (!isnil(owner) && view_get(v, owner) && atr_link2view(a, v, ActiveAddrSpace())) {
        view_update(v, false);
        linked = true;
      }
      break;
    }
    default:
      break;
  }
  if (linked) buf->LogAddrChange(addr, a.addr, redo);
}

void TKVUndoRecAddDelAttrib::Remove(bool redo) {
  AtrRecord a;
  if (!FetchTarget(&a)) return;
  buf->addrChanges.NoteRemoved(a.addr, Position(buf), redo);
  const lgl_addr owner = Map(buf, ownerAddr);
  switch (ownerKind) {
    case kAtrOwnerHeader:
      atr_unlinksys(a);
      break;
    case kAtrOwnerEntity: {
      EntRecord e;
      if (!isnil(owner) && ent_get(e, owner, false)) {
        atr_unlinkent(a, e);
        ent_store(e);
      }
      break;
    }
    case kAtrOwnerSymbol: {
      SymRec s;
      if (!isnil(owner) && sym_get(s, owner)) {
        atr_unlinksym(a, s);
        sym_update(s);
      }
      break;
    }
    case kAtrOwnerLayer: {
      LyrRecord l;
      if (ReadLayer(owner, l)) {
        atr_unlinklyr(a, l);
        lyr_put(l);
      }
      break;
    }
    case kAtrOwnerView: {
      ViewRecord v;
      if (!isnil(owner) && view_get(v, owner)) {
        view_delatr(a, v);
        view_update(v, false);
      }
      break;
    }
    default:
      break;
  }
}

int TKVUndoRecChangeAttrib::CheckAppend(TKVUndoRecBase*) {
  AtrRecord a, b;
  std::memset(&a, 0, sizeof a);
  std::memset(&b, 0, sizeof b);
  data.Unpack(a);
  oldData.Unpack(b);
  return std::memcmp(&a, &b, sizeof a) == 0 ? kUndoDrop : kUndoAppend;
}

void TKVUndoRecChangeAttrib::Apply(bool redo) {
  AtrRecord a;
  if (!FetchTarget(&a)) return;
  (redo ? data : oldData).Unpack(a);
  atr_update(a);
}

// ---- vertices ----------------------------------------------------------------------------------

TPvtData TPvtData::Of(const PvertRecord& v) {
  return TPvtData{v.next, v.prev, v.shape, v.pnt, v.bulge, v.segFlag};
}

void TPvtData::Unpack(PvertRecord& v, const TKVUndoBuf* buf) const {
  v.next = Map(buf, next);
  v.prev = Map(buf, prev);
  v.shape = shape;
  v.pnt = pnt;
  v.bulge = bulge;
  v.segFlag = segFlag;
}

bool TPvtData::operator==(const TPvtData& o) const {
  return eq_lgl_addr(next, o.next) && eq_lgl_addr(prev, o.prev) && shape == o.shape && pnt.x == o.pnt.x &&
         pnt.y == o.pnt.y && pnt.z == o.pnt.z && bulge == o.bulge && segFlag == o.segFlag;
}

TKVUndoRecPvert::TKVUndoRecPvert(TKVUndoBuf* owner, const PvertRecord& v)
    : TKVUndoAddrRec(owner, v.addr), newData(TPvtData::Of(v)) {
  PvertRecord stored;
  if (!isnil(v.addr) && polyvert_get(stored, v.addr, NilAddr())) oldData = std::make_unique<TPvtData>(TPvtData::Of(stored));
}

int TKVUndoRecPvert::CheckAppend(TKVUndoRecBase*) {
  return oldData && *oldData == newData ? kUndoDrop : kUndoAppend;
}

bool TKVUndoRecPvert::FetchTarget(void* target) {
  const lgl_addr a = MappedAddr();
  return !isnil(a) && polyvert_get(*static_cast<PvertRecord*>(target), a, NilAddr());
}

void TKVUndoRecPvert::Apply(bool redo) {
  if (!redo && !oldData) return;
  PvertRecord v;
  if (!FetchTarget(&v)) return;
  (redo ? newData : *oldData).Unpack(v, buf);
  polyvert_update(v);
}

std::string TKVUndoRecPvert::Describe() const { return "Change polyvert at " + AddrText(addr); }

namespace {

// The ends of the chain that holds the vertex at anchor, walked along the
// stored links without mapping.
void ChainEnds(lgl_addr anchor, lgl_addr& first, lgl_addr& last) {
  first = last = NilAddr();
  if (isnil(anchor)) return;
  PvertRecord v;
  ChainWalkGuard fwd;
  for (lgl_addr a = anchor; !isnil(a) && fwd.Visit(a) && polyvert_get(v, a, NilAddr()); a = v.next) last = a;
  ChainWalkGuard back;
  for (lgl_addr a = anchor; !isnil(a) && back.Visit(a) && polyvert_get(v, a, NilAddr()); a = v.prev) first = a;
}

}  // namespace

void TKVUndoRecAddDelPvert::Apply(bool redo) {
  if (redo == IsAdd()) {
    PvertRecord v;
    polyvert_init(v);
    newData.Unpack(v, buf);
    const lgl_addr p = v.prev;
    lgl_addr first, last;
    ChainEnds(isnil(v.prev) ? v.next : v.prev, first, last);
    v.next = NilAddr();
    v.prev = NilAddr();
    if (!polyvert_ins(v, p, first, last)) return;
    buf->LogAddrChange(addr, v.addr, redo);
    buf->firstLastChanges.Patch(addr, v.addr);
    return;
  }
  PvertRecord v;
  if (!FetchTarget(&v)) return;
  buf->addrChanges.NoteRemoved(v.addr, Position(buf), redo);
  lgl_addr first, last;
  ChainEnds(v.addr, first, last);
  polyvert_del(v, first, last);
}

std::string TKVUndoRecAddDelPvert::Describe() const {
  return std::string(IsAdd() ? "Add" : "Delete") + " polyvert at " + AddrText(addr);
}

}  // namespace krvn
