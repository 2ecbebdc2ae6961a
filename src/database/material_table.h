// The drawing's material table: a doubly linked chain of one-block records
// in the drawing's own address space, anchored in the space (and the saved
// header), each naming a parameter blob, a file blob (folder and name) and a
// texture blob. Everything else refers to a material by its number; copies
// between drawings carry materials over by name.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/layers.h"
#include "database/material_record.h"

namespace krvn {

inline constexpr int32_t kMsgNoMaterial = -1637;
inline constexpr int32_t kMsgMaterialByColourUsed = 5159;
inline constexpr int32_t kMsgMaterialByLayerUsed = 5160;

// ---- reading and writing --------------------------------------------------------------

// False for an invalid address or a damaged block; next is given in every
// case (nil then).
bool matRead(TKVAddrSpace* space, lgl_addr addr, lgl_addr& next, MaterialRec& m);
// Stores the record over its own block (its own address must be set).
bool matWrite(TKVAddrSpace* space, MaterialRec& m);
// Appends a new block at the chain's end; without a free block the number
// becomes 0 and nothing is stored.
void matAppend(TKVAddrSpace* space, MaterialRec& m);
void matDelete(TKVAddrSpace* space, MaterialRec& m);
void matDeleteAll(TKVAddrSpace* space);
void matDeleteNamed(const std::vector<std::string>& names);

// ---- lookups --------------------------------------------------------------------------

bool matFindNum(TKVAddrSpace* space, int32_t number, MaterialRec& m);
// matFindNum for a caller that asks for many numbers while nothing changes
// any material table: each space's chain is walked once, at the first
// question about it, each material read as the walk passes it. Not kept up
// to date: a change of a table asked about makes the answers stale.
class MaterialIndex {
 public:
  // Without names each record's folder and name stay empty, for a caller
  // that never reads them: their blob is then not read at all.
  explicit MaterialIndex(bool withNames = true) : withNames_(withNames) {}
  bool Find(TKVAddrSpace* space, int32_t number, MaterialRec& m);
  // The index's own record, null for none: for a caller that only reads a
  // few of its fields, a copy of the whole record cost more than they do.
  // Valid while the index lives and is asked about no other space at the
  // same place.
  const MaterialRec* Find(TKVAddrSpace* space, int32_t number);

 private:
  // Each space's materials, the first of each number, in chain order, in
  // parts of kPart that never move (a thousand records copied at every
  // growth of one array cost more than reading them); their places by
  // number (-1 for none), negative numbers apart.
  static constexpr size_t kPart = 128;
  // A record left undefined when made: the walk writes every byte of it,
  // and zeroing it first cost as much as its copy.
  struct Slot {
    Slot() {}
    MaterialRec record;
  };
  struct Table {
    AddrSpaceId id = 0;
    size_t count = 0;
    std::vector<std::vector<Slot>> records;
    std::vector<int32_t> byNumber;
    std::unordered_map<int32_t, int32_t> byNegative;
  };
  std::unordered_map<TKVAddrSpace*, Table> tables_;
  bool withNames_ = true;
};
bool matFindName(TKVAddrSpace* space, const std::string& name, MaterialRec& m);
// Every material in chain order; a walk ends at a damaged or looping link.
std::vector<MaterialRec> matList(TKVAddrSpace* space);
// The number of the material named like the record, adding it when absent.
int16_t matTableGet(TKVAddrSpace* space, MaterialRec& m, bool replace);
int16_t matStoreNum(TKVAddrSpace* space, MaterialRec& m, int32_t number);
// The active drawing's material names in chain order (sorted without regard
// to case with sorted; the word for no material first with withNone).
std::vector<std::string> GetLoadedMaterials(bool sorted, bool withNone);

// ---- between drawings -----------------------------------------------------------------

void matRemap(TKVAddrSpace* source, TKVAddrSpace* target, int16_t& number, bool replace);
void matRemapAll(TKVAddrSpace* source, TKVAddrSpace* target);
void matNumIn(TKVAddrSpace* source, TKVAddrSpace* target, int32_t number, int32_t& out);

// ---- what an object renders with -------------------------------------------------------

// With an index, the material is looked up there instead of by a walk.
bool matOfEntity(const EntRecord& e, MaterialRec& m, bool withDefault, MaterialIndex* index = nullptr);
bool matOfLayer(const LyrRecord& l, MaterialRec& m, bool withDefault, MaterialIndex* index = nullptr);
void matGetOrClear(int32_t number, MaterialRec& m);
int32_t matUsedMsg(int32_t colour, lgl_addr layer);

}  // namespace krvn
