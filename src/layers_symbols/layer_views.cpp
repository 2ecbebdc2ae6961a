#include "layers_symbols/layer_views.h"

#include <memory>
#include <string>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/undo_buffer.h"
#include "database/undo_record_base.h"
#include "database/upcalls.h"
#include "layers_symbols/symbol_view_states.h"

namespace krvn {

namespace {

bool SamePoint(const point& a, const point& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

ViewLayerState StateOf(const ViewRecord& v) {
  ViewLayerState s;
  s.view = lgl_addr{v.addr.page, v.addr.offset};
  ChainWalkGuard guard;
  ListRecord node;
  for (lgl_addr x{v.lyrFirst.page, v.lyrFirst.offset}; !isnil(x) && guard.Visit(x) && list_get(node, x);
       x = lgl_addr{node.next.page, node.next.offset})
    for (int i = 0; i < kListEntries; ++i) {
      const lgl_addr e{node.entries[i].page, node.entries[i].offset};
      if (!isnil(e)) s.layers.push_back(e);
    }
  s.current = lgl_addr{v.curLayer.page, v.curLayer.offset};
  s.clipOn = v.clipOn;
  s.clipMin = point{v.clipMin.x, v.clipMin.y, v.clipMin.z};
  s.clipMax = point{v.clipMax.x, v.clipMax.y, v.clipMax.z};
  s.dispFlag = v.dispFlag;
  return s;
}

// Writes a kept state into the view it belongs to, with every address taken
// through the buffer's log (a layer an undo brought back may have moved).
void PutState(const TKVUndoBuf& buf, const ViewLayerState& s) {
  ViewRecord v;
  if (!view_get(v, buf.MapAddr(s.view))) return;
  lgl_addr first{v.lyrFirst.page, v.lyrFirst.offset}, last{v.lyrLast.page, v.lyrLast.offset};
  list_clear(first, last);
  for (const lgl_addr a : s.layers) list_add(first, last, true, buf.MapAddr(a));
  v.lyrFirst = first;
  v.lyrLast = last;
  v.curLayer = isnil(s.current) ? s.current : buf.MapAddr(s.current);
  v.clipOn = s.clipOn;
  v.clipMin = s.clipMin;
  v.clipMax = s.clipMax;
  v.dispFlag = s.dispFlag;
  view_update(v, false);
}

class TKVUndoRecViewLayers : public TKVUndoRecBase {
 public:
  TKVUndoRecViewLayers(TKVUndoBuf* owner, std::vector<ViewLayerState> oldStates,
                       std::vector<ViewLayerState> newStates)
      : TKVUndoRecBase(owner), before(std::move(oldStates)), after(std::move(newStates)) {}
  void Apply(bool redo) override {
    for (const ViewLayerState& s : redo ? after : before) PutState(*buf, s);
    Shell().ViewListsChanged();
  }
  std::string Describe() const override { return "Saved view layers (" + std::to_string(after.size()) + " views)"; }
  const char* ClassName() const override { return "TKVUndoRecViewLayers"; }

  std::vector<ViewLayerState> before;
  std::vector<ViewLayerState> after;
};

}  // namespace

bool ViewLayerState::operator==(const ViewLayerState& o) const {
  if (!eq_lgl_addr(view, o.view) || !eq_lgl_addr(current, o.current) || clipOn != o.clipOn ||
      dispFlag != o.dispFlag || !SamePoint(clipMin, o.clipMin) || !SamePoint(clipMax, o.clipMax) ||
      layers.size() != o.layers.size())
    return false;
  for (size_t i = 0; i < layers.size(); ++i)
    if (!eq_lgl_addr(layers[i], o.layers[i])) return false;
  return true;
}

std::vector<ViewLayerState> ViewLayerStates() {
  std::vector<ViewLayerState> out;
  ChainWalkGuard guard;
  ViewRecord v;
  for (lgl_addr a = SvFirstView(); !isnil(a) && guard.Visit(a) && view_get(v, a);
       a = lgl_addr{v.next.page, v.next.offset})
    out.push_back(StateOf(v));
  return out;
}

bool RecordViewLayerChange(const std::vector<ViewLayerState>& before) {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  if (!buf) return false;
  std::vector<ViewLayerState> oldStates, newStates;
  for (const ViewLayerState& old : before) {
    ViewRecord v;
    if (!view_get(v, old.view)) continue;
    ViewLayerState now = StateOf(v);
    if (now == old) continue;
    oldStates.push_back(old);
    newStates.push_back(std::move(now));
  }
  if (newStates.empty()) return false;
  return buf->Offer(std::make_unique<TKVUndoRecViewLayers>(buf, std::move(oldStates), std::move(newStates)));
}

void view_updatelinked(const ViewRecord& v) { view_linksheets(v); }

void xrefSymRefresh(const std::string& view) { sym_view_restore(view); }

}  // namespace krvn
