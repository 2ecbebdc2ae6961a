// The hide command (menu 1033) and its settings menu (1092): the front end
// of hidden-line removal. The key step sets the run options (keep the
// result, clip, tiles, which entities); F1 prepares an unlinked output
// layer, runs the processing as state 1034 inside one undo step, reports
// the time it took and hands the layer to the result-layer state 1007 or
// erases it. Shift+F7 makes the hidden-line pictures of saved views.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/function_labels.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "styles/line_type_commands/line_type_chooser.h"
#include "views3d/goto_view.h"

namespace krvn {

inline constexpr int32_t kMenuHideCommand = 1033;
inline constexpr int32_t kMenuHideSettings = 1092;

inline constexpr int32_t kHideOptsMax = 7;
inline constexpr int32_t kHideTilesDefault = 4;
inline constexpr int32_t kHideFacetsMax = 128;
inline constexpr int32_t kHideViewNameMax = 8;

// Messages of the command (second message file, written as -N).
inline constexpr int32_t kMsgHideScopeNoSet = 1380;
inline constexpr int32_t kMsgHideElapsed = -761;
inline constexpr int32_t kMsgHideTilesGrid = -791;
inline constexpr int32_t kMsgHideTilesXPrompt = -793;
inline constexpr int32_t kMsgHideTilesYPrompt = -794;
inline constexpr int32_t kMsgHideAltTessOff = 765;
inline constexpr int32_t kMsgHideShowHiddenOff = 764;

// The run as state 1034: the output layer's address, the keep, show-hidden
// and region-from-entities flags; the entity-colour flag stays 0.
using HideRequest = Hide1034Request;
void callHideRun(const LyrRecord& layer, const ModeRecord& mode, uint8_t keep, uint8_t showHidden,
                 uint8_t fromEntities, HideRequest* rec, int32_t* next);

// Shared by menus 1033 and 1092; zero-filled when a state is entered.
struct HideCmdState {
  int32_t state;
  int32_t returnState;
  int32_t lineTypeEntry;   // menu 1092 only
  int32_t lineTypeStart;   // menu 1092 only
  int32_t undoToken;       // the undo group of one run
  HideRequest hide;        // the argument of state 1034
  LyrRecord output;        // the output layer, not linked while the run goes
  ModeRecord mode;
  int32_t startTime;       // seconds since midnight
  double savedTol;         // the working tolerance on entry
  lgl_addr chosenView;
  lgl_addr firstListed;
  uint8_t earlierViews;
  uint8_t laterViews;
  lgl_addr viewKeys[12];
  LabelSet savedLabels;
  uint8_t name[133];       // short string
  int32_t escapeKey;       // the raw key handed to the global escape state
  int32_t value;           // what an integer or colour request enters
  double real;             // what a distance request enters
  union {
    PointRequest pick;
    IntRequest integer;
    DisRequest distance;
    ClrRequest colour;
    FieldRequest field;
    ValueRequest escape;
    View3dRequest view3d;
    LineTypeChooserRequest lineType;
  } request;
};
static_assert(std::is_trivially_copyable_v<HideCmdState>);

int32_t hide_state(int32_t menu, uint8_t action, void** record, void** args);
int32_t hideset_state(int32_t menu, uint8_t action, void** record, void** args);

// The entities a run takes by the scope setting; false when scope 2 names
// no selection set.
bool hide_mode_init(ModeRecord& mode);
// The iteration mode and the unlinked output layer of a run, with their
// errors on the error line.
bool hide_prepare(HideCmdState& s);
// "-791 N x M)" on the error line.
void hide_tiles_msg();
void hide_labels();
void hide_keys(HideCmdState& s, int32_t key);
void hideset_labels();
void hideset_keys(HideCmdState& s, int32_t key);

// Settings a drawing or a macro may hold out of range, pulled back as the
// key step shows them.
void hide_settings_clamp();

void RegisterHideCommandStates();

}  // namespace krvn
