#include "database/chain_runs.h"

#include <algorithm>
#include <bit>
#include <unordered_map>
#include <utility>

#include "core/global_state.h"

namespace krvn {

struct ChainRunIndex {
  std::unordered_map<uint64_t, ChainRun> runs;
};

namespace {

struct RunsState {
  std::vector<int32_t>* collector = nullptr;
  bool enabled = true;
  int64_t passed = 0;
};
RunsState gRuns;

void ResetRuns() { gRuns = RunsState{}; }
KRVN_GLOBAL_RESET(ResetRuns);

bool PageHolds(const TKVAddrSpace& s, const ChainRun& r, int32_t p) {
  return p >= 0 && p < s.pageCount && s.pages[static_cast<size_t>(p)].written <= r.clock;
}

bool Holds(const TKVAddrSpace& s, const ChainRun& r) {
  for (const int32_t p : r.pages)
    if (!PageHolds(s, r, p)) return false;
  for (size_t w = 0; w < r.pageBits.size(); ++w)
    for (uint64_t bits = r.pageBits[w]; bits; bits &= bits - 1)
      if (!PageHolds(s, r, r.pageBase + static_cast<int32_t>(w * 64) + std::countr_zero(bits))) return false;
  return true;
}

// The sorted pages as bits from the first on, where those take less room.
void PackPages(ChainRun& run) {
  if (run.pages.empty()) return;
  const int64_t span = static_cast<int64_t>(run.pages.back()) - run.pages.front() + 1;
  const size_t words = static_cast<size_t>((span + 63) / 64);
  if (words * sizeof(uint64_t) >= run.pages.size() * sizeof(int32_t)) {
    run.pages.shrink_to_fit();
    return;
  }
  run.pageBase = run.pages.front();
  run.pageBits.assign(words, 0);
  for (const int32_t p : run.pages) {
    const uint32_t at = static_cast<uint32_t>(p - run.pageBase);
    run.pageBits[at / 64] |= uint64_t{1} << (at % 64);
  }
  std::vector<int32_t>().swap(run.pages);
}

}  // namespace

const ChainRun* ChainRunAt(TKVAddrSpace* space, lgl_addr first) {
  if (!space || !space->runs) return nullptr;
  auto& runs = space->runs->runs;
  const auto it = runs.find(lgl_addr_key(first));
  if (it == runs.end()) return nullptr;
  if (!Holds(*space, it->second)) {
    runs.erase(it);
    return nullptr;
  }
  return &it->second;
}

bool ChainRunMayHold(const ChainRun& run, int32_t page) {
  if (run.pageBits.empty()) return std::binary_search(run.pages.begin(), run.pages.end(), page);
  const int64_t at = static_cast<int64_t>(page) - run.pageBase;
  if (at < 0 || at >= static_cast<int64_t>(run.pageBits.size()) * 64) return false;
  return (run.pageBits[static_cast<size_t>(at / 64)] >> (at % 64)) & 1;
}

void ChainRunRecord(TKVAddrSpace* space, ChainRun&& run) {
  if (!space || run.count < 1) return;
  if (!space->runs) space->runs = new ChainRunIndex;
  auto& runs = space->runs->runs;
  // Runs whose boundaries moved are never looked up again; rather than
  // track them, the index starts over when it outgrows the drawing.
  const size_t limit = std::max<size_t>(4096, static_cast<size_t>(std::max(space->usedTotal, 0)) / 32);
  if (runs.size() >= limit) runs.clear();
  std::sort(run.pages.begin(), run.pages.end());
  run.pages.erase(std::unique(run.pages.begin(), run.pages.end()), run.pages.end());
  // The collector pushed a page for every record read, most of them twice
  // or more, and the pages stay with the run for as long as the drawing is
  // open: 40 MB at ten million lines as a list, 5 MB as bits.
  PackPages(run);
  const uint64_t key = lgl_addr_key(run.first);
  runs.insert_or_assign(key, std::move(run));
}

void ChainRunsRelease(TKVAddrSpace& space) {
  delete space.runs;
  space.runs = nullptr;
}

int32_t ChainRunCount(const TKVAddrSpace* space) {
  return space && space->runs ? static_cast<int32_t>(space->runs->runs.size()) : 0;
}

BlockPageCollector::BlockPageCollector(std::vector<int32_t>* pages) : outer_(gRuns.collector) {
  gRuns.collector = pages;
}
BlockPageCollector::~BlockPageCollector() { gRuns.collector = outer_; }

std::vector<int32_t>* CollectingBlockPages() { return gRuns.collector; }

bool ChainRunsEnabled() { return gRuns.enabled; }
void SetChainRunsEnabled(bool on) { gRuns.enabled = on; }
int64_t ChainRunsPassed() { return gRuns.passed; }
void NoteChainRunPassed() { ++gRuns.passed; }

}  // namespace krvn
