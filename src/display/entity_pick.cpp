#include "display/entity_pick.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/chain_runs.h"
#include "database/entity_filter.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/layers.h"
#include "database/region_walk.h"
#include "database/selection_sets.h"
#include "database/upcalls.h"
#include "display/display_list.h"
#include "display/display_list_pick.h"
#include "display/entity_draw.h"
#include "display/entity_flags.h"
#include "display/pick_cursor.h"
#include "display/view_routines.h"
#include "display/view_window.h"
#include "geometry/vectors.h"

namespace krvn {

bool ss_pick_once = false;

namespace {

// The last event's delivered point and the cursor's own position then.
struct PickCursorNote {
  bool set = false;
  point delivered{0.0, 0.0, 0.0};
  point cursor{0.0, 0.0, 0.0};
};
PickCursorNote g_pickCursor;

KRVN_GLOBAL_RESET([] {
  ss_pick_once = false;
  g_pickCursor = PickCursorNote{};
});

// "Nothing within the pick box."
constexpr int32_t kMsgNothingNear = 101;

double PlanSq(point a, point b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// Offset of the flag word in an entity's first stored block.
constexpr size_t kFlagWordOffset = 60;

bool UnusedMark(const EntRecord& e) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  const lgl_addr a = e.addr;
  if (!space || isnil(a) || !addrSpcValid(space, a)) return false;
  int32_t flags = 0;
  std::memcpy(&flags, addrSpcPtr(space, a, false) + kFlagWordOffset, sizeof flags);
  return (flags & kEntFlagUnused) != 0;
}

}  // namespace

bool mode_accepts(const EntRecord& e, const ModeRecord& mode) {
  const int32_t walk = mode.walk;
  const lgl_addr layer = e.layer;
  if (walk % 10 == 0 && walk < kWalkObjectList) {
    const lgl_addr modeLayer = mode.layer;
    if (!eq_lgl_addr(layer, modeLayer)) return false;
  }
  if (walk >= kWalkUnlocked && walk < kWalkObjectList) {
    if (!lyr_writable(layer, AddrSpaceFromId(e.space))) return false;
  } else if (walk >= kWalkLocked && walk < kWalkUnlocked) {
    if (lyr_writable(layer, AddrSpaceFromId(e.space))) return false;
  }
  if (mode.kindOn) {
    const int32_t kind = e.kind;
    if (kind < kEntKindMin || kind > kEntKindMax || !mode.kinds[kind - 1]) return false;
  }
  if (mode.ignore && UnusedMark(e)) return false;
  if (walk % 10 == kWalkSelSet && walk < kWalkObjectList) {
    const bool once = ss_pick_once;
    ss_pick_once = false;
    if (once && !ssMember(mode.ssnum, e)) return false;
  }
  return FilterMatch(e, EntFilterFromId(mode.filter));
}

namespace {

bool LayerLocked(const LyrRecord& r) { return r.lock == 1; }

// The walk's layer conditions: the layer of a one-layer walk, a layer that
// is on, the lock condition of walk kinds 10 and 20.
bool WalkTakesLayer(const EntRecord& e, int32_t base, int32_t lockReq, const ModeRecord& mode) {
  const lgl_addr layer = e.layer;
  if (base == kWalkLayer) {
    const lgl_addr modeLayer = mode.layer;
    if (!eq_lgl_addr(layer, modeLayer)) return false;
  }
  if (base != kWalkLayersOn && lockReq == 0) return true;
  LyrRecord r;
  if (!ReadLayerRecord(AddrSpaceFromId(e.space), layer, r)) return false;
  if (base == kWalkLayersOn && !r.on) return false;
  return lockReq == 0 || (lockReq == 1) == LayerLocked(r);
}

bool InWindowObjects(lgl_addr a) {
  lgl_addr at;
  for (int32_t i = 0; Shell().WindowObjectAt(i, at); ++i)
    if (eq_lgl_addr(at, a)) return true;
  return false;
}

}  // namespace

bool mode_walk_meets(const EntRecord& e, const ModeRecord& mode) {
  const int32_t walk = mode.walk;
  if (walk == kWalkObjectList) return InWindowObjects(e.addr);
  if (walk > kWalkObjectList || walk % 10 > kWalkSelSet) return false;  // a walk of no kind meets nothing
  const int32_t base = walk % 10;
  if (base == kWalkChain) return true;
  if (!WalkTakesLayer(e, base, walk / 10, mode)) return false;
  if (base == kWalkSelSet && !ssMember(mode.ssnum, e)) return false;
  const EntFilter* filter = EntFilterFromId(mode.filter);
  const bool filterOn = filter && filter->active;
  const bool box = (mode.flags & kModeFlagBox) != 0;
  const int32_t kind = e.kind;
  // The walk leaves hidden dimensions out when it selects by what is seen
  // and no entity filter decides instead.
  const bool selecting = mode.kindOn || box || mode.fence || mode.atr || filterOn;
  if (selecting && !(box || mode.fence || filterOn) && kind == kEntDimension && !DimensionsShown()) return false;
  if (mode.atr) {
    AtrRecord r;
    if (!atr_findin(AddrSpaceFromId(e.space), e.atrfirst, mode.atrname.str(), r)) return false;
  }
  const bool crossing = (mode.flags & kModeFlagCrossing) != 0;
  if (box && !Display().EntInBox(e, point{mode.boxmin}, point{mode.boxmax}, crossing)) return false;
  if (mode.fence) {
    const point* pts = FencePointsFromId(mode.fencepts);
    if (!pts || mode.fencecount < 1 ||
        !Display().EntInFence(e, pts, mode.fencecount, crossing, point{mode.fencemin}, point{mode.fencemax}))
      return false;
  }
  if (mode.macroWalk && !Plotting().MacroPlotRunning()) {
    if (kind == kEntAtrText) return false;
    if (kind >= kEntObject && kind <= kEntLastObject && !Prefs.AllowSmartEntityRetrieval) return false;
  }
  return true;
}

bool mode_pick_accepts(const EntRecord& e, const ModeRecord& mode) {
  return mode_accepts(e, mode) && mode_walk_meets(e, mode);
}

// ---- distances ------------------------------------------------------------------------

bool ent_kind_2d(int32_t kind) { return (kind >= kEntLine && kind <= kEntPoint) || (kind >= 8 && kind <= 10); }

double dis_from_arc(point p, point centre, double radius, double start, double end) {
  if (betweenang(angle(centre, p), start, end)) {
    const double d = std::sqrt(PlanSq(p, centre)) - radius;
    return d * d;
  }
  const point a{centre.x + radius * std::cos(start), centre.y + radius * std::sin(start), 0.0};
  const point b{centre.x + radius * std::cos(end), centre.y + radius * std::sin(end), 0.0};
  return std::min(PlanSq(p, a), PlanSq(p, b));
}

void dist_min_acc(double& min, DistRecord& r, double value) {
  if (r.first) {
    r.first = 0;
    min = value;
  } else if (value < min) {
    min = value;
  }
}

void dist_seg_cb(PipeCtx& c, point p1, point p2, const mat4& m, const PipePen& /*pen*/, int32_t /*mode*/,
                 TKVAddrSpace* /*space*/) {
  if (!pipe_seg_clip(c, p1, p2, false, m)) return;
  DistRecord& r = *static_cast<DistRecord*>(c.owner);
  dist_min_acc(r.min, r, dis_from_seg(p1, p2, r.p));
}

void dist_pt_cb(PipeCtx& c, point p, int32_t /*kind*/, const mat4& m, const PipePen& /*pen*/, int32_t /*mode*/) {
  if (!pipe_pt_xform(c, p, m, false, false)) return;
  DistRecord& r = *static_cast<DistRecord*>(c.owner);
  dist_min_acc(r.min, r, PlanSq(p, r.p));
}

namespace {

// The formulas of the 2D kinds, in drawing coordinates.
double ClosedForm(const EntRecord& e, point p, bool centre) {
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D:
      return dis_from_seg(point{e.line.p1}, point{e.line.p2}, p);
    case kEntCircle:
    case kEntArc: {
      const point c{e.circle.centre};
      double d = dis_from_arc(p, c, e.circle.radius, e.circle.startang, e.circle.endang);
      if (centre) d = std::min(d, PlanSq(p, c));
      return d;
    }
    case kEntBezier:
    case kEntBSpline: {
      const int32_t n = std::clamp<int32_t>(int32_t{e.curve.npts}, 0, kCurveMaxPoints);
      double d = kDistNone;
      for (int32_t i = 0; i < n; ++i) d = std::min(d, PlanSq(p, point{e.curve.pts[i]}));
      return d;
    }
    case kEntPoint:
      return PlanSq(p, point{e.marker.p1});
    case kEntDimension: {
      std::array<point, 10> pts{};
      txt_box_pts(e, pts, true, false);
      double d = kDistNone;
      for (size_t i = 0; i < 6; ++i) d = std::min(d, PlanSq(p, pts[i]));
      return d;
    }
    default:
      return kDistNone;
  }
}

}  // namespace

