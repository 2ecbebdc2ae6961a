// The fields of a symbol definition: the item name (the first string
// attribute: its name is the key, its value the description) and the user
// fields of integer, real and text type that symbol reports list. The
// editor window (sym_edit_field_dialog.h) edits them as a table; writing
// back replaces those fields and leaves every attribute of another type as
// it was. Also here: the purge of unused symbol definitions and the three
// symbol commands of this subsystem (417 fields, 421 name, 422 purge).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "commands/menu_entries.h"
#include "commands/symbol_pick_state.h"
#include "commands/request_functions.h"
#include "layers_symbols/symbol_purge.h"
#include "database/symbol_table.h"

namespace krvn {

inline constexpr int32_t kMenuSymFields = 417;
inline constexpr int32_t kMenuSymName = 421;
inline constexpr int32_t kMenuSymPurge = 422;

inline constexpr int32_t kMsgNoItemKey = 1182;
inline constexpr int32_t kMsgTypeInteger = 3401;
inline constexpr int32_t kMsgTypeReal = 3402;
inline constexpr int32_t kMsgTypeText = 3403;
inline constexpr int32_t kMsgFieldsCaption = 4294;
inline constexpr int32_t kMsgNewFieldName = 4295;
inline constexpr int32_t kMsgColName = 4296;
inline constexpr int32_t kMsgColType = 4297;
inline constexpr int32_t kMsgColValue = 4298;
inline constexpr int32_t kMsgBtnNew = 4299;
inline constexpr int32_t kMsgBtnDelete = 4300;
inline constexpr int32_t kLabelSymFields = 197;
inline constexpr int32_t kMsgSymFieldsPick = 397;
inline constexpr int32_t kLabelSymName = 572;
inline constexpr int32_t kMsgSymNamePick = 97;
inline constexpr int32_t kMsgSymNameIs = 98;
inline constexpr int32_t kMsgSymNameEnd = 278;
inline constexpr int32_t kMsgPurgeAsk = 118;
inline constexpr int32_t kMsgPurgedOne = 430;
inline constexpr int32_t kMsgPurgedMany = 431;
inline constexpr int32_t kMsgSymbolNotLoaded = 1843;

inline constexpr size_t kFieldNameWidth = 12;
inline constexpr size_t kFieldTextWidth = 80;
inline constexpr size_t kFieldIntWidth = 6;
inline constexpr size_t kFieldRealWidth = 11;

// One user field: type 0 integer, 1 real, 2 text; the value as shown.
struct SymField {
  std::string name;
  int32_t type = 2;
  std::string value;
};

struct SymFields {
  std::string key;          // the item-name key
  std::string description;  // the item's description
  std::vector<SymField> rows;
};

// The fields of the symbol as the editor shows them.
SymFields ReadSymbolFields(const SymRec& sym);
// Replaces the symbol's integer, real and string attributes by the fields,
// in one undo step; attributes of other types stay. The record is written.
void WriteSymbolFields(SymRec& sym, const SymFields& fields);

// A value as typed: a leading minus, then digits (and for reals one decimal
// point or comma). False for any other character.
bool FieldValueAccepts(int32_t type, const std::string& text);
// The value stored for a typed one: "0" for a number that does not convert.
std::string FieldValueStored(int32_t type, const std::string& text);
// The width of a value's edit.
size_t FieldValueWidth(int32_t type);
std::string FieldTypeName(int32_t type);

// Shows the fields editor; true when confirmed and written.
bool EditSymbolFields(SymRec& sym);
class TFSymEditField;
// Tests answer the editor here; nullptr restores the modal window.
using SymEditFieldRunner = std::function<bool(TFSymEditField& dialog)>;
void SetSymEditFieldRunner(SymEditFieldRunner runner);

struct SymFieldsState {
  int32_t step;
  SymRec sym;
  uint8_t preselected;
  PackedShortString<255> name;  // the preselected symbol's name
  SymPickRequest pick;
  Sym410Request save;  // the confirmed symbol going back to its file
  Sym411Request load;  // a preselected symbol the drawing lacks, from its file
};

struct SymNameState {
  int32_t step;
  SymRec sym;
  SymPickRequest pick;
};

struct SymPurgeState {
  int32_t step;
  uint8_t talk;
  AnswerRequest answer;
};

int32_t SymFieldsMenu(int32_t menu, uint8_t action, void** record, void** args);
int32_t SymNameMenu(int32_t menu, uint8_t action, void** record, void** args);
int32_t SymPurgeMenu(int32_t menu, uint8_t action, void** record, void** args);
void RegisterSymbolFieldStates();

}  // namespace krvn
