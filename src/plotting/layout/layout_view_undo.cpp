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
    applyingRedo = redo;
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

  // The view as the buffer maps it now: an undo that brought it back after
  // a deletion gave it a new address.
  void Remove() {
    ViewRecord v;
    const lgl_addr at = buf->MapAddr(addr);
    if (isnil(at) || !view_get(v, at)) return;
    buf->addrChanges.NoteRemoved(at, static_cast<uint32_t>(buf->position), applyingRedo);
    if (!view_del(v)) return;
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
    // Records made before the deletion name the view by the address it had
    // then: the buffer's log leads them to the new one. The log keeps one
    // object per record, so the view's attributes are not logged with it.
    const lgl_addr now = v.addr;
    buf->LogAddrChange(addr, now, applyingRedo);
    ++SheetViewCount;
  }

  lgl_addr addr;  // the view's address when the record was made
  bool removed;
  bool applyingRedo = false;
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
    const lgl_addr at = buf->MapAddr(addr);
    if (isnil(at) || !view_get(v, at)) return;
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
  if (!buf->Offer(std::make_unique<TKVUndoRecLayoutView>(buf, view, true))) return;
  buf->addrChanges.NoteDeleted(view, static_cast<uint32_t>(buf->position));
}

}  // namespace krvn
