// The rectangle command (menu 574), the rectangle mode of the polygons
// command: a rectangle from two opposite corners, as four lines or as the
// lines of a double-line wall around it (inside or outside), or as four
// smart walls, following the cross-hair's axes when it is rotated and the
// rotated area is chosen, with an optional point entity at its centre.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuRect = 574;
inline constexpr int32_t kMsgRectSameCorners = 442;

struct RectState {
  double wallOffset;
  int32_t step;
  point anchor;
  point first;
  point second;
  uint8_t outside;
  uint8_t side;
  uint8_t previewShown;
  point corners[4];  // in order around the rectangle
  PointRequest request;
};

// The four corners of the rectangle with opposite corners a and b: along
// the cross-hair's axes when rotated is set, else along x and y; the first
// corner has the smaller coordinates in those axes, and they follow round
// it. False when the corners coincide in plan.
bool rect_corners(point a, point b, bool rotated, point corners[4]);
// Whether p lies inside the rectangle.
bool rect_inside(const point corners[4], point p);
// One line from a to b at the current Z base and height on the layer:
// stored (with the wall-line mark and a group number from the layer: the
// next one when newGroup, else the current one) or only shown. True when
// it was stored.
bool rect_line(bool store, bool wallMark, bool newGroup, lgl_addr layer, point a, point b);
// The four sides; stops at the first side that cannot be stored.
bool rect_lines(const point corners[4], bool store);
// The double-line wall around the rectangle: its line sets at the offsets
// of the wall-line rules, outwards from the rectangle where outside, and
// faceSide telling which face line takes the face colours.
void rect_walls(const point corners[4], bool outside, bool faceSide);
void rect_walls_side(const point corners[4], bool outside, bool faceSide);
// Four smart walls (kind 34) of the current wall style along the sides,
// on the inside of the rectangle or on its outside; stops at the first that
// cannot be stored (false then).
bool rect_smart_walls(const point corners[4], bool inside);
// The point entity at the centre, when poly_centre is on.
void rect_centre_mark(const point corners[4]);

int32_t rect_state(int32_t menu, uint8_t action, void** record, void** args);

void RegisterRectStates();

}  // namespace krvn
