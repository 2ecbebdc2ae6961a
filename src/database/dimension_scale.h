// Scale-dependent dimensions and the dimension's text. A dimension whose
// scaledep byte is 1 keeps its text size, offsets and gaps in paper units;
// an operation that works in drawing units converts them first
// (ent_scaledep with toPaper clear) and back afterwards (toPaper set).
// Conversions go through cvpaperdis (core/preferences.h).
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"

namespace krvn {

// Attribute names a dimension keeps.
inline constexpr const char* kDimAtrFirstPoint1 = "*Frst_dmpt1*";
inline constexpr const char* kDimAtrFirstPoint3 = "*Frst_dmpt3*";
inline constexpr const char* kDimAtrTextOffset = "Text Offset";
// The pen byte of dimensions whose first extension offset is derived.
inline constexpr uint8_t kDimPenDerivedOffset = 111;

// Converts the dimension's scale-dependent sizes and points; the record
// changes in memory, visible attributes (with attrs) are written.
void ent_scaledep(EntRecord& e, bool toPaper, bool attrs);
// The point with its offset from the dimension's reference line converted.
point ent_scalepoint(point s, const EntRecord& e, bool useWindowScale, bool toPaper);
// The dimension-line point p3 after the conversion; the record is unchanged.
point ent_dimpointmove(const EntRecord& e, bool useWindowScale, bool toPaper);
// Converts the display size (with sizes) and, by setting, the display point
// of every visible attribute of the record, writing each.
void ent_scaleattrs(const EntRecord& e, bool toPaper, bool sizes);
// The dimension line's angle for text mode 0..3; 0.0 for any other mode.
double dim_textangle(int32_t mode, point p1, point p2, double fixedAngle);
// Every component of (b - a) x (c - b) below 1e-6 in magnitude.
bool collinear3wide(point a, point b, point c);
// Into [0, 2 pi); then an angle strictly between pi/2 and 3 pi/2 gets pi
// added (not normalised again).
void ang_upright(double& a);
// Into [0, 2 pi); an angle above pi/2 + 1 degree and not above 3 pi/2 + 1
// degree gets pi added; true when it did.
bool ang_uprightdeg(double& a);
// txtmode from the current dimension line.
void dim_settxtmode(EntRecord& e);

}  // namespace krvn
