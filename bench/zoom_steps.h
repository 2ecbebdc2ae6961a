// The two zooms the display benchmarks time, as the window's keys make
// them: zoom to extents (the View menu's), and in by four about the view's
// centre.
#pragma once

#include "core/point.h"
#include "database/extents.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "views3d/view_steps.h"
#include "views3d/zoom_window.h"

namespace krvn::bench {

// The drawing's extents, then the zoom window onto them, drawn. Not
// inlined, so that a profile can collect it alone
// (--toggle-collect='*ZoomExtents()').
[[gnu::noinline]] inline void ZoomExtents() {
  point lo{}, hi{}, centre{};
  dwg_extents(lo, hi, centre, false);
  ZoomWindow(lo, hi, false, true);
}

// The lay-out a walk of the whole drawing leaves to the window's next
// wait, made as the window makes it while it waits.
inline void LayOutWhileIdle() {
  while (dwg_idle_listing_due() && dwg_list_while_idle(0)) {
  }
}

// Zooms in by four about the view's centre, drawn.
inline void ZoomIn() {
  const double s = ScaleTable.currentFactor;
  const double cx = ScaleTable.cornerX + draw_rects.width / s / 2;
  const double cy = ScaleTable.cornerY + draw_rects.height / s / 2;
  ScaleTable.currentIndex = 0;
  ScaleTable.currentFactor = s * 4;
  ScaleTable.cornerX = cx - draw_rects.width / (s * 4) / 2;
  ScaleTable.cornerY = cy - draw_rects.height / (s * 4) / 2;
  RedrawScaleTableView();
}

}  // namespace krvn::bench
