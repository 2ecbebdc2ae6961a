// What window walks learn of a drawing's entity chains, so that a later walk
// can pass over a stretch of a chain without reading it: a run is a stretch
// of consecutive lines, circles and arcs, from its first entity up to the
// entity its last one links to, with the box their plan extents fill and the
// pages its records were read from. A run is a fact about the stored bytes
// as they were read: it holds while none of its pages has been written since
// (the space's page stamps), and is dropped when one has. Runs are learnt
// while a walk reads every record of a stretch anyway; nothing else keeps
// them, so no edit of the drawing has to know of them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/address_space.h"

namespace krvn {

struct ChainRun {
  lgl_addr first{-1, 0};
  lgl_addr last{-1, 0};
  // What the last entity links to: nil at the end of the chain.
  lgl_addr next{-1, 0};
  // The union of the entities' plan extents; none when no entity has one.
  bool hasBox = false;
  point min{};
  point max{};
  int32_t count = 0;
  // The pages every block read for the run lies on: collected here while
  // the run is read; once it is recorded, sorted, or, where that is the
  // smaller, as one bit a page from pageBase on in pageBits (pages then
  // empty). A run holds about a page for each of its entities, rarely next
  // to each other, but seldom more than a few apart.
  std::vector<int32_t> pages;
  int32_t pageBase = 0;
  std::vector<uint64_t> pageBits;
  // The write clock when reading began.
  uint64_t clock = 0;
};

// The run recorded at first that still holds; null when there is none.
const ChainRun* ChainRunAt(TKVAddrSpace* space, lgl_addr first);
// Whether an entity whose first block lies on the page may belong to the
// run (no entity of the run lies on a page it does not list).
bool ChainRunMayHold(const ChainRun& run, int32_t page);
// Records a run (replacing one with the same first entity).
void ChainRunRecord(TKVAddrSpace* space, ChainRun&& run);
// Drops every run of the space (the space's record is released).
void ChainRunsRelease(TKVAddrSpace& space);
// How many runs the space holds.
int32_t ChainRunCount(const TKVAddrSpace* space);

// Collects the pages of the blocks StoredBlockRead reads while it is the
// current collector (one at a time; nested scopes restore the outer one).
class BlockPageCollector {
 public:
  explicit BlockPageCollector(std::vector<int32_t>* pages);
  ~BlockPageCollector();
  BlockPageCollector(const BlockPageCollector&) = delete;
  BlockPageCollector& operator=(const BlockPageCollector&) = delete;

 private:
  std::vector<int32_t>* outer_;
};
// The current collector's list; null when none collects.
std::vector<int32_t>* CollectingBlockPages();

// Window walks learn and use runs while this is on (the default); tests and
// benchmarks compare walks without them.
bool ChainRunsEnabled();
void SetChainRunsEnabled(bool on);
// Runs window walks have passed over since start-up.
int64_t ChainRunsPassed();
void NoteChainRunPassed();

}  // namespace krvn
