#include "views3d/polygon_commands.h"

#include <array>
#include <cmath>
#include <cstring>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/shared_ops.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/modelling_settings.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "geometry/intersections.h"
#include "geometry/vectors.h"
#include "text/dimensions/dim_auto.h"
#include "views3d/modelling_common.h"

namespace krvn {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kPickMode = 4;

// Function keys as the labels number them.
constexpr int kF1 = 1, kF2 = 2, kF3 = 3, kF4 = 4, kF5 = 5, kF6 = 6, kF7 = 7, kF8 = 8, kF9 = 9, kF10 = 10;
constexpr int kS1 = 11, kS2 = 12, kS3 = 13, kS4 = 14, kS5 = 15, kS6 = 16, kS7 = 17, kS8 = 18, kS9 = 19, kS10 = 20;

bool Slabs() { return SvPolySlabKind() == 2; }

point RequestPoint(const PointRequest& req) {
  point p;
  std::memcpy(&p, reinterpret_cast<const uint8_t*>(&req) + offsetof(PointRequest, point), sizeof p);
  return p;
}

template <typename R>
R& Own(void** record) {
  return *static_cast<R*>(*record);
}

double Tolerance() { return SvPointTolerance(); }

// ---- placements ------------------------------------------------------------------------------

void SetAllZ(EntRecord& e, double z) {
  for (int32_t i = 0; i < e.poly.nverts; ++i) {
    point p = PolyVert(e, i);
    p.z = z;
    SetPolyVert(e, i, p);
  }
}

void AsPolygon(EntRecord& e) {
  e.kind = kEntPolygon;
  e.poly.isslab = 0;
  SetPolyTop(e, point{0, 0, 0});
  NormaliseFacing(e);
}

double SlabThicknessOfMode() {
  const int32_t mode = SvSlabMode();
  return mode == 1 || mode == 2 ? SvSlabThickness() : SavevarZHeight() - SavevarZBase();
}

void ConvertToModel(EntRecord& e) {
  if (!ParallelViewInput()) return;
  for (int32_t i = 0; i < e.poly.nverts; ++i) SetPolyVert(e, i, ViewToModel(PolyVert(e, i)));
  // A polygon's extrusion point goes along as well: it is the image of the
  // view's origin, as a polygon moved or turned in 3D carries it.
  SetPolyTop(e, ViewToModel(PolyTop(e)));
}

void ShowZeroSlabWarning(bool literal) {
  if (!Slabs()) return;
  if (literal)
    wrterr(kZeroSlabText, true);
  else
    wrterri(kMsgZeroSlab, true);
}

// ---- shared keys -----------------------------------------------------------------------------

// The Z or slab key of the horizontal and rectangle commands; true when
// handled. ask: the value state to enter (0 for none).
bool ZOrSlabKey(int f, int32_t& ask) {
  ask = 0;
  if (Slabs()) {
    if (f >= kF1 && f <= kF3) {
      SetSvSlabMode(f);
      SlabReadout();
      return true;
    }
    if (f == kF4) {
      ask = 177;
      return true;
    }
    return false;
  }
  if (f >= kF1 && f <= kF4) {
    SetSvPolyZMode(f - 1);
    ZModeReadout(f - 1);
    return true;
  }
  if (f == kS4) {
    ask = 188;
    return true;
  }
  if (f == kS5) {
    ask = 195;
    return true;
  }
  if (f == kS6 && !OldPolygonNormals()) {
    SetSvReverseFacing(!SvReverseFacing());
    wrterri(SvReverseFacing() ? -1825 : -1826, true);
    return true;
  }
  return false;
}

void ZOrSlabLabels() {
  if (Slabs()) {
    const int32_t mode = SvSlabMode();
    lblsetti(kF1, -216, mode == 1);
    lblsetti(kF2, -217, mode == 2);
    lblsetti(kF3, -170, mode == 3);
    Lblseti(kF4, -489);
    return;
  }
  const int32_t mode = SvPolyZMode();
  lblsetti(kF1, -107, mode == 0);
  lblsetti(kF2, -109, mode == 1);
  lblsetti(kF3, -113, mode == 2);
  lblsetti(kF4, -108, mode == 3);
  Lblseti(kS4, -110);
  Lblseti(kS5, -114);
  if (!OldPolygonNormals()) lblsetti(kS6, -532, !SvReverseFacing());
}

void ZOrSlabReadout() {
  if (Slabs())
    SlabReadout();
  else
    ZModeReadout(SvPolyZMode());
}

// Asks the value of a prompt: 177 the slab thickness, 188 user Z 1, 195
// user Z 2.
int32_t AskValue(int32_t prompt, double& value, DisRequest& rec) {
  value = prompt == 177 ? SvSlabThickness() : prompt == 188 ? SvSymElevation1() : SvSymElevation2();
  int32_t next = kResultDone;
  callGetDis(prompt, &value, 0, &rec, &next);
  return next;
}

void TakeValue(int32_t prompt, double value) {
  if (!FiniteValue(value)) return;
  if (prompt == 177)
    SetSvSlabThickness(value);
  else if (prompt == 188)
    SetSvSymElevation1(value);
  else
    SetSvSymElevation2(value);
}

// ---- menus 1066, 1067, 1068 ------------------------------------------------------------------

enum PolyMenuState : int32_t { kMenuDone = 0, kMenuKeys = 1, kMenuCommand = 2, kMenuFill = 3 };

int32_t ShowPolyMenu(PolyMenuRecord& r, bool slabs) {
  int32_t next = kResultDone;
  if (r.state == kMenuDone) return kResultDone;
  if (r.state == kMenuFill) {
    TxtScaleLabels(false, true, SavevarPolyFillOn(), SavevarPolyFillOpt());
    callGetesc(0, &r.request, &next);
    return next;
  }
  r.state = kMenuKeys;
  Lblsinit();
  Lblseti(kF1, slabs ? -477 : -476);
  Lblseti(kF2, -269);
  Lblseti(kF3, 33);
  Lblseti(kF4, -70);
  Lblseti(kF5, -57);
  Lblseti(kF6, 152);
  lblsetti(kF7, 1506, SavevarPolyFillOn());
  if (!slabs) {
    Lblseti(kF8, -328);
    Lblseti(kF9, -404);
    Lblseti(kF10, -357);
    Lblseti(kS1, -394);
    Lblseti(kS2, -364);
    Lblseti(kS3, -383);
    Lblseti(kS4, -395);
    Lblseti(kS5, -384);
  }
  Lblseti(kS9, -49);
  Lblseti(kS10, 233);
  lblson1();
  wrtlvli(slabs ? -99 : -40);
  wrtmsgi(slabs ? 593 : 586, true);
  callGetesc(0, &r.request, &next);
  return next;
}

int32_t PolyMenuKey(PolyMenuRecord& r, bool slabs) {
  const int f = FnKeyConv(r.request.KeyCode);
  if (r.state == kMenuFill) {
    bool on = SavevarPolyFillOn();
    bool opt = SavevarPolyFillOpt();
    const int32_t result = TxtScaleKey(f, 5639, 5640, opt, on, true, false, false);
    SetSavevarPolyFillOn(on);
    SetSavevarPolyFillOpt(opt);
    if (result == 1) r.state = kMenuKeys;
    return ShowPolyMenu(r, slabs);
  }
  if (r.state == kMenuCommand) {
    r.state = kMenuKeys;
    return ShowPolyMenu(r, slabs);
  }
  static constexpr std::array<int32_t, 21> kPolyTargets = {0,    1012, 1011, 1010, 1015, 1023, 1052, 0,    1105, 1126, 1120,
                                                           1124, 1121, 1122, 1125, 1123, 0,    0,    0,    1001, 0};
  if (f == kS10) {
    r.state = kMenuDone;
    return kResultDone;
  }
  if (f == kF7) {
    r.state = kMenuFill;
    return ShowPolyMenu(r, slabs);
  }
  int32_t target = f >= 1 && f <= 20 ? kPolyTargets[static_cast<size_t>(f)] : 0;
  if (slabs && f >= kF8 && f <= kS5) target = 0;
  if (target == 0) return ShowPolyMenu(r, slabs);
  r.state = kMenuCommand;
  int32_t next = kResultDone;
  if (target == 1052) {
    menuSub1052(slabs ? 1 : 0, &r.editArg, &next);
    return next;
  }
  SetNextMenu(target, &next);
  return next;
}

int32_t PolyMenuState(int32_t menu, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(PolyMenuRecord);
    return kResultDone;
  }
  auto& r = Own<PolyMenuRecord>(record);
  const bool slabs = menu == kMenuSlabMenu;
  if (action == kActionEnter) {
    SetSvPolySlabKind(slabs ? 2 : 1);
    int32_t start = kMenuKeys;
    if (!slabs && args && *args) std::memcpy(&start, *args, sizeof start);
    r.state = start == kMenuDone ? kMenuDone : kMenuKeys;
    return ShowPolyMenu(r, slabs);
  }
  if (action == kActionCancel) {
    r.state = kMenuDone;
    return kResultDone;
  }
  // A command that returns finds the kind it was started with.
  SetSvPolySlabKind(slabs ? 2 : 1);
  return PolyMenuKey(r, slabs);
}

