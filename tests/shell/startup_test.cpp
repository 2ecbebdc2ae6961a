#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "shell/startup_check.h"
#include "support/krvn_test.h"
#include "text/fonts/font_cache.h"
#include "text/single/default_fonts.h"

namespace krvn {
namespace {

class StartupTest : public test::KrvnTest {};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(StartupTest, SupportFilesThenTheShippedDefaultFont) {
  std::string missing;
  ASSERT_TRUE(CheckSupportFiles(missing)) << missing;

  // Without a font in the fonts folder the start-up names the file it wanted.
  EXPECT_FALSE(LoadStartupData(missing));
  EXPECT_EQ(missing, FontsFolder() + "RomanS.shx does not exist.");

  const std::string shipped = ReadBytes(fixturePath("../../support/fonts/romans.shx"));
  ASSERT_FALSE(shipped.empty());
  writeFile("Fonts/romans.shx", shipped);
  ASSERT_TRUE(LoadStartupData(missing)) << missing;
  EXPECT_TRUE(missing.empty());
  EXPECT_EQ(DefaultFonts.vectorFont, "RomanS");
}

}  // namespace
}  // namespace krvn
