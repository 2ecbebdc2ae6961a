// The wall-cut engine, menu 391: cuts an opening into a wall drawn as plain
// lines (two-line, three-line and four-line cavity walls marked by their
// wall code) between two picks. It finds the wall's lines near the picks,
// breaks every line at the opening, closes the ends with jamb lines (and
// cavity closers), and hands its caller the opening's corners and the lines
// it made. When a smart wall lies nearer, the request goes on to the smart
// cut-out command, menu 4032.
//
// Callers enter it through menuWallCut with a WallCutRequest of their own
// (commands/menu_entries.h): the cut-wall command, the windows command for
// line walls, the door-swing command and the macro cut-out. The engine's
// changes form one undo transaction: a cut that fails half-way is taken back
// whole, and Done stays 0.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kMenuWallCut = 391;
inline constexpr int32_t kMenuSmartCutOut = 4032;
// The far-pick question; the number the cut's description gives (484) is the
// fast 3D snap message elsewhere.
inline constexpr int32_t kMsgCutFarPick = 9460;
inline constexpr int32_t kMsgCutLayerLocked = 2500;

// The wall codes of line walls (the pen byte of each wall line).
inline constexpr int32_t kWallCodeTwoLine = 5;
inline constexpr int32_t kWallCodeTwoLineFace = 100;
inline constexpr int32_t kWallCodeThreeLine = 36;
inline constexpr int32_t kWallCodeCavity = 63;

// The wall code's class (1 two-line, 2 three-line, 3 cavity), 0 for a line
// that is no wall line; the line count of the class.
int32_t WallCodeClass(int32_t code);
int32_t WallCodeLines(int32_t code);

// The engine's working form of one line: its ends and the drawing
// properties of the line entity it came from.
struct WallCutLine {
  point a, b;
  int32_t ltype;
  uint8_t weight;
  double spacing;
  double overshoot;
  uint8_t pen;
  int32_t color;
  uint8_t winltype;
  uint8_t dispflags;
  double factor;
  uint8_t valid;
};
static_assert(std::is_trivially_copyable_v<WallCutLine>);

// The engine's state record.
struct LineWallCutState {
  point corner[2];       // the corners being worked on
  point picks[2];        // the two picks as the caller gave them
  WallCutLine first[2];  // pieces of the first (leftmost) face
  WallCutLine last[2];   // pieces of the last face
  WallCutLine jamb[2];
  WallCutLine inner1[2];
  WallCutLine inner2[2];
  WallCutLine spare[2];
  WallCutLine closer[2];
  EntProps props;        // the jambs' properties
  uint8_t askFirst;
  uint8_t reversed;
  uint8_t sideIsLast;
  lgl_addr firstAddr;
  lgl_addr lastAddr;
  lgl_addr innerAddr[2];
  int32_t count;         // 2, 3 or 4 lines
  int32_t step;          // 0 done, 1 waiting for the answer, 2 smart cut-out
  uint8_t cavityClosers;
  AnswerRequest answer;
};
static_assert(std::is_trivially_copyable_v<LineWallCutState>);

// The result addresses the engine writes into the request's reserved area,
// in order.
enum WallCutResult : int32_t {
  kNearPiece1 = 0,
  kNearPiece2,
  kFarPiece1,
  kFarPiece2,
  kJamb1,
  kJamb2,
  kWallCutResultCount,
};
static_assert(sizeof(WallCutRequest::reserved) == kWallCutResultCount * sizeof(lgl_addr));

lgl_addr WallCutResultAddr(const WallCutRequest& r, WallCutResult which);

// The caller's request under the engine's names, copied out of the packed
// record that menuWallCut fills (its arguments in this order, the widening
// as two int32 halves). The pointers are the caller's: points of three
// doubles and single bytes; a nil one is neither read nor written.
struct WallCutFields {
  void* Cut1;        // in: first pick; out: the first corner on the near face
  void* Cut2;        // in: second pick; out: the second corner on the near face
  void* Side;        // in: a point on the near face's side
  void* Far1;        // out: the first corner on the other face
  void* Far2;        // out: the second corner on the other face
  void* Busy;        // 1 while the engine works, 0 when its question is declined
  bool ConfirmFar;   // ask before cutting at a pick far from the wall
  void* Done;        // 1 when the cut was made
  bool WidenOn;      // widen the opening by Widen at each side
  double Widen;
  bool AlsoSmartWalls;  // smart walls count as walls too
};
WallCutFields WallCutFieldsOf(const WallCutRequest& r);
// The widening the caller put in the request (p12 the low half, first in
// memory, p11 the high half), and the halves menuWallCut takes for a
// distance (the high half is its first argument of the two).
double WallCutWiden(const WallCutRequest& r);
void WallCutWidenHalves(double widen, int32_t& high, int32_t& low);

int32_t LineWallCutState391(int32_t menu, uint8_t action, void** record, void** args);

// Binds the engine, the cut-wall command (392) and the windows command for
// line walls (393).
void RegisterLineWallCutStates();

}  // namespace krvn
