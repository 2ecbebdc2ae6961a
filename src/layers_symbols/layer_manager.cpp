#include "layers_symbols/layer_manager.h"

#include <algorithm>
#include <unordered_map>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/layer_erase.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/undo_hooks.h"
#include "database/undo_records_layers.h"
#include "database/upcalls.h"
#include "layers_symbols/layer_delete.h"
#include "layers_symbols/layer_select.h"

namespace krvn {

namespace {

bool Same(lgl_addr a, lgl_addr b) { return (isnil(a) && isnil(b)) || eq_lgl_addr(a, b); }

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

// The fast removal: the layer leaves the chain, its record, attributes and
// entities stay behind unreachable. The neighbours come from a fresh read.
void UnlinkFast(lgl_addr addr) {
  LyrRecord r;
  if (!ReadLayerRecord(ActiveAddrSpace(), addr, r)) return;
  const int32_t position = LayerPosition(addr);
  UndoUnlinkLayer(r);
  lyr_fixviewslots(position);
}

}  // namespace

void SaveLayerOrder(const std::vector<lgl_addr>& order) {
  if (order.empty()) return;
  UndoHooks().LyrsRearranged(order);
  UndoRelinkLayers(order);
}

void RemoveLayer(lgl_addr addr, bool fastMode, bool hasEntities, const std::function<void(lgl_addr, bool)>& draw) {
  LyrRecord r;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!ReadLayerRecord(space, addr, r)) return;
  const bool writable = lyr_writable(addr, space);
  if (r.on && !fastMode && writable && hasEntities && draw) draw(addr, false);
  if (fastMode) {
    UnlinkFast(addr);
    LayerRenumber(space->firstLayer);
  } else if (writable) {
    lgl_addr at = addr;
    lyr_delete(at);
  }
}

// ---- the list --------------------------------------------------------------------------------

void TLyrMgrList::Clear() {
  items.clear();
  selected.clear();
  Snapshot.clear();
  DeletedLayers.clear();
  EraseCount = 0;
  Moved = Inserted = ActiveOnlyRunning = false;
}

void TLyrMgrList::Load() {
  Clear();
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  ChainWalkGuard guard;
  LyrRecord r;
  int32_t p = 0;
  for (lgl_addr a = space->firstLayer; !isnil(a) && guard.Visit(a) && ReadLayerRecord(space, a, r); a = r.next, ++p) {
    Snapshot.push_back(std::make_unique<TLyrDataObject>(a, true, p));
    items.push_back(std::make_unique<TLyrDataObject>(a, true, p));
  }
  selected.assign(items.size(), false);
  ActiveAddress = AppliedActiveAddress = SavevarCurrentLayer();
  ZByLayer = SavevarLayerZ();
  LineTypeByLayer = SavevarLineTypeByLayer();
  SpacingByLayer = SavevarLineSpacingByLayer();
}

void TLyrMgrList::SelectOnly(int32_t i) {
  std::fill(selected.begin(), selected.end(), false);
  if (i >= 0 && i < Count()) selected[static_cast<size_t>(i)] = true;
}

int32_t TLyrMgrList::SelectedCount() const {
  return static_cast<int32_t>(std::count(selected.begin(), selected.end(), true));
}

int32_t TLyrMgrList::IndexOf(lgl_addr a) const {
  if (isnil(a)) return -1;
  for (size_t i = 0; i < items.size(); ++i)
    if (Same(items[i]->Address, a)) return static_cast<int32_t>(i);
  return -1;
}