// Menu 1068: the polygon menu with argument 1.
struct PolyEntryRecord {
  int32_t state;
  int32_t value;
};

int32_t PolyEntryState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(PolyEntryRecord);
    return kResultDone;
  }
  auto& r = Own<PolyEntryRecord>(record);
  if (action != kActionEnter || r.state != 0) return kResultDone;
  r.state = 1;
  r.value = 1;
  int32_t next = kResultDone;
  menu3d1066(1, &r.value, &next);
  return next;
}

// ---- horizontal (1012) -----------------------------------------------------------------------

enum HorizState : int32_t { kHDone = 0, kHPoint = 1, kHView = 2, kHGlobal = 3, kHValue = 4 };

void DrawEdges(const PolyHorizRecord& r, int32_t mode) {
  for (int32_t i = 1; i < r.count; ++i) {
    const point a = PolyVert(r.ent, i - 1);
    const point b = PolyVert(r.ent, i);
    if (!samepnt2(a, b, Tolerance())) ent_draw_line(a, b, mode);
  }
}

// Whether the segment a-b crosses an edge of the vertices first..last - 1
// (edge i runs from vertex i to i + 1).
bool CrossesEdges(const EntRecord& e, point a, point b, int32_t first, int32_t last) {
  for (int32_t i = first; i < last; ++i) {
    point r;
    if (intr_segs(a, b, PolyVert(e, i), PolyVert(e, i + 1), r, 0.0)) return true;
  }
  return false;
}

