#include "draw2d/trunc_cone.h"

#include <cmath>
#include <cstring>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/rubber_band.h"
#include "commands/state_machine.h"
#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/modelling_settings.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/views.h"
#include "display/entity_draw.h"
#include "display/line_marker_output.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr int32_t kPickMode = 4;
constexpr int32_t kMsgBadTruncCone = -563;

enum : int32_t { kDone = 0, kBase = 1, kTopCentre = 2, kTopRadius = 3, kViewer = 4, kFacets = 5, kEscape = 6 };

TruncConeDrag* g_truncDrag = nullptr;

point Picked(const PointRequest& req) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&req) + offsetof(PointRequest, point), sizeof p);
  return p;
}

double PlanDist(point a, point b) { return std::hypot(b.x - a.x, b.y - a.y); }

void SetMatrixOf(EntRecord& e, const mat4& m) {
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, matrix), &m, sizeof m);
}

// A kind-13 preview of an arc about a centre, with the current properties.
void PreviewArc(EntRecord& e, point centre, double radius, double start, double end) {
  EntInitDefault(e, kEntArc3D, 0);
  ent_setprops(StateRec.props, e);
  mat4 m;
  settran(m, centre.x, centre.y, centre.z);
  SetMatrixOf(e, m);
  e.arc3d.divs = SvFacets();
  e.arc3d.radius = radius;
  e.arc3d.startang = start;
  e.arc3d.endang = end;
  e.arc3d.closed = 0;
}

void cone_base_draw(const TruncConeState& s, int32_t mode) {
  if (s.state != kTopCentre && s.state != kTopRadius) return;
  EntRecord e;
  PreviewArc(e, s.base, s.baseRadius, s.startang, s.endang);
  ent_draw_dl(e, mode, false);
}

void cone_build(TruncConeState& s) {
  EntRecord e;
  EntInitDefault(e, kEntTruncCone, 0);
  const point base = s.base;
  mat4 m;
  settran(m, base.x, base.y, SavevarZBase());
  if (IsParallelViewMode(SvViewMode())) {
    mat4 inv;
    mat_invert(CurViewMat, inv);
    catmat(m, inv);
  }
  SetMatrixOf(e, m);
  point axis = s.axis;
  axis.z = SavevarZHeight() - SavevarZBase();
  double start = s.startang, end = s.endang;
  fixangs(start, end);
  chkangs(start, end);
  e.tcone.divs = SvFacets();
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, tcone) + offsetof(EntTruncCone, topcentre), &axis,
              sizeof axis);
  e.tcone.radius1 = s.baseRadius;
  e.tcone.radius2 = s.topRadius;
  e.tcone.startang = start;
  e.tcone.endang = end;
  e.tcone.closed = SvClosedEnds() ? 1 : 0;
  if (!cone_valid(e, kEntTruncCone)) {
    cone_base_draw(s, 0);
    wrterri(kMsgBadTruncCone, true);
    return;
  }
  const lgl_addr layer = SavevarCurrentLayer();
  lyr_endgroup(layer);
  if (ent_add2lyr(e, StateRec.props, layer)) {
    if (SvAddArticle()) SetEntCurrArticle(e);
    ent_draw_dl(e, 1, true);
  }
  lyr_endgroup(layer);
}

void trunccone_labels(int32_t state) {
  Lblsinit();
  lblsetti(9, -475, SvClosedEnds());
  lblsetti(10, -84, SvConeApexAbove());
  Lblseti(17, -9);
  Lblseti(19, -49);
  Lblseti(20, 233);
  if (state != kBase) lblson(true);
}

void StopDrag() {
  if (drag_mode == -kDragTruncCone || drag_mode == kDragTruncCone) drag_mode = 0;
  g_truncDrag = nullptr;
}

int32_t Show(TruncConeState& s) {
  int32_t next = kResultDone;
  Cursor().rubber_line = 0;
  switch (s.state) {
    case kBase:
      trunccone_labels(s.state);
      wrtlvli(-43);
      menuSub1037(&s.reset, 213, std::string(), &s.circle, &next);
      return next;
    case kTopCentre:
    case kTopRadius: {
      view_mode_set(4);
      cone_base_draw(s, 1);
      trunccone_labels(s.state);
      wrtlvli(-43);
      ShowMsgNo(s.state == kTopCentre ? 113 : 327);
      Cursor().rubber_line = 1;
      setrubpnt(s.state == kTopCentre ? s.base : s.top);
      if (s.state == kTopRadius && SvDragFeedback()) {
        s.drag.top = s.top;
        s.drag.startang = s.startang;
        s.drag.endang = s.endang;
        pipe_ctx_drag(s.drag.ctx);
        g_truncDrag = &s.drag;
        drag_mode = -kDragTruncCone;
      }
      callGetpoint(kPickMode, &s.pick, 0, &next);
      s.pick.callFlag = 0;
      return next;
    }
    case kViewer: menuViewer(&next); return next;
    case kFacets: {
      wrtlvli(-43);
      ShowMsgNo(11);
      s.facets = SvFacets();
      callGetint_r(-11, &s.facets, 4, 0, &next, &s.intreq);
      return next;
    }
    case kEscape: callGlobalesc(s.escapeKey, &s.esc, &next); return next;
    default: return kResultDone;
  }
}

