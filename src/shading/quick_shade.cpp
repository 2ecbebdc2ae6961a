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

// No rasteriser driver is loaded: every driver command fails.
bool QsDriverOpen() { return false; }
bool QsDriverBeginFrame() { return false; }
bool QsDriverClose() { return false; }

void QuickShadeRun(ModeRecord&, int32_t, int32_t, uint8_t, uint8_t) {}
void QuickShadeEntity(const EntRecord&, int32_t, int32_t) {}
void QuickShadeNoStep() {}

}  // namespace krvn
