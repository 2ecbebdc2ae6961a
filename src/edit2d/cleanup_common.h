// What the wall clean-up commands (T-, L- and cross-intersections, gap
// closing) share: their menu numbers, the wall codes that ordinary wall
// lines carry in their pen byte, the box the user draws across the walls
// (along the turned cross-hair when the drawing asks for it), and the keys
// and labels of their steps.
#pragma once

#include <cstdint>
#include <functional>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

class TKVWalls;

inline constexpr int32_t kMenuCleanup = 540;
inline constexpr int32_t kMenuWeldLine = 544;
inline constexpr int32_t kMenuWeld = 545;
inline constexpr int32_t kMenuTintsct = 547;
inline constexpr int32_t kMenuLintsct = 548;
inline constexpr int32_t kMenuXint = 582;
inline constexpr int32_t kMenuGapclose = 584;
inline constexpr int32_t kMenuFreeTrim = 589;

inline constexpr int32_t kMsgBothEndsInBox = 988;
inline constexpr int32_t kMsgNotWallLine = 2479;
inline constexpr int32_t kMsgWallClassMismatch = 2480;
inline constexpr int32_t kMsgTooFewLines = 1642;
inline constexpr int32_t kMsgTooManyLines = 1643;
inline constexpr int32_t kLabelAreaRotated = 1232;

// Wall codes of ordinary wall lines: 5 and 100 two-line walls (class 1),
// 36 three-line (2), 63 four-line (3); anything else is class 0.
int32_t wall_code_class(int32_t pen);
bool is_wall_code(int32_t pen);

// The box of a run: four corners in order, normalised, with their extents.
struct CleanupBox {
  point poly[4];
  point min;
  point max;
  // 1 inside, 0 on the border, -1 outside.
  int32_t Where(point p) const;
  bool Inside(point p) const { return Where(p) == 1; }
};
// Axis-parallel from the two corners, or along the cross-hair's axes when
// it is turned and the drawing's rotated-area switch is on.
CleanupBox cleanup_box(point p1, point p2);
// Whether the cross-hair is turned; and with the rotated-area switch on.
bool CleanupCrosshairRotated();
bool CleanupAreaRotated();
// The rubber box of a second-corner step from the first corner.
void CleanupBoxDrag(point first);
void CleanupBoxDragOff();

// The keys of the box and pick steps: key 2 (rotated area) only at a
// second corner with a turned cross-hair, key 6 layer search, exit.
void tint_labels(bool secondCorner);
// F2 at step 2 with a turned cross-hair flips the rotated area, F6 layer
// search, the exit key sets exitStep. True when the key was one of them.
bool tint_keys(int32_t key, int32_t& step, int32_t exitStep);

// ---- smart walls ----

// The drawing's object of a smart wall, nullptr for anything else.
TKVWalls* CleanupWallOf(const EntRecord& e);
// A smart wall with an object and at least two finite points.
bool SmartWallSound(const EntRecord& e);
// The nearest smart wall at p in the layer-search scope; with report,
// message 101 when there is none.
bool PickSmartWall(point p, EntRecord& e, bool report);
// Point i of the wall marked joined (and butt when asked) with size code 8.
void MarkWallPoint(TKVWalls& w, int32_t i, bool joined, bool butt, bool code8);
// Erased, stored and drawn; its neighbours learn that it changed.
bool StoreWall(EntRecord& e);

// An entity whose points the commands can work with: finite and not
// absurdly far out.
bool LineSound(const EntRecord& e);

// ---- the box runs ----

// The walk of a box run, timed: every line and smart wall of the
// layer-search scope that is not set aside (locked layers too when asked),
// in drawing order, smart walls read with their objects. Lines of the
// wall-line mode are passed by with message 2245; visit gets every other
// one and returns false to end the walk.
void cleanup_box_walk(bool lockedToo, const std::function<bool(EntRecord&)>& visit);
// The first steps of a box-run command's state procedure for an action
// other than the size query: on entry the pick flag goes on and the run
// starts at step 1; a cancel takes the box drag and the pick flag away and
// ends the run (true: the procedure is done); any input takes the box drag
// away before it is read.
bool cleanup_state_begin(uint8_t action, int32_t& step);
// The wall-line form of the T- and cross-intersection: step 1 picks the
// first wall line, step 2 the second, which runs the work on both and
// starts again; a key goes to keys (exit: step 0, which ends the run).
// Answers the next menu of the state procedure.
struct WallLinePairSteps {
  int32_t& step;
  point& first;
  point& second;
  EntRecord& work;
  PointRequest& request;
};
using WallLinePairKeys = bool (*)(int32_t key, int32_t& step, int32_t exitStep);
using WallLinePairRun = void (*)(const EntRecord& a, const EntRecord& b, point pickA, point pickB);
int32_t wall_line_pair_state(WallLinePairSteps r, uint8_t action, WallLinePairKeys keys, WallLinePairRun run,
                             int32_t caption, int32_t firstPrompt, int32_t secondPrompt);

// Where a line's ends lie in the box: 0 neither, 1 the first, 2 the
// second; -1 both, which ends a run (message 988 shown).
int32_t cleanup_line_ends(const CleanupBox& box, const EntRecord& e);

}  // namespace krvn
