// The entity selection input states every editing command starts from.
// A command fills a request record (callSelEntsMsg, callSelEnts or
// callSelEntsEx, commands/menu_entries.h), enters menu 503, 502 or 604 and,
// when it is continued with result 0, walks the mode record the selection
// filled. 503 turns a prompt message into a text and passes on to 502; 502
// owns the fence count, the first corner and the saved function-key labels
// and passes on to 604, which does the selecting: a pick of one entity or
// its group, an area (rotated with the cross-hair too), a fence of up to
// 512 points, crossing, the mask, the active selection set, the previous
// selection and select-all.
//
// The states neither highlight nor change entities. They fill the caller's
// mode record and keep the drawing window's previous-selection list, which
// walk 30 reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/function_labels.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_filter.h"
#include "database/iteration_modes.h"

namespace krvn {

inline constexpr int32_t kMenuSelEntsMsg = 503;
inline constexpr int32_t kMenuSelEnts = 502;
inline constexpr int32_t kMenuSelEntsFull = 604;

// The caller's fence point array has room for 515 points; 512 are used.
inline constexpr int32_t kFenceRoom = 515;
inline constexpr int32_t kFenceMax = 512;

// Selection modes (sel_mode).
inline constexpr int32_t kSelGroup = 0;
inline constexpr int32_t kSelEntity = 1;
inline constexpr int32_t kSelArea = 2;
inline constexpr int32_t kSelFence = 3;

// Messages and labels.
inline constexpr int32_t kMsgPickNothing = 101;
inline constexpr int32_t kMsgSelPrefix = 126;
inline constexpr int32_t kMsgSelEntity = 123;
inline constexpr int32_t kMsgSelGroup = 124;
inline constexpr int32_t kMsgSelArea = 125;
inline constexpr int32_t kMsgSelSecondCorner = 128;
inline constexpr int32_t kMsgSelSuffix = 924;
inline constexpr int32_t kMsgLayerSearchOn = 542;
inline constexpr int32_t kMsgLayerSearchOff = 543;
inline constexpr int32_t kMsgNoActiveSet = 1380;
inline constexpr int32_t kMsgCrossingOn = 2304;
inline constexpr int32_t kMsgCrossingOff = 2305;
inline constexpr int32_t kMsgFenceFull = 43;  // second message file
inline constexpr int32_t kLabelSelEntity = 49;
inline constexpr int32_t kLabelSelGroup = 50;
inline constexpr int32_t kLabelSelArea = 51;
inline constexpr int32_t kLabelSelFence = -166;
inline constexpr int32_t kLabelMask = 1146;
inline constexpr int32_t kLabelActiveSet = 622;
inline constexpr int32_t kLabelLayerSearch = 15;
inline constexpr int32_t kLabelCrossing = 866;
inline constexpr int32_t kLabelRotatedArea = 1232;
inline constexpr int32_t kLabelExit = 233;

// ---- the state records -----------------------------------------------------------------

struct SelEntsMsgState {
  int32_t active;
  SelEntsRec request;
};

struct SelEntsState {
  int32_t stepVar;  // the step in which a key ended the full selection
  int32_t active;
  SelEntsExRec request;
  int32_t fenceCount;
  point firstCorner;
  LabelSet labels;
};

struct SelEntsExState {
  int32_t step;          // 0 done, 1 pick, 2 escape menu, 3 second corner, 4 fence, 5 mask
  int32_t escapeKey;
  int32_t returnStep;
  uint8_t saveLabels;
  point secondCorner;
  EntFilter* mask;
  uint8_t fenceFromArea;
  uint8_t savedAutoCrossing;
  PointRequest pick;
  ValueRequest escape;
  MaskRequest maskRequest;
};

// ---- the states ---------------------------------------------------------------------------

int32_t selents_msg_state(int32_t menu, uint8_t action, void** record, void** args);
int32_t selents_state(int32_t menu, uint8_t action, void** record, void** args);
int32_t selents_full_state(int32_t menu, uint8_t action, void** record, void** args);

// ---- the settings the states keep ---------------------------------------------------------

// sel_mode as the states read it: a value outside 0..3 (a damaged drawing)
// counts as entity mode.
int32_t SelMode();
// INI General "Automatic Crossing Selection" as the running selection sees
// it (F1 may switch it off until the selection ends).
bool AutoCrossing();
void SetAutoCrossing(bool on);
// The two flags that mark a running selection (the drawing window's mouse
// handler reads the first; the second lets the select-all key through).
bool SelectionRunning();

// ---- the routines -------------------------------------------------------------------------

// Whether the area from first to second runs against the cross-hair's
// horizontal arm (for an unrotated cross-hair: second lies left of first).
bool sel_area_reversed(const point& first, const point& second);
// The fence prompt for point n (1-based) with the request's prompt text.
void fence_prompt(int32_t n, const std::string& prompt);
// Draws (mode 1) or erases (0) the outline of the fence's first count
// points, closed or open.
void fence_draw_outline(point* points, int32_t count, int32_t mode, bool closed);

// ---- the previous selection ----------------------------------------------------------------

// The active drawing window's previous-selection list, which walk 30 reads.
// Removing is constant work per entity, so deleting many entities stays
// linear; a removed entry is skipped by the walk.
void PrevSelClear();
void PrevSelAdd(lgl_addr addr);
void PrevSelRemove(lgl_addr addr);
bool PrevSelContains(lgl_addr addr);
// The entry at index or, when it was removed, the next live one after it;
// false past the end.
bool PrevSelAt(int32_t index, lgl_addr& addr);
int32_t PrevSelCount();
// The live entries in order, and the list made of them again: a drawing
// window keeps its own list while another window is active.
std::vector<lgl_addr> PrevSelSnapshot();
void PrevSelRestore(const std::vector<lgl_addr>& entries);

void RegisterSelectionStates();

}  // namespace krvn
