// Menu 11, the escape-key input state: a state that wants the user to choose
// the next action by function key asks for it here and continues when this
// state returns, the key in the request's KeyCode. While it waits, clicks
// in the drawing draw plain 2D lines from click to click on the current
// layer, one undo step per line; a click on the previous point, or the exit
// key, starts a new chain.
//
// With both walls switches on, clicks draw smart walls instead: the first
// two points and a side pick store the first wall, every further point one
// more. With the walls switch on and smart walls off, each segment becomes
// the lines of a line wall (architecture/line_walls), the first one after a
// side pick where the alignment needs it. A click while the symbol browser
// has a symbol waiting places that symbol (menu 415) instead.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/escape_input_state.h"
#include "commands/function_labels.h"
#include "commands/menu_entries.h"
#include "architecture/line_walls.h"
#include "architecture/wall_input.h"
#include "commands/request_functions.h"
#include "core/drawing_state.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMsgLinesNextPoint = 547;
inline constexpr int32_t kMsgNotInThisView = 1549;
inline constexpr int32_t kMsgStepLines = 2975;

// Sub-states of menu 11.
enum EscapeSubState : int32_t {
  kEscEnd = 0,
  kEscFirstPoint = 1,
  kEscNextPoint = 2,
  kEscLineWallSide = 4,     // line walls: which way the wall is flipped
  kEscLineWallFace = 5,     // line walls: on which side of the drawn face
  kEscWallFirstPoint = 11,
  kEscWallNextPoint = 12,
  kEscWallSide = 13,
  kEscSymbolPlace = 20,     // the browser's waiting symbol is being placed
};

// The state's own record; the arena zero-fills it.
struct EscapeInputRecord {
  int32_t SubState;
  LabelSet SavedLabels;   // the caller's labels, saved on entry
  int32_t SavedLevel;     // the caller's level caption, by label number
  char SavedPrompt[256];  // short string: the message-line text on entry
  uint8_t FirstSegment;   // the next point makes the first segment of a chain
  point P1;               // start and end of the segment being drawn
  point P2;
  int32_t WallsMode;      // the walls switch, taken at each first point
  uint8_t RestoreLabels;  // put SavedLabels back before the next first-point prompt
  uint8_t EntrySmartWalls;  // the walls switches on entry
  int32_t EntryWallsMode;
  SmartWallInput Smart;
  LineWallRun Lines;
  PointRequest Request;
  point SavedAnchor;      // the rubber-band anchor kept across a symbol placement
  int32_t ReturnState;    // the sub-state to go back to after it
  Sub415Request Place;    // menu 415's argument record
};
static_assert(std::is_trivially_copyable_v<EscapeInputRecord>);

int32_t EscapeInputState(int32_t menu, uint8_t action, void** record, void** args);

// The caller's labels need to be shown again after this key: false for the
// keys that only flip a label of the caller's in place.
bool LabelsNeedRestore(int32_t key);

// Exported: requests menu 11 with its own prompts off.
void getesc(EscapeRequest* rec, int32_t* next);

// Binds menu 11 and registers getesc.
void RegisterRootLines();

}  // namespace krvn
