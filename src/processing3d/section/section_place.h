// Placement of a section: the records of a pass become 2D entities at the
// point the user chose (lines, pierce entities, closed polylines for the
// cut faces, fold lines), each tagged with the section data from which
// the section can later be found and made again.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "processing3d/section/section_state.h"

namespace krvn {

inline constexpr char kSecLnStem[] = "~|SecLn";
inline constexpr int32_t kSecLnSize = 154;

// The value of "~|SecLn" + N for an entity placed with the offset.
void EncodeSecLn(const SectionStateRecord& s, point offset, point reference, uint8_t background, double cutStamp,
                 double sourceStamp, uint8_t* out);

// The entity's reference point: the first point of a line, 3D line,
// circle or marker, the first vertex of a polyline.
point SectionReferencePoint(const EntRecord& e);

void SectionTagEntity(SectionStateRecord& s, EntRecord& e, point offset, uint8_t background, double sourceStamp);
void SectionHeaderStore(const SectionStateRecord& s, int32_t number);
void SectionPlace(SectionStateRecord& s, point offset);

// The layer the section goes to: the chosen one, else the current layer.
lgl_addr SectionTargetLayer(const SectionStateRecord& s);

}  // namespace krvn
