#include "core/math_constants.h"
#include "draw2d/divide.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_commands_settings.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/short_strings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/object_entities.h"
#include "database/poly_vertices.h"
#include "database/undo_buffer.h"
#include "display/entity_pick.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "draw2d/curve_records.h"
#include "draw2d/polyline_pick.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "platform/dialogs.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionDivide = 67;
constexpr int32_t kCaptionIntersect = 69;
constexpr int32_t kLabelCount = 62;
constexpr int32_t kLabelPick = 49;
constexpr int32_t kLabelMeasure = 496;
constexpr int32_t kLabelGolden = 704;
constexpr int32_t kLabelLayerSearch = 15;
constexpr int32_t kMsgCount = 510;
constexpr int32_t kMsgGolden = 1887;
constexpr int32_t kPromptFirst = 511;
constexpr int32_t kPromptSecond = 512;
constexpr int32_t kPromptMeasureEnd = 1753;
constexpr int32_t kPromptPickGolden = 1889;
constexpr int32_t kPromptPick = 1752;
constexpr int32_t kPromptCount = 509;
constexpr int32_t kPromptStep = 1754;
constexpr int32_t kPromptLine1 = 514;
constexpr int32_t kPromptLine2 = 515;
constexpr int32_t kDragMeasure = 51;
// Points are asked in the view as it is shown.
constexpr int32_t kPickModeDivide = 0;

enum : int32_t {
  kDone = 0,
  kFirst = 1,
  kCount = 2,
  kSecond = 3,
  kPickEntity = 4,
  kStep = 5,
};

// One undo step and one group for the points of one division.
class PointGroup {
 public:
  PointGroup() : undo_(GetCurrentUndoBuf()) {
    UndoBeginNested(undo_, token_);
    lyr_endgroup(SavevarCurrentLayer());
  }
  ~PointGroup() {
    lyr_endgroup(SavevarCurrentLayer());
    UndoEndNested(undo_, token_);
    UndoSetStopPoint(undo_);
  }
  PointGroup(const PointGroup&) = delete;
  PointGroup& operator=(const PointGroup&) = delete;

 private:
  TKVUndoBuf* undo_;
  int32_t token_ = 0;
};

bool StorePointAt(double x, double y) {
  EntRecord e;
  EntInitDefault(e, kEntPoint, 0);
  e.marker.p1 = point{x, y, SavevarZBase()};
  return point_store(e);
}

}  // namespace

int32_t div_count() {
  const int64_t n = std::llabs(static_cast<int64_t>(SvDivCount()));
  return static_cast<int32_t>(std::clamp<int64_t>(n, 1, kDivCountMax));
}

bool point_store(EntRecord& e) {
  const EntProps props = StateRec.props;
  if (!ent_add2lyr(e, props, SavevarCurrentLayer())) return false;
  ent_draw_dl(e, 1, true);
  return true;
}

int32_t divide_line(point start, double dx, double dy, bool golden, bool ends) {
  const PointGroup group;
  int32_t stored = 0;
  if (ends) stored += StorePointAt(start.x, start.y);
  if (golden) {
    stored += StorePointAt(start.x + kGoldenSection * dx, start.y + kGoldenSection * dy);
  } else {
    const int32_t n = div_count();
    for (int32_t i = 1; i < n; ++i) {
      if (!StorePointAt(start.x + dx * i / n, start.y + dy * i / n)) break;
      ++stored;
    }
  }
  if (ends) stored += StorePointAt(start.x + dx, start.y + dy);
  return stored;
}

