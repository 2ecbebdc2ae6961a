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

#define KRVN_PARA_VALUE(Rec, Name, Type, Offset)                                           \
  inline constexpr size_t k##Rec##Name = (Offset);                                         \
  static_assert((Offset) + sizeof(Type) <= sizeof(Rec##Record), #Rec " field out of range"); \
  inline Type Rec##Name() { return Rec.Get<Type>(Offset); }                                \
  inline void Set##Rec##Name(Type v) { Rec.Set<Type>((Offset), v); }
#define KRVN_PARA_FLAG(Rec, Name, Offset)                                         \
  inline constexpr size_t k##Rec##Name = (Offset);                               \
  static_assert((Offset) < sizeof(Rec##Record), #Rec " field out of range");     \
  inline bool Rec##Name() { return Rec.Flag(Offset); }                           \
  inline void Set##Rec##Name(bool on) { Rec.SetFlag((Offset), on); }

KRVN_PARA_VALUE(Savevar, TextAlignWord, uint32_t, 2208)
KRVN_PARA_FLAG(Savevar, ParaPaperSize, 2262)
KRVN_PARA_FLAG(Savevar, ParaCursorOff, 2263)

#undef KRVN_PARA_VALUE
#undef KRVN_PARA_FLAG

static_assert(kSavevarTextAlignWord == kSavevarTextBackwards && kSavevarTextVAlign == kSavevarTextAlignWord + 3);

}  // namespace krvn
