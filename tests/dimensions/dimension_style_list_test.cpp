// The dimension style list (menu 317) through the command driver: a missing
// list is made on request; saving stores the settings under an upper-cased
// name, asking before it replaces an entry; loading by key or by a name
// typed in any case; deleting; the 17-entry limit; the exit key at the
// description saves nothing; a damaged entry keeps the values before the
// fault; lists of damaged and hand-made files read and written back keep
// every entry, and every name offered loads.
#include <sstream>

#include "core/folders.h"
#include "dimension_fixture.h"
#include "platform/paths.h"
#include "text/dimensions/dim_linear.h"
#include "text/dimensions/dim_style_list.h"

namespace krvn::test {
namespace {

constexpr int kYes = 5, kNo = 6;

class DimStyleListTest : public DimensionTest {
 protected:
  void SetUp() override {
    DimensionTest::SetUp();
    if (HasFatalFailure()) return;
    // The list file's names, and texts for the prompts the cases follow.
    MessageTexts({{1855, "DIMSTYLE.LST"}, {628, "DIMSTYLE.$$$"}, {1856, "keys"}, {1857, "load"},
                  {1858, "save"}, {1694, "replace"}, {1885, "description"}});
  }
  static std::string File() {
    std::string data;
    platform::ReadWholeFile(DimStyleListPath(), data);
    return data;
  }
  // The last prompt of the menu (546 and 866 are the requests' own).
  int LastPrompt() const {
    const std::vector<int> p = Prompts();
    for (auto it = p.rbegin(); it != p.rend(); ++it)
      if (*it != 546 && *it != 866) return *it;
    return 0;
  }
  static int Entries() {
    const std::string f = File();
    int n = 0;
    for (size_t i = 0; i < f.size(); ++i) n += f[i] == '*' && (i == 0 || f[i - 1] == '\n');
    return n;
  }
  // Saves the current settings from the key menu under the name typed.
  void SaveAs(const std::string& name, const std::string& description) {
    FnKey(2);
    TypeInField(name);
    if (!description.empty()) TypeInField(description);
  }
  // A repro list as the list file.
  static std::string UseList(const std::string& fixture) {
    std::string bytes;
    EXPECT_EQ(platform::ReadWholeFile(fixturePath("repro/" + fixture), bytes), 0);
    EXPECT_EQ(platform::WriteWholeFile(DimStyleListPath(), bytes), 0);
    return bytes;
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::string l;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' || text[i] == '\n') {
        out.push_back(l);
        l.clear();
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else {
        l += text[i];
      }
    }
    if (!l.empty()) out.push_back(l);
    return out;
  }
  // Every block of the original text, from a "*" line to the next one (40
  // lines at most), stands whole and in order in the file as it is now.
  static void ExpectEveryEntryKept(const std::string& original) {
    const std::vector<std::string> was = Lines(original);
    const std::vector<std::string> now = Lines(File());
    for (size_t i = 0; i < was.size(); ++i) {
      if (was[i].empty() || was[i][0] != '*') continue;
      size_t end = i + 1;
      while (end < was.size() && end - i < 40 && (was[end].empty() || was[end][0] != '*')) ++end;
      const std::vector<std::string> block(was.begin() + static_cast<long>(i), was.begin() + static_cast<long>(end));
      bool found = false;
      for (size_t at = 0; !found && at + block.size() <= now.size(); ++at)
        found = std::equal(block.begin(), block.end(), now.begin() + static_cast<long>(at));
      EXPECT_TRUE(found) << "entry " << was[i] << " at line " << i + 1 << " lost or changed";
    }
  }
};

// A short entry (31 lines) before a whole one: saving a third style leaves
// both as they were, and the whole one still loads its own values (text
// 3.5, colour 1001), not those of the lines around it.
TEST_F(DimStyleListTest, ASavedStyleLeavesAShortEntryAndTheNextOneAsTheyWere) {
  const std::string original = UseList("dimlist-short-entry-swallows-next.lst");
  mstate_result(kMenuDimStyleList);
  SetSavevarDimtxtsz(7);
  SaveAs("new", "seven");
  ExpectEveryEntryKept(original);
  EXPECT_EQ(Entries(), 3);
  SetSavevarDimtxtsz(1);
  SetSavevarDimtxtclr(2);
  FnKey(1);
  TypeInField("metric");
  EXPECT_DOUBLE_EQ(SavevarDimtxtsz(), 3.5);
  EXPECT_EQ(SavevarDimtxtclr(), 1001);
  EXPECT_EQ(SavevarDimStyleDescription(), "Metric, 3,5 mm");
  FnKey(1);
  TypeInField("new");
  EXPECT_DOUBLE_EQ(SavevarDimtxtsz(), 7.0);
  // Deleting the short entry takes its own lines only.
  FnKey(3);
  TypeInField("arch");
  EXPECT_EQ(Entries(), 2);
  SetSavevarDimtxtsz(1);
  ASSERT_TRUE(DimStyleListLoad("METRIC"));
  EXPECT_DOUBLE_EQ(SavevarDimtxtsz(), 3.5);
  Exit();
  Exit();
}

// Two entries of one name in a hand-made file: a save of another name
// keeps both; a save of that name replaces the one a load finds.
TEST_F(DimStyleListTest, ASaveKeepsEveryEntryOfAListWithTwoOfOneName) {
  const std::string original = UseList("dimlist-duplicate-name-dropped-on-save.lst");
  ASSERT_TRUE(DimStyleListSave("OTHER", "x"));
  ExpectEveryEntryKept(original);
  EXPECT_EQ(Entries(), 4);
  SetSavevarDimtxtsz(42);
  ASSERT_TRUE(DimStyleListSave("longname", "y"));
  EXPECT_EQ(Entries(), 4);
  SetSavevarDimtxtsz(1);
  ASSERT_TRUE(DimStyleListLoad("LONGNAME"));
  EXPECT_DOUBLE_EQ(SavevarDimtxtsz(), 42.0);
}

// An entry of only its "*" line loads nothing but is found; a save of
// another style keeps it at its one line, so it still leaves the
// description and the font as they were.
TEST_F(DimStyleListTest, AnEntryOfOnlyItsNameKeepsTheFontAfterAnotherStyleIsSaved) {
  const std::string original = UseList("dimlist-star-line-only.lst");
  SetSavevarDimStyleDescription("kept");
  SetSavevarDimfont("ROMANS");
  ASSERT_TRUE(DimStyleListSave("OTHER", "x"));
  ExpectEveryEntryKept(original);
  EXPECT_EQ(Lines(File()).size(), 41u);
  SetSavevarDimStyleDescription("kept");
  mstate_result(kMenuDimStyleList);
  FnKey(1);
  TypeInField("short");
  EXPECT_EQ(SavevarDimStyleDescription(), "kept");
  EXPECT_EQ(SavevarDimfont(), "ROMANS");
  Exit();
  Exit();
}

// A name longer than 8 characters is offered by its first 8, and the name
// on the key loads that entry; a save leaves its first line whole.
TEST_F(DimStyleListTest, ANameLongerThanEightCharactersLoadsFromItsKey) {
  const std::string original = UseList("dimlist-long-name-offered-not-loadable.lst");
  std::vector<std::string> names;
  ASSERT_EQ(DimStyleListNames(names), 0);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], "ARromans");
  SetSavevarDimStyleDescription("before");
  SetSavevarDimfont("before");
  mstate_result(kMenuDimStyleList);
  FnKey(1);
  FnKey(1);  // the name on key 1
  EXPECT_EQ(SavevarDimStyleDescription(), "1");
  EXPECT_EQ(SavevarDimfont(), "0");
  SaveAs("b", "bee");
  ExpectEveryEntryKept(original);
  ASSERT_TRUE(DimStyleListHas("arROMANS"));
  Exit();
  Exit();
}