int32_t divide_arc(point centre, bool end_too, bool golden, double radius, double endAngle, double startAngle) {
  if (golden) {
    wrterri(kMsgGoldenOnArc, true);
    return 0;
  }
  const PointGroup group;
  const int32_t n = div_count();
  const double step = (endAngle - startAngle) / n;
  int32_t stored = 0;
  for (int32_t d = 0; d < n; ++d) {
    const double a = startAngle + d * step;
    stored += StorePointAt(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
  }
  if (end_too) stored += StorePointAt(centre.x + radius * std::cos(endAngle), centre.y + radius * std::sin(endAngle));
  return stored;
}

namespace {

// The line from the end nearer p (the second on a tie) to the other.
void DivideSegment(point a, point b, point p, bool golden) {
  const double da = std::hypot(p.x - a.x, p.y - a.y), db = std::hypot(p.x - b.x, p.y - b.y);
  if (da < db) divide_line(a, b.x - a.x, b.y - a.y, golden, false);
  else divide_line(b, a.x - b.x, a.y - b.y, golden, false);
}

bool WallAxis(const EntRecord& e, point& a, point& b) {
  const ObjectId id = e.obj.obj;
  TKVEntityObj* obj = ObjectFromId(id);
  if (!obj) {
    EntRecord loaded = e;
    const lgl_addr at = e.addr;
    if (!ent_get(loaded, at, true)) return false;
    const ObjectId lid = loaded.obj.obj;
    obj = ObjectFromId(lid);
  }
  return obj && obj->points.GetPoint(0, a) && obj->points.GetPoint(1, b);
}

void DividePicked(DivideState& r, point p) {
  ModeRecord m;
  mode_initfilter(m, SavevarLayerSearch(), nullptr);
  for (int32_t k : {kEntLine, kEntArc, kEntCircle, kEntPolyline, kEntWall, kEntDimension}) mode_enttype(m, k);
  EntRecord e;
  if (!ent_pick_near(e, p, m, 0, false)) return;
  const bool golden = r.golden != 0;
  switch (e.kind) {
    case kEntLine: {
      const EntLine l = e.line;
      DivideSegment(l.p1, l.p2, p, golden);
      return;
    }
    case kEntWall: {
      point a{}, b{};
      if (WallAxis(e, a, b)) DivideSegment(a, b, p, golden);
      return;
    }
    case kEntDimension: {
      // The dimension line: where the two definition points meet it.
      std::array<point, 10> pts{};
      txt_box_pts(e, pts, false, false);
      DivideSegment(pts[2], pts[3], p, golden);
      return;
    }
    case kEntArc: {
      const EntCircle c = e.circle;
      divide_arc(c.centre, true, golden, c.radius, c.endang, c.startang);
      return;
    }
    case kEntCircle: {
      const EntCircle c = e.circle;
      const double a = angle(c.centre, p);
      divide_arc(c.centre, false, golden, c.radius, a + 2 * kPi, a);
      return;
    }
    case kEntPolyline: {
      EntRecord voidRec;
      PvertRecord v;
      bool inVoid = false;
      lgl_addr head{};
      if (!pline_pickseg(e, voidRec, p, v, true, inVoid, head)) return;
      if (v.shape == kPvertArc && std::fabs(v.bulge) > 1e-12) {
        point c{};
        double radius = 0, s = 0, en = 0;
        bool ccw = true;
        bulgearc_calc(v.pnt, v.nextPnt, v.bulge, c, radius, s, en, ccw);
        // The arc's angles run counter-clockwise from its start to its end.
        double from = s, to = en;
        if (!ccw) std::swap(from, to);
        while (to <= from) to += 2 * kPi;
        divide_arc(c, true, golden, radius, to, from);
      } else {
        DivideSegment(v.pnt, v.nextPnt, p, golden);
      }
      return;
    }
    default:
      return;
  }
}

void AskCount(DivideState& r, int32_t back) {
  r.returnState = back;
  r.count = SvDivCount();
  r.subState = kCount;
}

void DivideInput(DivideState& r) {
  const PointRequest req = r.request;
  point p{};
  const bool isPoint = req.kind == 0;
  if (isPoint && !RequestPointFinite(req, p)) return;
  switch (r.subState) {
    case kFirst:
      if (isPoint) {
        r.first = p;
        r.subState = kSecond;
      } else if (req.key == kKeyF1 && !r.golden) {
        AskCount(r, kFirst);
      } else if (req.key == kKeyF1 + 2 && !r.measure) {
        r.subState = kPickEntity;
      } else if (req.key == kKeyF1 + 3 && !r.measure && !r.golden) {
        r.measure = 1;
        r.savedGolden = r.golden;
        r.golden = 0;
        r.subState = kStep;
      } else if (req.key == kKeyF1 + 5) {
        r.golden = !r.golden;
      } else if (req.key == kKeyExitCode) {
        if (r.measure) {
          r.golden = r.savedGolden;
          r.measure = 0;
        } else {
          SetSvDivGolden(r.golden != 0);
          r.subState = kDone;
        }
      }
      return;
    case kSecond:
      if (isPoint) {
        double dx = p.x - r.first.x, dy = p.y - r.first.y;
        if (r.measure) {
          const double len = std::hypot(dx, dy);
          const double total = div_count() * r.step;
          if (len > 0) {
            dx = dx / len * total;
            dy = dy / len * total;
          }
        }
        divide_line(r.first, dx, dy, r.golden != 0, r.measure != 0);
        r.subState = kFirst;
      } else if (req.key == kKeyF1) {
        AskCount(r, kSecond);
      } else if (req.key == kKeyExitCode) {
        r.subState = kFirst;
      }
      return;
    case kPickEntity:
      if (isPoint) {
        DividePicked(r, p);
      } else if (req.key == kKeyF1) {
        AskCount(r, kPickEntity);
      } else if (req.key == kKeyExitCode) {
        r.subState = kFirst;
      }
      return;
    default:
      return;
  }
}

void CountMessage(const DivideState& r) {
  std::string text = msg_get(kMsgCount);
  if (r.golden) strcati(text, 255, kMsgGolden);
  else strcat_int(text, 255, div_count());
  wrterr(text, true);
}

int32_t DivideShow(DivideState& r) {
  int32_t next = kResultDone;
  wrtlvli(kCaptionDivide);
  Lblsinit();
  if (!r.golden) Lblseti(1, kLabelCount);
  CursorGlobals& g = Cursor();
  switch (r.subState) {
    case kFirst:
      CountMessage(r);
      if (!r.measure) {
        Lblseti(3, kLabelPick);
        if (!r.golden) Lblseti(4, kLabelMeasure);
        lblsetti(6, kLabelGolden, r.golden != 0);
      }
      lblson1();
      wrtmsgi(kPromptFirst, true);
      callGetpoint(kPickModeDivide, &r.request, 0, &next);
      return next;
    case kSecond:
      lblson1();
      g.ref_point = r.first;
      g.rubber_line = 1;
      if (r.measure) {
        drag_mode = -kDragMeasure;
        wrtmsgi(kPromptMeasureEnd, true);
      } else {
        wrtmsgi(kPromptSecond, true);
      }
      callGetpoint(kPickModeDivide, &r.request, 0, &next);
      return next;
    case kPickEntity:
      CountMessage(r);
      lblson1();
      wrtmsgi(r.golden ? kPromptPickGolden : kPromptPick, true);
      callGetpoint(kPickModeDivide, &r.request, 0, &next);
      return next;
    case kCount:
      callGetint(kPromptCount, &r.count, 3, 1, &r.countRequest, &next);
      return next;
    case kStep:
      callGetDis_r(kPromptStep, &r.step, 1, &next, &r.stepRequest);
      return next;
    default:
      return kResultDone;
  }
}

void StopRubber() {
  Cursor().rubber_line = 0;
  if (std::abs(drag_mode) == kDragMeasure) drag_mode = 0;
}

}  // namespace

int32_t divide_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(DivideState);
    return kResultDone;
  }
  auto& r = *static_cast<DivideState*>(*record);
  switch (action) {
    case kActionEnter:
      r.subState = kFirst;
      r.measure = 0;
      r.step = 384.0;
      r.golden = SvDivGolden() ? 1 : 0;
      break;
    case kActionCancel:
      StopRubber();
      SetSvDivGolden(r.golden != 0);
      return kResultDone;
    default:
      StopRubber();
      if (r.subState == kCount) {
        // A count from the keyboard is held to 1..999 like one from a
        // macro or an older drawing.
        const int64_t n = std::llabs(static_cast<int64_t>(r.count));
        SetSvDivCount(static_cast<int32_t>(std::clamp<int64_t>(n, 1, kDivCountMax)));
        r.subState = r.returnState;
      } else if (r.subState == kStep) {
        if (!std::isfinite(r.step)) r.step = 384.0;
        r.subState = kFirst;
      } else {
        DivideInput(r);
      }
      break;
  }
  if (r.subState == kDone) return kResultDone;
  return DivideShow(r);
}

