#include "core/math_constants.h"
#include "draw2d/polygon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "architecture/wall_input.h"
#include "architecture/walls.h"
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
#include "database/undo_buffer.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "draw2d/arc_setup.h"
#include "draw2d/curve_records.h"
#include "geometry/poly_location.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr int32_t kCaption = 179;
constexpr int32_t kPromptRectFirst = 444;
constexpr int32_t kPromptSides = 473;
constexpr int32_t kPromptFirst = 475;
constexpr int32_t kPromptSecond = 476;
constexpr int32_t kLabelSides = 59;
constexpr int32_t kLabelCentre = 355;
constexpr int32_t kLabelVertex = 598;
constexpr int32_t kLabelDiameter = 599;
constexpr int32_t kLabelInscribed = 600;
constexpr int32_t kLabelRect = 33;
// The inside test of walls needs no finer outline than this.
constexpr int32_t kInsideSidesMax = 512;

enum : int32_t {
  kDone = 0,
  kFirst = 1,
  kRectHandOver = 2,
  kSecond = 3,
  kSidesBack = 4,
  kRectBack = 5,
  kWallSide = 6,
};

// The polygon drawn by the last drag; the drag reads it through this.
const point* polygon_drag_anchor = nullptr;

void Toggle(bool (*get)(), void (*set)(bool), int32_t on, int32_t off) {
  bool v = get();
  msgtoggle(v, on, off);
  set(v);
}

EntRecord Side(point a, point b) {
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  e.line.p1 = point{a.x, a.y, SavevarZBase()};
  e.line.p2 = point{b.x, b.y, SavevarZHeight()};
  return e;
}

EntRecord CentreMark(point c) {
  EntRecord e;
  EntInitDefault(e, kEntPoint, 0);
  e.marker.p1 = point{c.x, c.y, SavevarZBase()};
  return e;
}

bool SmartWallsOn() { return SavevarWallsOn() == 1 && SavevarSmartWalls(); }

}  // namespace

int32_t polygon_sides() {
  const int64_t n = std::llabs(static_cast<int64_t>(SavevarPolySides()));
  return static_cast<int32_t>(std::min<int64_t>(n, kPolygonSidesMax));
}

std::vector<point> polygon_vertices(point p1, point p2, int32_t n, point& centre) {
  std::vector<point> v;
  if (n < 1) return v;
  const double step = 2.0 * kPi / n;
  const double dx = p2.x - p1.x, dy = p2.y - p1.y;
  double r = std::sqrt(std::fabs(dx * dx + dy * dy));
  centre = point{p1.x, p1.y, 0.0};
  if (SavevarPolyDiameter()) {
    r /= 2.0;
    centre = point{(p1.x + p2.x) / 2.0, (p1.y + p2.y) / 2.0, 0.0};
  }
  if (!SavevarPolyInscribed()) r /= std::cos(step / 2.0);
  double a = std::atan2(dy, dx);
  if (!SavevarPolyVertex()) a += step / 2.0;
  v.reserve(static_cast<size_t>(n) + 1);
  v.push_back(point{centre.x - r * std::cos(a), centre.y - r * std::sin(a), 0.0});
  for (int32_t i = 1; i <= n; ++i) {
    a += step;
    v.push_back(point{centre.x - r * std::cos(a), centre.y - r * std::sin(a), 0.0});
  }
  return v;
}

void polygon_build(point p1, point p2, bool store, int32_t drawMode) {
  const int32_t n = polygon_sides();
  if (n < 3) return;
  point c{};
  const std::vector<point> v = polygon_vertices(p1, p2, n, c);
  const lgl_addr layer = SavevarCurrentLayer();
  TKVUndoBuf* undo = store ? GetCurrentUndoBuf() : nullptr;
  int32_t token = 0;
  if (store) {
    UndoBeginNested(undo, token);
    lyr_endgroup(layer);
  }
  const EntProps props = StateRec.props;
  if (SavevarPolyCentre()) {
    EntRecord e = CentreMark(c);
    if (!store || ent_add2lyr(e, props, layer)) ent_draw_dl(e, drawMode, true);
  }
  EntProps sideProps = props;
  sideProps.pen = (props.pen & ~0xFF) | kPolygonPen;
  for (int32_t i = 1; i <= n; ++i) {
    EntRecord e = Side(v[i - 1], v[i]);
    if (!store || ent_add2lyr(e, sideProps, layer)) ent_draw_dl(e, drawMode, true);
  }
  if (store) {
    lyr_endgroup(layer);
    UndoEndNested(undo, token);
    UndoSetStopPoint(undo);
  }
}

bool polygon_side_inside(point p1, point p2, point test) {
  const int32_t m = std::min(polygon_sides(), kInsideSidesMax);
  if (m < 3) return false;
  point c{};
  std::vector<point> v = polygon_vertices(p1, p2, m, c);
  v.resize(static_cast<size_t>(m));
  return pnt_in_poly(test, v.data(), m, nullptr, nullptr) >= 0;
}

