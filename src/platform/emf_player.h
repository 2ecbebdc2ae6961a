// Draws an enhanced metafile with QPainter: the records the page recorder
// writes (pens, brushes, moves and lines, polylines and polygons in both
// point sizes, clip paths, bitmaps). Metafile device units go through the
// painter's transform, so the caller scales and turns. Records whose sizes
// run past their record or the file end the playing there.
#pragma once

#include <string_view>

class QPainter;

namespace krvn::platform {

// False when the bytes are no metafile or a record was damaged (what came
// before it is drawn).
bool PlayEmf(std::string_view bytes, QPainter& painter);

}  // namespace krvn::platform
