#include "display/layer_move.h"

#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layer_erase.h"
#include "database/layers.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/view_routines.h"

namespace krvn {

namespace {

constexpr int32_t kMsgSourceLayerAttribute = 166;

// The destination an entity's source-layer attribute names; false when it
// carries none.
bool AttributeLayer(const EntRecord& e, const std::string& name, AtrRecord& r, lgl_addr& dest) {
  if (name.empty() || !atr_find(e.atrfirst, name, r)) return false;
  const lgl_addr named{r.value.pair.int1, r.value.pair.int2};
  dest = r.atrtype == kAtrPair && lyr_is_layer(named) ? named : SavevarCurrentLayer();
  return true;
}

}  // namespace

int32_t lyr_move_ents(lgl_addr source, lgl_addr target, int32_t& count, bool byAttribute, bool draw) {
  stopgroup_all();
  PipeCtx c;
  pipe_draw(c);
  if (draw) {
    c.view_mode = 0;
    c.clip_cube = 0;
    c.curve_quality = 1.0;
    c.show_overshoot = 0;
  }
  lgl_addr dest = byAttribute ? SavevarCurrentLayer() : target;
  const std::string attrName = byAttribute ? msg_get(kMsgSourceLayerAttribute) : std::string();
  const bool busy = IsDefaultCursor();
  if (busy) ShowBusyCursor(true);

  mat4 ident;
  setident(ident);
  int32_t failed = 0;
  ModeRecord m;
  mode_init(m);
  mode_1lyr(m, source);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, m);
    ++count;
    AtrRecord atr;
    const bool named = byAttribute && AttributeLayer(e, attrName, atr, dest);
    e.layer = dest;
    if (!ent_store(e)) {
      // Clearing the source layer would now lose the entity.
      ++failed;
      continue;
    }
    // The attribute goes only once the entity has moved: a stored header
    // must never name an attribute that was released.
    if (named) {
      atr_unlinkent(atr, e);
      ent_store(e);
    }
    if (draw)
      draw_ent(c, e, 1, false, ident, &pipe_line_cb, &pipe_poly_cb);
    else
      draw_ent_pipe(c, e, 1, true);
  }

  if (busy) ShowBusyCursor(false);
  if (failed == 0) {
    LyrRecord r;
    if (lyr_get(source, r)) lyr_clear(r);
  }
  stopgroup_all();
  return failed;
}

}  // namespace krvn
