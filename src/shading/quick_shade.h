// The quick shader as the 3D view states call it: the rasteriser driver's
// open, begin-frame and close steps, the run over the entities a mode
// record selects, and the unshaded draw of one entity (the shader itself
// lives in shading/quick/).
#pragma once

#include <cstdint>

#include "database/entity_record.h"
#include "database/iteration_modes.h"

namespace krvn {

// The shading status word: 0 started, 3 the view query failed, 2 the start
// failed.
inline constexpr int32_t kQsStarted = 0;
inline constexpr int32_t kQsStartFailed = 2;
inline constexpr int32_t kQsViewFailed = 3;
int32_t QsStatus();
void SetQsStatus(int32_t status);

bool QsDriverOpen();
bool QsDriverBeginFrame();
bool QsDriverClose();

void QuickShadeRun(ModeRecord& mode, int32_t lightSelector, int32_t renderStyle, uint8_t smooth, uint8_t cull);
void QuickShadeEntity(const EntRecord& e, int32_t fillColour, int32_t edgeColour);
// The work of the deferred state that has none.
void QuickShadeNoStep();

}  // namespace krvn
