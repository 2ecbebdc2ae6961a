// The selection-set menu (561): the user's eight sets shown, filled,
// emptied, named and made active; in its clipboard mode the highlighted set
// gathered for a clipboard command.
#pragma once

#include <cstdint>
#include <string>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/entity_filter.h"
#include "database/iteration_modes.h"
#include "edit2d/edit_common.h"

namespace krvn {

inline constexpr int32_t kMenuSelSetMenu = 561;
// Bit 15 of the active-set word: a switch only this menu changes, set only
// while a set is active.
inline constexpr int32_t kSelSetBit15 = 1 << 15;

inline constexpr int32_t kMsgSelSetBitOn = 1378;
inline constexpr int32_t kMsgSelSetBitOff = 1379;
inline constexpr int32_t kMsgSelSetNoneActive = 1380;
inline constexpr int32_t kMsgSelSetNameTaken = 1382;
inline constexpr int32_t kMsgSelSetMaskOff = 1535;
// The emptying question; 1390 is the undo window's caption.
inline constexpr int32_t kMsgSelSetEmptyQuestion = 1398;

struct SelSetMenuState {
  int32_t maskReturn;  // the sub-state after the mask editor
  int32_t firstStep;   // 1, or 22 in clipboard mode
  int32_t step;
  uint8_t shown;       // the current set is highlighted
  uint8_t savedInput;
  uint8_t nameInput[133];  // short string
  uint8_t adding;          // 1 add, 0 remove
  uint8_t firstShow;
  int32_t lastShown;
  int32_t pendingKey;
  int32_t current;  // 0..7, or 10 in clipboard mode
  ModeRecord mode;
  point fence[kFenceRoom];
  EntFilter ownMask;  // used while the program-wide mask is off
  uint8_t clipboard;
  uint8_t everyEntity;
  uint8_t savedPick;          // the clipboard's ask-for-base-point switch
  int32_t command;            // the clipboard command to run (123 or 124)
  uint8_t commandRecord[32];  // its argument record
  union {
    PointRequest pick;
    SelEntsMsgRec sel;
    FieldRequest field;
    AnswerRequest answer;
    ValueRequest global;
    MaskRequest mask;
  } request;
};

// Keys F1..F8 give sets 0..7; -1 for any other key.
int32_t SetIndexOfKey(int32_t key);
// The key codes 376..383 that a view key hands back with a set.
bool IsSetKey(int32_t key);
// At most 8 characters, blanks up to 8.
std::string PadSetName(const std::string& name);
// Labels keys 1..8 with the set names ("$" before the active one when
// asked) and the exit key, and shows them.
void LabelSetKeys(bool markActive);
// The set's members highlighted, or back to normal when shown.
void HiliteSet(int32_t set, bool on, uint8_t& shown);
// A shown set back to normal under the busy cursor; a break stops it.
void UnhiliteSetBusy(int32_t set, uint8_t& shown);

int32_t SelSetMenu(int32_t menu, uint8_t action, void** record, void** args);
void RegisterSelSetMenu();

}  // namespace krvn
