#include "architecture/line_wall_cut.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "architecture/cut_wall_command.h"
#include "architecture/opening_settings.h"
#include "architecture/window_lines.h"
#include "architecture/window_lines_settings.h"
#include "commands/state_machine.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "database/db_errors.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/entity_pick.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"

namespace krvn {

namespace {

constexpr double kDegree = kPi / 180.0;
constexpr double kNone = 1e30;
constexpr double kFootTol = 1e-9;
constexpr double kSamePick = 1e-6;
constexpr double kEmptyLine = 1e-9;

// ---- the caller's request ----------------------------------------------------------------

WallCutRequest* RequestOf(void** args) { return args ? static_cast<WallCutRequest*>(*args) : nullptr; }

point ReadPoint(void* p, point fallback) {
  if (!p) return fallback;
  point v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void WritePoint(void* p, point v) {
  if (p) std::memcpy(p, &v, sizeof v);
}
void WriteByte(void* p, uint8_t v) {
  if (p) std::memcpy(p, &v, 1);
}
void SetResult(WallCutRequest& r, int32_t which, lgl_addr a) {
  std::memcpy(r.reserved + which * sizeof(lgl_addr), &a, sizeof a);
}

// ---- plan geometry -------------------------------------------------------------------------

double PlanSq(point a, point b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
double Direction(point a, point b) { return vec_angle(b.x - a.x, b.y - a.y); }
// Two directions compared modulo 180 degrees, folded into 0 to 90 degrees.
double DirectionGap(double a, double b) {
  double d = std::fmod(std::fabs(a - b), kPi);
  return d > kPi / 2 ? kPi - d : d;
}
point Foot(point a, point b, point p) {
  project(a, b, p);
  return p;
}
bool IsEmpty(point a, point b) { return PlanSq(a, b) < kEmptyLine * kEmptyLine; }
// Both picks' feet fall on the segment, its ends included.
bool FeetOnSegment(point a, point b, point p1, point p2) {
  return between(a, b, Foot(a, b, p1), kFootTol) >= 0 && between(a, b, Foot(a, b, p2), kFootTol) >= 0;
}
point WithZ(point p, double z) { return point{p.x, p.y, z}; }

// ---- lines and their properties ------------------------------------------------------------

WallCutLine LineOf(const EntRecord& e) {
  WallCutLine l{};
  // The record is packed: its points are copied member by member.
  l.a = point{e.line.p1.x, e.line.p1.y, e.line.p1.z};
  l.b = point{e.line.p2.x, e.line.p2.y, e.line.p2.z};
  l.ltype = e.ltype;
  l.weight = e.weight;
  l.spacing = e.spacing;
  l.overshoot = e.overshoot;
  l.pen = e.pen;
  l.color = e.color;
  l.winltype = e.winltype;
  l.dispflags = e.dispflags;
  l.factor = e.factor;
  l.valid = 1;
  return l;
}

void TakeProps(EntRecord& e, const WallCutLine& l) {
  e.ltype = l.ltype;
  e.weight = l.weight;
  e.spacing = l.spacing;
  e.overshoot = l.overshoot;
  e.pen = l.pen;
  e.color = l.color;
  e.winltype = l.winltype;
  e.dispflags = l.dispflags;
  e.factor = l.factor;
}

EntProps PropsOf(const WallCutLine& l) {
  EntProps p = StateRec.props;
  p.color = l.color;
  p.ltype = l.ltype;
  p.weight = l.weight;
  p.pen = l.pen;
  p.spacing = l.spacing;
  p.overshoot = l.overshoot;
  p.winltype = l.winltype;
  p.factor = l.factor;
  return p;
}

// The properties of l with the ends of g.
WallCutLine Shaped(const WallCutLine& props, point a, point b) {
  WallCutLine l = props;
  l.a = a;
  l.b = b;
  return l;
}

double WallWidthOf(int32_t cls) {
  if (cls == 3) return SavevarWallBandFirst() + SavevarWallBandMiddle() + SavevarWallBandSecond();
  return SavevarWallWidth();
}

// ---- the search ----------------------------------------------------------------------------

lgl_addr SearchLayer() { return SvOpeningWallLayerSearch() ? SvOpeningWallLayer() : SavevarCurrentLayer(); }

// A line entity that passes the direction and feet tests.
bool Candidate(const EntRecord& e, double cutDir, point p1, point p2) {
  const point a = e.line.p1, b = e.line.p2;
  if (IsEmpty(a, b)) return false;
  if (DirectionGap(Direction(a, b), cutDir) > 60.0 * kDegree + 1e-12) return false;
  return FeetOnSegment(a, b, p1, p2);
}

// A walk over the search layers (the wall layer, every layer that is on, or
// the current layer) taking entities of one kind.
void SearchWalk(ModeRecord& m, int32_t kind) {
  mode_init(m);
  if (SvOpeningWallLayerSearch())
    mode_1lyr(m, SvOpeningWallLayer());
  else if (SvOpeningSearchAllLayers())
    mode_lyr(m, kWalkLayersOn);
  else
    mode_1lyr(m, SavevarCurrentLayer());
  mode_enttype(m, kind);
}

struct Nearest {
  lgl_addr line = NilAddr();
  double lineDist = kNone;
  lgl_addr wall = NilAddr();
  double wallDist = kNone;
};

Nearest FindFirst(point p1, point p2, double cutDir) {
  Nearest n;
  ModeRecord m;
  SearchWalk(m, kEntLine);
  mode_ignore(m);
  EntRecord e;
  lgl_addr a;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (e.kind != kEntLine || WallCodeClass(e.pen) == 0 || !Candidate(e, cutDir, p1, p2)) continue;
    const double d = PlanSq(p1, Foot(e.line.p1, e.line.p2, p1));
    if (d < n.lineDist) {
      n.lineDist = d;
      n.line = e.addr;
    }
  }
  return n;
}

// The smart wall nearest either pick, by its squared plan distance as drawn.
void FindSmartWall(Nearest& n, point p1, point p2) {
  ModeRecord m;
  SearchWalk(m, kEntWall);
  mode_ignore(m);
  PipeCtx c;
  pipe_ctx_reset(c);
  mat4 ident;
  setident(ident);
  EntRecord e;
  lgl_addr a;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (e.kind != kEntWall) continue;
    EntRecord w;
    if (!ent_get(w, e.addr, true)) continue;
    const double d = std::min(ent_dist_pt(c, w, p1, false, ident), ent_dist_pt(c, w, p2, false, ident));
    if (std::isfinite(d) && d < n.wallDist) {
      n.wallDist = d;
      n.wall = w.addr;
    }
  }
}

// The nearest further line of the wall's class, on the layer the search
// for further lines walks; nil when none.
struct Lines {
  WallCutLine line[4];
  lgl_addr addr[4];
};

// Lines closer than this (squared, in plan) lie on one place.
constexpr double kSamePlaceSq = 1e-6;

// Whether e lies on the infinite line of l.
bool OnPlaceOf(const EntRecord& e, const WallCutLine& l) {
  return dis_from_line(l.a, l.b, e.line.p1) < kSamePlaceSq && dis_from_line(l.a, l.b, e.line.p2) < kSamePlaceSq;
}

bool OnPlaceOfAny(const EntRecord& e, const Lines& w, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (OnPlaceOf(e, w.line[i])) return true;
  return false;
}

// The further lines walk: the wall layer, the first line's own layer or the
// current layer, marked lines left out.
void FurtherWalk(ModeRecord& m, lgl_addr firstLayer) {
  mode_init(m);
  if (SvOpeningWallLayerSearch())
    mode_1lyr(m, SvOpeningWallLayer());
  else if (SvOpeningSearchAllLayers())
    mode_1lyr(m, firstLayer);
  else
    mode_1lyr(m, SavevarCurrentLayer());
  mode_enttype(m, kEntLine);
  mode_ignore(m);
}

// The nearest further line of the wall's class, on the layer the search for
// further lines walks; nil when none. A line on the place of a line already
// found is another wall's face laid against this one, never this wall's
// other face.
lgl_addr FindFurther(lgl_addr firstLayer, int32_t cls, point p1, point p2, double cutDir, const Lines& w,
                     int32_t n) {
  ModeRecord m;
  FurtherWalk(m, firstLayer);
  double best = kNone;
  lgl_addr found = NilAddr();
  EntRecord e;
  lgl_addr a;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (e.kind != kEntLine || WallCodeClass(e.pen) != cls || !Candidate(e, cutDir, p1, p2)) continue;
    if (OnPlaceOfAny(e, w, n)) continue;
    const double d = PlanSq(p1, Foot(e.line.p1, e.line.p2, p1));
    if (d < best) {
      best = d;
      found = e.addr;
    }
  }
  return found;
}

// Which side of l's direction p lies on: +1 left, -1 right, 0 on it.
int SideOf(const WallCutLine& l, point p) {
  const double c = (l.b.x - l.a.x) * (p.y - l.a.y) - (l.b.y - l.a.y) * (p.x - l.a.x);
  return c > 0 ? 1 : c < 0 ? -1 : 0;
}

// Two rooms each drawn round share a wall as two walls back to back: one
// face of the wall found has a line of the other wall on its place. The
// opening goes through both walls, so the other wall's two lines join the
// cut: the line on the face's place, and the nearest line beyond it, away
// from this wall, no farther from that face than a wall is thick twice.
// Answers the new line count (2 when nothing lies against the wall).
int32_t AddBackToBack(Lines& w, lgl_addr firstLayer, int32_t cls, point p1, point p2, double cutDir) {
  const double reach = 2.0 * WallWidthOf(cls);
  for (int32_t i = 0; i < 2; ++i) {
    const WallCutLine& face = w.line[i];
    const int away = -SideOf(face, w.line[1 - i].a);
    if (away == 0) continue;
    ModeRecord m;
    FurtherWalk(m, firstLayer);
    lgl_addr twin = NilAddr(), beyond = NilAddr();
    double best = kNone;
    EntRecord e;
    lgl_addr a;
    for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
      ent_next(a, e, m);
      if (e.kind != kEntLine || WallCodeClass(e.pen) != cls || !Candidate(e, cutDir, p1, p2)) continue;
      if (OnPlaceOf(e, face)) {
        if (isnil(twin)) twin = e.addr;
        continue;
      }
      if (OnPlaceOfAny(e, w, 2) || SideOf(face, e.line.p1) != away || SideOf(face, e.line.p2) != away) continue;
      const double d = dis_from_line(face.a, face.b, e.line.p1);
      if (!(std::sqrt(d) <= reach) || d >= best) continue;
      best = d;
      beyond = e.addr;
    }
    EntRecord t, b;
    if (isnil(twin) || isnil(beyond) || !ent_get(t, twin, false) || !ent_get(b, beyond, false)) continue;
    w.line[2] = LineOf(t);
    w.addr[2] = twin;
    w.line[3] = LineOf(b);
    w.addr[3] = beyond;
    ent_setunused(t, true);
    ent_setunused(b, true);
    return 4;
  }
  return 2;
}

