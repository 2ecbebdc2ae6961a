// Menu 403: which symbol another command means. The user points at an
// instance and the state hands back its definition; a key ends it and is
// handed back instead. (Template cells and the symbol browser name symbols
// too once they exist.)
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "database/symbol_table.h"

namespace krvn {

inline constexpr int32_t kMenuSymPick = 403;

// The request of menuSub403: the caller's symbol record, filled with the
// definition picked.
struct SymPickRequest {
  SymRec* sym;
  uint8_t kind;  // out: 0 a symbol was chosen, 2 a key ended the state
  int32_t key;   // out, with kind 2
};

struct SymPickStateRec {
  int32_t step;
  PointRequest pick;
};

int32_t SymPickState(int32_t menu, uint8_t action, void** record, void** args);
void RegisterSymbolPickStates();

}  // namespace krvn
