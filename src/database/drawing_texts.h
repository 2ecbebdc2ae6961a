// Texts composed from what the drawing holds: function-key label captions,
// line-type and material names, and the usage counts that the symbol
// browser and the door and window style managers report.
#pragma once

#include <cstdint>
#include <string>

#include "database/entity_record.h"

namespace krvn {

struct SymRec;  // database/symbol_table.h

inline constexpr int32_t kMsgLineTypeSolid = 135;  // built-in types 1..4: 135, 137, 136, 138
inline constexpr int32_t kMsgMaterialByColour = 5159;
inline constexpr int32_t kMsgMaterialByLayer = 5160;
inline constexpr int32_t kMsgSymbolUsedOnce = 6593;
inline constexpr int32_t kMsgSymbolUsedTimes = 6592;
inline constexpr int32_t kMsgDoorStyleUsedOnce = 6595;
inline constexpr int32_t kMsgDoorStyleUsedTimes = 6596;
inline constexpr int32_t kMsgWindowStyleUsedOnce = 6597;
inline constexpr int32_t kMsgWindowStyleUsedTimes = 6598;
inline constexpr int32_t kMsgStyleWidth = 6599;
inline constexpr int32_t kMsgStyleAnyWidth = 6604;

// The caption of function-key label n, cut to 81 first; "********" when n
// names no label.
void strcatlbl(std::string& dest, int max, int32_t n);
// The name of line type n of the active drawing.
void strcat_ltype(std::string& dest, int max, int32_t n);
// The entity's material name, or the first entry of the loaded materials
// (a text telling that colours or the layer assign the material, when they
// do).
void strcat_material(std::string& dest, int max, const EntRecord& e);

// A panel the usage reports are written for: how many characters fit in
// it; 0 for no limit.
struct ReportPanel {
  int32_t chars = 0;
};

// The name shortened to fit the characters as a path is: leading folders
// give way to "..." first, then the drive, then the end of the name.
std::string ShortenNameToFit(const std::string& name, int32_t chars);

// "n used ... name"." for the symbol instances (kind 11) of the layer scope
// (mode_lyr's) that name sym.
void SymUseCountText(std::string& dest, int max, const SymRec& sym, const ReportPanel& panel, int32_t scope,
                     const std::string& name);
// The object entities of e's kind in the scope whose style name equals name
// without regard to case; without nameOnly only those as wide as e (the
// distance between the first two points) count. Doors (35) and windows (36)
// have their texts; the width shown is e's, or with nameOnly the one e's
// object reports.
void StyleUseCountText(std::string& dest, const EntRecord& e, const std::string& name, const ReportPanel& panel,
                       int32_t scope, bool nameOnly);
// Counts by name alone and reports for the error panel: the length after
// message 6599 with withLength, else message 6604.
void StyleUseCountText2(std::string& dest, const std::string& name, bool withLength, int32_t kind, int32_t scope,
                        double length);

}  // namespace krvn
