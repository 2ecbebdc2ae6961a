// The settings page (menu 100) and its sub-menus: units of distance (101)
// and angles (102); the drawing password (106) is the files' menu. Every value lives in the
// drawing's settings records and is saved with the drawing; the autosave
// interval also goes to the INI file, and the display push value is the
// program's own and not saved.
//
//   record   offset  type     name
//   Savevar  318     double   pan step, fraction of the window (0 < f <= 1)
//   Savevar  2128    byte     no dimension-text preview
//   Savevar  2129    byte     wide cursor
//   Savevar  2130    byte     full-window cursor
//   Savevar  2131    byte     grid-angle angles (polar entry adds the grid angle)
//   Savevar  2132    int32    wide cursor width, 2 to 9
//   Savevar  2136    int32    cursor size in pixels while not full-window
// The cursor and preview fields had no place in the stored record yet;
// they take free bytes of it.
#pragma once

#include <cstdint>
#include <string>

#include "commands/request_functions.h"
#include "core/drawing_state.h"

namespace krvn {

KRVN_RECORD_VALUE(Savevar, PanStep, double, 318)
KRVN_RECORD_FLAG(Savevar, NoDimTextPreview, 2128)
KRVN_RECORD_FLAG(Savevar, WideCursor, 2129)
KRVN_RECORD_FLAG(Savevar, FullWindowCursor, 2130)
KRVN_RECORD_FLAG(Savevar, GridAngleAngles, 2131)
KRVN_RECORD_VALUE(Savevar, WideCursorWidth, int32_t, 2132)
KRVN_RECORD_VALUE(Savevar, CursorSize, int32_t, 2136)

inline constexpr int32_t kMenuSettings = 100;
inline constexpr int32_t kMenuUnits = 101;
inline constexpr int32_t kMenuAngles = 102;
// The drawing password's menu, which the files subsystem runs.
inline constexpr int32_t kMenuPassword = 106;

struct SettingsMenuState {
  int32_t step;
  int32_t cell;   // an integer setting while it is asked
  double real;    // a real setting while it is asked
  // The drawing window's input flag at entry: the page clears it so that
  // its keys come back to it, and the menus after it need it back.
  uint8_t savedInput;
  union {
    PointRequest pick;
    IntRequest integer;
    RealRequest real;
    DisRequest dis;
    ValueRequest escape;
  } request;
};

struct UnitsMenuState {
  int32_t step;
  int32_t cell;  // the places count while it is asked
  EscapeRequest keys;
  IntRequest integer;
};

struct AnglesMenuState {
  int32_t step;
  point first;
  uint8_t justChanged;  // the type message is not shown on the next display
  union {
    EscapeRequest keys;
    PointRequest pick;
  } request;
};

int32_t SettingsMenu(int32_t menu, uint8_t action, void** record, void** args);
int32_t UnitsMenu(int32_t menu, uint8_t action, void** record, void** args);
int32_t AnglesMenu(int32_t menu, uint8_t action, void** record, void** args);

// Dimension texts erased (true) before and drawn (false) after a change of
// the distance format, while dimensions are shown.
void RedrawDimensions(bool erase);
void ShowUnitType();
// The units page's keys; a unit-type key (1 to 11) alone.
void LabelUnitKeys();
void UnitKeyLabel(int32_t key);
void ShowDecimalPlaces();
// z base and z height lose the z offset.
void RemoveZOffset();

void RegisterSettingsMenuStates();

}  // namespace krvn
