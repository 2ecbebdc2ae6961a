// The control codes of DWG/DXF texts turned into the program's characters:
// caret controls, "\U+" escapes of the diameter, degree and plus-minus signs,
// and the "%%" codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace krvn::dxf {

// For a multi-line text (mtext) its own codes' values are left to
// ImportMtextCodes: a stacked fraction's caret is its separator.
std::string ImportTextCodes(std::string_view piece, bool mtext = false);
// A dimension's own text (group 1) as its words read on one line: its codes
// as above, each paragraph break a blank.
std::string ImportDimensionText(std::string_view text);

// A multi-line text's inline codes in the forms the program's rich text
// reads: a column break (\N) left in a column's text (the import starts a
// column at each break of a text of a width) and a line-feed control are
// paragraph breaks (\P); the codes it has no use
// for (paragraph indents \p...;, strike-through \K \k) are dropped rather
// than shown; a colour, true colours included, becomes \C with its number
// and ";". A code's value (a font's path too) is kept whole, and escaped
// backslashes and braces as they are.
// By layer and by block (\C256, \C0) are the text's own colour, ownColour
// (1 to 255; any other leaves such a code out).
std::string ImportMtextCodes(std::string_view text, int32_t ownColour = 0);

}  // namespace krvn::dxf
