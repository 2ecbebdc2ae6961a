// The terrain editing commands: flip edge, drop points, undo step.
#include "processing3d/site/terrain_edit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "geometry/intersections.h"
#include "geometry/planes.h"
#include "geometry/poly_location.h"
#include "geometry/vectors.h"
#include "platform/dialogs.h"

namespace krvn {

namespace {

constexpr int32_t kEditKeyExit = 349;
constexpr int32_t kMsgNoFlip = -994;

int32_t PolyCount(const EntRecord& e) {
  int32_t n = 0;
  std::memcpy(&n, reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, poly) + offsetof(EntPolygon, nverts), sizeof n);
  return n;
}

std::vector<point> PolyPoints(const EntRecord& e) {
  const int32_t n = std::clamp(PolyCount(e), 0, kPolyMaxVerts);
  std::vector<point> v(static_cast<size_t>(n));
  std::memcpy(v.data(), reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, poly) + offsetof(EntPolygon, verts),
              sizeof(point) * v.size());
  return v;
}

void SetTriangle(EntRecord& e, point a, point b, point c) {
  point v[3] = {a, b, c};
  point mn{}, mx{};
  poly_fix(v, 3, mn, mx);
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, poly) + offsetof(EntPolygon, verts), v, sizeof v);
}

bool RefuseFlip(bool beep) {
  wrterri(kMsgNoFlip, false);
  if (beep) platform::Beep(1);
  return false;
}

bool SamePlan(point a, point b) { return std::fabs(a.x - b.x) < 1e-12 && std::fabs(a.y - b.y) < 1e-12; }

}  // namespace

bool FlipSharedEdge(point p) {
  ModeRecord m;
  mode_init1(m);
  mode_enttype(m, kEntPolygon);
  EntRecord a, b;
  if (!ent_pick_near(a, p, m, 0, false)) return RefuseFlip(true);
  mode_ignore(m);
  ent_setunused(a, true);
  const bool second = ent_pick_near(b, p, m, 0, false);
  ent_setunused(a, false);
  if (!second) return RefuseFlip(true);
  if (PolyCount(a) != 3 || PolyCount(b) != 3) return RefuseFlip(false);
  const std::vector<point> va = PolyPoints(a), vb = PolyPoints(b);
  int pairs = 0;
  bool sharedA[3] = {}, sharedB[3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (SamePlan(va[i], vb[j])) {
        ++pairs;
        sharedA[i] = sharedB[j] = true;
      }
  if (pairs != 2) return RefuseFlip(false);
  std::vector<point> shared;
  point oa{}, ob{};
  for (int i = 0; i < 3; ++i) {
    if (sharedA[i])
      shared.push_back(va[i]);
    else
      oa = va[i];
    if (!sharedB[i]) ob = vb[i];
  }
  if (shared.size() != 2) return RefuseFlip(false);
  const point s1 = shared[0], s2 = shared[1];
  point x{};
  const point f1{s1.x, s1.y, 0}, f2{s2.x, s2.y, 0}, fa{oa.x, oa.y, 0}, fb{ob.x, ob.y, 0};
  if (!intr_lines(f1, f2, fa, fb, x) || between(f1, f2, x, 0) != 0) return RefuseFlip(false);
  // The crossing must lie strictly inside the shared edge.
  if (SamePlan(x, f1) || SamePlan(x, f2)) return RefuseFlip(false);

  ent_draw_dl(a, 0, true);
  ent_draw_dl(b, 0, true);
  const lgl_addr addrA = a.addr, addrB = b.addr;
  int32_t token = 0;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  UndoBeginNested(undo, token);
  if (ent_get(b, addrB, false)) {
    SetTriangle(b, oa, ob, s1);
    ent_update(b);
  }
  if (ent_get(a, addrA, false)) {
    SetTriangle(a, oa, ob, s2);
    ent_update(a);
  }
  UndoEndNested(undo, token);
  ent_draw_dl(b, 1, true);
  ent_draw_dl(a, 1, true);
  return true;
}

int32_t FlipEdgeState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(FlipEdgeStateRecord));
    return kResultDone;
  }
  auto& s = *static_cast<FlipEdgeStateRecord*>(*record);
  if (action == kActionEnter) {
    s.state = 1;
  } else if (action == kActionCancel) {
    s.state = 0;
  } else if (s.state == 1) {
    const PointRequest q = s.request;
    if (q.kind != 0) {
      if (q.key == kEditKeyExit)
        s.state = 0;
      else
        platform::Beep(1);
    } else {
      FlipSharedEdge(point{q.point[0], q.point[1], q.point[2]});
    }
  }
  if (s.state != 1) return kResultDone;
  int32_t next = kResultDone;
  wrtlvli(-394);
  Lblsinit();
  Lblseti(20, 233);
  lblson1();
  wrtmsgi(-993, true);
  callGetpoint(5, &s.request, 0, &next);
  return next;
}

