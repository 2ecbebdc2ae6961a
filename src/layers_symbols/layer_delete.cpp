#include "layers_symbols/layer_delete.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/layer_erase.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/undo_record_base.h"
#include "database/undo_records_layers.h"
#include "database/views.h"

namespace krvn {

namespace {

TKVAddrSpace* Space() { return ActiveAddrSpace(); }

bool SameAddr(lgl_addr a, lgl_addr b) { return (isnil(a) && isnil(b)) || eq_lgl_addr(a, b); }

lgl_addr Map(const TKVUndoBuf* buf, lgl_addr a) { return buf && !isnil(a) ? buf->MapAddr(a) : a; }

std::vector<lgl_addr> ListOf(TKVAddrSpace* space, lgl_addr first) {
  std::vector<lgl_addr> out;
  ChainWalkGuard guard;
  ListRecord n;
  for (lgl_addr a = first; !isnil(a) && guard.Visit(a) && list_getin(space, n, a); a = n.next)
    for (int i = 0; i < kListEntries; ++i) {
      const lgl_addr e = n.entries[i];  // copied: the node is packed
      if (!isnil(e)) out.push_back(e);
    }
  return out;
}

void SetList(TKVAddrSpace* space, ViewRecord& v, const std::vector<lgl_addr>& entries) {
  lgl_addr f = v.lyrFirst, l = v.lyrLast;
  list_clearin(space, f, l);
  for (lgl_addr e : entries)
    if (!list_addin(space, f, l, true, e)) break;
  v.lyrFirst = f;
  v.lyrLast = l;
}

// Takes a saved view out of the drawing's chain, keeping its blocks.
void UnlinkView(TKVAddrSpace* space, ViewRecord& v) {
  ViewRecord n;
  if (isnil(v.prev))
    SetSvFirstView(v.next);
  else if (view_getin(space, n, v.prev)) {
    n.next = v.next;
    view_update(n, false);
  }
  if (isnil(v.next))
    SetSvLastView(v.prev);
  else if (view_getin(space, n, v.next)) {
    n.prev = v.prev;
    view_update(n, false);
  }
  v.prev = NilAddr();
  v.next = NilAddr();
  view_update(v, false);
}

// Puts it back between the neighbours it had.
void RelinkView(TKVAddrSpace* space, ViewRecord& v, lgl_addr prev, lgl_addr next) {
  ViewRecord n;
  v.prev = prev;
  v.next = next;
  view_update(v, false);
  if (isnil(prev))
    SetSvFirstView(v.addr);
  else if (view_getin(space, n, prev)) {
    n.next = v.addr;
    view_update(n, false);
  }
  if (isnil(next))
    SetSvLastView(v.addr);
  else if (view_getin(space, n, next)) {
    n.prev = v.addr;
    view_update(n, false);
  }
}

// What a deletion did to one view.
struct ViewFix {
  lgl_addr view;
  std::vector<lgl_addr> oldList;
  lgl_addr oldCurrent;
  lgl_addr newCurrent;
  bool unlinked = false;
  lgl_addr prev, next;  // its neighbours when it was unlinked
};

using SlotPositions = std::array<int32_t, kViewSlotCount>;

SlotPositions Slots() {
  SlotPositions out{};
  for (int32_t n = 1; n <= kViewSlotCount; ++n) {
    const ViewSlot s = SavevarViewSlot(n);
    out[static_cast<size_t>(n - 1)] = s.layerPos;
  }
  return out;
}

void SetSlots(const SlotPositions& p) {
  for (int32_t n = 1; n <= kViewSlotCount; ++n) {
    ViewSlot s = SavevarViewSlot(n);
    s.layerPos = p[static_cast<size_t>(n - 1)];
    SetSavevarViewSlot(n, s);
  }
}

// The views and quick views as a layer deletion repaired them. Views carry
// no undo records of their own, so the repair is one record: taken back, the
// views get their lists, current layers and places in the chain again.
class TKVUndoRecLayerViews : public TKVUndoRecBase {
 public:
  TKVUndoRecLayerViews(TKVUndoBuf* owner, lgl_addr removed, std::vector<ViewFix> done, SlotPositions before,
                       SlotPositions after)
      : TKVUndoRecBase(owner), layer(removed), fixes(std::move(done)), oldSlots(before), newSlots(after) {}
  void Apply(bool redo) override;
  std::string Describe() const override { return "Repair Views of Layer"; }
  const char* ClassName() const override { return "TKVUndoRecLayerViews"; }

