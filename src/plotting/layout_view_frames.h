// The layout-view frames of a drawing window: while a sheet of plot layouts
// is shown, every layout view drawn on it leaves its rectangle in window
// coordinates, the saved view it shows, its plot scale and its name. The
// frames tell which layout lies under a point: the layout menus pick by it
// and the drawing window's plot-layout popup names the layout under the
// cursor.
//
// Each drawing keeps its own frames (they belong to its window); the calls
// below work on the active drawing's and find nothing without one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"

namespace krvn {

inline constexpr int kLayoutFrameNameWidth = 80;

// The attribute of a layout view made from a saved view: that view's name.
inline constexpr const char* kLayoutLinkedAtr = "DetailLinked";

// One drawn layout view.
struct detailrectype {
  point corner1{0, 0, 0};  // window coordinates (see LayoutFrameWindowPoint)
  point corner2{0, 0, 0};
  lgl_addr view{-1, 0};
  std::string name;        // at most 80 characters
  int32_t scaleIndex = 0;
  bool linked = false;     // the view carries "DetailLinked"
  std::string linkedName;  // its text, trimmed, at most 80 characters
};

// A drawing point in the frames' window coordinates: the window pixel of
// the point with the screen's aspect factor taken out of y.
point LayoutFrameWindowPoint(const point& drawing);

// With add, appends a frame (reading "DetailLinked" of the view when the
// view can be read); without, deletes the first frame of that view.
void RegisterLayoutFrame(bool add, const point& corner1, const point& corner2, int32_t scaleIndex,
                         const std::string& name, lgl_addr view);
// The sheet is shown anew: the drawing's frames are dropped.
void ClearLayoutFrames();
int32_t LayoutFrameCount();
// The active drawing's frames in registration order.
std::vector<detailrectype> LayoutFrames();

// The frame under a drawing point: among the frames that contain it
// strictly, the first found, replaced by a later one only when that one's
// centre is strictly nearer in plan. False when none contains it.
bool LayoutFrameAt(const point& drawing, detailrectype& frame);

// A dialog gave the view a new name: its first frame takes it.
void RenameLayoutFrame(lgl_addr view, const std::string& name);

// The hint for the frame under a drawing point: its name, message 4855 and
// its scale's name, for a linked view message 5515 and the linked name in
// quotes (at most 80 characters); the corners of its rectangle grown by 3
// pixels, in drawing units, for the highlight.
bool LayoutFrameHoverAt(const point& drawing, std::string& hint, lgl_addr& view, point corners[4]);
// The same under the drawing window's cursor, without the corners.
bool LayoutFrameHoverAtCursor(std::string& hint, lgl_addr& view);
// The nearest frame that contains the point shows that view.
bool IsLayoutViewUnderPoint(const point& drawing, lgl_addr view);

// The plot layout under the drawing window's cursor: its name and the
// address of its saved view.
bool PlotLayoutAtCursor(std::string& name, lgl_addr& view);

// The plot-layout hover mode: on while the plotter shows a sheet and waits
// in one of its layout menus. The drawing window then outlines the layout
// view under the resting cursor and shows its hint, and a Ctrl+right click
// opens the plot-layout popup; it is the drawing window's plot-layout mode
// flag of the pick state.
bool& LayoutHoverMode();
// The mode ends; the drawing window's outline and hint go with it.
void LayoutHoverOff();
// The drawing window's hover over a layout view: its frame grown by 3
// pixels (four corners in drawing units), a number telling the views apart
// (never 0) and the hint.
bool LayoutDetailAt(const point& at, point corners[4], int64_t& address, std::string& hint);

}  // namespace krvn
