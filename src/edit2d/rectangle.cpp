#include "edit2d/rectangle.h"

#include <algorithm>
#include <cmath>

#include "architecture/wall_input.h"
#include "architecture/walls.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "edit2d/edit_common.h"
#include "geometry/poly_location.h"

namespace krvn {

namespace {

constexpr int32_t kCaptionRect = 33;
constexpr int32_t kPromptFirst = 444;
constexpr int32_t kPromptSecond = 445;
constexpr int32_t kPromptSide = 520;
constexpr int32_t kPromptFace = 2437;
constexpr int32_t kLabelCentre = 355;
constexpr int32_t kLabelWallstyle = 33;
constexpr int32_t kLabelRotatedArea = 1232;
constexpr int32_t kMsgCentreOn = 807;
constexpr int32_t kMsgCentreOff = 808;
// The rotated box, drawn plain: a rectangle has no crossing look.
constexpr int32_t kDragRotatedBox = 111;

// Pens of the lines of a wall outline, by line set.
constexpr uint8_t kPenTwoLines = 5;
constexpr uint8_t kPenThreeLines = 36;
constexpr uint8_t kPenFourLines = 63;

constexpr double kTol = 1e-12;

enum : int32_t {
  kStepDone = 0,
  kStepFirst = 1,
  kStepSecond = 2,
  kStepSide = 3,
  kStepFace = 4,
  kStepSmart = 5,
};

bool CrosshairRotated() { return Cursor().snap_rotation.angle != 0.0; }
// The drawing's sel_area_rotated setting turns the rectangle into the
// rotated cross-hair's axes.
bool AreaRotated() { return CrosshairRotated() && SavevarSelAreaRotated(); }

// The unit axes of the rectangle: its first side and its second.
void Axes(const point c[4], point& u, point& v) {
  auto unit = [](point a, point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    return len > 0 ? point{dx / len, dy / len, 0.0} : point{1.0, 0.0, 0.0};
  };
  u = unit(c[0], c[3]);
  v = unit(c[0], c[1]);
}

// The rectangle grown by o on every side (shrunk for o < 0). False when it
// would vanish or turn inside out.
bool Ring(const point c[4], double o, point out[4]) {
  point u, v;
  Axes(c, u, v);
  const double w = std::hypot(c[3].x - c[0].x, c[3].y - c[0].y), h = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
  if (w + 2 * o <= kTol || h + 2 * o <= kTol) return false;
  const double su[4] = {-1, -1, 1, 1}, sv[4] = {-1, 1, 1, -1};
  for (int i = 0; i < 4; ++i)
    out[i] = point{c[i].x + o * (su[i] * u.x + sv[i] * v.x), c[i].y + o * (su[i] * u.y + sv[i] * v.y), 0.0};
  return true;
}

void rect_labels() {
  Lblsinit();
  lblsetti(4, kLabelCentre, SavevarPolyCentre());
  lblsetti(10, kLabelWallstyle, SavevarPolyWallstyle());
  lblson1();
}

void rect_key(int32_t key) {
  if (key != kKeyF1 + 3) return;
  bool on = SavevarPolyCentre();
  msgtoggle(on, kMsgCentreOn, kMsgCentreOff);
  SetSavevarPolyCentre(on);
  rect_labels();
}

// One side drawn or erased as a line in the current properties, not stored.
void rect_preview_side(point a, point b, bool draw) {
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  e.line.p1 = point{a.x, a.y, SavevarZBase()};
  e.line.p2 = point{b.x, b.y, SavevarZHeight()};
  ent_setprops(StateRec.props, e);
  ent_draw_dl(e, draw ? 1 : 0, false);
}

// The four sides drawn or erased without storing them.
void rect_preview(RectState& r, bool draw) {
  if (draw == (r.previewShown != 0)) return;
  for (int i = 0; i < 4; ++i) rect_preview_side(r.corners[i], r.corners[(i + 1) % 4], draw);
  r.previewShown = draw ? 1 : 0;
}

// The wall's widths: t the total, h the half towards the outside of a
// centred wall, by the line set.
void WallWidths(bool outside, double& t, double& h) {
  const int32_t set = SavevarWallLineset();
  if (set == 1 || set == 2) {
    t = SavevarWallWidth();
    h = t / 2.0;
  } else if (set == 3) {
    const double first = SavevarWallBandFirst(), second = SavevarWallBandSecond(), middle = SavevarWallBandMiddle();
    t = first + second + middle;
    h = SavevarWallSide() == 1 ? t / 2.0 : middle / 2.0 + (outside ? second : first);
  } else {
    t = h = 0.0;
  }
}

// The outward offsets of the wall's lines: the two faces, then the centre
// line or the two cavity lines.
struct Offsets {
  double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
};

bool Finite(const Offsets& g) {
  return std::isfinite(g.a) && std::isfinite(g.b) && std::isfinite(g.c) && std::isfinite(g.d);
}

// One ring of four wall lines with the properties given.
bool StoreRing(const point c[4], double o, const EntProps& props, bool& newGroup) {
  point q[4];
  if (!Ring(c, o, q)) return false;
  const EntProps saved = StateRec.props;
  StateRec.props = props;
  bool ok = true;
  for (int i = 0; i < 4 && ok; ++i) {
    ok = rect_line(true, true, newGroup, SavevarCurrentLayer(), q[i], q[(i + 1) % 4]);
    newGroup = false;
  }
  StateRec.props = saved;
  return ok;
}

void StoreWall(const point c[4], bool faceSide, const Offsets& g) {
  const int32_t set = SavevarWallLineset();
  if (set < 1 || set > 3 || !Finite(g)) return;
  // Every ring must fit before any is stored: a wall with a line missing
  // is worse than none.
  const int32_t count = set == 1 ? 2 : set == 2 ? 3 : 4;
  const double offs[4] = {g.a, g.b, g.c, g.d};
  for (int32_t i = 0; i < count; ++i) {
    point q[4];
    if (!Ring(c, offs[i], q)) {
      wrterri(kMsgRectSameCorners, true);
      return;
    }
  }
  EntProps p1 = StateRec.props, p2 = StateRec.props, p3 = StateRec.props;
  p1.winltype = p2.winltype = p3.winltype = 1;
  if (SavevarFaceOverride()) {
    EntProps& f = faceSide ? p1 : p2;
    f.color = SavevarFaceColour();
    f.weight = SavevarFaceWeight();
    f.ltype = SavevarFaceLineType();
  }
  if (set == 2) {
    p3.color = SavevarCentreColour();
    p3.weight = SavevarCentreWeight();
    p3.ltype = SavevarCentreLineType();
    p3.spacing = SvCentreSpacing();
  } else if (set == 3) {
    p3.color = SavevarBandColour();
    p3.weight = SavevarBandWeight();
    p3.ltype = SavevarBandLineType();
    p3.spacing = SvBandSpacing();
  }
  const uint8_t pen = set == 1 ? kPenTwoLines : set == 2 ? kPenThreeLines : kPenFourLines;
  p1.pen = p2.pen = p3.pen = pen;
  bool newGroup = true;
  if (!StoreRing(c, g.a, p1, newGroup) || !StoreRing(c, g.b, p2, newGroup)) return;
  if (set >= 2 && !StoreRing(c, g.c, p3, newGroup)) return;
  if (set == 3) StoreRing(c, g.d, p3, newGroup);
}

// Everything one rectangle stores undoes as one step.
template <typename F>
void AsOneStep(F store) {
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  lyr_endgroup(SavevarCurrentLayer());
  store();
  lyr_endgroup(SavevarCurrentLayer());
  UndoEndNested(undo, token);
  UndoSetStopPoint(undo);
}

int32_t AskPoint(RectState& r, int32_t prompt) {
  int32_t next = kResultDone;
  wrtmsgi(prompt, true);
  callGetpoint(0, &r.request, 0, &next);
  return next;
}

int32_t Show(RectState& r) {
  switch (r.step) {
    case kStepFirst:
      rect_labels();
      Cursor().rubber_box = 0;
      wrtlvli(kCaptionRect);
      return AskPoint(r, kPromptFirst);
    case kStepSecond:
      Lblsinit();
      if (CrosshairRotated()) lblsetti(2, kLabelRotatedArea, SavevarSelAreaRotated());
      lblson1();
      Cursor().ref_point = r.first;
      if (AreaRotated()) {
        drag_mode = kDragRotatedBox;
      } else {
        Cursor().rubber_box = 1;
      }
      return AskPoint(r, kPromptSecond);
    case kStepSide:
      rect_preview(r, true);
      lblsinit1();
      return AskPoint(r, kPromptSide);
    case kStepFace:
      lyr_endgroup(SavevarCurrentLayer());
      rect_preview(r, true);
      lblsinit1();
      return AskPoint(r, SavevarWallSide() == 0 ? kPromptSide : kPromptFace);
    case kStepSmart:
      rect_preview(r, true);
      Lblsinit();
      lblson1();
      return AskPoint(r, CurrentWallRefLineByte() != 0 ? kPromptSide : kPromptFace);
    default:
      rect_preview(r, false);
      Cursor().rubber_box = 0;
      r.step = kStepDone;
      return kResultDone;
  }
}

int32_t FnKey(const PointRequest& p) {
  if (p.key >= kKeyF1 && p.key <= kKeyF10) return p.key - kKeyF1 + 1;
  if (p.key >= kKeyShiftF1 && p.key <= kKeyExitCode) return p.key - kKeyShiftF1 + 11;
  return -1;
}

void OnSecond(RectState& r) {
  const PointRequest& p = r.request;
  Cursor().rubber_box = 0;
  drag_mode = 0;
  if (p.kind != 0) {
    const int32_t k = FnKey(p);
    if (k == 2 && CrosshairRotated()) SetSavevarSelAreaRotated(!SavevarSelAreaRotated());
    else if (k == 20) r.step = kStepFirst;
    else rect_key(p.key);
    return;
  }
  const point q = PickedPoint(p);
  if (!OffsetFinite(q)) return;
  if (!rect_corners(r.first, q, AreaRotated(), r.corners)) {
    wrterri(kMsgRectSameCorners, true);
    return;
  }
  r.second = q;
  if (SavevarWallsOn() != 1) {
    AsOneStep([&] {
      rect_lines(r.corners, true);
      rect_centre_mark(r.corners);
    });
    r.step = kStepFirst;
    return;
  }
  if (SavevarSmartWalls()) {
    rect_preview(r, true);
    r.step = kStepSmart;
    return;
  }
  const int32_t side = SavevarWallSide();
  if (SavevarWallLineset() == 3 || SavevarFaceOverride() || side == 0 || side == 3) {
    r.step = side == 1 || side == 2 ? kStepSide : kStepFace;
    return;
  }
  r.wallOffset = SavevarWallWidth();
  AsOneStep([&] {
    rect_walls(r.corners, false, false);
    rect_centre_mark(r.corners);
  });
  r.step = kStepFirst;
}

void OnSidePoint(RectState& r) {
  const PointRequest& p = r.request;
  rect_preview(r, false);
  if (p.kind != 0) {
    if (FnKey(p) == 20) r.step = kStepFirst;
    else if (r.step == kStepSide) rect_key(p.key);
    return;
  }
  const point q = PickedPoint(p);
  if (!OffsetFinite(q)) return;
  const bool outside = !rect_inside(r.corners, q);
  const bool flip = SavevarFaceOverrideSide() != 0;
  r.outside = outside ? 1 : 0;
  if (r.step == kStepSide) {
    r.wallOffset = outside ? -SavevarWallWidth() : SavevarWallWidth();
    r.side = outside ? !flip : flip;
    AsOneStep([&] {
      rect_walls(r.corners, outside, r.side != 0);
      rect_centre_mark(r.corners);
    });
  } else {
    const int32_t mode = SavevarWallSide();
    const bool inward = (mode == 0 && flip) || (mode == 3 && !flip);
    r.side = outside ? !inward : inward;
    AsOneStep([&] {
      rect_walls_side(r.corners, outside, r.side != 0);
      rect_centre_mark(r.corners);
    });
  }
  r.step = kStepFirst;
}

void OnSmartSidePoint(RectState& r) {
  const PointRequest& p = r.request;
  rect_preview(r, false);
  if (p.kind != 0) {
    if (FnKey(p) == 20) r.step = kStepFirst;
    else rect_key(p.key);
    return;
  }
  const point q = PickedPoint(p);
  if (!OffsetFinite(q)) return;
  const bool inside = rect_inside(r.corners, q);
  AsOneStep([&] {
    rect_smart_walls(r.corners, inside);
    rect_centre_mark(r.corners);
  });
  r.step = kStepFirst;
}

}  // namespace

bool rect_corners(point a, point b, bool rotated, point corners[4]) {
  if (std::fabs(a.x - b.x) <= kTol && std::fabs(a.y - b.y) <= kTol) return false;
  point u{1.0, 0.0, 0.0};
  if (rotated) {
    const point arm = Cursor().cross_hair.arm1;
    const double len = std::hypot(arm.x, arm.y);
    if (len > 0) u = point{arm.x / len, arm.y / len, 0.0};
  }
  const point v{-u.y, u.x, 0.0};
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double along = dx * u.x + dy * u.y, across = dx * v.x + dy * v.y;
  // A rectangle without width or height is no rectangle.
  if (std::fabs(along) <= kTol || std::fabs(across) <= kTol) return false;
  const double lu = std::min(0.0, along), hu = std::max(0.0, along);
  const double lv = std::min(0.0, across), hv = std::max(0.0, across);
  auto at = [&](double s, double t) { return point{a.x + s * u.x + t * v.x, a.y + s * u.y + t * v.y, 0.0}; };
  corners[0] = at(lu, lv);
  corners[1] = at(lu, hv);
  corners[2] = at(hu, hv);
  corners[3] = at(hu, lv);
  return true;
}

bool rect_inside(const point corners[4], point p) { return pnt_in_poly(p, corners, 4, nullptr, nullptr) > 0; }

bool rect_line(bool store, bool wallMark, bool newGroup, lgl_addr layer, point a, point b) {
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  e.line.p1 = point{a.x, a.y, SavevarZBase()};
  e.line.p2 = point{b.x, b.y, SavevarZHeight()};
  if (!store) {
    ent_setprops(StateRec.props, e);
    ent_draw_dl(e, 1, false);
    return false;
  }
  if (!ent_add2lyr(e, StateRec.props, layer)) return false;
  if (SvAutoArticle()) SetEntCurrArticle(e);
  if (wallMark) {
    int32_t n = 0;
    if (newGroup) lyr_nextgroupno(layer, n);
    else lyr_groupno(layer, n);
    SetWallTag(e, kWallTagLine);
    SetWallGroupNo(e, n);
    ent_update(e);
  }
  ent_draw_dl(e, 1, true);
  return true;
}

bool rect_lines(const point corners[4], bool store) {
  for (int i = 0; i < 4; ++i)
    if (!rect_line(store, false, false, SavevarCurrentLayer(), corners[i], corners[(i + 1) % 4]) && store)
      return false;
  return true;
}

void rect_walls(const point corners[4], bool outside, bool faceSide) {
  double t = 0.0, h = 0.0;
  WallWidths(outside, t, h);
  Offsets g;
  g.a = h;
  g.b = h - t;
  const int32_t set = SavevarWallLineset();
  const double second = SavevarWallBandSecond(), middle = SavevarWallBandMiddle();
  if (set == 2) g.c = 0.0;
  if (set == 3) {
    if (outside) {
      g.d = g.a - second;
      g.c = g.d - middle;
    } else {
      g.d = g.b + second;
      g.c = g.d + middle;
    }
  }
  StoreWall(corners, faceSide, g);
}

void rect_walls_side(const point corners[4], bool outside, bool faceSide) {
  double t = 0.0, h = 0.0;
  WallWidths(outside, t, h);
  Offsets g;
  if (outside) {
    g.b = 0.0;
    g.a = t;
  } else {
    g.a = 0.0;
    g.b = -t;
  }
  const int32_t set = SavevarWallLineset();
  const int32_t side = SavevarWallSide();
  const double second = SavevarWallBandSecond(), middle = SavevarWallBandMiddle();
  if (set == 2) g.c = g.a - t / 2.0;
  if (set == 3) {
    if ((outside && side == 0) || (!outside && side == 3)) {
      g.d = g.a - second;
      g.c = g.d - middle;
    } else {
      g.d = g.b + second;
      g.c = g.d + middle;
    }
  }
  StoreWall(corners, faceSide, g);
}

bool rect_smart_walls(const point corners[4], bool inside) {
  auto made = TKVWalls::NewObject(nullptr, kEntWall);
  auto* wall = dynamic_cast<TKVWalls*>(made.get());
  if (!wall) return false;
  made.release();
  SmartWallInput s{};
  s.Wall = wall->Id();
  TakeRefLine(s);
  // The rectangle runs clockwise (rect_corners), so its inside lies on the
  // right of every side: the walls are drawn on the picked side.
  s.DrawnLeft = inside ? 0 : 1;
  s.Flip = s.DrawnLeft ^ (s.RefLineByte == 0 ? 1 : 0);
  EntRecord t;
  EntInitDefault(t, kEntWall, wall->Id());
  s.Template = t;
  bool stored = true;
  for (int i = 0; i < 4 && stored; ++i) {
    wall->points.Clear();
    wall->AddPoint(corners[i]);
    wall->AddPoint(corners[(i + 1) % 4]);
    ApplyWallSettings(s);
    point from = corners[i];
    stored = StoreWall(s, from, corners[(i + 1) % 4]);
  }
  FreeWall(s);
  return stored;
}

void rect_centre_mark(const point corners[4]) {
  if (!SavevarPolyCentre()) return;
  EntRecord e;
  EntInitDefault(e, kEntPoint, 0);
  const point m{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2, SavevarZBase()};
  e.marker.p1 = m;
  e.marker.p2 = point{m.x, m.y, SavevarZHeight()};
  if (ent_add2lyr(e, StateRec.props, SavevarCurrentLayer())) ent_draw_dl(e, 1, true);
}

// ---- menu 574 ----------------------------------------------------------------------------------

int32_t rect_state(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(RectState));
    return kResultDone;
  }
  RectState& r = *static_cast<RectState*>(*record);
  if (action == kActionCancel) {
    rect_preview(r, false);
    Cursor().rubber_box = 0;
    drag_mode = 0;
    r.step = kStepDone;
    return kResultDone;
  }
  if (action == kActionEnter) {
    r.step = kStepFirst;
    return Show(r);
  }
  switch (r.step) {
    case kStepFirst: {
      const PointRequest& p = r.request;
      if (p.kind == 0) {
        const point q = PickedPoint(p);
        if (!OffsetFinite(q)) break;
        r.first = r.anchor = q;
        r.step = kStepSecond;
        break;
      }
      const int32_t k = FnKey(p);
      if (k == 20) {
        r.step = kStepDone;
      } else if (k == 10) {
        SetSavevarPolyWallstyle(!SavevarPolyWallstyle());
        r.step = kStepDone;
      } else {
        rect_key(p.key);
      }
      break;
    }
    case kStepSecond: OnSecond(r); break;
    case kStepSide:
    case kStepFace: OnSidePoint(r); break;
    case kStepSmart: OnSmartSidePoint(r); break;
    default: r.step = kStepDone; break;
  }
  return Show(r);
}

void RegisterRectStates() { RegisterStateProc(kMenuRect, &rect_state); }

}  // namespace krvn
