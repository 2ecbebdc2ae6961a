// The architecture menu, menu 390: how walls are drawn (kinds, widths,
// alignment, the properties of the middle, cavity and extra lines), the
// switch between line walls and smart walls, the smart walls' display
// switches and options, the wall style dialogs, and the door, window and
// cut commands of either kind of wall. SmartWallMode chooses its face: the
// line-wall menu (sub-state 1) or the smart-wall menu (31); F10 flips it.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"
#include "styles/line_type_commands/line_type_chooser.h"

namespace krvn {

inline constexpr int32_t kMenuArchitecture = 390;
inline constexpr int32_t kMsgNotAWall = 5820;

struct ArchMenuState {
  int32_t subState;       // 0 end, 1 line walls, 31 smart walls, the rest below
  int32_t answer;         // the line-type chooser's answer
  int32_t requestWord;    // the chooser's page, cleared before each request
  uint8_t redraw;         // a display switch has just redrawn the walls
  ModeRecord mode;        // the openings to refit
  point fence[kFenceRoom];
  EntRecord wall;         // picked in sub-state 37
  EscapeRequest input;
  // Beside the named fields: the value being entered, the requests, the
  // menu entered from a key and the arguments handed to it.
  double distance;
  int32_t integer;
  int32_t colour;
  int32_t enterMenu;      // a menu to enter on the next call
  uint8_t fromMenu;       // that menu has ended
  uint8_t pageTurn;       // the line-type chooser turned its page
  int32_t replaceKind;    // argument of menu 4031
  void* noCutArgument;    // nil: menu 4032 runs interactively
  PointRequest pick;
  DisRequest dis;
  IntRequest intRequest;
  ClrRequest clr;
  LineTypeChooserRequest lineType;
  SelEntsMsgRec select;
};
static_assert(std::is_trivially_copyable_v<ArchMenuState>);

int32_t ArchMenu(int32_t menu, uint8_t action, void** record, void** args);

// The dialogs the menu opens: the line-wall settings (F5 of the line-wall
// menu) and the smart-wall styles (F5 of the smart-wall menu). Tests put
// their own in place of the modal ones; nil restores them.
using ArchDialogRunner = void (*)();
void SetArchMenuDialogs(ArchDialogRunner lineWalls, ArchDialogRunner smartWalls);

// The openings of the selection that belong to the wall are fitted to it
// again; the number fitted.
int32_t RefitSelectedOpenings(const EntRecord& wall, ModeRecord& mode);

void RegisterArchMenu();

}  // namespace krvn
