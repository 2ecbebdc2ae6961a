// The enlarge command (menu 517): entities scaled about a base point (or each
// about the middle of its own footprint) by separate x, y and z factors, and
// their line-type spacing by a fourth. The factors are drawing settings,
// typed, halved, doubled, inverted or derived from a reference length and a
// new one; each selection is scaled at once, or scaled copies are made.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/iteration_modes.h"
#include "edit2d/edit_common.h"

namespace krvn {

inline constexpr int32_t kMenuEnlarge = 517;

// Reference kinds of the factor menu.
enum : uint8_t {
  kEnlRefLength = 0,
  kEnlRefXY = 1,
  kEnlRefX = 2,
  kEnlRefY = 3,
};

struct EnlargeState {
  int32_t step;
  int32_t returnStep;  // after the z entry
  ModeRecord mode;
  point fence[kFenceRoom];
  uint8_t is3D;
  uint8_t showFactors;
  point base;
  double entry;  // the value a number request writes
  uint8_t refKind;
  point newFirst;
  point newSecond;
  point refFirst;
  point refSecond;
  double oldX;
  double oldY;
  double newX;
  double newY;
  uint8_t exclude;
  int32_t savedStep;
  int32_t key;
  EditRequest request;
};

// The four factors as they are used: x, y and z of 0 (or not finite) count
// as 1.
point EnlargeFactors();
// 1 / factor, or 1 for 0.
double enlarge_factor_inv(double factor);
// The factor readout on the error line.
void enlarge_factors_msg(bool is3D);
// Scales (or with enl_and_copy copies scaled) what the mode walks about base;
// returns the number of entities walked.
int32_t enlarge_sel(ModeRecord& mode, point base, bool excluding);

int32_t enlarge_state(int32_t menu, uint8_t action, void** record, void** args);

void RegisterEnlargeStates();

}  // namespace krvn
