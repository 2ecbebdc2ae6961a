// The attributes of reference instances, read and written by name on the
// instance's own chain (in the space the record was read from). Writers
// record undo and store the instance's header, so the record passed in
// follows its stored chain.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/point.h"
#include "database/attributes.h"
#include "database/entity_record.h"

namespace krvn {

// The chain as records; a damaged or looping chain ends where it breaks.
std::vector<AtrRecord> XrefAtrChain(const EntRecord& e);
bool XrefAtrNameIs(const AtrRecord& a, std::string_view name);
bool XrefAtrFind(const EntRecord& e, std::string_view name, AtrRecord& out);
bool XrefAtrInt(const EntRecord& e, std::string_view name, int32_t& value);
bool XrefAtrPoint(const EntRecord& e, std::string_view name, point& value);
bool XrefAtrText(const EntRecord& e, std::string_view name, std::string& value);
// Deletes every attribute of the name; the count deleted.
int32_t XrefAtrDeleteAll(EntRecord& e, std::string_view name);
// Appends a new attribute; false when it could not be linked.
bool XrefAtrAddText(EntRecord& e, std::string_view name, std::string_view value, int32_t type);
bool XrefAtrAddInt(EntRecord& e, std::string_view name, int32_t value);
bool XrefAtrAddReal(EntRecord& e, std::string_view name, double value);
bool XrefAtrAddPoint(EntRecord& e, std::string_view name, point value);
// Updates the first attribute of the name, or adds it.
bool XrefAtrSetPoint(EntRecord& e, std::string_view name, point value);
bool XrefAtrSetInt(EntRecord& e, std::string_view name, int32_t value);

}  // namespace krvn
