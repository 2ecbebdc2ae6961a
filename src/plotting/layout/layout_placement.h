// The plot layout placement (menu 346): the input state in which the user
// lays the drawing onto a sheet of paper, either as a new layout view or
// by moving an existing one. The drawing window shows the whole sheet with
// its dashed outline and the other layout views of the sheet; a rectangle
// of the drawing's extents follows the cursor; keys choose the alignment
// or an insertion point, the plot scale, the rotation, the tiles and how
// the extents are found; a click places the drawing and ends the state,
// leaving the view window set for the caller to keep.
//
// The same request serves the short services of the layout mode without a
// click: show the sheet, draw or erase one layout view, switch a layer of
// one, store the current layers and clip cube or the rotation into one.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/views.h"
#include "display/pipeline.h"
#include "plotting/layout/layout_outline.h"

namespace krvn {

inline constexpr int32_t kMenuLayoutPlacement = 346;

// The layout request is the record of menuSub346 (fields in the record's
// order):
//   k2, k1  the caller's view zoom as two window values; carried, not read
//   b1      the paper outline is on the screen
//   b2      the outline is stale (the paper size changed)
//   addr    the layout view to work on; nil for a plain placement
//   k3      the request mode (LayoutRequestMode)
//   zero    placed: 1 once a click placed the drawing
//   k4      the sheet number
//   nil     a layer to switch inside the layout view; nil for none
using LayoutRequest = Sub346Request;

enum LayoutRequestMode : int32_t {
  kLayoutPlaceNew = 0,     // with a view: erase it and end
  kLayoutShowSheet = 1,    // with a view: place it anew
  kLayoutDrawView = -1,
  kLayoutStoreLayers = 10,
  kLayoutStoreRotation = 11,
};

// Horizontal alignment codes, then vertical ones.
enum LayoutAlign : uint8_t { kAlignLeft = 0, kAlignRight = 1, kAlignCentreH = 2 };
enum LayoutVAlign : uint8_t { kAlignTop = 0, kAlignBottom = 1, kAlignCentreV = 2 };

// After a placement: (horizontal alignment, vertical alignment, +1) or
// (insertion x, insertion y, -1).
extern point LayoutPlacement;

// The plot rotation matrix and its inverse: a layout view drawn on the
// sheet is turned by them about its rotation centre.
mat4& PlotRotationMatrix();
mat4& PlotRotationInverse();

// The state record of menu 346.
struct PlotLayoutState {
  int32_t sub;
  double windowWidth;  // pixels, at entry
  double windowHeight;
  double paperHalfWidth;  // drawing units
  double paperHalfHeight;
  point paperCentre;  // always the origin
  point extCentre;
  double extHalfWidth;
  double extHalfHeight;
  uint8_t extStale;
  uint8_t savedGrid1;
  uint8_t savedGrid2;
  uint8_t savedInputFlag;
  LayoutDragRecord drag;
  PipeCtx ctx;
  ViewRecord entryView;
  ViewRecord workView;
  uint8_t workViewKept;
  uint8_t savedAutoExtents;
  int32_t scaleIndex;
  uint8_t useX;
  double percentFactor;
  double angle;
  point savedSnapOrigin;
  point savedSnapIncrement;
  uint8_t savedSnapFlag;
  uint8_t snapSaved;
  double alignOffsetX;
  double alignOffsetY;
  uint8_t hAlign;
  uint8_t vAlign;
  uint8_t insertionMode;
  point extMin;
  point extMax;
  point insertion;
  int32_t multiPercent;
  uint8_t savedAngleSnap;
  double angleAnswer;
  PointRequest pick;
  DisRequest angleRequest;
  ValueRequest escape;
};
static_assert(std::is_trivially_copyable_v<PlotLayoutState>);

int32_t plot_layout_state(int32_t menu, uint8_t action, void** record, void** args);
void RegisterLayoutPlacementState();

}  // namespace krvn
