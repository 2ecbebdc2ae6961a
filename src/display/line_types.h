// The line-type definitions the drawing pipeline lays along lines: the
// least the pipeline needs of the drawing's line-type table until the line
// type manager takes the table over. Types 1 to 4 are built in (1 solid,
// 2 dots, 3 dashes, 4 dash-dot) and have no definition; 5 to 179 are user
// types whose definitions the drawing's address space holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/point.h"

namespace krvn {

struct TKVAddrSpace;

inline constexpr int32_t kFirstUserLineType = 5;
inline constexpr int32_t kLastLineType = 179;

// One user line type. Segments are in units of the line's spacing, x along
// the line and y across it; a segment whose x exceeds 50 is a pen-up move
// by (x - 100, y).
struct line_desc {
  int32_t number = 1;
  uint16_t count = 0;          // segments
  uint16_t endCorrection = 0;  // 1: a whole number of repeats fills the line
  double factor = 0.0;         // the type's own spacing
  std::string name;            // at most 255 characters
  std::vector<Point2D> segments;
};

// Empties a definition: no segments, count 0, empty name, number 1.
void line_desc_clear(line_desc& desc);

// The definition of user type ltype (5..179) in the space's table, or null
// when the slot is empty or the number is out of range.
const line_desc* ltype_find(const TKVAddrSpace* space, int32_t ltype);

// Copies the definition of line type ltype of the space into desc. Built-in
// types 1 to 4 get their names from the messages; a number that is neither
// built in nor loaded becomes 1. True when found or the number was 1.
bool ltype_lookup(const TKVAddrSpace* space, int32_t& ltype, line_desc& desc);

}  // namespace krvn
