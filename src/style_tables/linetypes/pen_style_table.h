// The 27 built-in pen styles: the dash patterns the device draws a line
// type of the drawing with, named from the message files. The line-type
// table lists them beside the drawing's own line types; the display draws
// with them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krvn {

// Device pen style bits of PenStyle::flags.
inline constexpr int32_t kPenUserStyle = 7;
inline constexpr int32_t kPenEndRound = 0x0000;
inline constexpr int32_t kPenEndSquare = 0x0100;
inline constexpr int32_t kPenEndFlat = 0x0200;
inline constexpr int32_t kPenEndMask = 0x0f00;
inline constexpr int32_t kPenGeometric = 0x10000;

inline constexpr int32_t kBuiltinPenStyles = 27;

struct PenStyle {
  int32_t index;        // 1..27 for the built-in styles
  int32_t count;        // dash entries
  int32_t flags;        // geometric, end cap, user dashes when count > 0
  std::string name;     // from the message files
  std::vector<int32_t> dashes;  // alternating dash and gap, pattern units
};

// The built-in styles, made at start-up and freed at shut-down. Unbuilt,
// the lookup builds them.
void pen_styles_build();
void pen_styles_free();
// Style 1..27; null for other numbers.
const PenStyle* builtin_pen_style(int32_t index);

}  // namespace krvn
