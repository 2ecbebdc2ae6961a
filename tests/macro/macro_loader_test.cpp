// The loader's macro images: a compiled-macro file becomes an image whose
// first bytes are the file's and whose other bytes are zero; reads and
// writes stay inside it; a file that is no image does not open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/kv_loader_macro.h"
#include "support/krvn_test.h"

namespace krvn::test {
namespace {

class MacroLoaderTest : public KrvnTest {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    writeFile(name, bytes);
    return path(name);
  }
};

TEST_F(MacroLoaderTest, TheImageHoldsTheFileThenZerosUpToItsLastAddress) {
  const std::string file = std::string("\xFF\xFF\x00\x00\x00\x01\x00\x00\x00\x10\x00\x00", 12) + "code";
  int32_t handle = 0;
  ASSERT_TRUE(MacroOpen(("  " + Write("a.kmc", file) + " ").c_str(), handle));
  ASSERT_NE(handle, 0);
  std::vector<uint8_t> read(16);
  ASSERT_TRUE(Macro_get(handle, read.data(), 0, 16));
  EXPECT_EQ(std::string(read.begin(), read.end()), file);
  uint8_t last = 1;
  ASSERT_TRUE(Macro_get(handle, &last, kMacroImageLast, 1));
  EXPECT_EQ(last, 0);

  const uint8_t put[3] = {7, 8, 9};
  ASSERT_TRUE(Macro_put(handle, put, kMacroImageLast - 2, 3));
  uint8_t back[3] = {};
  ASSERT_TRUE(Macro_get(handle, back, kMacroImageLast - 2, 3));
  EXPECT_EQ(std::vector<uint8_t>(back, back + 3), std::vector<uint8_t>(put, put + 3));

  // Outside the image nothing is read or written.
  uint8_t probe[4] = {5, 5, 5, 5};
  EXPECT_FALSE(Macro_get(handle, probe, kMacroImageLast - 2, 4));
  EXPECT_FALSE(Macro_get(handle, probe, -1, 1));
  EXPECT_FALSE(Macro_put(handle, probe, kMacroImageSize, 1));
  EXPECT_EQ(probe[0], 5);

  MacroClose(handle);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(MacroImagesOpen(), 0);
}

TEST_F(MacroLoaderTest, EachOpenIsAnImageOfItsOwn) {
  const std::string file(12, '\0');
  int32_t a = 0, b = 0;
  ASSERT_TRUE(MacroOpen(Write("a.kmc", file).c_str(), a));
  ASSERT_TRUE(MacroOpen(Write("a.kmc", file).c_str(), b));
  EXPECT_NE(a, b);
  const uint8_t one = 1;
  Macro_put(a, &one, 100, 1);
  uint8_t seen = 9;
  Macro_get(b, &seen, 100, 1);
  EXPECT_EQ(seen, 0);
  const int32_t closed = a;
  MacroClose(a);
  EXPECT_FALSE(Macro_get(closed, &seen, 100, 1));  // a closed handle names nothing
  EXPECT_TRUE(Macro_get(b, &seen, 100, 1));
  MacroClose(b);
}

TEST_F(MacroLoaderTest, FilesThatAreNoImageDoNotOpen) {
  int32_t handle = 7;
  EXPECT_FALSE(MacroOpen(Write("short.kmc", std::string(11, '\x01')).c_str(), handle));
  EXPECT_EQ(handle, 0);
  EXPECT_FALSE(MacroOpen(Write("long.kmc", std::string(static_cast<size_t>(kMacroImageSize) + 1, '\0')).c_str(),
                         handle));
  EXPECT_FALSE(MacroOpen(path("missing.kmc").c_str(), handle));
  EXPECT_FALSE(MacroOpen("", handle));
  EXPECT_FALSE(MacroOpen(nullptr, handle));
  // A file exactly as long as the image opens.
  ASSERT_TRUE(MacroOpen(Write("full.kmc", std::string(static_cast<size_t>(kMacroImageSize), '\x02')).c_str(), handle));
  uint8_t last = 0;
  Macro_get(handle, &last, kMacroImageLast, 1);
  EXPECT_EQ(last, 2);
  MacroClose(handle);
  EXPECT_EQ(MacroImagesOpen(), 0);
}

}  // namespace
}  // namespace krvn::test
