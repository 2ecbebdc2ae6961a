#include "exchange/dwg/kv_names.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace krvn::dxf {
namespace {

std::string KvUpper12(std::string_view s) {
  std::string r(s.substr(0, 12));
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// Attribute names compare on 12 characters, case-insensitively: every name of
// the agreement, and every numbered name up to the last number, stays
// distinct under that comparison.
TEST(KvNames, NamesStayDistinctWithinTwelveCharacters) {
  std::set<std::string> seen;
  for (const KvName& n : kKvAllNames) {
    EXPECT_LE(n.name.size(), 12u) << n.name;
    EXPECT_EQ(n.name.substr(0, 3), "KV_");
    EXPECT_TRUE(seen.insert(KvUpper12(n.name)).second) << n.name;
  }
  for (const KvName* stem : {&kKvSplinePoint, &kKvKnot, &kKvWeight, &kKvVertexWidth}) {
    EXPECT_EQ(stem->name.size(), 8u);
    for (int i = 1; i <= kKvLastNumber; ++i) {
      const std::string name = KvNumberedName(*stem, i);
      ASSERT_LE(name.size(), 12u);
      ASSERT_TRUE(seen.insert(KvUpper12(name)).second) << name;
    }
  }
}

TEST(KvNames, NumberedNamesCountFromOneWithoutLeadingZeros) {
  EXPECT_EQ(KvNumberedName(kKvSplinePoint, 1), "KV_SPNT_1");
  EXPECT_EQ(KvNumberedName(kKvKnot, 10), "KV_KNOT_10");
  EXPECT_EQ(KvNumberedName(kKvVertexWidth, 9999), "KV_Vert_9999");
  EXPECT_EQ(KvNumberedName(kKvWeight, 0), "");
  EXPECT_EQ(KvNumberedName(kKvWeight, 10000), "");
  EXPECT_EQ(KvNumberedName(kKvWeight, -3), "");
}

}  // namespace
}  // namespace krvn::dxf
