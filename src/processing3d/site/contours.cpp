// Contour generation: slicing, level buckets, chaining, colours and labels.
#include "processing3d/site/contours.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <numbers>
#include <string>

#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/text_composers.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "display/redraw.h"
#include "geometry/vectors.h"
#include "platform/dialogs.h"
#include "processing3d/site/tin_builder.h"

namespace krvn {

namespace {

constexpr double kChainTolerance = 0.1;
constexpr double kSameEnd = 1e-12;
constexpr double kPi = std::numbers::pi;

bool PlanPointsMatch(point a, point b, double t) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return std::fabs(dx) <= t && std::fabs(dy) <= t && dx * dx + dy * dy <= t * t;
}

uint64_t CellHash(int64_t cx, int64_t cy) {
  uint64_t h = static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<uint64_t>(cy) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
  return h ^ (h >> 29);
}

}  // namespace

// ---- plan grid ----

int64_t ContourPlanGrid::CellOf(double v) const { return static_cast<int64_t>(std::floor(v / cell_)); }

size_t ContourPlanGrid::Find(int64_t cx, int64_t cy) const {
  const size_t mask = slots_.size() - 1;
  size_t at = CellHash(cx, cy) & mask;
  while (slots_[at].head >= 0 && (slots_[at].cx != cx || slots_[at].cy != cy)) at = (at + 1) & mask;
  return at;
}

void ContourPlanGrid::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{0, 0, -1});
  for (const Slot& s : old)
    if (s.head >= 0) slots_[Find(s.cx, s.cy)] = s;
}

void ContourPlanGrid::Insert(point p, int32_t id) {
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const int64_t cx = CellOf(p.x), cy = CellOf(p.y);
  const size_t at = Find(cx, cy);
  if (slots_[at].head < 0) {
    slots_[at] = Slot{cx, cy, -1};
    ++used_;
  }
  next_.push_back(slots_[at].head);
  ids_.push_back(id);
  slots_[at].head = static_cast<int32_t>(ids_.size() - 1);
}

void ContourPlanGrid::Clear() {
  slots_.clear();
  next_.clear();
  ids_.clear();
  used_ = 0;
}

// ---- slicing ----

void AddLevelSegment(point p, point q, ContourBuckets& buckets) {
  if (PlanPointsMatch(p, q, kSameEnd)) return;
  std::vector<ContourLevel>& levels = buckets.Levels();
  ContourLevel* level = nullptr;
  for (ContourLevel& l : levels)
    if (std::fabs(l.z - p.z) <= kChainTolerance) {
      level = &l;
      break;
    }
  if (!level) {
    levels.emplace_back();
    level = &levels.back();
    level->z = p.z;
  }
  bool twice = false;
  level->ends.Near(p, kSameEnd, [&](int32_t id) {
    const ContourSegment& s = level->segments[static_cast<size_t>(id)];
    if ((PlanPointsMatch(s.first, p, kSameEnd) && PlanPointsMatch(s.second, q, kSameEnd)) ||
        (PlanPointsMatch(s.first, q, kSameEnd) && PlanPointsMatch(s.second, p, kSameEnd)))
      twice = true;
  });
  if (twice) return;
  const int32_t id = static_cast<int32_t>(level->segments.size());
  level->segments.push_back({p, q});
  level->ends.Insert(p, id);
  level->ends.Insert(q, id);
}

void SliceCorners(const point* v, int32_t n, ContourBuckets& buckets) {
  const double inc = buckets.Increment();
  // A stored increment of 0 or less (a damaged drawing) has no levels.
  if (!(inc > 0) || !std::isfinite(inc) || n < 3) return;
  double zmin = v[0].z, zmax = v[0].z;
  for (int32_t i = 1; i < n; ++i) {
    zmin = std::min(zmin, v[i].z);
    zmax = std::max(zmax, v[i].z);
  }
  if (!std::isfinite(zmin) || !std::isfinite(zmax)) return;
  // The highest level not above zmin, stepped in whole increments from the
  // base (as repeated steps would, without a loop as long as the distance).
  // Whole increments from the base; a far base is first brought near by one
  // multiplication rather than a loop as long as the distance.
  double L = buckets.Base();
  if (L + inc == L || zmin + inc == zmin) return;  // an increment too small to step
  if (std::fabs(zmin - L) / inc > 1e6) L += std::floor((zmin - L) / inc) * inc;
  while (L < zmin) L += inc;
  while (L > zmin) L -= inc;
  for (; L <= zmax; L += inc) {
    point hit[2];
    int found = 0;
    bool many = false;
    auto keep = [&](point x) {
      if (found < 2)
        hit[found++] = x;
      else
        many = true;
    };
    for (int32_t a = 0; a < n; ++a)
      for (int32_t b = a + 1; b < n; ++b) {
        const point pa = v[a], pb = v[b];
        if (pa.z == L && pb.z == L) {
          AddLevelSegment(pa, pb, buckets);
        } else if ((pa.z < L && pb.z > L) || (pa.z > L && pb.z < L)) {
          const double t = (L - pa.z) / (pb.z - pa.z);
          keep(point{pa.x + (pb.x - pa.x) * t, pa.y + (pb.y - pa.y) * t, L});
        }
      }
    for (int32_t a = 0; a < n; ++a)
      if (v[a].z == L) keep(v[a]);
    if (found == 2 && !many) AddLevelSegment(hit[0], hit[1], buckets);
  }
}

