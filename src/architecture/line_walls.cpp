#include "architecture/line_walls.h"

#include <cmath>

#include "core/drawing_state.h"
#include "architecture/wall_edges.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "commands/shared_ops.h"
#include "geometry/constants.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"

namespace krvn {

namespace {

// The selection sets of a run: its tagged lines, and the lines its clean-up
// must not find again.
constexpr int32_t kSetRunLines = 9;
constexpr int32_t kSetCleaned = 12;
constexpr double kNoCrossing = 1e-24;
constexpr double kEmptyLine = 1e-12;
constexpr double kCollinear = 1e-5;
constexpr double kOneFoot = 384.0;

// Tags of a segment's lines, by role: first segment, later segments.
struct Tags {
  int32_t first;
  int32_t later;
};
constexpr Tags kTags2[kRoleCount] = {{0, 2}, {1, 3}, {8, 9}, {0, 2}, {1, 3}};
constexpr Tags kTags4[kRoleCount] = {{4, 6}, {5, 7}, {8, 9}, {0, 2}, {1, 3}};

int32_t Kind() {
  const int32_t k = SavevarWallLineset();
  return k == 2 || k == 3 ? k : 1;
}

Tags TagOf(int32_t kind, int32_t role) { return kind == 3 ? kTags4[role] : kTags2[role]; }

bool IsBasePen(int32_t pen) {
  return pen == kPenLineWall2 || pen == kPenLineWall3 || pen == kPenLineWall4 || pen == kPenLineWallHilite;
}

double PlanDist(point a, point b) { return std::hypot(a.x - b.x, a.y - b.y); }

point Mid(point a, point b) { return point{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (SavevarZBase() + SavevarZHeight()) / 2.0}; }

// The pick aperture of the drawing, put back on every way out.
class ApertureScope {
 public:
  explicit ApertureScope(bool wallWidth) : saved_(SavevarPickBoxHalfSize()) {
    if (wallWidth) SetSavevarPickBoxHalfSize(WallAperture());
  }
  ~ApertureScope() { SetSavevarPickBoxHalfSize(saved_); }
  ApertureScope(const ApertureScope&) = delete;
  ApertureScope& operator=(const ApertureScope&) = delete;

