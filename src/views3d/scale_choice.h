// The two states over the drawing's list of view scales: the scale choice
// (menu 534) puts the names of the list's scales on the function keys and
// answers with the number of the key pressed; the to-scale command (menu
// 535) zooms the view about the window centre to the list scales the user
// chooses, as often as liked, and leaves one entry on the view history for
// the whole command.
#pragma once

#include <cstdint>
#include <type_traits>

namespace krvn {

inline constexpr int32_t kMenuScaleChoice = 534;
inline constexpr int32_t kMenuToScale = 535;

inline constexpr int32_t kLabelScaleExit = 54;
inline constexpr int32_t kLabelToScaleLevel = 128;
inline constexpr int32_t kMsgChooseScale = 295;

// The argument record of the scale choice, filled by its caller.
struct ScaleChoiceArgs {
  int32_t* scale;     // receives the chosen entry
  uint8_t cancelled;  // out: the exit key ended the choice
};

struct ScaleChoiceRecord {
  int32_t state;
  int32_t key;  // the key read
};

struct ToScaleRecord {
  double entryScale;
  int32_t state;
  int32_t entryIndex;
  double entryX;
  double entryY;
  int32_t chosen;
  double lastScale;  // the view scale before the last change
  ScaleChoiceArgs choice;
  uint8_t changed;
};
static_assert(std::is_trivially_copyable_v<ScaleChoiceRecord> && std::is_trivially_copyable_v<ToScaleRecord>);

int32_t ScaleChoiceState(int32_t menu, uint8_t action, void** record, void** args);
int32_t ToScaleCommand(int32_t menu, uint8_t action, void** record, void** args);

// Binds menus 534 and 535.
void RegisterScaleChoiceStates();

}  // namespace krvn
