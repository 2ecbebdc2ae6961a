// What the geometry writers ask of the older sun-shading library's scene
// export: whether it is running, the scene's current material, its texture
// origin and the stream its triangles go to.
//
// That export has no Linux form: the sun-shading plug-in is our own OpenGL
// code and reads the drawing through the exported API. So no run ever has
// the export active, and the writers always take their ordinary path; the
// values below exist so that the writers' scene steps build and can be
// tested on their own.
#pragma once

#include <cstdint>

#include "core/point.h"

namespace krvn {

class TKVStream;

// True while the model is written to the scene file; false in every run.
bool D3DExportActive();

// Position (from 1) of the scene's current material.
extern int32_t D3DCurMaterial;
// The scene's texture origin.
extern point D3DTextureOrigin;
// The open scene stream while the export runs; null otherwise.
TKVStream* D3DSceneStream();

}  // namespace krvn
