// Registration of the ellipse, polygon, freehand, divide, intersection,
// parallel and link commands with their previews and exported names.
#pragma once

namespace krvn {

void RegisterDrawingCommandsII();

}  // namespace krvn
