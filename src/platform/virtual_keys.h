// Keys by the numbers the program's key tables use: the classic virtual-key
// codes (letters and digits as their upper-case characters, VK_LEFT 37, F1
// 112, ...). Qt names its keys differently; this is the one translation.
#pragma once

#include <cstdint>

namespace krvn::platform {

enum VirtualKey : int32_t {
  kVkBack = 8,
  kVkTab = 9,
  kVkReturn = 13,
  kVkShift = 16,
  kVkControl = 17,
  kVkMenu = 18,  // Alt
  kVkEscape = 27,
  kVkSpace = 32,
  kVkPrior = 33,  // Page Up
  kVkNext = 34,   // Page Down
  kVkEnd = 35,
  kVkHome = 36,
  kVkLeft = 37,
  kVkUp = 38,
  kVkRight = 39,
  kVkDown = 40,
  kVkInsert = 45,
  kVkDelete = 46,
  kVkF1 = 112,
  kVkF10 = 121,
  kVkF11 = 122,
  kVkF12 = 123,
  kVkOemPlus = 187,   // the "=" key of the main keyboard
  kVkOemMinus = 189,  // the "-" key of the main keyboard
};

// Modifier bits as the key tables test them.
enum KeyModifier : int32_t { kModShift = 1, kModCtrl = 2, kModAlt = 4 };

// The virtual key of a Qt key (Qt::Key); 0 for keys the tables never name.
// keypadKey: the key came from the numeric keypad, whose minus and plus are
// other keys than those of the main keyboard.
int32_t VirtualKeyOfQtKey(int qtKey, bool keypadKey = false);
// Modifier bits of Qt::KeyboardModifiers.
int32_t ModifiersOfQt(int qtModifiers);
// The keyboard's modifiers at this moment (the application's view of them).
int32_t KeyboardModifiersNow();

}  // namespace krvn::platform