bool polygon_walls_build(point p1, point p2, bool inside) {
  const int32_t n = polygon_sides();
  if (n < 3) return false;
  point c{};
  const std::vector<point> v = polygon_vertices(p1, p2, n, c);
  auto made = TKVWalls::NewObject(nullptr, kEntWall);
  auto* wall = dynamic_cast<TKVWalls*>(made.get());
  if (!wall) return false;
  made.release();
  SmartWallInput s{};
  s.Wall = wall->Id();
  TakeRefLine(s);
  // The polygon runs counter-clockwise: its inside lies left of every side.
  s.DrawnLeft = inside ? 1 : 0;
  s.Flip = s.DrawnLeft ^ (s.RefLineByte == 0 ? 1 : 0);
  EntRecord t;
  EntInitDefault(t, kEntWall, wall->Id());
  s.Template = t;
  const lgl_addr layer = SavevarCurrentLayer();
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  lyr_endgroup(layer);
  if (SavevarPolyCentre()) {
    EntRecord e = CentreMark(c);
    const EntProps props = StateRec.props;
    if (ent_add2lyr(e, props, layer)) ent_draw_dl(e, 1, true);
  }
  bool stored = true;
  const double zb = SavevarZBase(), zh = SavevarZHeight();
  for (int32_t i = 1; i <= n && stored; ++i) {
    wall->points.Clear();
    const point a{v[i - 1].x, v[i - 1].y, zb};
    const point b{v[i].x, v[i].y, zh};
    wall->AddPoint(a);
    wall->AddPoint(b);
    ApplyWallSettings(s);
    point from = a;
    stored = StoreWall(s, from, b);
  }
  lyr_endgroup(layer);
  UndoEndNested(undo, token);
  UndoSetStopPoint(undo);
  FreeWall(s);
  return stored;
}

void polygon_drag(const point& pt, uint8_t /*draw*/) {
  const point* anchor = polygon_drag_anchor;
  const int32_t n = polygon_sides();
  if (!anchor || n <= 2 || !std::isfinite(pt.x) || !std::isfinite(pt.y)) return;
  point c{};
  const std::vector<point> v = polygon_vertices(*anchor, pt, n, c);
  const EntProps props = StateRec.props;
  for (int32_t i = 1; i <= n; ++i) ent_pipe_line(props.color, 1, -1, v[i - 1].x, v[i - 1].y, v[i].x, v[i].y);
}

void polygon_sides_msg() {
  std::string text = msg_get(kMsgPolygonSides);
  strcat_int(text, 255, SavevarPolySides());
  wrterr(text, true);
}

void polygons_key(PolygonsState& r, int32_t fn) {
  const bool rect = SavevarPolyWallstyle();
  switch (fn) {
    case 1:
      if (rect) return;
      r.returnState = r.state;
      r.sidesPrompt = kPromptSides;
      r.state = kSidesBack;
      return;
    case 3: Toggle(&SavevarPolyDrag, &SetSavevarPolyDrag, 1271, 1272); return;
    case 4: Toggle(&SavevarPolyCentre, &SetSavevarPolyCentre, 807, 808); return;
    case 5: if (!rect) Toggle(&SavevarPolyVertex, &SetSavevarPolyVertex, 1263, 1264); return;
    case 6: if (!rect) Toggle(&SavevarPolyDiameter, &SetSavevarPolyDiameter, 1265, 1266); return;
    case 7: if (!rect) Toggle(&SavevarPolyInscribed, &SetSavevarPolyInscribed, 1267, 1268); return;
    default: return;
  }
}

void polygons_labels() {
  Lblsinit();
  if (SavevarPolyWallstyle()) {
    lblsetti(4, kLabelCentre, SavevarPolyCentre());
    lblsetti(10, kLabelRect, true);
  } else {
    Lblseti(1, kLabelSides);
    lblsetti(3, kLabelDragArcs, SavevarPolyDrag());
    lblsetti(4, kLabelCentre, SavevarPolyCentre());
    lblsetti(5, kLabelVertex, SavevarPolyVertex());
    lblsetti(6, kLabelDiameter, SavevarPolyDiameter());
    lblsetti(7, kLabelInscribed, SavevarPolyInscribed());
    lblsetti(10, kLabelRect, false);
  }
  lblson1();
}

