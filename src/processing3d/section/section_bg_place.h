// The background view's placement. A background-only run (F2) leaves the
// model beyond the cut as 3D polygons at the placement. A normal
// background puts the polygons, with their depth, on a temporary layer;
// hidden-line removal reduces them to their visible edges on that layer;
// the finishing step then drops what the cut itself already shows (edges
// on cut lines, pieces inside cut faces), moves the remaining lines to the
// section's layer tagged as background, and erases the temporary layer.
#pragma once

#include <cstdint>
#include <vector>

#include "core/point.h"
#include "database/entity_record.h"
#include "processing3d/section/section_state.h"

namespace krvn {

inline constexpr int32_t kMsgBackgroundLayer = -41;
// Lines whose squared length is not above this are dropped.
inline constexpr double kSecBgMinLength2 = 0.5;

// The polygons of a background-only run at the placement offset, voids
// kept; "SecBgnd.tmp" is deleted afterwards, also on failure.
void SectionBgPlaceOnly(point offset, SectionStateRecord& s);
// The polygons of a normal background on a new temporary layer (s.BgLayer).
// False, with message -41, when the layer cannot be made.
bool SectionBgToLayer(point offset, SectionStateRecord& s);
// Enters hidden-line removal over the temporary layer; returns its menu.
int32_t SectionBgHide(SectionStateRecord& s);
// After hidden-line removal: the lines cleaned, moved and tagged, the
// temporary layer erased.
void SectionBgFinish(SectionStateRecord& s);

// What the cut shows, at the placement: its lines (cut segments and the
// edges of the cut faces) and its faces of up to 36 vertices.
struct SectionCutShapes {
  std::vector<std::pair<point, point>> lines;
  std::vector<std::vector<point>> faces;
};
SectionCutShapes SectionBgCutShapes(point offset);

// The pieces of the line a-b not covered by a cut line nor inside a cut
// face, as parameter ranges along a-b. One range 0..1 when nothing covers
// it.
std::vector<std::pair<double, double>> SectionBgVisiblePieces(point a, point b, const SectionCutShapes& cut);
// A line of the temporary layer cleaned against the cut: when anything of
// it is covered, its remaining pieces longer than the minimum go to the
// target layer as new tagged lines and the line is deleted (true).
bool SectionBgLineClean(EntRecord& line, point offset, SectionStateRecord& s, const SectionCutShapes& cut);

}  // namespace krvn