bool TLyrMgrList::ApplyLayerOp(const LayerOp& op) {
  bool changed = false;
  int32_t firstTouched = -1;
  int32_t searchStart = -1;
  TKVAddrSpace* space = ActiveAddrSpace();
  const int32_t n = Count();
  for (int32_t i = 0; i < n; ++i) {
    TLyrDataObject& it = Item(i);
    const bool chosen = op.Scope == LayerOp::kAll || (op.Scope == LayerOp::kSelected && Selected(i)) ||
                        (op.Scope == LayerOp::kEmpty && it.EntityCount == 0);
    if (!chosen) continue;
    if (firstTouched < 0) firstTouched = i;
    bool itemChanged = false;
    switch (op.Kind) {
      case LayerOp::kLock:
        if (it.Locked != op.Flag) it.Locked = op.Flag, itemChanged = true;
        break;
      case LayerOp::kOnOff:
        if (it.IsOn != op.Flag && n > 1) it.IsOn = op.Flag, itemChanged = true;
        break;
      case LayerOp::kDelete:
        if (isnil(it.Address) || (!it.Locked && lyr_writable(it.Address, space))) {
          it.DeleteMark = true;
          it.IsOn = false;
          itemChanged = true;
        }
        break;
      case LayerOp::kColour:
        it.SetColor(op.Value);
        itemChanged = true;
        break;
      case LayerOp::kErase:
        if (!it.EraseMark && it.EntityCount > 0 && !it.Locked) {
          it.EraseMark = true;
          ++EraseCount;
          itemChanged = true;
        }
        break;
      default:
        break;
    }
    if (!it.IsOn && Same(it.Address, ActiveAddress)) {
      bool otherOn = false;
      for (int32_t k = 0; k < n; ++k)
        if (k != i && Item(k).IsOn && !Item(k).DeleteMark) otherOn = true;
      if (!otherOn && !ActiveOnlyRunning) {
        it.IsOn = true;
        it.DeleteMark = false;
        itemChanged = false;
      } else if (it.DeleteMark) {
        if (searchStart < 0) searchStart = std::max(firstTouched - 1, 0);
      } else {
        searchStart = i;
      }
    }
    changed = changed || itemChanged;
  }

  // Marked items leave the list, from the last; the last item never goes.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (!Item(i).DeleteMark) continue;
    if (Count() == 1) {
      Item(i).DeleteMark = false;
      Item(i).IsOn = true;
      break;
    }
    TLyrDataObject& it = Item(i);
    if (!isnil(it.Address)) DeletedLayers.push_back(std::make_unique<TLyrDataObject>(it.Address, true, it.Position));
    if (it.EraseMark) --EraseCount;
    items.erase(items.begin() + i);
    selected.erase(selected.begin() + i);
    if (searchStart > i) --searchStart;
  }

  // The active layer moves on to the next layer that is on, wrapping past
  // the end, and stays where it was when none is on.
  if (searchStart >= 0 && Count() > 0) {
    const int32_t count = Count();
    searchStart = std::min(searchStart, count - 1);
    for (int32_t k = 0; k <= count; ++k) {
      TLyrDataObject& it = Item((searchStart + k) % count);
      if (it.IsOn || k == 0) {
        ActiveAddress = it.Address;
        changed = true;
      }
      if (it.IsOn) break;
    }
  }
  ActiveOnlyRunning = false;
  return changed;
}

void TLyrMgrList::SetAllOn(bool on) {
  for (auto& it : items) it->IsOn = on;
}

void TLyrMgrList::SetActiveFromSelection() {
  const int32_t count = SelectedCount();
  if (count > 1) return;
  if (count == 1) {
    const int32_t i = static_cast<int32_t>(std::find(selected.begin(), selected.end(), true) - selected.begin());
    ActiveAddress = Item(i).Address;
    Item(i).IsOn = true;
    AppliedActiveAddress = NilAddr();
    return;
  }
  const int32_t i = ActiveIndex();
  if (i >= 0) {
    Item(i).IsOn = true;
    SelectOnly(i);
  }
}

void TLyrMgrList::ActiveOnly() {
  ActiveOnlyRunning = true;
  SetAllOn(false);
  SetActiveFromSelection();
  ActiveOnlyRunning = false;
}

int32_t TLyrMgrList::FreeLayerSlots() const {
  int32_t fresh = 0;
  for (const auto& it : items)
    if (isnil(it->Address)) ++fresh;
  return std::max(LayerLimit - numlayer() - fresh, 0);
}

