// What the door, window and door-swing commands share: the search for the
// wall on a chosen layer (the layer choice, the question when that layer is
// off, the answer), and the placing of a door or window object from its
// template: the picks, the preview at the cursor, the store as one undo
// step, the ways out that free the template.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

class TKVArchOpening;

// ---- the wall layer ------------------------------------------------------------------------

// F5 of the commands: toggles the wall-layer search. Switched off it
// reports which walls are searched; switched on it shows the wall layer
// (the current layer when the remembered one cannot be read) and answers
// true: the caller asks for the layer then.
bool WallLayerSearchKey();
// With the wall-layer search on: false when the wall layer is switched off
// (the caller asks the question). A wall layer that cannot be read switches
// the search off with message -1328.
bool WallLayerReady();
// The question on the wall layer that is off: its name on the error line,
// the question on the message line.
void AskWallLayerQuestion();
// Yes switches the wall layer on and redraws; no switches the search off.
void ApplyWallLayerAnswer(bool yes);
// The layer request came back: true when done, false when the chosen layer
// is off and the layer is to be asked again.
bool WallLayerChosen(const LayerRequest& r);

// ---- the switches of the line-wall door swing and window lines ------------------------------

// Sets a switch of the command's settings and names its new state on the
// message line: msgOn or msgOff.
void SetSwitchAndReport(bool on, void (*set)(bool), int32_t msgOn, int32_t msgOff);
// Names where the jamb or frame depth comes from: the wall (message 2600),
// or the depth given, after message 2601.
void ReportDepthFromWall(bool fromWall, double depth);

// ---- the view the openings are picked in ------------------------------------------------------

// The pick mode of the line-wall opening commands' point requests: the view
// the user turns to while a command waits stays on the screen.
inline constexpr int32_t kOpeningPickKeepsView = 5;
// Line walls are plan lines, so their openings are picked in the plan view:
// the commands start in it, and a click in a view turned to while they wait
// is refused with message 13861 (true) and asked again.
void StartInPlan();
bool RefusedOutsidePlan();

// ---- placing a door or window ----------------------------------------------------------------

inline constexpr int32_t kMsgOpeningNoWall = 1448;
inline constexpr int32_t kMsgOpeningLayerGone = -1328;
inline constexpr int32_t kMsgOpeningsInPlan = 13861;
inline constexpr int32_t kMenuStyleReplaceState = 4031;

// Sub-states of the door and window commands.
enum : int32_t {
  kOpeningEnd = 0,
  kOpeningPlacing = 1,
  kOpeningLayerChoice = 2,
  kOpeningQuestion = 3,
  kOpeningStyleReplace = 4,
};

struct OpeningCommandState {
  int32_t subState;     // kOpening...
  int32_t layerResult;
  int32_t step;         // 1 first pick, 2 second pick, 3 side pick
  int32_t layerOption;
  uint8_t dragging;
  uint8_t showStyle;
  uint8_t complete;     // the side point is in
  ObjectId object;      // the template, owned by the command
  EntRecord templ;      // holding the template
  point first;          // the first point as picked
  point picks[3];       // as placed
  int32_t layerPosition;
  int32_t replaceKind;  // the argument of the style replacement
  LayerRequest layer;
  AnswerRequest answer;
  PointRequest request;
};
static_assert(std::is_trivially_copyable_v<OpeningCommandState>);

// What differs between the door and the window command.
struct OpeningCommandKind {
  int32_t entKind;          // 35 or 36
  int32_t cannotBuild;      // the message when a free one cannot be built
  void (*sync)(OpeningCommandState&);
  // Builds the geometry from three points as a check (no generation).
  bool (*check)(TKVArchOpening&, point p1, point p2, point p3);
};

TKVArchOpening* OpeningOf(const OpeningCommandState& s);
// Action 0: a fresh template.
void OpeningEnter(OpeningCommandState& s, const OpeningCommandKind& k);
// Every way out frees the template.
void OpeningFree(OpeningCommandState& s);
void OpeningEndPreview(OpeningCommandState& s);
// Back to the first pick, the points cleared.
void OpeningRestart(OpeningCommandState& s);
// The template follows the cursor as its next point.
void OpeningStartPreview(OpeningCommandState& s);
// The template's copy stored as one undo step; a copy whose two ends
// coincide is taken out again. The template starts over.
bool OpeningStore(OpeningCommandState& s);
// The third pick of a free opening: checked, then stored, or the message.
void OpeningFinishFree(OpeningCommandState& s, const OpeningCommandKind& k);
// The layer checks of a pick: false when the pick cannot place anything
// (message 2468), or when the wall layer needs the question (sub-state 3).
bool OpeningLayersReady(OpeningCommandState& s);
// The exit key: ends the command at the first pick, else restarts.
void OpeningExitKey(OpeningCommandState& s);
// F5 and Shift+F4 of the commands: into the layer choice or the style
// replacement; true when the key was one of them.
bool OpeningSubStateKey(OpeningCommandState& s, int32_t key);
// Serves sub-states 2 to 4 (and 0); false for sub-state 1, which is the
// caller's. next is the state to enter.
bool OpeningServeSubState(OpeningCommandState& s, int32_t& next);
// A request of sub-states 2 to 4 came back: true when it was one of them.
bool OpeningSubStateReturn(OpeningCommandState& s);

// Regenerates and redraws the walls whose edges a changed opening touched.
void RedrawCutWalls();

}  // namespace krvn
