// The one-line trim (menu 546): a trim line given by two points, by a
// picked line, 3D line or construction line, or taken back from the
// drawing (F5: "KV-1LnTrimX"/"KV-1LnTrimY" on the system chain), then a
// side point on the side to cut away, then any number of selections whose
// lines, 3D lines, circles and arcs are cut back to the trim line where they
// cross to that side, or extended to it where they stop short on the other
// side. F9 flips the side. Walls are left as they are until the wall
// objects are in the drawing store.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "edit2d/edit_common.h"

namespace krvn {

inline constexpr const char* kAtrTrimLineX = "KV-1LnTrimX";
inline constexpr const char* kAtrTrimLineY = "KV-1LnTrimY";
inline constexpr int32_t kMsgTrimLineSamePoint = 1334;
inline constexpr int32_t kMsgTrimLineKind = 942;

struct Trim1lnState {
  int32_t step;
  EntRecord line;  // the trim line as a kind-1 line, for the preview
  uint8_t shown;
  uint8_t firstPass;
  point tp1;
  point tp2;
  point side;
  point ep1;
  point ep2;
  int32_t defined;
  ModeRecord mode;
  point fence[kFenceRoom];
  int32_t escapeKey;
  EntRecord picked;
  point lastPick;  // the selection's last point
  EditRequest request;
};

// Both stored points, when both exist and differ.
bool trim1ln_last_line(AtrRecord& x, AtrRecord& y);
// The trim line record from a and b (z 0), stored in the drawing as the
// last trim line in one nested undo step.
void trim1ln_line_set(EntRecord& line, point a, point b);
// The side point mirrored across the trim line.
void trim1ln_flip_side(point& side, point tp1, point tp2);
// One straight segment trimmed or extended: 1 or 2 for the point moved, 0
// for none.
int32_t trim1ln_segment(point& p1, point& p2, const Trim1lnState& r);
void trim1ln_circle(EntRecord& e, const Trim1lnState& r);
// An arc cut by the trim line; a split stores its new piece first and
// leaves the arc whole when that piece cannot be stored.
void trim1ln_arc(EntRecord& e, const Trim1lnState& r);
// Works one selected entity and stores it; true when it counts.
bool trim1ln_entity(EntRecord& e, Trim1lnState& r);
int32_t trim1ln_run(Trim1lnState& r);

int32_t trim1ln_state(int32_t menu, uint8_t action, void** record, void** args);
void RegisterTrim1lnStates();

}  // namespace krvn
