#include "plotting/layout/layout_view_undo.h"

#include <memory>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/undo_buffer.h"
#include "database/undo_record_base.h"
#include "database/undo_scopes.h"
#include "database/views.h"
#include "layers_symbols/layer_sets.h"

namespace krvn {

namespace {

constexpr int32_t kChainGuard = 100'000;

class TKVUndoRecLayoutView : public TKVUndoRecBase {
 public:
  TKVUndoRecLayoutView(TKVUndoBuf* owner, lgl_addr view, bool removal)
      : TKVUndoRecBase(owner), addr(view), removed(removal) {
    Take();
  }

  void Apply(bool redo) override {
    QuietUndo quiet;
    if (redo != removed) Add();
    else Remove();
  }
  std::string Describe() const override { return "Layout view " + AddrText(addr); }
  const char* ClassName() const override { return "TKVUndoRecLayoutView"; }

 private:
  void Take() {
    if (!view_get(record, addr)) return;
    ViewRecord v = record;
    AtrRecord a;
    lgl_addr at = atr_viewfirst(v);
    for (int32_t guard = 0; !isnil(at) && guard < kChainGuard && atr_get(a, at); ++guard) {
      attributes.push_back(a);
      {
        const auto nextCopy = a.next;
        at = nextCopy;
      }
    }
    ListRecord node;
    {
      const auto lyrFirstCopy = v.lyrFirst;
      at = lyrFirstCopy;
    }
    for (int32_t guard = 0; !isnil(at) && guard < kChainGuard && list_get(node, at); ++guard) {
      for (int i = 0; i < kListEntries; ++i) {
        const lgl_addr layer = node.entries[i];
        if (!isnil(layer)) layers.push_back(layer);
      }
      {
        const auto nextCopy = node.next;
        at = nextCopy;
      }
    }
  }

  void Remove() {
    ViewRecord v;
    if (!view_get(v, addr) || !view_del(v)) return;
    if (--SheetViewCount < 0) SheetViewCount = 0;
  }

  void Add() {
    ViewRecord v = view_unlinked_copy(record);
    v.lyrFirst = NilAddr();
    v.lyrLast = NilAddr();
    lgl_addr first = SvFirstView(), last = SvLastView();
    const bool ok = view_new(v, first, last, false);
    SetSvFirstView(first);
    SetSvLastView(last);
    if (!ok) return;
    TKVAddrSpace* space = AddrSpaceFromId(v.addrSpace);
    lgl_addr lf = NilAddr(), ll = NilAddr();
    for (lgl_addr layer : layers) list_addin(space, lf, ll, true, layer);
    v.lyrFirst = lf;
    v.lyrLast = ll;
    view_update(v, false);
    for (AtrRecord a : attributes) {
      a.addr = NilAddr();
      a.next = NilAddr();
      a.prev = NilAddr();
      atr_link2view(a, v, space);
    }
    view_update(v, true);
    {
      const auto addrCopy = v.addr;
      addr = addrCopy;
    }
    ++SheetViewCount;
  }

  lgl_addr addr;
  bool removed;
  ViewRecord record{};
  std::vector<AtrRecord> attributes;
  std::vector<lgl_addr> layers;
};

// A layout view moved to another sheet: its sheet byte before and after.
class TKVUndoRecLayoutSheet : public TKVUndoRecBase {
 public:
  TKVUndoRecLayoutSheet(TKVUndoBuf* owner, lgl_addr view, uint8_t from, uint8_t to)
      : TKVUndoRecBase(owner), addr(view), before(from), after(to) {}

  void Apply(bool redo) override {
    QuietUndo quiet;
    ViewRecord v;
    if (!view_get(v, addr)) return;
    v.sheetFlag = redo ? after : before;
    view_update(v, true);
  }
  std::string Describe() const override { return "Layout view sheet " + AddrText(addr); }
  const char* ClassName() const override { return "TKVUndoRecLayoutSheet"; }

 private:
  lgl_addr addr;
  uint8_t before;
  uint8_t after;
};

}  // namespace

void RecordLayoutViewSheet(lgl_addr view, uint8_t from, uint8_t to) {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  if (!buf) return;
  buf->Offer(std::make_unique<TKVUndoRecLayoutSheet>(buf, view, from, to));
}

void RecordLayoutViewAdded(lgl_addr view) {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  if (!buf) return;
  buf->Offer(std::make_unique<TKVUndoRecLayoutView>(buf, view, false));
}

void RecordLayoutViewRemoval(lgl_addr view) {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  if (!buf) return;
  buf->Offer(std::make_unique<TKVUndoRecLayoutView>(buf, view, true));
}

}  // namespace krvn
