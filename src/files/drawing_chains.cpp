#include "files/drawing_chains.h"

#include <algorithm>

#include "core/drawing_state.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/byte_fields.h"
#include "database/entity_layout.h"
#include "database/entity_record.h"
#include "database/layers.h"
#include "database/views.h"
#include "files/drawing_header.h"
#include "style_tables/linetypes/stored_line_types.h"

namespace krvn {

namespace {

// The blocks of chains that saving writes along or frees: each stored, and
// met once among all the chains one guard walks, ending in nil. A page's
// own first block, which holds its bitmap, reads as stored (its bit is
// always set) but no record lies there: freeing it is refused with a
// database error, and writing there would overwrite the page's bitmap.
bool ChainBlocksSound(TKVAddrSpace* space, lgl_addr head, ChainWalkGuard& met) {
  uint8_t block[kBlockSize];
  for (lgl_addr a = head; !isnil(a); a = Get<lgl_addr>(block, 0))
    if (a.offset == 0 || !met.Visit(a) || !StoredBlockRead(space, a, block)) return false;
  return true;
}

bool ChainSound(TKVAddrSpace* space, lgl_addr head) {
  ChainWalkGuard met;
  return ChainBlocksSound(space, head, met);
}

// A blob head that saving writes along: one that is not an address at all
// counts as none, as the blob writer takes it.
bool BlobHeadSound(TKVAddrSpace* space, size_t offset, ChainWalkGuard& met) {
  const lgl_addr head = Savevar.Get<lgl_addr>(offset);
  return !addrSpcValid(space, head) || ChainBlocksSound(space, head, met);
}

// Every attribute of the header's chain is sound and the chain ends where
// the header says: saving rewrites attributes in place and appends after
// the last.
bool HeaderAttributesSound(TKVAddrSpace* space, ChainWalkGuard& met) {
  const lgl_addr first = SavevarHeaderAtrFirst();
  if (isnil(first)) return true;
  ChainWalkGuard guard;
  lgl_addr last = NilAddr();
  AtrRecord r;
  for (lgl_addr a = first; !isnil(a); a = r.next) {
    if (!guard.Visit(a) || !ChainBlocksSound(space, a, met) || !ReadAttribRecord(r, space, a)) return false;
    last = a;
  }
  return eq_lgl_addr(last, SavevarHeaderAtrLast());
}

// The current view's record, which saving updates when it can be read.
bool CurrentViewSound(TKVAddrSpace* space) {
  lgl_addr a;
  view_slotaddr(view_slots(), SvViewMode(), a);
  ViewRecord v;
  if (isnil(a) || !view_getin(space, v, a)) return true;
  return ChainSound(space, a);
}

// The style chain that saving frees once it has stored the styles anew.
bool StyleChainSound(TKVAddrSpace* space, ChainWalkGuard& met) {
  std::vector<lgl_addr> blocks;
  if (!StyleChainBlocks(space, ObjEntDefaults.styleChain, blocks)) return false;
  return std::all_of(blocks.begin(), blocks.end(), [&](lgl_addr b) { return b.offset != 0 && met.Visit(b); });
}

// The stored line types, which saving frees record by record (each one's
// blocks and its name's blob) along the chain as the deletion walks it, and
// the blob of the window line styles, freed before it is written anew.
bool LineTypesSound(TKVAddrSpace* space, ChainWalkGuard& freed) {
  const lgl_addr text = Savevar.Get<lgl_addr>(kSvrLineTypeDescs);
  if (!isnil(text) && addrSpcValid(space, text) && !ChainBlocksSound(space, text, freed)) return false;
  ChainWalkGuard walk;
  MemLine_Desc rec;
  for (lgl_addr a = Savevar.Get<lgl_addr>(kSvrLineTypeFirst); walk.Visit(a) && ReadMemLineDesc(space, a, rec) == 0;
       a = rec.next) {
    if (!isnil(rec.nameText) && addrSpcValid(space, rec.nameText) && !ChainBlocksSound(space, rec.nameText, freed))
      return false;
    if (!ChainBlocksSound(space, rec.own, freed)) return false;
  }
  return true;
}

// Walks one layer's entity chain; true when it holds what the record says.
// Only the two blocks of each record that carry its links, kind and layer
// are read (the stored layout of database/stored_entity.cpp): the walk runs
// at every open and must cost little beside it.
bool EntityChainWhole(TKVAddrSpace* space, const LyrRecord& l, int32_t& readable) {
  readable = 0;
  ChainWalkGuard guard;
  lgl_addr previous = NilAddr();
  lgl_addr next = NilAddr();
  for (lgl_addr a = l.entfirst; !isnil(a); a = next) {
    if (!guard.Visit(a) || !addrSpcValid(space, a)) return false;
    ChainReader r(space, a);
    if (!r.Step()) return false;
    next = Get<lgl_addr>(r.b(), 8);
    const lgl_addr prev = Get<lgl_addr>(r.b(), 16);
    const uint8_t kind = r.b()[32];
    if (kind < 1 || kind > kEntKindMax || !HasStoredLayout(kind) || !eq_lgl_addr(prev, previous) || !r.Step() ||
        !eq_lgl_addr(Get<lgl_addr>(r.b(), 8), l.addr))
      return false;
    ++readable;
    previous = a;
  }
  return eq_lgl_addr(previous, l.entlast) && readable == l.entcount;
}

}  // namespace

std::vector<LayerChainLoss> DamagedLayerChains(TKVAddrSpace* space) {
  std::vector<LayerChainLoss> out;
  if (!space) return out;
  const bool quiet = DbErrQuiet;
  DbErrQuiet = true;
  ChainWalkGuard guard;
  lgl_addr previous = NilAddr();
  LyrRecord l;
  bool layersWhole = true;
  for (lgl_addr a = space->firstLayer; !isnil(a); a = l.next) {
    bool read = false;
    try {
      read = guard.Visit(a) && addrSpcValid(space, a) && ReadLayerRecord(space, a, l);
    } catch (const EKorvaneInvalidOperation&) {
      read = false;
    }
    if (!read) {
      layersWhole = false;
      break;
    }
    int32_t readable = 0;
    bool whole = false;
    try {
      whole = EntityChainWhole(space, l, readable);
    } catch (const EKorvaneInvalidOperation&) {
      whole = false;
    }
    if (!whole) out.push_back({TrimBlanks(LyrFullName(l)), readable, l.entcount});
    previous = a;
  }
  if (!layersWhole || !eq_lgl_addr(previous, space->lastLayer)) out.push_back({std::string(), 0, 0});
  DbErrQuiet = quiet;
  return out;
}

bool SavedChainsSound(TKVAddrSpace* space) {
  if (!space) return false;
  const bool quiet = DbErrQuiet;
  DbErrQuiet = true;
  bool sound = false;
  try {
    // One guard for all the chains a save frees or writes along: a block
    // two of them share would be freed by one and written or freed again
    // by the next, which the store refuses as a database error.
    ChainWalkGuard saved;
    sound = BlobHeadSound(space, kSvrArchRecord, saved) && BlobHeadSound(space, kSvrExtTextBlock, saved) &&
            HeaderAttributesSound(space, saved) && CurrentViewSound(space) && StyleChainSound(space, saved) &&
            LineTypesSound(space, saved);
  } catch (const EKorvaneInvalidOperation&) {
    sound = false;
  }
  DbErrQuiet = quiet;
  return sound;
}

}  // namespace krvn
