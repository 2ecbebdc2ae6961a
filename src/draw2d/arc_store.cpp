#include "core/math_constants.h"
#include "draw2d/arc_store.h"

#include <cmath>

#include "architecture/arc_walls.h"
#include "architecture/wall_input.h"
#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "core/message_lines.h"
#include "database/address_space.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "database/undo_buffer.h"
#include "display/entity_flags.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

// The middle of the wall, as a reference-line byte.
constexpr uint8_t kNoRefLine = 255;

// Pens of the lines of a wall outline, by line set.
constexpr uint8_t kPenTwoLines = 5;
constexpr uint8_t kPenThreeLines = 36;
constexpr uint8_t kPenFourLines = 63;

enum : int32_t { kStoreDone = 0, kStoreCentred = 1, kStoreFace = 2 };

EntRecord& Curve(ArcStoreState& r) { return *r.store.entity; }

CurveOptions Options(const ArcStoreState& r) {
  return CurveOptions{static_cast<uint8_t>(r.mode & 0xFF), r.filled, r.closed};
}

uint8_t KnockOutMode() {
  if (!SavevarKnockoutNew()) return 0;
  return SavevarKnockoutBorder() ? 2 : 1;
}

// The entered curve shown while the side is asked for.
void Guide(ArcStoreState& r, bool draw) {
  if (draw == (r.guideShown != 0)) return;
  ent_draw_dl(Curve(r), draw ? 1 : 0, false);
  r.guideShown = draw ? 1 : 0;
}

// The curve as a polyline: one bulge segment from the start to the end
// angle, or two half circles closing a circle.
bool StorePolyline(const EntRecord& e, const EntProps& props, lgl_addr layer, bool draw,
                   const CurveOptions& options) {
  const EntCircle c = e.circle;
  const bool circle = e.kind == kEntCircle;
  point start{}, end{};
  double bulge = 0.0;
  arc2bulge_calc(c.centre, c.radius, circle ? 0.0 : c.startang, circle ? kPi : c.endang, true, start, end, bulge);
  lgl_addr first = NilAddr(), last = NilAddr();
  PvertRecord v;
  polyvert_init(v);
  v.shape = kPvertArc;
  v.pnt = start;
  v.bulge = bulge;
  bool added = polyvert_add(v, first, last);
  polyvert_init(v);
  v.shape = circle ? kPvertArc : kPvertStraight;
  v.pnt = end;
  v.bulge = circle ? bulge : 0.0;
  added = added && polyvert_add(v, first, last);

  EntRecord pl;
  EntInitDefault(pl, kEntPolyline, 0);
  EntPolyline p = pl.pline;
  p.vfirst = first;
  p.vlast = last;
  const bool closed = circle || flagptr_on(options.closed);
  p.closed = closed ? 1 : 0;
  p.plflag2 = closed && flagptr_on(options.filled) ? 1 : 0;
  p.z1 = c.z1;
  p.z2 = c.z2;
  pl.pline = p;
  mat4 inverse;
  setident(inverse);
  mat_invert(view_matrix, inverse);
  pl.matrix = inverse;
  ent_set_knockout(pl, KnockOutMode());
  if (!added || !ent_add2lyr(pl, props, layer)) {
    polyvert_delall(ActiveAddrSpace(), first, last);
    return false;
  }
  if (draw) ent_draw_dl(pl, 1, false);
  return true;
}

// One ring of the curve at the radius; nothing for a radius that is not
// above 0.
bool arc_store_ring(ArcStoreState& r, const EntProps& props, double radius) {
  EntRecord& e = Curve(r);
  e.circle.radius = radius;
  if (!(radius > 0.0)) return false;
  const double zb = SavevarZBase(), zh = SavevarZHeight();
  e.circle.z1 = zb;
  e.circle.z2 = zh;
  EntRecord copy = e;
  if (!arc_store_one(copy, props, SavevarCurrentLayer(), true, Options(r))) return false;
  if (SvAutoArticle()) SetEntCurrArticle(copy);
  return true;
}

