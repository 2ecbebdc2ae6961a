#include "database/chain_runs.h"

#include <algorithm>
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

bool Holds(const TKVAddrSpace& s, const ChainRun& r) {
  for (const int32_t p : r.pages)
    if (p < 0 || p >= s.pageCount || s.pages[static_cast<size_t>(p)].written > r.clock) return false;
  return true;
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
  return std::binary_search(run.pages.begin(), run.pages.end(), page);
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
  // or more: the room it grew to stays with the run for as long as the
  // drawing is open, 40 MB at ten million lines.
  run.pages.shrink_to_fit();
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
