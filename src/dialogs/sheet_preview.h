// Two commands over the drawing scale and the plot sheet, and the drawing
// routines they share with the plot layout, the layer and symbol windows
// and the drag dispatcher.
//
// Menu 331 sets the drawing scale from the scale list. Menu 337 previews
// the plot sheet on the drawing: it zooms so that the sheet of the current
// plot setup fills the window at the chosen percentage, draws the sheet
// outline with its tile divisions, lets the outline follow the cursor (drag
// mode 12), and moves the sheet where the user clicks.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/point.h"
#include "geometry/matrix.h"
#include "views3d/scale_choice.h"

namespace krvn {

struct PipeCtx;
struct LyrRecord;

inline constexpr int32_t kMenuScaleList = 331;
inline constexpr int32_t kMenuSheetPreview = 337;
inline constexpr int32_t kDragSheetOutline = 12;
// The key code that asks the preview to take the plot setup's sheet again.
inline constexpr int32_t kKeySheetRefresh = 10000;

inline constexpr int32_t kMsgScaleCurrent = 171;
// The scale list chooses the drawing's plot scale, whoever asks: it is
// titled with the plot scale's label, not with the hatch pattern's.
inline constexpr int32_t kLabelScaleLevel = 145;
inline constexpr int32_t kMsgSheetSize = 1523;
inline constexpr int32_t kMsgSheetBy = 1568;
inline constexpr int32_t kMsgExtentsOn = 1218;
inline constexpr int32_t kMsgExtentsOff = 1219;
inline constexpr int32_t kMsgExtentsRecomputed = 74;
inline constexpr int32_t kLabelSheetLevel = 153;
inline constexpr int32_t kMsgSheetPrompt = 165;
inline constexpr int32_t kMsgSheetPercent = 671;
inline constexpr int32_t kMsgSheetColumns = 1108;
inline constexpr int32_t kMsgSheetRows = 1109;
inline constexpr int32_t kLabelSheetPercent = 281;
inline constexpr int32_t kLabelSheetTiles = 472;
inline constexpr int32_t kLabelSheetExtents = 444;
inline constexpr int32_t kLabelSheetRecompute = 560;
inline constexpr int32_t kLabelSheetOrigin = 1581;
inline constexpr int32_t kSheetOutlineColour = 8;

// Menu 331's state; its argument is a pointer to the caller's flag (a
// byte) that becomes 1 when the scale changed.
struct ScaleListRecord {
  int32_t stage;  // 0 done, 1 asking
  int32_t chosen;
  ScaleChoiceArgs choice;
};
static_assert(std::is_trivially_copyable_v<ScaleListRecord>);

// The outline the drag routine draws about the cursor.
struct SheetOutlineRecord {
  double halfWidth;
  double halfHeight;
  int32_t columns;
  int32_t rows;
  int32_t colour;
};

struct SheetPreviewRecord {
  int32_t stage;  // 0 to 6
  double halfWidth;
  double halfHeight;
  point centre;
  uint8_t gridFlag1;  // the current layer's grid switches, cleared while the preview runs
  uint8_t gridFlag2;
  uint8_t callFlag;
  int32_t percentBefore;
  double sheetWidth;  // drawing units
  double sheetHeight;
  int32_t viewIndex;  // the saved view
  double viewCornerX;
  double viewCornerY;
  double viewScale;
  SheetOutlineRecord outline;
  int32_t entered;  // the integer being asked
  uint8_t outlineShown;
  uint8_t keepView;  // back from a display key: the view the user chose stays
  PointRequest input;
  IntRequest number;
  ValueRequest escape;
};
static_assert(std::is_trivially_copyable_v<SheetPreviewRecord>);

// The eight corners of the box: 0 to 3 at the minimum z, 4 to 7 at the
// maximum, each four running (min x, min y), (min x, max y), (max x, max y),
// (max x, min y).
void box8corners(const point& min, const point& max, point out[8]);

// The error line: the sheet of the current plot setup, width by height, in
// inches or millimetres.
void ShowSheetSize();

// One temporary line through the drawing pipeline, in the colour, moved by
// the matrix (null: none).
void PreviewLine(int32_t mode, int32_t colour, const mat4* m, int32_t flags, double x1, double y1, double x2,
                 double y2);
// The rectangle about the centre and, with tiles, its inner divisions.
void SheetOutline(const point& centre, int32_t mode, int32_t colour, bool tiles, const mat4* m, double halfHeight,
                  double halfWidth);
// The drawing's extent box (a rectangle in plan, twelve edges in 3D).
void ExtentBox(int32_t mode);
// Drag mode 12: the outline about the cursor.
void SheetOutlineDrag(const point& pt, uint8_t draw);
// Sets the outline the drag routine draws.
void SetSheetOutlineDrag(const SheetOutlineRecord& outline);

// Draws the entities of one layer through the pipeline; deferred fills go
// into selection set 13. Returns the break result of the scan.
int32_t DrawLayerPreview(PipeCtx& c, const LyrRecord& layer);
// Stage 1's picture: every layer (the current one first) through
// DrawLayerPreview, then what set 13 holds.
void DrawSheetPreviewLayers();

int32_t ScaleListState(int32_t menu, uint8_t action, void** record, void** args);
int32_t SheetPreviewState(int32_t menu, uint8_t action, void** record, void** args);

void RegisterSheetPreviewStates();

}  // namespace krvn