// The wall's widths: t the total, h the half towards the outside of a
// centred wall.
void WallWidths(bool outside, double& t, double& h) {
  const int32_t set = SavevarWallLineset();
  const double first = SavevarWallBandFirst(), second = SavevarWallBandSecond(), middle = SavevarWallBandMiddle();
  if (set == 1 || set == 2) {
    t = SavevarWallWidth();
    h = t / 2.0;
  } else if (set == 3) {
    t = first + second + middle;
    if (SavevarWallSide() == 1)
      h = t / 2.0;
    else
      h = middle / 2.0 + (outside ? second : first);
  } else {
    t = h = 0.0;
  }
}

struct Rings {
  double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
};

// The properties of the wall lines and the lines stored, in order.
void StoreWallLines(ArcStoreState& r, bool overrideSide, const Rings& g) {
  const int32_t set = SavevarWallLineset();
  if (set < 1 || set > 3) return;
  const int32_t count = set == 1 ? 2 : set == 2 ? 3 : 4;
  const double radii[4] = {g.a, g.b, g.c, g.d};
  for (int32_t i = 0; i < count; ++i)
    if (!(radii[i] > 0.0) || !std::isfinite(radii[i])) {
      // A ring without a radius would leave a wall with a line missing.
      wrterri(kMsgWallRingNoRadius, true);
      return;
    }
  EntProps p1 = r.props, p2 = r.props;
  p1.winltype = p2.winltype = 1;
  if (SavevarFaceOverride()) {
    EntProps& f = overrideSide ? p1 : p2;
    f.color = SavevarFaceColour();
    f.weight = SavevarFaceWeight();
    f.ltype = SavevarFaceLineType();
  }
  EntProps p3 = r.props;
  p3.winltype = 1;
  if (set == 2) {
    p3.color = SavevarCentreColour();
    p3.weight = SavevarCentreWeight();
    p3.ltype = SavevarCentreLineType();
    p3.spacing = SvCentreSpacing();
  } else if (set == 3) {
    p3.color = SavevarBandColour();
    p3.weight = SavevarBandWeight();
    p3.ltype = SavevarBandLineType();
    p3.spacing = SvBandSpacing();
  }
  const uint8_t pen = set == 1 ? kPenTwoLines : set == 2 ? kPenThreeLines : kPenFourLines;
  p1.pen = p2.pen = p3.pen = pen;
  arc_store_ring(r, p1, g.a);
  arc_store_ring(r, p2, g.b);
  if (set >= 2) arc_store_ring(r, p3, g.c);
  if (set == 3) arc_store_ring(r, p3, g.d);
}

void StoreCentred(ArcStoreState& r, bool outside, bool overrideSide, double x) {
  if ((r.mode & 0xFF) != 0) return;
  double t = 0.0, h = 0.0;
  WallWidths(outside, t, h);
  Rings g;
  g.a = x + h;
  g.b = g.a - t;
  const int32_t set = SavevarWallLineset();
  const double second = SavevarWallBandSecond(), middle = SavevarWallBandMiddle();
  if (set == 2) g.c = x;
  if (set == 3) {
    if (outside) {
      g.d = g.a - second;
      g.c = g.d - middle;
    } else {
      g.d = g.b + second;
      g.c = g.d + middle;
    }
  }
  StoreWallLines(r, overrideSide, g);
}

void StoreFace(ArcStoreState& r, bool outside, bool overrideSide, double x) {
  if ((r.mode & 0xFF) != 0) return;
  double t = 0.0, h = 0.0;
  WallWidths(outside, t, h);
  Rings g;
  if (outside) {
    g.b = x;
    g.a = x + t;
  } else {
    g.a = x;
    g.b = x - t;
  }
  const int32_t set = SavevarWallLineset();
  const int32_t side = SavevarWallSide();
  const double second = SavevarWallBandSecond(), middle = SavevarWallBandMiddle();
  if (set == 2) g.c = g.a - t / 2.0;
  if (set == 3) {
    if ((outside && side == 0) || (!outside && side == 3)) {
      g.d = g.a - second;
      g.c = g.d - middle;
    } else {
      g.d = g.b + second;
      g.c = g.d + middle;
    }
  }
  StoreWallLines(r, overrideSide, g);
}

// Each stored curve, with its wall lines, undoes as one step.
template <typename F>
void AsOneStep(F store) {
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  store();
  UndoEndNested(undo, token);
  UndoSetStopPoint(undo);
}

