// Symbol creation from entities: the chosen entities of the active drawing
// become the content of a symbol definition, relative to a base point. A
// definition of that name is emptied and refilled (its instances keep
// pointing at it); otherwise a new one joins the symbol chain. An instance
// of the symbol being made is never copied into it, so a symbol cannot come
// to hold itself. The unit also keeps a symbol's 2D/3D display extents as
// attributes and copies symbol and layer attributes between definitions.
//
// The definition's entities are not recorded for undo one by one: one
// record keeps the definition before (when it existed) and one the
// definition after, so Undo and Redo exchange them whole. The source
// entities that the creation deletes or un-highlights are recorded as
// usual, all inside one nested undo step.
#pragma once

#include <cstdint>
#include <string>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "database/symbol_table.h"

namespace krvn {

// The third text of the marker a self-referencing reference leaves in a
// symbol made from it.
inline constexpr const char* kSelfXrefMarker = "Korvane Self XRef - DO NOT MODIFY";
inline constexpr const char* kSymAtrCurrLayer = "*currlayer";
inline constexpr const char* kSymAtrMinExt2D = "*MinExt2D";
inline constexpr const char* kSymAtrMaxExt2D = "*MaxExt2D";
inline constexpr const char* kSymAtrMinExt3D = "*MinExt3D";
inline constexpr const char* kSymAtrMaxExt3D = "*MaxExt3D";

struct SymCreateOptions {
  bool adjustAnnotations = false;  // plot-scale adjustment of the copies' sizes
  bool allXrefLayers = false;      // expand references on all their layers, not the shown ones
  bool keepObjects = false;        // smart objects stay whole
  bool keepXrefs = false;          // reference instances stay instances
  uint8_t layerOption = 0;         // the drawing's layer option handed on to the copies
  bool clearAttributes = false;    // an existing symbol of the name loses its attributes
  bool trackExtents = false;       // the symbol's extents become those of the copies
  bool unhighlight = false;        // the sources leave the highlight
  bool unhighlightRecorded = false;  // ... with an undo record
  bool deleteSources = false;      // the sources are deleted
};

// What a copy into a symbol carries through the recursion: the target, the
// count of entities copied and the extents met so far, and the kind-15
// copies to renumber.
struct SymCopyContext {
  SymRec* sym = nullptr;
  lgl_addr first{};
  lgl_addr last{};
  int32_t count = 0;
  bool trackExtents = false;
  bool extentsStarted = false;
  point extmin{};
  point extmax{};
  bool adjustAnnotations = false;
  bool allXrefLayers = false;
  bool keepObjects = false;
};

// Fills (or makes) the symbol of the name from the entities of the mode.
// False only when the symbol could neither be found nor appended; entities
// that cannot be copied are left out (the record's entity count tells how
// many were copied).
bool symCreateFromMode(SymRec& out, ModeRecord& mode, point base, const SymCreateOptions& options,
                       const std::string& name);

// Empties the definition of the name in the space (entities released, the
// chain and count cleared; with alsoAttributes its attributes deleted too)
// and stores it. In the active drawing it is one undo step. False when no
// definition has the name.
bool symClear(TKVAddrSpace* space, const std::string& name, bool alsoAttributes, lgl_addr& addr);

// A reference instance's content into the symbol: the layers it shows (or
// all of them), its own nested references (nesting mode 0, not self
// references) within, every copy carried by the instance's matrix and then
// by M. False when the referenced drawing is not loaded or nothing was
// copied.
bool xrefIntoSymbol(const EntRecord& xref, SymCopyContext& ctx, const mat4& M, bool adjustAnnotations,
                    bool allLayers);
// A smart object's 2D and 3D representations into the symbol. Objects do
// not enumerate their representations yet: false, nothing copied.
bool objectIntoSymbol(const EntRecord& object, SymCopyContext& ctx, const mat4& M);

// Whether the instance's symbol holds the self-reference marker.
bool isSelfXrefSymbol(const EntRecord& instance);

// Writes "*MinExt2D"/"*MaxExt2D" and "*MinExt3D"/"*MaxExt3D" from the
// entities on 2D-only and 3D-only layers (the pairs that have none are
// left out).
void symDisplayExtents(SymRec& sym);
// The extents of the symbol's entities, nested symbols included, seen in 2D
// or 3D, both corners multiplied by scale. False when nothing had extents.
bool symViewExtents(const SymRec& sym, bool threeD, point& lower, double scale, point& upper);

// The source's attributes onto the target, and for each layer of the target
// met while walking both entity chains side by side, that layer's
// attributes replaced by those of the source's layer (each layer once).
void symCopyAttributes(SymRec& target, const SymRec& source);

// The exported creation: the mode's entities relative to the base point,
// extents tracked. True when the symbol could be had.
bool sym_create(const std::string& name, ModeRecord& mode, point base);

}  // namespace krvn