double ent_dist_pt(PipeCtx& c, const EntRecord& e, point p, bool centre, const mat4& m) {
  if (ent_kind_2d(e.kind) && c.view_mode == 0 && (!c.clip_cube || ent_cube_exempt(e)))
    return ClosedForm(e, p, centre);
  DistRecord r{1, p, kDistNone};
  PipeCtx measure = c;
  measure.owner = &r;
  measure.boxed_text = 1;
  draw_ent(measure, e, -2, false, m, dist_seg_cb, dist_pt_cb, false);
  c.break_code = measure.break_code;
  return r.min;
}

// ---- picking ---------------------------------------------------------------------------

void pick_candidate(PipeCtx& c, const EntRecord& e, point p, double& best, lgl_addr& bestAddr, bool& found) {
  double d = ent_dist_pt(c, e, p, false, view_matrix);
  if (e.kind == kEntPoint) d -= 4.0 * std::fabs(0.5 * c.pixel);
  if (!found || d < best) {
    best = d;
    bestAddr = e.addr;
    found = true;
  }
}

namespace {

// The best squared distance in pixels against the aperture.
bool WithinAperture(double best) {
  return SavevarPickBoxHalfSize() >= std::sqrt(std::fabs(best)) * view_xform.scale_x;
}

// The nearest entity of the mode; false when it has none.
bool Nearest(PipeCtx& c, ModeRecord mode, point p, double& best, lgl_addr& bestAddr) {
  bool found = false;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); ent_get(e, a, false);) {
    ent_next(a, e, mode);
    pick_candidate(c, e, p, best, bestAddr, found);
  }
  return found;
}

