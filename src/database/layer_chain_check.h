// The check at open that every layer's entity chain holds what its record
// says, and the walks of the open that read every entity. A drawing's
// chains are walked together in the order their records lie in the store:
// chains made in the order the drawing was drawn then read the store once
// from end to end instead of once for every layer, which at millions of
// entities on many layers costs a page for nearly every entity. The open
// walks the drawing once: what a walk learnt stands for the next walk and
// for the check while the pages it read show what they showed it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/lgl_addr.h"

namespace krvn {

struct TKVAddrSpace;
struct EntRecord;
using AddrSpaceId = uint32_t;

// A layer whose entity chain does not hold what its record says: its name,
// the entities that can be read along the chain and the count the record
// keeps. A layer chain that cannot be walked whole is listed under an empty
// name with both counts 0.
struct LayerChainFault {
  std::string layer;
  int32_t readable = 0;
  int32_t stored = 0;
};

// The layers of the drawing whose entity chains are damaged, in layer chain
// order: a record that cannot be read, a link back or to the layer that
// disagrees, a kind out of range, a loop, a chain that ends before the
// layer's last entity or holds another number of entities than the layer
// counts. Only the two blocks of each record that carry its links, kind and
// layer are read, and none when the last walk below checked the same chains
// and the pages it read were not written since or show what they showed.
std::vector<LayerChainFault> LayerChainFaults(TKVAddrSpace* space);

// Every entity of the chains that start at firsts, each read whole as
// ent_getin reads it (without its object), the chains walked together,
// always on from the one whose next entity lies lowest in the store. A chain ends where a walk of it alone
// ends: at its nil link, where a link loops back or where a record cannot be
// read. visit(i, e) sees chain i's entities in chain order and returns false
// to end that chain there. For each chain: whether it ended at its nil link.
std::vector<bool> WalkEntityChainsInFileOrder(TKVAddrSpace* space, const std::vector<lgl_addr>& firsts,
                                              const std::function<bool(size_t, EntRecord&)>& visit);

// One entity as the walk below hands it: what its head blocks say, as
// ent_getin would give it. Lines, most of a large drawing, are not read
// whole: their head holds all the walk's users ask of them. Every other
// kind is read whole by ent_getin (without its object), as the walk above
// reads it, repairs included; record is null for a line.
struct EntityHead {
  lgl_addr addr{-1, 0};
  size_t place = 0;  // in its chain, from 0
  int32_t kind = 0;
  int32_t ltype = 0;
  lgl_addr atrfirst{-1, 0};
  AddrSpaceId space = 0;
  const EntRecord* record = nullptr;
};

// The same walk as WalkEntityChainsInFileOrder, the same entities in each
// chain and the same answer for each chain, reading of a line only the
// links of its blocks and the fields of its first two. The chains are
// taken up page by page, so that the store is read once from end to end
// whatever the number of layers; in a large drawing read from its own file
// a second thread takes part of the chains, but every visit is made on
// the calling thread. With layers given (one for each chain),
// the same walk also checks the chains as LayerChainFaults does, and that
// check stands for LayerChainFaults' own as long as nothing has been
// written into the store since.
// A visit that reads more of a line than its head (its ends, say) asks for
// one thread: the second thread's lines are visited after its walk, when
// their blocks have long left the caches.
enum class WalkThreads { kAny, kOne };
std::vector<bool> WalkEntityHeadsInFileOrder(TKVAddrSpace* space, const std::vector<lgl_addr>& firsts,
                                             const std::function<bool(size_t, const EntityHead&)>& visit,
                                             const std::vector<lgl_addr>* layers = nullptr,
                                             WalkThreads threads = WalkThreads::kAny);

// The same walk for a visit that asks nothing of a line without attributes
// (a bare line): such lines are not visited, and the other entities carry
// their place in their chain. Right after a walk of the same chains it
// takes what that walk learnt, while none of the pages that walk read was
// written since: then only the entities visited are read again, and the
// check (with layers) is the one that walk made. Otherwise it walks.
std::vector<bool> WalkEntitiesButBareLines(TKVAddrSpace* space, const std::vector<lgl_addr>& firsts,
                                           const std::function<bool(size_t, const EntityHead&)>& visit,
                                           const std::vector<lgl_addr>* layers = nullptr);

// The pages from which a drawing's walk above is shared with a second
// thread (tests, benchmarks); 0 or less restores the default.
void SetParallelWalkFloor(int32_t pages);

}  // namespace krvn
