// The two states that ask the user for a distance in the drawing's unit
// system.
//
// Menu 12 types a distance into the input field: it shows the current value
// as editable text, asks for a string (menu 8) and parses the answer as a
// distance or an expression, asking again until it is one. Menu 13 wraps it
// with the drawing's distance value list on the function keys, a sign
// toggle and zero; the first preset key replaces the value, later ones add
// to it.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/request_functions.h"

namespace krvn {

inline constexpr int32_t kMenuFieldDistance = 12;
inline constexpr int32_t kMenuDistance = 13;

// Typed distances and angles are cut to this before they are parsed.
inline constexpr int32_t kDisTextMax = 80;

// Said when a typed text is no length, before the field shows the old value.
inline constexpr int32_t kMsgNotALength = 14920;

// The states' own records; the arena zero-fills them.
struct DisFieldRecord {
  uint8_t SubState;  // 1 show the value, 2 show the evaluated expression, 0 done
  FieldRequest Field;
  uint8_t Comment;   // macro-comment state
  uint8_t Text[kDisTextMax + 2];  // short string
};
static_assert(std::is_trivially_copyable_v<DisFieldRecord>);

struct DisKeysRecord {
  uint8_t SubState;
  uint8_t Comment;
  uint8_t Replace;      // the next value key replaces the value
  int32_t Sign;         // +1 or -1
  double Value;         // the value being built; menu 12 types into it
  uint8_t Prompt[256];  // short string
  FieldDisRequest Field;
};
static_assert(std::is_trivially_copyable_v<DisKeysRecord>);

// Menus 12 and 14 share one procedure: what they show and parse differs.
enum class TypedEntry { Distance, Angle };
int32_t TypedEntryState(TypedEntry kind, uint8_t action, DisFieldRecord& r, void* args);

int32_t DisFieldState(int32_t menu, uint8_t action, void** record, void** args);
int32_t DisKeysState(int32_t menu, uint8_t action, void** record, void** args);

// Binds the two states to their menu numbers.
void RegisterDistanceEntryStates();

}  // namespace krvn
