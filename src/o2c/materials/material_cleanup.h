// Keeping the material table tidy: purge (only the materials something
// uses stay, numbered 1, 2, 3 ... in the order they are met), unload of one
// material, and the conversion of drawings and files from before the table,
// which kept a layer's material in two layer attributes.
#pragma once

#include <cstdint>
#include <functional>

#include "database/address_space.h"

namespace krvn {

inline constexpr int32_t kMsgPurgedMaterials = 5158;        // after the count
inline constexpr int32_t kMsgPurgedUnusedMaterials = 5824;  // after the count

// Who holds a material number, as a walk over the active drawing meets it.
enum class MatHolder { Style, Layer, Entity, SymbolEntity, SymbolLayer, Colour };
struct MatRefContext {
  MatHolder holder;
  int32_t colour;       // the entity's colour; the table's colour for Colour
  int32_t entityCount;  // of the layer, for Layer
  bool symbolUsed;      // the symbol is placed somewhere, for the symbol holders
};
// Every material reference of the drawing in the order purge numbers them:
// door, window and wall styles; each layer then its entities; each symbol's
// entities then their symbol layer (once); the per-colour table. The
// function's answer replaces the number; records are written back where it
// changed.
using MatRefFn = std::function<int16_t(int16_t number, const MatRefContext& at)>;
void matWalkReferences(TKVAddrSpace* space, const MatRefFn& fn);

// Returns the number of materials removed.
int32_t matPurge(bool report, bool strict);
void matUnload(int32_t number);

void matConvertLayers(TKVAddrSpace* space);
void matConvertEntities(lgl_addr first, TKVAddrSpace* space);

}  // namespace krvn
