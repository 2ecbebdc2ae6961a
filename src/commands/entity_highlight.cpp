#include "commands/entity_highlight.h"

#include <cstddef>
#include <cstring>

#include "core/lgl_addr.h"
#include "database/entity_store.h"
#include "database/export_registry.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/undo_hooks.h"
#include "display/display_list.h"
#include "display/entity_draw.h"
#include "display/first_view_walk.h"
#include "display/line_marker_output.h"
#include "display/redraw.h"

namespace krvn {

namespace {

void DrawPass(PipeCtx& c, const EntRecord& e, bool highlight, int32_t mode, bool list, bool multiView) {
  c.highlight = highlight ? 1 : 0;
  draw_ent(c, e, mode, list, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  if (multiView) mv_draw_ent(e, mode, list);
}

// The bytes of a record that a read fills and that draw it: they say
// whether the record a command highlights is the stored one. Left out are
// the links in the layer's chain (a copy taken before the next entity was
// added keeps the old ones), the set bits and the run-time work fields.
bool SameAsDrawn(const EntRecord& a, const EntRecord& b) {
  const auto* p = reinterpret_cast<const uint8_t*>(&a);
  const auto* q = reinterpret_cast<const uint8_t*>(&b);
  const auto same = [&](size_t from, size_t to) { return std::memcmp(p + from, q + from, to - from) == 0; };
  return same(0, offsetof(EntRecord, next)) && same(offsetof(EntRecord, layer), offsetof(EntRecord, ssbits)) &&
         same(offsetof(EntRecord, atrfirst), offsetof(EntRecord, grpno)) &&
         same(offsetof(EntRecord, grpend), offsetof(EntRecord, work2)) &&
         same(offsetof(EntRecord, scaledep), offsetof(EntRecord, work3)) && same(kEntHeaderSize, sizeof(EntRecord));
}

// Whether the drawing pass of a highlight change goes into the display
// list. A redraw draws a member of set 10 highlighted and every other
// entity plain: when the window's new look of a listed entity is the
// redraw's, the pass records it in the entity's slot, so that the list
// still holds the whole picture and the pans, picks and hovers after the
// change work from it instead of the drawing. That is a highlight set 10
// holds, or one taken off as the entity leaves the set; any other change
// leaves the list to follow the window as an unlisted draw does. The
// context menu's highlight is one of these: the changes its actions show
// after it are drawn without undo passes, and Undo shows them taken back
// only through a list built anew.
bool ListedPass(const PipeCtx& c, const EntRecord& e, bool on, bool draw, bool leftTheSet) {
  KVDispList* l = ActiveDispList();
  // A pass that undo records keeps being recorded as drawn past the list.
  // A list that holds only the first view's box still holds every listed
  // entity's whole picture: a highlight recorded in its slot keeps it so,
  // where one drawn past it would make the next redraw list the whole
  // drawing.
  const bool partial = l && l->incomplete && l->incomplete != kDLListedBox;
  if (!draw || c.undo_track || (!on && !leftTheSet) || !l || !dl_is_on(*l) || partial ||
      !dl_entity_at(*l, e.addr))
    return false;
  // The stored record read over a copy of the caller's: a byte that differs
  // is one the caller changed and has not stored, which a redraw would not
  // draw.
  EntRecord stored = e;
  return ent_get(stored, e.addr, false) && SameAsDrawn(stored, e) && on == ssMember(kSelSetHighlight, stored);
}

void Redraw(PipeCtx& c, const EntRecord& e, bool on, bool multiView, bool draw, bool eraseFirst, bool leftTheSet) {
  const lgl_addr layer = e.layer;
  if (!isnil(layer) && !lyr_ison(layer)) return;
  const bool listed = ListedPass(c, e, on, draw, leftTheSet);
  // The erase takes the entity out of the list; the listed pass puts it
  // back into its slot, so a replay draws it where the walk does.
  if (eraseFirst) DrawPass(c, e, !on, 0, false, multiView);
  if (draw) DrawPass(c, e, on, 1, listed, multiView);
}

// The busy cursor while a set is walked, when the cursor was the default one.
class BusyWhileWalking {
 public:
  BusyWhileWalking() : shown_(IsDefaultCursor()) {
    if (shown_) ShowBusyCursor(true);
  }
  ~BusyWhileWalking() {
    if (shown_) ShowBusyCursor(false);
  }
  BusyWhileWalking(const BusyWhileWalking&) = delete;
  BusyWhileWalking& operator=(const BusyWhileWalking&) = delete;

 private:
  bool shown_;
};

// A nested undo bracket around a set walk, when asked for.
class OptionalBracket {
 public:
  explicit OptionalBracket(bool open) : buf_(open ? GetCurrentUndoBuf() : nullptr) {
    if (buf_) UndoBeginNested(buf_, token_);
  }
  ~OptionalBracket() {
    if (buf_) UndoEndNested(buf_, token_);
  }
  OptionalBracket(const OptionalBracket&) = delete;
  OptionalBracket& operator=(const OptionalBracket&) = delete;

 private:
  TKVUndoBuf* buf_;
  int32_t token_ = 0;
};

}  // namespace

void HiliteRedraw(PipeCtx& c, const EntRecord& e, bool on, bool multiView, bool draw, bool eraseFirst) {
  Redraw(c, e, on, multiView, draw, eraseFirst, false);
}

void hiliteEnt(bool on, EntRecord& e, bool keepInSet, bool multiView, bool draw, bool eraseFirst) {
  PipeCtx c;
  pipe_ctx_draw(c);
  // Recorded before the set changes: the record compares the membership
  // before and after.
  UndoHooks().EntHighlighted(on, e, draw, eraseFirst, keepInSet);
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  int32_t token = 0;
  if (buf) UndoBeginNested(buf, token);
  const bool wasLit = ssMember(kSelSetHighlight, e);
  if (keepInSet) {
    if (on)
      ssAdd(kSelSetHighlight, e);
    else
      ssDel(kSelSetHighlight, e);
  }
  Redraw(c, e, on, multiView, draw, eraseFirst, wasLit && keepInSet);
  if (buf) UndoEndNested(buf, token);
}

void hi_lite(bool on, EntRecord& e, bool keepInSet, bool redrawOff) {
  hiliteEnt(on, e, keepInSet, true, redrawOff || on, true);
}

void unhilite_all(bool removeFromSet, bool redraw, bool undoBracket) {
  ssUnhilite(kSelSetHighlight, removeFromSet, redraw, undoBracket);
}

void ClearHighlights() {
  unhilite_all(true, true, false);
  ssClear(kSelSetHighlight);
}

void ssHilite(int32_t set, bool on, bool eraseFirst, bool undoBracket, bool draw) {
  OptionalBracket bracket(undoBracket);
  BusyWhileWalking busy;
  PipeCtx c;
  pipe_ctx_draw(c);
  SelSetCursor at{};
  lgl_addr addr;
  EntRecord e;
  for (ss_first(set, at, addr); !isnil(addr); ss_next(at, addr)) {
    if (ent_get(e, addr, false)) HiliteRedraw(c, e, on, true, draw, eraseFirst);
  }
}

void ssUnhilite(int32_t set, bool removeFromSet, bool redraw, bool undoBracket) {
  OptionalBracket bracket(undoBracket);
  BusyWhileWalking busy;
  PipeCtx c;
  pipe_ctx_draw(c);
  SelSetCursor at{};
  lgl_addr addr;
  ss_first(set, at, addr);
  EntRecord e;
  while (!isnil(addr)) {
    const lgl_addr current = addr;
    // The walk moves on first: leaving the set may release the block the
    // cursor stands in.
    ss_next(at, addr);
    if (!ent_get(e, current, false)) continue;
    const bool leaves = removeFromSet && set == kSelSetHighlight;
    if (removeFromSet) ssDel(set, e);
    if (redraw) Redraw(c, e, false, true, true, true, leaves);
  }
}

void RegisterHighlightExports() {
  KRVN_REGISTER_EXPORT("hi_lite", &hi_lite, "void hi_lite(bool on, EntRecord& e, bool keepInSet, bool redrawOff)");
  KRVN_REGISTER_EXPORT("unhilite_all", &unhilite_all,
                       "void unhilite_all(bool removeFromSet, bool redraw, bool undoBracket)");
}

}  // namespace krvn