void trunccone_key(TruncConeState& s, int32_t key) {
  if (key == 323) {
    SetSvClosedEnds(!SvClosedEnds());
  } else if (key == 324) {
    SetSvConeApexAbove(!SvConeApexAbove());
  } else if (key == 346) {
    s.saved = s.state;
    s.state = kFacets;
  } else if (key == 348) {
    s.saved = s.state;
    s.state = kViewer;
  } else if (key == 349) {
    cone_base_draw(s, 0);
    s.state = s.state == kBase ? kDone : kBase;
  } else if (!isFnKey(key)) {
    s.saved = s.state;
    s.escapeKey = key;
    s.state = kEscape;
  }
}

}  // namespace

bool cone_valid(const EntRecord& e, int32_t kind) {
  if (e.kind != kind) return false;
  const double r1 = e.tcone.radius1, r2 = e.tcone.radius2;
  const double span = e.tcone.endang - e.tcone.startang;
  return r1 > 0 && r2 > 0 && std::isfinite(r1) && std::isfinite(r2) && std::isfinite(span) && std::fabs(span) > 0;
}

void trunccone_drag(const point& t, uint8_t) {
  TruncConeDrag* d = g_truncDrag;
  if (!d || !std::isfinite(t.x) || !std::isfinite(t.y)) return;
  double start = d->startang, end = d->endang;
  fixangs(start, end);
  chkangs(start, end);
  EntRecord e;
  PreviewArc(e, d->top, PlanDist(d->top, t), start, end);
  mat4 ident;
  setident(ident);
  draw_ent(d->ctx, e, -1, false, ident, &pipe_line, &pipe_poly_cb);
}

int32_t trunccone_state(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(TruncConeState);
    return kResultDone;
  }
  auto& s = *static_cast<TruncConeState*>(*record);
  StopDrag();
  if (action == kActionEnter) {
    s.state = kBase;
    s.reset = 1;
    return Show(s);
  }
  if (action == kActionCancel) {
    cone_base_draw(s, 0);
    Cursor().rubber_line = 0;
    s.state = kDone;
    return kResultDone;
  }
  switch (s.state) {
    case kBase: {
      CircleRequest c;
      std::memcpy(&c, &s.circle, sizeof c);
      if (c.result == 2) {
        trunccone_key(s, c.key);
        break;
      }
      s.reset = 1;
      const point centre = c.centre;
      s.base = centre;
      s.baseRadius = c.radius;
      s.startang = c.startang;
      s.endang = c.endang;
      s.top = s.base;
      s.axis = point{0, 0, 0};
      if (SvConeApexAbove()) {
        setrubpnt(s.base);
        s.state = kTopRadius;
      } else {
        s.state = kTopCentre;
      }
      break;
    }
    case kTopCentre: {
      if (s.pick.kind != 0) {
        trunccone_key(s, s.pick.key);
        break;
      }
      const point p = Picked(s.pick);
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) break;
      s.top = p;
      s.axis = point{p.x - s.base.x, p.y - s.base.y, SavevarZHeight()};
      setrubpnt(p);
      s.state = kTopRadius;
      break;
    }
    case kTopRadius: {
      if (s.pick.kind != 0) {
        trunccone_key(s, s.pick.key);
        break;
      }
      const point p = Picked(s.pick);
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) break;
      s.topRadius = PlanDist(s.top, p);
      cone_base_draw(s, 0);
      cone_build(s);
      s.state = kBase;
      break;
    }
    case kFacets: {
      int32_t f = s.facets;
      const int32_t low = SvSegMin();
      if (f < low) f = low;
      else if (f > kMaxFacets) f = kMaxFacets;
      SetSvFacets(f);
      s.state = s.saved;
      break;
    }
    case kViewer:
    case kEscape: s.state = s.saved; break;
    default: s.state = kBase; break;
  }
  return Show(s);
}

void RegisterTruncConeState() {
  RegisterStateProc(kMenuTruncCone, &trunccone_state);
  set_drag_routine(kDragTruncCone, &trunccone_drag);
}

}  // namespace krvn
