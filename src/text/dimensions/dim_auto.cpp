#include "text/dimensions/dim_auto.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "architecture/arch_object.h"
#include "architecture/opening.h"
#include "architecture/wall_edges.h"
#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/dimension_settings.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/object_entities.h"
#include "display/view_routines.h"
#include "geometry/constants.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "text/dimensions/dim_linear.h"

namespace krvn {

namespace {

constexpr int32_t kMsgTooManyPoints = 73;
constexpr int32_t kMsgCollecting = 75;
constexpr int32_t kLevelAuto = 451;
constexpr int32_t kPromptFirst = 1033;
constexpr int32_t kPromptSecond = 1034;
constexpr int32_t kPromptLine = 1036;
constexpr int32_t kPromptLineFixed = 1038;
constexpr int32_t kLabelExit = 233;

double PlanDist(point a, point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The tolerance of every on-line test.
double Tolerance() { return SavevarAutomis() > 0 ? SavevarAutomis() : 0.1; }

// Whether x lies within tol of the segment a-b: its distance to the
// segment's nearest point (an end when it projects outside).
bool NearSegment(point a, point b, point x, double tol) {
  const int32_t pos = PntPosOnSeg(a, b, x, 0);
  point n = x;
  if (pos == 1 || pos == -1) n = a;
  else if (pos == 2 || pos == -2) n = b;
  else project(a, b, n);
  return PlanDist(x, n) <= tol;
}

// The collection of one run: the list, its count and the point markers the
// points-only pass reads back (the markers found and those made for the
// middles of openings).
struct Collector {
  point p1, p2;
  double tol;
  point* list;
  int32_t count = 0;
  bool full = false;
  std::vector<point> markers;

  bool Add(point x) {
    if (full) return false;
    if (!std::isfinite(x.x) || !std::isfinite(x.y)) return true;
    if (count + 1 > kDimAutoMaxPoints) {
      wrterri(kMsgTooManyPoints, true);
      full = true;
      return false;
    }
    list[count++] = point{x.x, x.y, PlanDist(x, p1)};
    return true;
  }

  // An entity end near the crossing whose foot lies on the measuring
  // segment stands for the crossing: x becomes that foot.
  bool EndRule(point e1, point e2, point& x) const {
    point f1 = e1, f2 = e2;
    project(p1, p2, f1);
    project(p1, p2, f2);
    const double d1 = PlanDist(e1, f1), d2 = PlanDist(e2, f2);
    auto end = [&](point e, point f) {
      if (PlanDist(e, x) > tol || !NearSegment(p1, p2, f, tol)) return false;
      x = f;
      return true;
    };
    if (d1 < d2) return end(e1, f1);
    if (d2 < d1) return end(e2, f2);
    return end(e1, f1) || end(e2, f2);
  }

  // A straight piece e1-e2 of a line or wall.
  void Segment(point e1, point e2) {
    point x;
    if (!intr_lines(e1, e2, p1, p2, x)) return;
    if (lines_parallel(e1, e2, p1, p2, fuzz * fuzz)) return;
    if (NearSegment(p1, p2, x, tol) && NearSegment(e1, e2, x, tol)) {
      Add(x);
      return;
    }
    if (EndRule(e1, e2, x)) Add(x);
  }

  void Opening(point e0, point e1) {
    if (!NearSegment(p1, p2, e0, tol) || !NearSegment(p1, p2, e1, tol)) return;
    if (count + 2 > kDimAutoMaxPoints) {
      wrterri(kMsgTooManyPoints, true);
      full = true;
      return;
    }
    if (SavevarDimAutoOpeningEnds()) {
      Add(e0);
      Add(e1);
    }
    if (!SavevarDmnopts() && count + 1 <= kDimAutoMaxPoints) {
      const point m{(e0.x + e1.x) / 2, (e0.y + e1.y) / 2, SavevarZBase()};
      Add(m);
      markers.push_back(m);
    }
  }

  void Entity(const EntRecord& e) {
    switch (e.kind) {
      case kEntLine:
      case kEntLine3D: {
        const EntLine l = e.line;
        Segment(l.p1, l.p2);
        break;
      }
      case kEntPoint: {
        if (SavevarDmnopts()) break;
        const EntMarker m = e.marker;
        if (NearSegment(p1, p2, m.p1, tol) && Add(m.p1)) markers.push_back(m.p1);
        break;
      }
      case kEntWall: {
        auto* wall = dynamic_cast<TKVArch*>(ObjectFromId(EntObjectPart(e.obj).obj));
        point w0, w1;
        if (!wall || wall->points.Count() < 2 || !wall->points.GetPoint(0, w0) || !wall->points.GetPoint(1, w1))
          break;
        Segment(w0, w1);
        break;
      }
      case kEntDoor:
      case kEntWindow: {
        auto* opening = dynamic_cast<TKVArchOpening*>(ObjectFromId(EntObjectPart(e.obj).obj));
        point e0, e1;
        // The span's ends: a centred opening's first point is its middle.
        if (opening && opening->SpanEnds(e0, e1)) Opening(e0, e1);
        break;
      }
      default: break;
    }
  }
};

}  // namespace

void DimAutoSortMerge(point* list, int32_t& count) {
  if (!list || count < 2) return;
  // Neighbours out of order swap; equal distances keep their order, so of
  // equally distant points the one collected last ends up last. A list of n
  // entries is in order after at most n passes.
  for (int32_t pass = 0; pass < count; ++pass) {
    bool swapped = false;
    for (int32_t i = 0; i + 1 < count; ++i) {
      if (list[i].z > list[i + 1].z) {
        std::swap(list[i], list[i + 1]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
  // Of a run of coincident points the last survives; each step either
  // removes one entry or moves on, so the walk ends.
  const double tol = SvPointTolerance();
  int32_t i = 0;
  while (i + 1 < count) {
    if (std::fabs(list[i].x - list[i + 1].x) <= tol && std::fabs(list[i].y - list[i + 1].y) <= tol) {
      for (int32_t j = i; j + 1 < count; ++j) list[j] = list[j + 1];
      --count;
    } else {
      ++i;
    }
  }
}

bool DimAutoCollect(point p1, point p2, point* list, int32_t& count) {
  count = 0;
  if (!list) return false;
  Collector c;
  c.p1 = p1;
  c.p2 = p2;
  c.tol = Tolerance();
  c.list = list;
  ModeRecord m;
  mode_init(m);
  if (SavevarAutolyr()) mode_lyr(m, kWalkLayersOn);
  lgl_addr addr;
  EntRecord e;
  for (ent_first(addr, m); !c.full && ent_get(e, addr, false);) {
    ent_next(addr, e, m);
    if (e.pen == 1 && !SavevarSnapHatchLines()) continue;
    c.Entity(e);
  }
  count = c.count;
  const bool found = count > 0;
  if (found && SavevarPtsonly()) {
    DimAutoSortMerge(list, count);
    const point first = list[0], last = list[count - 1];
    count = 0;
    c.count = 0;
    c.full = false;
    c.Add(first);
    if (count < 2) c.Add(last);
    for (const point& mk : c.markers) {
      if (c.full) break;
      if (NearSegment(p1, p2, mk, c.tol)) c.Add(mk);
    }
    count = c.count;
  }
  return found;
}

namespace {

template <typename R>
R& OwnRecord(void** record) {
  return *static_cast<R*>(*record);
}

point PickedPoint(const PointRequest& p) { return point{p.point[0], p.point[1], p.point[2]}; }

void ExitOnly() {
  Lblsinit();
  Lblseti(20, kLabelExit);
  lblson1();
}

// The dimension line was placed: collect, sort and hand the list over.
void Collect(DimAutoState& r, DimAutoArgs& a, point p3) {
  DimSeries& s = *a.series;
  point line{p3.x, p3.y, SavevarZBase()};
  if (SavevarFixddis()) line = DimFixedDistanceSnap(r.p1, r.p2, line);
  s.linePoint = line;
  a.count = 0;
  wrtmsgi(kMsgCollecting, true);
  bool found = DimAutoCollect(r.p1, r.p2, a.list, a.count);
  if (a.count == 1) {
    a.list[0] = point{r.p1.x, r.p1.y, 0};
    a.list[1] = point{r.p2.x, r.p2.y, PlanDist(r.p1, r.p2)};
    a.count = 2;
    found = true;
  }
  if (a.count < 1) found = false;
  if (found) DimAutoSortMerge(a.list, a.count);
  s.pointsReturned = found ? 1 : 0;
  s.listFlag = found ? 1 : 0;
  if (found) {
    s.listFlag = 0;
    const double minimum = SavevarMindimm();
    int32_t i = 2;
    while (i < a.count && PlanDist(a.list[i - 1], a.list[0]) < minimum) ++i;
    a.index = std::min(i, a.count);
    s.kind = kDimSeriesSingle;
    const point far = a.list[a.index - 1], near = a.list[0];
    s.direction = atan2_snap(near.x - far.x, near.y - far.y);
    s.listLast = a.list[a.count - 1];
  }
  a.found = found ? 1 : 0;
}

}  // namespace

int32_t DimAutoPointsMenu(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DimAutoState));
    return kResultDone;
  }
  DimAutoState& r = OwnRecord<DimAutoState>(record);
  auto* a = static_cast<DimAutoArgs*>(args ? *args : nullptr);
  if (!a || !a->series || !a->list) return kResultDone;
  DimSeries& s = *a->series;
  if (action == kActionEnter) {
    r = DimAutoState{};
    r.step = 1;
  } else if (action == kActionCancel) {
    Cursor().rubber_line = 0;
    drag_mode_set(0, 0);
    s.listFlag = 0;
    s.pointsReturned = 0;
    a->found = 0;
    return kResultDone;
  } else {
    const PointRequest& p = r.request;
    const bool exitKey = p.kind == 2 && p.key == kKeyExitCode;
    switch (r.step) {
      case 1:
        if (exitKey) {
          s.listFlag = 0;
          return kResultDone;
        }
        if (p.kind == 0) {
          r.p1 = PickedPoint(p);
          r.step = 2;
        }
        break;
      case 2:
        Cursor().rubber_line = 0;
        drag_mode_set(0, 0);
        if (exitKey) {
          s.listFlag = 0;
          r.step = 1;
        } else if (p.kind == 0) {
          r.p2 = PickedPoint(p);
          r.step = 3;
        }
        break;
      case 3:
        if (r.linePos.result == 0) {
          Collect(r, *a, r.linePos.pick);
          return kResultDone;
        }
        if (r.linePos.result == 2 && r.linePos.key == kKeyExitCode) r.step = 1;
        break;
      default: return kResultDone;
    }
  }
  int32_t next = kResultDone;
  switch (r.step) {
    case 1:
      a->found = 0;
      s.listFlag = 1;
      s.pointsReturned = 0;
      ExitOnly();
      wrtlvli(kLevelAuto);
      wrtmsgi(kPromptFirst, true);
      callGetpoint(0, &r.request, 0, &next);
      return next;
    case 2:
      ExitOnly();
      wrtmsgi(kPromptSecond, true);
      Cursor().ref_point = r.p1;
      if (SavevarAutomis() != 0) drag_mode_set(kDragDimBand, 0);
      else Cursor().rubber_line = 1;
      callGetpoint(0, &r.request, 0, &next);
      return next;
    default:
      ExitOnly();
      wrtmsgi(SavevarFixddis() ? kPromptLineFixed : kPromptLine, true);
      r.picks[0] = point{r.p1.x, r.p1.y, SavevarZBase()};
      r.picks[1] = point{r.p2.x, r.p2.y, SavevarZBase()};
      r.linePos = DimLinePosRequest{};
      r.linePos.points = r.picks;
      MState().next_args = &r.linePos;
      return kMenuDimLinePos;
  }
}

void RegisterDimensionAutoState() { RegisterStateProc(kMenuDimAutoPoints, &DimAutoPointsMenu); }

}  // namespace krvn
