// Section numbers and section arrows. A section's cut line carries its
// number, viewing direction and view as "~|SectionNum"; its ends are marked
// by arrows pointing the way the section is seen: drawn on screen while the
// command runs, or added to the drawing (tagged "~|Sectn" + number) when
// the settings ask for permanent arrows.
#pragma once

#include <cstdint>
#include <string>

#include "database/entity_record.h"
#include "processing3d/section/section_state.h"

namespace krvn {

inline constexpr char kSectionNumAttribute[] = "~|SectionNum";
inline constexpr char kSectionArrowStem[] = "~|Sectn";
inline constexpr char kSectionArrowSymbol[] = "InternalSectionArrowSymbol";
inline constexpr int32_t kSectionNumSize = 147;

// The value of "~|SectionNum".
struct SectionNumData {
  int16_t number = 0;
  double direction = 0;
  mat4 viewToWorld;
};
void EncodeSectionNum(const SectionNumData& d, uint8_t* out);  // 147 bytes
void DecodeSectionNum(const uint8_t* in, SectionNumData& d);

// The cut line's "~|SectionNum", read from the drawing.
bool SectionReadNum(const EntRecord& cutLine, SectionNumData& d);

bool SectionNumberOf(const SectionStateRecord& s, const EntRecord& cutLine, int32_t& number);
void SectionNumberStore(SectionStateRecord& s, EntRecord& cutLine, int32_t number);
void SectionNumberUpdate(SectionStateRecord& s, EntRecord& cutLine, int32_t number);
void SectionRenumber(SectionStateRecord& s);
void SectionArrows(SectionStateRecord& s);
// Takes the temporary arrows off the screen.
void SectionArrowsErase(SectionStateRecord& s);
double SectionStoredDirection(SectionStateRecord& s, const EntRecord& cutLine);

}  // namespace krvn
