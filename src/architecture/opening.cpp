#include "architecture/opening.h"

#include "database/iteration_modes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "architecture/arch_emit.h"
#include "architecture/opening_command.h"
#include "architecture/wall_edges.h"
#include "controls/property_item.h"
#include "database/undo_hooks.h"
#include "styles/arch/style_lists.h"
#include "architecture/opening_settings.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "display/redraw.h"
#include "database/db_errors.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/object_lists.h"
#include "database/stored_entity.h"
#include "geometry/constants.h"
#include "geometry/intersections.h"
#include "geometry/matrix.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"
#include "geometry/view_pixel.h"
#include "database/symbol_table.h"

namespace krvn {

namespace {

double PlanDist(point a, point b) { return std::sqrt(pnt_distsq(a, b)); }

point Towards(point from, point to, double d) {
  const double len = PlanDist(from, to);
  if (len <= 0) return from;
  return point{from.x + (to.x - from.x) * d / len, from.y + (to.y - from.y) * d / len, from.z};
}

point ProjectOn(point p, point a, point b) {
  point q;
  proj_pnt2(p, a, b, q);
  q.z = p.z;
  return q;
}

bool SameStamp(const TTimeStamp& a, const TTimeStamp& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void SetAllZ(TKRVNPointList& pts, double z) { PointListSetZ(pts, z); }

// The wall layers a first point searches.
bool LayerSearched(const TKVWalls& w, TKVAddrSpace* space) {
  if (SvOpeningWallLayerSearch()) {
    const lgl_addr l = SvOpeningWallLayer();
    return eq_lgl_addr(w.OwnerLayer, l) && lyr_ontest(l, space);
  }
  if (SvOpeningSearchAllLayers()) return lyr_ontest(w.OwnerLayer, space);
  return eq_lgl_addr(w.OwnerLayer, SavevarCurrentLayer());
}

}  // namespace

// ---- the stored record --------------------------------------------------------------------

void TOpeningRecordItem::WriteToStream(TKVStream& s) const {
  s.WriteInt32(static_cast<int32_t>(sizeof(OpeningRecord)));
  s.Write(&rec_, sizeof(OpeningRecord));
}

void TOpeningRecordItem::ReadFromStream(TKVStream& s) {
  int32_t n;
  if (!s.ReadInt32(n)) {
    damaged = true;
    return;
  }
  if (n < 0 || n > s.Remaining()) {
    damaged = true;
    s.Skip(s.Remaining());
    return;
  }
  const int32_t k = std::min<int32_t>(n, static_cast<int32_t>(sizeof(OpeningRecord)));
  s.Read(&rec_, k);
  s.Skip(n - k);
}

// ---- the object -------------------------------------------------------------------------------

namespace {
std::vector<TKVArchOpening*>& LiveOpenings() {
  static std::vector<TKVArchOpening*> openings;
  return openings;
}
}  // namespace

TKVArchOpening::TKVArchOpening(const EntRecord* e, int32_t kind) : TKVArch(e, kind) {
  StreamListAdd(streamList, &RecItem);
  points.SetOption2(0);
  LiveOpenings().push_back(this);
}

TKVArchOpening::~TKVArchOpening() {
  std::vector<TKVArchOpening*>& all = LiveOpenings();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

std::vector<TKVArchOpening*> OpeningsOf(TKVAddrSpace* space) {
  std::vector<TKVArchOpening*> out;
  if (!space) return out;
  for (TKVArchOpening* o : LiveOpenings())
    if (o->Drawing() == space) out.push_back(o);
  return out;
}

// Walls, by far the most objects of a plan, are answered without a cast
// through the type information.
TKVArchOpening* OpeningOf(TKVArch* obj) {
  return obj && !obj->IsWall() ? dynamic_cast<TKVArchOpening*>(obj) : nullptr;
}

bool OpeningSpanWidth(const EntRecord& e, double& width) {
  auto* o = dynamic_cast<TKVArchOpening*>(ObjectFromId(EntObjectPart(e.obj).obj));
  point a, b;
  if (!o || !o->SpanEnds(a, b)) return false;
  width = std::sqrt(pnt_distsq(a, b));
  return true;
}

void TKVArchOpening::LoadFromEntity(const EntRecord& e) {
  RecItem.damaged = false;
  TKVArch::LoadFromEntity(e);
  bool damaged = RecItem.damaged;
  for (uint8_t* b : {&Rec.pickSide, &Rec.centred, &Rec.wallHosted, &Rec.cutWalls, &Rec.sillRef}) {
    if (*b > 1) {
      *b = 1;
      damaged = true;
    }
  }
  if (damaged) wrterri(kMsgDatabaseError, false);
}

double TKVArchOpening::ObjBaseZ() {
  const double z = objent_basez(this);
  return Rec.sillRef ? z : z - OpeningHeight();
}

double TKVArchOpening::ObjTopZ() {
  const double z = objent_basez(this);
  return Rec.sillRef ? z + OpeningHeight() : z;
}

void TKVArchOpening::GeneratePlacedOpening(const HostedOpeningBuild& onWall, const OpeningBuild& build) {
  const int32_t n = points.Count();
  if (n < 2) return;
  point p0, p1;
  points.GetPoint(0, p0);
  points.GetPoint(1, p1);
  if (Rec.centred) p0 = point{2 * p0.x - p1.x, 2 * p0.y - p1.y, p0.z};
  // A free opening keeps the level it was placed at, whatever the drawing's
  // base elevation has become since.
  double base = ObjBaseZ();
  WallSegmentLines lines;
  if (CutWalls() && HostLines(lines)) {
    TKVWalls* wall;
    if (FindHostWall(wall)) base = objent_basez(wall);
    if (onWall(lines, p0, p1, base)) {
      const point pts[3] = {lines.lines[1].first, lines.lines[1].second, lines.lines[0].first};
      SetPoints(2, pts, 3);
      return;
    }
  }
  if (n > 2) {
    point p2;
    if (n == 5) {
      points.GetPoint(2, p0);
      points.GetPoint(3, p1);
      points.GetPoint(4, p2);
    } else {
      points.GetPoint(2, p2);
    }
    build(p0, p1, base, p2);
    return;
  }
  EntProps props;
  GetOwnerProps(true, props);
  mat4 id;
  setident(id);
  EmitPlanLine(p0, p1, p0.z, props, EmitTarget{id, &ObjectSink, this});
}

double TKVArchOpening::FixedHalfWidth() {
  const double w = FixedWidth();
  return Rec.centred ? w / 2 : w;
}

bool TKVArchOpening::SpanEnds(point& a, point& b) {
  if (points.Count() < 2) return false;
  points.GetPoint(0, a);
  points.GetPoint(1, b);
  b.z = a.z;
  if (Rec.centred) a = point{2 * a.x - b.x, 2 * a.y - b.y, a.z};
  return true;
}

void TKVArchOpening::ReverseDirection() {
  if (points.Count() < 2) return;
  point a, b;
  points.GetPoint(0, a);
  points.GetPoint(1, b);
  if (Rec.centred) {
    points.SetPoint(1, point{2 * a.x - b.x, 2 * a.y - b.y, b.z});
  } else {
    points.SetPoint(0, b);
    points.SetPoint(1, a);
  }
}

bool TKVArchOpening::FindHostWall(TKVWalls*& wall) {
  wall = nullptr;
  if (points.Count() < 1) return false;
  point p0;
  points.GetPoint(0, p0);
  for (TKVArch* o : ArchObjectsOf(Drawing())) {
    auto* w = dynamic_cast<TKVWalls*>(o);
    if (!w || !SameStamp(w->JoinStamp, JoinStamp)) continue;
    int32_t s;
    if (w->SegmentAt(p0, s, false)) {
      wall = w;
      return true;
    }
  }
  return false;
}

WallSegmentLines TKVArchOpening::OpeningLines(TKVWalls& wall, int32_t segment) {
  point a, b;
  if (!SpanEnds(a, b) || segment < 0 || segment + 1 >= wall.points.Count()) return WallSegmentLines{};
  point wa, wb;
  wall.points.GetPoint(segment, wa);
  wall.points.GetPoint(segment + 1, wb);
  const double da = atan2_snap(b.x - a.x, b.y - a.y);
  const double dw = atan2_snap(wb.x - wa.x, wb.y - wa.y);
  double diff = std::fabs(da - dw);
  if (diff > pi) diff = twopi - diff;
  const bool swapped = diff > 0.017453292519943278;
  WallSegmentLines lines = swapped ? wall.SegmentLines(b, a) : wall.SegmentLines(a, b);
  if (swapped)
    for (int32_t k = 0; k < lines.count; ++k) std::swap(lines.lines[k].first, lines.lines[k].second);
  return lines;
}

WallSegmentLines TKVArchOpening::SpanOnLines(TKVWalls& wall, int32_t segment) {
  WallSegmentLines lines = OpeningLines(wall, segment);
  if (lines.count == 0) return lines;
  point wa, wb;
  wall.points.GetPoint(segment, wa);
  wall.points.GetPoint(segment + 1, wb);
  // The wall's pieces run along the segment: so must the cut.
  for (int32_t k = 0; k < lines.count; ++k) {
    auto& l = lines.lines[k];
    const double along = (l.second.x - l.first.x) * (wb.x - wa.x) + (l.second.y - l.first.y) * (wb.y - wa.y);
    if (along < 0) std::swap(l.first, l.second);
  }
  return lines;
}

bool TKVArchOpening::HostLines(WallSegmentLines& lines) {
  if (Edges.empty()) return false;
  const TArchEdge* own = Edges.front().get();
  for (TArchEdge* f : own->Links) {
    auto* w = f->Owner && f->Owner->IsWall() ? static_cast<TKVWalls*>(f->Owner) : nullptr;
    if (!w) continue;
    lines = OpeningLines(*w, f->Segment);
    return lines.count > 0;
  }
  return false;
}

void TKVArchOpening::WriteBack() {
  if (!Stored()) return;
  if (TKVAddrSpace* space = Drawing()) SaveStream(space);
}

void TKVArchOpening::SetPoints(int32_t first, const point* pts, int32_t count) {
  if (!Stored() || first < 0) return;
  bool changed = false;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t at = first + i;
    if (at > points.Count()) break;
    if (at == points.Count()) {
      TKVEntityObj::AddPoint(pts[i]);
      changed = true;
      continue;
    }
    point old;
    points.GetPoint(at, old);
    if (PlanDist(old, pts[i]) >= 1e-6) {
      points.SetPoint(at, pts[i]);
      changed = true;
    }
  }
  if (changed) WriteBack();
}

void TKVArchOpening::AddPoint(point p) {
  const double zo = GetStyleName() == kPreviewStyleName ? 0.0 : PlacingOffset();
  const int32_t n = points.Count();
  if (n == 0) {
    JoinStamp = TTimeStamp{0, 0};
  } else {
    point p0;
    points.GetPoint(0, p0);
    p.z = p0.z;
  }
  const point c = p;
  TKVAddrSpace* space = Drawing() ? Drawing() : ActiveAddrSpace();
  if (JoinsWalls()) {
    if (n == 0) {
      double best = SavevarPickBoxHalfSize() * pixsize();
      bool placed = false;

      for (TKVArch* o : ArchObjectsOf(space)) {
        auto* w = dynamic_cast<TKVWalls*>(o);
        if (!w || !LayerSearched(*w, space)) continue;
        const double wz = objent_basez(w);
        if (PlacedBySill() ? w->Height() < zo : SavevarZBase() < wz) continue;
        const double width = w->OverallWidth();
        for (const auto& e : w->Edges) {
          const point q = ProjectOn(c, e->StartPt, e->EndPt);
          if (!(PlanDist(c, q) < best + width) || !PointOnEdge(e->StartPt, e->EndPt, q, 1e-6)) continue;
          const WallSegmentLines lines = w->SegmentLines(*e);
          for (int32_t k = 0; k < lines.count; ++k) {
            const auto& l = lines.lines[k];
            const point r = ProjectOn(c, l.first, l.second);
            const double d = PlanDist(c, r);
            if (d < best && PntPosOnSeg(l.first, l.second, r, 1e-6) >= 0) {
              best = d;
              p = point{q.x, q.y, wz + zo};
              JoinStamp = w->JoinStamp;
              placed = true;
            }
          }
        }
        if (best == 0.0) break;
      }
      if (!placed) p.z = SavevarZBase() + zo;
      TKVEntityObj::AddPoint(p);
      SetAllZ(points, p.z);
      return;
    }
    if (n == 1) {
      point p0;
      points.GetPoint(0, p0);
      for (TKVArch* o : ArchObjectsOf(space)) {
        auto* w = dynamic_cast<TKVWalls*>(o);
        int32_t s;
        if (!w || !SameStamp(w->JoinStamp, JoinStamp) || !w->SegmentAt(p0, s, false)) continue;
        point a, b;
        w->points.GetPoint(s, a);
        w->points.GetPoint(s + 1, b);
        point i;
        p = intr_lines_tol(p0, c, a, b, i, 1e-24) ? ProjectOn(c, a, b) : c;
        if (samepnt2(p, p0, 1e-6)) {
          point other;
          if (samepnt2(p0, a, 1e-6) && s > 1 && w->points.GetPoint(s - 1, other))
            p = ProjectOn(c, a, other);
          else if (samepnt2(p0, b, 1e-6) && s < w->points.Count() - 2 && w->points.GetPoint(s + 2, other))
            p = ProjectOn(c, b, other);
        }
        if (HasFixedWidth()) {
          const double fw = FixedHalfWidth();
          p = pnt_distsq(p, p0) < 1e-6 ? Towards(p0, point{p0.x + a.x - b.x, p0.y + a.y - b.y, p0.z}, fw)
                                       : Towards(p0, p, fw);
        }
        p.z = p0.z;
        TKVEntityObj::AddPoint(p);
        const WallSegmentLines lines = OpeningLines(*w, s);
        TKVEntityObj::AddPoint(lines.lines[1].first);
        TKVEntityObj::AddPoint(lines.lines[1].second);
        TKVEntityObj::AddPoint(lines.lines[0].first);
        SetAllZ(points, p0.z);
        const double d0 = std::sqrt(dis_from_line(lines.lines[0].first, lines.lines[0].second, c));
        const double d1 = std::sqrt(dis_from_line(lines.lines[1].first, lines.lines[1].second, c));
        PickSide() = std::fabs(w->OverallWidth() + d0 - d1) < 1e-6 ? 1 : 0;
        return;
      }
    }
    TKVEntityObj::AddPoint(p);
    return;
  }
  if (n == 1 && HasFixedWidth()) {
    point p0;
    points.GetPoint(0, p0);
    p = Towards(p0, p, FixedHalfWidth());
  }
  if (n == 2) PickSide() = 1;
  p.z = SavevarZBase() + zo;
  TKVEntityObj::AddPoint(p);
  SetAllZ(points, p.z);
}

void TKVArchOpening::Transform(const mat4& m) {
  MoveOpeningPoints(m);
  // A stored opening that moves leaves its old cut and cuts its wall where
  // it now lies; its own lines are built again where it is drawn next, and
  // the walls whose edges changed follow it there.
  if (!Stored() || !JoinsWalls() || mat_isident(m)) return;
  ReleaseEdges(this, false);
  ClearEntities(false, false);
  Associate(true);
  if (Drawing() == ActiveAddrSpace()) RedrawCutWalls();
}

void TKVArchOpening::MoveOpeningPoints(const mat4& m) {
  const int32_t n = points.Count();
  if (n < 3) {
    TKVArch::Transform(m);
  } else {
    point a, b;
    points.GetPoint(0, a);
    points.GetPoint(1, b);
    std::vector<double> dist;
    for (int32_t i = 2; i < n; ++i) {
      point q;
      points.GetPoint(i, q);
      dist.push_back(std::sqrt(dis_from_line(a, b, q)));
    }
    TKVArch::Transform(m);
    points.GetPoint(0, a);
    points.GetPoint(1, b);
    for (int32_t i = 2; i < n; ++i) {
      point q;
      points.GetPoint(i, q);
      const point f = ProjectOn(q, a, b);
      const double d = PlanDist(q, f);
      if (d > 0) points.SetPoint(i, point{f.x + (q.x - f.x) * dist[i - 2] / d, f.y + (q.y - f.y) * dist[i - 2] / d, q.z});
    }
  }
  if (!HasFixedWidth() || points.Count() < 2) return;
  const double w = FixedHalfWidth();
  point a, b;
  points.GetPoint(0, a);
  points.GetPoint(1, b);
  points.SetPoint(1, point{Towards(a, b, w).x, Towards(a, b, w).y, b.z});
  const point nb = Towards(a, b, w);
  for (int32_t i = 2; i < points.Count(); ++i) {
    point q;
    points.GetPoint(i, q);
    const point f = ProjectOn(q, a, nb);
    const double g = PlanDist(f, a);
    if (g > 1e-6 && std::fabs(g - w) > 1e-6) {
      const point target = Towards(a, nb, w);
      points.SetPoint(i, point{q.x + target.x - f.x, q.y + target.y - f.y, q.z});
    }
  }
}

void TKVArchOpening::Rebuild(const EntRecord& e) {
  TKVArch::Rebuild(e);
  if (points.Count() < 2) return;
  if (HasFixedWidth()) {
    point a, b;
    points.GetPoint(0, a);
    points.GetPoint(1, b);
    if (std::fabs(PlanDist(a, b) - FixedHalfWidth()) > 1e-6) {
      mat4 id;
      setident(id);
      Transform(id);
      WriteBack();
    }
  }
  if (!JoinsWalls() || !Stored()) return;
  Associate(true);
  // Undo and Redo write the opening back without drawing the walls it left
  // and the walls it cuts now: they follow it at once, as after the command.
  if (UndoHooks().IsApplying() && Drawing() == ActiveAddrSpace()) RedrawCutWalls();
}

bool TKVArchOpening::Associate(bool fallback) {
  Attached = 0;
  point a, b;
  if (!SpanEnds(a, b)) return false;
  const TTimeStamp start = JoinStamp;
  bool found = TryAttach(false, a, b, start);
  if (!found && fallback && Drawing() == ActiveAddrSpace()) found = TryAttach(true, a, b, start);
  return found;
}

bool TKVArchOpening::TryAttach(bool any, point a, point b, const TTimeStamp& startStamp) {
  TKVAddrSpace* space = Drawing();
  for (TKVArch* o : ArchObjectsOf(space)) {
    auto* w = dynamic_cast<TKVWalls*>(o);
    if (!w || !CanJoin(this, w, any)) continue;
    if (any) {
      const bool onLayer = SavevarLayerSearch() ? lyr_ontest(w->OwnerLayer, space)
                                                : eq_lgl_addr(w->OwnerLayer, SavevarCurrentLayer());
      if (!onLayer) continue;
    }
    for (size_t k = 0; k < w->Edges.size(); ++k) {
      const point es = w->Edges[k]->StartPt, ee = w->Edges[k]->EndPt;
      if (!PointOnEdge(es, ee, a, 1e-6) && !PointOnEdge(es, ee, b, 1e-6)) continue;
      if (!SameStamp(startStamp, w->JoinStamp)) {
        JoinStamp = w->JoinStamp;
        WriteBack();
      }
      ClearNewMarks();
      const point a1 = ProjectOn(a, es, ee), b1 = ProjectOn(b, es, ee);
      AddEdge(this, a1, b1, kEdgeDefaultFlags, kEdgeDefaultFlags, 0);
      Attached = 1;
      for (int32_t seg = 0; seg + 1 < w->points.Count(); ++seg) {
        int32_t i = -1, j = -1;
        for (size_t m = 0; m < w->Edges.size(); ++m) {
          const TArchEdge& e = *w->Edges[m];
          if (e.Segment != seg) continue;
          if (samepnt2(e.StartPt, a1, 1e-6)) i = static_cast<int32_t>(m);
          if (samepnt2(e.EndPt, b1, 1e-6)) j = static_cast<int32_t>(m);
        }
        if (i < 0 || j < 0) continue;
        const int32_t from = i <= j ? i : j + 1, to = i <= j ? j : i - 1;
        bool taken = false;
        for (int32_t m = from; m <= to && !taken; ++m) {
          const TArchEdge& e = *w->Edges[static_cast<size_t>(m)];
          if (e.Bridged()) continue;
          for (TArchEdge* f : e.Links)
            if (f->Bridged() && f->Owner != this && f->Owner) taken = true;
        }
        if (taken) continue;
        for (int32_t m = from; m <= to; ++m) w->Edges[static_cast<size_t>(m)]->SetBridged(true);
        break;
      }
      return true;
    }
  }
  return false;
}

void TKVArchOpening::ReleaseOpening() {
  if (JoinsWalls()) Attached = 0;
}

// ---- what the wall outline asks of the network ------------------------------------------

bool OpeningTrimAt(const TArchEdge& edge, point p, double& jamb, double& jambPlan, double& head) {
  jamb = jambPlan = head = 0;
  for (TArchEdge* f : edge.Links) {
    if (!f->Owner || f->Owner->IsWall() || !f->Touches(p, 1e-6)) continue;
    TKVArchOpening* o = OpeningOf(f->Owner);
    if (!o) continue;
    jamb = o->JambDepth();
    jambPlan = o->JambPlanDepth();
    head = o->HeadDepth();
    return true;
  }
  return false;
}

bool OpeningsBetween(const TArchEdge& edge, std::vector<TKVArchOpening*>& list, bool clearFirst) {
  if (clearFirst) list.clear();
  for (TArchEdge* f : edge.Links) {
    if (!f->Owner || f->Owner->IsWall()) continue;
    TKVArchOpening* o = OpeningOf(f->Owner);
    if (o && f->Touches(edge.StartPt, 1e-6) && f->Touches(edge.EndPt, 1e-6)) list.push_back(o);
  }
  return !list.empty();
}

bool WallOpeningFit(TKVWalls& wall, TKVArchOpening& o, bool force) {
  const bool lenient = Prefs.NewDoorWindowCut;
  if (!force) {
    if (lenient ? wall.Drawing() != o.Drawing() : !SameStamp(wall.JoinStamp, o.JoinStamp)) return false;
  }
  const double wz = objent_basez(&wall), wt = wz + wall.Height();
  const double ob = o.ObjBaseZ(), ot = o.ObjTopZ();
  if (wz - 1e-4 <= ob && ot <= wt + 1e-4) return true;
  const double oz = objent_basez(&o);
  if (o.Rec.sillRef ? (oz - wz >= -1e-6 && oz < wt) : (wz < oz && wt - oz >= -1e-6)) return true;
  if (!lenient) return false;
  if (wz <= ot && wt - ot >= -1e-6) return true;
  return ob <= wz && ot >= wt;
}

// ---- fitting a wall's openings --------------------------------------------------------------

namespace {

// One opening of the wall put back onto the wall's axis at its own width.
void FitOpening(TKVArchOpening& op, EntRecord& e, point wa, point wb, TKVAddrSpace* space) {
  const bool shown = lyr_ontest(e.layer, space);
  if (shown) ent_draw_dl(e, 0, false);
  point p0, p1;
  op.points.GetPoint(0, p0);
  op.points.GetPoint(1, p1);
  const double d = PlanDist(p0, p1);
  // The opening keeps its own elevation: only its plan position follows
  // the wall.
  for (int32_t i = 0; i < op.points.Count(); ++i) {
    point q;
    op.points.GetPoint(i, q);
    const point r = ProjectOn(q, wa, wb);
    op.points.SetPoint(i, point{r.x, r.y, q.z});
  }
  op.points.GetPoint(0, p0);
  op.points.GetPoint(1, p1);
  const point q1 = Towards(p0, p1, d);
  op.points.SetPoint(1, point{q1.x, q1.y, p1.z});
  ent_update(e);
  if (shown) ent_draw_dl(e, 1, false);
}

TKVWalls* FittingWall(const EntRecord& wallRec, point& wa, point& wb) {
  if (wallRec.kind != kEntWall) return nullptr;
  auto* wall = dynamic_cast<TKVWalls*>(ObjectFromId(wallRec.obj.obj));
  if (!wall || wall->points.Count() < 2) return nullptr;
  wall->points.GetPoint(0, wa);
  wall->points.GetPoint(1, wb);
  return wall;
}

}  // namespace

int32_t wall_fitopenings(const EntRecord& wallRec, ModeRecord mode) {
  point wa, wb;
  TKVWalls* wall = FittingWall(wallRec, wa, wb);
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!wall || !space) return 0;
  // Only doors, windows and cut-outs that are in use.
  mode.kindOn = 1;
  for (int32_t k = kEntKindMin; k <= kEntKindMax; ++k) mode.kinds[k - 1] = k >= kEntDoor && k <= kEntCutOut;
  mode_ignore(mode);
  int32_t count = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); ent_get(e, a, false);) {
    ent_next(a, e, mode);
    TKVArchOpening* op = OpeningOf(dynamic_cast<TKVArch*>(ObjectFromId(e.obj.obj)));
    if (!op || !SameStamp(op->JoinStamp, wall->JoinStamp) || op->points.Count() < 2) continue;
    FitOpening(*op, e, wa, wb, space);
    ++count;
  }
  return count;
}

