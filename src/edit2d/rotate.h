// The rotate command (menu 516): entities turned in plan about a vertical
// axis. The user gives a centre (or takes the last one), then each
// selection turns at once by the drawing's rotation angle, or turned copies
// are made. Three other ways exist: a drag mode in which selections are
// collected and then turned with the cursor, a pick mode that turns one
// picked entity at a time about the pick point (optionally to an absolute
// angle), and an option that turns each entity about the middle of its own
// extents.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "edit2d/edit_common.h"

namespace krvn {

inline constexpr int32_t kMenuRotate = 516;
// The collected selection of the drag mode, and the entities of one pick.
inline constexpr int32_t kSetRotCollect = 13;
inline constexpr int32_t kSetRotPicked = 12;

struct RotateState {
  int32_t step;
  int32_t escapeStep;  // where the escape state returns
  int32_t count;       // entities collected for the drag
  double startAngle;
  double lastAngle;    // the angle of the last rotation
  point selPoint;
  point extMin;
  point extMax;
  point centre;
  uint8_t keepAdding;
  uint8_t showAngle;
  ModeRecord mode;
  point fence[kFenceRoom];
  int32_t pendingKey;
  uint8_t exclude;
  int32_t savedStep;   // the step the exclude mode returns to
  double entry;        // the angle a request writes
  int32_t threshold;
  EditRequest request;
};

// The plan angle an entity stands at: instances and objects that of their
// matrix, text its own, lines the direction from their first point to
// their second; 0 for anything else.
double ent_own_angle(const EntRecord& e);
// The plan angle of the direction from the centre to p.
double rotate_pt_angle(point centre, point p);
// Turns (or with rot_and_copy copies turned) what the mode walks about the
// centre by the angle; returns the number of entities walked. highlighted:
// the sources are shown highlighted; draw: results are drawn; report: the
// count goes to the error line.
int32_t rotate_ents(RotateState& r, ModeRecord& mode, double angle, bool highlighted, bool draw, bool report);
// The same for a mode that walks the collected set.
int32_t rotate_set_ents(RotateState& r, ModeRecord& mode, double angle, bool highlighted, bool draw,
                        bool report);
// "n entities changed   m entities selected" on the error line.
void rotate_counts_msg(int32_t n, int32_t m);

int32_t rotate_state(int32_t menu, uint8_t action, void** record, void** args);

void RegisterRotateStates();

}  // namespace krvn