TEST_F(DimStyleListTest, AMissingListIsMadeThenSavedStylesLoadByNameInAnyCase) {
  mstate_result(kMenuDimStyleList);
  EXPECT_EQ(Errors().back(), 1862);
  FnKey(kYes);
  EXPECT_EQ(Errors().back(), 1864);
  EXPECT_EQ(File(), "");
  SetSavevarDimtxtsz(17.5);
  SetSavevarDimtxtclr(1003);
  SetSavevarDimOrientation(3);
  SetSavevarDimse2(true);
  SaveAs("std", "Seventeen and a half");
  EXPECT_EQ(Entries(), 1);
  EXPECT_NE(File().find("*STD\r\nSeventeen and a half\r\n"), std::string::npos) << File();
  EXPECT_EQ(LastPrompt(), 1856);

  SetSavevarDimtxtsz(3);
  SetSavevarDimtxtclr(2);
  SetSavevarDimOrientation(0);
  SetSavevarDimse2(false);
  FnKey(1);
  TypeInField("sTd");
  EXPECT_DOUBLE_EQ(SavevarDimtxtsz(), 17.5);
  EXPECT_EQ(SavevarDimtxtclr(), 1003);
  EXPECT_EQ(SavevarDimOrientation(), 3);
  EXPECT_TRUE(SavevarDimse2());
  EXPECT_EQ(SavevarDimStyleDescription(), "Seventeen and a half");
  // An unknown name keeps the names offered.
  FnKey(1);
  TypeInField("nosuch");
  EXPECT_EQ(LastPrompt(), 1857) << "the name is asked again";
  Exit();
  Exit();
  EXPECT_NE(Menu(), kMenuDimStyleList);
}

