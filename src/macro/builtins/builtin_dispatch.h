// The three numbered tables of the macro built-ins that the escape opcodes
// reach: 222 selects table 1 (procedures), 223 table 2 (functions) and 224
// table 3 (commands), the next code byte the entry. An entry either runs a
// routine of a built-in family, which takes its operands from the macro
// stack and pushes its results itself, or stores the menu number of a
// macro input state or program command in the step's result, or does
// nothing. Entries without a routine end the macro with error 82; tables 2
// and 3 first name the unknown entry in a message box.
//
// The tables are data (builtin_tables.cpp): every entry's kind, menu number
// and routine name. The families enter their routines with
// RegisterEvmBuiltin as they are built; a named routine not yet entered
// ends the macro with error 82 like an unknown entry, without the box.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace krvn {

// A built-in routine; result is the step's menu-number slot (0 on entry).
using EvmBuiltin = void (*)(int32_t& result);

enum class BuiltinKind : uint8_t {
  None,      // no entry
  Routine,   // a routine of a built-in family
  State,     // stores a menu number
  Nop,       // no effect
  NotFound,  // shows "evm N not found" and goes on
};

struct BuiltinRow {
  uint8_t entry;
  BuiltinKind kind;
  int32_t menu;      // State: the menu number stored
  uint8_t variant;   // State: the 3D entry variant set first (1 or 2), 0 none
  const char* name;  // Routine: the built-in's name
};

// The row of entry n of table 1, 2 or 3; a row of kind None for an entry
// the table does not hold.
BuiltinRow EvmBuiltinRow(int32_t table, int32_t n);

// Enters a family's routine for an entry of kind Routine; false (nothing
// entered) for any other entry.
bool RegisterEvmBuiltin(int32_t table, int32_t n, EvmBuiltin fn);
// Whether a family has entered the routine of entry n of table 1, 2 or 3.
bool EvmBuiltinEntered(int32_t table, int32_t n);

// A family's entries as one table: table 0 names an opcode of the
// machine, 1 to 3 an entry of the built-in tables.
inline constexpr uint8_t kEvmOpcodeTable = 0;
struct EvmEntry {
  uint8_t table;
  uint8_t entry;
  EvmBuiltin fn;
};
void RegisterEvmEntries(std::initializer_list<EvmEntry> rows);

void evm_builtin_proc(int32_t& result, int32_t n);
void evm_builtin_func(int32_t& result, int32_t n);
void evm_builtin_cmd(int32_t& result, int32_t n);

// The 3D entry variant (1 or 2) that the 3D sub-menus of menus 1010, 1011,
// 1012 and 1015 start with; set3dvariant takes the switch (0 or 1).
int32_t Entry3DVariant();
void set3dvariant(int32_t sw);

// The texts of the boxes.
inline constexpr const char* kEvmUnknownFunc = "Unknown op in opcode 2 : ";
inline constexpr const char* kEvmUnknownCmd = "unknown op in opcode3 : ";

}  // namespace krvn
