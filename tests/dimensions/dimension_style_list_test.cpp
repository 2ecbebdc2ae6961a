// The dimension style list (menu 317) through the command driver: a missing
// list is made on request; saving stores the settings under an upper-cased
// name, asking before it replaces an entry; loading by key or by a name
// typed in any case; deleting; the 17-entry limit; the exit key at the
// description saves nothing; a damaged entry keeps the values before the
// fault.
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
};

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
