// The clip cube, menu 1042: every view can limit what it shows to a box in
// model space. The command switches clipping on and off for the current
// projection's view, defines the box by two corners picked in plan, sets its
// bottom and top heights, moves it in steps, and can drop the height limits
// so that the box becomes an endless prism over a plan rectangle. The box
// is kept in the view of each projection's slot and saved with the drawing.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/drawing_state.h"
#include "core/point.h"

namespace krvn {

struct PipeCtx;

inline constexpr int32_t kMenuClipCube = 1042;

// The clip cube's settings (see the table in core/drawing_state.h). The
// no-height flag needs none: it is the view's display flag, Sv byte 1073.
KRVN_RECORD_FLAG(Sv, ClipRedraw, 985)
KRVN_RECORD_VALUE(Sv, ClipStepPlan, double, 986)
KRVN_RECORD_VALUE(Sv, ClipStep3D, double, 994)

// Messages (negative: the second file) and labels.
inline constexpr int32_t kLabelClipLevel = -140;
inline constexpr int32_t kLabelClipPickLevel = -251;
inline constexpr int32_t kLabelClipStepLevel = -559;
inline constexpr int32_t kMsgClipPrompt = -573;
inline constexpr int32_t kMsgClipCorner1 = -161;
inline constexpr int32_t kMsgClipCorner2 = -162;
inline constexpr int32_t kMsgClipBottom = -165;
inline constexpr int32_t kMsgClipTop = -166;
inline constexpr int32_t kMsgClipStep = -1878;
inline constexpr int32_t kMsgClipOn = -163;
inline constexpr int32_t kMsgClipOff = -164;
inline constexpr int32_t kMsgClipRedrawOn = -757;
inline constexpr int32_t kMsgClipRedrawOff = -758;
inline constexpr int32_t kMsgClipNoHeightOn = -1323;
inline constexpr int32_t kMsgClipNoHeightOff = -1324;
inline constexpr int32_t kMsgClipFlat = -410;
inline constexpr int32_t kMsgClipNoView = -710;
inline constexpr int32_t kMsgClipBottomIs = 6690;
inline constexpr int32_t kMsgClipTopIs = 6691;

// Draws (draw true) or erases the outline of the box in XOR through the
// drawing pipeline, as a temporary entity; ctx null: a fresh drawing context.
void clip_outline_draw(point lo, point hi, PipeCtx* ctx, bool noHeight, bool draw);
// Puts the box into the saved view of the mode's slot; false (message -410)
// for a box of no extent in x or y.
bool clip_set(point lo, point hi, point& drawnLo, bool noHeight, int32_t mode, point& drawnHi);
void clip_report_z(double top, double bottom);
void clip_slot_read(int32_t mode, bool& on, point& lo, point& hi, bool& noHeight);
void clip_slot_write(int32_t mode, bool on, point lo, point hi, bool noHeight);
void clip_switch(int32_t mode, bool on, bool redraw);
// Global codes 213 (on) and 214 (off).
void ClipCubeKey(int32_t code);
// The redraw's outline: the window was drawn anew.
void ClipOutlineRedrawn(bool drag);

struct ClipCubeRecord {
  int32_t state;
  int32_t returnState;
  uint8_t planSwitched;
  uint8_t modeClipOn;
  point modeLo, modeHi;
  uint8_t planNoHeight;
  uint8_t planClipOn;
  point planLo, planHi;
  point first, second;
  point drawnLo, drawnHi;
  point currentLo, currentHi;
  int32_t modeAtEntry;
  int32_t modeBeforeEscape;
  uint8_t outlineNoHeight;
  uint8_t storedNoHeight;
  uint8_t entered;
  double value;
  union {
    PointRequest pick;
    DisRequest dis;
    ValueRequest forward;
    ClipRequest clip;
  } request;
};
static_assert(std::is_trivially_copyable_v<ClipCubeRecord>);

int32_t ClipCubeCommand(int32_t menu, uint8_t action, void** record, void** args);
void RegisterClipCube();

}  // namespace krvn
