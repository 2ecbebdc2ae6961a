// The annotation kinds of the DXF export: texts and attribute texts as
// TEXT, ATTDEF and ATTRIB with their text styles, symbol instances as
// INSERT followed by their attributes, dimensions as DIMENSION with a
// dimension style and an anonymous "*D" block holding the drawn pieces,
// paragraph text as MTEXT, and the knock-out of a text, paragraph text or
// closed entity as a WIPEOUT before it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/point.h"
#include "database/entity_record.h"
#include "exchange/dwg/dxf_writer.h"

namespace krvn {
struct TKVAddrSpace;
}

namespace krvn::dxf {

// The program's diameter, degree and plus-minus characters in the file's
// "%%c", "%%d" and "%%p" form. A text of a TrueType font (fontKind 1) holds
// them in that font's codes, which the import gave it: those go too.
std::string ExportTextCodes(const std::string& text, uint8_t fontKind = 0);

// The text style of a text (7), attribute text (15) or dimension (10). The
// scale pair (x, y) scales the height by y and the width factor by x / y; a
// pair of zeros counts as (1, 1). angle is added to the text's own.
ExportTextStyleInfo ExportTextStyle(const EntRecord& e, point scalePair, double angle);

// Kind 7: TEXT, or ATTDEF when the text carries "KV_ATTDEF". False when
// nothing is written (height 0, blank text).
bool ExportText(const EntRecord& e, ExportEntityRec& rec);
// Kind 15: ATTDEF (an instance's attributes turn theirs into ATTRIB).
bool ExportAttribute(const EntRecord& e, ExportEntityRec& rec);
// Kind 11: INSERT with its ATTRIB records and SEQEND, or the wrapped entity
// itself. False when the symbol has no block.
bool ExportInsert(const EntRecord& e, ExportEntityRec& rec);
// Kind 12 as XREF when the settings ask for references and its drawing is
// loaded (not the drawing itself, nor one named as the output file); its
// drawing joins the pending list. False: the caller draws it as lines.
bool ExportXref(const EntRecord& e, ExportEntityRec& rec);
// The layers of a reference's drawing, on as the instance shows them.
std::vector<ExportLayerNode> ExportXrefLayers(const EntRecord& e, TKVAddrSpace* drawing);

// Kind 10: the style, the "*D" block, then DIMENSION. False when any of
// them could not be written.
bool ExportDimension(const EntRecord& e, ExportEntityRec& rec);

// Objects (kinds 30 to 45): paragraph text as MTEXT; any other object (and
// an empty paragraph text) as its plain entities on its extraction layers,
// written at once. False when no record is left for the caller.
bool ExportObject(const EntRecord& e, ExportEntityRec& rec);
// A paragraph text's codes in MTEXT form: line ends as "\P", a backslash
// doubled, the special symbols in their file form (of a TrueType font's
// codes as above).
std::string ExportMTextCodes(const std::string& text, uint8_t fontKind = 0);

// The style and block of a dimension; false when either was refused. The
// numbers used are left in ExportDimensionNumbers.
bool ExportDimensionBlock(const EntRecord& e);
void ExportDimensionNumbers(int32_t& style, int32_t& block);
// Resets the per-file dimension counters and the style list.
void ExportDimensionReset();
// A POINT on layer "DEFPOINTS" at p for the dimension.
void ExportDefPoint(point p, const EntRecord& dim);
// The arrows of a dimension drawn for the export: inserts of the arrow
// block at p1 (turned by angle + pi) and p2 (angle), unless suppressed.
void ExportDimArrow(const EntRecord& dim, point p1, point p2, int32_t colour, double angle);
// Half a terminator's size in file units: how far a tick reaches to either
// side, a dot's radius; the scale of the tick and dot blocks.
double ExportArrowSize(const EntRecord& dim);
// A piece the dimension regeneration draws in export mode, moved by m.
void ExportDimPiece(const EntRecord& piece, const mat4& m);

// Whether the entity asks for a knock-out (texts with their knock-out byte,
// paragraph text, closed entities and dimensions with theirs).
bool ExportHasKnockOut(const EntRecord& e);
// rec (holding the entity's common part) becomes a WIPEOUT of the entity's
// knock-out outline; false when no outline can be made.
bool ExportKnockOut(ExportEntityRec& rec, const EntRecord& e);

}  // namespace krvn::dxf
