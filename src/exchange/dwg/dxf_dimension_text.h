// The text an imported dimension shows, in the number format of the file
// it came from: the words its geometry block (*D...) shows, which is what
// every reader of the file draws. Where the dimension can make those words
// itself (a decimal number in the file's unit, at the block's places) it
// keeps its own measurement in units of its own, so that it still measures
// when it is changed; otherwise the block's words become its text.
#pragma once

#include <string>
#include <string_view>

#include "database/entity_record.h"
#include "exchange/dwg/dxf_records.h"

namespace krvn::dxf {

// The block's text as plain words: the first TEXT or MTEXT of the block,
// its codes and formatting left out (paragraph breaks as blanks, stacked
// fractions as "a/b"). Empty when the block has none.
std::string DimensionBlockText(const DxfBlock& block);
// Multi-line text without its inline codes.
std::string MtextPlainText(std::string_view text);

// Settles the dimension e (computed, not yet stored) on the words the
// block shows, without the dimension's own prefix and suffix: either the
// dimension's own units that make them (true), or nothing changed (false:
// the caller gives the dimension the block's words as its text).
bool DimensionTakesFileFormat(EntRecord& e, const std::string& shown, int32_t fileUnits);

// The import's step: own is the dimension's own text as the file gives it
// ("<>" standing for the measurement). A dimension whose block shows
// words takes the file's format for its measurement, or else the block's
// words become its own text.
void DimensionFileFormat(EntRecord& e, const DxfBlock* block, int32_t fileUnits, std::string& own);

}  // namespace krvn::dxf
