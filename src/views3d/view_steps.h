// View steps, key panning and the view history: PgUp/PgDn through the named
// scales of the scale table, arrow-key and Home pans, the two-button drag
// pan, and the short history of earlier views that commands go back to.
// These step the view of the active drawing window and redraw it, so they
// sit with the view commands rather than with the core services.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/point.h"
#include "database/plot_scale.h"

namespace krvn {

// The history holds at most this many views, newest first.
inline constexpr int32_t kViewHistorySize = 25;

void ViewHistoryPush(int32_t index, double y, double x, double scale);
bool ViewHistoryPop(int32_t& index, double& scale, double& x, double& y);
void ZoomStep(int32_t step);
int32_t NearestZoomStep();
bool KeyPanView(int32_t key, double& x, double& y, double scale);
void KeyPan(int32_t key);
void DragPan(point cursor, int32_t dx, int32_t dy);
void RefreshCursor();

// ---- the history's storage ----
#pragma pack(push, 1)
struct ViewHistoryEntry {
  double scale;
  int32_t index;
  double x;
  double y;
};
#pragma pack(pop)
static_assert(sizeof(ViewHistoryEntry) == 28);

// One per drawing: it travels with the window's context. Its count is the
// scale table's first int32.
struct ViewHistoryRecord {
  ViewHistoryEntry entries[kViewHistorySize];
};
static_assert(std::is_trivially_copyable_v<ViewHistoryRecord>);
ViewHistoryRecord& ViewHistory();
// The count, bounded to 0..kViewHistorySize whatever a drawing stored.
int32_t ViewHistoryCount();

// ---- shared by the view commands ----
// Entries of the scale table in use, bounded to 1..18 of the table (0 when
// the drawing says none).
int32_t ScaleEntriesInUse();
// A view scale that can be divided by and stepped from.
bool UsableViewScale(double s);
// True while a perspective is current and zooming in it is not allowed: the
// view keys walk the camera instead.
bool PerspectiveWalks();
// Puts the scale table's corner and scale in force as the active window's
// view; nothing when the scale or the window is empty.
void ApplyScaleTableView();
// Applies the scale table's view, redraws the whole window and copies it to
// the screen.
void RedrawScaleTableView();

}  // namespace krvn
