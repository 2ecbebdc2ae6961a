#include "files/drawing_chains.h"

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/views.h"
#include "files/drawing_header.h"

namespace krvn {

namespace {

// A blob head that saving writes along: one that is not an address at all
// counts as none, as the blob writer takes it.
bool BlobHeadSound(TKVAddrSpace* space, size_t offset) {
  const lgl_addr head = Savevar.Get<lgl_addr>(offset);
  return !addrSpcValid(space, head) || BlockChainSound(space, head);
}

// Every attribute of the header's chain is sound and the chain ends where
// the header says: saving rewrites attributes in place and appends after
// the last.
bool HeaderAttributesSound(TKVAddrSpace* space) {
  const lgl_addr first = SavevarHeaderAtrFirst();
  if (isnil(first)) return true;
  ChainWalkGuard guard;
  lgl_addr last = NilAddr();
  AtrRecord r;
  for (lgl_addr a = first; !isnil(a); a = r.next) {
    if (!guard.Visit(a) || !BlockChainSound(space, a) || !ReadAttribRecord(r, space, a)) return false;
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
  return BlockChainSound(space, a);
}

// The style chain that saving frees once it has stored the styles anew.
bool StyleChainSound(TKVAddrSpace* space) {
  std::vector<lgl_addr> blocks;
  return StyleChainBlocks(space, ObjEntDefaults.styleChain, blocks);
}

}  // namespace

bool SavedChainsSound(TKVAddrSpace* space) {
  if (!space) return false;
  const bool quiet = DbErrQuiet;
  DbErrQuiet = true;
  bool sound = false;
  try {
    sound = BlobHeadSound(space, kSvrArchRecord) && BlobHeadSound(space, kSvrExtTextBlock) &&
            HeaderAttributesSound(space) && CurrentViewSound(space) && StyleChainSound(space);
  } catch (const EKorvaneInvalidOperation&) {
    sound = false;
  }
  DbErrQuiet = quiet;
  return sound;
}

}  // namespace krvn
