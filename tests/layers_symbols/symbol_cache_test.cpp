// The memory cache of converted older symbol files: a budget in bytes,
// first in first out, and streams larger than the budget left to the caller.
#include <memory>
#include <string>

#include "layers_symbols/symbol_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class SymbolCacheTest : public test::KrvnTest {
 protected:
  static std::unique_ptr<TKVMemoryStream> Stream(int64_t bytes) {
    auto s = std::make_unique<TKVMemoryStream>();
    const char zero = 0;
    s->WriteAt(bytes - 1, &zero, 1);
    return s;
  }
};

TEST_F(SymbolCacheTest, DefaultBudgetEvictsTheOldestWhenTheThirdArrives) {
  EXPECT_EQ(SymbolCacheBudget(), 2 << 20);
  for (const char* name : {"A", "B", "C"}) {
    auto s = Stream(900 << 10);
    ASSERT_TRUE(SymbolCacheAdd(name, s));
    EXPECT_EQ(s, nullptr) << "the cache owns it";
  }
  EXPECT_EQ(SymbolCacheFind("a"), nullptr);
  EXPECT_NE(SymbolCacheFind("b"), nullptr);
  EXPECT_NE(SymbolCacheFind("C"), nullptr);
  EXPECT_EQ(SymbolCacheUsedBytes(), 2 * (900 << 10));
  EXPECT_EQ(SymbolCacheEntries(), 2);
}

TEST_F(SymbolCacheTest, AStreamLargerThanTheBudgetStaysWithTheCaller) {
  SetSymbolCacheBudget(1 << 20);
  auto big = Stream((1 << 20) + 8192);
  EXPECT_FALSE(SymbolCacheAdd("BIG", big));
  EXPECT_NE(big, nullptr);
  EXPECT_EQ(SymbolCacheUsedBytes(), 0);
}

TEST_F(SymbolCacheTest, ForgetDropsTheResolvedFile) {
  writeFile("lib/OLD.sm3", std::string(8192, '\0'));
  std::string resolved = path("lib/OLD");
  ASSERT_TRUE(FindSymbolFile(resolved, true));
  auto s = Stream(8192);
  ASSERT_TRUE(SymbolCacheAdd(resolved, s));
  SymbolCacheForget(path("lib/old"));
  EXPECT_EQ(SymbolCacheFind(resolved), nullptr);
  EXPECT_EQ(SymbolCacheUsedBytes(), 0);
  EXPECT_EQ(SymbolCacheEntries(), 0);
}

}  // namespace
}  // namespace krvn