void SliceTriangle(const EntRecord& poly, ContourBuckets& buckets) {
  const int32_t n = poly.kind == kEntPolygon ? std::min<int32_t>(int32_t{poly.poly.nverts}, kPolyMaxVerts) : 0;
  if (n < 3) {
    platform::Beep(1);
    return;
  }
  point v[kPolyMaxVerts];
  std::memcpy(v,
              reinterpret_cast<const uint8_t*>(&poly) + offsetof(EntRecord, poly) + offsetof(EntPolygon, verts),
              sizeof(point) * static_cast<size_t>(n));
  SliceCorners(v, n, buckets);
}

// ---- chaining ----

std::vector<ContourChain> ChainLevel(ContourLevel& level) {
  std::vector<ContourChain> out;
  std::vector<ContourSegment>& segs = level.segments;
  std::vector<uint8_t> used(segs.size(), 0);
  int32_t top = static_cast<int32_t>(segs.size()) - 1;
  std::vector<int32_t> found;
  while (true) {
    while (top >= 0 && used[static_cast<size_t>(top)]) --top;
    if (top < 0) break;
    // The chain starts with the last segment left; passes run from the last
    // segment to the first, each taking whatever meets an end at the time
    // it is passed. The index finds the segments meeting either end: the
    // next one taken is the highest below the pass's position.
    std::deque<point> chain{segs[static_cast<size_t>(top)].first, segs[static_cast<size_t>(top)].second};
    used[static_cast<size_t>(top)] = 1;
    int32_t pos = std::numeric_limits<int32_t>::max();
    while (true) {
      const point front = chain.front(), back = chain.back();
      int32_t best = -1, any = -1;
      auto consider = [&](int32_t id) {
        if (used[static_cast<size_t>(id)]) return;
        const ContourSegment& s = segs[static_cast<size_t>(id)];
        if (!PlanPointsMatch(s.first, front, kChainTolerance) && !PlanPointsMatch(s.second, front, kChainTolerance) &&
            !PlanPointsMatch(s.first, back, kChainTolerance) && !PlanPointsMatch(s.second, back, kChainTolerance))
          return;
        any = std::max(any, id);
        if (id < pos) best = std::max(best, id);
      };
      level.ends.Near(front, kChainTolerance, consider);
      level.ends.Near(back, kChainTolerance, consider);
      if (best < 0) {
        if (any < 0) break;  // a whole pass would take nothing
        best = any;          // the next pass
      }
      pos = best;
      used[static_cast<size_t>(best)] = 1;
      const ContourSegment s = segs[static_cast<size_t>(best)];
      if (PlanPointsMatch(s.first, front, kChainTolerance))
        chain.push_front(s.second);
      else if (PlanPointsMatch(s.second, front, kChainTolerance))
        chain.push_front(s.first);
      else if (PlanPointsMatch(s.first, back, kChainTolerance))
        chain.push_back(s.second);
      else
        chain.push_back(s.first);
    }
    ContourChain c;
    c.points.assign(chain.begin(), chain.end());
    if (c.points.size() > 1 && PlanPointsMatch(c.points.front(), c.points.back(), kChainTolerance)) {
      c.points.pop_back();
      c.closed = true;
    }
    out.push_back(std::move(c));
  }
  segs.clear();
  level.ends.Clear();
  return out;
}

// ---- colours ----