// The closing edge (last vertex to the first) against every edge that
// touches neither of its ends.
bool ClosingEdgeCrosses(const EntRecord& e, int32_t n) {
  return CrossesEdges(e, PolyVert(e, n - 1), PolyVert(e, 0), 1, n - 2);
}

void ResetHoriz(PolyHorizRecord& r) {
  r.count = 0;
  Cursor().rubber_line = 0;
}

void BuildHoriz(PolyHorizRecord& r) {
  EntRecord& e = r.ent;
  e.poly.nverts = r.count;
  for (int32_t i = 0; i < r.count; ++i) e.poly.edgeflags[i] = 1;
  PlaceHorizontal(e);
  ConvertToModel(e);
  e.poly.closed = 1;
  StoreNew3DOptions opt;
  opt.polygonFill = true;
  StoreNew3D(e, opt);
  // The next polygon starts from a clean record of the current properties.
  EntInitDefault(e, kEntPolygon, 0);
  ResetHoriz(r);
}

int32_t ShowHoriz(PolyHorizRecord& r) {
  int32_t next = kResultDone;
  switch (r.state) {
    case kHPoint: {
      view_mode_set(4);
      DrawEdges(r, 1);
      Lblsinit();
      ZOrSlabLabels();
      if (r.count > 0) Lblseti(kS7, -55);
      if (r.count >= 3) Lblseti(kS8, 231);
      Lblseti(kS9, -49);
      Lblseti(kS10, r.count >= 3 ? 257 : 233);
      lblson1();
      wrtlvli(Slabs() ? -99 : -40);
      PointNumberPrompt(r.count + 1, Slabs() ? PointSeqKind::Slab : PointSeqKind::Polygon);
      if (ZeroThicknessSlab()) ShowZeroSlabWarning(false);
      if (r.count > 0) {
        Cursor().ref_point = PolyVert(r.ent, r.count - 1);
        Cursor().rubber_line = 1;
      } else {
        Cursor().rubber_line = 0;
      }
      callGetpoint(kPickMode, &r.pick, 0, &next);
      return next;
    }
    case kHValue:
      return AskValue(r.saved, r.value, r.dis);
    default:
      Cursor().rubber_line = 0;
      return kResultDone;
  }
}

