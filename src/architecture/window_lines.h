// The windows command for line walls, menu 393: windows drawn as plain
// lines. The user picks the window's width along the wall (two ends, or the
// centre and one end) and a point on the wall's near side; the command cuts
// the opening with the wall-cut engine (menu 391) or lays the window out
// from the wall's centre line, and draws glass lines, sills, an optional
// frame with returns, an optional centre marker and, where the wall is not
// closed at the jambs, head lines. The lines of one window end one group on
// the current layer and undo as one step with the cut.
#pragma once

#include <cstdint>
#include <type_traits>

#include "architecture/cut_wall_command.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuWindowLines = 393;
inline constexpr int32_t kMsgCutWallStaysOn = 1231;

struct WindowLinesState {
  int32_t subState;
  int32_t returnState;   // where a value input returns to
  int32_t layerResult;
  uint8_t savedPickMarkers;
  uint8_t done;          // set by the engine
  uint8_t busy;
  uint8_t byEnds;        // WindowByEnds at the first pick
  double savedHeight;
  double savedBase;
  point near1, near2, side;
  point far1, far2;
  point firstPick;
  PointRequest input;
  WallCutRequest cut;
  DisRequest dis;
  WallSearchSteps search;
  double value;
};
static_assert(std::is_trivially_copyable_v<WindowLinesState>);

// The window's corners: near1, near2 on the near face, far1, far2 opposite.
struct WindowCorners {
  point near1, near2, far1, far2;
};

// The far corners from the picks taken as the wall's centre line: the
// corners move half the wall width toward the side point and away from it.
void WindowCentreLineLayout(WindowCorners& c, point side);
// The frame with its returns (six lines); returns the inset of the sills.
double DrawWindowFrame(WindowCorners& c);
// The marker, glass lines, sills, their returns and head lines; baseZ is
// the Z base the command started with.
void DrawWindowLines(WindowCorners c, point side, double inset, double baseZ);

int32_t WindowLinesCommand(int32_t menu, uint8_t action, void** record, void** args);

void RegisterWindowLinesStates();

}  // namespace krvn