// ---- intersection points ----

namespace {

bool PickLine(IntersectState& r, point p, point out[2]) {
  mode_initfilter(r.mode, SavevarLayerSearch(), nullptr);
  mode_enttype(r.mode, kEntLine);
  mode_enttype(r.mode, kEntWall);
  EntRecord e;
  if (!ent_pick_near(e, p, r.mode, 0, false)) return false;
  ent_draw_dl(e, 0, true);
  ent_draw_dl(e, 1, true);
  if (e.kind == kEntLine) {
    const EntLine l = e.line;
    out[0] = l.p1;
    out[1] = l.p2;
    return true;
  }
  return WallAxis(e, out[0], out[1]);
}

void IntersectInput(IntersectState& r) {
  const PointRequest req = r.request;
  point p{};
  if (req.kind != 0) {
    if (req.key == kKeyExitCode) r.subState = kDone;
    else if (req.key == kKeyF1 + 5) SetSavevarLayerSearch(!SavevarLayerSearch());
    return;
  }
  if (!RequestPointFinite(req, p)) return;
  if (r.subState == 1) {
    if (PickLine(r, p, r.line1)) r.subState = 2;
    return;
  }
  if (!PickLine(r, p, r.line2)) return;
  point x{};
  if (intr_lines_tol(r.line1[0], r.line1[1], r.line2[0], r.line2[1], x, 1e-24)) {
    const PointGroup group;
    StorePointAt(x.x, x.y);
  } else {
    wrterri(kMsgParallelLines, true);
    platform::ShowMessageDialog(msg_get(kMsgParallelLinesBox), platform::kMtInformation, platform::kMbOK);
  }
  r.subState = 1;
}

}  // namespace

int32_t intersect_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(IntersectState);
    return kResultDone;
  }
  auto& r = *static_cast<IntersectState*>(*record);
  switch (action) {
    case kActionEnter: r.subState = 1; break;
    case kActionCancel: return kResultDone;
    default: IntersectInput(r); break;
  }
  if (r.subState == kDone) return kResultDone;
  Lblsinit();
  lblsetti(6, kLabelLayerSearch, SavevarLayerSearch());
  lblson1();
  wrtlvli(kCaptionIntersect);
  wrtmsgi(r.subState == 1 ? kPromptLine1 : kPromptLine2, true);
  int32_t next = kResultWait;
  callGetpoint(0, &r.request, 0, &next);
  return next;
}

void RegisterDivideStates() {
  RegisterStateProc(kMenuDivide, &divide_state);
  RegisterStateProc(kMenuIntersect, &intersect_state);
}

}  // namespace krvn