int32_t TLyrMgrList::InsertNewItems(int32_t index, int32_t count, int32_t templateIndex, bool withMaterial) {
  index = std::clamp(index, 0, Count());
  count = std::clamp(count, 0, FreeLayerSlots());
  if (count == 0) return -1;
  int32_t colour = 1;
  int16_t material = 0;
  if (templateIndex >= 0 && templateIndex < Count()) {
    colour = Item(templateIndex).Color;
    material = Item(templateIndex).Material;
  }
  for (int32_t k = 0; k < count; ++k) {
    auto item = std::make_unique<TLyrDataObject>(NilAddr(), true, Count());
    item->Color = colour;
    if (withMaterial) item->Material = material;
    items.insert(items.begin() + index + k, std::move(item));
    selected.insert(selected.begin() + index + k, false);
  }
  SelectOnly(index);
  Inserted = true;
  return index;
}

int32_t TLyrMgrList::RenameItem(int32_t i, const std::string& text) {
  if (i < 0 || i >= Count()) return 0;
  const std::string upper = AnsiUpperCase(TrimBlanks(text));
  for (int32_t k = 0; k < Count(); ++k)
    if (k != i && AnsiUpperCase(TrimBlanks(Item(k).DisplayName)) == upper) return kMsgLayerNameInUse;
  switch (LayerNameCheck(text)) {
    case kLayerNameBadChar: return kMsgLayerNameBadChar;
    case kLayerNameEmpty: return kMsgLayerNameEmpty;
    default: break;  // a layer of the drawing with this name: the list decides
  }
  Item(i).DisplayName = TrimBlanks(text);
  return 0;
}

void TLyrMgrList::MoveSelectedItems(int32_t target) {
  target = std::clamp(target, 0, Count());
  const TLyrDataObject* before = target < Count() ? items[static_cast<size_t>(target)].get() : nullptr;
  std::vector<std::unique_ptr<TLyrDataObject>> moved, kept;
  for (size_t i = 0; i < items.size(); ++i) (selected[i] ? moved : kept).push_back(std::move(items[i]));
  if (moved.empty()) {
    items = std::move(kept);
    return;
  }
  size_t at = kept.size();
  for (size_t i = 0; i < kept.size(); ++i)
    if (kept[i].get() == before) at = i;
  const size_t movedCount = moved.size();
  kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(moved.begin()),
              std::make_move_iterator(moved.end()));
  items = std::move(kept);
  selected.assign(items.size(), false);
  for (size_t i = 0; i < movedCount; ++i) selected[at + i] = true;
  Moved = true;
}

void TLyrMgrList::SortByColumn(int32_t column) {
  bool tiesReversed = false;
  if (column != 0) {
    if (column == LastSorted) {
      SortAscending = !SortAscending;
      tiesReversed = true;
    } else {
      SortAscending = true;
    }
    LastSorted = column;
  }
  const int64_t d = SortAscending ? 1 : -1;
  struct Row {
    std::unique_ptr<TLyrDataObject> item;
    bool selected;
    int64_t key;
    std::string name;
    size_t at;
  };
  std::vector<Row> rows;
  for (size_t i = 0; i < items.size(); ++i) {
    const TLyrDataObject& it = *items[i];
    int64_t key = 0;
    switch (column) {
      case 0: key = 1999 - static_cast<int64_t>(i); break;
      case 1: key = it.IsOn == SortAscending ? 0 : 1; break;
      case 2: key = it.Locked == SortAscending ? 0 : 1; break;
      case 3: key = d * it.Color + 1000; break;
      case 5: key = (it.EraseMark ? -d : d * it.EntityCount) + d + 1000000; break;
      default: break;
    }
    rows.push_back({std::move(items[i]), selected[i], key, AnsiUpperCase(it.DisplayName), i});
  }
  const bool byName = column == 4;
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    if (byName && a.name != b.name) return SortAscending ? a.name < b.name : a.name > b.name;
    if (!byName && a.key != b.key) return a.key < b.key;
    return tiesReversed ? a.at > b.at : a.at < b.at;
  });
  items.clear();
  selected.clear();
  for (Row& r : rows) {
    items.push_back(std::move(r.item));
    selected.push_back(r.selected);
  }
  Moved = true;
}