void Mark(lgl_addr a, bool on) {
  EntRecord e;
  if (!isnil(a) && ent_get(e, a, false)) ent_setunused(e, on);
}

// ---- pieces --------------------------------------------------------------------------------

// Splits l at its feet f1 (of the first pick) and f2; `decide1`, `decide2`
// are the feet that decide which end goes with which. The pieces keep the
// line's own heights at its two ends. True when piece 1 runs to f2 (the
// line runs against the picks).
bool Split(const WallCutLine& l, point f1, point f2, point decide1, point decide2, WallCutLine out[2]) {
  const double s1 = PlanSq(l.a, decide2) + PlanSq(l.b, decide1);
  const double s2 = PlanSq(l.a, decide1) + PlanSq(l.b, decide2);
  const bool reversed = !(s1 > s2);
  const point end1 = reversed ? f2 : f1, start2 = reversed ? f1 : f2;
  out[0] = Shaped(l, l.a, WithZ(end1, l.b.z));
  out[1] = Shaped(l, WithZ(start2, l.a.z), l.b);
  return reversed;
}

// ---- the state's work ----------------------------------------------------------------------

void Unmark(const Lines& w, int32_t n) {
  for (int32_t i = 0; i < n; ++i) Mark(w.addr[i], false);
}

// Orders the lines across the wall: the leftmost face first, the rightmost
// last, the inner lines between in order.
void SortAcross(Lines& w, int32_t n) {
  // A line drawn the other way round is turned to run as the first does.
  const double firstDir = Direction(w.line[0].a, w.line[0].b);
  for (int32_t i = 1; i < n; ++i)
    if (std::fabs(std::remainder(Direction(w.line[i].a, w.line[i].b) - firstDir, 2 * kPi)) > kPi / 2)
      std::swap(w.line[i].a, w.line[i].b);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = i + 1; j < n; ++j) {
      const WallCutLine& li = w.line[i];
      const point s = w.line[j].a;
      const double cross = (li.b.x - li.a.x) * (s.y - li.b.y) - (li.b.y - li.a.y) * (s.x - li.b.x);
      if (cross > 0) {
        std::swap(w.line[i], w.line[j]);
        std::swap(w.addr[i], w.addr[j]);
      }
    }
}

