// The single-precision record layouts compiled macros hold, and their
// conversion to and from the program's own records.
//
// A macro image keeps entities, attributes, symbols, views, polyline
// vertices and iteration modes in an older layout: reals are singles,
// integers 16 bits wide and addresses packed into one long. Each layout is a
// table of (legacy offset, type, program offset, direction) that serves the
// reader and the writer alike; a handful of fields with their own rules
// (names, counts, the dimension angle) are handled beside the tables.
//
// Reading converts the legacy fields over a program record the caller has
// fetched or initialised, so fields the layout lacks keep their values.
// Writing fills the whole legacy record with zeros first. Counts are bounded
// by the layout's capacity on both ways, string lengths by their field, and a
// real that does not fit a single (or is not finite) is written as 0.
#pragma once

#include <cstdint>

#include "core/point.h"

namespace krvn {

struct EntRecord;
struct AtrRecord;
struct SymRec;
struct ViewRecord;
struct PvertRecord;
struct ModeRecord;

inline constexpr int32_t kLegacyEntSize = 578;
inline constexpr int32_t kLegacyAtrSize = 170;
inline constexpr int32_t kLegacySymSize = 130;
inline constexpr int32_t kLegacyViewSize = 368;
inline constexpr int32_t kLegacyPvertSize = 48;
inline constexpr int32_t kLegacyModeSize = 115;
inline constexpr int32_t kLegacyModePoints = 36;
inline constexpr int32_t kLegacyModePointsSize = 432;
inline constexpr int32_t kLegacyHatchSize = 137;

// Where the legacy records keep their own address (the bridge fetches the
// stored record there before a read).
inline constexpr int32_t kLegacyEntOwnAddr = 22;
inline constexpr int32_t kLegacyAtrOwnAddr = 2;
inline constexpr int32_t kLegacySymOwnAddr = 112;
inline constexpr int32_t kLegacyViewOwnAddr = 0;
inline constexpr int32_t kLegacyPvertOwnAddr = 4;
inline constexpr int32_t kLegacyEntKind = 0;
inline constexpr int32_t kLegacyAtrType = 0;

// A view read from a macro has no field of view of its own: 60 degrees.
inline constexpr double kLegacyViewLens = 1.0471975511966;

// A legacy angle (single radians) in the program: through degrees rounded to
// 7 significant digits, so that a single holding 90 degrees arrives as
// exactly pi / 2.
double LegacyAngleToRadians(float a);

// False for a kind without a legacy layout (0, 15, 27, 29, 30, above 37):
// the header is converted all the same.
bool LegacyEntRead(const uint8_t* legacy, EntRecord& e);
void LegacyEntWrite(const EntRecord& e, uint8_t* legacy);
// False for an attribute type outside 0 to 6: nothing is converted.
bool LegacyAtrRead(const uint8_t* legacy, AtrRecord& a);
void LegacyAtrWrite(const AtrRecord& a, uint8_t* legacy);
void LegacySymRead(const uint8_t* legacy, SymRec& s);
void LegacySymWrite(const SymRec& s, uint8_t* legacy);
// The view's field of view becomes kLegacyViewLens.
void LegacyViewRead(const uint8_t* legacy, ViewRecord& v);
void LegacyViewWrite(const ViewRecord& v, uint8_t* legacy);
// A bulge segment whose bulge is below 1e-10 in magnitude reads as straight.
void LegacyPvertRead(const uint8_t* legacy, PvertRecord& v);
void LegacyPvertWrite(const PvertRecord& v, uint8_t* legacy);
// The 115-byte mode; the point list that may follow it is the bridge's. The
// mode is marked as made for a macro; its fence points are left to the
// caller (cleared when the point-list flag is clear).
void LegacyModeRead(const uint8_t* legacy, ModeRecord& m);
void LegacyModeWrite(const ModeRecord& m, uint8_t* legacy);
// The point-list flag of a legacy mode.
bool LegacyModeHasPoints(const uint8_t* legacy);

// The hatch parameters a macro hands to the hatching state (read only).
struct LegacyHatchParams {
  double angle;
  point p1;
  point p2;
  uint8_t switch1;
  double reals[6];
  uint8_t bytes[6];
  uint8_t lastSwitch;
};
void LegacyHatchRead(const uint8_t* legacy, LegacyHatchParams& h);

}  // namespace krvn