void TakeHorizPoint(PolyHorizRecord& r, point p) {
  const double tol = Tolerance();
  const int32_t c = r.count + 1;
  EntRecord& e = r.ent;
  if (c >= 2) {
    for (int32_t i = 0; i < c - 1; ++i) {
      if (!samepnt2(p, PolyVert(e, i), tol)) continue;
      if (c == 3 && i == 0) {
        // Closed on the first point after two: no polygon of two vertices
        // is stored; the points are dropped.
        DrawEdges(r, 0);
        ResetHoriz(r);
        wrterri(kMsgClosedOnFirst, true);
        return;
      }
      if (c == 2) break;  // a repeated second point is taken, its edge not drawn
      wrterri(kMsgRepeatedPoint, true);
      return;
    }
  }
  if (c >= 4 && CrossesEdges(e, PolyVert(e, c - 2), p, 0, c - 3)) {
    wrterri(kMsgCrossingEdge, true);
    return;
  }
  SetPolyVert(e, c - 1, p);
  if (c == kPolyMaxVerts) {
    if (ClosingEdgeCrosses(e, c)) {
      wrterri(kMsgCrossingEdge, true);
      return;
    }
    r.count = c;
    BuildHoriz(r);
    wrterri(kMsgPolyFull, true);
    return;
  }
  r.count = c;
  if (c >= 2 && !samepnt2(PolyVert(e, c - 2), p, tol)) ent_draw_line(PolyVert(e, c - 2), p, 1);
}

void FinishHoriz(PolyHorizRecord& r, bool& leave) {
  leave = false;
  if (r.count == 0) {
    leave = true;
    return;
  }
  if (r.count < 3) {
    DrawEdges(r, 0);
    ResetHoriz(r);
    return;
  }
  if (r.count == 3 || !ClosingEdgeCrosses(r.ent, r.count)) {
    BuildHoriz(r);
    return;
  }
  wrterri(kMsgCrossingEdge, true);
}

int32_t HorizKey(PolyHorizRecord& r, int32_t key) {
  const int f = FnKeyConv(key);
  int32_t ask = 0;
  if (f >= 1 && f <= 20 && ZOrSlabKey(f, ask)) {
    if (ask != 0) {
      r.saved = ask;
      r.state = kHValue;
    }
    return ShowHoriz(r);
  }
  if (f == kS7 && r.count > 0) {
    const int32_t c = r.count;
    if (c >= 2 && !samepnt2(PolyVert(r.ent, c - 2), PolyVert(r.ent, c - 1), Tolerance()))
      ent_draw_line(PolyVert(r.ent, c - 2), PolyVert(r.ent, c - 1), 0);
    r.count = c - 1;
    return ShowHoriz(r);
  }
  if (f == kS8) {
    DrawEdges(r, 0);
    ResetHoriz(r);
    return ShowHoriz(r);
  }
  if (f == kS9) {
    r.state = kHView;
    Cursor().rubber_line = 0;
    int32_t next = kResultDone;
    SetNextMenu(kMenuView3dKeys, &next);
    return next;
  }
  if (f == kS10) {
    bool leave = false;
    FinishHoriz(r, leave);
    if (leave) {
      r.state = kHDone;
      Cursor().rubber_line = 0;
      return kResultDone;
    }
    return ShowHoriz(r);
  }
  if (f >= 1 && f <= 20) return ShowHoriz(r);
  r.state = kHGlobal;
  Cursor().rubber_line = 0;
  int32_t next = kResultDone;
  callGlobalesc(key, &r.global, &next);
  return next;
}

