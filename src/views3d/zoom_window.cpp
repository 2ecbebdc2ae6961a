#include "views3d/zoom_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/drawing_state.h"
#include "core/expressions.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/extents.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "views3d/view_projection.h"
#include "views3d/view_steps.h"

namespace krvn {

namespace {

// A scale computed from pixel sizes that matches a list entry to this
// share is that entry: the division that produced it may miss by a rounding.
constexpr double kScaleMatch = 1e-9;

void SymBrowseRefresh() { LayerSymbolWindows().SymbolBrowserRefresh(); }

// The entry of the list in use whose scale the given one is; 0 for none.
int32_t ListEntryOf(double s) {
  for (int32_t i = 1; i <= ScaleEntriesInUse(); ++i) {
    const double e = ScaleEntryFactor(i);
    if (UsableViewScale(e) && std::fabs(s - e) <= kScaleMatch * e) return i;
  }
  return 0;
}

// The largest list scale that still shows the whole rectangle, for a list
// held from the largest scale down: the entry after the smallest one that
// is still larger than s.
int32_t NearestListEntry(double s) {
  const int32_t n = ScaleEntriesInUse();
  const double e1 = ScaleEntryFactor(1);
  double best = n >= 1 && UsableViewScale(e1) ? 1 - s / e1 : 1.0;
  int32_t idx = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const double e = ScaleEntryFactor(i);
    if (!UsableViewScale(e)) continue;
    const double v = 1 - s / e;
    if (v > 0 && v <= best) {
      idx = i;
      best = v;
    }
  }
  if (idx != n) ++idx;
  return idx;
}

void Fold(point p, bool& any, point& lo, point& hi) {
  if (!any) {
    lo = hi = p;
    any = true;
    return;
  }
  lo = point{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = point{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

std::array<point, 8> BoxCorners(point a, point b) {
  return {point{a.x, a.y, a.z}, point{b.x, a.y, a.z}, point{b.x, b.y, a.z}, point{a.x, b.y, a.z},
          point{a.x, a.y, b.z}, point{b.x, a.y, b.z}, point{b.x, b.y, b.z}, point{a.x, b.y, b.z}};
}

// The twelve edges of a box by the indices of BoxCorners.
constexpr std::array<std::array<int, 2>, 12> kBoxEdges = {
    {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};

// A point of the model through the current perspective: false when it lies
// behind the near plane.
bool PerspectivePoint(point p, point& r) {
  const mat4 viewMat = CurViewMat;
  const mat4 persMat = CurClipMat;
  point e;
  double w = 1;
  pnt4_xform(viewMat, p, e, w, 1.0);
  if (!(e.z < -SvEyeDistance())) return false;
  double wo = 0;
  pnt4_xform(persMat, e, r, wo, w);
  if (wo == 0 || !std::isfinite(wo)) return false;
  r = point{r.x / wo, r.y / wo, r.z / wo};
  return true;
}

template <typename R>
R& Own(void** record) {
  return *static_cast<R*>(*record);
}

}  // namespace

// ---- the zoom ---------------------------------------------------------------------------------

int32_t FreeZoomPercent() {
  const int32_t pct = Read_Ini_Integer("General", kIniFreeZoomPercent, 100);
  // Nought would zoom to no scale at all.
  return pct >= 1 && pct <= 100 ? pct : 100;
}

bool ZoomInPerspective() { return (SavevarPerspOptions() & 1) != 0; }

double MaxFreeZoomScale() {
  // Message 2175 overrides the INI value only with a positive number:
  // anything else would turn the limit into a division by nothing.
  double m = 0;
  if (strtorl(TrimBlanks(msg_get(kMsgMaxZoomValue)), m) || !UsableViewScale(m)) m = Prefs.MaxZoom;
  if (!UsableViewScale(m)) m = 5000.0;
  const double factor = ScreenPixelSize();
  return UsableViewScale(factor) ? m / factor : m;
}

void ZoomBoxProject(point& p, point& q) {
  const std::array<point, 8> corners = BoxCorners(p, q);
  bool any = false;
  point lo{0, 0, 0}, hi{0, 0, 0};
  if (SvViewMode() == kViewPerspective) {
    for (const auto& edge : kBoxEdges) {
      const point a = corners[static_cast<size_t>(edge[0])], b = corners[static_cast<size_t>(edge[1])];
      point r;
      if (PerspectivePoint(point{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}, r)) Fold(r, any, lo, hi);
    }
  } else {
    const mat4 m = CurMat;
    for (const point& c : corners) {
      point r;
      pnt_xform(c, r, m);
      Fold(r, any, lo, hi);
    }
  }
  p = lo;
  q = hi;
}

void ZoomWindow(point& p, point& q, bool box, bool redraw) {
  const double f = FreeZoomPercent() / 100.0;
  const int32_t mode = SvViewMode();
  if (mode == kViewPerspective && !ZoomInPerspective()) {
    wrterri(kMsgNoZoomInPerspective, true);
    return;
  }
  if (mode != kViewPlan && box) ZoomBoxProject(p, q);

  const double current = ScaleTable.currentFactor;
  const double w = view_areawidth(), h = view_areaheight();
  const double aspect = screen_aspect();
  double dx = std::fabs(q.x - p.x) * current;
  double dy = std::fabs(q.y - p.y) * current * aspect;
  if (!(dx < 1 && dy < 1)) {
    if (dx < 1) dx = 1;
    if (dy < 1) dy = 1;
  }
  // No window, no usable scale or a rectangle of no size: nothing to fit.
  if (!UsableViewScale(current) || w <= 0 || h <= 0 || !UsableViewScale(dx) || !UsableViewScale(dy)) {
    wrterri(kMsgZoomDegenerate, true);
    SymBrowseRefresh();
    return;
  }
  // A box is the drawing's extents, whose outer lines lie on its edges.
  // Fitted to the whole window the far edges would map to pixel W and H,
  // one past the last column and row, and those lines would not show: the
  // extents keep a pixel free on each side.
  const double fitW = box && w > 2 ? w - 2 : w, fitH = box && h > 2 ? h - 2 : h;
  const double z = std::max(dx / fitW, dy / fitH / aspect);
  const double s = current / z;

  int32_t idx = ListEntryOf(s);
  const bool onList = idx != 0;
  if (!onList) idx = NearestListEntry(s);

  p = point{(p.x + q.x) / 2, (p.y + q.y) / 2, p.z};
  ViewHistoryPush(ScaleTable.currentIndex, ScaleTable.cornerY, ScaleTable.cornerX, current);

  double scale = 0;
  if ((SvFreeZoom() && !onList) || !view_entryvalid(idx)) {
    ScaleTable.currentIndex = 0;
    scale = s * f;
    const double limit = MaxFreeZoomScale();
    if (scale > limit) {
      scale = limit;
      wrterri(kMsgZoomAtMaximum, true);
    }
  } else {
    ScaleTable.currentIndex = idx;
    scale = ScaleEntryFactor(idx);
  }
  ScaleTable.currentFactor = scale;
  ScaleTable.cornerX = p.x - w / (2 * scale);
  ScaleTable.cornerY = p.y - h / (2 * scale);
  if (redraw) {
    RedrawScaleTableView();
    wrtscl();
  } else {
    ApplyScaleTableView();
  }
  SymBrowseRefresh();
}

// ---- menu 511 ---------------------------------------------------------------------------------

int32_t ZoomRectState(int32_t /*menu*/, uint8_t action, void** /*record*/, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(int32_t));
    return kResultDone;
  }
  if (action != kActionEnter || !args || !*args) return kResultDone;
  ZoomRectArgs a;
  std::memcpy(&a, *args, sizeof a);
  point p = a.first, q = a.second;
  ZoomWindow(p, q, a.box != 0, true);
  return kResultDone;
}

// ---- menu 512 ---------------------------------------------------------------------------------

namespace {

constexpr int32_t kKeyExtents = 1;
constexpr int32_t kKeyRecalcExtents = 2;
constexpr int32_t kKeyFreeZoom = 4;
constexpr int32_t kKeyPercent = 5;
constexpr int32_t kKeyExit = 20;

enum WindowinState : int32_t {
  kWinEnd = 0,
  kWinFirst = 1,
  kWinSecond = 2,
  kWinZoom = 4,
  kWinExtents = 5,
  kWinPercent = 6,
};

void RubberBox(bool on, point from) {
  Cursor().ref_point = from;
  Cursor().rubber_box = on ? 1 : 0;
}

int32_t AskCorner(WindowinRecord& r, int32_t prompt) {
  WindowinLabels(r);
  wrtmsgi(prompt, true);
  int32_t next = 0;
  callGetpoint(5, &r.request.pick, 0, &next);
  return next;
}

int32_t CallZoom(WindowinRecord& r, point a, point b, bool box) {
  std::array<int32_t, 6> first{}, second{};
  std::memcpy(first.data(), &a, sizeof a);
  std::memcpy(second.data(), &b, sizeof b);
  int32_t next = 0;
  callMenu511(first.data(), second.data(), &r.request.rect, &next);
  r.request.rect.box = box ? 1 : 0;
  return next;
}

int32_t WindowinEnd(WindowinRecord& r) {
  r.state = kWinEnd;
  LastPickedPoint = r.savedLast;
  RubberBox(false, r.savedLast);
  return kResultDone;
}

// Enters the step of the record's state.
int32_t WindowinShow(WindowinRecord& r) {
  switch (r.state) {
    case kWinFirst:
      RubberBox(false, Cursor().ref_point);
      return AskCorner(r, kMsgZoomFirstCorner);
    case kWinSecond:
      RubberBox(true, r.first);
      return AskCorner(r, kMsgZoomSecondCorner);
    case kWinZoom:
      RubberBox(false, r.first);
      return CallZoom(r, r.first, r.second, false);
    case kWinExtents: {
      RubberBox(false, r.first);
      point lo{0, 0, 0}, hi{0, 0, 0}, centre{0, 0, 0};
      dwg_extents(lo, hi, centre, false);
      return CallZoom(r, lo, hi, true);
    }
    case kWinPercent: {
      wrtlvli(kLabelFreeZoomPercent);
      r.percentage = FreeZoomPercent();
      int32_t next = 0;
      callGetint(kMsgFreeZoomPercent, &r.percentage, 3, 1, &r.request.number, &next);
      return next;
    }
    default:
      return WindowinEnd(r);
  }
}

// The keys both corner steps share; false for a key they leave alone.
bool CornerKey(WindowinRecord& r, int32_t fn) {
  if (fn == kKeyExtents) {
    r.state = kWinExtents;
    return true;
  }
  if (fn == kKeyRecalcExtents) {
    wrtmsgi(kMsgZoomComputingExtents, true);
    lyr_recalc_extents();
    r.state = kWinExtents;
    return true;
  }
  return false;
}

int32_t OnCorner(WindowinRecord& r) {
  const PointRequest& pick = r.request.pick;
  if (pick.kind == 0) {
    const point p{pick.point[0], pick.point[1], pick.point[2]};
    if (r.state == kWinFirst) {
      r.first = p;
      if (SvViewMode() == kViewPerspective && !ZoomInPerspective())
        wrterri(kMsgNoZoomInPerspective, true);
      else
        r.state = kWinSecond;
    } else {
      r.second = p;
      r.state = kWinZoom;
    }
    return WindowinShow(r);
  }
  const int32_t fn = FnKeyConv(pick.key);
  if (CornerKey(r, fn)) return WindowinShow(r);
  if (fn == kKeyExit) {
    if (r.state == kWinFirst) return WindowinEnd(r);
    r.state = kWinFirst;
  } else if (r.state == kWinFirst && fn == kKeyFreeZoom) {
    SetSvFreeZoom(!SvFreeZoom());
    wrterri(SvFreeZoom() ? kMsgFreeZoomOn : kMsgFreeZoomOff, true);
  } else if (r.state == kWinFirst && fn == kKeyPercent && SvFreeZoom()) {
    r.state = kWinPercent;
  }
  return WindowinShow(r);
}

}  // namespace

void WindowinLabels(const WindowinRecord& /*r*/) {
  Lblsinit();
  wrtlvli(kLabelZoomLevel);
  Lblseti(kKeyExtents, kLabelZoomExtents);
  Lblseti(kKeyRecalcExtents, kLabelZoomRecalcExtents);
  lblsetti(kKeyFreeZoom, kLabelFreeZoom, SvFreeZoom());
  if (SvFreeZoom()) Lblseti(kKeyPercent, kLabelFreeZoomPercent);
  lblson1();
}

int32_t WindowinCommand(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(WindowinRecord));
    return kResultDone;
  }
  auto& r = Own<WindowinRecord>(record);
  if (action == kActionCancel) return WindowinEnd(r);
  if (action == kActionEnter) {
    r.savedLast = LastPickedPoint;
    r.state = kWinFirst;
    return WindowinShow(r);
  }
  switch (r.state) {
    case kWinFirst:
    case kWinSecond:
      return OnCorner(r);
    case kWinZoom:
    case kWinExtents:
      r.state = kWinFirst;
      return WindowinShow(r);
    case kWinPercent: {
      const int32_t pct = r.percentage;
      if (pct != FreeZoomPercent() && pct >= 1 && pct <= 100)
        Write_Ini_Integer("General", kIniFreeZoomPercent, pct);
      r.state = kWinFirst;
      return WindowinShow(r);
    }
    default:
      return WindowinEnd(r);
  }
}

void RegisterZoomWindowStates() {
  RegisterStateProc(kMenuZoomRect, &ZoomRectState);
  RegisterStateProc(kMenuWindowin, &WindowinCommand);
  RegisterViewProjectionExports();
}

}  // namespace krvn
