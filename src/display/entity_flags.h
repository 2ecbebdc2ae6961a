// The entity flags the drawing code reads that the stored record keeps in
// its general option bytes: which byte holds which flag is decided here,
// once, for every reader and writer of these flags.
//
//   knock-out        texts: their own knock-out byte; other kinds `aux1`
//                    (0 none, 1 mask without outline, 2 mask with outline)
//   fill mode        `aux3` (0 none, 1 solid, other values pattern or image)
//   clip-cube exempt bit 0 of `optbytes[6]`
//   not printed      `optbytes[5]` (1: not printed)
//   paper-scale      `scaledep` (bit 0: sizes given at paper scale)
//   in-plane         bit 1 of `dispflags` on text-like kinds (set: placed
//                    in a 3D plane view, the text lies in the view's plane)
#pragma once

#include <cstdint>

#include "database/entity_record.h"

namespace krvn {

inline uint8_t ent_knockout(const EntRecord& e) {
  const int32_t kind = e.kind;
  if (kind == kEntText || kind == kEntAtrText) return e.text.knockout;
  return e.aux1;
}
inline void ent_set_knockout(EntRecord& e, uint8_t k) {
  const int32_t kind = e.kind;
  if (kind == kEntText || kind == kEntAtrText)
    e.text.knockout = k;
  else
    e.aux1 = k;
}
inline uint8_t ent_fill_mode(const EntRecord& e) { return e.aux3; }
inline bool ent_cube_exempt(const EntRecord& e) { return (e.optbytes[6] & 1) != 0; }
inline uint8_t ent_cube_exempt_byte(const EntRecord& e) { return e.optbytes[6]; }
inline bool ent_no_print(const EntRecord& e) { return e.optbytes[5] == 1; }
inline uint8_t ent_annot(const EntRecord& e) { return e.scaledep; }
inline bool ent_in_plane(const EntRecord& e) { return (e.dispflags & 2) != 0; }
inline void ent_set_in_plane(EntRecord& e, bool on) {
  e.dispflags = static_cast<uint8_t>((e.dispflags & ~2) | (on ? 2 : 0));
}

}  // namespace krvn
