// The symbol table of an address space: named, reusable blocks of entities.
// Each definition is a chain of three 64-byte blocks plus a blob holding its
// name; the definitions of a space form a doubly linked chain headed by the
// space's symbol anchor, which also heads the chain of symbol layers (layer
// records that only entities inside definitions refer to). A placement of a
// symbol is an entity of kind 11 that names the symbol and holds the address
// of its definition.
//
// The records themselves, their names and the look-ups by name are in
// database/symbol_records.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/symbol_records.h"

namespace krvn {

// ---- creating and deleting ---------------------------------------------------------

// A new empty definition at the end of the space's chain; false when its
// blocks cannot be had (nothing changed). The caller fills name, entities and
// extents and writes the record again.
bool sym_append(TKVAddrSpace* space, lgl_addr& addr);
bool sym_appendCur(lgl_addr& addr);
// Deletes a definition of the active drawing with its attributes, its
// entities and its name. The chain is checked against the anchors before
// anything is changed: errors 44 and 45 leave the table as it was.
void sym_delete(SymRec& r);

// ---- attributes of symbols ---------------------------------------------------------

// The record's anchors follow; the caller writes the record (sym_update).
bool atr_link2sym(AtrRecord& a, SymRec& sym);
// As atr_link2sym, and a linked attribute's symbol is written back.
bool atr_add2sym(AtrRecord& a, SymRec& sym);
void atr_unlinksym(AtrRecord& a, SymRec& sym);
void atr_delsym(AtrRecord& a, SymRec& sym);
bool sym_copyatrs(const SymRec& source, SymRec& target, bool replace);
// Deletes every attribute whose name (lower-cased, 13 characters) repeats an
// earlier one; true when any was deleted (the caller writes the record).
bool SymDedupAttrs(SymRec& r);

// ---- references and counts ------------------------------------------------------------

// Writes the referenced mark of the symbol at start, and with follow of the
// ones after it along the chain.
void sym_setrefmark(lgl_addr start, TKVAddrSpace* space, bool value, bool follow);
void sym_markref1(const SymRec& r);
void sym_clearRef();

using SymCallback = std::function<void(const SymRec&)>;

// Calls back with every definition the entity uses, descending into nested
// symbols. A definition already marked referenced is not descended into
// again, so a chain of nested symbols that loops ends.
void sym_markUsed(const EntRecord& e, const SymCallback& callback);
void sym_markContents(const SymRec& r, const SymCallback& callback);

// Marks referenced every symbol the entities the mode selects use, nested
// symbols included (every filter of the mode applies).
void sym_ref(ModeRecord& mode);
// Recounts the instance count of every definition of the active drawing over
// the instances the mode selects (not those inside other definitions); kind
// 11 is added to the mode's kind filter.
void sym_count(ModeRecord& mode);

// Deletes each listed symbol of the active drawing that nothing on any layer
// uses, directly or through other symbols.
void PurgeNamedSymbols(std::vector<std::string> names);
// Deletes the temporary instances on the layers of the walk (locked layers
// too) and then the symbols they named that nothing uses any more.
void DeleteTempSymbols(int32_t walk);

// Points the instance at the definition of its name in its space; removes it
// when there is none.
void sym_relinkinst(EntRecord& e);
void sym_relinknested();

// ---- layers of symbols ---------------------------------------------------------------

bool entWithinSym_has2DTag(EntRecord e);
bool entWithinSym_has3DTag(EntRecord e);
bool SymHas2DOnlyLayer(const EntRecord& instance);
bool SymHas3DOnlyLayer(const EntRecord& instance);
bool SymHasMinScaleLayer(const EntRecord& instance);
bool SymHasMaxScaleLayer(const EntRecord& instance);

std::string DefaultLayerName();
// Walks a layer chain of the space from start (cycles end the walk).
bool FindLayerByFullName(TKVAddrSpace* space, lgl_addr start, std::string_view name, LyrRecord& out);
bool lyr_appendcopy(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last, LyrRecord& out, const LyrRecord& source);
// The symbol layer of the target space that stands for the entity's layer,
// made (with the layer's attributes) when the target has none of its full
// name; with ensureDrawingLayer and the active drawing as target, the
// drawing's own chain gets such a layer too. The symbol layer is unlocked,
// empty, coloured as the entity's layer and on (or as that layer when the
// symbol-layer mode is not 0). False when no layer could be had.
bool MatchEntLayer(TKVAddrSpace* target, const EntRecord& e, LyrRecord& out, bool ensureDrawingLayer);
// The active drawing's layer for an entity that leaves a symbol: the layer of
// the same full name (added when missing); a layer never named goes to layer
// "0" (made from the current layer's settings when missing). The current
// layer when nothing else can be had.
void MatchDwgLayer(const EntRecord& e, LyrRecord& out);

}  // namespace krvn