namespace {

void StopDrag() {
  drag_mode = 0;
  Cursor().rubber_line = 0;
  polygon_drag_anchor = nullptr;
}

void Continue(PolygonsState& r) {
  const PointRequest req = r.request;
  point p{};
  const bool isPoint = req.kind == 0;
  if (isPoint && !RequestPointFinite(req, p)) return;
  const int32_t fn = isPoint ? 0 : req.fnKey;
  switch (r.state) {
    case kFirst:
      if (isPoint) {
        r.first = p;
        r.state = kSecond;
      } else if (fn >= 1 && fn <= 7) {
        polygons_key(r, fn);
      } else if (fn == 10) {
        Toggle(&SavevarPolyWallstyle, &SetSavevarPolyWallstyle, 1336, 1337);
      } else if (fn == 20) {
        r.state = kDone;
      }
      return;
    case kRectHandOver:
      r.state = kRectBack;
      return;
    case kSecond:
      StopDrag();
      if (!isPoint) {
        if (fn == 20) r.state = kFirst;
        else if (fn >= 1 && fn <= 7) polygons_key(r, fn);
        return;
      }
      SetSavevarPolySides(polygon_sides());
      if (polygon_sides() <= 2) {
        wrterri(kMsgTooFewSides, true);
        return;
      }
      // Two points in one place give a polygon of zero-length sides.
      if (samepnt2(p, r.first, kArcTol)) {
        wrterri(kMsgBadArc, true);
        return;
      }
      r.second = p;
      if (SmartWallsOn()) {
        polygon_build(r.first, r.second, false, 1);
        r.state = kWallSide;
      } else {
        polygon_build(r.first, r.second, true, 1);
        r.state = kFirst;
      }
      return;
    case kSidesBack:
      if (r.sidesEntry > 2) {
        SetSavevarPolySides(std::min(r.sidesEntry, kPolygonSidesMax));
        polygon_sides_msg();
        r.state = r.returnState;
      } else {
        wrterri(kMsgTooFewSides, true);
        r.sidesPrompt = -kPromptSides;
      }
      return;
    case kRectBack:
      r.state = SavevarPolyWallstyle() ? kDone : kFirst;
      return;
    case kWallSide:
      if (!isPoint) {
        if (fn == 20) {
          polygon_build(r.first, r.second, false, 0);
          r.state = kFirst;
        } else if (fn >= 1 && fn <= 7) {
          polygons_key(r, fn);
        }
        return;
      }
      SetSavevarPolySides(polygon_sides());
      polygon_build(r.first, r.second, false, 0);
      polygon_walls_build(r.first, r.second, polygon_side_inside(r.first, r.second, p));
      r.state = kFirst;
      return;
    default:
      r.state = kDone;
      return;
  }
}

int32_t Show(PolygonsState& r) {
  int32_t next = kResultDone;
  CursorGlobals& g = Cursor();
  switch (r.state) {
    case kFirst:
      polygons_labels();
      g.rubber_line = 0;
      if (SavevarPolyWallstyle()) {
        wrtmsgi(kPromptRectFirst, true);
        r.state = kRectHandOver;
        callNone(&next);
        return next;
      }
      wrtmsgi(kPromptFirst, true);
      callGetpoint(0, &r.request, 0, &next);
      return next;
    case kSecond:
      g.ref_point = r.first;
      polygons_labels();
      wrtlvli(kCaption);
      wrtmsgi(kPromptSecond, true);
      g.rubber_line = 1;
      if (SavevarPolyDrag()) {
        r.dragAnchor = r.first;
        polygon_drag_anchor = &r.dragAnchor;
        drag_mode = kDragPolygon;
      }
      callGetpoint(0, &r.request, 0, &next);
      return next;
    case kSidesBack:
      r.sidesEntry = polygon_sides();
      callGetint(r.sidesPrompt, &r.sidesEntry, 3, 1, &r.sidesRequest, &next);
      return next;
    case kRectBack:
      callMenu574(&next);
      return next;
    case kWallSide:
      Lblsinit();
      lblson1();
      wrtmsgi(CurrentWallRefLineByte() != 0 ? kMsgSideOfWall : kMsgSideOfWallLine1, true);
      callGetpoint(0, &r.request, 0, &next);
      return next;
    default:
      return kResultDone;
  }
}

}  // namespace

int32_t polygons_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(PolygonsState);
    return kResultDone;
  }
  auto& r = *static_cast<PolygonsState*>(*record);
  switch (action) {
    case kActionEnter:
      if (!SavevarPolyWallstyle()) polygon_sides_msg();
      r.state = kFirst;
      break;
    case kActionCancel:
      StopDrag();
      if (r.state == kWallSide) polygon_build(r.first, r.second, false, 0);
      r.state = kDone;
      break;
    default:
      Continue(r);
      break;
  }
  wrtlvli(kCaption);
  if (r.state == kDone) {
    StopDrag();
    return kResultDone;
  }
  return Show(r);
}

void RegisterPolygonsState() {
  RegisterStateProc(kMenuPolygons, &polygons_state);
  set_drag_routine(kDragPolygon, &polygon_drag);
}

}  // namespace krvn
