// The records of a space's symbol table as the store keeps them: a
// definition's three blocks and its name blob, the anchor of the chain, and
// reading, writing and finding definitions by name. The entity store reads
// and writes instances through these; the table's own work over
// definitions, their entities, attributes and layers is in
// database/symbol_table.h.
//
// Records are handled by value: read into a SymRec, changed, written back
// with sym_update. The referenced mark and the instance count are the
// exception: the reference scan and the counter write them straight into the
// stored first block, so a record read earlier keeps its old values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/entity_record.h"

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

// Equal but for the case of ASCII letters (other bytes as they are).
bool AsciiTextSame(std::string_view a, std::string_view b);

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
// What drawing an instance takes from its definition: the first entity and
// the stored extents. False exactly where sym_getin is false; the name and
// the counts are not read (an instance drawn as its box needs no more).
struct SymShape {
  lgl_addr entfirst;
  point extmin;
  point extmax;
};
bool sym_getshapein(TKVAddrSpace* space, lgl_addr addr, SymShape& s);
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

// Calls visit with the address of each definition of the chain from first,
// until it returns false, a block cannot be read or the chain loops.
template <typename Fn>
void WalkSymbolChain(TKVAddrSpace* space, lgl_addr first, Fn visit) {
  ChainWalkGuard guard;
  uint8_t b[kBlockSize];
  for (lgl_addr a = first; !isnil(a) && guard.Visit(a) && StoredBlockRead(space, a, b);
       std::memcpy(&a, b + kSymB1Next, sizeof a)) {
    if (!visit(a)) return;
  }
}

}  // namespace krvn
