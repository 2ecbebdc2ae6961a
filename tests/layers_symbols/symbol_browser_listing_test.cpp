#include "layers_symbols/symbol_browser_listing.h"

#include <string>
#include <vector>

#include "platform/paths.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class SymbolBrowserListingTest : public test::KrvnTest {
 protected:
  void Touch(const std::string& folder, const std::string& name) {
    ASSERT_EQ(platform::WriteWholeFile(folder + name, "x"), 0);
  }
};

TEST_F(SymbolBrowserListingTest, FolderListsEachSymbolNameOnceSortedIgnoringCase) {
  std::string folder = programDir() + "Lib";
  ASSERT_EQ(platform::MakeFolder(folder), 0);
  const std::string f = folder + "\\";
  for (const char* n : {"door.ksf", "DOOR.SYM", "Bath.sm3", "armchair.KSF", "notes.txt", "table", ".ksf"}) Touch(f, n);
  ASSERT_EQ(platform::MakeFolder(f + "sub.ksf.d"), 0);
  const std::vector<std::string> got = SymbolFolderListing(folder);
  EXPECT_EQ(folder, f);
  EXPECT_EQ(got, (std::vector<std::string>{f + "armchair", f + "Bath", f + "DOOR"}));

  std::string missing = programDir() + "NoSuchFolder";
  EXPECT_TRUE(SymbolFolderListing(missing).empty());
}

TEST_F(SymbolBrowserListingTest, AutoDivisionsByEntries) {
  struct Case {
    BrowseSource source;
    int32_t n, x, y;
  } cases[] = {
      {BrowseSource::Folder, 35, 3, 12},   {BrowseSource::Template, 35, 3, 12}, {BrowseSource::Drawing, 35, 3, 9},
      {BrowseSource::Folder, 0, 1, 0},     {BrowseSource::Folder, 7, 1, 7},     {BrowseSource::Folder, 500, 3, 15},
      {BrowseSource::Drawing, 500, 3, 10},
  };
  for (const Case& c : cases) {
    int32_t x = 0, y = 0;
    AutoDivisions(c.source, c.n, 3, 15, x, y);
    EXPECT_EQ(x, c.x) << c.n;
    EXPECT_EQ(y, c.y) << c.n;
  }
}

TEST_F(SymbolBrowserListingTest, CellAtStopsAtTheListingAndThePanel) {
  // 3 x 2 cells of 10 x 10 pixels, five entries listed from the first.
  const std::vector<double> cols{10, 20, 30}, rows{10, 20};
  struct Case {
    double x, y;
    int32_t first;
    bool ok;
    int32_t cell, index;
  } cases[] = {
      {5, 5, 1, true, 0, 0},   {25, 15, 1, false, 5, 5},  // the sixth cell holds nothing
      {15, 15, 1, true, 4, 4}, {35, 5, 1, false, -1, -1}, {5, 25, 1, false, -1, -1},
      {15, 5, 4, true, 1, 4},  {5, 15, 4, false, 3, 6},
  };
  for (const Case& c : cases) {
    int32_t cell = 0, index = 0;
    EXPECT_EQ(BrowserCellAt(c.x, c.y, cols, rows, c.first, 5, cell, index), c.ok) << c.x << "," << c.y;
    EXPECT_EQ(cell, c.cell);
    EXPECT_EQ(index, c.index);
  }
  int32_t cell = 0, index = 0;
  EXPECT_FALSE(BrowserCellAt(5, 5, cols, rows, 1, 0, cell, index));
}

}  // namespace
}  // namespace krvn
