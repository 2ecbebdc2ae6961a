// The background view's share of the cut: the part of each polygon that
// lies beyond the cut piece, clipped to the band the piece spans and to the
// far side of its line, split once when it is long, and written to
// "SecBgnd.tmp" for the background step. Runs only while the pass has that
// file open (the background or a background-only run).
#pragma once

#include <cstdint>

#include "core/point.h"
#include "processing3d/section/section_pass.h"

namespace krvn {

// A clipped polygon up to this many vertices is written whole; up to
// kSecBgndSplitMax it is split once into parts of at most kSecBgndPartMax
// (the two ends of the splitting diagonal belong to both); a longer one is
// left out.
inline constexpr int32_t kSecBgndWholeMax = 36;
inline constexpr int32_t kSecBgndPartMax = 37;
inline constexpr int32_t kSecBgndSplitMax = 71;

// The part of one polygon (in the section frame) beyond the piece S-E.
// True when the polygon lies wholly beyond the piece and within its band:
// it was written whole, and the plane cannot cut it.
bool SectionBgPart(point S, point E, int32_t count, const point* verts, const uint8_t* edges, bool isVoid,
                   SectionPass& pass);

// A clipped polygon: whole, split once, or left out (see above).
void SectionBgSplit(int32_t count, const point* verts, const uint8_t* edges, int32_t colour, bool isVoid,
                    SectionPass& pass);

// One record: the vertices as section 2D x, y and depth below the cut
// plane, or, for a background-only run, back in model coordinates.
void SectionBgPolygon(int32_t count, const point* verts, const uint8_t* edges, int32_t colour, bool isVoid,
                      bool whole, SectionPass& pass);

}  // namespace krvn