  lgl_addr layer;
  std::vector<ViewFix> fixes;
  SlotPositions oldSlots, newSlots;
};

void TKVUndoRecLayerViews::Apply(bool redo) {
  TKVAddrSpace* space = Space();
  if (!space) return;
  if (!redo) {
    for (auto it = fixes.rbegin(); it != fixes.rend(); ++it) {
      ViewRecord v;
      if (!view_getin(space, v, it->view)) continue;
      std::vector<lgl_addr> list;
      for (lgl_addr e : it->oldList) list.push_back(Map(buf, e));
      SetList(space, v, list);
      v.curLayer = Map(buf, it->oldCurrent);
      if (it->unlinked)
        RelinkView(space, v, it->prev, it->next);
      else
        view_update(v, false);
    }
    SetSlots(oldSlots);
    return;
  }
  const lgl_addr removed = Map(buf, layer);
  for (const ViewFix& f : fixes) {
    ViewRecord v;
    if (!view_getin(space, v, f.view)) continue;
    lgl_addr lf = v.lyrFirst, ll = v.lyrLast;
    list_removein(space, lf, ll, removed);
    v.lyrFirst = lf;
    v.lyrLast = ll;
    if (SameAddr(v.curLayer, removed)) v.curLayer = Map(buf, f.newCurrent);
    if (f.unlinked)
      UnlinkView(space, v);
    else
      view_update(v, false);
  }
  SetSlots(newSlots);
}

// One view: the layer leaves its list, a current layer that was this layer
// becomes the drawing's; a saved view left without layers leaves the chain.
bool FixView(TKVAddrSpace* space, ViewRecord& v, lgl_addr removed, bool mayUnlink, ViewFix& fix) {
  const std::vector<lgl_addr> list = ListOf(space, v.lyrFirst);
  const bool listed = std::any_of(list.begin(), list.end(), [&](lgl_addr e) { return eq_lgl_addr(e, removed); });
  const bool wasCurrent = SameAddr(v.curLayer, removed);
  if (!listed && !wasCurrent) return false;
  fix.view = v.addr;
  fix.oldList = list;
  fix.oldCurrent = lgl_addr{v.curLayer.page, v.curLayer.offset};
  fix.newCurrent = SavevarCurrentLayer();
  fix.prev = v.prev;
  fix.next = v.next;
  if (listed) {
    lgl_addr lf = v.lyrFirst, ll = v.lyrLast;
    list_removein(space, lf, ll, removed);
    v.lyrFirst = lf;
    v.lyrLast = ll;
  }
  if (wasCurrent) v.curLayer = fix.newCurrent;
  fix.unlinked = mayUnlink && listed && isnil(v.lyrFirst);
  if (fix.unlinked)
    UnlinkView(space, v);
  else
    view_update(v, false);
  return true;
}

SlotPositions SlotsAfter(SlotPositions p, int32_t position) {
  LyrRecord cur;
  const int32_t currentNumber = ReadLayerRecord(Space(), SavevarCurrentLayer(), cur) ? int32_t{cur.ordinal} : 0;
  for (int32_t& s : p) {
    if (s == position)
      s = currentNumber;
    else if (s > position)
      --s;
  }
  return p;
}

// Every view that names the layer is repaired, and the repair recorded.
void RepairViews(lgl_addr removed, int32_t position) {
  TKVAddrSpace* space = Space();
  std::vector<ViewFix> fixes;
  std::vector<lgl_addr> saved;
  {
    ChainWalkGuard guard;
    ViewRecord v;
    for (lgl_addr a = SvFirstView(); !isnil(a) && guard.Visit(a) && view_getin(space, v, a); a = v.next)
      saved.push_back(a);
  }
  for (lgl_addr a : saved) {
    ViewRecord v;
    ViewFix fix;
    if (view_getin(space, v, a) && FixView(space, v, removed, true, fix)) fixes.push_back(std::move(fix));
  }
  // The standalone views of the view modes keep their places whatever
  // their lists hold.
  std::vector<lgl_addr> standalone;
  for (int32_t mode = 0; mode <= 3; ++mode) standalone.push_back(SvViewSlotAddr(mode));
  standalone.push_back(SvFifthView());
  for (lgl_addr a : standalone) {
    ViewRecord v;
    ViewFix fix;
    if (!isnil(a) && view_getin(space, v, a) && FixView(space, v, removed, false, fix))
      fixes.push_back(std::move(fix));
  }
  const SlotPositions before = Slots();
  const SlotPositions after = SlotsAfter(before, position);
  SetSlots(after);
  if (TKVUndoBuf* buf = GetCurrentUndoBuf())
    buf->Offer(std::make_unique<TKVUndoRecLayerViews>(buf, removed, std::move(fixes), before, after));
}

class UndoBracket {
 public:
  UndoBracket() : buf_(GetCurrentUndoBuf()) { UndoBeginNested(buf_, token_); }
  ~UndoBracket() { UndoEndNested(buf_, token_); }
  UndoBracket(const UndoBracket&) = delete;
  UndoBracket& operator=(const UndoBracket&) = delete;

