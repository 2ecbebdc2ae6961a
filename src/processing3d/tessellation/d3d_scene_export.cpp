#include "processing3d/tessellation/d3d_scene_export.h"

#include "core/global_state.h"

namespace krvn {

int32_t D3DCurMaterial = 1;
point D3DTextureOrigin{0, 0, 0};

namespace {

void ResetD3DScene() {
  D3DCurMaterial = 1;
  D3DTextureOrigin = point{0, 0, 0};
}
const GlobalResetRegistration kResetD3DScene(ResetD3DScene);

}  // namespace

bool D3DExportActive() { return false; }

TKVStream* D3DSceneStream() { return nullptr; }

}  // namespace krvn