bool HighlightTinPolygons(DropPointStateRecord& s) {
  ModeRecord m = s.selection;
  lgl_addr at;
  EntRecord e;
  bool any = false;
  for (ent_first(at, m); ent_get(e, at, false);) {
    ent_next(at, e, m);
    if (e.kind != kEntPolygon || PolyCount(e) <= 2) continue;
    s.reference = e;
    hiliteEnt(true, e, true, true, true, true);
    ++s.count;
    any = true;
  }
  return any;
}

namespace {

void DropPoint(DropPointStateRecord& s, point p) {
  if (s.count > 1) {
    ModeRecord m = s.selection;
    lgl_addr at;
    EntRecord e;
    for (ent_first(at, m); ent_get(e, at, false);) {
      ent_next(at, e, m);
      if (e.kind != kEntPolygon || PolyCount(e) < 3) continue;
      std::vector<point> v = PolyPoints(e);
      point mn{}, mx{};
      poly_fix(v.data(), static_cast<int32_t>(v.size()), mn, mx);
      if (pnt_in_poly(p, v.data(), static_cast<int32_t>(v.size()), &mn, &mx) >= 0) {
        s.reference = e;
        break;
      }
    }
  }
  const std::vector<point> ref = PolyPoints(s.reference);
  point at = p;
  poly_zat(at, ref.data(), static_cast<int32_t>(ref.size()));
  EntRecord e;
  EntInitDefault(e, kEntPoint, 0);
  const point placed{p.x, p.y, at.z};
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, marker) + offsetof(EntMarker, p1), &placed,
              sizeof placed);
  if (ent_add2lyr(e, StateRec.props, SavevarCurrentLayer())) ent_draw_dl(e, 1, true);
}

}  // namespace

int32_t DropPointState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DropPointStateRecord));
    return kResultDone;
  }
  auto& s = *static_cast<DropPointStateRecord*>(*record);
  if (action == kActionEnter) {
    s.state = 1;
  } else if (action == kActionCancel) {
    s.state = 0;
  } else if (s.state == 1) {
    const SelEntsMsgRec r = s.request.select;
    if (r.result == 2) {
      if (r.key == kEditKeyExit) s.state = 0;
    } else if (HighlightTinPolygons(s)) {
      s.state = 2;
    }
  } else if (s.state == 2) {
    const PointRequest q = s.request.point;
    if (q.kind != 0) {
      if (q.key == kEditKeyExit) s.state = 1;
    } else {
      DropPoint(s, point{q.point[0], q.point[1], q.point[2]});
    }
  }
  int32_t next = kResultDone;
  switch (s.state) {
    case 1:
      unhilite_all(true, true, false);
      s.count = 0;
      wrtlvli(-383);
      Lblsinit();
      lblson1();
      mode_init(s.selection);
      callSelEntsMsg(-984, &s.selection, s.fence, &s.request.select, &next);
      return next;
    case 2:
      Lblsinit();
      Lblseti(20, 233);
      lblson1();
      wrtmsgi(-985, true);
      callGetpoint(0, &s.request.point, 0, &next);
      return next;
    default:
      unhilite_all(true, true, false);
      return kResultDone;
  }
}

int32_t UndoStepState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(UndoStepStateRecord));
    return kResultDone;
  }
  auto& s = *static_cast<UndoStepStateRecord*>(*record);
  if (action == kActionEnter) {
    s.state = 1;
    int32_t next = kResultDone;
    callNone(&next);
    return next;
  }
  if (action == kActionCancel) {
    s.state = 0;
    return kResultDone;
  }
  if (s.state == 1) {
    if (TKVUndoBuf* buf = GetCurrentUndoBuf()) buf->UndoStep();
  }
  s.state = 0;
  return kResultDone;
}

void RegisterTerrainEditStates() {
  RegisterStateProc(kMenuFlipEdge, &FlipEdgeState);
  RegisterStateProc(kMenuDropPoints, &DropPointState);
  RegisterStateProc(kMenuUndoStep, &UndoStepState);
}

}  // namespace krvn
