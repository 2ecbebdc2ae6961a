// The drawing setting of placed PDF pages beside those of
// core/drawing_state.h, read and written the same way.
#pragma once

#include "core/drawing_state.h"

namespace krvn {

// The page-scale switch: a scaled PDF page is placed plot-scale relative.
// It takes the unnamed byte row of the new-drawing defaults beside the PDF
// image settings (default 0); it never moves.
//   record   offset  type  name
//   Savevar  2120    byte  pdf_page_scale
KRVN_RECORD_FLAG(Savevar, PdfPageScale, 2120)

}  // namespace krvn
