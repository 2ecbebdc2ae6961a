#include "processing3d/tessellation/face_orientation.h"

#include "core/global_state.h"

namespace krvn {

uint8_t KeepFaceOrientation = 0;

namespace {

void ResetKeepFaceOrientation() { KeepFaceOrientation = 0; }
const GlobalResetRegistration kResetKeepFaceOrientation(ResetKeepFaceOrientation);

}  // namespace

}  // namespace krvn