int32_t AskSide(ArcStoreState& r) {
  const bool smart = arc_smart_walls();
  int32_t prompt = kMsgWallSidePoint;
  if (r.subState == kStoreFace && !((SavevarWallSide() == 0 && !smart) || (smart && r.refLine != 0)))
    prompt = kMsgWallFacePoint;
  wrtmsgi(prompt, true);
  lblsinit1();
  int32_t next = kResultWait;
  callGetpoint(0, &r.request, 0, &next);
  return next;
}

int32_t End(ArcStoreState& r) {
  Guide(r, false);
  if (r.store.newGroup) lyr_endgroup(SavevarCurrentLayer());
  Curve(r).circle.radius = r.savedRadius;
  r.subState = kStoreDone;
  return kResultDone;
}

int32_t Enter(ArcStoreState& r, const ArcStoreRec* req) {
  if (!req || !req->entity) return kResultDone;
  r.store = *req;
  r.subState = kStoreCentred;
  r.refLine = CurrentWallRefLineByte();
  r.props = StateRec.props;
  r.mode = r.store.mode;
  r.filled = r.store.filled;
  r.closed = r.store.closed;
  r.guideShown = 0;
  EntRecord& e = Curve(r);
  if (e.kind == kEntArc) {
    EntCircle c = e.circle;
    if (c.startang == c.endang) {
      e.kind = kEntCircle;
      c.startang = 0.0;
      c.endang = kTwoPi;
    } else {
      fixangs(c.startang, c.endang);
    }
    e.circle = c;
  }
  r.savedRadius = e.circle.radius;
  if (r.store.newGroup) lyr_endgroup(SavevarCurrentLayer());
  if ((r.mode & 0xFF) == 0 && SavevarWallsOn() == 1) {
    Guide(r, true);
    const bool smart = arc_smart_walls();
    const int32_t side = SavevarWallSide();
    r.subState = ((side == 1 || side == 2) && !smart) || (smart && r.refLine == kNoRefLine) ? kStoreCentred : kStoreFace;
    return AskSide(r);
  }
  AsOneStep([&r] { arc_store_ring(r, r.props, r.savedRadius); });
  return End(r);
}

int32_t Continue(ArcStoreState& r) {
  if (r.subState != kStoreCentred && r.subState != kStoreFace) return End(r);
  const PointRequest req = r.request;
  point p{};
  if (req.kind == 0 && RequestPointFinite(req, p)) {
    Guide(r, false);
    const EntCircle c = Curve(r).circle;
    const bool outside = std::hypot(p.x - c.centre.x, p.y - c.centre.y) > c.radius;
    const bool sideFlag = SavevarFaceOverrideSide() != 0;
    bool overrideSide;
    if (r.subState == kStoreCentred) {
      overrideSide = sideFlag ? !outside : outside;
    } else {
      const int32_t side = SavevarWallSide();
      overrideSide = (side == 0 && sideFlag) || (side == 3 && !sideFlag);
      if (outside) overrideSide = !overrideSide;
    }
    const double x = c.radius;
    const bool centred = r.subState == kStoreCentred;
    AsOneStep([&] {
      if (arc_smart_walls())
        arc_to_wall(Curve(r), !outside);
      else if (centred)
        StoreCentred(r, outside, overrideSide, x);
      else
        StoreFace(r, outside, overrideSide, x);
      lyr_endgroup(SavevarCurrentLayer());
    });
    return End(r);
  }
  if (req.kind != 0 && FnKeyConv(req.key) == kExitKey) return End(r);
  return AskSide(r);
}

}  // namespace

bool arc_smart_walls() { return SavevarSmartWalls() && SavevarWallsOn() != 0; }

bool arc_store_one(EntRecord& e, const EntProps& props, lgl_addr layer, bool draw, const CurveOptions& options) {
  if (options.mode != 0) return StorePolyline(e, props, layer, draw, options);
  ent_set_knockout(e, KnockOutMode());
  if (!ent_add2lyr(e, props, layer)) return false;
  if (draw) ent_draw_dl(e, 1, false);
  return true;
}

int32_t arc_store_state(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(ArcStoreState);
    return kResultDone;
  }
  auto& r = *static_cast<ArcStoreState*>(*record);
  switch (action) {
    case kActionEnter:
      return Enter(r, static_cast<const ArcStoreRec*>(args ? *args : nullptr));
    case kActionCancel:
      if (r.store.entity) return End(r);
      return kResultDone;
    default:
      return Continue(r);
  }
}

}  // namespace krvn
