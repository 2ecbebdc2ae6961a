// The short keys made from long ones: CRC-16 with the reflected polynomial
// 0xA001 from 0, over the trimmed text, as decimal text.
#include <string>

#include "core/short_strings.h"
#include "database/export_registry.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

TEST(Crc16Str, KnownValuesOfTheTrimmedText) {
  const struct {
    const char* text;
    const char* key;
  } cases[] = {
      {"", "0"},
      {"123456789", "47933"},  // the standard check value 0xBB3D
      {"  123456789 \t", "47933"},
      {"A", "12480"},          // 0x30C0
  };
  for (const auto& c : cases) EXPECT_EQ(crc16str(c.text), c.key) << '"' << c.text << '"';
}

TEST(Crc16Str, KeysDifferForTheSuffixedLiveAttributes) {
  EXPECT_NE(crc16str("Plan KV-XCLIP_ON"), crc16str("Plan KV-XCLIP_MIN"));
  EXPECT_LE(crc16str(std::string(300, 'x')).size(), 5u);
}

TEST(Crc16Str, IsNoExportedName) {
  // The program's own routine: plug-ins and macros have no such name.
  EXPECT_EQ(FindExport("crc16str"), nullptr);
}

}  // namespace
}  // namespace krvn
