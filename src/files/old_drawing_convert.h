// The conversion of older drawings (files/kv_loader.h) into paged drawings:
// symbols, layers with their entities, attributes and selection sets,
// polylines with their voids, the settings the older format keeps and the
// references it names. The conversion works in an address space of its own;
// the drawing active before is active again on every path, and a failed
// conversion leaves neither a target nor a working file behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/address_space.h"
#include "files/kv_loader.h"
#include "database/symbol_table.h"

namespace krvn {

// Message numbers.
inline constexpr int32_t kMsgTargetNotWritable1 = 4507;
inline constexpr int32_t kMsgTargetNotWritable2 = 4508;
inline constexpr int32_t kMsgTargetNotWritable3 = 4509;
inline constexpr int32_t kMsgLegacyDatabaseError = 1175;
inline constexpr int32_t kMsgLegacyListClamped = 7305;
// An older drawing whose records cannot be read.
inline constexpr int32_t kMsgOlderDrawingRefused = 7300;

// The referenced drawings met while converting, each once.
using XrefPathList = std::vector<std::string>;

bool ConvertLegacySymbols(TKVAddrSpace* space);
bool ConvertLegacyLayers(TKVAddrSpace* space, XrefPathList& xrefs);
// False when the entity was dropped.
bool ConvertLegacyEntity(TKVAddrSpace* space, const LegacyEntityRecord& legacy, SymRec* symbol, XrefPathList& xrefs,
                         bool layerFileMode);
void ConvertLegacySettings(TKVAddrSpace* space, const LegacyDrawingRecord& drawing);

// The older rounding (7 significant digits, 6 decimals) and angle form.
double LegacyRound(float v);
double LegacyAngle(float v);

// The working file of the last conversion (where LoadDrawing finds it).
std::string LastConversionWorkFile();

}  // namespace krvn
