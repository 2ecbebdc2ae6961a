// The display flags of an entity that the entity popup ticks and its
// actions switch, and the byte of the record each one lives in. Decided
// here once for the popup's ticks and for the toggles:
//
//   text-fixed        `readable` (the text stays readable when the entity
//                     is turned or mirrored; the transformations keep it)
//   lock-text-angle   `optbytes[1]` (1: the transformations keep the angle)
//   clip              bit 0 of `optbytes[6]` clear (set: the entity is
//                     exempt from the clip cube and the clips in force)
//   line-feed         `optbytes[0]` of plain-text objects (1: the line feed
//                     equals the text height)
//   flip-normals      `optbytes[3]` (bit 0: the faces turn the other way;
//                     the general transformation writes it when it mirrors)
//   knock-out mode    0 off, 1 on, 2 on with border: texts and attribute
//                     definitions keep it as their knock-out and border
//                     bits, every other kind in `aux1`
//   scale-dependent   bit 0 of `dispflags` for dimensions, bit 0 of
//                     `scaledep` for every other kind
#pragma once

#include <cstdint>

#include "database/entity_record.h"

namespace krvn {

inline bool EntTextFixed(const EntRecord& e) { return e.readable != 0; }
inline void SetEntTextFixed(EntRecord& e, bool on) { e.readable = on ? 1 : 0; }

inline bool EntLockTextAngle(const EntRecord& e) { return e.optbytes[1] == 1; }
inline void SetEntLockTextAngle(EntRecord& e, bool on) { e.optbytes[1] = on ? 1 : 0; }

inline bool EntClipped(const EntRecord& e) { return (e.optbytes[6] & 1) == 0; }
inline void SetEntClipped(EntRecord& e, bool on) {
  e.optbytes[6] = static_cast<uint8_t>((e.optbytes[6] & ~1) | (on ? 0 : 1));
}

inline uint8_t EntLineFeedByte(const EntRecord& e) { return e.optbytes[0]; }
inline void SetEntLineFeedByte(EntRecord& e, uint8_t v) { e.optbytes[0] = v; }

inline uint8_t EntFlipNormalsByte(const EntRecord& e) { return e.optbytes[3]; }
inline void SetEntFlipNormalsByte(EntRecord& e, uint8_t v) { e.optbytes[3] = v; }

inline uint8_t EntKnockOutMode(const EntRecord& e) {
  const int32_t kind = e.kind;
  if (kind == kEntText || kind == kEntAtrText) {
    const uint8_t on = e.text.knockout, border = e.text.knockborder;
    return on == 0 ? 0 : (border != 0 ? 2 : 1);
  }
  return e.aux1;
}
inline void SetEntKnockOutMode(EntRecord& e, uint8_t mode) {
  const int32_t kind = e.kind;
  if (kind == kEntText || kind == kEntAtrText) {
    e.text.knockout = mode != 0 ? 1 : 0;
    e.text.knockborder = mode == 2 ? 1 : 0;
  } else {
    e.aux1 = mode;
  }
}

inline bool EntScaleDependent(const EntRecord& e) {
  const int32_t kind = e.kind;
  return kind == kEntDimension ? (e.dispflags & 1) != 0 : (e.scaledep & 1) != 0;
}
inline void SetEntScaleDependent(EntRecord& e, bool on) {
  const int32_t kind = e.kind;
  if (kind == kEntDimension)
    e.dispflags = static_cast<uint8_t>((e.dispflags & ~1) | (on ? 1 : 0));
  else
    e.scaledep = static_cast<uint8_t>((e.scaledep & ~1) | (on ? 1 : 0));
}

}  // namespace krvn
