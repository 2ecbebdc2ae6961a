// Attribute values of placed symbols. Every symbol instance keeps the values
// of its symbol's variable attribute definitions in one stored text, the
// values text: entries of a marker ("~", the definition id in hex, "~", a
// zero character), the value and a zero character, in the order they were
// last written. A definition without an entry shows its default.
//
// The assignment asks for the values (the grid dialog of
// att_def_assign_dialog.h), fills linked fields from lookup tables, and
// writes only the values that changed: a changed value's entry leaves its
// place and is appended, the others stay where they are. Each assignment is
// recorded for undo with the old and the new text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/db_link.h"
#include "commands/request_functions.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "database/symbol_table.h"

namespace krvn {

inline constexpr int32_t kMenuAttribAssign = 439;

inline constexpr int32_t kMsgAssignCaption = 4282;
inline constexpr int32_t kMsgPromptsHeader = 4283;
inline constexpr int32_t kMsgValuesHeader = 4284;
inline constexpr int32_t kMsgAssignOk = 4260;
inline constexpr int32_t kMsgAssignCancel = 4261;
inline constexpr int32_t kMsgAllCaps = 5049;
inline constexpr int32_t kMsgTableMissing1 = 5837;
inline constexpr int32_t kMsgTableMissing2 = 5838;
inline constexpr int32_t kMsgTableMissing3 = 5839;
inline constexpr int32_t kMsgTableMissing4 = 5840;
inline constexpr int32_t kMsgTableMissing5 = 5841;
inline constexpr int32_t kMsgUpdateLinks = 5846;
inline constexpr int32_t kLabelAttribAssign = 1222;
inline constexpr int32_t kMsgAttribAssignPick = 4566;
inline constexpr int32_t kMsgRefreshExamined = 4594;
inline constexpr int32_t kMsgRefreshUpdated = 4595;
// The instance's values text cannot be read: nothing is written.
inline constexpr int32_t kMsgValuesTextDamaged = 5851;

// The symbol record's byte that records a declined search for a moved table.
uint8_t SymSearchDeclined(const SymRec& sym);
void SetSymSearchDeclined(SymRec& sym, uint8_t value);

// One line of a values list: a value (or a prompt) and, for a linked
// definition, its link. Line 0 is the list's header.
struct AttValueRow {
  std::string text;
  DBLinkPtr link;
};
using AttValueList = std::vector<AttValueRow>;

// The values text with the entry of id removed (the marker up to and
// including the zero character before the next "~", or the rest) and
// marker, value and a zero character appended.
std::string ReplaceValueEntry(std::string text, int32_t id, const std::string& value);

// Fills the fill fields on the same table from the row a lookup field's
// value picks; row 0 works on every row, counted from 1.
void ApplyLookups(AttValueList& values, int32_t row);

// Asks for (or, with values, takes) the values of the instance's variable
// definitions and stores those that changed. forced shows the dialog even
// when every definition is preset. question is the caller's record that the
// question whether to update moved links has been asked. The instance
// record is updated in place. False when nothing was written.
bool AssignSymbolAttributes(EntRecord& instance, SymRec& sym, bool forced, const AttValueList* values,
                            uint8_t& question);
// Forgets every value of the instance, then assigns as a placement does.
void ResetSymbolAttributes(EntRecord& instance, SymRec& sym);
// The instance's symbol can be read and holds an attribute-text entity.
bool SymbolHasAttDefs(const EntRecord& instance);
// Applies the lookups again to every instance of the mode.
void RefreshAttribLookups(ModeRecord& mode, int32_t& instances, int32_t& updated, bool redraw);

// The dialog step of the assignment: shows the dialog and returns true for
// OK. Tests answer it here; nullptr restores the modal dialog.
class TfAttDefAssign;
using AttDefAssignRunner = std::function<bool(TfAttDefAssign& dialog)>;
void SetAttDefAssignRunner(AttDefAssignRunner runner);

struct AttribAssignState {
  int32_t sub;  // 1 picking, 0 ended
  uint8_t question;
  PointRequest pick;
};

int32_t AttribAssignMenu(int32_t menu, uint8_t action, void** record, void** args);
void RegisterAttribAssignStates();

}  // namespace krvn
