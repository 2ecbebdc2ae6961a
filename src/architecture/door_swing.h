// The door-swing command, menu 394: doors drawn as plain lines and arcs in
// walls drawn as plain lines. Two picks give the opening on one wall face,
// a third the side the leaf opens to, a last one the face the swing marker
// goes on; the wall's lines are cut at the opening first when the wall
// search is on. It shares the opening switches of the door command and
// keeps its own settings (architecture/door_swing_settings.h).
#pragma once

#include <cstdint>
#include <type_traits>

#include "architecture/door_swing_edits.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/drawing_state.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuDoorSwing = 394;

inline constexpr int32_t kMsgSwingNoWall = 1448;
inline constexpr int32_t kMsgSwingHeight = 1310;

// The kinds of drawn door.
enum DoorSwingKindValue : int32_t {
  kSwingSingle = 0,
  kSwingDouble = 1,
  kSwingBifold = 2,
  kSwingBypass = 3,
  kSwingPocket = 4,
  kSwingOverhead = 5,
};

struct DoorSwingState {
  int32_t state;        // 0 end, 1..17
  int32_t layerResult;
  int32_t returnState;  // after a value input
  uint8_t kinds[6];     // the byte of the current kind is 1
  double savedTop;      // zhite when the command began
  int32_t layerOption;
  uint8_t savedPick;
  uint8_t cutBusy;
  uint8_t cutDone;
  uint8_t pickByEdges;  // PickOpeningByEdges at the first pick
  point p1, p2, p3, p4, p5;
  PointRequest request;
  uint8_t pocket;
  double value;         // a distance or angle being entered
  int32_t colour;
  int32_t layerPosition;
  DisRequest dis;
  ClrRequest clr;
  LayerRequest layer;
  AnswerRequest answer;
  WallCutRequest cut;
  DoorSwingMark mark;   // the opening of the door being drawn
};
static_assert(std::is_trivially_copyable_v<DoorSwingState>);

int32_t DoorSwingCommand(int32_t menu, uint8_t action, void** record, void** args);

// The drawing routines, each storing and drawing its entities on the current
// layer with the current properties (the single swing with pen 4). The
// points are those of the command: P1, P2 the opening on the picked face,
// P3 the swing side, P4, P5 the ends on the other face, S the last pick.
void DrawSingleSwing(point a, point b, point c);
void DrawDoubleSwing(point p1, point p2, point p3);
void DrawBifoldPair(point p1, point p2, point p3);
void DrawBypass(point p1, point p2, point s, point p5, point p4);
void DrawPocket(point p1, point p2, point s, point p5, point p4);
void DrawOverhead(point p1, point p2, point s, point p5, point p4);
void DrawSwingMarker(point s, point p1, point p2, point p5, point p4);
// The jambs and closing lines after a wall cut; the four face points move
// as the jambs need.
void DrawSwingJambs(point& p1, point& p2, point& p4, point& p5, bool pocket);

void ShowDoorHeight();

void RegisterDoorSwingStates();

}  // namespace krvn
