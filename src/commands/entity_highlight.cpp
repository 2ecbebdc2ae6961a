#include "commands/entity_highlight.h"

#include "core/lgl_addr.h"
#include "database/entity_store.h"
#include "database/export_registry.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/undo_hooks.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display/redraw.h"

namespace krvn {

namespace {

void DrawPass(PipeCtx& c, const EntRecord& e, bool highlight, int32_t mode, bool multiView) {
  c.highlight = highlight ? 1 : 0;
  draw_ent(c, e, mode, false, view_matrix, &pipe_line_cb, &pipe_poly_cb);
  if (multiView) mv_draw_ent(e, mode, false);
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
  const lgl_addr layer = e.layer;
  if (!isnil(layer) && !lyr_ison(layer)) return;
  if (eraseFirst) DrawPass(c, e, !on, 0, multiView);
  if (draw) DrawPass(c, e, on, 1, multiView);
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
  if (keepInSet) {
    if (on)
      ssAdd(kSelSetHighlight, e);
    else
      ssDel(kSelSetHighlight, e);
  }
  HiliteRedraw(c, e, on, multiView, draw, eraseFirst);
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
    if (removeFromSet) ssDel(set, e);
    if (redraw) HiliteRedraw(c, e, false, true, true, true);
  }
}

void RegisterHighlightExports() {
  KRVN_REGISTER_EXPORT("hi_lite", &hi_lite, "void hi_lite(bool on, EntRecord& e, bool keepInSet, bool redrawOff)");
  KRVN_REGISTER_EXPORT("unhilite_all", &unhilite_all,
                       "void unhilite_all(bool removeFromSet, bool redraw, bool undoBracket)");
}

}  // namespace krvn
