#include "architecture/walls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "architecture/opening.h"
#include "architecture/wall_edges.h"
#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/db_errors.h"
#include "database/object_lists.h"
#include "database/object_registry.h"
#include "database/stored_entity.h"
#include "database/upcalls.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "geometry/planes.h"
#include "geometry/view_pixel.h"
#include "styles/arch/style_lists.h"

namespace krvn {

namespace {

// The class takes its row in the registry when the library loads, as every
// object class does, so that reading a wall makes a wall whoever reads it.
[[maybe_unused]] const bool kBound = EntClassBind(EntClassRegistry(), "TKVWalls", &TKVWalls::NewObject);

void Offset(point& p, double d, double ang) {
  p.x += d * std::cos(ang);
  p.y += d * std::sin(ang);
}

void OffsetLine(std::pair<point, point>& l, double d, double ang) {
  Offset(l.first, d, ang);
  Offset(l.second, d, ang);
}

double Bulge(const TWallPointDataObject* pd) {
  double b = 0;
  if (pd) std::memcpy(&b, pd->wallData + 8, sizeof b);
  return b;
}

void SetBulge(TWallPointDataObject* pd, double b) {
  if (pd) std::memcpy(pd->wallData + 8, &b, sizeof b);
}

double PickApertureUnits() { return SavevarPickBoxHalfSize() * pixsize(); }

class ArchStyleNames : public ArchHooks {
 public:
  bool StyleName(const EntRecord& e, std::string& name) override {
    if (e.kind != kEntWall && e.kind != kEntDoor && e.kind != kEntWindow) return false;
    auto* w = dynamic_cast<TKVArch*>(ObjectFromId(e.obj.obj));
    if (!w) return false;
    name = w->GetStyleName();
    return true;
  }
  bool OpeningWidth(const EntRecord& e, double& width) override {
    if (e.kind != kEntDoor && e.kind != kEntWindow) return false;
    return OpeningSpanWidth(e, width);
  }
};

ArchStyleNames gHooks;

TKVWalls* WallOf(const EntRecord& e) {
  if (e.kind != kEntWall) return nullptr;
  return dynamic_cast<TKVWalls*>(ObjectFromId(e.obj.obj));
}

bool ExtremeLine(const EntRecord& e, point p, point& a, point& b, bool nearest) {
  a = point{0, 0, 0};
  b = point{0, 0, 0};
  WallSegmentLines lines;
  if (!SegmentZeroLines(e, lines)) return false;
  double best = nearest ? 2147483647.0 : -2147483647.0;
  for (int32_t k = 0; k < lines.count; ++k) {
    const double d = dis_from_line(lines.lines[k].first, lines.lines[k].second, p);
    if (nearest ? d < best : d > best) {
      best = d;
      a = lines.lines[k].first;
      b = lines.lines[k].second;
    }
  }
  return true;
}

}  // namespace

void InstallArchitecture() {
  EntClassBind(EntClassRegistry(), "TKVWalls", &TKVWalls::NewObject);
  SetArchHooks(&gHooks);
}

void TWallRecordItem::WriteToStream(TKVStream& s) const {
  s.WriteInt32(static_cast<int32_t>(sizeof(WallRecord)));
  s.Write(&rec_, sizeof(WallRecord));
}

void TWallRecordItem::ReadFromStream(TKVStream& s) {
  int32_t n;
  if (!s.ReadInt32(n)) return;
  if (n < 0 || n > s.Remaining()) {
    damaged = true;
    s.Skip(s.Remaining());
    return;
  }
  const int32_t k = std::min<int32_t>(n, static_cast<int32_t>(sizeof(WallRecord)));
  s.Read(&rec_, k);
  s.Skip(n - k);
}

TKVWalls::TKVWalls(const EntRecord* e, int32_t kind) : TKVArch(e, kind) {
  StreamListAdd(streamList, &RecItem);
  StyleName.text = SavevarWallStyle();
  NewTimeStamp(JoinStamp);
}

std::unique_ptr<TKVEntityObj> TKVWalls::NewObject(const EntRecord* e, int32_t kind) {
  return std::make_unique<TKVWalls>(e, kind);
}

void TKVWalls::Rebuild(const EntRecord& e) {
  TKVArch::Rebuild(e);
  UpdateEdges(this, true);
}

void TKVWalls::LoadFromEntity(const EntRecord& e) {
  if (isnil(e.obj.objblob)) {
    TKVArch::LoadFromEntity(e);
    return;
  }
  // Bytes the stream does not hold keep this mark, which tells a record
  // cut short from a stored one.
  Rec.height = std::nan("");
  RecItem.damaged = false;
  TKVArch::LoadFromEntity(e);
  bool damaged = RecItem.damaged;
  if (!std::isfinite(Rec.height)) {
    Rec = WallRecord{0, 0, 0, 0.0};
    damaged = true;
  }
  for (int32_t i = 0; i < points.Count(); ++i) {
    TWallPointDataObject* pd = PointData(i);
    if (pd && !std::isfinite(Bulge(pd))) {
      SetBulge(pd, 0.0);
      damaged = true;
    }
  }
  const int32_t clamped = ClampWallSide(Rec.refLine, LineCount());
  if (clamped != Rec.refLine) {
    Rec.refLine = static_cast<int8_t>(clamped);
    damaged = true;
  }
  if (damaged) wrterri(kMsgDatabaseError, false);
}

TWallStyleObj* TKVWalls::WallStyle() { return dynamic_cast<TWallStyleObj*>(GetStyle()); }

int32_t TKVWalls::LineCount() {
  const TWallStyleObj* s = WallStyle();
  return s ? std::clamp<int32_t>(s->LineCount(), 2, 4) : 2;
}

double TKVWalls::OverallWidth() {
  const TWallStyleObj* s = WallStyle();
  return s ? s->TotalOffset() : 0.0;
}

int32_t TKVWalls::RefLine() { return ClampWallSide(Rec.refLine, LineCount()); }

WallSegmentLines TKVWalls::SegmentLines(point a, point b) {
  WallSegmentLines out;
  const TWallStyleObj* style = WallStyle();
  const int32_t n = LineCount();
  out.count = n;
  double ang = atan2_snap(b.x - a.x, b.y - a.y);
  if (ang < 0) ang += twopi;
  const double w = OverallWidth();
  const int32_t r = RefLine();
  const bool flip = Rec.flip != 0;
  const double dir = flip ? 1.0 : -1.0;
  auto offsetOf = [&](int32_t line) {  // line: 1-based style line
    return style && line - 1 < style->LineCount() ? style->LineRec(line - 1).offsetDistance : 0.0;
  };
  std::array<std::pair<point, point>, 4> l{};
  std::array<uint8_t, 4> ids{1, 2, 3, 4};
  l[0] = {a, b};
  bool reverse = false;
  if (r == -1) {
    OffsetLine(l[0], w / 2, flip ? ang - halfpi : ang + halfpi);
  } else {
    reverse = flip;
    if (r == 0)
      OffsetLine(l[0], w, ang - dir * halfpi);
    else
      for (int32_t k = 1; k <= r; ++k) OffsetLine(l[0], offsetOf(k + 1), ang - dir * halfpi);
  }
  for (int32_t k = 1; k < n; ++k) {
    l[k] = l[k - 1];
    OffsetLine(l[k], offsetOf(k + 1), ang + dir * halfpi);
  }
  if (reverse) {
    std::reverse(l.begin(), l.begin() + n);
    std::reverse(ids.begin(), ids.begin() + n);
  }
  if (n > 2) {
    const auto last = l[n - 1];
    const uint8_t lastId = ids[n - 1];
    for (int32_t k = n - 1; k > 1; --k) {
      l[k] = l[k - 1];
      ids[k] = ids[k - 1];
    }
    l[1] = last;
    ids[1] = lastId;
  }
  if (ids[0] != 1) {
    std::swap(l[0], l[1]);
    std::swap(ids[0], ids[1]);
  }
  out.lines = l;
  out.ids = ids;
  return out;
}

bool TKVWalls::SegmentAt(point p, int32_t& segment, bool nearest) {
  segment = -1;
  double best = nearest ? 2147483647.0 : OverallWidth() + PickApertureUnits();
  for (size_t i = 0; i < Edges.size(); ++i) {
    const TArchEdge& e = *Edges[i];
    point q;
    proj_pnt2(p, e.StartPt, e.EndPt, q);
    const int32_t pos = PntPosOnSeg(e.StartPt, e.EndPt, q, 1e-6);
    const double d = std::sqrt(pnt_distsq(p, q));
    bool accept = pos >= 0;
    if (nearest) accept = accept || (pos == -1 && i == 0) || (pos == -2 && i + 1 == Edges.size());
    if (accept && d < best) {
      segment = e.Segment;
      best = d;
    }
  }
  return segment != -1;
}

void TKVWalls::SnapToWalls(point& p, point prev) {
  const point p0 = p;
  double best = PickApertureUnits();
  TKVAddrSpace* space = Drawing();
  if (!space) space = ActiveAddrSpace();
  const lgl_addr current = SavevarCurrentLayer();
  for (TKVArch* obj : ArchObjectsOf(space)) {
    auto* w = dynamic_cast<TKVWalls*>(obj);
    if (!w || w == this || w->OwnerLayer.page != current.page || w->OwnerLayer.offset != current.offset) continue;
    const double width = w->OverallWidth() + best;
    double last = -1;
    for (int32_t k = 0; k + 1 < w->points.Count() && last != 0.0; ++k) {
      point a, b, i;
      w->points.GetPoint(k, a);
      w->points.GetPoint(k + 1, b);
      if (!IntersectEdges(a, b, p0, prev, i) || PntPosOnSeg(a, b, i, 1e-6) < 0) continue;
      const double d = std::sqrt(pnt_distsq(p0, i));
      last = d;
      if (d < best) {
        p = i;
        best = d;
      } else if (d < width) {
        const WallSegmentLines lines = w->SegmentLines(a, b);
        for (int32_t m = 0; m < lines.count; ++m) {
          point j;
          if (!IntersectEdges(lines.lines[m].first, lines.lines[m].second, p0, prev, j)) continue;
          const double dj = std::sqrt(pnt_distsq(p0, j));
          last = dj;
          if (dj < best) {
            best = dj;
            p = i;
          }
        }
      }
    }
  }
  if (std::sqrt(pnt_distsq(p, prev)) < 0.5) p = p0;
}

int32_t TKVWalls::AddPointEx(point p, bool forced, int32_t endCode, bool tee, bool join) {
  if (points.Count() > 0 && !forced) {
    point last;
    points.GetPoint(points.Count() - 1, last);
    SnapToWalls(p, last);
  }
  TKVEntityObj::AddPoint(p);
  const int32_t index = points.Count() - 1;
  if (TWallPointDataObject* pd = PointData(index)) {
    pd->wallData[0] = join ? 1 : 0;
    pd->wallData[1] = tee ? 1 : 0;
    pd->wallData[2] = static_cast<uint8_t>(endCode == 16 || endCode == 32 ? endCode : 8);
  }
  return index;
}

void TKVWalls::SetPointBulge(int32_t index, double bulge) { SetBulge(PointData(index), bulge); }
double TKVWalls::PointBulge(int32_t index) const { return Bulge(PointData(index)); }

void TKVWalls::AddPoint(point p) { AddPointEx(p, true, 8, false, true); }

void TKVWalls::Transform(const mat4& m) {
  TKVArch::Transform(m);
  if (!mat_mirror2d(m)) return;
  Rec.flip = Rec.flip ? 0 : 1;
  Rec.drawnLeft = Rec.drawnLeft ? 0 : 1;
  if (points.Count() == 2)
    if (TWallPointDataObject* pd = PointData(0)) SetBulge(pd, -Bulge(pd));
}

bool WallFirstPoints(const EntRecord& e, point& a, point& b) {
  TKVWalls* w = WallOf(e);
  if (!w || w->points.Count() < 2) return false;
  w->points.GetPoint(0, a);
  w->points.GetPoint(1, b);
  return true;
}

bool SegmentZeroLines(const EntRecord& e, WallSegmentLines& lines) {
  TKVWalls* w = WallOf(e);
  if (!w || w->points.Count() < 2) return false;
  point a, b;
  w->points.GetPoint(0, a);
  w->points.GetPoint(1, b);
  lines = w->SegmentLines(a, b);
  return true;
}

namespace {

// True when a cavity (1 to NLines-1) hatches or fills.
bool AnyCavity(TKVWalls& w, bool hatch, bool fill) {
  TWallStyleObj* style = w.WallStyle();
  if (!style) return false;
  const int32_t n = w.LineCount();
  for (int32_t i = 1; i < n; ++i) {
    const WallLineRecord& c = style->CavityRec(i);
    if ((hatch && c.doHatch) || (fill && c.doFill)) return true;
  }
  return false;
}

}  // namespace

bool WallHasCavityHatchFill(const EntRecord& e, bool hatch, bool check) {
  TKVWalls* w = WallOf(e);
  if (!w) return false;
  if (check) {
    const bool shown = hatch ? !w->NoCavityHatch && SavevarHatchShown() && SavevarWallCavityHatchShown()
                             : !w->NoCavityFill && SavevarFillsShown() && SavevarWallCavityFillShown();
    if (!shown) return false;
  }
  return AnyCavity(*w, hatch, !hatch);
}

bool WallHasCavityPattern(const EntRecord& e) {
  TKVWalls* w = WallOf(e);
  return w && AnyCavity(*w, true, true);
}

bool NearestWallLine(const EntRecord& e, point p, point& a, point& b) { return ExtremeLine(e, p, a, b, true); }
bool FarthestWallLine(const EntRecord& e, point p, point& a, point& b) { return ExtremeLine(e, p, a, b, false); }

}  // namespace krvn
