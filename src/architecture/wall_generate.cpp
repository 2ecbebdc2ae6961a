#include "architecture/wall_generate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "architecture/opening.h"
#include "architecture/wall_edges.h"
#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/entity_init.h"
#include "database/entity_voids.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "display/fill_edits.h"
#include "geometry/constants.h"
#include "geometry/intersections.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"
#include "styles/arch/style_objects.h"
#include "display/hatch_patterns.h"
#include "style_tables/fills/fill_attributes.h"
#include "display/hatch_records.h"

namespace krvn {

namespace {

constexpr uint8_t kViewModel = 1;
constexpr uint8_t kViewPlan = 2;
constexpr double kThreeDegrees = 3.0 * 3.14159265358979323846 / 180.0;

using Seg = std::pair<point, point>;

double Norm(double a) {
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, twopi);
  if (a < 0) a += twopi;
  return a;
}

double PlanAngle(point from, point to) { return Norm(atan2_snap(to.x - from.x, to.y - from.y)); }

// The two plan lines' intersection, or a shared end when they are
// parallel; the elevation is p1's.
bool LineIntersect(point p1, point p2, point p3, point p4, point& out) {
  point r;
  if (intr_lines_tol(p1, p2, p3, p4, r, 0.001)) {
    out = point{r.x, r.y, p1.z};
    return true;
  }
  if (samepnt2(p1, p3, 1e-6) || samepnt2(p1, p4, 1e-6)) {
    out = p1;
    return true;
  }
  if (samepnt2(p2, p3, 1e-6) || samepnt2(p2, p4, 1e-6)) {
    out = point{p2.x, p2.y, p1.z};
    return true;
  }
  return false;
}

point Mid(point a, point b) { return point{(a.x + b.x) / 2, (a.y + b.y) / 2, a.z}; }

// The cavity's hatch, associative on its outline, with the pattern made
// present in the outline's drawing so that it can be drawn there.
void ApplyCavityHatch(EntRecord& outline, const WallLineRecord& cavity, double angle, point origin) {
  if (isnil(outline.addr)) return;
  HatchRec h;
  HatchRecDefaults(h);
  h.fillRule = 1;
  h.defKind = kHatchAssociative;
  h.bndVisible = 0;
  h.angle = angle;
  h.scale = cavity.hatchScale;
  h.origin = origin;
  const std::string name = cavity.patternName.str();
  SetHatchRecName(h, name);
  WriteEntHatch(outline, h, 0, false);
  TKVAddrSpace* space = AddrSpaceFromId(outline.space);
  if (space) LoadHatchPattern(space, "", name);
}
// The cavity's fill as the outline's fill attribute, in the entity colour
// where the style asks for the wall line's colour; never outlined.
void ApplyCavityFill(EntRecord& outline, const WallLineRecord& cavity) {
  if (isnil(outline.addr)) return;
  AtrRecord a;
  InitSolidFillAttribute(a, cavity.doEntFillClr ? -1 : cavity.fillColor, cavity.fillPattern,
                         cavity.doEntPatternClr ? -1 : cavity.patternColor);
  a.marked = 0;
  UpdateFillBmpEntityAttribute(outline, true, a, false, false);
}

class WallOutline {
 public:
  explicit WallOutline(TKVWalls& w) : w_(w) {}
  void Run();

 private:
  struct EndState {
    int32_t joinCount = 0;
    bool stop = false;
    int32_t endCode = 8;
  };

  // ---- joins ---------------------------------------------------------------------
  void JoinEnd(TArchEdge& edge, bool atA, TArchEdge* ccw, double ccwAngle, TArchEdge* cw, double cwAngle,
               size_t linksAtEnd);
  void JoinNeighbour(TArchEdge& edge, bool atA, TArchEdge* nbr, double start, double end, size_t linksAtEnd,
                     EndState& st);
  bool JoinLine(int32_t ourPos, int32_t nbrPos, bool atA, const std::array<Seg, 4>& nbr, int32_t nbrN,
                point c, double start, double end, bool recording, EndState& st);
  bool CentreCross(const std::array<Seg, 4>& nbr, point& c) const;
  point& EndOf(int32_t pos, bool atA) { return atA ? lines_[pos - 1].first : lines_[pos - 1].second; }

  // ---- pieces --------------------------------------------------------------------
  void FacePiece(point a, point b, const EntProps& props, double zLow, double zHigh, int32_t slot, bool store,
                 bool planLine);
  void PairLines(const EntProps& props, const std::vector<point>& pts, double z);
  void SnapMiddleEnds(int32_t n);
  void CoverPolygon(const EntProps& props, bool holes, int32_t posA, int32_t posB, bool straight, double z,
                    double zOther);
  void CavityOutline(const EntProps& props, int32_t posA, int32_t posB, int32_t cavity, double z);
  void VertexMarker(point p, const EntProps& owner);
  void FlushFace(int32_t pos);
  void Add(EntRecord& e, EntProps props, uint8_t viewClass);

  // ---- openings ------------------------------------------------------------------
  using Quad = std::array<point, 4>;
  void TrimPlanLine(point& p1, point& p2) const;
  Quad OpeningPiece(point a, point b, double low, double high) const;
  void Openings(TArchEdge& edge, const std::vector<TKVArchOpening*>& openings);
  void RevealFaces(const Quad& q1, const Quad& q2, const EntProps& props);
  void JambLines(const Quad& q1, const Quad& q2, const EntProps& props);
  void JambLineTrim(point& p1, point& p2, point p, point q) const;

