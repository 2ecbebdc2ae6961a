// The Edit Color window's two pictures, drawn with OpenGL off screen. A
// null image when no OpenGL context can be had.
#pragma once

#include <cstdint>

#include <QtGui/QImage>

namespace krvn {

// The colour cube turned by rotX about x, then rotY about y (degrees), on grey.
QImage RenderColourCubeImage(int width, int height, double rotX, double rotY);
// Black at the bottom, the base colour (0x00BBGGRR) in the middle, white at
// the top, with a black outline.
QImage RenderGradientImage(int width, int height, uint32_t base);

}  // namespace krvn
