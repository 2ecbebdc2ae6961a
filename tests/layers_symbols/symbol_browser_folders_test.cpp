// The symbol browser's recent and favourite folders as the INI file keeps
// them: a folder added moves to the head, the list keeps its length, a
// sorted list is written sorted without gaps, and a typed maximum is
// refused outside 1..100 or when it is not a whole number.
#include "layers_symbols/symbol_browser_folders.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class SymbolBrowserFoldersTest : public test::KrvnTest {
 protected:
  static std::vector<std::string> Keys(const char* prefix, int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back(Read_Ini_String("SymbolBrowser", prefix + std::to_string(i)));
    return out;
  }
};

TEST_F(SymbolBrowserFoldersTest, AddedFoldersGoToTheHeadAndTheListKeepsItsLength) {
  FolderList recent(RecentFolderKeys());
  recent.Load();
  EXPECT_EQ(recent.max, 4);
  for (const char* f : {"D:\\A\\", "D:\\B\\", "D:\\C\\"}) recent.Add(f);
  EXPECT_EQ(Keys("DIR", 4), (std::vector<std::string>{"D:\\C\\", "D:\\B\\", "D:\\A\\", ""}));
  recent.Add("d:\\a\\");  // third, in another case: moves to the head
  EXPECT_EQ(Keys("DIR", 4), (std::vector<std::string>{"d:\\a\\", "D:\\C\\", "D:\\B\\", ""}));
  recent.Add("D:\\E\\");
  recent.Add("D:\\F\\");  // a fifth drops the last
  EXPECT_EQ(Keys("DIR", 5), (std::vector<std::string>{"D:\\F\\", "D:\\E\\", "d:\\a\\", "D:\\C\\", ""}));

  FolderList again(RecentFolderKeys());
  again.Load();
  EXPECT_EQ(again.entries, (std::vector<std::string>{"D:\\F\\", "D:\\E\\", "d:\\a\\", "D:\\C\\"}));
}

TEST_F(SymbolBrowserFoldersTest, ASortedListIsWrittenSortedWithoutGaps) {
  Write_Ini_String("SymbolBrowser", "Sort Favorites", "TRUE");
  Write_Ini_String("SymbolBrowser", "FAVORITE3", "stale");
  FolderList favorites(FavoriteFolderKeys());
  favorites.Load();
  favorites.entries.clear();
  favorites.Add("D:\\Zeta\\");
  favorites.Add("D:\\alpha\\");
  EXPECT_EQ(Keys("FAVORITE", 4), (std::vector<std::string>{"D:\\alpha\\", "D:\\Zeta\\", "", ""}));
}

TEST_F(SymbolBrowserFoldersTest, ApplyRewritesTheKeysAndATypedMaximumIsBounded) {
  for (int i = 1; i <= 5; ++i) Write_Ini_String("SymbolBrowser", "DIR" + std::to_string(i), "F" + std::to_string(i));
  ApplyFolderList(RecentFolderKeys(), {"F1", "F2"}, 2, false);
  EXPECT_EQ(Keys("DIR", 5), (std::vector<std::string>{"F1", "F2", "", "", ""}));
  EXPECT_EQ(Read_Ini_Integer("SymbolBrowser", "Max Recent", 0), 2);

  struct Case {
    const char* text;
    int32_t result, value;
  } cases[] = {{"1", 0, 1},   {" 100 ", 0, 100},          {"0", kMsgMaxOutOfRange, -1},
               {"101", kMsgMaxOutOfRange, -1},            {"-3", kMsgMaxOutOfRange, -1},
               {"2.5", kMsgMaxNotWhole, -1},              {"", kMsgMaxNotWhole, -1},
               {"ten", kMsgMaxNotWhole, -1},              {"99999999999999999999", kMsgMaxOutOfRange, -1}};
  for (const Case& c : cases) {
    int32_t value = -1;
    EXPECT_EQ(ParseFolderListMax(c.text, value), c.result) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

}  // namespace
}  // namespace krvn
