// The line-type command (menu 510): the line properties new entities take
// (line type, weight, spacing, window line style and spacing, overshoot and
// its mode), the colour of the current layer, and new user line types picked
// off lines drawn in the drawing. Beside it the status readout of the line
// properties and the hot keys that step the line type and the weight.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/iteration_modes.h"
#include "display/pipeline.h"
#include "commands/selection.h"
#include "styles/line_type_commands/line_type_chooser.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

inline constexpr int32_t kMenuLineType = 510;
inline constexpr int32_t kDragLineTypeSpan = 201;  // used as -201: the span of a new type
inline constexpr int32_t kSelSetLineType = 15;
inline constexpr double kDefaultLineTypeSpacing = 384.0;  // one foot

inline constexpr int32_t kMsgLineTypeNameTaken = 4374;
inline constexpr int32_t kMsgLineTypeNameBad = 4375;
inline constexpr int32_t kMsgWeightTooSmall = 1850;
inline constexpr int32_t kMsgLineTypeStatus = 139;
inline constexpr int32_t kMsgWeightStatus = 910;

// One straight piece of a picked pattern, z always 0.
struct TLineObject {
  point start;
  point end;
};
using LinePieces = std::vector<std::unique_ptr<TLineObject>>;

// The start point and the default end point, the drag's record.
struct LineTypeSpanDrag {
  point start;
  point end;
};

struct LineTypeMenuState {
  int32_t step;
  int32_t answer;  // the chooser's line type, or a function key
  int32_t page;
  point start;
  point end;
  uint8_t name[256];
  ModeRecord mode;
  double newSpacing;
  uint8_t endCorrection;
  uint8_t writeFile;
  LineTypeSpanDrag drag;
  PipeCtx ctx;
  // Values asked into, copied to the packed current properties afterwards.
  int32_t weight;
  int32_t colour;
  double spacing;
  double overshoot;
  uint8_t winStyle;
  double winSpacing;
  point fence[kFenceRoom];
  union {
    LineTypeChooserRequest chooser;
    WinStyleChooserRequest winChooser;
    IntRequest integer;
    ClrRequest clr;
    DisRequest dis;
    EscapeRequest escape;
    PointRequest point;
    SelEntsMsgRec select;
    FieldRequest field;
  } request;
};

int32_t LineTypeMenu(int32_t menu, uint8_t action, void** record, void** args);

void ShowLineTypeStatus();
void StepLineType(bool forward);
void StepLineWeight(bool heavier);

// The extents of selection set 15 with start and end, and (with a list) the
// straight pieces its entities are drawn with.
void CollectSelectionLines(const point& start, const point& end, LinePieces* pieces, point& minCorner,
                           point& maxCorner);
// Defines a line type from the pieces of selection set 15 between start and
// end; the number it got in the drawing, 0 when the drawing did not get it.
int32_t DefineLineTypeFromLines(const point& start, point end, const std::string& name, double spacing,
                                bool endCorrection, bool writeFile);
// The segments of a picked pattern: the pieces in list order (the first
// and last are the start and end points), scaled to the box's X extent.
// False when it makes no type (no width, fewer than three pieces).
bool LineTypeFromPieces(const LinePieces& pieces, const point& boxMin, const point& boxMax, line_desc& desc);

void DragLineTypeSpan(const point& cursor, uint8_t draw);

void RegisterLineTypeStates();

}  // namespace krvn
