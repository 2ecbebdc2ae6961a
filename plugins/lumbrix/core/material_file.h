// Materials from the host's material library: a material file (a small
// settings file) into an LMX::Material, its texture image into an OpenGL
// texture, and the material switches packed into one integer. Files are
// looked up as named, then under the host's "Materials" or "Textures"
// folder, then in the folder of the model shown.
#pragma once

#include <cstdint>
#include <string>

#include "lumbrix/corelib/elements.h"

namespace lumbrix {

// True when the file was found (the material is then filled); false leaves
// the material as it was.
bool loadMaterialFile(const std::string& fileName, LMX::Material& material);
// Needs a current OpenGL context (without one nothing happens). Gives the
// material a texture name; an image that cannot be read turns its texture
// off, and then the texture is an empty one.
void loadMaterialTexture(LMX::Material& material);
void applyMaterialFlags(int32_t bits, LMX::Material& material);
int32_t materialFlags(const LMX::Material& material);
// The texture edge for an image: the smallest power of two not below the
// larger side, 1 for an empty image, at most 512.
int32_t textureSize(int32_t width, int32_t height);

}  // namespace lumbrix