  TKVWalls& w_;
  const TWallStyleObj* style_ = nullptr;
  int32_t n_ = 2;
  double base_ = 0, top_ = 0;
  EntProps owner_{};
  std::array<EntProps, 4> lineProps_{};  // by style line - 1
  std::array<EntProps, 3> cover_{}, cap_{};
  std::array<Seg, 4> lines_{};
  std::array<uint8_t, 4> ids_{1, 2, 3, 4};
  int32_t posMid2_ = 1, posMidOther_ = 3;
  std::array<std::vector<point>, 4> plan_, coverRails_, cavityRails_;
  // The spans of openings reaching the wall's base or top, per position, in
  // pairs: the holes of the bottom and top covers.
  std::array<std::vector<point>, 4> baseGaps_, topGaps_;
  std::vector<point> capInside_, capOutside_, capCentre_;
  // The face of each position not yet stored: a collinear next edge
  // stretches it instead of adding one.
  std::array<EntRecord, 4> face_{};
  std::array<bool, 4> facePending_{};
  point firstPoint_{0, 0, 0};
  // The jamb depths of the openings at the current edge's ends.
  double jambA_ = 0, jambB_ = 0, jambPlanA_ = 0, jambPlanB_ = 0;
  std::array<EntProps, 3> openingProps_{};
  // The voids each pending face takes once it is stored.
  std::array<std::vector<Quad>, 4> faceVoids_;
  std::vector<TKVArchOpening*> handled_;
  // Jamb lines, added after the edge's plan lines.
  std::vector<std::pair<EntRecord, EntProps>> caps_;
};

void WallOutline::Add(EntRecord& e, EntProps props, uint8_t viewClass) {
  props.options = viewClass;
  w_.AddEntity(e, props);
}

bool WallOutline::CentreCross(const std::array<Seg, 4>& nbr, point& c) const {
  const point a1 = Mid(lines_[0].first, lines_[1].first), a2 = Mid(lines_[0].second, lines_[1].second);
  const point b1 = Mid(nbr[0].first, nbr[1].first), b2 = Mid(nbr[0].second, nbr[1].second);
  return LineIntersect(a1, a2, b1, b2, c);
}

bool WallOutline::JoinLine(int32_t ourPos, int32_t nbrPos, bool atA, const std::array<Seg, 4>& nbr,
                           int32_t /*nbrN*/, point c, double start, double end, bool recording, EndState& st) {
  Seg& ours = lines_[ourPos - 1];
  if (samepnt2(ours.first, ours.second, 1e-5)) {
    const Seg& other = lines_[(ourPos == 1 ? 2 : 1) - 1];
    const double a = atan2_snap(other.second.x - other.first.x, other.second.y - other.first.y);
    ours.second.x = ours.first.x + 100.0 * std::cos(a);
    ours.second.y = ours.first.y + 100.0 * std::sin(a);
  }
  point x;
  const Seg& theirs = nbr[nbrPos - 1];
  if (!LineIntersect(ours.first, ours.second, theirs.first, theirs.second, x)) return false;
  const double a = PlanAngle(c, x);
  bool inWedge = (start < a && a < end) || (start < a + twopi && a + twopi < end);
  if (std::fabs(start - end) < kThreeDegrees) {
    const point endPt = atA ? ours.first : ours.second;
    const point far = atA ? ours.second : ours.first;
    const double d = Norm(PlanAngle(endPt, far) - PlanAngle(x, far));
    inWedge = std::fabs(d) < kThreeDegrees || std::fabs(d - twopi) < kThreeDegrees;
    if (!inWedge && std::fabs(d - pi) < 0.001) {
      const double t = pnt_distsq(nbr[0].first, nbr[1].first);
      inWedge = pnt_distsq(ours.first, x) <= t && pnt_distsq(ours.second, x) <= t;
    }
  }
  if (!inWedge) return false;
  (atA ? ours.first : ours.second) = x;
  if (recording) ++st.joinCount;
  return true;
}

void WallOutline::JoinNeighbour(TArchEdge& edge, bool atA, TArchEdge* nbrEdge, double start, double end,
                                size_t linksAtEnd, EndState& st) {
  auto* nbr = nbrEdge ? dynamic_cast<TKVWalls*>(nbrEdge->Owner) : nullptr;
  if (!nbr) return;
  const WallSegmentLines nl = nbr->SegmentLines(*nbrEdge);
  const int32_t nbrN = nl.count;
  const bool sameLayer = nbr->OwnerLayer.page == w_.OwnerLayer.page && nbr->OwnerLayer.offset == w_.OwnerLayer.offset;
  const point p = atA ? edge.StartPt : edge.EndPt;
  uint8_t& ourFlags = atA ? edge.StartFlags : edge.EndFlags;
  const bool atNbrStart = samepnt2(p, nbrEdge->StartPt, 1e-6);
  if (atNbrStart || samepnt2(p, nbrEdge->EndPt, 1e-6)) {
    const uint8_t nf = atNbrStart ? nbrEdge->StartFlags : nbrEdge->EndFlags;
    const point np = atNbrStart ? nbrEdge->StartPt : nbrEdge->EndPt;
    if ((nf & kEdgeTeeEnd) && linksAtEnd > 1) {
      st.stop = true;
      return;
    }
    if (std::fabs(p.z - np.z) >= 1e-6 && Prefs.AutoCapSteppedWalls && sameLayer) ourFlags |= kEdgeTeeEnd;
  }
  point c;
  if (!CentreCross(nl.lines, c)) return;
  fixangs(start, end);
  if (end - start > pi) {
    std::swap(start, end);
    start += pi;
    end += pi;
    fixangs(start, end);
  }
  bool joined = false;
  for (const auto& t : {std::array<int32_t, 2>{1, 1}, {1, 2}, {2, 1}, {2, 2}})
    if (!joined) joined = JoinLine(t[0], t[1], atA, nl.lines, nbrN, c, start, end, true, st);
  const uint8_t touching = atNbrStart ? nbrEdge->StartFlags : nbrEdge->EndFlags;
  if (!(touching & kEdgeJoinEnd)) st.endCode = 16;
  if (n_ <= 2 || nbrN <= 2 || st.endCode != 8) return;
  if (n_ == 3 && nbrN == 3) {
    point m;
    const point a1 = lines_[2].first, a2 = lines_[2].second;
    if (LineIntersect(a1, a2, nl.lines[2].first, nl.lines[2].second, m)) EndOf(3, atA) = m;
  } else if (n_ == 4 && nbrN == 4) {
    bool done = false;
    for (const auto& t : {std::array<int32_t, 2>{3, 3}, {3, 4}, {4, 3}, {4, 4}})
      if (!done) done = JoinLine(t[0], t[1], atA, nl.lines, nbrN, c, start, end, false, st);
  } else if (n_ == 3 && nbrN == 4) {
    point x1, x2;
    const Seg ours = lines_[2];
    if (LineIntersect(ours.first, ours.second, nl.lines[2].first, nl.lines[2].second, x1) &&
        LineIntersect(ours.first, ours.second, nl.lines[3].first, nl.lines[3].second, x2)) {
      const point far = atA ? ours.second : ours.first;
      EndOf(3, atA) = pnt_distsq(x1, far) < pnt_distsq(x2, far) ? x1 : x2;
    }
  } else if (n_ == 4 && nbrN == 3) {
    point m;
    if (LineIntersect(lines_[2].first, lines_[2].second, nl.lines[2].first, nl.lines[2].second, m)) {
      EndOf(3, atA) = m;
      if (LineIntersect(lines_[3].first, lines_[3].second, nl.lines[2].first, nl.lines[2].second, m))
        EndOf(4, atA) = m;
    }
  }
}

void WallOutline::JoinEnd(TArchEdge& edge, bool atA, TArchEdge* ccw, double ccwAngle, TArchEdge* cw,
                          double cwAngle, size_t linksAtEnd) {
  EndState st;
  st.endCode = EffectiveEndCode(atA ? edge.StartFlags : edge.EndFlags);
  const double ours = edge.AngleFrom(atA ? edge.StartPt : edge.EndPt, true);
  JoinNeighbour(edge, atA, ccw, ours, ccwAngle, linksAtEnd, st);
  JoinNeighbour(edge, atA, cw, cwAngle, ours, linksAtEnd, st);
  if ((st.endCode == 16 && st.joinCount >= 1) || st.stop) {
    for (int32_t k = 3; k <= n_; ++k) {
      point m;
      if (LineIntersect(EndOf(1, atA), EndOf(2, atA), lines_[k - 1].first, lines_[k - 1].second, m))
        EndOf(k, atA) = m;
    }
  }
}

// ---- pieces ------------------------------------------------------------------------

void WallOutline::FacePiece(point a, point b, const EntProps& props, double zLow, double zHigh, int32_t slot,
                            bool store, bool planLine) {
  zLow = std::max(zLow, base_);
  zHigh = std::min(zHigh, top_);
  TKVAddrSpace* ws = w_.WorkSpace();
  if (planLine) {
    point p1{a.x, a.y, zLow}, p2{b.x, b.y, zLow};
    if (slot > 0) TrimPlanLine(p1, p2);
    std::vector<point>* list = slot > 0    ? &plan_[slot - 1]
                               : slot == 0 ? &capInside_
                               : slot == -1 ? &capOutside_
                                            : &capCentre_;
    list->push_back(p1);
    list->push_back(p2);
    if (slot > 0) {
      coverRails_[slot - 1].push_back(p1);
      coverRails_[slot - 1].push_back(p2);
      cavityRails_[slot - 1].push_back(p1);
      cavityRails_[slot - 1].push_back(p2);
    }
  }
  if (!store) return;
  EntRecord f;
  EntInitIn(ws, f, kEntPolygon, 0);
  EntPolygon poly = f.poly;
  poly.nverts = 4;
  poly.verts[0] = point{a.x, a.y, zLow};
  poly.verts[1] = point{a.x, a.y, zHigh};
  poly.verts[2] = point{b.x, b.y, zHigh};
  poly.verts[3] = point{b.x, b.y, zLow};
  for (int i = 0; i < 4; ++i) poly.edgeflags[i] = 1;
  poly.voidfirst = NilAddr();
  poly.voidlast = NilAddr();
  f.poly = poly;
  if (slot > 0) {
    FlushFace(slot);
    face_[slot - 1] = f;
    facePending_[slot - 1] = true;
    return;
  }
  Add(f, props, kViewModel);
}

void WallOutline::FlushFace(int32_t pos) {
  if (!facePending_[pos - 1]) return;
  facePending_[pos - 1] = false;
  const int32_t line = ids_[pos - 1];
  EntRecord& f = face_[pos - 1];
  Add(f, lineProps_[line - 1], kViewModel);
  std::vector<Quad>& voids = faceVoids_[pos - 1];
  if (!isnil(f.addr)) {
    for (const Quad& q : voids) {
      EntRecord v;
      void_make(f, v, true);
      EntPolygon vp = v.poly;
      vp.nverts = 4;
      for (size_t i = 0; i < 4; ++i) {
        vp.verts[i] = q[i];
        vp.edgeflags[i] = 0;
      }
      v.poly = vp;
      void_add(f, v);
    }
  }
  voids.clear();
}

// ---- openings ----------------------------------------------------------------------

void WallOutline::TrimPlanLine(point& p1, point& p2) const {
  if (jambA_ + jambB_ == 0) return;
  double len = std::sqrt(pnt_distsq(p1, p2));
  if (len <= 0) return;
  const double ux = (p2.x - p1.x) / len, uy = (p2.y - p1.y) / len;
  if (jambPlanA_ > 0 && jambA_ > 0) {
    if (len < jambA_) {
      p1 = p2;
    } else {
      p1.x += ux * jambA_;
      p1.y += uy * jambA_;
    }
    len -= jambA_;
  }
  if (jambPlanB_ > 0 && jambB_ > 0) {
    if (len < jambB_) {
      p2 = p1;
    } else {
      p2.x -= ux * jambB_;
      p2.y -= uy * jambB_;
    }
  }
}

WallOutline::Quad WallOutline::OpeningPiece(point a, point b, double low, double high) const {
  low = std::max(low, base_);
  high = std::min(high, top_);
  if (jambA_ + jambB_ != 0) {
    const double len = std::sqrt(pnt_distsq(a, b));
    if (len > 0) {
      const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
      if (jambA_ > 0) {
        a.x -= ux * jambA_;
        a.y -= uy * jambA_;
      }
      if (jambB_ > 0) {
        b.x += ux * jambB_;
        b.y += uy * jambB_;
      }
    }
  }
  return Quad{point{a.x, a.y, low}, point{a.x, a.y, high}, point{b.x, b.y, high}, point{b.x, b.y, low}};
}

void WallOutline::JambLineTrim(point& p1, point& p2, point p, point q) const {
  if (jambA_ + jambB_ == 0) return;
  double len = std::sqrt(pnt_distsq(p, q));
  if (len <= 0) return;
  const double ux = (p.x - q.x) / len, uy = (p.y - q.y) / len;
  if (jambPlanA_ == 0 && jambA_ > 0) {
    if (len < jambA_) {
      p1 = p2;
    } else {
      p1.x -= ux * jambA_;
      p1.y -= uy * jambA_;
    }
    len -= jambA_;
  }
  if (jambPlanB_ == 0 && jambB_ > 0) {
    if (len < jambB_) {
      p2 = p1;
    } else {
      p2.x -= ux * jambB_;
      p2.y -= uy * jambB_;
    }
  }
}

void WallOutline::RevealFaces(const Quad& q1, const Quad& q2, const EntProps& props) {
  auto face = [&](point a, point b, point c, point d) {
    EntRecord f;
    EntInitIn(w_.WorkSpace(), f, kEntPolygon, 0);
    EntPolygon poly = f.poly;
    poly.nverts = 4;
    poly.verts[0] = a;
    poly.verts[1] = b;
    poly.verts[2] = c;
    poly.verts[3] = d;
    for (int i = 0; i < 4; ++i) poly.edgeflags[i] = 1;
    poly.voidfirst = NilAddr();
    poly.voidlast = NilAddr();
    f.poly = poly;
    Add(f, props, kViewModel);
  };
  face(q1[0], q1[1], q2[1], q2[0]);
  face(q1[2], q1[3], q2[3], q2[2]);
  if (q1[1].z < top_) face(q1[1], q1[2], q2[2], q2[1]);
  if (q1[0].z > base_) face(q1[0], q2[0], q2[3], q1[3]);
}

void WallOutline::JambLines(const Quad& q1, const Quad& q2, const EntProps& props) {
  auto line = [&](point a, point b, point p, point q) {
    EntRecord e;
    EntInitIn(w_.WorkSpace(), e, kEntLine, 0);
    point p1{a.x, a.y, base_}, p2{b.x, b.y, base_};
    JambLineTrim(p1, p2, p, q);
    EntLine l = e.line;
    l.p1 = p1;
    l.p2 = p2;
    e.line = l;
    EntProps pr = props;
    pr.options = kViewPlan;
    caps_.emplace_back(e, pr);
  };
  line(q1[0], q2[0], q1[0], q1[3]);
  line(q1[3], q2[3], q1[3], q1[0]);
}

void WallOutline::Openings(TArchEdge& edge, const std::vector<TKVArchOpening*>& openings) {
  WallStyleSettings settings{};
  if (style_) settings = style_->Settings();
  const bool inherit = settings.openingsInheritInside || settings.openingsInheritOutside;
  for (TKVArchOpening* o : openings) {
    if (std::find(handled_.begin(), handled_.end(), o) != handled_.end()) continue;
    handled_.push_back(o);
    const WallSegmentLines span = o->SpanOnLines(w_, edge.Segment);
    if (span.count < n_) continue;
    const double low = o->ObjBaseZ(), high = low + o->OpeningHeight();
    std::array<Quad, 4> q{};
    for (int32_t k = 1; k <= n_; ++k) {
      const Seg s = span.lines[static_cast<size_t>(k - 1)];
      q[static_cast<size_t>(k - 1)] = OpeningPiece(s.first, s.second, low, high);
      faceVoids_[static_cast<size_t>(k - 1)].push_back(q[static_cast<size_t>(k - 1)]);
      if (low <= base_) {
        baseGaps_[static_cast<size_t>(k - 1)].push_back(s.first);
        baseGaps_[static_cast<size_t>(k - 1)].push_back(s.second);
      }
      if (high >= top_) {
        topGaps_[static_cast<size_t>(k - 1)].push_back(s.first);
        topGaps_[static_cast<size_t>(k - 1)].push_back(s.second);
      }
    }
    const bool jambLines = o->WantsJambLines();
    auto reveal = [&](int32_t p1, int32_t p2, const EntProps& props) {
      RevealFaces(q[static_cast<size_t>(p1 - 1)], q[static_cast<size_t>(p2 - 1)], props);
      if (jambLines) JambLines(q[static_cast<size_t>(p1 - 1)], q[static_cast<size_t>(p2 - 1)], props);
    };
    if (n_ == 2 || inherit) {
      reveal(2, 1, openingProps_[0]);
    } else if (n_ == 3) {
      reveal(1, 3, openingProps_[1]);
      reveal(2, 3, openingProps_[0]);
    } else {
      reveal(1, posMid2_, openingProps_[1]);
      reveal(2, posMidOther_, openingProps_[0]);
      reveal(posMid2_, posMidOther_, openingProps_[2]);
    }
  }
}

void WallOutline::PairLines(const EntProps& props, const std::vector<point>& pts, double z) {
  for (size_t i = 1; i < pts.size(); i += 2) {
    EntRecord e;
    EntInitIn(w_.WorkSpace(), e, kEntLine, 0);
    EntLine l = e.line;
    l.p1 = point{pts[i - 1].x, pts[i - 1].y, z};
    l.p2 = point{pts[i].x, pts[i].y, z};
    e.line = l;
    Add(e, props, kViewPlan);
  }
}

void WallOutline::SnapMiddleEnds(int32_t n) {
  if (n < 3) return;
  const auto& r1 = coverRails_[0];
  const auto& r2 = coverRails_[1];
  if (r1.empty() || r2.empty()) return;
  for (int32_t pos : {n, n == 4 ? 3 : 0}) {
    if (pos == 0) continue;
    std::vector<point>& r = coverRails_[static_cast<size_t>(pos - 1)];
    if (r.empty()) continue;
    point q;
    proj_pnt2(r.front(), r1.front(), r2.front(), q);
    r.front() = point{q.x, q.y, r.front().z};
    proj_pnt2(r.back(), r1.back(), r2.back(), q);
    r.back() = point{q.x, q.y, r.back().z};
  }
}

void WallOutline::CoverPolygon(const EntProps& props, bool holes, int32_t posA, int32_t posB, bool straight,
                               double z, double zOther) {
  const std::vector<point>& ra = coverRails_[posA - 1];
  const std::vector<point>& rb = coverRails_[posB - 1];
  if (ra.empty() || rb.empty()) return;
  std::vector<point> pts;
  if (straight) {
    pts = {ra.front(), ra.back(), rb.back(), rb.front()};
  } else {
    pts = ra;
    pts.insert(pts.end(), rb.rbegin(), rb.rend());
  }
  TKVAddrSpace* ws = w_.WorkSpace();
  EntRecord e;
  EntInitIn(ws, e, kEntPolyline, 0);
  EntPolyline pl = e.pline;
  lgl_addr first = NilAddr(), last = NilAddr();
  for (const point& p : pts) {
    PvertRecord v{};
    v.addrSpace = AddrSpaceIdOf(ws);
    v.shape = kPvertStraight;
    v.pnt = point{p.x, p.y, z};
    v.bulge = 0;
    v.segFlag = 1;
    if (!polyvert_addin(v, first, last, ws)) return;
  }
  pl.vfirst = first;
  pl.vlast = last;
  pl.closed = 1;
  pl.plflag2 = 1;
  pl.z1 = z;
  pl.z2 = z;
  e.pline = pl;
  Add(e, props, kViewModel);
  if (!holes || isnil(e.addr)) return;
  // Each pair of gap points on the two lines is one opening's hole.
  const bool bottom = z < zOther;
  const std::vector<point> l1 = (bottom ? baseGaps_ : topGaps_)[static_cast<size_t>(posA - 1)];
  const std::vector<point> l2 = (bottom ? baseGaps_ : topGaps_)[static_cast<size_t>(posB - 1)];
  for (size_t i = 1; i < l1.size() && i < l2.size(); i += 2) {
    EntRecord v;
    if (!plvoid_add(e, v)) return;
    lgl_addr vf = v.pline.vfirst, vl = v.pline.vlast;
    for (const point& p : {l1[i - 1], l1[i], l2[i], l2[i - 1]}) {
      PvertRecord pv{};
      pv.addrSpace = AddrSpaceIdOf(ws);
      pv.shape = kPvertStraight;
      pv.pnt = point{p.x, p.y, z};
      pv.bulge = 0;
      pv.segFlag = 1;
      if (!polyvert_addin(pv, vf, vl, ws)) break;
    }
    EntPolyline vp = v.pline;
    vp.vfirst = vf;
    vp.vlast = vl;
    vp.closed = 1;
    vp.z1 = z;
    vp.z2 = z;
    v.pline = vp;
    // plvoid_add wrote the cover back with the void linked.
    plvoid_update(v);
  }
}

void WallOutline::CavityOutline(const EntProps& props, int32_t posA, int32_t posB, int32_t cavity, double z) {
  if (plan_[posA - 1].empty() || plan_[posB - 1].empty() || !style_) return;
  const WallLineRecord& c = style_->CavityRec(cavity);
  const bool doHatch = c.doHatch != 0, doFill = c.doFill != 0;
  if (!doHatch && !doFill) return;
  const bool hatchShown = SavevarHatchShown(), fillShown = SavevarFillsShown();
  if (doHatch && !hatchShown && !doFill) return;
  if (doFill && !fillShown && !doHatch) return;
  if (!hatchShown && !fillShown) return;
  if (!SavevarWallCavityHatchShown() && !SavevarWallCavityFillShown()) return;
  if (w_.NoCavityHatch && w_.NoCavityFill) return;

  std::vector<point> pts = cavityRails_[posA - 1];
  pts.insert(pts.end(), cavityRails_[posB - 1].rbegin(), cavityRails_[posB - 1].rend());
  TKVAddrSpace* ws = w_.WorkSpace();
  EntRecord e;
  EntInitIn(ws, e, kEntPolyline, 0);
  EntPolyline pl = e.pline;
  lgl_addr first = NilAddr(), last = NilAddr();
  for (const point& p : pts) {
    PvertRecord v{};
    v.addrSpace = AddrSpaceIdOf(ws);
    v.pnt = point{p.x, p.y, z};
    v.segFlag = 1;
    if (!polyvert_addin(v, first, last, ws)) return;
  }
  pl.vfirst = first;
  pl.vlast = last;
  pl.closed = 1;
  pl.plflag2 = 0;
  pl.z1 = z;
  pl.z2 = z;
  e.pline = pl;
  EntProps p = props;
  p.weight = 1;
  p.material = 0;
  p.ltype = 1;
  const int32_t hatchColour = c.hatchColor;
  if (!c.doEntHatchClr) p.color = hatchColour;
  Add(e, p, kViewPlan);
  if (doFill && fillShown && SavevarWallCavityFillShown() && !w_.NoCavityFill) ApplyCavityFill(e, c);
  if (doHatch && hatchShown && SavevarWallCavityHatchShown() && !w_.NoCavityHatch) {
    const std::vector<point>& pp = plan_[posA - 1];
    double a = c.hatchAngle;
    if (c.matchWallAngle && pp.size() >= 2) {
      double d = atan2_snap(pp[1].x - pp[0].x, pp[1].y - pp[0].y);
      if (d < 0) d = atan2_snap(pp[0].x - pp[1].x, pp[0].y - pp[1].y);
      a = Norm(d) + c.hatchAngle;
    } else {
      a = Norm(a);
    }
    ApplyCavityHatch(e, c, a, c.fixedOrigin ? point{0, 0, 0} : firstPoint_);
  }
}

void WallOutline::VertexMarker(point p, const EntProps& owner) {
  TKVAddrSpace* ws = w_.WorkSpace();
  point p0{0, 0, 0}, p1{0, 0, 0};
  if (w_.points.Count() >= 2) {
    w_.points.GetPoint(0, p0);
    w_.points.GetPoint(1, p1);
  }
  const double d = std::sqrt(pnt_distsq(p0, p1));
  const double o = d <= 128 ? -0.1 * d : d <= 256 ? 0.25 * d : 175.0;
  int32_t style = 5;
  for (int32_t i = 0; i < w_.points.Count(); ++i) {
    point v;
    w_.points.GetPoint(i, v);
    if (!samepnt2(v, p, 1e-6)) continue;
    style = 6;
    point towards;
    w_.points.GetPoint(i == 0 ? 1 : i - 1, towards);
    if (i == 0 && w_.points.Count() < 2) towards = v;
    const double a = atan2_snap(towards.x - v.x, towards.y - v.y);
    EntRecord t;
    EntInitIn(ws, t, kEntText, 0);
    EntText text = t.text;
    text.p1 = point{p.x + o * std::cos(a), p.y + o * std::sin(a), p.z};
    text.z1 = p.z;
    text.z2 = p.z;
    text.size = 128.0;
    text.halign = 1;
    text.valign = 2;
    text.text.set(std::to_string(i + 1));
    t.text = text;
    EntProps lp = owner;
    lp.color = WallLabelColour(w_.JoinStamp);
    Add(t, lp, 0);
    break;
  }
  EntRecord m;
  EntInitIn(ws, m, kEntPoint, 0);
  EntMarker mk = m.marker;
  mk.p1 = p;
  mk.p2 = p;
  mk.style = style;
  m.marker = mk;
  Add(m, owner, 0);
}

// ---- the driver ----------------------------------------------------------------------

void WallOutline::Run() {
  if (w_.Edges.empty()) return;
  style_ = w_.WallStyle();
  n_ = w_.LineCount();
  base_ = objent_basez(&w_);
  top_ = base_ + w_.Height();
  w_.GetOwnerProps(true, owner_);
  owner_.pen = n_ == 2 ? 5 : n_ == 3 ? 36 : 63;
  for (int32_t k = 0; k < n_; ++k) {
    const WallLineRecord* r = style_ ? &style_->LineRec(k) : nullptr;
    EntProps p = r && !r->inheritFromEntity ? EntProps{r->props} : owner_;
    p.pen = owner_.pen;
    lineProps_[static_cast<size_t>(k)] = p;
  }
  WallStyleSettings settings{};
  if (style_) settings = style_->Settings();
  const bool coversInherit = settings.coversInheritInside || settings.coversInheritOutside;
  const bool capsInherit = settings.capsInheritInside || settings.capsInheritOutside;
  if (w_.points.Count() > 0) w_.points.GetPoint(0, firstPoint_);

  double previousDir = 4 * pi;
  bool lastHasOpenings = false;
  for (size_t i = 0; i < w_.Edges.size(); ++i) {
    TArchEdge& edge = *w_.Edges[i];
    TKVNeighbour nb(&edge, false);
    const WallSegmentLines sl = w_.SegmentLines(edge);
    lines_ = sl.lines;
    ids_ = sl.ids;
    for (int32_t k = 0; k < n_; ++k)
      if (ids_[static_cast<size_t>(k)] == 2) posMid2_ = k + 1;
    posMidOther_ = posMid2_ == 3 ? 4 : 3;
    auto group = [&](std::array<EntProps, 3>& g, bool inside, bool outside, auto material) {
      if (inside) {
        g[0] = lineProps_[static_cast<size_t>(n_ - 1)];
      } else if (outside) {
        g[0] = lineProps_[0];
      } else {
        g[0] = lineProps_[static_cast<size_t>(n_ - 1)];
        g[1] = lineProps_[0];
        g[2] = lineProps_[static_cast<size_t>(ids_[static_cast<size_t>(posMidOther_ - 1)] - 1)];
        if (style_) {
          for (int32_t c = 1; c <= 3 && c < n_; ++c)
            g[static_cast<size_t>(c - 1)].material = material(style_->CavityRec(c));
        }
      }
    };
    group(cover_, settings.coversInheritInside, settings.coversInheritOutside,
          [](const WallLineRecord& r) { return r.coverMaterial; });
    group(cap_, settings.capsInheritInside, settings.capsInheritOutside,
          [](const WallLineRecord& r) { return r.capMaterial; });
    group(openingProps_, settings.openingsInheritInside, settings.openingsInheritOutside,
          [](const WallLineRecord& r) { return r.openingMaterial; });

    double headA, headB;
    const bool openingAtA = OpeningTrimAt(edge, edge.StartPt, jambA_, jambPlanA_, headA);
    const bool openingAtB = OpeningTrimAt(edge, edge.EndPt, jambB_, jambPlanB_, headB);
    if ((nb.Edge1 || nb.Edge2) && !openingAtA)
      JoinEnd(edge, true, nb.Edge1, nb.Angle1, nb.Edge2, nb.Angle2, nb.StartLinks.size());
    if ((nb.Edge3 || nb.Edge4) && !openingAtB)
      JoinEnd(edge, false, nb.Edge3, nb.Angle3, nb.Edge4, nb.Angle4, nb.EndLinks.size());
    std::vector<TKVArchOpening*> openings;
    const bool hasOpenings = OpeningsBetween(edge, openings, true);
    lastHasOpenings = hasOpenings;

    const double dir = edge.EdgeAngle(true);
    const bool continues = std::fabs(previousDir - dir) < 1e-6;
    previousDir = dir;
    if (i == 0) firstPoint_ = lines_[0].first;

    for (int32_t k = 1; k <= n_; ++k) {
      const Seg s = lines_[static_cast<size_t>(k - 1)];
      const EntProps& p = lineProps_[static_cast<size_t>(ids_[static_cast<size_t>(k - 1)] - 1)];
      EntRecord& f = face_[static_cast<size_t>(k - 1)];
      if (facePending_[static_cast<size_t>(k - 1)] && continues && samepnt2(f.poly.verts[2], s.first, 1e-6)) {
        EntPolygon poly = f.poly;
        poly.verts[2].x = s.second.x;
        poly.verts[2].y = s.second.y;
        poly.verts[3].x = s.second.x;
        poly.verts[3].y = s.second.y;
        f.poly = poly;
        if (!hasOpenings) FacePiece(s.first, s.second, p, base_, top_, k, false, true);
      } else {
        FacePiece(s.first, s.second, p, base_, top_, k, true, !hasOpenings);
      }
    }
    if (hasOpenings) Openings(edge, openings);

    const bool capA = edge.TeeEnd(true), capB = edge.TeeEnd(false);
    for (const bool atA : {true, false}) {
      if (!(atA ? capA : capB)) continue;
      auto end = [&](int32_t pos) { return atA ? lines_[static_cast<size_t>(pos - 1)].first : lines_[static_cast<size_t>(pos - 1)].second; };
      if (n_ == 2 || capsInherit) {
        FacePiece(end(1), end(2), cap_[0], base_, top_, 0, true, true);
      } else if (n_ == 3) {
        FacePiece(end(1), end(posMid2_), cap_[1], base_, top_, -1, true, true);
        FacePiece(end(2), end(posMid2_), cap_[0], base_, top_, 0, true, true);
      } else {
        FacePiece(end(1), end(posMid2_), cap_[1], base_, top_, -1, true, true);
        FacePiece(end(2), end(posMidOther_), cap_[0], base_, top_, 0, true, true);
        FacePiece(end(posMid2_), end(posMidOther_), cap_[2], base_, top_, -2, true, true);
      }
    }

    for (auto& r : cavityRails_)
      r.erase(std::unique(r.begin(), r.end(), [](point a, point b) { return samepnt2(a, b, 1e-6); }), r.end());
    if (hasOpenings) {
      for (auto& r : cavityRails_) r.clear();
    } else if (n_ == 2) {
      CavityOutline(lineProps_[1], 1, 2, 1, base_);
    } else if (n_ == 3) {
      CavityOutline(lineProps_[2], 2, 3, 1, base_);
      CavityOutline(lineProps_[0], 1, posMid2_, 2, base_);
    } else {
      CavityOutline(lineProps_[3], 2, posMidOther_, 1, base_);
      CavityOutline(lineProps_[1], posMid2_, posMidOther_, 3, base_);
      CavityOutline(lineProps_[0], 1, posMid2_, 2, base_);
    }
    for (auto& r : cavityRails_)
      if (!r.empty()) r.erase(r.begin(), r.end() - 1);

    for (int32_t k = 1; k <= n_; ++k)
      PairLines(lineProps_[static_cast<size_t>(ids_[static_cast<size_t>(k - 1)] - 1)], plan_[static_cast<size_t>(k - 1)], base_);
    if (n_ == 2 || capsInherit) {
      PairLines(cap_[0], capInside_, base_);
    } else {
      PairLines(lineProps_[0], capOutside_, base_);
      PairLines(lineProps_[static_cast<size_t>(n_ - 1)], capInside_, base_);
      if (n_ == 4)
        PairLines(lineProps_[static_cast<size_t>(ids_[static_cast<size_t>(posMidOther_ - 1)] - 1)], capCentre_, base_);
    }
    capInside_.clear();
    capOutside_.clear();
    capCentre_.clear();
    for (auto& p : plan_) p.clear();
    for (auto& [e, props] : caps_) Add(e, props, kViewPlan);
    caps_.clear();
  }
  for (int32_t k = 1; k <= n_; ++k) FlushFace(k);

  // A wall whose last edge holds an opening gets no covers.
  if (!lastHasOpenings) {
    for (auto& g : baseGaps_)
      for (point& p : g) p.z = base_;
    for (auto& g : topGaps_)
      for (point& p : g) p.z = top_;
    for (auto& r : coverRails_)
      r.erase(std::unique(r.begin(), r.end(), [](point a, point b) { return samepnt2(a, b, 1e-6); }), r.end());
    if (n_ > 2) SnapMiddleEnds(n_);
    TWallPointDataObject* pd0 = w_.PointData(0);
    double bulge0 = 0;
    if (pd0) std::memcpy(&bulge0, pd0->wallData + 8, sizeof bulge0);
    const bool straight = bulge0 == 0;
    for (const bool topCover : {true, false}) {
      const double z = topCover ? top_ : base_, zOther = topCover ? base_ : top_;
      bool holes = false;
      for (const auto& g : topCover ? topGaps_ : baseGaps_) holes = holes || !g.empty();
      if (n_ == 2 || coversInherit) {
        CoverPolygon(cover_[0], holes, 1, 2, straight, z, zOther);
      } else if (n_ == 3) {
        CoverPolygon(cover_[0], holes, 2, 3, straight, z, zOther);
        CoverPolygon(cover_[1], holes, 1, posMid2_, straight, z, zOther);
      } else {
        CoverPolygon(cover_[0], holes, 2, posMidOther_, straight, z, zOther);
        CoverPolygon(cover_[2], holes, posMid2_, posMidOther_, straight, z, zOther);
        CoverPolygon(cover_[1], holes, 1, posMid2_, straight, z, zOther);
      }
    }
  }

  for (const auto& e : w_.Edges) {
    VertexMarker(e->StartPt, owner_);
    VertexMarker(e->EndPt, owner_);
  }
}

}  // namespace

int32_t WallLabelColour(const TTimeStamp& joinStamp) {
  std::seed_seq seq{static_cast<uint32_t>(joinStamp.date), static_cast<uint32_t>(joinStamp.counter)};
  std::mt19937 gen(seq);
  return 1 + static_cast<int32_t>(gen() % 14);
}

void GenerateWallEntities(TKVWalls& wall) { WallOutline(wall).Run(); }

void TKVWalls::GenerateEntities() { GenerateWallEntities(*this); }

}  // namespace krvn