int32_t PolyHorizState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(PolyHorizRecord);
    return kResultDone;
  }
  auto& r = Own<PolyHorizRecord>(record);
  switch (action) {
    case kActionEnter:
      EntInitDefault(r.ent, kEntPolygon, 0);
      r.count = 0;
      r.state = kHPoint;
      ZOrSlabReadout();
      return ShowHoriz(r);
    case kActionCancel:
      DrawEdges(r, 0);
      ResetHoriz(r);
      r.state = kHDone;
      return kResultDone;
    default:
      break;
  }
  switch (r.state) {
    case kHPoint:
      if (r.pick.kind == 0) {
        TakeHorizPoint(r, RequestPoint(r.pick));
        return ShowHoriz(r);
      }
      return HorizKey(r, r.pick.key);
    case kHValue:
      TakeValue(r.saved, r.value);
      r.state = kHPoint;
      ZOrSlabReadout();
      return ShowHoriz(r);
    default:
      r.state = kHPoint;
      return ShowHoriz(r);
  }
}

// ---- rectangle (1010) ------------------------------------------------------------------------

enum TwoPointState : int32_t { kTDone = 0, kTFirst = 1, kTSecond = 2, kTView = 3, kTGlobal = 4, kTValue = 5 };

point CrossHairDirection() {
  const point u = Cursor().cross_hair.arm1;
  if (std::hypot(u.x, u.y) > 1e-12) return u;
  return point{1, 0, 0};
}

void BuildRect(PolyTwoPointRecord& r) {
  std::array<point, 4> corners{};
  rect_corners(corners, r.p1, r.p2, CrossHairDirection());
  EntRecord e;
  EntInitDefault(e, kEntPolygon, 0);
  e.poly.nverts = 4;
  for (int32_t i = 0; i < 4; ++i) {
    SetPolyVert(e, i, corners[static_cast<size_t>(i)]);
    e.poly.edgeflags[i] = 1;
  }
  PlaceHorizontal(e);
  e.poly.closed = 0;
  ConvertToModel(e);
  StoreNew3DOptions opt;
  opt.polygonFill = true;
  StoreNew3D(e, opt);
}

int32_t ShowRect(PolyTwoPointRecord& r) {
  int32_t next = kResultDone;
  if (r.state == kTValue) return AskValue(r.saved, r.value, r.dis);
  if (r.state != kTFirst && r.state != kTSecond) {
    Cursor().rubber_box = 0;
    return kResultDone;
  }
  Lblsinit();
  ZOrSlabLabels();
  Lblseti(kS9, -49);
  Lblseti(kS10, 233);
  lblson1();
  wrtlvli(Slabs() ? -260 : -151);
  if (r.state == kTFirst)
    wrtmsgi(Slabs() ? 596 : 302, true);
  else
    wrtmsgi(Slabs() ? 597 : 303, true);
  if (ZeroThicknessSlab()) ShowZeroSlabWarning(true);
  Cursor().rubber_box = r.state == kTSecond ? 1 : 0;
  if (r.state == kTSecond) Cursor().ref_point = r.p1;
  callGetpoint(kPickMode, &r.pick, 0, &next);
  return next;
}