// What went wrong while the cut was stored.
struct CutFailed {};

// The lines the cut under way has made so far.
std::vector<lgl_addr> cutMade;

void Check(bool ok) {
  if (!ok) throw CutFailed{};
}

EntRecord Read(lgl_addr a) {
  EntRecord e;
  Check(!isnil(a) && ent_get(e, a, false) && e.kind == kEntLine);
  return e;
}

void Shape(EntRecord& e, const WallCutLine& l) {
  e.line.p1 = l.a;
  e.line.p2 = l.b;
}

// Rewrites the stored line as piece l, drawn anew.
void Rewrite(lgl_addr a, const WallCutLine& l) {
  EntRecord e = Read(a);
  ent_draw_dl(e, 0, false);
  Shape(e, l);
  Check(ent_update(e));
  ent_draw_dl(e, 1, false);
}

// A copy of the stored line as l (its properties too when withProps), linked
// directly after `after` when that is not nil.
lgl_addr CopyAs(lgl_addr source, const WallCutLine& l, bool withProps, lgl_addr after) {
  const EntRecord s = Read(source);
  EntRecord c;
  EntInitDefault(c, kEntLine, 0);
  Check(ent_copy(s, c, false, false));
  cutMade.push_back(c.addr);
  Shape(c, l);
  if (withProps) TakeProps(c, l);
  Check(ent_update(c));
  if (!isnil(after)) {
    EntRecord a = Read(after);
    ent_relink(a, c);
    c = Read(c.addr);
  }
  ent_draw_dl(c, 1, false);
  return c.addr;
}

