// Blocks faulted in side by side: the parts the threads take cover a block
// once, meet only on 2 MB boundaries of the address, and a block faulted in
// is resident and all zeros.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/page_memory.h"
#include "platform/threads.h"

namespace krvn::platform {
namespace {

constexpr size_t kMB = size_t{1} << 20;

TEST(BlockInPartsTest, PartsCoverTheBlockOnceAndMeetOnPageTableBoundaries) {
  // The addresses are never read: a base off any boundary, and one on.
  const auto* offBoundary = reinterpret_cast<const void*>(uintptr_t{0x7f0000000000} + 12345);
  const auto* onBoundary = reinterpret_cast<const void*>(uintptr_t{0x7f0000000000});
  struct Case {
    const void* base;
    size_t bytes;
    size_t perThread;
    int most;
  };
  const Case cases[] = {
      {offBoundary, 1, kMB, 8},              // less than a part: one part
      {offBoundary, 3 * kMB + 5, kMB, 8},    // parts shorter than a table's span
      {onBoundary, 64 * kMB, 8 * kMB, 4},    // bounded by most
      {offBoundary, 200 * kMB + 7, kMB, 8},  // many parts, the last one short
      {onBoundary, 64 * kMB, 8 * kMB, 1},    // one thread only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " bytes, " << c.perThread << " a thread, at most " << c.most);
    std::mutex lock;
    std::vector<std::pair<size_t, size_t>> parts;
    RunOverBlockInParts(c.base, c.bytes, c.perThread, c.most, [&](size_t from, size_t to) {
      const std::lock_guard<std::mutex> held(lock);
      parts.emplace_back(from, to);
    });
    std::sort(parts.begin(), parts.end());
    ASSERT_FALSE(parts.empty());
    EXPECT_LE(parts.size(), static_cast<size_t>(std::min(c.most, ProcessorsAvailable())));
    EXPECT_EQ(parts.front().first, 0u);
    EXPECT_EQ(parts.back().second, c.bytes);
    for (size_t k = 0; k < parts.size(); ++k) {
      EXPECT_LT(parts[k].first, parts[k].second);
      if (k == 0) continue;
      EXPECT_EQ(parts[k].first, parts[k - 1].second);
      EXPECT_EQ((reinterpret_cast<uintptr_t>(c.base) + parts[k].first) % (2 * kMB), 0u);
    }
  }
  int calls = 0;
  RunOverBlockInParts(offBoundary, 0, kMB, 8, [&](size_t, size_t) { ++calls; });
  EXPECT_EQ(calls, 0);
}

// The pages of a block the system backs, as mincore reports them.
size_t ResidentPages(void* block, size_t bytes) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in((bytes + page - 1) / page);
  if (::mincore(block, bytes, in.data()) != 0) return 0;
  return static_cast<size_t>(std::count_if(in.begin(), in.end(), [](unsigned char b) { return (b & 1) != 0; }));
}

TEST(BlockInPartsTest, ABlockFaultedInIsResidentAndStillZeros) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  // Neither a whole number of pages nor of large pages.
  const size_t bytes = 96 * kMB + 3 * page + 100;
  auto* block = static_cast<uint8_t*>(AllocZeroedBlock(bytes));
  ASSERT_NE(block, nullptr);
  const size_t pages = (bytes + page - 1) / page;
  EXPECT_LT(ResidentPages(block, bytes), pages);
  FaultInBlock(block, bytes);
  EXPECT_EQ(ResidentPages(block, bytes), pages);
  EXPECT_TRUE(std::all_of(block, block + bytes, [](uint8_t b) { return b == 0; }));
  FreeZeroedBlock(block, bytes);
}

// Filled in on a thread of its own while this one writes into it, on the
// bytes the filling writes too: every page ends up resident and nothing
// written is lost.
TEST(BlockInPartsTest, ABlockFaultedInAsideKeepsWhatIsWrittenMeanwhile) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const size_t bytes = 64 * kMB;
  // Never given back: the thread that fills it in is not waited for.
  auto* block = static_cast<uint8_t*>(AllocZeroedBlock(bytes));
  ASSERT_NE(block, nullptr);
  // In small pages, so that every page resident means the filling went
  // over the block: one write here would bring in a large page whole.
  ASSERT_EQ(::madvise(block, bytes, MADV_NOHUGEPAGE), 0);
  const size_t pages = bytes / page;
  const auto mark = [&](size_t p) { return static_cast<uint8_t>(1 + p % 251); };
  for (size_t p = 0; p < pages; p += 7) block[p * page] = mark(p);
  FaultInBlockAside(block, bytes);
  for (size_t p = pages; p-- > 0;)
    if (p % 7 == 3) block[p * page] = mark(p);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ResidentPages(block, bytes) < pages && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ResidentPages(block, bytes), pages);
  size_t lost = 0;
  for (size_t p = 0; p < pages; ++p) {
    if ((p % 7 == 0 || p % 7 == 3) && block[p * page] != mark(p)) ++lost;
  }
  EXPECT_EQ(lost, 0u);
}

}  // namespace
}  // namespace krvn::platform
