// Points files: plain text of surveyed points, one a line, in one of five
// column layouts. The settings record tells the reader how to take the
// columns and how long one file unit is; it is kept in the drawing as the
// header structure attribute "PntFlParams".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "core/point.h"
#include "core/text_files.h"

namespace krvn {

#pragma pack(push, 1)
struct PointsFileParams {
  int32_t DataType;  // 0 "xyz", 1 "yxz", 2 "adh", 3 "dah", 4 "avde"
  uint8_t reserved4[4];
  double UnitSize;         // one file unit in drawing units
  uint8_t NorthClockwise;  // horizontal angles are bearings
  uint8_t ZeroVertical;    // vertical angles from the zenith
  uint8_t reserved18[6];
};
#pragma pack(pop)
static_assert(sizeof(PointsFileParams) == 24 && std::is_trivially_copyable_v<PointsFileParams>);
static_assert(offsetof(PointsFileParams, UnitSize) == 8 && offsetof(PointsFileParams, NorthClockwise) == 16);
static_assert(offsetof(PointsFileParams, ZeroVertical) == 17);

inline constexpr char kPointsFileAttribute[] = "PntFlParams";

// Why an import of a points file brought no point in (second message file).
inline constexpr int32_t kMsgPointsFileEmpty = -1252;
inline constexpr int32_t kMsgPointsFileUnopened = -1253;
// The error line of an import that left out lines beginning as points: the
// first message, their count, the second, the number of the first such line.
inline constexpr int32_t kMsgPointsLinesLost = 14201;
inline constexpr int32_t kMsgPointsLinesLostFirst = 14202;
// An import that stopped at a read error: the message, then the line number.
inline constexpr int32_t kMsgPointsReadStopped = 14203;

enum PointsLineResult : int32_t { kPointRead = 0, kPointSkipped = 1, kPointsEnd = 2, kPointsReadError = 3 };

// One line of an open text file: the point it holds (drawing units), or why
// there is none. A skipped line that begins as a point does (with a number)
// sets *spoilt, so that the caller can name the points the file lost.
int32_t ReadPointsLine(TFileCtlRec& f, const PointsFileParams& params, point& out, bool* spoilt = nullptr);
// The same on a line's text (at most 255 characters are looked at).
int32_t ParsePointsLine(std::string_view line, const PointsFileParams& params, point& out);

// The default record for the drawing's unit type.
PointsFileParams DefaultPointsFileParams();
// The drawing's record: the attribute when it holds exactly 24 bytes,
// otherwise the default, stored at once.
void LoadPointsFileParams(PointsFileParams& p);
bool StorePointsFileParams(const PointsFileParams& p);

}  // namespace krvn
