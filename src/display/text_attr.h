// The record in which every choice of how text looks travels: the text
// settings, an entity's text, a named style and the style dialog all
// exchange it. Each group of settings has a flag that says whether the group
// is meant to be applied or left alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/drawing_state.h"
#include "database/entity_record.h"
#include "display/text_draw.h"

namespace krvn {

#pragma pack(push, 1)
struct TextAttrRec {
  uint8_t fontFlag;
  PackedShortString<80> fontName;  // without extension
  uint8_t heightFlag;
  double height;                   // drawing units; a paper height while text scale is on
  uint8_t slantFlag;
  double slant;                    // radians
  uint8_t aspectFlag;
  double aspect;                   // character widths are divided by it
  uint8_t weightFlag;
  int32_t weight;                  // passes of vector fonts; 1 regular, 3 bold
  uint8_t fontKind;                // 0 vector, 1 TrueType; part of the font group
  uint8_t fillFlag;                // the TrueType fill record beside it is set
  TextJustifyRec justify;
  double lineFactor;
  uint8_t lineFactorFlag;
  uint8_t allCaps;
  uint8_t textScale;
  uint8_t textScaleAvailable;
  uint8_t knockOut;
  uint8_t knockOutBorder;
  double angle;                    // read, never applied back
  uint8_t paperHeight;             // the source entity's paper-height byte
  uint8_t accepted;                // the style dialog closed with OK (modes 2 and 3)
  uint8_t underlineValid;
  uint8_t underline;
  uint8_t overline;
};
#pragma pack(pop)
static_assert(std::is_trivially_copyable_v<TextAttrRec> && sizeof(TextAttrRec) == 147);
static_assert(offsetof(TextAttrRec, fontName) == 1 && offsetof(TextAttrRec, heightFlag) == 82);
static_assert(offsetof(TextAttrRec, height) == 83 && offsetof(TextAttrRec, slantFlag) == 91);
static_assert(offsetof(TextAttrRec, aspect) == 101 && offsetof(TextAttrRec, weight) == 110);
static_assert(offsetof(TextAttrRec, fontKind) == 114 && offsetof(TextAttrRec, justify) == 116);
static_assert(offsetof(TextAttrRec, lineFactor) == 120 && offsetof(TextAttrRec, lineFactorFlag) == 128);
static_assert(offsetof(TextAttrRec, knockOutBorder) == 133 && offsetof(TextAttrRec, angle) == 134);
static_assert(offsetof(TextAttrRec, paperHeight) == 142 && offsetof(TextAttrRec, overline) == 146);

// The program-wide all-caps switch of typed text.
bool TextAllCaps();
void SetTextAllCaps(bool on);

// The current text settings of the drawing as separate values (the
// justification is TextJustifyRec's four bytes).
TextJustifyRec CurrentTextJustify();
void SetCurrentTextJustify(const TextJustifyRec& j);

// Clears the record and fills it from the current text settings; the flags
// of the font, height, slant, aspect, weight and fill groups become flag,
// the line factor's lineFactorFlag. withUnderline also copies underline and
// overline and marks them valid.
void InitTextAttr(TextAttrRec& r, uint8_t flag, uint8_t lineFactorFlag, bool withUnderline);

// The record of an entity's text (kinds 7, 15 and 10) with every group set;
// any other kind gives a record with no group set. A paper height comes
// back in drawing units with text scale on.
void TextAttrFromEntity(const EntRecord& e, TextAttrRec& r, TTFFillRec& fill);

// The set groups written into a text, attribute text or dimension; the
// justification of texts always. The entity is written back (ent_update)
// when a group or the fill record changed it; the result says whether the
// write-back happened and succeeded.
bool ApplyTextAttrToEntity(const TextAttrRec& r, const TTFFillRec& fill, EntRecord& e, bool applyFill);

// The style dialog's copy buffer: null until the first copy.
const TextAttrRec* TextStyleCopyBuffer();
void SetTextStyleCopyBuffer(const TextAttrRec& r);
// Forgets the buffer and the all-caps switch (the test reset).
void ResetTextAttrState();

}  // namespace krvn
