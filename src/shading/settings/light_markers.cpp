#include "shading/settings/light_markers.h"

#include "database/address_space.h"
#include "database/upcalls.h"
#include "files/xref_draw.h"
#include "geometry/matrix.h"

namespace krvn {

void DrawAllLightMarkers() {
  if (!ActiveAddrSpace() || !GLShowLightsStored()) return;
  GLLights lights;
  mat4 I;
  setident(I);
  ReadGLLightsOf(ActiveAddrSpace(), I, lights);
  for (int32_t n = 1; n <= kGLLightCount; ++n)
    if (lights[static_cast<size_t>(n - 1)].on) DrawLightMarkerInView(lights[static_cast<size_t>(n - 1)], 1, n, I);
  xref_draw_lights(true);
}

namespace {

class ShadingUpcalls final : public ShadingHooks {
 public:
  void PictureRedrawn() override { DrawAllLightMarkers(); }
};

}  // namespace

void InstallShadingHooks() {
  static ShadingUpcalls hooks;
  SetShadingHooks(&hooks);
}

}  // namespace krvn
