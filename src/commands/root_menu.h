// Menu 0, the root menu: the bottom of every command stack. It shows two
// pages of twenty function keys from which the main command families are
// entered by their menu numbers, and quits the program. A command it enters
// returns to the page it came from.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/escape_input_state.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_filter.h"

namespace krvn {

inline constexpr int32_t kMenuRoot = 0;
inline constexpr int32_t kMsgQuitting = 545;
// The printer check's report is these four messages run together.
inline constexpr int32_t kMsgNoPrinterFirst = 2764;
inline constexpr int32_t kMsgNoPrinterLast = 2767;

// The construction-line sub-menu.
inline constexpr int32_t kLabelLines = 1564;       // its key on page 2 and its caption
inline constexpr int32_t kMsgLineFirstPoint = 6450;
inline constexpr int32_t kMsgLineSecondPoint = 6451;
inline constexpr int32_t kMsgDeleteLinesQuestion = 6453;
inline constexpr int32_t kMsgLinesHidden = 6454;
inline constexpr int32_t kMsgLinesShown = 6455;
inline constexpr int32_t kMsgLinesColour = 6456;
inline constexpr int32_t kMsgLinesFlagOn = 6457;
inline constexpr int32_t kMsgLinesFlagOff = 6458;
// The rubber band from the first point to the cursor.
inline constexpr int32_t kDragConstLine = 1009;

// The root's states: a page to show, a page waiting for its key, a command
// about to be entered, the two steps of quitting; the construction-line
// sub-menu's steps (42 to 46) and the answers they wait for (52 to 56).
enum RootState : int32_t {
  kRootPage1 = 1,
  kRootPage2 = 2,
  kRootWaitPage1 = 11,
  kRootWaitPage2 = 12,
  kRootEnter = 20,
  kRootQuit = 30,
  kRootQuitDone = 31,
  kRootLines = 42,
  kRootLineSecond = 43,
  kRootLinesDelete = 44,
  kRootLinesColour = 45,
  kRootLinesType = 46,
  kRootWaitLineFirst = 52,
  kRootWaitLineSecond = 53,
  kRootWaitDelete = 54,
  kRootWaitColour = 55,
  kRootWaitType = 56,
};

struct RootMenuRecord {
  int32_t state;
  point line_first;     // the two points of the construction-line sub-menu
  point line_second;
  int32_t return_state;  // the page a command returns to
  int32_t command;       // the menu number about to be entered
  EscapeRequest request;
  // The sub-menu's requests, and the values its colour and line-type
  // choices fill before they go into the drawing's settings.
  PointRequest point_request;
  AnswerRequest answer;
  ClrRequest colour_request;
  uint8_t line_type_request[1 + 2 * sizeof(void*)];
  int32_t colour;
  uint8_t line_type;
  double spacing;
  // The Curves menu's request: arcs and circles, no option flags.
  CurveReqRec curves;
};
static_assert(std::is_trivially_copyable_v<RootMenuRecord>);

int32_t RootMenu(int32_t menu, uint8_t action, void** record, void** args);

// Editing commands take their plan variant: the view is the plan, INI
// General "EditForceTo2D" is on, or a key string plays back that has not
// switched to 3D.
bool Use2DEdit();
// A key string is playing back; switched3d once it asked for the 3D
// variants ("^!").
void SetKeyStringPlayback(bool playing, bool switched3d);
// A key string plays back that has not switched to 3D: the root menu then
// takes the plan variants of the editing commands, and the 3D edit menu
// its 3D ones, whatever the view.
bool KeyStringPlaysUnswitched();

// The entries of the text command and of the macro runner: they store the
// menu number the caller returns (250 and 538). The text entry's option is
// the text command's to read.
void menuText(int32_t option, int32_t* next);
void menuRunMacro(int32_t* next);

// Shows every construction line of the drawing (show) or hides them all:
// each is drawn again or erased, until the user breaks off; then the
// hidden setting follows and the error line says which it is now.
void ShowKind27Lines(bool show);

// MaskOff, which the root menu runs every time, is the mask's own
// (database/entity_filter.h).

// A printer is installed.
bool PrinterInstalled();
// The same; when none is, the check's report is shown.
bool PrinterCheck();

// The one-byte flag the root clears on entry; the escape menu, two 3D menus
// and the macro machine set and read it.
extern uint8_t root_shared_flag;

}  // namespace krvn
