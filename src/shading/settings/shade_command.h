// Menu 5011, the function-key command for OpenGL shading: from its menus
// the user shades the current view, switches, colours, names and places the
// seven lights, sets ambient light, highlight level, edge type and output
// size, opens the shading settings dialog and marks the entities that take
// shadows. Every change goes into the drawing's shading attributes at once.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"
#include "database/shade_settings.h"

namespace krvn {

inline constexpr int32_t kMenuShadeCommand = 5011;

struct ShadeCmdRecord {
  int32_t subState;        // 0 ends the command
  int32_t returnSubState;  // after the views menu
  int32_t light;           // 1..7
  int32_t pickViewMode;    // the view mode when light picking began
  GLShadeSettings settings;
  GLLightRec lights[kGLLightCount];
  uint8_t name[133];       // short string
  ModeRecord mode;
  point fence[kFenceRoom];
  uint8_t shadowMark;      // marking (1) or unmarking (0) receivers
  int32_t value;           // an integer being entered, or a colour
  double elevation;        // a user elevation being entered
  union {
    PointRequest pick;
    IntRequest integer;
    DisRequest distance;
    FieldRequest field;
    SelEntsMsgRec select;
  } request;
};
static_assert(std::is_trivially_copyable_v<ShadeCmdRecord>);

int32_t ShadeCmd(int32_t menu, uint8_t action, void** record, void** args);
// Writes a position over the text of message 1292 and shows it after the
// text of message n on the error line.
void ShowLightPos(const point& p, int32_t message);
void RegisterShadeStates();

}  // namespace krvn
