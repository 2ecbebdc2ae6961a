// The polygons command (menu 539): a regular polygon from two points, as
// lines with an optional centre mark or as one smart wall per side; its
// rectangle mode hands over to the rectangle command (menu 574).
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "commands/request_functions.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuPolygons = 539;
inline constexpr int32_t kDragPolygon = 10;
inline constexpr int32_t kMsgPolygonSides = 474;
inline constexpr int32_t kMsgTooFewSides = 477;
inline constexpr int32_t kPolygonSidesMax = 999;
inline constexpr int32_t kPolygonPen = 5;

struct PolygonsState {
  int32_t returnState;
  int32_t state;
  point first;
  point second;
  int32_t sidesEntry;
  point dragAnchor;
  PointRequest request;
  int32_t sidesPrompt;
  IntRequest sidesRequest;
};
static_assert(std::is_trivially_copyable_v<PolygonsState>);

// The drawing's number of sides as the command uses it: the absolute value,
// at most 999 (0, 1 or 2 stay and are refused where they are used).
int32_t polygon_sides();
// The n + 1 vertices of the polygon of n sides from p1 and p2 by the
// drawing's switches (the last one falls on the first), and its centre.
std::vector<point> polygon_vertices(point p1, point p2, int32_t n, point& centre);
// Draws (drawMode 1) or erases (0) the polygon's entities, and stores them
// as one undo step when store is set.
void polygon_build(point p1, point p2, bool store, int32_t drawMode);
bool polygon_side_inside(point p1, point p2, point test);
bool polygon_walls_build(point p1, point p2, bool inside);
void polygon_drag(const point& pt, uint8_t draw);
void polygon_sides_msg();
void polygons_key(PolygonsState& r, int32_t fn);
void polygons_labels();
int32_t polygons_state(int32_t menu, uint8_t action, void** record, void** args);

void RegisterPolygonsState();

}  // namespace krvn
