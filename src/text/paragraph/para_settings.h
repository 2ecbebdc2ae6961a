// The drawing settings of the paragraph text command, beside the text
// settings of core/drawing_state.h and read and written the same way. No
// row of the new-drawing defaults holds them, so they take the last bytes
// of the range kept free for text settings (new drawings leave them 0).
// They never move.
//   record   offset  type    name
//   Savevar  2208    uint32  the drawing's text-alignment word (backwards,
//                            upside down, horizontal, vertical: the four
//                            text justification bytes read as one word)
//   Savevar  2262    byte    ParaPaperSize: new paragraphs keep their sizes
//                            as paper sizes while text scaling is on
//   Savevar  2263    byte    ParaCursorOff: no text-sized cursor while a
//                            paragraph's origin is picked
//
// The paragraph defaults themselves (ParaTextDefaults) are a record of the
// program, not of a drawing: they last for the program's run.
#pragma once

#include <cstdint>

#include "core/drawing_state.h"

namespace krvn {

KRVN_RECORD_VALUE(Savevar, TextAlignWord, uint32_t, 2208)
KRVN_RECORD_FLAG(Savevar, ParaPaperSize, 2262)
KRVN_RECORD_FLAG(Savevar, ParaCursorOff, 2263)

static_assert(kSavevarTextAlignWord == kSavevarTextBackwards && kSavevarTextVAlign == kSavevarTextAlignWord + 3);

}  // namespace krvn
