// Identify's match actions: each copies one property of the picked entity
// into the current settings new entities are drawn with, and confirms the
// change on the error line unless the quiet switch of "match all" is on.
#pragma once

#include <cstdint>

#include "attributes/identify/identify_reports.h"
#include "database/entity_record.h"
#include "display/pline_arrows.h"
#include "display/hatch_records.h"

namespace krvn {

// While set, the single actions write no message (match all runs them so).
bool MatchQuiet();
void SetMatchQuiet(bool on);

void MatchLayer(const EntRecord& e);
void MatchColour(const EntRecord& e);
void MatchLineType(const EntRecord& e);
void MatchSpacing(const EntRecord& e);
void MatchWeight(const EntRecord& e);
void MatchFactor(const EntRecord& e);
void MatchElevation1(const EntPropMapRec& map);
void MatchElevation2(const EntPropMapRec& map);
void MatchWinLineStyle(const EntRecord& e);
void MatchWinLineDistance(const EntRecord& e);
void MatchFill(const EntRecord& e);
// The fill attribute into the current fill settings.
void FillFromAttr(const AtrRecord& fill);

// Text keys: kinds 7 and 15 from their record, paragraph text from its
// object; sizes kept at paper size come back in drawing units and switch
// the text scale on.
void MatchFont(const EntRecord& e);
void MatchTextHeight(const EntRecord& e);
void MatchTextAngle(const EntRecord& e);
void MatchTextWeight(const EntRecord& e);
void MatchSlant(const EntRecord& e);
void MatchAspect(const EntRecord& e);
// F10 of a text: its justification, or a paragraph's alignment word.
void MatchJustification(const EntRecord& e);
// Kinds 34 to 36: the object's style becomes the current one of its kind.
void MatchObjectStyle(const EntRecord& e, bool silent);
// Every setting a dimension holds becomes the current dimension settings.
void MatchDimSettings(const EntRecord& e);
// A construction line's colour and window line style.
void MatchKind27(const EntRecord& e);
// A paragraph's frame settings, in the three parts the context menu calls.
void MatchParaAlign(const EntRecord& e);
void MatchParaMargin(const EntRecord& e);
void MatchParaFrameOn(const EntRecord& e);
void MatchParaFrame(const EntRecord& e);
// Kinds 34 to 36.
bool IsArchObject(const EntRecord& e);
class TKVArch;
// The wall, door or window object of a record, read with or without it.
TKVArch* ArchObjectOf(const EntRecord& e);

// The hatch sub-menu's keys, from the entity's hatch definition: F1 the
// kind, F2 the pattern, F3 the scale (paper sizes in drawing units), F4 the
// angle, F5 the origin, F7 only tells whether the boundary is drawn, F8 to
// F10 the follow bits 1 to 3 (bit 1 stays while the hatch keeps paper
// sizes).
void MatchHatchKind(const HatchRec& h);
void MatchHatchPattern(const HatchRec& h);
void MatchHatchScale(const EntRecord& e, const HatchRec& h);
void MatchHatchAngle(const HatchRec& h);
void MatchHatchOrigin(const HatchRec& h);
void ShowHatchBoundary(const HatchRec& h);
void MatchHatchOption(const EntRecord& e, int bit);
// Shift+F8 of the hatch sub-menu: all of them quietly, the hatch paper
// option, then message 2091.
void MatchHatchAll(const EntRecord& e, const HatchRec& h);
// The hatch definition of a picked entity: a member of a hatch group asks
// its earlier members on the layer chain until one has it.
bool PickedHatchDef(const EntRecord& e, HatchRec& h);

// The arrow settings new arrow polylines take, with the arrow switch and
// the option byte that travel with them. No stored place is given to them
// yet: they live for the session (the symbol of a symbol head is the
// properties rows' ArrowSymbolName).
struct CurrentArrowRec {
  ArrowSettings settings;
  uint8_t on;
  uint8_t option;
};
CurrentArrowRec& CurrentArrow();

// A polyline's arrow settings (its "*KV-ARROW" attribute) become the
// current ones; sizeMode is the polyline's size-mode byte.
void MatchArrowSettings(const AtrRecord& arrow, uint8_t sizeMode);

// Shift+F8: everything the entity offers, quietly, then message 1651, the
// entity's name and 924.
void MatchAll(const EntRecord& e, const EntPropMapRec& map);

}  // namespace krvn