int32_t FitOpeningsToWall(const EntRecord& wallRec) {
  point wa, wb;
  TKVWalls* wall = FittingWall(wallRec, wa, wb);
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!wall || !space) return 0;
  int32_t count = 0;
  for (TKVArch* o : ArchObjectsOf(space)) {
    TKVArchOpening* op = OpeningOf(o);
    if (!op || !SameStamp(op->JoinStamp, wall->JoinStamp) || op->points.Count() < 2) continue;
    EntRecord e;
    if (!ReadEntityRecord(e, op->entAddr, space, false) || e.kind < kEntDoor || e.kind > kEntCutOut) continue;
    FitOpening(*op, e, wa, wb, space);
    ++count;
  }
  return count;
}

void AddOpeningStyleItem(TKVArchOpening& opening, TPropertyItemList* items, int32_t caption) {
  std::vector<std::string> names;
  if (TStyleStringList* list = opening.StyleList())
    for (int32_t i = 0; i < list->Count(); ++i) names.push_back(list->Name(i));
  auto lower = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  std::sort(names.begin(), names.end(),
            [&lower](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
  AddStringListPropItem(items, caption, names, opening.GetStyleName(),
                        [&opening](TPropertyItemList&, int32_t, const std::string& text) {
                          opening.SetStyleName(text);
                          opening.MarkChanged();
                        },
                        1);
}

// ---- what doors and windows share in their geometry ----

std::string OpeningSymbolName(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

bool OpeningSymbolPresent(TKVAddrSpace* space, const std::string& name) {
  if (!space || name.empty()) return false;
  lgl_addr addr = NilAddr();
  sym_findadr(space, OpeningSymbolName(name), addr);
  return !isnil(addr);
}

bool OpeningSymbolBox(TKVAddrSpace* space, const std::string& name, double& sx, double& sy, double& sz) {
  sx = sy = sz = 0;
  SymRec r;
  if (!space || name.empty() || !FindSymbolByName(space, OpeningSymbolName(name), r)) return false;
  const point lo = r.extmin, hi = r.extmax;
  sx = hi.x - lo.x;
  sy = hi.y - lo.y;
  sz = hi.z - lo.z;
  return true;
}

void AddOpeningSymbolFrame(const OpeningSymbolFrame& f, double& width, double& height) {
  if (f.header) height += f.headerThickness;
  if (f.sill) height += f.sillThickness;
  if (f.jambsIn) width += 2 * f.jambThickness;
}

bool OpeningSpanFromPicks(point& p1, point& p2, point p3, double& length, double& thickness, bool& swapped) {
  swapped = false;
  length = std::sqrt(pnt_distsq(p1, p2));
  if (!(length > 1e-10)) return false;
  thickness = std::sqrt(dis_from_line(p1, p2, p3));
  if (!(thickness > 1e-10)) return false;
  if (crossz(p1, p2, p3) < 0) {
    std::swap(p1, p2);
    swapped = true;
  }
  return true;
}

void OpeningBoxPlacement(point p1, point p2, bool bySill, double w, double t, double h, mat4& m, point (&a)[4],
                         point (&b)[4]) {
  setrotate(m, std::atan2(p2.y - p1.y, p2.x - p1.x), 2);
  cattran(m, p1.x, p1.y, bySill ? p1.z : p1.z - h);
  const point lo[4] = {point{0, 0, 0}, point{w, 0, 0}, point{w, t, 0}, point{0, t, 0}};
  for (int i = 0; i < 4; ++i) {
    a[i] = lo[i];
    b[i] = point{lo[i].x, lo[i].y, h};
  }
}

}  // namespace krvn
