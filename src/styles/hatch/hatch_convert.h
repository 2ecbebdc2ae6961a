// Hatch definitions of drawings, symbol files and layer files from before
// the stored pattern chain: each hatched entity kept its definition in an
// attribute of its own (message 2092 names it) and its pattern's families
// in further attributes (message 2093). The loaders turn them into the
// current definition and the drawing's stored patterns once, when such a
// file is read.
//
// The old values come from files: short values read as far as they go, a
// name's length byte never reaches past its field, and a dash that is not a
// number or beyond any drawing is taken as 0.
#pragma once

#include <cstdint>

#include "database/entity_record.h"
#include "display/hatch_records.h"

namespace krvn {

struct TKVAddrSpace;

inline constexpr int32_t kMsgOldHatchDefName = 2092;
inline constexpr int32_t kMsgOldHatchLineName = 2093;
// Old definition values up to this length hold single-precision reals.
inline constexpr int32_t kOldHatchDefShort = 34;
inline constexpr int32_t kOldHatchDefLong = 55;
inline constexpr int32_t kOldHatchLineBytes = 60;

// An angle stored in the legacy single-precision form, in radians.
double cvsglang(float a);
// A dash of an older record: 0 for a value that is not a number or whose
// magnitude lies outside 1e-12..1e12.
double SaneHatchReal(double v);
// The old definition value decoded; a scale of 0 or less reads 1.
HatchRec DecodeOldHatchDef(const uint8_t* data, size_t size);
// One family attribute's value (type 2: the 60-byte record; type 8: a
// family image); false when it holds no usable family.
bool DecodeOldHatchLine(int32_t atrType, const uint8_t* data, size_t size, HatchLine& line);

// Converts the entity (hatched and carrying the old attribute), storing its
// pattern in the entity's drawing when the drawing has none of that name.
// False when the entity had nothing to convert.
bool ConvertEntHatchDef(EntRecord& e);
// Every entity of the space's symbols and layers (a locked layer is
// unlocked for the duration), as one nested undo group.
void ConvertHatchDefs(TKVAddrSpace& space);

}  // namespace krvn