namespace {

// The layers of the active drawing that lack the attribute, in chain order.
std::vector<lgl_addr> LayersWithout(const char* name) {
  std::vector<lgl_addr> out;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return out;
  ChainWalkGuard guard;
  LyrRecord r;
  AtrRecord a;
  for (lgl_addr at = space->firstLayer; !isnil(at) && guard.Visit(at) && ReadLayerRecord(space, at, r); at = r.next)
    if (!atr_findin(space, r.atrfirst, name, a)) out.push_back(at);
  return out;
}

}  // namespace

int32_t TLyrMgrList::AddMissingLineTypes() {
  const std::vector<lgl_addr> missing = LayersWithout(kLyrAtrLineType);
  if (missing.empty()) return 0;
  const int32_t ltype = StateRec.props.ltype;
  {
    UndoBracket step;
    for (lgl_addr at : missing) {
      LyrRecord r;
      if (lyr_get(at, r)) lyr_putltype(r, ltype, false);
    }
  }
  UndoSetStopPoint(GetCurrentUndoBuf());
  for (lgl_addr at : missing)
    if (const int32_t i = IndexOf(at); i >= 0 && Item(i).LineType == Item(i).LoadedLineType)
      Item(i).LineType = Item(i).LoadedLineType = ltype;
  return static_cast<int32_t>(missing.size());
}

int32_t TLyrMgrList::AddMissingSpacings() {
  const std::vector<lgl_addr> missing = LayersWithout(kLyrAtrSpacing);
  if (missing.empty()) return 0;
  const double spacing = StateRec.props.spacing;
  {
    UndoBracket step;
    for (lgl_addr at : missing) {
      LyrRecord r;
      if (lyr_get(at, r)) lyr_putspacing(r, spacing);
    }
  }
  UndoSetStopPoint(GetCurrentUndoBuf());
  for (lgl_addr at : missing)
    if (const int32_t i = IndexOf(at); i >= 0 && Item(i).LineSpacing == Item(i).LoadedLineSpacing)
      Item(i).LineSpacing = Item(i).LoadedLineSpacing = spacing;
  return static_cast<int32_t>(missing.size());
}

bool TLyrMgrList::LayerOrderChanged(bool countNew) const {
  int32_t last = -1;
  for (const auto& it : items) {
    if (isnil(it->Address)) {
      if (countNew) return true;
      continue;
    }
    if (it->Position < last) return true;
    last = it->Position;
  }
  return false;
}

// ---- writing back ------------------------------------------------------------------------------

bool TLyrMgrList::Unchanged(const TLyrDataObject& it, const std::unordered_map<uint64_t, size_t>& snap) const {
  const auto found = snap.find(lgl_addr_key(it.Address));
  return found != snap.end() && Unchanged(it, *Snapshot[found->second]);
}

bool TLyrMgrList::Unchanged(const TLyrDataObject& it, const TLyrDataObject& twin) const {
  if (isnil(it.Address) || it.EraseMark || it.Name != it.DisplayName) return false;
  {
    const TLyrDataObject* s = &twin;
    return s->IsOn == it.IsOn && s->Color == it.Color && s->Material == it.Material && s->Locked == it.Locked &&
           it.ZBase == it.LoadedZBase && it.ZHeight == it.LoadedZHeight && it.LineSpacing == it.LoadedLineSpacing &&
           it.LineType == it.LoadedLineType && it.Show2D == it.LoadedShow2D && it.Show3D == it.LoadedShow3D &&
           it.MinScale == it.LoadedMinScale && it.MaxScale == it.LoadedMaxScale;
  }
  return false;
}