 private:
  int32_t saved_;
};

bool ReadLine(lgl_addr a, EntRecord& e) { return !isnil(a) && ent_get(e, a, false) && e.kind == kEntLine; }

point P1(const EntRecord& e) { return point{e.line.p1}; }
point P2(const EntRecord& e) { return point{e.line.p2}; }
void SetXY1(EntRecord& e, point p) {
  point q = e.line.p1;
  q.x = p.x;
  q.y = p.y;
  e.line.p1 = q;
}
void SetXY2(EntRecord& e, point p) {
  point q = e.line.p2;
  q.x = p.x;
  q.y = p.y;
  e.line.p2 = q;
}
void SetXYAt(EntRecord& e, bool start, point p) { start ? SetXY1(e, p) : SetXY2(e, p); }
point EndAt(const EntRecord& e, bool start) { return start ? P1(e) : P2(e); }

bool IsPoint(const EntRecord& e) { return samepnt2(P1(e), P2(e), kEmptyLine); }

void UpdateIfNotEmpty(EntRecord& e) {
  if (!IsPoint(e)) ent_update(e);
}

// Deletes a line that has become a point; otherwise writes it back.
bool DeleteIfEmpty(EntRecord& e) {
  if (e.kind == kEntLine && IsPoint(e)) {
    ent_del(e);
    return true;
  }
  ent_update(e);
  return false;
}

void Erase(const EntRecord& e) { ent_draw_dl(e, 0, false); }
void Draw(const EntRecord& e) { ent_draw_dl(e, 1, false); }

void HideEntity(lgl_addr a, bool on) {
  EntRecord e;
  if (!isnil(a) && ent_get(e, a, false)) ent_setunused(e, on);
}

void HideSet(int32_t set, bool on) {
  SelSetCursor c{};
  lgl_addr a = NilAddr();
  for (ss_first(set, c, a); !isnil(a); ss_next(c, a)) HideEntity(a, on);
  if (!on) ssClear(set);
}

void HideIfWritable(lgl_addr a, bool on) {
  if (lyr_writablecur()) HideEntity(a, on);
}

void TagLine(lgl_addr a, int32_t k) {
  EntRecord e;
  if (!ReadLine(a, e)) return;
  e.pen = static_cast<uint8_t>(e.pen + k);
  ent_update(e);
  ssAdd(kSetRunLines, e);
}

// The first line of set 9 carrying tag k; nil when there is none.
lgl_addr FindTagged(int32_t k) {
  SelSetCursor c{};
  lgl_addr a = NilAddr();
  for (ss_first(kSetRunLines, c, a); !isnil(a); ss_next(c, a)) {
    EntRecord e;
    if (ent_get(e, a, false) && IsBasePen(static_cast<int32_t>(e.pen) - k)) return a;
  }
  return NilAddr();
}

void UntagTagged(int32_t k) {
  EntRecord e;
  const lgl_addr a = FindTagged(k);
  if (!ReadLine(a, e)) return;
  e.pen = static_cast<uint8_t>(e.pen - k);
  ent_update(e);
  ssDel(kSetRunLines, e);
}

void CornerJoin(lgl_addr l1, lgl_addr l2, lgl_addr l3, lgl_addr l4) {
  EntRecord a, b, c, d;
  if (!ReadLine(l1, a) || !ReadLine(l2, b) || !ReadLine(l3, c) || !ReadLine(l4, d)) return;
  point i1, i2;
  if (!intr_lines_tol(P1(a), P2(a), P1(c), P2(c), i1, kNoCrossing)) return;
  if (!intr_lines_tol(P1(b), P2(b), P1(d), P2(d), i2, kNoCrossing)) return;
  for (EntRecord* e : {&a, &b, &c, &d}) Erase(*e);
  SetXY2(a, i1);
  SetXY2(b, i2);
  SetXY1(c, i1);
  SetXY1(d, i2);
  for (EntRecord* e : {&a, &b, &c, &d}) {
    UpdateIfNotEmpty(*e);
    Draw(*e);
  }
}

void SimpleJoin(lgl_addr l1, lgl_addr l2) {
  EntRecord a, b;
  if (!ReadLine(l1, a) || !ReadLine(l2, b)) return;
  point i;
  if (!intr_lines_tol(P1(a), P2(a), P1(b), P2(b), i, kNoCrossing)) return;
  Erase(a);
  Erase(b);
  SetXY2(a, i);
  SetXY1(b, i);
  UpdateIfNotEmpty(a);
  UpdateIfNotEmpty(b);
  Draw(a);
  Draw(b);
}

bool Collinear(lgl_addr l1, lgl_addr l2) {
  EntRecord a, b;
  if (!ReadLine(l1, a) || !ReadLine(l2, b)) return false;
  return dis_from_line(P1(a), P2(a), P1(b)) < kCollinear && dis_from_line(P1(a), P2(a), P2(b)) < kCollinear;
}

void MergeCollinear(lgl_addr l1, lgl_addr l2) {
  EntRecord a, b;
  if (!ReadLine(l1, a) || !ReadLine(l2, b)) return;
  Erase(a);
  Erase(b);
  SetXY2(a, P2(b));
  UpdateIfNotEmpty(a);
  ent_del(b);
  Draw(a);
}

// The nearest 2D line to p within the pick aperture, hidden entities left out.
bool NearestLine(point p, EntRecord& found) {
  ModeRecord m;
  mode_init1(m);
  mode_ignore(m);
  mode_enttype(m, kEntLine);
  return ent_pick_near(found, p, m, 0, false) && found.kind == kEntLine;
}

// Moves the line's cleaned end to i; the line is deleted when it became a
// point, else redrawn and kept out of further searches of this clean-up.
void TrimTo(EntRecord& e, bool start, point i) {
  Erase(e);
  SetXYAt(e, start, i);
  if (DeleteIfEmpty(e)) return;
  Draw(e);
  ssAdd(kSetCleaned, e);
}

// The face of a crossed wall that a new wall is let into. A run started or
// ended on the crossed wall's drawn face has its faces running across the
// crossed wall, and the line nearest its end is that wall's far face: the
// face the new wall meets is the crossed wall's other one, which the new
// faces cross on their way to their other ends. Of the lines parallel to f
// of the same kind of wall that the new wall's middle crosses ahead of its
// cleaned end, within a wall's thickness of f, the last one takes f's place.
void FaceLetInto(EntRecord& f, const EntRecord& a, const EntRecord& b, bool start) {
  const point m = Mid(EndAt(a, start), EndAt(b, start));
  const point o = Mid(EndAt(a, !start), EndAt(b, !start));
  const double along = PlanDist(m, o);
  const double reach = WallTotalWidth();
  if (!(along > 0.0) || !(reach > 0.0)) return;
  const int32_t cls = WallLineClass(f.pen);
  ModeRecord mode;
  mode_init(mode);
  mode_1lyr(mode, f.layer);
  mode_enttype(mode, kEntLine);
  mode_ignore(mode);
  double bestAhead = -1.0;
  lgl_addr best = NilAddr();
  EntRecord e;
  lgl_addr at;
  int32_t guard = 0;
  for (ent_first(at, mode); !isnil(at) && ent_get(e, at, false) && guard < 1000000; ++guard) {
    ent_next(at, e, mode);
    if (e.kind != kEntLine || eq_lgl_addr(e.addr, f.addr) || eq_lgl_addr(e.addr, a.addr) ||
        eq_lgl_addr(e.addr, b.addr) || WallLineClass(e.pen) != cls)
      continue;
    if (!lines_parallel(P1(f), P2(f), P1(e), P2(e), kCollinear)) continue;
    point cross;
    if (!intr_lines_tol(P1(e), P2(e), m, o, cross, kNoCrossing)) continue;
    if (PntPosOnSeg(P1(e), P2(e), cross, 0.0) < 0) continue;
    const double ahead = PlanDist(m, cross);
    const double back = PlanDist(o, cross);
    // Ahead of the end and short of the other end, not behind it.
    if (!(ahead > kCollinear) || back >= along || ahead >= along) continue;
    if (std::sqrt(dis_from_line(P1(f), P2(f), P1(e))) > reach) continue;
    if (ahead > bestAhead) {
      bestAhead = ahead;
      best = e.addr;
    }
  }
  if (!isnil(best)) ReadLine(best, f);
}

bool TeeCleanup(lgl_addr l1, lgl_addr l2, bool start, bool collect) {
  ApertureScope aperture(true);
  HideSet(kSetCleaned, true);
  EntRecord a, b;
  if (!ReadLine(l1, a) || !ReadLine(l2, b)) return true;
  const point m = Mid(EndAt(a, start), EndAt(b, start));
  ent_setunused(a, true);
  ent_setunused(b, true);
  EntRecord f;
  const bool hit = NearestLine(m, f);
  ent_setunused(a, false);
  ent_setunused(b, false);
  if (!hit || !ReadLine(l1, a) || !ReadLine(l2, b)) return true;
  if (WallLineClass(f.pen) != 0) FaceLetInto(f, a, b, start);
  point i1, i2;
  if (!intr_lines_tol(P1(f), P2(f), P1(a), P2(a), i1, kNoCrossing)) return true;
  if (!intr_lines_tol(P1(f), P2(f), P1(b), P2(b), i2, kNoCrossing)) return true;
  const int32_t cls = WallLineClass(f.pen);
  if (cls != WallLineClass(a.pen) && cls != WallLineClass(b.pen)) {
    TrimTo(a, start, i1);
    TrimTo(b, start, i2);
    return true;
  }
  const bool on1 = PntPosOnSeg(P1(f), P2(f), i1, 0.0) >= 0;
  const bool on2 = PntPosOnSeg(P1(f), P2(f), i2, 0.0) >= 0;
  if (!on1 && !on2) return false;
  EntRecord g;
  EntInitDefault(g, kEntLine, 0);
  if (!ent_copy(f, g, false, false)) return false;
  const bool firstNearer = PlanDist(P1(f), i1) <= PlanDist(P1(f), i2);
  const point nearPt = firstNearer ? i1 : i2;
  const point farPt = firstNearer ? i2 : i1;
  Erase(f);
  SetXY2(f, nearPt);
  ent_update(f);
  SetXY1(g, farPt);
  for (int32_t less : {0, 1, 4, 5})
    if (IsBasePen(static_cast<int32_t>(f.pen) - less)) {
      g.pen = static_cast<uint8_t>(UntagPen(g.pen));
      break;
    }
  ent_update(g);
  TrimTo(a, start, i1);
  TrimTo(b, start, i2);
  // The piece beyond the gap follows its first piece in the chain.
  ent_relink(f, g);
  const lgl_addr fAddr = f.addr, gAddr = g.addr;
  if (!ent_get(f, fAddr, false) || !ent_get(g, gAddr, false)) return true;
  if (DeleteIfEmpty(f)) {
    ent_get(g, gAddr, false);
  } else {
    Draw(f);
    if (collect) ssAdd(kSetCleaned, f);
  }
  if (!DeleteIfEmpty(g)) {
    Draw(g);
    if (collect) ssAdd(kSetCleaned, g);
  }
  return true;
}

bool CapEnd(lgl_addr l1, lgl_addr l2, bool start) {
  EntRecord a, b;
  if (!ReadLine(l1, a) || !ReadLine(l2, b)) return false;
  return AddPlainLine(EndAt(a, start), EndAt(b, start), StateRec.props);
}

void CleanEnd(int32_t mode, bool skip, bool start, lgl_addr l1, lgl_addr l2, bool collect) {
  if (!lyr_writablecur() || skip) return;
  if (mode == 1) TeeCleanup(l2, l1, start, collect);
  if (mode == 2) CapEnd(l2, l1, start);
}

void ExtendToNearestLine(lgl_addr l, bool start) {
  if (!lyr_writablecur()) return;
  ApertureScope aperture(true);
  HideSet(kSetCleaned, true);
  EntRecord e;
  if (!ReadLine(l, e)) return;
  const point p = EndAt(e, start);
  ent_setunused(e, true);
  EntRecord f;
  const bool hit = NearestLine(p, f);
  ent_setunused(e, false);
  if (!hit || !ReadLine(l, e)) return;
  point i;
  if (!intr_lines_tol(P1(f), P2(f), P1(e), P2(e), i, kNoCrossing)) return;
  if (lines_parallel(P1(f), P2(f), P1(e), P2(e), kCollinear)) return;
  Erase(e);
  SetXYAt(e, start, i);
  if (!DeleteIfEmpty(e)) Draw(e);
}

// The end clean-up of a run or the start clean-up of its first segment.
void CleanRunEnd(int32_t kind, int32_t mode, bool start, const lgl_addr* lines) {
  if (kind == 1) {
    CleanEnd(mode, false, start, lines[kRoleB], lines[kRoleA], false);
  } else if (kind == 2) {
    if (mode == 1) {
      HideIfWritable(lines[kRoleCentre], true);
      CleanEnd(1, false, start, lines[kRoleB], lines[kRoleA], true);
      HideIfWritable(lines[kRoleCentre], false);
      ExtendToNearestLine(lines[kRoleCentre], start);
    } else {
      CleanEnd(mode, false, start, lines[kRoleB], lines[kRoleA], false);
    }
  } else {
    if (mode == 1) {
      HideIfWritable(lines[kRoleCavityA], true);
      HideIfWritable(lines[kRoleCavityB], true);
      CleanEnd(1, false, start, lines[kRoleB], lines[kRoleA], true);
      HideIfWritable(lines[kRoleCavityA], false);
      HideIfWritable(lines[kRoleCavityB], false);
      CleanEnd(1, false, start, lines[kRoleCavityB], lines[kRoleCavityA], false);
    } else {
      CleanEnd(mode, false, start, lines[kRoleB], lines[kRoleA], false);
    }
  }
}

// The blocks of every kind: the current properties with the kind's base
// pen, the hilite record on the hilited face.
void BaseProps(int32_t basePen, int32_t hilitePen, EntProps props[kRoleCount]) {
  const EntProps cur = StateRec.props;
  for (int32_t i = 0; i < kRoleCount; ++i) {
    props[i] = cur;
    props[i].pen = basePen;
  }
  if (SavevarFaceOverride()) {
    EntProps& f = SavevarFaceOverrideSide() != 0 ? props[kRoleA] : props[kRoleB];
    f.color = SavevarFaceColour();
    f.weight = SavevarFaceWeight();
    f.ltype = SavevarFaceLineType();
    f.pen = hilitePen;
  }
}

// The roles whose pairs are mitred at a corner, in the order of the call.
void JoinLines(int32_t kind, const lgl_addr* older, const lgl_addr* newer) {
  CornerJoin(older[kRoleA], older[kRoleB], newer[kRoleA], newer[kRoleB]);
  if (kind == 3) CornerJoin(older[kRoleCavityA], older[kRoleCavityB], newer[kRoleCavityA], newer[kRoleCavityB]);
  if (kind == 2) SimpleJoin(older[kRoleCentre], newer[kRoleCentre]);
}

void FindTaggedLines(int32_t kind, bool first, const LineWallLines& g, lgl_addr* out) {
  for (int32_t i = 0; i < kRoleCount; ++i) {
    const Tags t = TagOf(kind, i);
    out[i] = g.has[i] ? FindTagged(first ? t.first : t.later) : NilAddr();
  }
}

}  // namespace

double WallTotalWidth() {
  if (Kind() == 3) return SavevarWallBandFirst() + SavevarWallBandSecond() + SavevarWallBandMiddle();
  return 2.0 * SavevarWallWidth();
}

int32_t WallAperture() {
  double px = 0.0;
  DistToPixels(px, WallTotalWidth());
  if (!std::isfinite(px) || px < 0.0) return 0;
  return static_cast<int32_t>(std::lround(std::fmin(px, 1e6)));
}

bool RunIsShort(point first, point latest) {
  // Both sides in pixels of the active view, so the test holds at any zoom.
  double run = 0.0, foot = 0.0;
  DistToPixels(run, PlanDist(first, latest));
  DistToPixels(foot, kOneFoot);
  return run <= foot;
}

int32_t UntagPen(int32_t pen) {
  if (pen >= 100 && pen <= 103) return 100;
  if (pen >= 5 && pen <= 8) return 5;
  if (pen >= 63 && pen <= 70) return 63;
  if ((pen >= 36 && pen <= 39) || (pen >= 44 && pen <= 45)) return 36;
  return pen;
}

int32_t WallLineClass(int32_t pen) {
  if ((pen >= 5 && pen <= 8) || (pen >= 100 && pen <= 103)) return 1;
  if ((pen >= 36 && pen <= 39) || (pen >= 44 && pen <= 45)) return 2;
  if (pen >= 63 && pen <= 70) return 3;
  return 0;
}

point PolarPoint(point p, double angle, double distance) {
  double c = std::cos(angle), sn = std::sin(angle);
  // cos(pi/2) is not quite 0: a wall along an axis keeps its lines on
  // whole coordinates.
  if (std::fabs(c) < 1e-15) c = 0.0;
  if (std::fabs(sn) < 1e-15) sn = 0.0;
  return point{p.x + distance * c, p.y + distance * sn, p.z};
}

namespace {

// Places the lines of a kind across the segment: `at` gives each role's
// distance from the drawn line towards B.
LineWallLines PlaceLines(int32_t kind, point p1, point p2, bool flip) {
  LineWallLines g;
  g.kind = kind;
  if (!(PlanDist(p1, p2) > 0.0)) return g;
  // A is the left face unless flipped: B lies to the right of the segment.
  const double across = std::atan2(p2.y - p1.y, p2.x - p1.x) + (flip ? halfpi : -halfpi);
  const int32_t align = SavevarWallSide();
  const double outside = SavevarWallBandFirst(), inside = SavevarWallBandSecond(), cavity = SavevarWallBandMiddle();
  const double w = kind == 3 ? outside + inside + cavity : SavevarWallWidth();
  double a0 = 0.0;
  if (align == 1 || (align == 2 && kind != 3)) a0 = -w / 2.0;
  if (align == 2 && kind == 3) a0 = -(outside + cavity / 2.0);
  const double at[kRoleCount] = {a0, a0 + w, a0 + w / 2.0, a0 + outside, a0 + outside + cavity};
  g.has[kRoleA] = g.has[kRoleB] = true;
  g.has[kRoleCentre] = kind == 2;
  g.has[kRoleCavityA] = g.has[kRoleCavityB] = kind == 3;
  for (int32_t i = 0; i < kRoleCount; ++i) {
    g.start[i] = PolarPoint(p1, across, at[i]);
    g.end[i] = PolarPoint(p2, across, at[i]);
  }
  return g;
}

}  // namespace

// With wall alignment 0 the drawn line is A and the side is in flip (the
// side pick sets Flip from DrawnLeft), so `side` places nothing itself.
LineWallLines TwoLinePoints(point p1, point p2, bool /*side*/, bool flip) { return PlaceLines(1, p1, p2, flip); }
LineWallLines ThreeLinePoints(point p1, point p2, bool /*side*/, bool flip) { return PlaceLines(2, p1, p2, flip); }
LineWallLines FourLinePoints(point p1, point p2, bool /*side*/, bool flip) { return PlaceLines(3, p1, p2, flip); }

void TwoLineProps(EntProps props[kRoleCount]) { BaseProps(kPenLineWall2, kPenLineWallHilite, props); }

void ThreeLineProps(EntProps props[kRoleCount]) {
  BaseProps(kPenLineWall3, kPenLineWall3, props);
  EntProps& c = props[kRoleCentre];
  c.color = SavevarCentreColour();
  c.weight = SavevarCentreWeight();
  c.ltype = SavevarCentreLineType();
  c.spacing = SvCentreSpacing();
}

void FourLineProps(EntProps props[kRoleCount]) {
  BaseProps(kPenLineWall4, kPenLineWall4, props);
  EntProps& c = props[kRoleCavityA];
  c.color = SavevarBandColour();
  c.weight = SavevarBandWeight();
  c.ltype = SavevarBandLineType();
  c.spacing = SvBandSpacing();
  props[kRoleCavityB] = c;
}

void ReleaseCleanedLines() { HideSet(kSetCleaned, false); }

void UntagRunLines() {
  SelSetCursor c{};
  lgl_addr a = NilAddr();
  for (ss_first(kSetRunLines, c, a); !isnil(a); ss_next(c, a)) {
    EntRecord e;
    if (!ent_get(e, a, false)) continue;
    const int32_t pen = UntagPen(e.pen);
    if (pen == e.pen) continue;
    e.pen = static_cast<uint8_t>(pen);
    ent_update(e);
  }
  ssClear(kSetRunLines);
}

void BeginLineWallRun(LineWallRun& run, point first) {
  // The sides stay as the state's last side pick left them.
  const uint8_t drawnLeft = run.DrawnLeft, flip = run.Flip;
  run = LineWallRun{};
  run.DrawnLeft = drawnLeft;
  run.Flip = flip;
  run.RunFirst = first;
  run.RunLatest = first;
  run.CleanupMode = SavevarWallCleanup();
  for (int32_t i = 0; i < kRoleCount; ++i) run.FirstLines[i] = run.LastLines[i] = NilAddr();
}

namespace {

// The body the three kinds share; they differ in the lines they store, the
// pairs they join and the start clean-up, all keyed by the kind.
bool SegmentOfKind(int32_t kind, LineWallRun& run, uint8_t& firstSegment, const LineWallLines& g,
                   const EntProps props[kRoleCount]) {
  ApertureScope aperture(true);
  const point m = Mid(g.end[kRoleA], g.end[kRoleB]);
  static constexpr int32_t kOrder2[] = {kRoleA, kRoleB, kRoleCentre};
  static constexpr int32_t kOrder4[] = {kRoleA, kRoleCavityA, kRoleCavityB, kRoleB};
  lgl_addr made[kRoleCount];
  for (lgl_addr& a : made) a = NilAddr();
  const int32_t* order = kind == 3 ? kOrder4 : kOrder2;
  const int32_t count = kind == 1 ? 2 : kind == 2 ? 3 : 4;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t role = order[i];
    if (!AddPlainLine(g.start[role], g.end[role], props[role], &made[role])) {
      // The lines already stored stay; the run goes on from its earlier
      // lines, whose tags are untouched.
      firstSegment = 0;
      run.CleanupMode = 0;
      return false;
    }
  }
  bool closed = false;
  if (firstSegment) {
    UntagRunLines();
    for (int32_t i = 0; i < kRoleCount; ++i) {
      run.FirstLines[i] = made[i];
      if (g.has[i]) TagLine(made[i], TagOf(kind, i).first);
    }
    run.RunStartMid = Mid(g.start[kRoleA], g.start[kRoleB]);
  } else {
    lgl_addr older[kRoleCount];
    const bool second = run.Segments <= 1;
    FindTaggedLines(kind, second, g, older);
    JoinLines(kind, older, made);
    if (!second)
      for (int32_t i = 0; i < kRoleCount; ++i)
        if (g.has[i]) UntagTagged(TagOf(kind, i).later);
    for (int32_t i = 0; i < kRoleCount; ++i)
      if (g.has[i]) TagLine(made[i], TagOf(kind, i).later);
    // A run whose first segment could not be stored has no start to close on.
    if (!isnil(run.FirstLines[kRoleA]) && PlanDist(m, run.RunStartMid) < SavevarPickBoxHalfSize() * pixsize()) {
      closed = true;
      lgl_addr first[kRoleCount];
      FindTaggedLines(kind, true, g, first);
      bool straight = true;
      for (int32_t i = 0; i < kRoleCount; ++i) {
        const bool face = i == kRoleA || i == kRoleB;
        if (g.has[i] && (face || kind == 3) && !Collinear(made[i], first[i])) straight = false;
      }
      if (straight) {
        for (int32_t i = 0; i < kRoleCount; ++i)
          if (g.has[i]) MergeCollinear(made[i], first[i]);
      } else {
        JoinLines(kind, made, first);
      }
      UntagRunLines();
    }
  }
  if (run.CleanupMode != 0) CleanRunEnd(kind, run.CleanupMode, true, made);
  if (kind != 1) HideSet(kSetCleaned, false);
  firstSegment = 0;
  run.CleanupMode = 0;
  for (int32_t i = 0; i < kRoleCount; ++i) run.LastLines[i] = made[i];
  ++run.Segments;
  return closed;
}

}  // namespace