// How far from the point an entity may lie and still pass the aperture
// test, a little more for rounding; 0 when the walk cannot be held to it:
// only in a plan view without clip cube do lines, circles and arcs (all a
// stretch of a chain that window walks learnt may hold) measure by their
// closed forms, never nearer than their extents.
double NearestReach(const PipeCtx& c, point p) {
  const int32_t box = SavevarPickBoxHalfSize();
  const double scale = view_xform.scale_x;
  if (box <= 0 || !(scale > 0) || c.view_mode != 0 || c.clip_cube) return 0;
  const double reach = box / scale;
  if (!std::isfinite(reach)) return 0;
  return reach * (1 + 1e-9) + 1e-12 * (std::fabs(p.x) + std::fabs(p.y));
}

// Nearest over a drawing of very many entities: the walk passes over every
// learnt stretch whose extents lie beyond the reach, whose entities the
// aperture test would refuse anyway. The answer is the whole walk's, but
// for which refused entity is found: passed tells that the walk left out
// entities, so that a walk finding none still reports a miss.
bool NearestWithin(PipeCtx& c, ModeRecord mode, point p, double& best, lgl_addr& bestAddr, bool& passed) {
  // The region shares the mode's box: a walk held to a box or a fence
  // keeps it and reads what it reads.
  const bool boxed = (mode.flags & kModeFlagBox) != 0 || mode.fence != 0;
  const double reach = boxed ? 0 : NearestReach(c, p);
  if (reach > 0) mode_region(mode, point{p.x - reach, p.y - reach, 0.0}, point{p.x + reach, p.y + reach, 0.0});
  const int64_t before = ChainRunsPassed();
  const bool found = Nearest(c, mode, p, best, bestAddr);
  passed = ChainRunsPassed() != before;
  return found;
}

}  // namespace

void pick_cursor_note(point delivered, point cursor) {
  g_pickCursor.set = true;
  g_pickCursor.delivered = delivered;
  g_pickCursor.cursor = cursor;
}

point pick_cursor_for(point p) {
  // Only x and y: the pick state gives the point the working height after
  // the event.
  if (!g_pickCursor.set || p.x != g_pickCursor.delivered.x || p.y != g_pickCursor.delivered.y) return p;
  return point{g_pickCursor.cursor.x, g_pickCursor.cursor.y, p.z};
}

bool ent_pick_near(EntRecord& e, point p, const ModeRecord& mode, int32_t /*reserved*/, bool report) {
  p = pick_cursor_for(p);
  PipeCtx c;
  pipe_ctx_reset(c);
  double best = kDistNone;
  lgl_addr bestAddr = NilAddr();
  KVDispList* list = ActiveDispList();
  if (list && dl_usable(*list, mode)) {
    // An aperture of 0 is unlimited here too: the list must not refuse what
    // the walk below accepts.
    const int32_t box = SavevarPickBoxHalfSize();
    const double aperture = box == 0 ? std::numeric_limits<double>::infinity() : box * std::fabs(ScreenBox.pixel);
    lgl_addr hit = NilAddr();
    if (dl_pick_near(*list, mode, p, aperture, hit))
      return addrSpcValid(ActiveAddrSpace(), hit) && ent_get(e, hit, false);
    // Construction lines are never listed: they are measured one by one.
    if (!SavevarConstLinesHidden()) {
      ModeRecord lines;
      mode_init1(lines);
      mode_enttype(lines, kEntConstLine);
      if (Nearest(c, lines, p, best, bestAddr)) {
        ent_fetch(e, bestAddr);
        if (WithinAperture(best) || box == 0) return true;
      }
    }
    // The list may lack entities drawn since it was built (a list begun
    // empty lists only what is drawn through it): the drawing itself is
    // asked before a miss is reported.
    best = kDistNone;
    bestAddr = NilAddr();
  }
  bool passed = false;
  if (!NearestWithin(c, mode, p, best, bestAddr, passed)) {
    if (passed && report) wrterri(kMsgNothingNear, true);
    return false;
  }
  ent_fetch(e, bestAddr);
  // An aperture of 0 takes the nearest entity at any distance, and a pick
  // that succeeds reports nothing.
  if (WithinAperture(best) || SavevarPickBoxHalfSize() == 0) return true;
  if (report) wrterri(kMsgNothingNear, true);
  return false;
}

}  // namespace krvn