// A copy of a line of a numbered line group joins that group: the group's
// counter is raised and the copy takes the new number, negative when the
// source's is.
void NumberInGroup(lgl_addr source, lgl_addr copy) {
  const EntRecord src = Read(source);
  if (WallTag(src) != kWallTagLine) return;
  int32_t n = 0;
  ent_groupcount(src, n);
  if (n == 0) return;
  EntRecord c = Read(copy);
  SetWallLinePos(c, WallLinePos(src) < 0 ? -n : n);
  Check(ent_update(c));
}

// A new line on the current layer from the base to the top height.
lgl_addr AddOnCurrent(const WallCutLine& l) {
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  e.line.p1 = WithZ(l.a, SavevarZBase());
  e.line.p2 = WithZ(l.b, SavevarZHeight());
  Check(ent_add2lyr(e, PropsOf(l), SavevarCurrentLayer()));
  cutMade.push_back(e.addr);
  ent_draw_dl(e, 1, false);
  return e.addr;
}

bool CavWallIni() {
  std::string v = Read_Ini_String("General", "CavWall");
  for (char& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return v == "TRUE";
}

// While the question waits the wall shows the cut it would get: the wall
// lines are taken off the screen and the pieces and jambs drawn in their
// place (show), or the other way round when the cut is withdrawn or about
// to be stored. Nothing is written.
void Preview(const LineWallCutState& s, bool show) {
  const bool close = SvCutWallWithOpening();
  const lgl_addr lines[4] = {s.firstAddr, s.innerAddr[0], s.innerAddr[1], s.lastAddr};
  const WallCutLine* pieces[4] = {s.first, s.inner1, s.inner2, s.last};
  EntRecord e;
  auto drawWall = [&](int32_t mode) {
    for (const lgl_addr a : lines)
      if (!isnil(a) && ent_get(e, a, false)) ent_draw_dl(e, mode, false);
  };
  auto drawPieces = [&](int32_t mode) {
    for (int32_t i = 0; i < 4; ++i) {
      if (isnil(lines[i]) || !ent_get(e, lines[i], false)) continue;
      if (close) {
        for (int32_t k = 0; k < 2; ++k) {
          Shape(e, pieces[i][k]);
          ent_draw_dl(e, mode, false);
        }
      }
    }
    if (!ent_get(e, s.firstAddr, false)) return;
    TakeProps(e, s.jamb[0]);
    for (const WallCutLine& j : s.jamb) {
      Shape(e, j);
      ent_draw_dl(e, mode, false);
    }
  };
  if (show) {
    if (close) drawWall(0);
    drawPieces(1);
  } else {
    drawPieces(0);
    drawWall(1);
  }
}

// Cavity closers belong to four-line walls, not to two walls back to back.
bool FirstIsCavity(const LineWallCutState& s) {
  EntRecord e;
  return ent_get(e, s.firstAddr, false) && WallCodeClass(e.pen) == 3;
}

// Stores the cut (the wall lines' pieces, jambs and closers) and fills the
// caller's results. Throws CutFailed or the database's error half-way.
void StoreCut(LineWallCutState& s, WallCutRequest& r) {
  const bool close = SvCutWallWithOpening();
  lgl_addr res[kWallCutResultCount];
  for (int32_t i = 0; i < kWallCutResultCount; ++i) std::memcpy(&res[i], r.reserved + i * sizeof(lgl_addr), sizeof(lgl_addr));
  if (!close) {
    res[kNearPiece1] = s.sideIsLast ? s.lastAddr : s.firstAddr;
    res[kNearPiece2] = s.sideIsLast ? s.firstAddr : s.lastAddr;
    res[kJamb1] = AddOnCurrent(s.jamb[0]);
    res[kJamb2] = AddOnCurrent(s.jamb[1]);
  } else {
    s.cavityClosers = s.count == 4 && FirstIsCavity(s) && CavWallIni() ? 1 : 0;
    WallCutLine jamb[2] = {s.jamb[0], s.jamb[1]};
    if (s.cavityClosers) {
      jamb[0].b = s.inner1[0].b;
      jamb[1].b = s.inner1[1].a;
      s.closer[0] = Shaped(s.last[0], s.inner2[0].b, s.last[0].b);
      s.closer[1] = Shaped(s.last[0], s.last[1].a, s.inner2[1].a);
    }
    // Copies carry the face line's heights; the jambs' own properties.
    for (WallCutLine& j : jamb) {
      j.a.z = s.first[0].a.z;
      j.b.z = s.first[1].b.z;
    }
    Rewrite(s.firstAddr, s.first[0]);
    res[kNearPiece1] = s.firstAddr;
    res[kNearPiece2] = CopyAs(s.firstAddr, s.first[1], false, s.firstAddr);
    res[kJamb1] = CopyAs(s.firstAddr, jamb[0], true, NilAddr());
    res[kJamb2] = CopyAs(s.firstAddr, jamb[1], true, NilAddr());
    const WallCutLine* inner[2] = {s.inner1, s.inner2};
    for (int32_t i = 0; i < s.count - 2; ++i) {
      Rewrite(s.innerAddr[i], inner[i][0]);
      NumberInGroup(s.innerAddr[i], CopyAs(s.innerAddr[i], inner[i][1], false, s.innerAddr[i]));
    }
    Rewrite(s.lastAddr, s.last[0]);
    res[kFarPiece1] = s.lastAddr;
    lgl_addr after = s.lastAddr;
    if (s.cavityClosers) after = CopyAs(s.lastAddr, s.closer[0], true, after);
    res[kFarPiece2] = CopyAs(s.lastAddr, s.last[1], false, after);
    if (s.cavityClosers) CopyAs(s.lastAddr, s.closer[1], true, res[kFarPiece2]);
    if (s.reversed) {
      std::swap(res[kNearPiece1], res[kNearPiece2]);
      std::swap(res[kFarPiece1], res[kFarPiece2]);
      std::swap(res[kJamb1], res[kJamb2]);
    }
    if (s.sideIsLast) {
      std::swap(res[kNearPiece1], res[kFarPiece1]);
      std::swap(res[kNearPiece2], res[kFarPiece2]);
    }
  }
  for (int32_t i = 0; i < kWallCutResultCount; ++i) SetResult(r, i, res[i]);
}

// The lines the wall had before the cut, kept to put back a cut that
// failed outside a transaction of its own.
struct Before {
  EntRecord line[4];
  int32_t n = 0;
};

// Makes the cut as one undo transaction; a cut that fails half-way is
// taken back whole. True when it was made.
// Every line the cut rewrites can still be read and lies on a layer that
// may be changed, and so does the current layer where new jambs go.
bool CutCanBeStored(const LineWallCutState& s) {
  const lgl_addr addrs[4] = {s.firstAddr, s.innerAddr[0], s.innerAddr[1], s.lastAddr};
  for (int32_t i = 0; i < 4; ++i) {
    if (isnil(addrs[i])) continue;
    EntRecord e;
    if (!ent_get(e, addrs[i], false) || e.kind != kEntLine || !lyr_writable(e.layer, ActiveAddrSpace())) return false;
  }
  return SvCutWallWithOpening() || lyr_writable(SavevarCurrentLayer(), ActiveAddrSpace());
}

bool MakeCut(LineWallCutState& s, WallCutRequest& r) {
  // What can be known to fail is checked before the first line changes.
  if (!CutCanBeStored(s)) return false;
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  // The cut gets a step of its own, so that taking it back takes back
  // nothing done before it.
  if (buf) UndoSetStopPoint(buf);
  const bool own = buf && buf->StartTransaction();
  // The wall lines as they were, to put back a cut that fails.
  const auto before = std::make_unique<Before>();
  const lgl_addr addrs[4] = {s.firstAddr, s.innerAddr[0], s.innerAddr[1], s.lastAddr};
  for (const lgl_addr a : addrs)
    if (!isnil(a) && before->n < 4 && ent_get(before->line[before->n], a, false)) ++before->n;
  cutMade.clear();
  bool ok = true;
  try {
    StoreCut(s, r);
  } catch (const CutFailed&) {
    ok = false;
  } catch (const EKorvaneInvalidOperation&) {
    ok = false;
  }
  if (ok) {
    if (own) buf->EndTransaction();
    return true;
  }
  if (own) {
    buf->CancelTransaction();
  } else {
    // Inside a caller's transaction the lines are put back by hand.
    for (auto it = cutMade.rbegin(); it != cutMade.rend(); ++it) {
      EntRecord e;
      if (ent_get(e, *it, false)) {
        ent_draw_dl(e, 0, false);
        ent_del(e);
      }
    }
    for (int32_t i = 0; i < before->n; ++i) {
      EntRecord e = before->line[i];
      ent_update(e);
    }
  }
  cutMade.clear();
  for (int32_t i = 0; i < before->n; ++i) {
    EntRecord e;
    if (ent_get(e, before->line[i].addr, false)) ent_draw_dl(e, 1, false);
  }
  return false;
}

void EndCut(LineWallCutState& s, WallCutRequest& r) {
  if (MakeCut(s, r)) WriteByte(WallCutFieldsOf(r).Done, 1);
}

// The question was answered no or cancelled: nothing was cut.
void Withdraw(LineWallCutState& s, const WallCutRequest& r) {
  const WallCutFields f = WallCutFieldsOf(r);
  Preview(s, false);
  WriteByte(f.Busy, 0);
  WriteByte(f.Done, 0);
  if (SvCutWallWithOpening()) {
    WritePoint(f.Cut1, s.picks[0]);
    WritePoint(f.Cut2, s.picks[1]);
  }
  s.step = 0;
}

// A first pick is far from the wall when it lies more than one and a half
// wall widths from a face and, at the view's scale, outside the pick box
// around the nearer face. A click the user aims at the wall on the screen
// is taken at once, however thin the wall is drawn at that zoom; only a pick
// clearly away from it asks first.
bool FarFromWall(double fromFirst, double fromLast, double width) {
  if (!(fromFirst > 1.5 * width || fromLast > 1.5 * width)) return false;
  const double box = static_cast<double>(SavevarPickBoxHalfSize()) * pixsize();
  return !(std::isfinite(box) && std::fmin(fromFirst, fromLast) <= box);
}

// Action 0: the search, the geometry and, unless the far pick needs the
// question, the cut.
int32_t Start(LineWallCutState& s, WallCutRequest& r) {
  const WallCutFields f = WallCutFieldsOf(r);
  const point p1 = ReadPoint(f.Cut1, point{});
  const point p2 = ReadPoint(f.Cut2, p1);
  const point side = ReadPoint(f.Side, p2);
  s.picks[0] = p1;
  s.picks[1] = p2;
  s.cavityClosers = 0;
  s.step = 0;
  WriteByte(f.Busy, 1);
  WriteByte(f.Done, 0);
  if (!f.Cut1 || !f.Cut2) return kResultDone;
  if (!lyr_writable(SearchLayer(), ActiveAddrSpace())) {
    wrterri(kMsgCutLayerLocked, true);
    return kResultDone;
  }
  // Two picks at one spot give no direction and no opening.
  if (PlanSq(p1, p2) < kSamePick * kSamePick) return kResultDone;
  const double cutDir = Direction(p2, p1);

  Nearest n = FindFirst(p1, p2, cutDir);
  if (f.AlsoSmartWalls) FindSmartWall(n, p1, p2);
  if (!isnil(n.wall) && n.wallDist < n.lineDist) {
    WritePoint(f.Cut1, p1);
    WritePoint(f.Cut2, p2);
    // The smart cut-out is another command's: when it is not there the
    // request ends as one that found no wall.
    if (!RegisteredStateProc(kMenuSmartCutOut)) return kResultDone;
    s.step = 2;
    MState().next_args = &r;
    return kMenuSmartCutOut;
  }
  if (isnil(n.line)) return kResultDone;

  Lines w{};
  EntRecord e;
  if (!ent_get(e, n.line, false)) return kResultDone;
  const int32_t cls = WallCodeClass(e.pen);
  int32_t count = WallCodeLines(e.pen);
  w.line[0] = LineOf(e);
  w.addr[0] = e.addr;
  const lgl_addr firstLayer = e.layer;
  ent_setunused(e, true);
  int32_t found = 1;
  for (; found < count; ++found) {
    const lgl_addr a = FindFurther(firstLayer, cls, p1, p2, cutDir, w, found);
    if (isnil(a) || !ent_get(e, a, false)) break;
    w.line[found] = LineOf(e);
    w.addr[found] = a;
    ent_setunused(e, true);
  }
  if (found == count && count == 2) found = count = AddBackToBack(w, firstLayer, cls, p1, p2, cutDir);
  Unmark(w, found);
  if (found < count) return kResultDone;
  const double firstDir = Direction(w.line[0].a, w.line[0].b);
  for (int32_t i = 1; i < count; ++i)
    if (DirectionGap(Direction(w.line[i].a, w.line[i].b), firstDir) > 5.0 * kDegree) return kResultDone;
  SortAcross(w, count);

  const WallCutLine& F = w.line[0];
  const WallCutLine& L = w.line[count - 1];
  s.count = count;
  s.firstAddr = w.addr[0];
  s.lastAddr = w.addr[count - 1];
  s.innerAddr[0] = count > 2 ? w.addr[1] : NilAddr();
  s.innerAddr[1] = count > 3 ? w.addr[2] : NilAddr();
  const WallCutLine& jambProps = L.pen == kWallCodeTwoLineFace ? L : F;

  const point fF1 = Foot(F.a, F.b, p1), fF2 = Foot(F.a, F.b, p2);
  const point fL1 = Foot(L.a, L.b, p1), fL2 = Foot(L.a, L.b, p2);
  const point sF = Foot(F.a, F.b, side), sL = Foot(L.a, L.b, side);
  s.sideIsLast = PlanSq(side, sF) >= PlanSq(side, sL) ? 1 : 0;
  // Walls back to back are as thick as both together.
  const double width = count > WallCodeLines(F.pen) ? std::sqrt(dis_from_line(F.a, F.b, L.a)) : WallWidthOf(cls);
  s.askFirst = FarFromWall(std::sqrt(PlanSq(p1, fF1)), std::sqrt(PlanSq(p1, fL1)), width) ? 1 : 0;
  // A first pick far outside the wall with no question to ask: no two
  // lines of the wall bracket the picks, and cutting whatever lines lie
  // between would damage the drawing. Nothing is cut.
  if (s.askFirst && !f.ConfirmFar) return kResultDone;

  if (s.sideIsLast) {
    WritePoint(f.Cut1, fL1);
    WritePoint(f.Cut2, fL2);
    WritePoint(f.Far1, fF1);
    WritePoint(f.Far2, fF2);
  } else {
    WritePoint(f.Cut1, fF1);
    WritePoint(f.Cut2, fF2);
    WritePoint(f.Far1, fL1);
    WritePoint(f.Far2, fL2);
  }
  s.corner[0] = fF1;
  s.corner[1] = fF2;

  s.reversed = Split(F, fF1, fF2, fF1, fF2, s.first) ? 1 : 0;
  Split(L, fL1, fL2, fF1, fF2, s.last);
  WallCutLine* inner[2] = {s.inner1, s.inner2};
  for (int32_t i = 0; i < count - 2; ++i) {
    const WallCutLine& l = w.line[1 + i];
    const point f1 = Foot(l.a, l.b, p1), f2 = Foot(l.a, l.b, p2);
    Split(l, f1, f2, f1, f2, inner[i]);
  }
  s.jamb[0] = Shaped(jambProps, s.first[0].b, s.last[0].b);
  s.jamb[1] = Shaped(jambProps, s.first[1].a, s.last[1].a);
  s.props = PropsOf(jambProps);

  const double widen = f.Widen;
  if (f.WidenOn && !SavevarWindowOffsetInside() && std::isfinite(widen)) {
    const point a = s.first[0].a, b = s.first[0].b;
    const double len = std::sqrt(PlanSq(a, b));
    if (len > 0) {
      const double ux = (b.x - a.x) / len * widen, uy = (b.y - a.y) / len * widen;
      auto back = [&](point& p) { p = point{p.x - ux, p.y - uy, p.z}; };
      auto forward = [&](point& p) { p = point{p.x + ux, p.y + uy, p.z}; };
      back(s.first[0].b);
      back(s.last[0].b);
      back(s.jamb[0].a);
      back(s.jamb[0].b);
      forward(s.first[1].a);
      forward(s.last[1].a);
      forward(s.jamb[1].a);
      forward(s.jamb[1].b);
      if (SvCutWallWithOpening())
        for (int32_t i = 0; i < count - 2; ++i) {
          back(inner[i][0].b);
          forward(inner[i][1].a);
        }
    }
  }

  if (s.askFirst) {
    s.step = 1;
    Preview(s, true);
    wrtmsgi(kMsgCutFarPick, true);
    int32_t next = kResultDone;
    callAnswer(0, &s.answer, &next);
    return next;
  }
  EndCut(s, r);
  return kResultDone;
}

}  // namespace

