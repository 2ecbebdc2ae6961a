// What the 3D edit commands (erase, move, copy, mirror, enlarge) share: the
// drawing settings they keep, the choice of key layout, the working-plane
// rule for input taken in a parallel projection, the walk over a selection
// with its exclusions, the copy step that keeps groups, the displacement
// entry of move and copy, and the one-line report of an operation.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "core/drawing_state.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/selection_sets.h"
#include "edit2d/edit_common.h"
#include "geometry/matrix.h"

namespace krvn {

inline constexpr int32_t kMenuErase3D = 1026;
inline constexpr int32_t kMenuMove3D = 1027;
inline constexpr int32_t kMenuCopy3D = 1028;
inline constexpr int32_t kMenuEnlarge3D = 1030;
inline constexpr int32_t kMenuMirror3D = 1044;
inline constexpr int32_t kMenuViewer3D = 1001;
inline constexpr int32_t kMenuToLayerMove = 576;
inline constexpr int32_t kMenuToLayerCopy = 577;

// Set 12: the erase's scratch set; set 13: what one operation made.
inline constexpr int32_t kSetErase3D = 12;
inline constexpr int32_t kSetMade3D = 13;

// ---- Fields of the 3D edit commands ----
// Rows of the new-drawing defaults that name them:
//
//   record   offset  type      name
//   Sv       250     3 double  the 3D enlarge factors x, y, z (default 1, 1, 1)
//   Sv       680     byte      3D move makes moved copies (default 0)
//   Sv       758     byte      3D mirror makes mirrored copies (default 0)
//   Sv       917     byte      3D enlarge makes enlarged copies (default 0)
//   Savevar  1291    3 double  the remembered 3D displacement (default 0, 0, 0)
//   Savevar  1770    byte      copies keep their source's group end (default 1)
//
// These offsets are part of the drawing file and never move.
KRVN_RECORD_VALUE(Sv, Enlarge3DFx, double, 250)
KRVN_RECORD_VALUE(Sv, Enlarge3DFy, double, 258)
KRVN_RECORD_VALUE(Sv, Enlarge3DFz, double, 266)
KRVN_RECORD_FLAG(Sv, Move3DAndCopy, 680)
KRVN_RECORD_FLAG(Sv, Mirror3DAndCopy, 758)
KRVN_RECORD_FLAG(Sv, Enlarge3DAndCopy, 917)
KRVN_RECORD_VALUE(Savevar, Displacement3D, point, 1291)
KRVN_RECORD_FLAG(Savevar, CopyKeepsGroups3D, 1770)

// INI General "New 3D Menus": the new key layout, else the classic one.
bool New3DLayout();
// On entry: a false "AndCopyRemembersStatus" switches the command's flag off.
void ResetAndCopyUnlessRemembered(void (*set)(bool));
// On entry: "Copy Keeps Groups" of two or more characters sets the flag.
void ReadCopyKeepsGroups3D();
// Shift+F8: the flag flips, messages 4853 / 4854.
void ToggleCopyKeepsGroups3D();
// An and-copy key: the flag flips and the second-file message of its new
// state is shown (on, off given as the negative numbers).
void ToggleAndCopy3D(bool (*get)(), void (*set)(bool), int32_t msgOn, int32_t msgOff);

// The working plane's matrix: the view's viewing matrix (world to view).
mat4 WorkingPlaneMatrix();
// T as the entities take it: W x T x W^-1 when the input was taken in
// projection 1 (and not through the 3D point entry), else T.
mat4 InWorkingPlane(const mat4& T, const mat4& W, int32_t projection, bool point3d);
// The current projection type (Sv 2).
int32_t CurrentProjection();

// The walk over a selection: unlocked layers only, with stop the entities
// appended while it runs are not met, with excluding the members of set 10
// are passed over; fn(entity) returns false to end the walk; with poll a
// user break ends it. Inside one time-stamp bracket.
template <typename Fn>
void WalkSelection3D(ModeRecord& mode, bool stop, bool excluding, bool poll, Fn&& fn);
bool BreakPolled3D();

// The display name of an entity for the report.
std::string ReportName(const EntRecord& e);
// One entity: the command's second-file message and the name; any other
// count: the count and message -149.
void Report3D(int32_t msg, int32_t count, const std::string& name);
// After an operation: set 10 highlighted again; while excluding with a
// non-empty set 10, an undo stop point.
void AfterOperation3D(bool excluding);
// Leaving: no highlight, set 10 empty.
void LeaveEdit3D();

// Copies the source on its own layer; false when no copy could be stored.
bool CopyOf3D(const EntRecord& source, EntRecord& copy);
// After a copy is stored: with copies keeping groups, the copy ends a group
// where its source did.
void KeepGroupStep3D(const EntRecord& source, const EntRecord& copy);
// The general matrix transformation with attributes and hatch following.
bool Transform3D(EntRecord& e, const mat4& M);
// Moves a kind the matrix cannot take by the image of the origin, stored.
bool MoveByMatrix3D(EntRecord& e, const mat4& M);

// ---- the displacement of move and copy ---------------------------------------------------------

struct Displacement3D {
  point first;
  point second;
  point disp;
  int32_t projection;  // with disp
  mat4 plane;          // with disp
  uint8_t point3d;     // the points come from the 3D point entry
  point world;         // for the to-layer hand-over
};
static_assert(std::is_trivially_copyable_v<Displacement3D>);

void ResetDisplacement3D(Displacement3D& d);
// The second point: the displacement, remembered and read out with the
// command's length message (-693 move, -694 copy).
void TakeSecondPoint3D(Displacement3D& d, point p, int32_t lengthMsg);
// The remembered displacement with the current plane and projection.
void UseRemembered3D(Displacement3D& d, double factor, int32_t lengthMsg);
// x and y 0; Z only message.
void ZOnly3D(Displacement3D& d, int32_t msg);
// Every component times f, remembered and read out.
void ScaleDisplacement3D(Displacement3D& d, double f, int32_t lengthMsg);
// The length as a distance after the second-file message.
void ShowLength3D(point v, int32_t lengthMsg);
// The translation by v in the entities' system.
mat4 DisplacementMatrix3D(const Displacement3D& d, point v);
// The displacement in world terms for the to-layer states.
point WorldDisplacement3D(const Displacement3D& d);
// Fills the six 32-bit halves of the hand-over.
void DisplacementWords(point v, int32_t words[6]);

// Registers 1026 to 1031, 1044 and 1045.
void RegisterEdit3DStates();

// ---- template ----------------------------------------------------------------------------------

template <typename Fn>
void WalkSelection3D(ModeRecord& mode, bool stop, bool excluding, bool poll, Fn&& fn) {
  mode_lyrlocked(mode, false);
  if (stop) mode_stp(mode);
  TimeTrack track;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (excluding && ssMember(kSetHilite, e)) continue;
    if (!fn(e)) return;
    if (poll && BreakPolled3D()) return;
  }
}

}  // namespace krvn
