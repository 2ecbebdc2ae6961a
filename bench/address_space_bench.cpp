// Record throughput of a file-backed address space: a million one-block
// records written, flushed, reopened and read back by address, beside a plain
// sequential pread of the same working file as the floor set by page I/O.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "database/address_space.h"

namespace {

using namespace krvn;

constexpr int kRecords = 1000000;

std::string WorkFile() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/krvn_addr_space_bench_" + std::to_string(::getpid()) +
         ".tmp";
}

// Writes the records into a new working file and keeps it; their addresses.
std::vector<lgl_addr> WriteAll(const std::string& name, int32_t frames) {
  SetPageFramesPerSpace(frames);
  TKVAddrSpace space;
  std::vector<lgl_addr> addrs;
  addrs.reserve(kRecords);
  if (!addrSpcCreate(name, &space, nullptr)) return addrs;
  // A drawing's page 0 holds the file header, never records.
  for (int s = 1; s < kSlotsPerPage; ++s) addrSpcSlotMark(&space, 0, s, true);
  for (int i = 0; i < kRecords; ++i) {
    lgl_addr a;
    if (!addrSpcAllocSlot(&space, a)) break;
    uint8_t* p = addrSpcPtr(&space, a, true);
    const uint32_t v = static_cast<uint32_t>(i);
    std::memcpy(p + 8, &v, sizeof v);
    addrs.push_back(a);
  }
  addrSpcCloseKeep(&space, false);
  return addrs;
}

struct Shared {
  std::string name = WorkFile();
  std::vector<lgl_addr> addrs;
  ~Shared() { std::remove(name.c_str()); }
};

Shared& Data() {
  static Shared d;
  if (d.addrs.empty()) d.addrs = WriteAll(d.name, 0);
  return d;
}

void BM_WriteFlushClose(benchmark::State& state) {
  const std::string name = WorkFile() + ".w";
  for (auto _ : state) {
    const auto addrs = WriteAll(name, static_cast<int32_t>(state.range(0)));
    if (addrs.size() != static_cast<size_t>(kRecords)) state.SkipWithError("allocation failed");
  }
  std::remove(name.c_str());
  state.counters["records/s"] =
      benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReopenReadByAddress(benchmark::State& state) {
  Shared& d = Data();
  if (d.addrs.size() != static_cast<size_t>(kRecords)) {
    state.SkipWithError("the working file could not be written");
    return;
  }
  SetPageFramesPerSpace(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    TKVAddrSpace space;
    if (addrSpcOpen(d.name, &space, nullptr) != 0) {
      state.SkipWithError("cannot reopen");
      break;
    }
    uint64_t sum = 0;
    for (const lgl_addr a : d.addrs) {
      uint32_t v;
      std::memcpy(&v, addrSpcPtr(&space, a, false) + 8, sizeof v);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
    addrSpcClose(&space, false, false);
  }
  state.counters["records/s"] =
      benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}

// The same bytes in the same order with nothing but pread: what reading by
// address has to come close to.
void BM_SequentialPread(benchmark::State& state) {
  Shared& d = Data();
  std::vector<uint8_t> page(kPageSize);
  for (auto _ : state) {
    const int fd = ::open(d.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      state.SkipWithError("cannot open");
      break;
    }
    uint64_t sum = 0;
    for (off_t pos = 0;; pos += kPageSize) {
      if (::pread(fd, page.data(), kPageSize, pos) != kPageSize) break;
      for (int s = 1; s < kSlotsPerPage; ++s) {
        uint32_t v;
        std::memcpy(&v, page.data() + s * kBlockSize + 8, sizeof v);
        sum += v;
      }
    }
    benchmark::DoNotOptimize(sum);
    ::close(fd);
  }
  state.counters["records/s"] =
      benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}

// 0 is the default ring (INI key absent: 25 frames).
BENCHMARK(BM_WriteFlushClose)->Arg(0)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReopenReadByAddress)->Arg(0)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SequentialPread)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