int32_t WallCodeClass(int32_t code) {
  switch (code) {
    case kWallCodeTwoLine:
    case kWallCodeTwoLineFace: return 1;
    case kWallCodeThreeLine: return 2;
    case kWallCodeCavity: return 3;
    default: return 0;
  }
}

int32_t WallCodeLines(int32_t code) {
  const int32_t cls = WallCodeClass(code);
  return cls == 0 ? 0 : cls + 1;
}

lgl_addr WallCutResultAddr(const WallCutRequest& r, WallCutResult which) {
  lgl_addr a;
  std::memcpy(&a, r.reserved + which * sizeof(lgl_addr), sizeof a);
  return a;
}

WallCutFields WallCutFieldsOf(const WallCutRequest& r) {
  WallCutFields f{};
  f.Cut1 = r.p1;
  f.Cut2 = r.p2;
  f.Side = r.p3;
  f.Far1 = r.p4;
  f.Far2 = r.p5;
  f.Busy = r.p6;
  f.ConfirmFar = r.p7 != 0;
  f.Done = r.p8;
  f.WidenOn = r.p9 != 0;
  f.Widen = WallCutWiden(r);
  f.AlsoSmartWalls = r.p10 != 0;
  return f;
}

double WallCutWiden(const WallCutRequest& r) {
  uint8_t bytes[8];
  const int32_t lo = r.p12, hi = r.p11;
  std::memcpy(bytes, &lo, 4);
  std::memcpy(bytes + 4, &hi, 4);
  double d;
  std::memcpy(&d, bytes, sizeof d);
  return d;
}

void WallCutWidenHalves(double widen, int32_t& high, int32_t& low) {
  int32_t halves[2];
  std::memcpy(halves, &widen, sizeof widen);
  low = halves[0];
  high = halves[1];
}

int32_t LineWallCutState391(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(LineWallCutState));
    return kResultDone;
  }
  LineWallCutState& s = *static_cast<LineWallCutState*>(*record);
  WallCutRequest* r = RequestOf(args);
  if (!r) return kResultDone;
  if (action == kActionEnter) {
    std::memset(&s, 0, sizeof s);
    return Start(s, *r);
  }
  if (action == kActionCancel) {
    if (s.step == 1 && s.askFirst) Withdraw(s, *r);
    s.step = 0;
    return kResultDone;
  }
  if (s.step == 1) {
    s.askFirst = s.answer.answer ? 0 : 1;
    if (s.answer.answer) {
      Preview(s, false);
      EndCut(s, *r);
    } else {
      Withdraw(s, *r);
    }
    s.step = 0;
  }
  return kResultDone;
}

void RegisterLineWallCutStates() {
  RegisterStateProc(kMenuWallCut, &LineWallCutState391);
  RegisterCutWallStates();
  RegisterWindowLinesStates();
}

}  // namespace krvn