int32_t ContourColour(const ContourSettings& s, double L) {
  const double inc = s.CntourIncrement;
  const double interval = s.HiliteInterval;
  if (s.DoHilite && interval > 0.5) {
    const double tol = inc / 2.001;
    double M = s.CntourBase;
    if (std::fabs(L - M) <= tol) return s.HiliteClr;
    if (L >= M) {
      while (L >= M) {
        M += interval;
        if (std::fabs(L - M) <= tol) return s.HiliteClr;
      }
    } else {
      while (L <= M) {
        M -= interval;
        if (std::fabs(L - M) <= tol) return s.HiliteClr;
      }
    }
    return -1;
  }
  const double band = s.SliceSize;
  if (s.DoClrSlice && band > 0.5 && s.NumSliceClrs > 0) {
    const int32_t n = ClampContourColours(s.NumSliceClrs);
    int64_t k = 0;
    double M = s.CntourBase;
    while (M < L) {
      M += band;
      ++k;
    }
    while (L - inc / 99 < M) {
      M -= band;
      --k;
    }
    int64_t r = k % n;
    if (r < 0) r += n;
    return s.ColourSlice[r];
  }
  return -1;
}

// ---- labels ----

namespace {

void LabelBox(EntRecord& t, std::array<point, 4>& box) { txt_extent(t, box); }

void SetTextInsertion(EntRecord& t, point p) {
  const double z = t.text.z1;
  p.z = z;
  std::memcpy(reinterpret_cast<uint8_t*>(&t) + offsetof(EntRecord, text) + offsetof(EntText, p1), &p, sizeof p);
}

point Moved(point p, double dist, double ang) { return point{p.x + dist * std::cos(ang), p.y + dist * std::sin(ang), p.z}; }

}  // namespace

void PlaceContourLabel(const ContourSettings& s, const std::vector<point>& w, bool closed, EntRecord& t) {
  const size_t n = w.size();
  if (n < 2) return;
  int mode = s.LabelPosition;
  if (closed && mode <= 3) mode += 4;
  point a = w[0], d = w[1];
  const point first = w[0], last = w[n - 1];
  const point atEnd = last, dirEnd = w[n - 2], atStart = first, dirStart = w[1];
  auto pickEnd = [&](bool end) {
    a = end ? atEnd : atStart;
    d = end ? dirEnd : dirStart;
  };
  auto walk = [&](auto better, auto coord, bool towardsGreater) {
    d = w[1];
    for (size_t i = 1; i < n; ++i) {
      if (!better(coord(w[i]), coord(a))) continue;
      a = w[i];
      if (i == n - 1)
        d = w[n - 2];
      else if (towardsGreater)
        d = coord(w[i + 1]) >= coord(w[i - 1]) ? w[i + 1] : w[i - 1];
      else
        d = coord(w[i + 1]) > coord(w[i - 1]) ? w[i - 1] : w[i + 1];
    }
  };
  auto gy = [](point p) { return p.y; };
  auto gx = [](point p) { return p.x; };
  auto above = [](double u, double v) { return u > v; };
  auto below = [](double u, double v) { return u < v; };
  switch (mode) {
    case 0: pickEnd(last.y >= first.y); break;
    case 1: pickEnd(!(last.y > first.y)); break;
    case 2: pickEnd(!(last.x > first.x)); break;
    case 3: pickEnd(last.x >= first.x); break;
    case 4: walk(above, gy, true); break;
    case 5: walk(below, gy, false); break;
    case 6: walk(below, gx, false); break;
    case 7: walk(above, gx, true); break;
    default: break;
  }
  const double size = t.text.size;
  double ang = s.FixedTxtAngle ? double{s.LabelTextAngle} : angle(d, a);
  t.text.angle = ang;
  point ins = a;
  std::array<point, 4> box;
  if (mode <= 3) {
    ins = Moved(ins, size / 3, angle(d, a));
    ins = Moved(ins, size / 2, ang - kPi / 2);
    SetTextInsertion(t, ins);
  } else {
    SetTextInsertion(t, ins);
    LabelBox(t, box);
    ins.x -= box[1].x - box[0].x;
    ins.y -= box[1].y - box[0].y;
    SetTextInsertion(t, ins);
  }
  while (ang > 2 * kPi) ang -= 2 * kPi;
  while (ang < 0) ang += 2 * kPi;
  t.text.angle = ang;
  if (ang > kPi / 2 && ang < 3 * kPi / 2) {
    // It would read upside down: turned about its box.
    LabelBox(t, box);
    if (mode >= 4) {
      ins.x += box[0].x - box[3].x;
      ins.y += box[0].y - box[3].y;
      SetTextInsertion(t, ins);
      LabelBox(t, box);
    }
    ins = box[2];
    SetTextInsertion(t, ins);
    ang = ang > kPi ? ang - kPi : ang + kPi;
    t.text.angle = ang;
  }
  if (mode >= 4) {
    LabelBox(t, box);
    ins.x += (box[3].x - box[0].x) / 5;
    ins.y += (box[3].y - box[0].y) / 5;
    SetTextInsertion(t, ins);
  }
}