bool TLyrMgrList::ApplyChanges(bool fastMode, bool keptOpen, bool saveOrder) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space || items.empty()) return true;
  const bool fast = fastMode && (EraseCount > 0 || !DeletedLayers.empty());
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  if (fast) {
    if (ConfirmClearUndo && !ConfirmClearUndo()) return false;
    if (buf) buf->Clear(false);
  }

  // The quick views' layer positions follow their layers to their new rows.
  {
    int32_t held[kViewSlotCount];
    int32_t row[kViewSlotCount];
    for (int32_t n = 0; n < kViewSlotCount; ++n) {
      held[n] = SavevarViewSlot(n + 1).layerPos;
      row[n] = -1;
    }
    for (size_t i = 0; i < items.size(); ++i)
      for (int32_t n = 0; n < kViewSlotCount; ++n)
        if (held[n] >= 0 && held[n] < static_cast<int32_t>(Snapshot.size()) && row[n] < 0 &&
            Same(Snapshot[static_cast<size_t>(held[n])]->Address, items[i]->Address))
          row[n] = static_cast<int32_t>(i);
    for (int32_t n = 0; n < kViewSlotCount; ++n) {
      if (held[n] < 0) continue;
      ViewSlot slot = SavevarViewSlot(n + 1);
      if (held[n] >= static_cast<int32_t>(Snapshot.size())) slot.layerPos = 0;
      else if (row[n] >= 0) slot.layerPos = row[n];
      SetSavevarViewSlot(n + 1, slot);
    }
  }

  UndoBracket step;
  if (buf) buf->SetStepName(msg_get(kMsgLayerManagerCaption));
  LyrRecord templ;
  lyr_fetchcurr(templ);

  // New layers, made but not yet linked.
  std::vector<lgl_addr> created;
  for (auto& it : items) {
    if (!isnil(it->Address)) continue;
    LyrRecord l{};
    if (!lyr_initin(l)) break;
    lyr_setdefaults(l);
    lyr_put(l);
    const lgl_addr made = l.addr;
    created.push_back(made);
    SetFullLayerName(l, true, it->DisplayName, false);
    it->Name = it->DisplayName;
    it->Address = made;
    if (isnil(ActiveAddress)) ActiveAddress = made;
  }
  LyrRecord active;
  const bool activeReadable = ReadLayerRecord(space, ActiveAddress, active);
  const bool activeWasOn = activeReadable && active.on;
  if (activeReadable) lyr_setcurr(ActiveAddress, false, false);

  // Deleted layers; the drawing's only layer stays. Each removal reads the
  // chain afresh.
  std::vector<lgl_addr> gone;
  for (const auto& d : DeletedLayers) {
    LyrRecord r;
    if (isnil(d->Address) || !ReadLayerRecord(space, d->Address, r)) continue;
    if (isnil(r.prev) && isnil(r.next)) continue;
    if (fast) {
      UnlinkFast(d->Address);
    } else if (lyr_writable(d->Address, space)) {
      if (r.on && d->EntityCount != 0 && DrawLayer) DrawLayer(d->Address, false);
      gone.push_back(d->Address);
    }
  }
  if (!gone.empty()) LayersRemove(gone);
  if (fast) LayerRenumber(space->firstLayer);
  DeletedLayers.clear();

  int32_t count = created.empty() ? 0 : numlayer();
  for (lgl_addr made : created) {
    LyrRecord l;
    if (!ReadLayerRecord(space, made, l)) continue;
    lgl_addr first = space->firstLayer, last = space->lastLayer;
    lyr_append(l, space, first, last);
    space->firstLayer = first;
    space->lastLayer = last;
    if (!ReadLayerRecord(space, made, l)) continue;
    l.ordinal = count++;
    lyr_put(l);
  }

  for (auto& it : items) {
    if (!it->EraseMark) continue;
    LyrRecord l;
    if (!ReadLayerRecord(space, it->Address, l)) continue;
    if (fast) {
      l.entfirst = NilAddr();
      l.entlast = NilAddr();
      l.entcount = 0;
      lyr_put(l);
    } else {
      if (l.lock == 1) {
        l.lock = -1;
        lyr_put(l);
      }
      if (l.on && DrawLayer) DrawLayer(l.addr, false);
      lyr_clear(l);
    }
    it->EraseMark = false;
    it->EntityCount = 0;
  }
  EraseCount = 0;

  int32_t onCount = 0;
  for (const auto& it : items) onCount += it->IsOn ? 1 : 0;
  const bool layerByLayer = onCount > 1;
  // The twin of a row is the snapshot entry of its address; while the rows
  // keep their places that is the entry of the same index.
  std::unordered_map<uint64_t, size_t> snap;
  bool inPlace = Snapshot.size() == items.size();
  for (size_t i = 0; inPlace && i < items.size(); ++i) inPlace = Same(Snapshot[i]->Address, items[i]->Address);
  if (!inPlace)
    for (size_t i = 0; i < Snapshot.size(); ++i) snap.emplace(lgl_addr_key(Snapshot[i]->Address), i);
  std::vector<size_t> written;
  for (size_t i = 0; i < items.size(); ++i) {
    auto& it = items[i];
    if (inPlace ? Unchanged(*it, *Snapshot[i]) : Unchanged(*it, snap)) continue;
    written.push_back(i);
    LyrRecord l;
    if (!ReadLayerRecord(space, it->Address, l)) continue;
    const bool wasOn = Same(it->Address, ActiveAddress) ? activeWasOn : l.on != 0;
    const bool redraw = layerByLayer && wasOn != it->IsOn;
    it->WriteBack(keptOpen);
    if (redraw && DrawLayer) DrawLayer(it->Address, it->IsOn);
  }
  SetSavevarLayerZ(ZByLayer);
  SetSavevarLineTypeByLayer(LineTypeByLayer);
  SetSavevarLineSpacingByLayer(SpacingByLayer);

  if (saveOrder) {
    std::vector<lgl_addr> order;
    for (const auto& it : items)
      if (!isnil(it->Address)) order.push_back(it->Address);
    // Only a permutation of the chain may relink it.
    if (static_cast<int32_t>(order.size()) == numlayer()) SaveLayerOrder(order);
  }
  if (ReadLayerRecord(space, ActiveAddress, active)) lyr_setcurr(ActiveAddress, true, false);
  AppliedActiveAddress = ActiveAddress;
  if ((!layerByLayer || fast) && RedrawAll) RedrawAll();
  if (fast && buf) buf->Clear(false);
  // The list now describes the drawing: rows written take fresh twins, the
  // others keep theirs, in the list's order.
  const bool structural = !created.empty() || !gone.empty() || fast || (saveOrder && Moved);
  if (!structural) {
    for (size_t i : written) {
      size_t at = i;
      if (!inPlace) {
        const auto found = snap.find(lgl_addr_key(items[i]->Address));
        at = found == snap.end() ? Snapshot.size() : found->second;
      }
      if (at < Snapshot.size())
        Snapshot[at] = std::make_unique<TLyrDataObject>(items[i]->Address, true, static_cast<int32_t>(i));
    }
    return true;
  }
  std::vector<bool> fresh(items.size(), false);
  for (size_t i : written) fresh[i] = true;
  std::unordered_map<uint64_t, std::unique_ptr<TLyrDataObject>> kept;
  for (auto& s : Snapshot)
    if (s) kept.emplace(lgl_addr_key(s->Address), std::move(s));
  Snapshot.clear();
  for (size_t i = 0; i < items.size(); ++i) {
    const auto found = kept.find(lgl_addr_key(items[i]->Address));
    if (found != kept.end() && !fresh[i]) {
      found->second->Position = static_cast<int32_t>(i);
      Snapshot.push_back(std::move(found->second));
    } else {
      Snapshot.push_back(std::make_unique<TLyrDataObject>(items[i]->Address, true, static_cast<int32_t>(i)));
    }
  }
  return true;
}

}  // namespace krvn
