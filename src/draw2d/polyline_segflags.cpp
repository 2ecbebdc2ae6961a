#include "draw2d/polyline_segflags.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/undo_buffer.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "draw2d/polyline_pick.h"

namespace krvn {

namespace {

constexpr int32_t kPolylineSegflagsLabelLayerSearch = 15;
constexpr int32_t kLabelClearMode = -526;
constexpr int32_t kLabelSetMode = -527;
constexpr int32_t kLabelToggleMode = -528;
constexpr int32_t kPolylineSegflagsPromptPick = -1794;
constexpr int32_t kPolylineSegflagsPromptSelect = -1793;
constexpr int32_t kPolylineSegflagsMsgLayerSearchOn = 542;
constexpr int32_t kPolylineSegflagsMsgLayerSearchOff = 543;

void LabelsPolylineSegflags(const GetPlinState& s) {
  Lblsinit();
  lblsetti(6, kPolylineSegflagsLabelLayerSearch, SavevarLayerSearch());
  lblsetti(10, kLabelClearMode, s.segSelMode == kSegFlagClear);
  lblsetti(11, kLabelSetMode, s.segSelMode == kSegFlagSet);
  lblsetti(12, kLabelToggleMode, s.segSelMode == kSegFlagToggle);
  lblson1();
}

void KeyPolylineSegflags(GetPlinState& s, int32_t key) {
  switch (key) {
    case kKeyF1 + 5: {
      bool on = SavevarLayerSearch();
      msgtoggle(on, kPolylineSegflagsMsgLayerSearchOn, kPolylineSegflagsMsgLayerSearchOff);
      SetSavevarLayerSearch(on);
      lbl_refresh_toggles();
      return;
    }
    case kKeyF1 + 9: s.segSelMode = kSegFlagClear; return;
    case kKeyShiftF1: s.segSelMode = kSegFlagSet; return;
    case kKeyShiftF1 + 1: s.segSelMode = kSegFlagToggle; return;
    case kKeyExitCode: s.subState = s.returnSub; return;
    default: return;
  }
}

void FlipPicked(point p) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, SavevarLayerSearch() ? kWalkLayersOn : kWalkLayer);
  mode_enttype(m, kEntPolyline);
  EntRecord e;
  if (!ent_pick_near(e, p, m, 0, true)) return;
  if (!lyr_writable(e.layer, ActiveAddrSpace())) {
    wrterri(kMsgLayerLocked, true);
    return;
  }
  EntRecord voidRec;
  PvertRecord v;
  bool inVoid = false;
  lgl_addr head = NilAddr();
  if (!pline_pickseg(e, voidRec, p, v, true, inVoid, head)) return;
  ent_draw_dl(e, 0, false);
  v.segFlag = v.segFlag ? 0 : 1;
  polyvert_update(v);
  ent_draw_dl(e, 1, false);
  UndoSetStopPoint(GetCurrentUndoBuf());
}

void SetSelected(GetPlinState& s) {
  const bool on = s.segSelMode == kSegFlagSet;
  ShowBusyCursor(true);
  lgl_addr a = NilAddr();
  EntRecord e;
  for (ent_first(a, s.iterMode); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, s.iterMode);
    if (e.kind != kEntPolyline || !lyr_writable(e.layer, ActiveAddrSpace())) continue;
    ent_draw_dl(e, 0, false);
    pline_segflags_setall(e, on);
    ent_draw_dl(e, 1, false);
    if (brkchk()) break;
  }
  ShowBusyCursor(false);
  UndoSetStopPoint(GetCurrentUndoBuf());
}

}  // namespace

bool pline_segflags_setall(const EntRecord& pline, bool on) {
  bool firstCall = true;
  lgl_addr cur = NilAddr(), first = NilAddr(), last = NilAddr();
  bool whole = true;
  while (pline_nextbound(firstCall, pline, cur, last, first)) {
    std::vector<PvertRecord> chain;
    if (!pline_readbound(first, chain)) {
      whole = false;
      break;
    }
    for (PvertRecord& v : chain) {
      if ((v.segFlag != 0) == on) continue;
      v.segFlag = on ? 1 : 0;
      polyvert_update(v);
    }
  }
  return whole;
}

int32_t plin_segflags_prompt(GetPlinState& s, const PlineRequest& /*q*/) {
  LabelsPolylineSegflags(s);
  int32_t next = kResultWait;
  if (s.segSelMode == kSegFlagToggle) {
    s.segSelecting = 0;
    Lblseti(20, 233);
    lblson1();
    wrtmsgi(kPolylineSegflagsPromptPick, true);
    callGetpoint(4, &s.pick, 0, &next);
    return next;
  }
  s.segSelecting = 1;
  std::memset(&s.iterMode, 0, sizeof s.iterMode);
  mode_init1(s.iterMode);
  callSelEntsMsg(kPolylineSegflagsPromptSelect, &s.iterMode, s.fence, &s.request.select, &next);
  SelEntsMsgRec& r = s.request.select;
  r.kindFilterOn = 1;
  std::memset(r.kindFlags, 0, sizeof r.kindFlags);
  r.kindFlags[kEntPolyline - 1] = 1;
  return next;
}

void plin_segflags_input(GetPlinState& s) {
  if (s.segSelecting) {
    const SelEntsMsgRec r = s.request.select;
    if (r.result == 2) KeyPolylineSegflags(s, r.key);
    else if (r.result == 0) SetSelected(s);
    return;
  }
  const PointRequest r = s.pick;
  if (r.kind == 2) {
    KeyPolylineSegflags(s, r.key);
    return;
  }
  const point p{r.point[0], r.point[1], r.point[2]};
  if (std::isfinite(p.x) && std::isfinite(p.y)) FlipPicked(p);
}

}  // namespace krvn
