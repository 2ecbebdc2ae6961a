// Display names of entities and entity kinds, as lists, reports and the
// identify command show them.
#pragma once

#include <cstdint>
#include <string>

#include "database/entity_record.h"

namespace krvn {

// Message numbers.
inline constexpr int32_t kMsgArrowPolylineName = 5427;
inline constexpr int32_t kMsgUnknownKindName = 642;
inline constexpr int32_t kMsgKind100Name = 5725;

// dest := the name of an entity kind (cut to max), then the case argument:
// 0 leaves it, 1 upper-cases, any other value lower-cases. Kinds 30 to 45
// take the caption of their class in the object-entity class registry.
void enttypename(std::string& dest, int max, int32_t kind, int caseArg);

// dest := the display name of an entity: for an object entity with its live
// object, its class's short name (classShortName set) or caption (clear);
// for an arrow polyline message 5427; else the name of its kind. The case
// argument as for enttypename.
void entname(std::string& dest, int max, const EntRecord& e, bool classShortName, int caseArg);
// Appends that name (built 255 wide) to dest, within max.
void strcat_entname(std::string& dest, int max, const EntRecord& e, bool classShortName, int caseArg);

}  // namespace krvn