 private:
  TKVUndoBuf* buf_;
  int32_t token_ = 0;
};

// The position numbers follow from the chain's order alone, so a step that
// renumbers keeps one record at each end instead of a change per layer:
// undone, the first record renumbers the chain as it was given back; redone,
// the last renumbers it as it was left.
class TKVUndoRecRenumber : public TKVUndoRecBase {
 public:
  using TKVUndoRecBase::TKVUndoRecBase;
  void Apply(bool /*redo*/) override {
    if (TKVAddrSpace* space = Space()) LayerRenumber(space->firstLayer);
  }
  std::string Describe() const override { return "Renumber Layers"; }
  const char* ClassName() const override { return "TKVUndoRecRenumber"; }
};

void OfferRenumber() {
  if (TKVUndoBuf* buf = GetCurrentUndoBuf()) buf->Offer(std::make_unique<TKVUndoRecRenumber>(buf));
}

// Renumbers the chain with one record for the step in place of one per layer.
void RenumberRecorded(TKVAddrSpace* space) {
  OfferRenumber();
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoSuspend(buf, token);
  LayerRenumber(space->firstLayer);
  UndoResume(buf, token);
}

bool Removable(TKVAddrSpace* space, lgl_addr addr, LyrRecord& r) {
  if (!space || isnil(addr) || !ReadLayerRecord(space, addr, r)) return false;
  if (isnil(r.prev) && isnil(r.next)) return false;  // the only layer
  if (eq_lgl_addr(addr, SavevarCurrentLayer())) return false;
  return lyr_writable(addr, space);
}

// The removal without renumbering: entities, views, chain, blocks.
bool RemoveOne(TKVAddrSpace* space, LyrRecord& r, int32_t position, bool eraseAttributes) {
  const lgl_addr addr = r.addr;
  if (!lyr_clearin(r, space, false)) return false;
  RepairViews(addr, position);
  if (!ReadLayerRecord(space, addr, r) || !UndoUnlinkLayer(r)) return false;
  if (eraseAttributes) lyr_erase(r);
  return true;
}

}  // namespace

int32_t LayerPosition(lgl_addr addr) {
  TKVAddrSpace* space = Space();
  int32_t n = 0;
  ChainWalkGuard guard;
  LyrRecord r;
  for (lgl_addr a = space ? space->firstLayer : NilAddr(); !isnil(a) && guard.Visit(a); a = r.next) {
    if (!ReadLayerRecord(space, a, r)) break;
    ++n;
    if (eq_lgl_addr(a, addr)) return n;
  }
  return n;
}

void LayerRenumber(lgl_addr first) {
  TKVAddrSpace* space = Space();
  int32_t n = 0;
  ChainWalkGuard guard;
  LyrRecord r;
  for (lgl_addr a = first; !isnil(a) && guard.Visit(a) && ReadLayerRecord(space, a, r); a = r.next, ++n) {
    if (r.ordinal == n) continue;
    r.ordinal = n;
    lyr_put(r);
  }
}

void lyr_fixviewslots(int32_t position) { SetSlots(SlotsAfter(Slots(), position)); }

bool LayerRemove(lgl_addr& addr, bool eraseAttributes) {
  TKVAddrSpace* space = Space();
  LyrRecord r;
  if (!Removable(space, addr, r)) return false;
  const int32_t position = LayerPosition(addr);
  UndoBracket step;
  OfferRenumber();
  if (!RemoveOne(space, r, position, eraseAttributes)) return false;
  RenumberRecorded(space);
  addr = NilAddr();
  return true;
}

bool lyr_delete(lgl_addr& addr) { return LayerRemove(addr, true); }

int32_t LayersRemove(const std::vector<lgl_addr>& addrs) {
  TKVAddrSpace* space = Space();
  if (!space || addrs.empty()) return 0;
  // Positions from one walk: each removal lowers the positions after it.
  std::unordered_map<uint64_t, int32_t> index;
  {
    ChainWalkGuard guard;
    LyrRecord r;
    int32_t n = 0;
    for (lgl_addr a = space->firstLayer; !isnil(a) && guard.Visit(a) && ReadLayerRecord(space, a, r); a = r.next)
      index.emplace(lgl_addr_key(a), ++n);
  }
  std::vector<std::pair<int32_t, lgl_addr>> order;
  for (lgl_addr a : addrs) {
    const auto it = index.find(lgl_addr_key(a));
    if (it != index.end()) order.emplace_back(it->second, a);
  }
  std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  order.erase(std::unique(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
              order.end());
  UndoBracket step;
  OfferRenumber();
  int32_t removed = 0;
  for (auto& [position, a] : order) {
    LyrRecord r;
    if (!Removable(space, a, r)) continue;
    if (RemoveOne(space, r, position - removed, true)) ++removed;
  }
  if (removed > 0) RenumberRecorded(space);
  return removed;
}

}  // namespace krvn
