// The hatch definition an entity carries and the in-memory form of one
// pattern line family. A definition is stored on its entity in two string
// attributes: "KV_HATCHDEF" holds the fixed part and the first 200 name
// characters, "KV_HATCHDEF2" the rest of a longer name. The entity's hatched
// flag, follow flags and plot-scale byte travel with it.
//
// Stored values come from files: a definition shorter than its fixed part
// or whose length byte claims more than is there reads what is there and no
// more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "geometry/matrix.h"

namespace krvn {

struct TKVAddrSpace;

inline constexpr const char* kHatchDefAtrName = "KV_HATCHDEF";
inline constexpr const char* kHatchDef2AtrName = "KV_HATCHDEF2";
inline constexpr int32_t kHatchDefFixed = 45;       // bytes before the name's characters
inline constexpr int32_t kHatchDefNameInFirst = 200;  // name characters in the first attribute
inline constexpr int32_t kHatchNameWidth = 255;
inline constexpr int32_t kHatchDashes = 6;

// Follow bits of EntRecord::hatchopts and of the drawing's hatch settings.
inline constexpr uint8_t kHatchFollowOrigin = 2;
inline constexpr uint8_t kHatchFollowAngle = 4;
inline constexpr uint8_t kHatchFollowScale = 8;

inline constexpr uint8_t kHatchAssociative = 4;  // definition kind of a definition on its boundary

#pragma pack(push, 1)
struct HatchRec {
  uint8_t fillRule;    // 1..4
  uint8_t defKind;     // 4 associative; the fill rule on a plain hatch's first line
  uint8_t bndVisible;  // the boundary is drawn with its hatch
  uint8_t nameLen;     // the full name's length, rewritten on every write
  double angle;
  double scale;
  point origin;
  uint8_t name[256];   // short string[255]
};

struct HatchLine {
  double angle;
  point origin;
  point offset;
  uint8_t count;                 // 0..6 dashes; 0 solid
  double dashes[kHatchDashes];   // magnitudes
  uint8_t pens[kHatchDashes];    // 1 drawn, 0 gap
  uint8_t first;                 // the first family of a pattern
};
#pragma pack(pop)

static_assert(sizeof(HatchRec) == 300 && std::is_trivially_copyable_v<HatchRec>);
static_assert(offsetof(HatchRec, angle) == 4 && offsetof(HatchRec, scale) == 12);
static_assert(offsetof(HatchRec, origin) == 20 && offsetof(HatchRec, name) == 44);
static_assert(sizeof(HatchLine) == 112 && std::is_trivially_copyable_v<HatchLine>);
static_assert(offsetof(HatchLine, origin) == 8 && offsetof(HatchLine, offset) == 32);
static_assert(offsetof(HatchLine, count) == 56 && offsetof(HatchLine, dashes) == 57);
static_assert(offsetof(HatchLine, pens) == 105 && offsetof(HatchLine, first) == 111);

std::string HatchRecName(const HatchRec& h);
void SetHatchRecName(HatchRec& h, const std::string& name);
// All bytes 0, associative, scale 1, boundary visible.
void HatchRecDefaults(HatchRec& h);

// The entity's definition; false (the defaults in h) when it has none. The
// hatched flag is not consulted.
bool GetEntHatchDef(const EntRecord& e, HatchRec& h);
// Adds the definition to the entity and stores it; callers remove an old
// one first. With plotRelative the scale is stored in paper units.
void WriteEntHatch(EntRecord& e, HatchRec h, uint8_t followFlags, bool plotRelative);
// Removes the definition (erasing and redrawing the entity when asked).
void RemoveEntHatch(EntRecord& e, bool redraw);
// Replaces the definition, keeping the entity's follow flags and plot-scale
// state; the record's scale is taken as stored. False, nothing changed, on a
// layer that may not be written.
bool SetEntHatch(EntRecord& e, HatchRec h, bool redraw);
// The definition follows a transformation of its entity: origin through
// the matrix, angle plus addAngle, scale times scaleFactor. The stored value
// is rewritten in place, so the entity's attribute anchors, which its
// caller still holds, stay as they are.
void FollowEntHatch(const EntRecord& e, const mat4& originMatrix, double addAngle, double scaleFactor);
// Removes the hatches of every entity of the mode, recording the erase and
// the draw of each for undo.
void RemoveHatches(ModeRecord& mode);
// Whether the layer is part of the active drawing's layer chain.
bool LayerIsLinked(lgl_addr layer, TKVAddrSpace* space);

// The drawing's hatch settings.
int32_t CurHatchMode();
std::string CurHatchPattern();
void SetCurHatchPattern(const std::string& name);

}  // namespace krvn
