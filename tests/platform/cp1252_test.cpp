#include <gtest/gtest.h>

#include "platform/cp1252.h"

namespace krvn::platform {

TEST(Cp1252, EveryByteRoundTrips) {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, HighBlockAndUnmappable) {
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");        // euro sign
  EXPECT_EQ(Cp1252ToUtf8("\xB0"), "\xC2\xB0");            // degree sign
  EXPECT_EQ(Utf8ToCp1252("\xE2\x80\x9C" "a\xE2\x80\x9D"), "\x93" "a\x94");
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");            // no Windows-1252 form
  EXPECT_EQ(Utf8ToCp1252("\xFF" "x"), "\xFF" "x");          // not UTF-8: kept
}

}  // namespace krvn::platform
