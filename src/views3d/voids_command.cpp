#include "views3d/voids_command.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/entity_pick.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "geometry/vectors.h"
#include "views3d/modelling_common.h"

namespace krvn {

namespace {

constexpr int32_t kPickMode = 5;
constexpr int32_t kStepAdding = 8;
constexpr int32_t kStepAbsorbing = 7;
constexpr int32_t kStepPicking = 1;
constexpr int32_t kMsgNothingNear = 100;  // second message file

enum : int32_t { kDone = 0, kHost = 1, kSelect = 2, kViewer = 3, kPoint = 4 };

int32_t g_voidMode = 0;
void ResetVoidMode() { g_voidMode = 0; }
const GlobalResetRegistration kResetVoidMode(&ResetVoidMode);

bool IsHostKind(const EntRecord& e) { return e.kind == kEntPolygon || e.kind == kEntSlab; }

point Picked(const PointRequest& req) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&req) + offsetof(PointRequest, point), sizeof p);
  return p;
}

void Highlight(EntRecord& e, bool on) { hi_lite(on, e, false, !on); }

void StartGrouping(Voids3DState& s) {
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) {
    UndoSetStepFlag(undo, 10);
    UndoSetStepFlag(undo, 12);
  }
  s.undoGrouped = 1;
}

void EndGrouping(Voids3DState& s) {
  if (!s.undoGrouped) return;
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->ResetFlags();
  s.undoGrouped = 0;
}

void ClearHost() {
  ssClear(kSetVoidHost);
  unhilite_all(true, true, false);
}

void Labels() {
  const int32_t mode = VoidMode3D();
  Lblsinit();
  lblsetti(8, -152, mode == 0);
  lblsetti(9, -153, mode == 1);
  lblsetti(10, -154, mode == 2);
  Lblseti(19, -49);
  Lblseti(20, 233);
  lblson1();
}

void PickHost(Voids3DState& s, point p) {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, SavevarLayerSearch() ? kWalkLayersOn : kWalkLayer);
  mode_enttype(m, kEntPolygon);
  mode_enttype(m, kEntSlab);
  EntRecord e;
  if (!ent_pick_near(e, p, m, 0, false)) {
    ShowErrorMsgNo(kMsgNothingNear);
    return;
  }
  if (!lyr_writable(e.layer, ActiveAddrSpace())) {
    wrterri(kMsgLayerLocked, true);
    return;
  }
  Highlight(e, true);
  ssClear(kSetVoidHost);
  if (!ssAdd(kSetVoidHost, e)) return;
  s.host = e;
  StartGrouping(s);
  s.state = VoidMode3D() == 0 ? kSelect : kPoint;
}

void AddVoids(Voids3DState& s) {
  StepCodeScope step(kStepAdding);
  EntRecord host;
  if (!ss_single(kSetVoidHost, host)) {
    wrterri(kMsgHostLost, true);
    return;
  }
  mode_enttype(s.selection, kEntPolygon);
  mode_enttype(s.selection, kEntSlab);
  int32_t count = 0;
  EntRecord c;
  lgl_addr a;
  for (ent_first(a, s.selection); ent_get(c, a, false);) {
    ent_next(a, c, s.selection);
    if (brkchk() < 0) break;
    step.Set(kStepAbsorbing);
    void_absorb(host, c, count);
  }
  if (ent_get(host, host.addr, false)) Highlight(host, true);
  s.host = host;
  ShowErrorMsgNoNum(count);
}

void PickVoid(Voids3DState& s, point p) {
  EntRecord host;
  if (!ss_single(kSetVoidHost, host)) {
    wrterri(kMsgHostLost, true);
    return;
  }
  EntRecord v;
  if (!void_pick(host, v, p)) {
    ShowErrorMsgNo(kMsgNothingNear);
    return;
  }
  if (VoidMode3D() == 1)
    void_remove(host, v);
  else
    void_release(host, v);
  s.host = host;
}

void Key(Voids3DState& s, int32_t key) {
  switch (key) {
    case 322:
    case 323:
    case 324: {
      const int32_t mode = key - 322;
      if (VoidMode3D() != mode) {
        SetVoidMode3D(mode);
        s.state = mode == 0 ? kSelect : kPoint;
      }
      ShowErrorMsgNo(306 + mode);
      return;
    }
    case 348:
      s.saved = s.state;
      s.state = kViewer;
      return;
    case 349: {
      EndGrouping(s);
      EntRecord host;
      if (ss_single(kSetVoidHost, host)) Highlight(host, false);
      s.state = kHost;
      return;
    }
    default: return;
  }
}

int32_t Show(Voids3DState& s) {
  int32_t next = kResultDone;
  switch (s.state) {
    case kHost:
      ClearHost();
      wrtlvli(-467);
      Lblsinit();
      Lblseti(19, -49);
      Lblseti(20, 233);
      lblson1();
      ShowMsgNo(260);
      callGetpoint(kPickMode, &s.request, 0, &next);
      return next;
    case kSelect:
      wrtlvli(-467);
      Labels();
      mode_init1(s.selection);
      callSelEntsMsg(-434, &s.selection, s.fence, &s.sel, &next);
      return next;
    case kPoint:
      wrtlvli(-467);
      Labels();
      ShowMsgNo(VoidMode3D() == 1 ? 310 : 311);
      callGetpoint(kPickMode, &s.request, 0, &next);
      return next;
    case kViewer: menuViewer(&next); return next;
    default:
      EndGrouping(s);
      ClearHost();
      s.state = kDone;
      return kResultDone;
  }
}

}  // namespace

