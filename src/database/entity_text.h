// Text settings of new text entities, and small queries of an entity's
// attributes: the arrow record of an arrow polyline and shown attributes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "database/entity_record.h"

namespace krvn {

// Where the drawing settings keep the text settings that calctext reads
// (Savevar offsets). Plain text and the third text style share size,
// weight, slant and aspect; dimension text has its own. The font names are
// the Savevar strings FontName, FontName2 and FontName3.
namespace text_settings {
inline constexpr size_t kTextSize = 32;      // double
inline constexpr size_t kDimTextSize = 40;   // double
inline constexpr size_t kTextAngle = 72;     // double, radians: the current text angle
inline constexpr size_t kTextSlant = 80;     // double, radians
inline constexpr size_t kTextWeight = 88;    // int32
inline constexpr size_t kDimTextSlant = 96;  // double, radians
inline constexpr size_t kDimTextWeight = 104;  // int32
inline constexpr size_t kTextAspect = 588;   // double
inline constexpr size_t kDimTextAspect = 1231;  // double
inline constexpr size_t kTextFontKind = 10;  // byte, 1 TrueType
inline constexpr size_t kDimFontKind = 11;   // byte
inline constexpr size_t kThirdFontKind = 1537;  // byte
}  // namespace text_settings

// Text kinds of calctext.
inline constexpr int32_t kTextKindPlain = 0;
inline constexpr int32_t kTextKindDimension = 1;
inline constexpr int32_t kTextKindThird = 2;

// Fills a text entity's settings (kinds 7 and 15; other kinds are left as
// they are) from the drawing settings of the text kind (any other number is
// taken as plain text): z1 and z2 from the current Z base and height; size,
// weight (the entity's line weight, 0..255), slant and aspect; font name,
// font kind and font-cache index; the drawing's TrueType fill; the current
// text angle. Blanks of a kind-7 text: a TrueType text loses its trailing
// blanks; a vector-font text loses its leading blanks (unless it is
// dimension text), each moving the insertion point one character width
// along the text angle, and then its trailing blanks.
void calctext(EntRecord& e, int32_t textKind);

// The arrow record of an arrow polyline lies in the attribute's display
// area: the style (int32) at its start and the head flag at byte 36.
inline constexpr size_t kArrowStyleOffset = 0;
inline constexpr size_t kArrowHeadOffset = 36;
inline constexpr size_t kArrowSizeInRecord = 4;  // double: the head size

// The entity is an arrow polyline whose style is 1 or 3 and whose head flag
// is set.
bool ArrowHasHead(const EntRecord& e);
// The entity is an arrow polyline of style 5.
bool ent_arrowstyle5(const EntRecord& e);
// Some attribute of the entity is shown as text.
bool ent_hasvisatr(const EntRecord& e);

}  // namespace krvn
