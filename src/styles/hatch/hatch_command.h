// The hatch command (menu 351) and the pattern pick (menu 352). The command
// hatches the closed entities the user selects, or boundaries drawn with
// the polyline input, with the drawing's current pattern, scale, angle,
// origin and fill rule; it also removes hatches and changes those settings.
// The pick chooses the current pattern from the pattern files and the
// patterns the drawing stores, a page of names on the function keys.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "commands/selection.h"

namespace krvn {

inline constexpr int32_t kMenuHatch = 351;
inline constexpr int32_t kMenuHatchPick = 352;
// The hatch set and the boundaries drawn in the command.
inline constexpr int32_t kSelSetHatch = 15;
inline constexpr int32_t kSelSetHatchBounds = 14;

inline constexpr int32_t kMsgHatchSelect = 439;
inline constexpr int32_t kMsgHatchSetFull = 1589;
inline constexpr int32_t kMsgHatchAssociative = 2083;
inline constexpr int32_t kMsgHatchScalePrompt = 3805;
inline constexpr int32_t kMsgHatchAnglePrompt = 435;
inline constexpr int32_t kMsgHatchOriginPrompt = 793;
inline constexpr int32_t kMsgHatchBoundaryPrompt = 1678;
inline constexpr int32_t kMsgHatchPickPrompt = 433;
inline constexpr int32_t kMsgScaleToViewOff = 3819;
inline constexpr int32_t kMsgScaleToViewOn = 3820;
inline constexpr int32_t kMsgHatchStatus = 3822;  // 3822..3825 around the values
inline constexpr int32_t kMsgFillRuleName = 3464;  // 3465..3467 the rules' names
inline constexpr int32_t kMsgPreviewSizePrompt = 3826;

// The caller's record of the pattern pick: it keeps the page between picks.
struct HatchPickRequest {
  int32_t pageOffset;
};

struct HatchPickState {
  uint8_t name[256];
  uint8_t nextPage;
  uint8_t prevPage;
  uint8_t scaleToView;
  int32_t step;
  FieldRequest field;
  uint8_t savedSuppression;  // sub-state 2: the flag before it was set
  EscapeRequest escape;      // sub-state 2: the display-scale key
};

struct HatchCommandState {
  // The working layer of the polyline input while boundaries are drawn: a
  // layer record of its own, never linked into the drawing's layers.
  LyrRecord tempLayer;
  uint8_t tempLayerExists;
  uint8_t undoMarked;
  int32_t step;
  int32_t returnStep;
  int32_t count;
  point extMax;
  point extMin;
  uint8_t singleClick;
  uint8_t remove;
  uint8_t closed;
  uint8_t startNew;
  uint8_t filled;
  uint8_t inputMode;
  uint8_t savedShowHatch;
  uint8_t highlight;
  uint8_t resetPending;
  uint8_t savedSuppression;
  HatchPickRequest pick;
  ModeRecord mode;
  point fence[kFenceRoom];
  lgl_addr firstVertex;
  lgl_addr lastVertex;
  int32_t pendingKey;
  double scaleInput;
  double angleInput;
  int32_t previewSize;
  union {
    IntRequest integer;
    SelEntsMsgRec select;
    EscapeRequest escape;
    RealRequest real;
    DisRequest dis;
    PointRequest point;
    PlineRequest pline;
    ValueRequest value;
  } request;
};

// The polyline record, on the current z base and height, for a boundary
// drawn through the polyline input (its vertex chain first to last); the
// hatch and fill commands store it.
EntRecord DrawnBoundaryPolyline(lgl_addr firstVertex, lgl_addr lastVertex, bool closed);

int32_t hatch_state(int32_t menu, uint8_t action, void** record, void** args);
int32_t hatch_pick_state(int32_t menu, uint8_t action, void** record, void** args);
void RegisterHatchStates();

}  // namespace krvn
