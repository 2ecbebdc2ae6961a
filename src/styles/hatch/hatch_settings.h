// The drawing's hatch settings, in the drawing-state records. Kept here
// until they join the table of core/drawing_state.h, where every such
// choice belongs (their offsets are final either way).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/drawing_state.h"

namespace krvn {

// ---- Fields of the hatch command ----
// Origin, mode, scale and angle take the new-drawing default rows whose
// defaults and users fit them (126, 330, 334, 342), the plot-scale switch
// the hatching row 1729 and the associative boundary-visible option the Sv
// row 983. The pattern name, the follow bits and the boundary-input option
// have no row: they take stored bytes no row or accessor held (an older
// drawing reads them as 0: no pattern, nothing follows). They never move.
//   record   offset  type               name
//   Savevar  126     point              hatch origin
//   Savevar  330     int32              hatch mode: 1..3 plain, 11..13 associative
//   Savevar  334     double             hatch scale
//   Savevar  342     double             hatch angle (radians)
//   Savevar  1729    byte               hatch scale in paper units
//   Savevar  2344    byte               hatch follow bits (2 origin, 4 angle, 8 scale)
//   Savevar  2345    byte               boundary-input option of drawn boundaries
//   Sv       983     byte               associative boundary visible
//   Sv       1300    short string[255]  current hatch pattern
// The accessors as the table's macros would make them.
inline constexpr size_t kSavevarHatchOrigin = 126;
inline point SavevarHatchOrigin() { return Savevar.Get<point>(126); }
inline void SetSavevarHatchOrigin(point v) { Savevar.Set<point>(126, v); }
inline constexpr size_t kSavevarHatchMode = 330;
inline int32_t SavevarHatchMode() { return Savevar.Get<int32_t>(330); }
inline void SetSavevarHatchMode(int32_t v) { Savevar.Set<int32_t>(330, v); }
inline constexpr size_t kSavevarHatchScale = 334;
inline double SavevarHatchScale() { return Savevar.Get<double>(334); }
inline void SetSavevarHatchScale(double v) { Savevar.Set<double>(334, v); }
inline constexpr size_t kSavevarHatchAngle = 342;
inline double SavevarHatchAngle() { return Savevar.Get<double>(342); }
inline void SetSavevarHatchAngle(double v) { Savevar.Set<double>(342, v); }
inline constexpr size_t kSavevarHatchPlotRelative = 1729;
inline bool SavevarHatchPlotRelative() { return Savevar.Flag(1729); }
inline void SetSavevarHatchPlotRelative(bool on) { Savevar.SetFlag(1729, on); }
inline constexpr size_t kSavevarHatchFollow = 2344;
inline uint8_t SavevarHatchFollow() { return Savevar.Get<uint8_t>(2344); }
inline void SetSavevarHatchFollow(uint8_t v) { Savevar.Set<uint8_t>(2344, v); }
inline constexpr size_t kSavevarHatchBndInput = 2345;
inline bool SavevarHatchBndInput() { return Savevar.Flag(2345); }
inline void SetSavevarHatchBndInput(bool on) { Savevar.SetFlag(2345, on); }
inline constexpr size_t kSvHatchBndVisible = 983;
inline bool SvHatchBndVisible() { return Sv.Flag(983); }
inline void SetSvHatchBndVisible(bool on) { Sv.SetFlag(983, on); }
inline constexpr size_t kSvHatchPattern = 1300;
inline std::string SvHatchPattern() { return Sv.ShortString(1300, 255); }
inline void SetSvHatchPattern(std::string_view s) { Sv.SetShortString(1300, 255, s); }
static_assert(1300 + 255 + 1 <= kSvSize);
// ---- end of the hatch command fields ----

}  // namespace krvn
