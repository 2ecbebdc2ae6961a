#include "architecture/door_swing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "architecture/door_swing_edits.h"
#include "architecture/door_swing_settings.h"
#include "architecture/line_wall_cut.h"
#include "architecture/opening_command.h"
#include "architecture/opening_settings.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/text_composers.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "display/redraw.h"

namespace krvn {

namespace {

constexpr int32_t kSwingPen = 4;
constexpr int32_t kOverheadLineType = 3;
constexpr double kOverheadSpacing = 192.0;

constexpr int32_t kCaptionSwing = 66;
constexpr int32_t kCaptionKinds = 965;
constexpr int32_t kCaptionArcs = 973;
constexpr int32_t kMenuCleanup = 584;

enum : int32_t {
  kDoorSwingEnd = 0,
  kDoorSwingFirst = 1,
  kDoorSwingSecond = 2,
  kDoorSwingSide = 3,
  kDoorSwingCut = 4,
  kJambWidth = 5,
  kAngle = 6,
  kThickness = 7,
  kHeight = 8,
  kDoorSwingWallLayer = 9,
  kMarkerFree = 10,
  kMarker = 11,
  kDoorSwingQuestion = 12,
  kDoorSwingCleanup = 13,
  kKinds = 14,
  kArcs = 15,
  kDoorSwingColour = 16,
  kJambDepth = 17,
};

// ---- entities ------------------------------------------------------------------------------

// The entities of the door being drawn, which take its mark when it is done.
std::vector<lgl_addr> doorMade;

double PlanLenDoorSwing(point a, point b) { return std::hypot(b.x - a.x, b.y - a.y); }
point AddDoorSwing(point a, double x, double y) { return point{a.x + x, a.y + y, a.z}; }
point MidDoorSwing(point a, point b) { return point{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }

EntProps SwingPropsDoorSwing(bool swing) {
  EntProps p = StateRec.props;
  if (swing && !SvDoorSwingCurrentColour()) p.color = SvDoorSwingColour();
  return p;
}

// A 2D line from the base to the top height.
bool AddLineDoorSwing(point a, point b, const EntProps& props, double top) {
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  e.line.p1 = point{a.x, a.y, SavevarZBase()};
  e.line.p2 = point{b.x, b.y, top};
  if (!ent_add2lyr(e, props, SavevarCurrentLayer())) return false;
  doorMade.push_back(e.addr);
  ent_draw_dl(e, 1, false);
  return true;
}

bool AddWallLine(point a, point b, const EntProps& props) { return AddLineDoorSwing(a, b, props, SavevarZHeight()); }
bool AddFlatLine(point a, point b, const EntProps& props) { return AddLineDoorSwing(a, b, props, SavevarZBase()); }

// A chain of wall lines through the points, stopping at the first one that
// was not stored.
bool AddChain(std::initializer_list<point> pts, const EntProps& props, bool closed) {
  const point* p = pts.begin();
  const size_t n = pts.size();
  for (size_t i = 0; i + 1 < n; ++i)
    if (!AddWallLine(p[i], p[i + 1], props)) return false;
  if (closed && n > 2) return AddWallLine(p[n - 1], p[0], props);
  return true;
}

bool AddArc(point centre, double r, double from, double to, const EntProps& props) {
  EntRecord e;
  EntInitDefault(e, kEntArc, 0);
  const double z = SavevarZBase();
  e.circle.centre = point{centre.x, centre.y, z};
  e.circle.radius = r;
  e.circle.startang = from;
  e.circle.endang = to;
  e.circle.z1 = z;
  e.circle.z2 = z;
  if (!ent_add2lyr(e, props, SavevarCurrentLayer())) return false;
  doorMade.push_back(e.addr);
  ent_draw_dl(e, 1, false);
  return true;
}

// +1 when c lies on the left of the direction a b.
double SideOfDoorSwing(point a, point b, point c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0 ? 1.0 : -1.0;
}

double NormAngle(double a) {
  a = std::fmod(a, 2 * kPi);
  return a < 0 ? a + 2 * kPi : a;
}

void EndGroup() { lyr_endgroup(SavevarCurrentLayer()); }

}  // namespace

// ---- the drawing routines --------------------------------------------------------------------

void DrawSingleSwing(point a, point b, point c) {
  const double r = PlanLenDoorSwing(a, b), t = SvDoorSwingThickness(), angle = SvDoorSwingAngle();
  const double s = std::atan2(b.y - a.y, b.x - a.x);
  const double sign = SideOfDoorSwing(a, b, c);
  const double o = s + sign * angle;
  EntProps leaf = SwingPropsDoorSwing(false);
  leaf.pen = kSwingPen;
  EntProps swing = SwingPropsDoorSwing(true);
  swing.pen = kSwingPen;
  const double ox = std::cos(o), oy = std::sin(o);
  const double nx = sign * t * std::sin(o), ny = -sign * t * std::cos(o);
  bool ok = true;
  if (angle > 0) {
    const int32_t style = SvDoorSwingArcStyle();
    if (style == 2) {
      const double from = sign > 0 ? s : o, to = sign > 0 ? o : s;
      ok = AddArc(a, r, NormAngle(from), NormAngle(to), swing);
    } else if (style == 1) {
      ok = AddFlatLine(b, AddDoorSwing(a, r * ox + nx, r * oy + ny), swing);
    }
  }
  const point e = AddDoorSwing(a, r * ox, r * oy);
  if (!ok || !AddWallLine(a, e, leaf)) return;
  if (t > 0 && !AddChain({e, AddDoorSwing(e, nx, ny), AddDoorSwing(a, nx, ny), a}, leaf, false)) return;
  if (!SvCutWallWithOpening()) AddWallLine(b, AddDoorSwing(b, sign * t * std::sin(s), -sign * t * std::cos(s)), leaf);
}

void DrawDoubleSwing(point p1, point p2, point p3) {
  const point m = MidDoorSwing(p1, p2);
  DrawSingleSwing(p1, m, p3);
  DrawSingleSwing(p2, m, p3);
}

void DrawBifoldPair(point p1, point p2, point p3) {
  const double q = PlanLenDoorSwing(p1, p2) / 4, t = SvDoorSwingThickness();
  const double a = std::clamp(SvDoorSwingAngle(), 0.0, kPi / 2);
  const double s = std::atan2(p2.y - p1.y, p2.x - p1.x);
  const double sign = SideOfDoorSwing(p1, p2, p3);
  const EntProps props = SwingPropsDoorSwing(false);
  // One panel: q along the direction d from x, t thick on the side the
  // single leaf takes.
  auto panel = [&](point x, double d, double dx, double dy) {
    const point o = AddDoorSwing(x, dx, dy);
    const point e = AddDoorSwing(o, q * std::cos(d), q * std::sin(d));
    const double nx = sign * t * std::sin(d), ny = -sign * t * std::cos(d);
    return AddChain({o, e, AddDoorSwing(e, nx, ny), AddDoorSwing(o, nx, ny)}, props, true);
  };
  const double d1 = s + sign * a, d2 = s - sign * a;
  const point knee = AddDoorSwing(p1, q * std::cos(d1), q * std::sin(d1));
  const point end = AddDoorSwing(knee, q * std::cos(d2), q * std::sin(d2));
  const double mx = p2.x - end.x, my = p2.y - end.y;
  if (!panel(p1, d1, 0, 0) || !panel(knee, d2, 0, 0)) return;
  if (!panel(p1, d1, mx, my)) return;
  panel(knee, d2, mx, my);
}

namespace {

struct CentreLine {
  point m1, m2, c;
  double ux = 1, uy = 0;  // unit from m1 to m2
  double nx = 0, ny = -1; // unit normal on its right
  double f = 0;           // open fraction
};

CentreLine CentreOf(point p1, point p2, point p5, point p4) {
  CentreLine l;
  l.m1 = MidDoorSwing(p1, p4);
  l.m2 = MidDoorSwing(p2, p5);
  l.c = MidDoorSwing(l.m1, l.m2);
  const double len = PlanLenDoorSwing(l.m1, l.m2);
  if (len > 0) {
    l.ux = (l.m2.x - l.m1.x) / len;
    l.uy = (l.m2.y - l.m1.y) / len;
  }
  l.nx = l.uy;
  l.ny = -l.ux;
  l.f = std::clamp(SvDoorSwingAngle(), 0.0, kPi / 2) / (kPi / 2);
  return l;
}

}  // namespace

void DrawBypass(point p1, point p2, point /*s*/, point p5, point p4) {
  const CentreLine l = CentreOf(p1, p2, p5, p4);
  const double t = SvDoorSwingThickness();
  const EntProps props = SwingPropsDoorSwing(false);
  const point c1 = AddDoorSwing(l.c, t * l.ux, t * l.uy);
  if (!AddWallLine(l.m1, c1, props)) return;
  if (t != 0 && !AddChain({c1, AddDoorSwing(c1, t * l.nx, t * l.ny), AddDoorSwing(l.m1, t * l.nx, t * l.ny)}, props, false)) return;
  const point c2 = AddDoorSwing(l.c, -t * l.ux, -t * l.uy);
  const double shift = l.f * PlanLenDoorSwing(l.m1, c2);
  const double sx = -shift * l.ux, sy = -shift * l.uy;
  const point a = AddDoorSwing(l.m2, sx, sy), b = AddDoorSwing(c2, sx, sy);
  if (t == 0) {
    AddWallLine(a, b, props);
    return;
  }
  AddChain({a, b, AddDoorSwing(b, -t * l.nx, -t * l.ny), AddDoorSwing(a, -t * l.nx, -t * l.ny)}, props, true);
}

void DrawPocket(point p1, point p2, point /*s*/, point p5, point p4) {
  const CentreLine l = CentreOf(p1, p2, p5, p4);
  const double t = SvDoorSwingThickness();
  const EntProps props = SwingPropsDoorSwing(false);
  const double across = PlanLenDoorSwing(p1, p4), along = PlanLenDoorSwing(p1, p2);
  const double ax = across > 0 ? (p4.x - p1.x) / across : 0, ay = across > 0 ? (p4.y - p1.y) / across : 0;
  const double wx = along > 0 ? (p2.x - p1.x) / along : 0, wy = along > 0 ? (p2.y - p1.y) / along : 0;
  const double len = PlanLenDoorSwing(l.m1, l.m2), shift = -l.f * along;
  const point a = AddDoorSwing(l.m1, -t / 2 * ax + shift * wx, -t / 2 * ay + shift * wy);
  const point b = AddDoorSwing(a, len * wx, len * wy);
  if (t == 0) {
    AddWallLine(a, b, props);
    return;
  }
  AddChain({a, b, AddDoorSwing(b, t * ax, t * ay), AddDoorSwing(a, t * ax, t * ay)}, props, true);
}

void DrawOverhead(point p1, point p2, point s, point p5, point p4) {
  point a = p1, b = p2;
  if (PlanLenDoorSwing(p4, s) > PlanLenDoorSwing(p1, s)) {
    a = p4;
    b = p5;
  }
  if (SideOfDoorSwing(a, b, s) > 0) std::swap(a, b);
  const double len = PlanLenDoorSwing(a, b);
  if (!(len > 0)) return;
  const double nx = -(b.y - a.y) / len, ny = (b.x - a.x) / len;  // on the left, away from S
  const double t = SvDoorSwingThickness(), h = SvDoorSwingHeight();
  const EntProps props = SwingPropsDoorSwing(false);
  const point at = AddDoorSwing(a, t * nx, t * ny), bt = AddDoorSwing(b, t * nx, t * ny);
  if (!AddChain({a, b, bt, at}, props, true)) return;
  EntProps open = SwingPropsDoorSwing(true);
  open.ltype = kOverheadLineType;
  open.spacing = kOverheadSpacing;
  const point ah = AddDoorSwing(at, h * nx, h * ny), bh = AddDoorSwing(bt, h * nx, h * ny);
  if (AddFlatLine(at, ah, open) && AddFlatLine(bt, bh, open)) AddFlatLine(ah, bh, open);
}

void DrawSwingMarker(point s, point p1, point p2, point p5, point p4) {
  if (!SvOpeningCentrePoint()) return;
  const point m = PlanLenDoorSwing(s, p4) < PlanLenDoorSwing(s, p1) ? MidDoorSwing(p4, p5) : MidDoorSwing(p1, p2);
  EntRecord e;
  EntInitDefault(e, kEntPoint, 0);
  e.marker.p1 = point{m.x, m.y, SavevarZBase()};
  e.marker.p2 = point{e.marker.p1.x, e.marker.p1.y, e.marker.p1.z};
  if (!ent_add2lyr(e, StateRec.props, SavevarCurrentLayer())) return;
  doorMade.push_back(e.addr);
  ent_draw_dl(e, 1, false);
}

void DrawSwingJambs(point& p1, point& p2, point& p4, point& p5, bool pocket) {
  const EntProps props = StateRec.props;
  const double j = SvDoorSwingJambWidth();
  if (!SvDoorSwingJambs() || j == 0) {
    if (!SvCutWallWithOpening()) {
      AddWallLine(p1, p2, props);
      AddWallLine(p4, p5, props);
    }
    return;
  }
  const double d = DoorSwingJambDepthFromWall() ? PlanLenDoorSwing(p1, p4) : DoorSwingJambDepth();
  // Each face pair keeps its middle and lies d apart across the wall.
  const double across = PlanLenDoorSwing(p1, p4);
  const double ax = across > 0 ? (p4.x - p1.x) / across : 0, ay = across > 0 ? (p4.y - p1.y) / across : 0;
  auto spread = [&](point& a, point& b) {
    const point m = MidDoorSwing(a, b);
    a = AddDoorSwing(m, -d / 2 * ax, -d / 2 * ay);
    b = AddDoorSwing(m, d / 2 * ax, d / 2 * ay);
  };
  spread(p1, p4);
  spread(p2, p5);
  const bool flip = SvDoorSwingJambsFlip();
  const double along = PlanLenDoorSwing(p1, p2);
  double ux = along > 0 ? (p2.x - p1.x) / along : 0, uy = along > 0 ? (p2.y - p1.y) / along : 0;
  if (flip) {
    ux = -ux;
    uy = -uy;
  }
  const point j1 = AddDoorSwing(p1, -j * ux, -j * uy), j2 = AddDoorSwing(p4, -j * ux, -j * uy);
  const point j3 = AddDoorSwing(p2, j * ux, j * uy), j4 = AddDoorSwing(p5, j * ux, j * uy);
  AddWallLine(p1, j1, props);
  AddWallLine(p2, j3, props);
  AddWallLine(p4, j2, props);
  AddWallLine(p5, j4, props);
  if (flip) {
    p1 = j1;
    p4 = j2;
    p2 = j3;
    p5 = j4;
  }
  AddWallLine(p2, p5, props);
  if (pocket) {
    // Two stubs towards the wall's middle leave a slot for the leaf.
    const double stub = (PlanLenDoorSwing(j1, j2) - SvDoorSwingThickness() - 16) * 0.5;
    const point a = AddDoorSwing(p1, stub * ax, stub * ay), b = AddDoorSwing(p4, -stub * ax, -stub * ay);
    AddWallLine(p1, a, props);
    AddWallLine(p4, b, props);
    AddWallLine(a, AddDoorSwing(a, -j * ux, -j * uy), props);
    AddWallLine(b, AddDoorSwing(b, -j * ux, -j * uy), props);
  } else {
    AddWallLine(p1, p4, props);
  }
  if (!SvCutWallWithOpening()) {
    AddWallLine(AddDoorSwing(p1, j * ux, j * uy), AddDoorSwing(p2, -j * ux, -j * uy), props);
    AddWallLine(AddDoorSwing(p4, j * ux, j * uy), AddDoorSwing(p5, -j * ux, -j * uy), props);
  }
}

void ShowDoorHeight() {
  std::string text = msg_get(kMsgSwingHeight);
  strcat_dis(text, 255, SvDoorSwingHeight());
  wrterr(text, true);
}

namespace {

// ---- labels ----------------------------------------------------------------------------------

void DoorSwingLabels() {
  Lblsinit();
  lblsetti(1, 223, SvPickOpeningByEdges());
  lblsetti(2, 355, SvOpeningCentrePoint());
  lblsetti(3, 207, SvCutWallWithOpening());
  lblsetti(4, 545, SvDoorSwingWallSearch());
  if (SvDoorSwingWallSearch()) {
    lblsetti(5, 1128, SvOpeningWallLayerSearch());
    if (!SvOpeningWallLayerSearch()) lblsetti(6, 1129, SvOpeningSearchAllLayers());
  }
  lblsetti(7, 206, SvDoorSwingJambs());
  if (SvDoorSwingJambs()) {
    lblsetti(8, 966, SvDoorSwingJambsFlip());
    Lblseti(9, 205);
    lblsetti(10, 981, DoorSwingJambDepthFromWall());
    if (!DoorSwingJambDepthFromWall()) Lblseti(11, 967);
  }
  Lblseti(13, 965);
  Lblseti(14, 60);
  Lblseti(15, 61);
  Lblseti(16, 356);
  Lblseti(17, 973);
  Lblseti(18, 505);
  lblsetti(19, 71, SavevarDoorSwingPickMode());
  lblson1();
}

void DoorSwingKindLabels(const DoorSwingState& s) {
  Lblsinit();
  static constexpr int32_t kKindLabels[6] = {387, 388, 389, 390, 971, 972};
  for (int k = 0; k < 6; ++k) lblsetti(k + 1, kKindLabels[k], s.kinds[k] != 0);
  lblson1();
}

void DoorSwingArcLabels() {
  Lblsinit();
  const int32_t style = SvDoorSwingArcStyle();
  lblsetti(1, 974, style == 0);
  lblsetti(2, 975, style == 1);
  lblsetti(3, 976, style == 2);
  if (style != 0) {
    lblsetti(5, 982, SvDoorSwingCurrentColour());
    if (!SvDoorSwingCurrentColour()) Lblseti(6, 968);
  }
  lblson1();
}

// F1 to F10 are 1 to 10, Shift+F1 to Shift+F10 11 to 20; 0 for other keys.
int32_t KeyIndex(int32_t key) {
  if (key >= kKeyF1 && key < kKeyF1 + 10) return key - kKeyF1 + 1;
  if (key >= kKeyShiftF1 && key < kKeyShiftF1 + 10) return key - kKeyShiftF1 + 11;
  return 0;
}

void SetKind(DoorSwingState& s, int32_t kind) {
  std::memset(s.kinds, 0, sizeof s.kinds);
  s.kinds[std::clamp(kind, 0, 5)] = 1;
  SetSvDoorSwingKind(kind);
}

void ValueInputDoorSwing(DoorSwingState& s, int32_t state) {
  s.returnState = s.state;
  s.state = state;
}

void DrawDoor(DoorSwingState& s, point sp);

// The wall is cut and only the point that tells the door's face is still
// asked: a way out of the command there finishes the door from the swing
// side already given, so that no opening is left bare.
void FinishCutDoor(DoorSwingState& s) {
  if (s.state == kMarker) DrawDoor(s, s.p3);
}

// The keys of the picking states.
void DoorSwingKeys(DoorSwingState& s, int32_t key) {
  if (key == kKeyExitCode) {
    FinishCutDoor(s);
    s.state = s.state == kDoorSwingFirst ? kDoorSwingEnd : kDoorSwingFirst;
    return;
  }
  switch (KeyIndex(key)) {
    case 1: SetSwitchAndReport(!SvPickOpeningByEdges(), &SetSvPickOpeningByEdges, 492, 493); break;
    case 2: SetSwitchAndReport(!SvOpeningCentrePoint(), &SetSvOpeningCentrePoint, 807, 808); break;
    case 3:
      SetSwitchAndReport(!SvCutWallWithOpening(), &SetSvCutWallWithOpening, 488, 489);
      if (SvCutWallWithOpening()) SetSvDoorSwingWallSearch(true);
      break;
    case 4:
      if (SvCutWallWithOpening()) {
        SetSvDoorSwingWallSearch(true);
        wrtmsgi(1231, true);
      } else {
        SetSwitchAndReport(!SvDoorSwingWallSearch(), &SetSvDoorSwingWallSearch, 1145, 1146);
      }
      break;
    case 5:
      if (!SvDoorSwingWallSearch()) break;
      if (WallLayerSearchKey()) ValueInputDoorSwing(s, kDoorSwingWallLayer);
      break;
    case 6:
      if (SvDoorSwingWallSearch() && !SvOpeningWallLayerSearch())
        SetSwitchAndReport(!SvOpeningSearchAllLayers(), &SetSvOpeningSearchAllLayers, 4127, 4128);
      break;
    case 7: SetSwitchAndReport(!SvDoorSwingJambs(), &SetSvDoorSwingJambs, 485, 486); break;
    case 8:
      if (SvDoorSwingJambs()) SetSwitchAndReport(!SvDoorSwingJambsFlip(), &SetSvDoorSwingJambsFlip, 2579, 2580);
      break;
    case 9:
      if (SvDoorSwingJambs()) ValueInputDoorSwing(s, kJambWidth);
      break;
    case 10:
      if (!SvDoorSwingJambs()) break;
      SetDoorSwingJambDepthFromWall(!DoorSwingJambDepthFromWall());
      ReportDepthFromWall(DoorSwingJambDepthFromWall(), DoorSwingJambDepth());
      break;
    case 11:
      if (SvDoorSwingJambs() && !DoorSwingJambDepthFromWall()) ValueInputDoorSwing(s, kJambDepth);
      break;
    case 13: ValueInputDoorSwing(s, kKinds); break;
    case 14: ValueInputDoorSwing(s, kAngle); break;
    case 15: ValueInputDoorSwing(s, kThickness); break;
    case 16: ValueInputDoorSwing(s, kHeight); break;
    case 17: s.state = kArcs; break;
    case 18: ValueInputDoorSwing(s, kDoorSwingCleanup); break;
    case 19:
      SetSavevarDoorSwingPickMode(!SavevarDoorSwingPickMode());
      wrtmsgi(SavevarDoorSwingPickMode() ? 200 : 201, true);
      break;
    default: break;
  }
}

// P4 and P5 on the other face when the wall is not searched: the current
// wall width to the left of the opening.
void OtherFace(DoorSwingState& s) {
  const double len = PlanLenDoorSwing(s.p1, s.p2);
  const double w = SavevarWallWidth();
  const double nx = len > 0 ? -(s.p2.y - s.p1.y) / len : 0, ny = len > 0 ? (s.p2.x - s.p1.x) / len : 0;
  s.p4 = AddDoorSwing(s.p1, w * nx, w * ny);
  s.p5 = AddDoorSwing(s.p2, w * nx, w * ny);
}

void AfterOpening(DoorSwingState& s, int32_t noSearchState) {
  if (SvDoorSwingWallSearch()) {
    s.state = kDoorSwingCut;
  } else {
    OtherFace(s);
    s.state = noSearchState;
  }
}

// One door as one undo step.
void DrawDoor(DoorSwingState& s, point sp) {
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  DrawSwingMarker(sp, s.p1, s.p2, s.p5, s.p4);
  switch (SvDoorSwingKind()) {
    case kSwingSingle: DrawSingleSwing(s.p1, s.p2, s.p3); break;
    case kSwingDouble: DrawDoubleSwing(s.p1, s.p2, s.p3); break;
    case kSwingBifold: DrawBifoldPair(s.p1, s.p2, s.p3); break;
    case kSwingBypass: DrawBypass(s.p1, s.p2, sp, s.p5, s.p4); break;
    case kSwingPocket: DrawPocket(s.p1, s.p2, sp, s.p5, s.p4); break;
    case kSwingOverhead: DrawOverhead(s.p1, s.p2, sp, s.p5, s.p4); break;
    default: break;
  }
  // Each entity of the door carries its mark, so that an edit takes the
  // door as one thing with its opening.
  if (!doorMade.empty()) {
    DoorSwingMark m = s.mark;
    m.version = 1;
    m.id = NewDoorSwingId();
    for (const lgl_addr a : doorMade) {
      EntRecord e;
      AtrRecord r;
      if (ent_get(e, a, false)) ent_putstruct(e, kDoorSwingMarkName, &m, r, true, static_cast<int32_t>(sizeof m));
    }
    doorMade.clear();
  }
  EndGroup();
  UndoEndNested(undo, token);
  UndoSetStopPoint(undo);
}

void OnPointDoorSwing(DoorSwingState& s, point p) {
  switch (s.state) {
    case kDoorSwingFirst:
      doorMade.clear();
      std::memset(&s.mark, 0, sizeof s.mark);
      s.pickByEdges = SvPickOpeningByEdges() ? 1 : 0;
      s.p1 = p;
      s.state = kDoorSwingSecond;
      if (SvDoorSwingWallSearch() && !WallLayerReady()) s.state = kDoorSwingQuestion;
      return;
    case kDoorSwingSecond:
      s.p2 = p;
      if (!s.pickByEdges) s.p1 = point{2 * s.p1.x - p.x, 2 * s.p1.y - p.y, s.p1.z};
      if (SvDoorSwingKind() <= kSwingBifold) {
        s.state = kDoorSwingSide;
        return;
      }
      s.p3 = s.p2;
      AfterOpening(s, kMarkerFree);
      return;
    case kDoorSwingSide:
      s.p3 = p;
      EndGroup();
      AfterOpening(s, kMarker);
      return;
    case kMarkerFree:
    case kMarker:
      DrawDoor(s, p);
      s.state = kDoorSwingFirst;
      return;
    default: return;
  }
}

void SetTop(const DoorSwingState& s, bool running) {
  SetSavevarZHeight(running ? SavevarZBase() + SvDoorSwingHeight() : s.savedTop);
}

void Leave(DoorSwingState& s) {
  SetTop(s, false);
  Cursor().rubber_line = 0;
  s.state = kDoorSwingEnd;
}

int32_t AskPointDoorSwing(DoorSwingState& s) {
  int32_t next = kResultDone;
  callGetpoint(kOpeningPickKeepsView, &s.request, 0, &next);
  return next;
}

int32_t AskDistanceDoorSwing(DoorSwingState& s, int32_t prompt, double value) {
  s.value = value;
  int32_t next = kResultDone;
  callGetDis_r(prompt, &s.value, 1, &next, &s.dis);
  return next;
}

// Serves the state after each action.
int32_t ServeDoorSwing(DoorSwingState& s) {
  for (;;) {
    SetTop(s, s.state != kDoorSwingFirst);
    Cursor().rubber_line = 0;
    switch (s.state) {
      case kDoorSwingFirst: {
        DoorSwingLabels();
        wrtlvli(kCaptionSwing);
        const int32_t kind = SvDoorSwingKind();
        int32_t prompt = 495;
        if (SvPickOpeningByEdges()) prompt = kind == kSwingSingle ? 494 : kind == kSwingPocket ? 2602 : 920;
        wrtmsgi(prompt, true);
        return AskPointDoorSwing(s);
      }
      case kDoorSwingSecond: {
        DoorSwingLabels();
        const int32_t kind = SvDoorSwingKind();
        wrtmsgi(kind == kSwingSingle || kind == kSwingPocket ? 496 : 921, true);
        Cursor().ref_point = s.p1;
        Cursor().rubber_line = 1;
        return AskPointDoorSwing(s);
      }
      case kDoorSwingSide:
        DoorSwingLabels();
        wrtmsgi(497, true);
        return AskPointDoorSwing(s);
      case kDoorSwingCut: {
        s.pocket = SvDoorSwingKind() == kSwingPocket ? 1 : 0;
        if (!RegisteredStateProc(391)) {
          // No wall-cut state to find the wall with: as if no wall was found.
          wrterri(kMsgSwingNoWall, true);
          s.state = kDoorSwingFirst;
          continue;
        }
        s.cutDone = 0;
        const double jamb = SvDoorSwingJambs() ? SvDoorSwingJambWidth() : 0.0;
        int32_t high = 0, low = 0;
        WallCutWidenHalves(jamb, high, low);
        int32_t next = kResultDone;
        menuWallCut(&s.p1, &s.p2, &s.p3, &s.p4, &s.p5, &s.cutBusy, 1, &s.cutDone, jamb != 0 ? 1 : 0, 0, high, low,
                    &s.cut, &next);
        return next;
      }
      case kJambWidth: return AskDistanceDoorSwing(s, 487, SvDoorSwingJambWidth());
      case kAngle: {
        s.value = SvDoorSwingAngle();
        int32_t next = kResultDone;
        callGetang_r(490, &s.value, 1, &next, &s.dis);
        return next;
      }
      case kThickness: return AskDistanceDoorSwing(s, 491, SvDoorSwingThickness());
      case kHeight: return AskDistanceDoorSwing(s, 664, SvDoorSwingHeight());
      case kJambDepth: return AskDistanceDoorSwing(s, 2581, DoorSwingJambDepth());
      case kDoorSwingWallLayer: {
        int32_t next = kResultDone;
        callGetLyr(1233, &s.layerPosition, &s.layerResult, &s.layer, &next);
        return next;
      }
      case kMarkerFree:
      case kMarker:
        Lblsinit();
        lblson1();
        wrtmsgi(506, true);
        return AskPointDoorSwing(s);
      case kDoorSwingQuestion: {
        AskWallLayerQuestion();
        int32_t next = kResultDone;
        callAnswer(0, &s.answer, &next);
        return next;
      }
      case kDoorSwingCleanup: return kMenuCleanup;
      case kKinds:
        DoorSwingKindLabels(s);
        wrtlvli(kCaptionKinds);
        wrtmsgi(2572, true);
        return AskPointDoorSwing(s);
      case kArcs:
        DoorSwingArcLabels();
        wrtlvli(kCaptionArcs);
        wrtmsgi(2574, true);
        return AskPointDoorSwing(s);
      case kDoorSwingColour: {
        s.colour = SvDoorSwingColour();
        int32_t next = kResultDone;
        callGetclr_r(2575, &s.colour, &next, &s.clr);
        return next;
      }
      default:
        Leave(s);
        return kResultDone;
    }
  }
}

bool SaneDoorSwing(double v) { return std::isfinite(v) && std::fabs(v) < 1e12; }

// A request of the state came back.
void OnReturnDoorSwing(DoorSwingState& s) {
  const bool key = s.request.kind != 0;
  switch (s.state) {
    case kDoorSwingFirst:
    case kDoorSwingSecond:
    case kDoorSwingSide:
    case kMarkerFree:
    case kMarker:
      if (key)
        DoorSwingKeys(s, s.request.key);
      else if (!RefusedOutsidePlan())
        OnPointDoorSwing(s, point{s.request.point[0], s.request.point[1], s.request.point[2]});
      return;
    case kDoorSwingCut:
      if (!s.cutDone) {
        wrterri(kMsgSwingNoWall, true);
        s.state = kDoorSwingFirst;
        return;
      }
      // The cut's own lines belong to the wall, not to the door's group.
      stopgroup_all();
      s.mark.cuts = 1;
      s.mark.side = s.p3;
      s.mark.widen = SvDoorSwingJambs() ? SvDoorSwingJambWidth() : 0.0;
      DoorSwingGapOf(s.cut, s.p1, s.p2, s.mark);
      s.mark.cut1 = s.p1;
      s.mark.cut2 = s.p2;
      doorMade.clear();
      DrawSwingJambs(s.p1, s.p2, s.p4, s.p5, s.pocket != 0);
      s.state = kMarker;
      return;
    case kJambWidth:
      if (SaneDoorSwing(s.value)) SetSvDoorSwingJambWidth(std::fabs(s.value));
      s.state = s.returnState;
      return;
    case kAngle:
      if (SaneDoorSwing(s.value)) SetSvDoorSwingAngle(s.value);
      s.state = s.returnState;
      return;
    case kThickness:
      if (SaneDoorSwing(s.value)) SetSvDoorSwingThickness(std::fabs(s.value));
      s.state = s.returnState;
      return;
    case kHeight:
      if (SaneDoorSwing(s.value)) SetSvDoorSwingHeight(s.value);
      ShowDoorHeight();
      s.state = s.returnState;
      return;
    case kJambDepth:
      if (SaneDoorSwing(s.value)) SetDoorSwingJambDepth(std::fabs(s.value));
      s.state = s.returnState;
      return;
    case kDoorSwingWallLayer:
      if (!WallLayerChosen(s.layer)) return;  // asked again
      s.state = s.returnState;
      return;
    case kDoorSwingQuestion:
      ApplyWallLayerAnswer(s.answer.answer != 0);
      s.state = kDoorSwingSecond;
      return;
    case kDoorSwingCleanup: s.state = kDoorSwingFirst; return;
    case kKinds: {
      const int32_t k = key ? KeyIndex(s.request.key) : 0;
      if (key && k >= 1 && k <= 6) {
        SetKind(s, k - 1);
        wrtmsgi(2562 + k - 1, true);
        s.state = kDoorSwingFirst;
      } else if (key && s.request.key == kKeyExitCode) {
        s.state = s.returnState;
      }
      return;
    }
    case kArcs: {
      if (!key) return;
      const int32_t k = KeyIndex(s.request.key);
      if (s.request.key == kKeyExitCode) {
        s.state = kDoorSwingFirst;
      } else if (k >= 1 && k <= 3) {
        SetSvDoorSwingArcStyle(k - 1);
        wrtmsgi(2576 + k - 1, true);
      } else if (k == 5 && SvDoorSwingArcStyle() != 0) {
        SetSvDoorSwingCurrentColour(!SvDoorSwingCurrentColour());
        if (SvDoorSwingCurrentColour())
          wrtmsgi(2605, true);
        else
          wrterr(PaletteColorNameStr(SvDoorSwingColour()), true);
      } else if (k == 6 && SvDoorSwingArcStyle() != 0 && !SvDoorSwingCurrentColour()) {
        s.state = kDoorSwingColour;
      }
      return;
    }
    case kDoorSwingColour:
      if (s.colour >= 1 && s.colour <= 255) SetSvDoorSwingColour(s.colour);
      s.state = kArcs;
      return;
    default: return;
  }
}

}  // namespace

int32_t DoorSwingCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DoorSwingState));
    return kResultDone;
  }
  DoorSwingState& s = *static_cast<DoorSwingState*>(*record);
  if (action == kActionCancel) {
    FinishCutDoor(s);
    Leave(s);
    return kResultDone;
  }
  if (action == kActionEnter) {
    StartInPlan();
    std::memset(&s, 0, sizeof s);
    SetKind(s, std::clamp(SvDoorSwingKind(), 0, 5));
    s.savedTop = SavevarZHeight();
    ShowDoorHeight();
    s.state = kDoorSwingFirst;
    return ServeDoorSwing(s);
  }
  OnReturnDoorSwing(s);
  return ServeDoorSwing(s);
}

void RegisterDoorSwingStates() { RegisterStateProc(kMenuDoorSwing, &DoorSwingCommand); }

}  // namespace krvn
