// Welding (menus 544 and 545): two picked lines become one line, two smart
// walls one wall, two wall lines of one wall side one line. Menu 544 picks
// the pair into selection set 15 and enters menu 545, which welds it. A
// pair of lines that do not lie on one line is shown welded and the user
// confirms it; refused, both come back as they were. The gap closing uses
// the wall weld with its collinearity check.
#pragma once

#include <cstdint>

#include "commands/request_functions.h"
#include "core/point.h"
#include "database/entity_record.h"

namespace krvn {

// base to the power exponent, for a positive base.
double real_power(double base, double exponent);
// |crossz(p1, p2, p3)| < tol.
bool collinear_tol(point p1, point p2, point p3, double tol);
// Welds wall e2 onto wall e1 at the end segments s1 and s2 (0 or N - 2).
// With check, e2's segment must lie on the line of e1's. Nothing changes
// when a segment is not an end segment, a check fails, a layer is locked,
// or a wall welded to itself would keep two points or fewer. True when the
// walls were welded.
bool walls_weld(const EntRecord& e1, const EntRecord& e2, int32_t s1, int32_t s2, bool check);

inline constexpr int32_t kMsgWeldNothing = 773;
inline constexpr int32_t kMsgWeldNotWallLines = 2246;
inline constexpr int32_t kMsgWeldOtherWall = 2247;
inline constexpr int32_t kMsgWeldOtherSide = 2248;
// Message 484 is the fast 3D snap switch's "on" text (its pair is 485), so
// the question has a number of its own.
inline constexpr int32_t kPromptWeldConfirm = 9458;

struct WeldRequest {
  int32_t set;
  point pick1;
  point pick2;
};

struct WeldlineState {
  int32_t step;
  int32_t firstKind;
  WeldRequest weld;
  PointRequest request;
};

struct WeldState {
  int32_t step;
  EntRecord first;
  EntRecord second;
  EntRecord result;
  AnswerRequest answer;
};

// Welds the state's first and second line into its result; true when the
// second lies on the first (the weld is stored at once), false when it
// was refused or waits for the user's answer (the state's step is then 1).
bool lines_weld(WeldState& s);
// The same for two wall lines of the wall-line mode, which must belong to
// one wall (message 2247) and lie on one side of it (2248).
bool wall_lines_weld(WeldState& s);
void weld_store(WeldState& s);
void weld_restore(WeldState& s);

int32_t weldline_state(int32_t menu, uint8_t action, void** record, void** args);
int32_t weld_state(int32_t menu, uint8_t action, void** record, void** args);

}  // namespace krvn
