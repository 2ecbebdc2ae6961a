#include "views3d/view_steps.h"

#include <QtGui/QCursor>
#include <QtWidgets/QWidget>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "commands/cursor_snap.h"
#include "commands/input_delivery.h"
#include "commands/status_readouts.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "database/plot_scale.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "database/upcalls.h"
#include "views3d/walk_through.h"

namespace krvn {

namespace {

constexpr int32_t kMsgBeforeFirstScale = 106;
constexpr int32_t kMsgBeyondLastScale = 107;
constexpr int32_t kMsgNoSmallerFreeStep = 2697;

// The pan step as a fraction of the window, kept with the drawing.
constexpr size_t kSavevarPanFraction = 318;

constexpr int32_t kViewModePerspective = 3;
constexpr uint8_t kPerspZoomAllowed = 1;

constexpr int32_t kKeyHome = 327;
constexpr int32_t kKeyUp = 328;
constexpr int32_t kKeyLeft = 331;
constexpr int32_t kKeyRight = 333;
constexpr int32_t kKeyDown = 336;
constexpr int32_t kKeyUp2 = 356;
constexpr int32_t kKeyDown2 = 357;
constexpr int32_t kKeyLeft2 = 358;
constexpr int32_t kKeyRight2 = 359;

ViewHistoryRecord g_history{};

void ResetViewSteps() { g_history = ViewHistoryRecord{}; }
KRVN_GLOBAL_RESET(&ResetViewSteps);

double EntryFactor(int32_t n) { return ScaleTable.factors[n - 1]; }

// The entry a step from a free scale goes to in a table whose factors grow
// with the index (the closest view last): the next entry past the scale in
// the step's direction; 0 when there is none below it.
int32_t FreeStepInRisingTable(int32_t step, double s, int32_t n) {
  if (step > 0) {
    for (int32_t k = 1; k <= n; ++k)
      if (UsableViewScale(EntryFactor(k)) && EntryFactor(k) > s) return k;
    return n;
  }
  for (int32_t k = n; k >= 1; --k)
    if (UsableViewScale(EntryFactor(k)) && EntryFactor(k) < s) return k;
  return 0;
}

bool RisingTable(int32_t n) { return n >= 2 && EntryFactor(n) > EntryFactor(1); }

bool Remember(bool freeZoom) {
  const TRememberKey* keys = RememberKey();
  if (!keys) return false;
  return freeZoom ? keys->RememberFreeZoom : keys->RememberPanScroll;
}

void PushCurrentView() {
  ViewHistoryPush(ScaleTable.currentIndex, ScaleTable.cornerY, ScaleTable.cornerX, ScaleTable.currentFactor);
}

// The cross-hair follows the new scale: full window length or the cursor
// size setting, as the cursor settings say.
void CursorAfterStep() {
  cursor_settings();
  RefreshCursor();
}

}  // namespace

ViewHistoryRecord& ViewHistory() { return g_history; }

int32_t ViewHistoryCount() {
  const int32_t n = ScaleTable.historyCount;
  return n < 0 ? 0 : (n > kViewHistorySize ? kViewHistorySize : n);
}

int32_t ScaleEntriesInUse() {
  const int32_t n = SavevarScaleCount();
  return n < 0 ? 0 : (n > kScaleEntries ? kScaleEntries : n);
}

bool UsableViewScale(double s) { return std::isfinite(s) && s > 0.0; }

bool PerspectiveWalks() {
  return SvViewMode() == kViewModePerspective && !(SavevarPerspOptions() & kPerspZoomAllowed);
}

void ApplyScaleTableView() {
  const double s = ScaleTable.currentFactor;
  if (!UsableViewScale(s)) return;
  view_clip_select(1);
  const double w = draw_rects.width, h = draw_rects.height;
  if (w <= 0 || h <= 0) return;
  const double x = ScaleTable.cornerX, y = ScaleTable.cornerY;
  view_window_set(x, y, x + w / s, y + h / s);
  view_setup();
}

void RedrawScaleTableView() {
  ApplyScaleTableView();
  if (DrawingSurface* surface = ActiveSurface()) {
    FillViewRect(0, 0, surface->Width(), surface->Height());
    pipe_redraw_all(false);
  }
  MyBitBlast();
}

void ViewHistoryPush(int32_t index, double y, double x, double scale) {
  if (index == 0 && !Remember(true)) return;
  const int32_t count = ViewHistoryCount();
  const int32_t kept = count < kViewHistorySize ? count : kViewHistorySize - 1;
  std::memmove(&g_history.entries[1], &g_history.entries[0], sizeof(ViewHistoryEntry) * static_cast<size_t>(kept));
  g_history.entries[0] = ViewHistoryEntry{scale, index, x, y};
  ScaleTable.historyCount = kept + 1;
}

bool ViewHistoryPop(int32_t& index, double& scale, double& x, double& y) {
  const int32_t count = ViewHistoryCount();
  if (count == 0) {
    ScaleTable.historyCount = 0;
    return false;
  }
  const ViewHistoryEntry e = g_history.entries[0];
  // A view stored with an entry the table no longer has comes back as a
  // free view of its own scale.
  index = e.index >= 0 && e.index <= ScaleEntriesInUse() ? e.index : 0;
  scale = e.scale;
  x = e.x;
  y = e.y;
  std::memmove(&g_history.entries[0], &g_history.entries[1], sizeof(ViewHistoryEntry) * static_cast<size_t>(count - 1));
  ScaleTable.historyCount = count - 1;
  return true;
}

int32_t NearestZoomStep() {
  const int32_t n = ScaleEntriesInUse();
  const double s = ScaleTable.currentFactor;
  // An empty entry of a damaged table is never a choice and is never
  // divided by.
  const auto h = [s](int32_t k) {
    const double f = EntryFactor(k);
    return UsableViewScale(f) ? 1.0 - s / f : -1.0;
  };
  if (n < 1) return 1;
  double best = h(1);
  int32_t choice = 0;
  for (int32_t k = 1; k <= n; ++k) {
    const double v = h(k);
    if (v > 0.0 && v <= best) {
      best = v;
      choice = k;
    }
  }
  return choice == n ? choice : choice + 1;
}

void ZoomStep(int32_t step) {
  if (PerspectiveWalks()) {
    // In a perspective the zoom steps walk the camera: out is forward.
    if (step == -1 || step == 1) walk_move(step == -1);
    CursorAfterStep();
    return;
  }
  const int32_t n = ScaleEntriesInUse();
  const double oldX = ScaleTable.cornerX, oldY = ScaleTable.cornerY;
  const double oldScale = ScaleTable.currentFactor;
  int32_t oldIndex = ScaleTable.currentIndex;
  // An index the table does not have is a free scale.
  if (oldIndex < 0 || oldIndex > n) oldIndex = 0;

  double scale = oldScale;
  int32_t index = 0;
  if (oldIndex != 0) {
    index = oldIndex + step;
    if (index > n) {
      wrterri(kMsgBeyondLastScale, true);
      index = n;
    } else if (index < 1) {
      wrterri(kMsgBeforeFirstScale, true);
      index = 1;
    }
  } else if (RisingTable(n)) {
    // The nearest-entry rule reads the table from its closest view on: a
    // table the other way round would leave every step from a scale between
    // its entries where it was.
    index = FreeStepInRisingTable(step, oldScale, n);
    if (index == 0) wrterri(kMsgNoSmallerFreeStep, true);
  } else {
    index = NearestZoomStep();
    if (step == 1) {
      if (index >= 1 && index <= n && EntryFactor(index) > oldScale) ++index;
    } else {
      index += step;
    }
    if (index <= 0) {
      index = 0;
      wrterri(kMsgNoSmallerFreeStep, true);
    } else if (index > n) {
      index = n;
    }
  }
  if (index >= 1 && index <= n && UsableViewScale(EntryFactor(index))) {
    scale = EntryFactor(index);
  } else if (index != 0) {
    // No entry to go to (an empty or damaged table): the view stays.
    index = oldIndex;
  }
  ScaleTable.currentIndex = index;

  if (scale != oldScale) {
    ScaleTable.currentFactor = scale;
    if (UsableViewScale(oldScale)) {
      const double d = 1.0 / oldScale - 1.0 / scale;
      ScaleTable.cornerX = oldX + d * draw_rects.width / 2.0;
      ScaleTable.cornerY = oldY + d * draw_rects.height / 2.0;
    }
    RedrawScaleTableView();
    wrtscl();
    ViewHistoryPush(oldIndex, oldY, oldX, oldScale);
  }
  // The symbol browser does not follow the window's scale yet.
  CursorAfterStep();
}

bool KeyPanView(int32_t key, double& x, double& y, double scale) {
  if (!UsableViewScale(scale)) return false;
  const double w = draw_rects.width, h = draw_rects.height;
  const double f = Savevar.Get<double>(kSavevarPanFraction);
  switch (key) {
    case kKeyHome:
      x = cursor_point.x - w / 2.0 / scale;
      y = cursor_point.y - h / 2.0 / scale;
      return true;
    case kKeyUp:
    case kKeyUp2:
      y += h * f / scale;
      return true;
    case kKeyLeft:
    case kKeyLeft2:
      x -= w * f / scale;
      return true;
    case kKeyRight:
    case kKeyRight2:
      x += w * f / scale;
      return true;
    case kKeyDown:
    case kKeyDown2:
      y -= h * f / scale;
      return true;
    default:
      return false;
  }
}

void KeyPan(int32_t key) {
  if (!PerspectiveWalks()) {
    if (Remember(false)) PushCurrentView();
    double x = ScaleTable.cornerX, y = ScaleTable.cornerY;
    if (KeyPanView(key, x, y, ScaleTable.currentFactor)) {
      ScaleTable.cornerX = x;
      ScaleTable.cornerY = y;
      RedrawScaleTableView();
    }
  } else {
    // In a perspective the keys walk the camera.
    switch (key) {
      case kKeyUp: walk_shiftstep(kWalkUp); break;
      case kKeyDown: walk_shiftstep(kWalkDown); break;
      case kKeyLeft: walk_shiftstep(kWalkLeft); break;
      case kKeyRight: walk_shiftstep(kWalkRight); break;
      case kKeyUp2: walk_tilt(true); break;
      case kKeyDown2: walk_tilt(false); break;
      case kKeyLeft2: walk_turn(false); break;
      case kKeyRight2: walk_turn(true); break;
      default: break;
    }
  }
  RefreshCursor();
}

void DragPan(point cursor, int32_t dx, int32_t dy) {
  if (PerspectiveWalks()) {
    // The camera walks by the pixels moved times the pan walk step.
    int32_t bits = 0;
    if (dx < 0) bits |= kWalkLeft;
    if (dx > 0) bits |= kWalkRight;
    if (dy < 0) bits |= kWalkDown;
    if (dy > 0) bits |= kWalkUp;
    const double d = PanWalkStep();
    const point e = SvEyePoint(), c = SvTargetPoint();
    if (bits != 0)
      walk_shift(bits, point{c.x - e.x, c.y - e.y, c.z - e.z}, std::abs(dy) * d, std::abs(dx) * d);
  } else {
    // The drawing follows the mouse: the point that was under it comes
    // under it again, at the new position.
    ScaleTable.cornerX += cursor_point_raw.x - cursor.x;
    ScaleTable.cornerY += cursor_point_raw.y - cursor.y;
    ApplyScaleTableView();
    if (DrawingSurface* surface = ActiveSurface()) {
      FillViewRect(0, 0, surface->Width(), surface->Height());
      pipe_redraw_all(false);
    }
  }
  MyBitBlast();
}

void RefreshCursor() { Shell().RefreshPointer(); }

}  // namespace krvn