int32_t RectKey(PolyTwoPointRecord& r, int32_t key) {
  const int f = FnKeyConv(key);
  int32_t ask = 0;
  const bool tableKey = f == kF1 || f == kF2 || f == kF3 || f == kF4 || f == kS4 || f == kS5 || f == kS6;
  if (tableKey && ZOrSlabKey(f, ask)) {
    if (ask != 0) {
      r.saved = ask;
      r.resume = r.state;
      r.state = kTValue;
    }
    return ShowRect(r);
  }
  if (f == kS9) {
    Cursor().rubber_box = 0;
    r.resume = r.state;
    r.state = kTView;
    int32_t next = kResultDone;
    SetNextMenu(kMenuView3dKeys, &next);
    return next;
  }
  if (f == kS10) {
    if (r.state == kTSecond) {
      lyr_endgroup(SavevarCurrentLayer());
      r.state = kTFirst;
      return ShowRect(r);
    }
    r.state = kTDone;
    Cursor().rubber_box = 0;
    return kResultDone;
  }
  if (f >= 1 && f <= 20) return ShowRect(r);
  Cursor().rubber_box = 0;
  r.resume = r.state;
  r.state = kTGlobal;
  int32_t next = kResultDone;
  callGlobalesc(key, &r.global, &next);
  return next;
}

int32_t PolyRectState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(PolyTwoPointRecord);
    return kResultDone;
  }
  auto& r = Own<PolyTwoPointRecord>(record);
  if (action == kActionEnter) {
    r.state = kTFirst;
    ZOrSlabReadout();
    return ShowRect(r);
  }
  if (action == kActionCancel) {
    Cursor().rubber_box = 0;
    r.state = kTDone;
    return kResultDone;
  }
  if (r.state == kTValue) {
    TakeValue(r.saved, r.value);
    r.state = r.resume;
    ZOrSlabReadout();
    return ShowRect(r);
  }
  if (r.state != kTFirst && r.state != kTSecond) {
    // Back from the 3D view menu or a global key.
    r.state = r.resume == kTSecond ? kTSecond : kTFirst;
    return ShowRect(r);
  }
  if (r.pick.kind != 0) return RectKey(r, r.pick.key);
  const point p = RequestPoint(r.pick);
  if (r.state == kTFirst) {
    r.p1 = p;
    r.state = kTSecond;
  } else {
    r.p2 = p;
    BuildRect(r);
    r.state = kTFirst;
  }
  return ShowRect(r);
}

// ---- vertical (1011) -------------------------------------------------------------------------

void VertZRange(double& low, double& high) {
  if (SvVertZMode() == 1) {
    low = SvSymElevation1();
    high = SvSymElevation2();
  } else {
    low = SavevarZBase();
    high = SavevarZHeight();
  }
}

void VertZReadout() {
  if (SvVertZMode() == 1) {
    wrterr(msg_get(-747) + cvdisst(SvSymElevation1()) + msg_get(-748) + cvdisst(SvSymElevation2()), true);
  } else {
    wrterr(msg_get(-742) + cvdisst(SavevarZBase()) + msg_get(-743) + cvdisst(SavevarZHeight()), true);
  }
}

// The two widths of a vertical slab, to the left and right of its base
// line.
void SideWidths(double t, double& left, double& right) {
  switch (SvVertSlabSide()) {
    case 1: left = t; right = 0; break;
    case 3: left = 0; right = t; break;
    default: left = right = t / 2; break;
  }
}

bool ChainedPolygons() { return !Slabs() && SvChainLines(); }

