#include "commands/shared_ops.h"

#include <algorithm>
#include <string>

#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_names.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/upcalls.h"
#include "display/redraw.h"

namespace krvn {

int32_t MinDivisions = 4;
uint8_t Mode2Value = 0;

namespace {

void ResetSharedOps() {
  MinDivisions = 4;
  Mode2Value = 0;
}
KRVN_GLOBAL_RESET(ResetSharedOps);

constexpr int32_t kMaxDivisions = 128;

// Empties the erase layer: what it held was the previous erase's, which an
// unerase may no longer bring back.
void ClearEraseLayer() {
  if (isnil(EraseLayer)) return;
  ModeRecord m;
  mode_init(m);
  mode_1lyr(m, EraseLayer);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    ent_del(e);
  }
}

// Records the layer an entity leaves for the erase layer, so that unerase
// can put it back.
void RecordSourceLayer(EntRecord& e) {
  AtrRecord atr{};
  atr_init(atr, kAtrPair);
  SetAtrName(atr, msg_get(kMsgEraseLayerAtr));
  const lgl_addr layer = e.layer;
  atr.value.pair.int1 = layer.page;
  atr.value.pair.int2 = layer.offset;
  atr_add2ent(atr, e);
}

}  // namespace

int32_t EraseByMode(ModeRecord& mode, bool redraw, bool report, bool keep) {
  if (keep) ClearEraseLayer();
  Shell().TrackerStart();
  int32_t count = 0;
  std::string name;
  lgl_addr lastLayer = NilAddr();
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (!lyr_islocked(e.layer)) continue;  // true means the layer may be changed
    // What the erase layer holds was erased already: a walk over every layer
    // would otherwise meet the entities it has just moved there.
    if (keep && eq_lgl_addr(e.layer, EraseLayer)) continue;
    if (redraw) ent_draw_dl(e, 0, true);
    name.clear();
    entname(name, 255, e, false, 0);
    if (keep && !isnil(EraseLayer)) {
      const lgl_addr layer = e.layer;
      if (!eq_lgl_addr(layer, lastLayer)) RecordSourceLayer(e);
      lastLayer = layer;
      ssDelAll(e);
      if (!ent_movelyr(e, EraseLayer)) continue;
    } else if (!ent_del(e)) {
      continue;
    }
    ++count;
    // A break ends the pass between entities; what is erased stays erased.
    if (brkchk() != 0) break;
  }
  Shell().TrackerStop();
  if (report) {
    if (count == 1) {
      ShowErrorMsgNoStr(kMsgErasedOne, name);
    } else {
      std::string s = cvintst(count);
      strcati(s, 255, kMsgEntities);
      strcati(s, 255, kMsgErased);
      wrterr(s, false);
    }
  }
  return count;
}

bool ss_pickadd_shift(int32_t set, const EntRecord& e, bool shift) {
  if (Prefs.ShiftForImpliedDeselect) return !shift;
  return !ssMember(set, e) || (shift && !Prefs.InferenceSnapping);
}

bool ss_pickadd(int32_t set, const EntRecord& e) { return ss_pickadd_shift(set, e, IsShiftDown()); }

bool ImpliedMatchActive() { return IsShiftDown() == Prefs.ShiftForImpliedMatch; }

void ent_props_copy(const EntRecord& source, EntRecord& dest) {
  EntProps props{};
  ent_getprops(props, source);
  ent_setprops(props, dest);
}

bool AddPlainLine(const point& p, const point& q, const EntProps& props, lgl_addr* addr) {
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  point a = p;
  point b = q;
  a.z = SavevarZBase();
  b.z = SavevarZHeight();
  e.line.p1 = a;
  e.line.p2 = b;
  if (!ent_add2lyr(e, props, SavevarCurrentLayer())) return false;
  if (SvAutoArticle()) SetEntCurrArticle(e);
  ent_draw_dl(e, 1, false);
  if (addr) *addr = e.addr;
  return true;
}

void ent_draw_line(const point& p1, const point& p2, int32_t mode) {
  EntRecord e;
  ent_init(e, 8);
  e.line.p1 = p1;
  e.line.p2 = p2;
  PipeCtx c{};
  pipe_draw(c);
  draw_ent_pipe(c, e, mode, false);
}

void ent_draw_point(const point& p, int32_t style, bool current) {
  EntRecord e;
  ent_init(e, 5);
  e.marker.p1 = p;
  e.marker.p2 = p;
  e.marker.style = style;
  if (!current) e.color = highlight_colour;
  PipeCtx c{};
  pipe_draw(c);
  draw_ent_pipe(c, e, 1, false);
}

void clampdivs(int32_t& divs) {
  const int32_t lo = std::clamp(MinDivisions, 1, kMaxDivisions);
  divs = std::clamp(divs, lo, kMaxDivisions);
}

void setmode2(uint8_t a) { Mode2Value = static_cast<uint8_t>(a % 128 + 1); }

void lyr_fixextents() {
  ShowBusyCursor(true);
  for (lgl_addr l = lyr_first(); !isnil(l); l = lyr_next(l)) {
    LyrRecord r;
    if (!lyr_get(l, r)) break;
    point lo{3.4e38, 3.4e38, 3.4e38}, hi{-3.4e38, -3.4e38, -3.4e38};
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, l);
    bool first = true;
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); ent_get(e, a, false);) {
      ent_next(a, e, m);
      ent_extentacc(e, lo, hi, first);
      first = false;
    }
    r.extmin = lo;
    r.extmax = hi;
    lyr_put(r);
  }
  ShowBusyCursor(false);
}

}  // namespace krvn