TEST_F(DimStyleListTest, SavingUnderAnExistingNameAsksAndKeepsOneEntry) {
  platform::WriteWholeFile(DimStyleListPath(), "");
  mstate_result(kMenuDimStyleList);
  SetSavevarDimtxtsz(10);
  SaveAs("A", "first");
  SetSavevarDimtxtsz(20);
  FnKey(2);
  TypeInField("a");
  EXPECT_EQ(LastPrompt(), 1694);
  FnKey(kNo);
  EXPECT_EQ(LastPrompt(), 1858) << "the name is asked again";
  FnKey(1);  // the name on key 1
  EXPECT_EQ(LastPrompt(), 1694);
  FnKey(kYes);
  EXPECT_EQ(Entries(), 1);
  SetSavevarDimtxtsz(1);
  ASSERT_TRUE(DimStyleListLoad("A"));
  EXPECT_DOUBLE_EQ(SavevarDimtxtsz(), 20.0);
}

TEST_F(DimStyleListTest, TheExitKeyAtTheDescriptionSavesNothing) {
  platform::WriteWholeFile(DimStyleListPath(), "");
  mstate_result(kMenuDimStyleList);
  FnKey(2);
  TypeInField("new");
  EXPECT_EQ(LastPrompt(), 1885);
  Exit();
  EXPECT_EQ(Entries(), 0);
  EXPECT_EQ(LastPrompt(), 1856);
}

TEST_F(DimStyleListTest, SeventeenEntriesAtMostAndSixteenOnTheKeys) {
  platform::WriteWholeFile(DimStyleListPath(), "");
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(DimStyleListSave("S" + std::to_string(10 + i), ""));
  EXPECT_TRUE(DimStyleListSave("ZZ", ""));
  EXPECT_EQ(Entries(), 17);
  std::vector<std::string> names;
  ASSERT_EQ(DimStyleListNames(names), 0);
  EXPECT_EQ(names.size(), 16u);
  EXPECT_EQ(names.front(), "S10     ");
  EXPECT_EQ(names.back(), "S25     ") << "the 17th, ZZ, is on no key";
  EXPECT_FALSE(DimStyleListSave("AA", ""));
  EXPECT_EQ(Errors().back(), 1861);
  EXPECT_EQ(Entries(), 17);

  // Deleting by key: the first page holds 15 names, key 17 turns it.
  mstate_result(kMenuDimStyleList);
  FnKey(3);
  FnKey(17);
  FnKey(1);  // S25
  EXPECT_FALSE(DimStyleListHas("S25"));
  EXPECT_EQ(Entries(), 16);
  Exit();
  Exit();
}

TEST_F(DimStyleListTest, ADamagedEntryKeepsTheValuesReadBeforeTheFault) {
  SetSavevarDimtxtsz(5);
  SetSavevarDimexo1(1);
  ASSERT_TRUE(DimStyleListSave("OK", "x"));
  std::string f = File();
  // Line 15 (dimexo1) stays; line 16 (dimexo2) becomes rubbish.
  size_t at = 0;
  for (int line = 1; line < 16; ++line) at = f.find("\r\n", at) + 2;
  f.replace(at, f.find("\r\n", at) - at, "nan");
  platform::WriteWholeFile(DimStyleListPath(), f);
  SetSavevarDimexo1(9);
  SetSavevarDimexo2(9);
  SetSavevarDimtxtsz(9);
  EXPECT_TRUE(DimStyleListLoad("ok"));
  EXPECT_DOUBLE_EQ(SavevarDimexo1(), 1.0);
  EXPECT_DOUBLE_EQ(SavevarDimexo2(), 9.0) << "not read";
  EXPECT_DOUBLE_EQ(SavevarDimtxtsz(), 9.0) << "after the fault: not read";
}

}  // namespace
}  // namespace krvn::test