void BuildVert(PolyTwoPointRecord& r) {
  double low = 0, high = 0;
  VertZRange(low, high);
  EntRecord e;
  EntInitDefault(e, kEntPolygon, 0);
  point a = r.p1, b = r.p2;
  if (Slabs()) {
    const double angle = atan2_snap(b.x - a.x, b.y - a.y);
    const point n{std::cos(angle - kPi / 2), std::sin(angle - kPi / 2), 0};
    const double t = SvSlabThickness();
    double uf = 0, wf = 0;
    switch (SvVertSlabSide()) {
      case 1: uf = 0; wf = t; break;
      case 3: uf = t; wf = 0; break;
      default: uf = wf = t / 2; break;
    }
    const point u{n.x * uf, n.y * uf, 0};
    const point w{n.x * wf, n.y * wf, 0};
    SetPolyTop(e, point{a.x - w.x, a.y - w.y, low});
    a = point{a.x + u.x, a.y + u.y, 0};
    b = point{b.x + u.x, b.y + u.y, 0};
    e.kind = kEntSlab;
    e.poly.isslab = 1;
  }
  SetPolyVert(e, 0, point{a.x, a.y, low});
  SetPolyVert(e, 1, point{b.x, b.y, low});
  SetPolyVert(e, 2, point{b.x, b.y, high});
  SetPolyVert(e, 3, point{a.x, a.y, high});
  e.poly.nverts = 4;
  for (int32_t i = 0; i < 4; ++i) e.poly.edgeflags[i] = 1;
  e.poly.closed = 0;
  ConvertToModel(e);
  StoreNew3DOptions opt;
  opt.polygonFill = true;
  opt.undoStop = true;
  opt.endGroupBefore = opt.endGroupAfter = !ChainedPolygons();
  StoreNew3D(e, opt);
}

int32_t ShowVert(PolyTwoPointRecord& r) {
  int32_t next = kResultDone;
  if (r.state == kTValue) return AskValue(r.saved, r.value, r.dis);
  if (r.state != kTFirst && r.state != kTSecond) {
    Cursor().rubber_line = 0;
    return kResultDone;
  }
  const bool slabs = Slabs();
  Lblsinit();
  lblsetti(kF1, -170, SvVertZMode() != 1);
  lblsetti(kF2, -199, SvVertZMode() == 1);
  Lblseti(kF3, -109);
  Lblseti(kF4, -113);
  if (slabs) {
    const int32_t side = SvVertSlabSide();
    lblsetti(kF6, -486, side == 1);
    lblsetti(kF7, -487, side != 1 && side != 3);
    lblsetti(kF8, -488, side == 3);
    Lblseti(kF9, -489);
    lblsetti(kS1, -262, SvVertexMarkers());
  } else {
    lblsetti(kF6, -194, SvChainLines());
  }
  Lblseti(kS9, -49);
  Lblseti(kS10, 233);
  lblson1();
  wrtlvli(slabs ? -261 : -150);
  if (r.state == kTFirst)
    wrtmsgi(slabs ? 319 : 298, true);
  else
    wrtmsgi(slabs ? 599 : 299, true);
  if (slabs && SvSlabThickness() == 0) ShowZeroSlabWarning(false);
  Cursor().rubber_line = 0;
  drag_mode = 0;
  if (r.state == kTSecond) {
    Cursor().ref_point = r.p1;
    if (slabs && SvDragFeedback() && SvSlabThickness() != 0) {
      double left = 0, right = 0;
      SideWidths(SvSlabThickness(), left, right);
      dragBar(r.p1, left, right, 0, 0, 0, 0);
    } else {
      Cursor().rubber_line = 1;
    }
  }
  callGetpoint(kPickMode, &r.pick, 0, &next);
  return next;
}

void LeaveVert(PolyTwoPointRecord& r) {
  r.state = kTDone;
  Cursor().rubber_line = 0;
  drag_mode = 0;
  lyr_endgroup(SavevarCurrentLayer());
}

