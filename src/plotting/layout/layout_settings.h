// The drawing settings of plot layouts: the current sheet, the switches of
// the layout placement (automatic extents, drag the drawing, snap to tiles,
// tile marks as crosses), the outline-only drawing of layout views, the
// frames of the other views on the sheet and the layout-view link option.
// They are saved with the drawing. No default row names them; they take
// stored bytes that no row or accessor held, and never move. An older
// drawing reads them as zero: sheet 0, every switch off, the other views'
// frames shown (the byte keeps the switch inverted for that).
//
//   record   offset  type    name
//   Savevar  7680    int32   current sheet (0..255)
//   Savevar  7684    byte    layout mode of the plotter
//   Savevar  7685    byte    automatic extents
//   Savevar  7686    byte    outline only for layout views
//   Savevar  7687    byte    layout-view link option
//   Savevar  7688    byte    the other layout views hidden (frame option off)
//   Savevar  7689    byte    drag the drawing
//   Savevar  7690    byte    tile marks kind (0 division lines, 1 crosses)
//   Savevar  7691    byte    snap to tiles
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/drawing_state.h"
#include "core/record_fields.h"

namespace krvn {

KRVN_RECORD_VALUE(Savevar, LayoutSheetStored, int32_t, 7680)
KRVN_RECORD_FLAG(Savevar, LayoutMode, 7684)
KRVN_RECORD_FLAG(Savevar, LayoutAutoExtents, 7685)
KRVN_RECORD_FLAG(Savevar, LayoutOutlineOnly, 7686)
KRVN_RECORD_FLAG(Savevar, LayoutLinkOption, 7687)
KRVN_RECORD_FLAG(Savevar, LayoutFramesHidden, 7688)
KRVN_RECORD_FLAG(Savevar, LayoutDragDrawing, 7689)
KRVN_RECORD_VALUE(Savevar, LayoutTileMarks, uint8_t, 7690)
KRVN_RECORD_FLAG(Savevar, LayoutSnapToTiles, 7691)

// A stored sheet outside 0..255 (a damaged header) is sheet 0.
inline int32_t SavevarLayoutSheet() {
  const int32_t s = SavevarLayoutSheetStored();
  return s < 0 || s > 255 ? 0 : s;
}
inline void SetSavevarLayoutSheet(int32_t s) { SetSavevarLayoutSheetStored(std::clamp(s, 0, 255)); }
// The frame option: the sheet shows the other layout views in their frames.
inline bool SavevarLayoutFrames() { return !SavevarLayoutFramesHidden(); }
inline void SetSavevarLayoutFrames(bool on) { SetSavevarLayoutFramesHidden(!on); }

}  // namespace krvn
