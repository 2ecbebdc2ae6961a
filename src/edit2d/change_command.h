// The Change command (menu 562): properties of entities that already exist
// are changed in place. The user picks which properties to change, then
// selects entities; every selection applies the current choices again until
// the exit key. In match mode the values come from a picked source entity
// instead of being typed. Entity mode lives here; the text and arrow modes
// share the record and live in change_text.cpp.
//
// Where the record keeps the options the command writes: option A is the
// entity's `aux2` byte (construction lines start with it on, as new
// choices do), option B `aux4`, the draw option bit 0 of `optbytes[2]`; the
// fill mode, knock-out and paper-scale bytes are those of
// display/entity_flags.h.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/drawing_state.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "commands/selection.h"
#include "display/text_attr.h"

namespace krvn {

inline constexpr int32_t kMenuChange = 562;
inline constexpr int32_t kChangeFlagCount = 22;
inline constexpr int32_t kChangeCompCount = 6;

// Property flags of entity mode.
enum ChangeFlag : int32_t {
  kChgLineType = 0,
  kChgWidth = 1,
  kChgColour = 2,
  kChgSpacing = 3,
  kChgOvershoot = 4,
  kChgZBase = 5,
  kChgZHeight = 6,
  kChgWinLineType = 7,
  kChgWinSpacing = 8,
  kChgMaterial = 9,
  kChgOptionA = 10,
  kChgScale = 11,
  kChgRotation = 12,
  kChgStyle = 13,
  kChgOptionB = 14,
  kChgDrawOption = 15,
  kChgFill = 16,
  kChgFillAlt = 17,
  kChgPaper = 18,
  kChgKnockX = 19,
  kChgKnockY = 20,
  kChgLayer = 21,
};

// Property flags of text mode.
enum ChangeTextFlag : int32_t {
  kTxtSize = 0,
  kTxtWeight = 1,
  kTxtAngle = 2,
  kTxtAspect = 3,
  kTxtEdit = 4,
  kTxtFont = 5,
  kTxtTtfFill = 6,
  kTxtSlant = 7,
  kTxtAllCaps = 8,
  kTxtJustify = 9,
  kTxtUnderline = 10,
  kTxtOverline = 11,
  kTxtRich = 12,
};

// Property flags of arrow mode.
enum ChangeArrowFlag : int32_t {
  kArrSize = 0,
  kArrReal1 = 1,
  kArrStyle = 2,
  kArrReal2 = 3,
  kArrInt = 4,
  kArrColour = 5,
};

// Sub-states.
enum ChangeStep : int32_t {
  kChgDone = 0,
  kChgMenu = 1,
  kChgAskLineType = 2,
  kChgAskWidth = 3,
  kChgAskColour = 4,
  kChgAskSpacing = 5,
  kChgAskOvershoot = 6,
  kChgAskZBase = 7,
  kChgAskZHeight = 8,
  kChgTextMenu = 9,
  kChgTextSize = 11,
  kChgTextWeight = 12,
  kChgTextAngle = 13,
  kChgTextAspect = 14,
  kChgTextSlant = 15,
  kChgTextEdit = 16,
  kChgMatchPick = 17,
  kChgTextMatchPick = 18,
  kChgJustify = 19,
  kChgDimChange = 20,
  kChgSecond = 21,
  kChgAskWinLineType = 22,
  kChgAskWinSpacing = 23,
  kChgAskMaterial = 24,
  kChgAskOptionA = 25,
  kChgAskPaper = 26,
  kChgScaleMenu = 27,
  kChgRotMenu = 28,
  kChgAskScaleX = 29,
  kChgAskScaleY = 30,
  kChgAskScaleZ = 31,
  kChgAskRotX = 32,
  kChgAskRotY = 33,
  kChgAskRotZ = 34,
  kChgAskScaleAll = 35,
  kChgAskRotAll = 36,
  kChgAskOptionB = 37,
  kChgArrowMenu = 38,
  kChgArrowStyle = 39,
  kChgArrowSize = 40,
  kChgArrowReal1 = 41,
  kChgArrowFile = 42,
  kChgArrowReal2 = 43,
  kChgArrowInt = 44,
  kChgArrowColour = 45,
  kChgArrowMatchPick = 47,
  kChgAskDrawOption = 48,
  kChgFillMenu = 49,
  kChgAskFillAlt = 50,
  kChgAskKnockX = 51,
  kChgAskKnockY = 52,
  kChgTextRich = 53,
};

// The arrow of an arrow polyline as the command keeps it.
struct ChangeArrow {
  int32_t style;  // 0..5
  double size;
  double real1;
  double real2;
  int32_t integer;
  int32_t colour;
  uint8_t open;
  uint8_t symbol[256];  // short string: the symbol file of style 5
  int32_t styleBefore;  // the style before style 5 was chosen
};

// The state record of ChangeCmd.
struct ChangeState {
  // Entity values.
  int32_t lineType;
  int32_t typedWidth;
  int32_t lineWidth;
  int32_t colour;
  double spacing;
  double overshoot;
  double zBase;
  double zHeight;
  double winSpacing;
  EntRecord work;
  int32_t count;
  uint8_t flags[kChangeFlagCount];
  uint8_t comps[kChangeCompCount];  // scale x, y, z; rotation x, y, z
  int32_t step;
  ModeRecord mode;
  int32_t lineTypeAnswer;
  int32_t lineTypePage;
  point fence[kFenceRoom];
  uint8_t match;
  double scratch;  // a prompt's answer, tested before it is taken
  int32_t intScratch;
  // Text values.
  TTFFillRec ttf;
  TextAttrRec textAttr;
  uint8_t justify[4];  // first flag, second flag, horizontal, vertical
  uint8_t editText[256];
  uint8_t firstTextShow;
  uint8_t savedAllCaps;
  uint8_t winLineType;
  int16_t material;
  uint8_t optionB;
  uint8_t optionA;
  int32_t yesKey;
  int32_t noKey;
  uint8_t paperChoice;
  point scale;
  point rot;
  uint8_t sourceHasMatrix;
  ChangeArrow arrow;
  uint8_t arrowName[256];
  uint8_t arrowPath[256];
  uint8_t drawOption;
  uint8_t fillChoice;
  uint8_t fillAlt;
  double knockX;
  double knockY;
  uint8_t fontAccepted;
  double richValue;
  lgl_addr sourceLayer;
  uint8_t exitOnChoice;  // INI "Exit LockSize On Selection"
  uint8_t editing;       // an edit-one-at-a-time pass is running
  union {
    SelEntsMsgRec sel;
    PointRequest pick;
    IntRequest integer;
    RealRequest real;
    DisRequest dis;
    ClrRequest clr;
    TxtSizRequest txtSize;
    FieldRequest field;
    FileNameRequest file;
    MaterialRequest material;
    uint8_t bytes[96];
  } request;
};

// Messages and labels the tests name.
inline constexpr int32_t kMsgChangeNothingChosen = 1612;
inline constexpr int32_t kMsgChangeMatchOn = 1740;
inline constexpr int32_t kMsgChangeMatchOff = 1741;

// Elevations a z base or a z height sets, by kind (objects aside).
void ChangeSetZ(EntRecord& e, bool base, double value);
// The z base and z height an entity shows, by the same table.
void ChangeGetZ(const EntRecord& e, double& base, double& height);

// The state procedure.
int32_t ChangeCmd(int32_t menu, uint8_t action, void** record, void** args);

// ---- shared with the text and arrow modes (change_text.cpp) ----
void ResetChangeValues(ChangeState& r);
// The display and the continuation of the text and arrow sub-states; the
// display result is the next menu.
int32_t ChangeTextShow(ChangeState& r);
void ChangeTextContinue(ChangeState& r);
// The flags back to 0 and the mode's values to the drawing's.
bool AnyFlag(const ChangeState& r, int32_t first, int32_t last);
// A property key: the flag flips; switched on, its value is asked at the
// step, in match mode only when always (a match takes it from the source).
void ChangeFlipAsk(ChangeState& r, uint8_t& flag, int32_t step, bool always = false);
// The match switch, with its message.
void ChangeToggleMatch(ChangeState& r);
// Leaving a mode: the values back to the drawing's, no scaling or rotation.
void ChangeResetAll(ChangeState& r);

void RegisterChangeStates();

}  // namespace krvn