int32_t VoidMode3D() { return g_voidMode >= 0 && g_voidMode <= 2 ? g_voidMode : 0; }
void SetVoidMode3D(int32_t mode) { g_voidMode = mode >= 0 && mode <= 2 ? mode : 0; }

bool ss_single(int32_t set, EntRecord& e) {
  if (ssLength(set) != 1) return false;
  ModeRecord m;
  mode_init(m);
  mode_ss(m, set);
  lgl_addr a;
  ent_first(a, m);
  return !isnil(a) && ent_get(e, a, false);
}

bool void_pick(const EntRecord& host, EntRecord& out, point p) {
  StepCodeScope step(kStepPicking);
  const double t = SavevarPickBoxHalfSize() * ScreenBox.pixel;
  const double t2 = t * t;
  PipeCtx ctx;
  pipe_ctx_reset(ctx);
  TKVAddrSpace* space = AddrSpaceFromId(host.space);
  bool found = false;
  double best = 0;
  for (lgl_addr a : VoidChainAddrs(space, host.poly.voidfirst)) {
    EntRecord v;
    if (!void_read(v, a, space)) break;
    const int32_t stored = v.poly.nverts;
    const int32_t n = std::clamp<int32_t>(stored, 0, kPolyMaxVerts);
    for (int32_t i = 0; i < n; ++i) {
      point a1 = PolyVert(v, i), b1 = PolyVert(v, (i + 1) % n);
      if (!pipe_seg_clip(ctx, a1, b1, false, view_matrix)) continue;
      const double d = dis_from_seg(a1, b1, p);
      const double d2 = d * d;
      if (!std::isfinite(d2) || d2 >= t2) continue;
      if (!found || d2 < best) {
        best = d2;
        out = v;
        found = true;
      }
    }
  }
  return found;
}

void void_remove(EntRecord& host, EntRecord& v) {
  Highlight(host, false);
  void_del(host, v);
  ent_update(host);
  Highlight(host, true);
}

bool void_release(EntRecord& host, EntRecord& v) {
  void_remove(host, v);
  EntRecord e = v;
  void_make(host, e, false);
  e.kind = host.kind;
  e.poly.isslab = host.kind == kEntSlab ? 1 : 0;
  e.poly.voidfirst = NilAddr();
  e.poly.voidlast = NilAddr();
  EntProps props;
  ent_getprops(props, host);
  const lgl_addr layer = SavevarCurrentLayer();
  const bool stored = ent_add2lyr(e, props, layer);
  if (stored) {
    ent_draw_dl(e, 1, false);
    lyr_endgroup(layer);
  }
  EntRecord again;
  if (ent_get(again, host.addr, false)) host = again;
  return stored;
}

void void_absorb(EntRecord& host, EntRecord& c, int32_t& count) {
  if (!IsHostKind(c) || void_count(c) > 0 || eq_lgl_addr(c.addr, host.addr)) return;
  EntRecord again;
  if (!ent_get(again, host.addr, false)) return;
  host = again;
  // The void goes in first: a candidate is deleted only once it is safely
  // a void of the host, so a failed add loses nothing.
  EntRecord v = c;
  if (!void_add(host, v)) return;
  ent_draw_dl(c, 0, false);
  ent_del(c);
  ++count;
}

int32_t voids3d_state(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(Voids3DState);
    return kResultDone;
  }
  auto& s = *static_cast<Voids3DState*>(*record);
  if (action == kActionEnter) {
    s.state = kHost;
    s.undoGrouped = 0;
    return Show(s);
  }
  if (action == kActionCancel) {
    if (s.state == kSelect || s.state == kPoint) {
      EntRecord host;
      if (ss_single(kSetVoidHost, host)) Highlight(host, false);
    }
    EndGrouping(s);
    ClearHost();
    s.state = kDone;
    return kResultDone;
  }
  switch (s.state) {
    case kHost:
      if (s.request.kind != 0) {
        if (s.request.key == 348) {
          s.saved = kHost;
          s.state = kViewer;
        } else if (s.request.key == 349) {
          s.state = kDone;
        }
        break;
      }
      PickHost(s, Picked(s.request));
      break;
    case kSelect:
      if (s.sel.result == 0)
        AddVoids(s);
      else
        Key(s, s.sel.key);
      break;
    case kPoint:
      if (s.request.kind != 0) {
        Key(s, s.request.key);
        break;
      }
      PickVoid(s, Picked(s.request));
      break;
    case kViewer: s.state = s.saved; break;
    default: s.state = kDone; break;
  }
  return Show(s);
}

void RegisterVoidsState() { RegisterStateProc(kMenuVoids3D, &voids3d_state); }

}  // namespace krvn