// ---- the run ----

namespace {

void LabelChain(const ContourSettings& s, const ContourChain& c, double level, int32_t lineColour) {
  EntRecord t;
  EntInitDefault(t, kEntText, 0);
  std::string label;
  strcat_dis(label, 255, level);
  t.text.text.set(label);
  t.text.angle = s.LabelTextAngle;
  t.text.size = s.LabelTextSize;
  t.text.aspect = s.LabelTextAspect;
  t.text.slant = s.LabelTextSlant;
  t.text.font = s.TextFont;
  t.text.fontkind = s.TTFont ? 1 : 0;
  TTFFillRec ttf{};
  ttf.flag1 = s.TTOutline;
  ttf.flag2 = s.TTFill;
  ttf.outlineColor = s.TTOutlineClr;
  ttf.fillColor = s.TTFillClr;
  t.text.ttf = ttf;
  t.text.z1 = s.CntourBase;
  t.text.z2 = s.CntourBase;
  if (!ent_add2lyr(t, StateRec.props, SavevarCurrentLayer())) return;
  PlaceContourLabel(s, c.points, c.closed, t);
  const int32_t colour = s.TextColour >= 1 ? int32_t{s.TextColour} : lineColour;
  t.color = colour;
  ent_update(t);
  ent_draw_dl(t, 1, true);
}

void OutputChain(const ContourSettings& s, const ContourChain& c) {
  if (c.points.size() < 2) return;
  // A locked layer takes no chain; its vertices are not written either.
  if (!lyr_writablecur()) return;
  const double level = c.points.front().z;
  EntRecord e;
  EntInitDefault(e, kEntPolyline, 0);
  e.pline.closed = c.closed ? 1 : 0;
  e.pline.z1 = level;
  e.pline.z2 = level;
  // The vertices run from the chain's last point to its first.
  lgl_addr first = NilAddr(), last = NilAddr();
  for (size_t i = c.points.size(); i-- > 0;) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = c.points[i];
    v.bulge = 0;
    v.shape = kPvertStraight;
    if (!polyvert_add(v, first, last)) platform::Beep(1);
  }
  e.pline.vfirst = first;
  e.pline.vlast = last;
  const int32_t colour = ContourColour(s, level);
  if (!ent_add2lyr(e, StateRec.props, SavevarCurrentLayer())) return;
  if (colour >= 0) {
    e.color = colour;
    ent_update(e);
  }
  ent_draw_dl(e, 1, true);
  if (s.LabelContours) LabelChain(s, c, level, int32_t{e.color});
}

point EntPoint(const EntRecord& e) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&e) + offsetof(EntRecord, marker) + offsetof(EntMarker, p1), sizeof p);
  return p;
}

}  // namespace

void MakeContours(const ContourSettings& s, const ModeRecord& selection) {
  wrtmsgi(-974, false);
  const lgl_addr layer = SavevarCurrentLayer();
  lyr_endgroup(layer);
  ContourBuckets buckets(s.CntourBase, s.CntourIncrement);
  ModeRecord m = selection;
  lgl_addr at;
  EntRecord e;
  if (s.FromPnt) {
    std::vector<point> pts;
    for (ent_first(at, m); ent_get(e, at, false);) {
      ent_next(at, e, m);
      if (e.kind == kEntPoint) pts.push_back(EntPoint(e));
    }
    std::vector<const void*> input;
    input.reserve(pts.size());
    for (const point& p : pts) input.push_back(&p);
    TinRunSettings run;
    run.EdgeFactor = 7;
    run.ElimDups = true;
    run.DupMissDist = 0.1;
    run.DivFlag = 0;
    run.ColourSliceOn = false;
    std::vector<TinTriangleBuffer> tris;
    int32_t code = 0;
    BuildTin(true, selection, code, input, tris, run);
    for (const TinTriangleBuffer& t : tris) {
      const point v[3] = {t.verts[0], t.verts[1], t.verts[2]};
      SliceCorners(v, 3, buckets);
    }
  } else {
    for (ent_first(at, m); ent_get(e, at, false);) {
      ent_next(at, e, m);
      if (e.kind == kEntPolygon && int32_t{e.poly.nverts} == 3) SliceTriangle(e, buckets);
    }
  }
  for (ContourLevel& level : buckets.Levels())
    while (!level.segments.empty())
      for (const ContourChain& c : ChainLevel(level)) OutputChain(s, c);
  lyr_endgroup(layer);
}

}  // namespace krvn