int32_t VertKey(PolyTwoPointRecord& r, int32_t key) {
  const int f = FnKeyConv(key);
  const bool slabs = Slabs();
  int32_t ask = 0;
  switch (f) {
    case kF1:
      SetSvVertZMode(0);
      VertZReadout();
      break;
    case kF2:
      SetSvVertZMode(1);
      VertZReadout();
      break;
    case kF3: ask = 188; break;
    case kF4: ask = 195; break;
    case kF6:
      if (slabs) {
        SetSvVertSlabSide(1);
      } else {
        const bool on = !SvChainLines();
        SetSvChainLines(on);
        wrterri(on ? 385 : 386, true);
      }
      break;
    case kF7:
      if (slabs) SetSvVertSlabSide(2);
      break;
    case kF8:
      if (slabs) SetSvVertSlabSide(3);
      break;
    case kF9:
      if (slabs) ask = 177;
      break;
    case kS1:
      if (slabs) {
        const bool on = !SvVertexMarkers();
        SetSvVertexMarkers(on);
        wrterri(on ? 600 : 601, true);
      }
      break;
    case kS9: {
      Cursor().rubber_line = 0;
      drag_mode = 0;
      r.resume = r.state;
      r.state = kTView;
      int32_t next = kResultDone;
      SetNextMenu(kMenuView3dKeys, &next);
      return next;
    }
    case kS10:
      if (r.state == kTSecond) {
        r.state = kTFirst;
        return ShowVert(r);
      }
      LeaveVert(r);
      return kResultDone;
    default:
      if (f >= 1 && f <= 20) break;
      {
        Cursor().rubber_line = 0;
        drag_mode = 0;
        r.resume = r.state;
        r.state = kTGlobal;
        int32_t next = kResultDone;
        callGlobalesc(key, &r.global, &next);
        return next;
      }
  }
  if (ask != 0) {
    r.saved = ask;
    r.resume = r.state;
    r.state = kTValue;
  }
  return ShowVert(r);
}

int32_t PolyVertState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(PolyTwoPointRecord);
    return kResultDone;
  }
  auto& r = Own<PolyTwoPointRecord>(record);
  if (action == kActionEnter) {
    lyr_endgroup(SavevarCurrentLayer());
    r.state = kTFirst;
    VertZReadout();
    return ShowVert(r);
  }
  if (action == kActionCancel) {
    LeaveVert(r);
    return kResultDone;
  }
  if (r.state == kTValue) {
    TakeValue(r.saved, r.value);
    r.state = r.resume;
    VertZReadout();
    return ShowVert(r);
  }
  if (r.state != kTFirst && r.state != kTSecond) {
    r.state = r.resume == kTSecond ? kTSecond : kTFirst;
    return ShowVert(r);
  }
  if (r.pick.kind != 0) return VertKey(r, r.pick.key);
  const point p = RequestPoint(r.pick);
  if (r.state == kTFirst) {
    r.p1 = p;
    lyr_endgroup(SavevarCurrentLayer());
    r.state = kTSecond;
  } else {
    r.p2 = p;
    BuildVert(r);
    r.p1 = r.p2;
    r.state = ChainedPolygons() ? kTSecond : kTFirst;
  }
  return ShowVert(r);
}

}  // namespace

bool ZeroThicknessSlab() {
  if (OldPolygonNormals()) return false;
  const int32_t mode = SvSlabMode();
  if (mode == 1 || mode == 2) return SvSlabThickness() == 0;
  return std::fabs(SavevarZHeight() - SavevarZBase()) == 0;
}

void PlaceHorizontal(EntRecord& e) {
  if (Slabs()) {
    SetAllZ(e, SvSlabMode() == 2 ? SavevarZHeight() : SavevarZBase());
    if (ZeroThicknessSlab()) {
      AsPolygon(e);
      return;
    }
    point top = PolyVert(e, 0);
    top.z += SlabThicknessOfMode();
    SetPolyTop(e, top);
    e.kind = kEntSlab;
    e.poly.isslab = 1;
    return;
  }
  SetAllZ(e, PolyZModeValue(SvPolyZMode()));
  AsPolygon(e);
}

void RegisterPolygonCommandStates() {
  RegisterStateProc(kMenuPolyMenu, &PolyMenuState);
  RegisterStateProc(kMenuSlabMenu, &PolyMenuState);
  RegisterStateProc(kMenuPolyEntry, &PolyEntryState);
  RegisterStateProc(kMenuPolyHoriz, &PolyHorizState);
  RegisterStateProc(kMenuPolyRect, &PolyRectState);
  RegisterStateProc(kMenuPolyVert, &PolyVertState);
}

}  // namespace krvn
