// The font properties of text-like entities and of the drawing header. The
// entity record keeps a font name, a kind byte and the TrueType fill record;
// what a text really uses lives in attributes: on an entity "WFFontName"
// and "TTFProp" (TrueType) or "ShxFontName" (vector font), and optionally
// "TTFChSpace"; on the drawing header "WFFontName", "WFDFontName" and
// "WFFFontName" for the three font settings that are TrueType, and always
// "TTFProp" with the drawing's default fill.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/drawing_state.h"
#include "database/attributes.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr const char* kAtrWFFontName = "WFFontName";
inline constexpr const char* kAtrWFDFontName = "WFDFontName";
inline constexpr const char* kAtrWFFFontName = "WFFFontName";
inline constexpr const char* kAtrShxFontName = "ShxFontName";
inline constexpr const char* kAtrTTFProp = "TTFProp";
inline constexpr const char* kAtrTTFChSpace = "TTFChSpace";

// ---- The fill record ----------------------------------------------------------------------
// Bytes as stored in "TTFProp": 0 outline flag, 1 fill flag, 2..5 outline
// colour, 6..9 fill colour (signed; 1..255 palette entries, fill colours of
// 1000 and up true colours, negative = the entity's colour). The accessors
// go by these offsets.

uint8_t TTFOutlineFlag(const TTFFillRec& f);
uint8_t TTFFillFlag(const TTFFillRec& f);
int32_t TTFOutlineColour(const TTFFillRec& f);
int32_t TTFFillColour(const TTFFillRec& f);
void SetTTFFill(TTFFillRec& f, uint8_t outlineFlag, uint8_t fillFlag, int32_t outlineColour,
                int32_t fillColour);

// Outline off, fill on, both colours the entity's.
void InitTTFFill(TTFFillRec& f);
std::string TTFPropBytes(const TTFFillRec& f);

// The record held by a "TTFProp" value: 10 bytes as they are; the older
// 8-byte form (16-bit outline colour) converted, with upgraded set so the
// caller writes the 10-byte form back; any other length gives fallback.
// Then made sound: both flags off turns the fill on; a fill colour of 0,
// 256..999 or above 1000 + white and an outline colour of 0 or above 255 are
// replaced by replacement.
TTFFillRec DecodeTTFPropValue(std::string_view value, const TTFFillRec& fallback,
                              int32_t replacement, bool& upgraded);
// The same for an attribute record; an 8-byte value is rewritten at once.
void DecodeTTFProp(AtrRecord& atr, TTFFillRec& fill);

// ---- Entities -----------------------------------------------------------------------------

// From the entity's "TTFProp", or the default.
void ReadTTFProp(const EntRecord& e, TTFFillRec& fill);
// What the entity reader applies to kinds 7, 10 and 15 before it asks for
// the font index: the stored kind normalised; a TrueType text with
// "WFFontName" takes that name and its "TTFProp"; anything else becomes a
// vector text with the default fill, named by "ShxFontName" when present.
void ReadTextFont(const EntRecord& e, std::string& fontName, uint8_t& fontKind, TTFFillRec& fill);
// The fill a text-like entity is drawn with: kinds 7 and 15 their record,
// kind 10 its own, others the default; colours below 1 replaced by the
// entity's colour (for dimensions the dimension text colour).
void GetTTFFill(const EntRecord& e, TTFFillRec& fill);
// "TTFChSpace" clamped to 0.75..4; 1 when missing or not a number.
double GetTTFChSpace(const EntRecord& e);
// Stores the font attributes when a text-like entity is written: kind 1
// sets "WFFontName" and "TTFProp" and drops "ShxFontName"; other kinds set
// "ShxFontName" and drop both TrueType attributes. Nothing while
// UndoReAdding (database/undo_control.h): the undo buffer is re-adding the
// entity, and the attribute records bring its font attributes back. The entity's chain ends may change: the caller writes the
// header again when they did.
void WriteTextFont(EntRecord& e, std::string_view fontName, uint8_t kind, const TTFFillRec& fill);
// Sets a string attribute of the entity (value up to 80 characters, name
// up to 12): the first of that name is updated when it differs, or one is
// added; every later one of the same name is deleted.
void SetEntStrAttr(EntRecord& e, std::string_view name, std::string_view value);

// ---- The drawing header -------------------------------------------------------------------

// The kind bytes of the drawing's three font settings (text, dimension
// text, third), which the drawing-settings reader and writer pass in.
struct DrawingFontKinds {
  uint8_t text = 0;
  uint8_t dimension = 0;
  uint8_t third = 0;
};

// After the header is loaded: each font setting named by a header attribute
// becomes that TrueType family (kind 1); then the default fill is read.
void ReadDrawingFonts(DrawingFontKinds& kinds);
// The default fill from the header's "TTFProp" (outline and fill on, colours
// 0 without one); colours of 0 and below become minus the current entity
// colour.
void ReadDrawingTTFProp();
// Before the header is stored: a TrueType font setting keeps its name in
// its header attribute, a vector one has none; "TTFProp" holds the default
// fill.
void WriteDrawingFonts(const DrawingFontKinds& kinds);

// Sets s from a byte run of at most 80 characters; longer runs leave s as it was.
void SetStr80(std::string& s, const char* bytes, size_t length);

}  // namespace krvn
