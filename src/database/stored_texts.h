// Stored texts: variable-length texts kept as blobs of an address space and
// referenced from a record by a logical address (a nil address is the empty
// text; zero bytes inside a text are kept). On top of them, the shared
// attribute text of a symbol instance and the rule that decides which text
// an attribute-text entity (kind 15) shows. The tree of the values placed
// symbols hold is in database/symbol_att_tree.h.
//
// An attribute-text entity keeps three stored texts: its name (atown), its
// prompt (atblob2) and its default value (atshared). While it is shown on
// behalf of a symbol instance, its run-time link fields say so: `linked` is
// the instance context flag and `linkaddr` the address of that instance's
// shared attribute text.
//
// The shared attribute text of an instance (its `symdata`) concatenates one
// entry per attribute that has a value of its own, in no particular order:
// the marker ("~", the attribute id in upper-case hexadecimal of at least
// three digits, "~", a zero byte), the value, and a zero byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/entity_record.h"

namespace krvn {

// Savevar: which attribute texts an instance shows; 2 shows hidden ones too.
inline constexpr size_t kSavevarAttDisplayMode = 1174;
inline constexpr int32_t kAttDisplayAll = 2;

// Flag bits of an attribute-text entity.
inline constexpr int32_t kAttFlagHidden = 1;
inline constexpr int32_t kAttFlagConstant = 2;
inline bool AttIsHidden(int32_t flags) { return (flags & kAttFlagHidden) != 0; }
inline bool AttIsConstant(int32_t flags) { return (flags & kAttFlagConstant) != 0; }

// Empty for a nil or unreadable address; never reads past the blocks present.
std::string ReadStoredStr(TKVAddrSpace* space, lgl_addr addr);
// Stores the bytes at the address, allocating or resizing its blob; false
// when no room is left.
bool WriteStoredStr(TKVAddrSpace* space, lgl_addr& addr, std::string_view text);
bool WriteStoredStrCur(lgl_addr& addr, std::string_view text);

std::string ObjTextMarker(int32_t id);
// Replaces text by the value the shared attribute text at instText holds for
// the id; text stays as it is when there is no entry for it.
void InstanceAttText(TKVAddrSpace* space, int32_t id, lgl_addr instText, std::string& text);

// The text a kind-15 entity shows; empty for other kinds.
std::string GetAttTextShown(const EntRecord& e);
// Name, value for the instance, and prompt (the name when the prompt is
// blank); all empty unless the records are of kinds 15 and 11.
void AttTextFields(const EntRecord& att, const EntRecord& instance, std::string& name, std::string& value,
                   std::string& prompt);
// For a kind-15 entity: the list becomes its name, prompt and default text.
void AttTextList(const EntRecord& e, std::vector<std::string>& list);

}  // namespace krvn
