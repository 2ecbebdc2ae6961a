// The fillet command (menu 541): two picked entities are rounded with an
// arc of FilletRadius and, with FilletTrim on, cut back to it. Lines, arcs
// and circles in any pairing; the command picks and dispatches by kinds to
// the two-line fillet, the line-circle solver (or the apart fillet when the
// line misses the circle) and the arc-arc fillet. It repeats until the exit
// key. Walls are refused (5124) until the wall objects are in the drawing
// store.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "edit2d/edit_common.h"

namespace krvn {

inline constexpr int32_t kMsgFilletWallMix = 5124;
inline constexpr int32_t kMsgFilletWallStyles = 5173;
inline constexpr int32_t kMsgFilletRadiusIs = 448;
inline constexpr int32_t kMsgCornerValueTooLarge = 3590;

struct FilletState {
  int32_t step;
  point pick1;
  point pick2;
  int32_t savedStep;
  EntRecord first;
  EntRecord second;
  double radius;  // the radius being typed
  EditRequest request;
};

// Both entities' ends: entity 1's start or end when it lies (within 1.0 in
// x and y) at an end of entity 2.
bool ent_common_end(const EntRecord& e1, const EntRecord& e2, point& p);
// The point a twentieth of the way along a line or arc from its end at p;
// false when neither end lies at p and for every other kind.
bool fillet_nearpt(const EntRecord& e, point p, point& q);
// The fillet between a line and an arc or circle picked at kl and ka.
void fillet_line_arc(EntRecord& line, EntRecord& arc, point kl, point ka, const EntRecord& first,
                     const EntRecord& second);
// The arc-arc fillet stored on the current layer.
void fillet_2arcs(EntRecord& arc1, EntRecord& arc2, point pick1, point pick2);

int32_t fillet_state(int32_t menu, uint8_t action, void** record, void** args);
void RegisterFilletStates();

}  // namespace krvn
