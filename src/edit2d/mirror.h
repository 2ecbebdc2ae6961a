// The mirror command (menu 518): a mirror line by two points, by a picked
// line, as the bisector of two picked lines or the one used last (kept in
// the drawing as "KV-MIRR2X"/"KV-MIRR2Y"), shown as a dashed construction
// line across the view, then selections mirrored about it (or mirrored
// copies made). The line can be turned a quarter before each selection.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "edit2d/edit_common.h"
#include "edit2d/mirror_transform.h"

namespace krvn {

inline constexpr int32_t kMenuMirror = 518;
// The drawing attributes that keep the last mirror line.
inline constexpr const char* kAtrMirrorX = "KV-MIRR2X";
inline constexpr const char* kAtrMirrorY = "KV-MIRR2Y";
// Errors.
inline constexpr int32_t kMsgMirrorSamePoint = 1334;
inline constexpr int32_t kMsgMirrorNotLine = 447;
inline constexpr int32_t kMsgMirrorPickKind = 5715;

struct MirrorState {
  int32_t step;
  EntRecord line;  // the construction line the preview draws
  ModeRecord mode;
  point fence[kFenceRoom];
  MirrorRec mirror;
  point a;
  point b;
  uint8_t previewShown;
  uint8_t noLine;  // no mirror line defined in this run yet
  int32_t pendingKey;
  uint8_t f9Turned;
  uint8_t f10Turned;
  EntRecord reference;  // the entity the line was taken from
  uint8_t referenceShown;
  point bisector1[2];
  point bisector2[2];
  uint8_t exclude;
  int32_t savedStep;
  EditRequest request;
};

// The mirror line: a kind-1 line from a at the base elevation to b at the
// height elevation, stored as the drawing's last mirror line in one undo
// step.
void mirror_line_set(EntRecord& line, point a, point b);
// Both attributes of the last line, when both exist and their points differ.
bool mirror_last_line(AtrRecord& x, AtrRecord& y);
// Draws the line as a dashed construction line across the view (XOR: the
// same call erases it again).
void mirror_line_preview(int32_t mode, const EntRecord& line);
// The two points of a line, 3D line, construction line or dimension near
// the pick (highlighted); error 447 for another kind.
bool mirror_pick_line(point pick, point& p1, point& p2);
point mirror_far_end(point x, point end1, point end2);
// Mirrors (or with copy_mode copies mirrored) what the mode walks; returns
// the number of entities walked.
int32_t mirror_selection(ModeRecord& mode, const MirrorRec& rec, bool excluding);

int32_t mirror_state(int32_t menu, uint8_t action, void** record, void** args);

void RegisterMirrorStates();

}  // namespace krvn
