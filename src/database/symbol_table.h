// The symbol table of an address space: named, reusable blocks of entities.
// Each definition is a chain of three 64-byte blocks plus a blob holding its
// name; the definitions of a space form a doubly linked chain headed by the
// space's symbol anchor, which also heads the chain of symbol layers (layer
// records that only entities inside definitions refer to). A placement of a
// symbol is an entity of kind 11 that names the symbol and holds the address
// of its definition.
//
// Records are handled by value: read into a SymRec, changed, written back
// with sym_update. The referenced mark and the instance count are the
// exception: the reference scan and the counter write them straight into the
// stored first block, so a record read earlier keeps its old values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "database/layers.h"

namespace krvn {

// Message numbers.
inline constexpr int32_t kMsgSymbolFileExt = 15;      // the symbol-file extension, with its dot
inline constexpr int32_t kMsgDefaultLayerName = 4305;
inline constexpr int32_t kMsgDeletingTempSymbols = 5542;

inline constexpr int32_t kSymBlocks = 3;
// The option byte of an instance that holds its temporary mark (1: made
// for one operation, deleted by DeleteTempSymbols after it).
inline constexpr int kSymTempMarkOpt = 3;
// Type of a symbol whose cell extents the template view computes from its
// entities.
inline constexpr uint8_t kSymTypeTemplateExtents = 10;

// Offsets within the three stored blocks.
inline constexpr size_t kSymB1Next = 8;
inline constexpr size_t kSymB1Prev = 16;
inline constexpr size_t kSymB1EntFirst = 24;
inline constexpr size_t kSymB1EntLast = 32;
inline constexpr size_t kSymB1AtrFirst = 40;
inline constexpr size_t kSymB1AtrLast = 48;
inline constexpr size_t kSymB1Referenced = 56;
inline constexpr size_t kSymB1InstCount = 60;
inline constexpr size_t kSymB2EntCount = 8;
inline constexpr size_t kSymB2Type = 12;
inline constexpr size_t kSymB2Flag = 13;
inline constexpr size_t kSymB2NameBlob = 16;
inline constexpr size_t kSymB2Reserved = 24;
inline constexpr size_t kSymB2ModeByte = 58;

#pragma pack(push, 1)

struct SymRec {
  lgl_addr addr;              // first of the three blocks; nil for a symbol file's own record
  AddrSpaceId space;          // the space the definition lives in
  PackedShortString<255> name;  // without the symbol-file extension
  lgl_addr nameblob;          // nil until the name is first written
  lgl_addr entfirst;          // the definition's entity chain
  lgl_addr entlast;
  lgl_addr atrfirst;          // the symbol's attribute chain
  lgl_addr atrlast;
  lgl_addr resaddr;           // stored and read back unchanged
  point extmin;               // bounding box in the symbol's own coordinates
  point extmax;
  int32_t instcount;          // as the last count left it
  uint8_t referenced;         // as the last reference scan left it
  uint8_t legacy;             // in memory only, never stored
  int32_t entcount;           // entities copied in by the routine that built it
  uint8_t symtype;            // 0 ordinary; other values set by the creators
  uint8_t flag;
  uint8_t unused[2];
  uint8_t modebyte;           // last non-zero entity mode byte of the copied entities
  lgl_addr next;              // symbol chain; in a symbol file's own record: its nested chain
  lgl_addr prev;
};

// The anchor of a space's symbol chain and symbol-layer chain. Each space
// keeps it in TKVAddrSpace::symAnchor; a drawing saves it in the header.
struct SymAnchor {
  lgl_addr first;
  lgl_addr last;
  lgl_addr firstLayer;
  lgl_addr lastLayer;
  int32_t count;
};

#pragma pack(pop)

static_assert(std::is_trivially_copyable_v<SymRec> && sizeof(SymRec) == 395);
static_assert(offsetof(SymRec, space) == 8 && offsetof(SymRec, name) == 12);
static_assert(offsetof(SymRec, nameblob) == 268 && offsetof(SymRec, extmin) == 316);
static_assert(offsetof(SymRec, instcount) == 364 && offsetof(SymRec, entcount) == 370);
static_assert(offsetof(SymRec, modebyte) == 378 && offsetof(SymRec, next) == 379);
static_assert(sizeof(SymAnchor) == 36 && sizeof(SymAnchor) == sizeof(TKVAddrSpace::symAnchor));
static_assert(offsetof(SymAnchor, firstLayer) == 16 && offsetof(SymAnchor, count) == 32);

// Where a drawing's header keeps the anchor: page 0, this byte offset.
inline constexpr int32_t kHdrSymAnchor = 5568;

// ---- the anchor ------------------------------------------------------------------

// The space's anchor (all nil and count 0 for no space).
SymAnchor SymAnchorOf(const TKVAddrSpace* space);
void SetSymAnchor(TKVAddrSpace* space, const SymAnchor& anchor);
// Copy the anchor between the space record and its drawing header. False when
// page 0 cannot be had.
bool SymAnchorFromHeader(TKVAddrSpace* space);
bool SymAnchorToHeader(TKVAddrSpace* space);

// ---- names -----------------------------------------------------------------------

// Removes the extension when it is the symbol-file extension (any case).
void SymNameStripExt(std::string& name);
// Both names stripped, then compared ignoring the case of ASCII letters.
bool SymbolNameMatch(std::string_view a, std::string_view b);
inline std::string SymName(const SymRec& r) { return r.name.str(); }
void SetSymName(SymRec& r, std::string_view name);

// Empty for a nil or unreadable blob; never reads past the blocks present.
void sym_readname(TKVAddrSpace* space, lgl_addr nameblob, std::string& name);
// Strips the name in place and stores it as a length byte and characters,
// allocating the blob when nameblob is nil. No room: the name stays unstored.
void sym_putname(TKVAddrSpace* space, lgl_addr& nameblob, std::string& name);

// ---- records ---------------------------------------------------------------------

void sym_init(SymRec& r);
// False for a nil address or a definition any of whose blocks cannot be
// read; never raises on a damaged chain. The regenerate flag asks for the
// object entities inside the definition to be regenerated; object entities
// cannot regenerate themselves yet, so it does nothing for now.
bool sym_getin(TKVAddrSpace* space, SymRec& r, lgl_addr addr, bool regenerate);
bool sym_get(SymRec& r, lgl_addr addr);
// As sym_getin and sym_get, raising database errors 47 and 38 on failure.
void sym_mustgetin(TKVAddrSpace* space, SymRec& r, lgl_addr addr);
void sym_mustget(SymRec& r, lgl_addr addr);
// Writes the record into its three blocks and its name into the name blob.
void sym_update(SymRec& r);

// Walks of the active drawing's chain.
void sym_first(lgl_addr& addr);
void sym_next(lgl_addr& addr, const SymRec& r);

// The first definition whose name matches, walking from the space's first
// symbol; the out record is untouched when none does. The walk ends at an
// unreadable definition and where the chain loops.
bool FindSymbolByName(TKVAddrSpace* space, std::string_view name, SymRec& r);
void sym_findadr(TKVAddrSpace* space, std::string_view name, lgl_addr& addr);
// The lookup the entity writer makes for an instance: the definition's
// address (nil when there is none) and whether it is scale-dependent (the
// template-extents type).
void SymFindForEntityStore(TKVAddrSpace* space, std::string_view name, lgl_addr& addr, bool& scaleDependent);
// The definition a caller has just found by name with FindSymbolByName,
// given to the entity writer's lookups of that same name (byte for byte)
// in that space while the scope lives, so that storing an instance does
// not walk the chain again. The caller adds, removes and renames no
// symbol of the space meanwhile; any other name or space is looked up.
class SymFoundForEntityStore {
 public:
  SymFoundForEntityStore(TKVAddrSpace* space, std::string name, const SymRec& found);
  ~SymFoundForEntityStore();
  SymFoundForEntityStore(const SymFoundForEntityStore&) = delete;
  SymFoundForEntityStore& operator=(const SymFoundForEntityStore&) = delete;

  TKVAddrSpace* space;
  std::string name;
  lgl_addr addr;
  bool scaleDependent;
  SymFoundForEntityStore* outer;
};
// Sorted, without duplicates (ignoring case): the names of the active
// drawing's symbols.
void SymNameList(std::vector<std::string>& list);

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