bool TwoLineSegment(LineWallRun& run, uint8_t& firstSegment, const LineWallLines& lines,
                    const EntProps props[kRoleCount]) {
  return SegmentOfKind(1, run, firstSegment, lines, props);
}
bool ThreeLineSegment(LineWallRun& run, uint8_t& firstSegment, const LineWallLines& lines,
                      const EntProps props[kRoleCount]) {
  return SegmentOfKind(2, run, firstSegment, lines, props);
}
bool FourLineSegment(LineWallRun& run, uint8_t& firstSegment, const LineWallLines& lines,
                     const EntProps props[kRoleCount]) {
  return SegmentOfKind(3, run, firstSegment, lines, props);
}

bool TwoLineWall(point p1, point p2, bool side, bool flip, LineWallRun& run, uint8_t& firstSegment) {
  EntProps props[kRoleCount];
  TwoLineProps(props);
  return TwoLineSegment(run, firstSegment, TwoLinePoints(p1, p2, side, flip), props);
}
bool ThreeLineWall(point p1, point p2, bool side, bool flip, LineWallRun& run, uint8_t& firstSegment) {
  EntProps props[kRoleCount];
  ThreeLineProps(props);
  return ThreeLineSegment(run, firstSegment, ThreeLinePoints(p1, p2, side, flip), props);
}
bool FourLineWall(point p1, point p2, bool side, bool flip, LineWallRun& run, uint8_t& firstSegment) {
  EntProps props[kRoleCount];
  FourLineProps(props);
  return FourLineSegment(run, firstSegment, FourLinePoints(p1, p2, side, flip), props);
}

bool BuildLineWallSegment(LineWallRun& run, uint8_t& firstSegment, point p1, point p2, bool side) {
  const bool flip = run.Flip != 0;
  switch (Kind()) {
    case 2: return ThreeLineWall(p1, p2, side, flip, run, firstSegment);
    case 3: return FourLineWall(p1, p2, side, flip, run, firstSegment);
    default: return TwoLineWall(p1, p2, side, flip, run, firstSegment);
  }
}

void FinishRunEnd(LineWallRun& run, bool segmentDrawn) {
  ApertureScope aperture(false);
  const int32_t mode = SavevarWallCleanup();
  if (!segmentDrawn || (mode != 1 && mode != 2)) return;
  const int32_t kind = Kind();
  if (mode == 1) SetSavevarPickBoxHalfSize(WallAperture());
  CleanRunEnd(kind, mode, false, run.LastLines);
  if (mode == 1) HideSet(kSetCleaned, false);
}

int32_t lyr_curgroupno(lgl_addr layer) {
  int32_t n = 0;
  lyr_groupno(layer, n);
  return n;
}

}  // namespace krvn
