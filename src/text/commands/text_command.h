// The text command (menu 250): the user picks a start point and types lines
// of text, in the drawing with a live preview or in the input line; every
// Enter stores the line as one text entity and moves down one line. The
// function keys change the drawing's text settings on the way.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMenuTextCommand = 250;
inline constexpr int32_t kMenuFontCommand = 251;

// The selection set that holds the lines stored by the running command.
inline constexpr int32_t kTextStoredSet = 14;

// The line being typed. The text is in the order it was typed; the shown
// copy in display order (right-to-left families differ).
struct TextLineRec {
  uint8_t restore;      // put the saved size, angle and aspect back at the end
  int32_t font;         // font cache index of the text font
  point pos;            // current position
  point start;          // line start
  point offset;         // second pick minus first (aligned and fitted text)
  double savedSize;
  double savedAngle;
  double savedAspect;
  uint8_t text[256];    // short string
  uint8_t shown[256];   // short string
  point pens[256];      // pen position before each shown character
};

struct TextCommandState {
  int32_t sub;
  int32_t nextSub;      // after the start point: 7, or 12 for aligned and fitted text
  uint8_t attrMode;
  uint8_t scaleKeysFree;
  uint8_t savedShowText;
  uint8_t savedCallFlag;
  uint8_t cursorShown;
  int32_t key;          // the answer of a key request
  double real;          // the answer of a value request
  int32_t integer;
  TextLineRec line;
  PointRequest pick;
  FieldRequest field;
  DisRequest dis;
  IntRequest intReq;
  RealRequest realReq;
  ValueRequest escape;
  uint8_t plotScaleChanged;  // the plot-scale choice's answer
  void* plotScaleReq;        // its request record
  uint8_t subRec[32];        // argument record of the knock-out menu's commands
};

// The argument of menu 251: the caller's font, which the chooser changes
// when the user confirms one.
struct FontCommandArg {
  PackedShortString<80> name;
  uint8_t kind;  // 0 vector, 1 TrueType
};

struct TextSettingsState {
  int32_t sub;
  TextSettingsArg* arg;
  uint8_t level[256];   // the caller's level caption and prompt, shown again
  int32_t levelLabel;
  uint8_t prompt[256];
  double real;
  int32_t integer;
  PointRequest pick;
  DisRequest dis;
  IntRequest intReq;
  RealRequest realReq;
};

// The error line: size, angle (when asked), weight, slant, aspect and font.
void ShowTextSettings(bool withAngle);
// The error line: the text size and the name of plot scale index.
void ShowTextScale(int32_t index);
// PgUp and PgDn: the drawing's plot scale one step up (while a higher one
// exists) or down (while above the first), then the text size at the scale
// on the error line; false for any other key.
bool TextPlotScaleKey(int32_t key);
// The text style dialog (of the font dialog's mode) on the current text
// settings; OK stores them.
void RunTextStyleDialog(uint8_t mode);

int32_t TextCommand(int32_t menu, uint8_t action, void** record, void** args);
// Menu 251: the font chooser on the argument's font.
int32_t FontCommand(int32_t menu, uint8_t action, void** record, void** args);
// Menu 253: the text settings keys, then a point or a key for the caller.
int32_t TextSettingsMenu(int32_t menu, uint8_t action, void** record, void** args);

// Binds the text states into the dispatch table.
void RegisterTextStates();

}  // namespace krvn
