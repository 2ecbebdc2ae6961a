#include "shading/quick_shade.h"

#include "core/global_state.h"

namespace krvn {

namespace {

int32_t g_status = kQsStartFailed;

void ResetStatus() { g_status = kQsStartFailed; }
const GlobalResetRegistration kResetStatus(&ResetStatus);

}  // namespace

int32_t QsStatus() { return g_status; }
void SetQsStatus(int32_t status) { g_status = status; }

void QuickShadeNoStep() {}

}  // namespace krvn
