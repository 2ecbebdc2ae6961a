// The preset lists through the headless driver: entries added, changed and
// deleted in order, and lists saved and loaded again, a value of -1 included.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "controls/file_name_input.h"
#include "edit2d/list_menus.h"
#include "edit2d/select_fixture.h"
#include "platform/paths.h"

namespace krvn::test {
namespace {

class ListMenuTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterDialogStates();
    SetFileDialogRunner([this](const FileDialogQuestion&, std::string& chosen, int32_t& index) {
      if (answers.empty()) return false;
      chosen = answers.front();
      answers.erase(answers.begin());
      index = 1;
      return true;
    });
  }
  void TearDown() override {
    SetFileDialogRunner(nullptr);
    for (const std::string& f : files) std::remove(f.c_str());
    SelectTest::TearDown();
  }
  // A file in the test's temporary folder, in the program's path form.
  std::string File(const std::string& name) {
    const std::string native = ::testing::TempDir() + name;
    files.push_back(native);
    return platform::FromNativePath(native);
  }
  void Edit(ListKind kind) {
    rootDepth = Depth();
    mstate_result(kMenuLists);
    FnKey(kind + 1);
  }
  static std::vector<double> Values(const ValueListRecord& l) { return {l.values, l.values + l.count}; }

  // The list in units of its first entry (a typed distance of 1).
  static std::vector<double> InUnits(const ValueListRecord& l, double unit) {
    std::vector<double> v;
    for (int32_t i = 0; i < l.count; ++i) v.push_back(l.values[i] / unit);
    return v;
  }

  std::vector<std::string> answers;
  std::vector<std::string> files;
  int32_t rootDepth = 0;
};

TEST_F(ListMenuTest, AddedDistancesStandInOrderAndSurviveSaveAndLoad) {
  ValueList2.count = 0;
  Edit(kListDistances);
  for (const char* v : {"5", "1", "3"}) {
    FnKey(2);
    TypeInField(v);
  }
  const double unit = ValueList2.values[0];
  EXPECT_EQ(InUnits(ValueList2, unit), (std::vector<double>{1, 3, 5}));

  answers = {File("dist.dis")};
  FnKey(6);
  ValueList2.count = 0;
  answers = {File("dist.dis")};
  FnKey(7);
  EXPECT_EQ(InUnits(ValueList2, unit), (std::vector<double>{1, 3, 5}));

  FnKey(3);  // change the second entry to 9
  FnKey(2);
  TypeInField("9");
  EXPECT_EQ(InUnits(ValueList2, unit), (std::vector<double>{1, 5, 9}));
  FnKey(4);  // delete the first
  FnKey(1);
  EXPECT_EQ(InUnits(ValueList2, unit), (std::vector<double>{5, 9}));
  FnKey(4);
  FnKey(5);  // beyond the count: asked again
  EXPECT_EQ(ValueList2.count, 2);
  Exit();
  Exit();
  Exit();
  EXPECT_EQ(Depth(), rootDepth);
}

TEST_F(ListMenuTest, AValueOfMinusOneIsSavedAndReadBackWithTheEntriesAfterIt) {
  ValueList3.count = 3;
  ValueList3.values[0] = -2;
  ValueList3.values[1] = -1;
  ValueList3.values[2] = 4;
  Edit(kListReals);
  const std::string name = File("values.dec");
  answers = {name};
  FnKey(6);
  ValueList3.count = 0;
  answers = {name};
  FnKey(7);
  EXPECT_EQ(Values(ValueList3), (std::vector<double>{-2, -1, 4}));
  Exit();
  Exit();
}

TEST_F(ListMenuTest, ALoadedFileIsCutAt18AndAnUnreadableOneChangesNothing) {
  const std::string many = File("many.dis");
  {
    std::ofstream f(platform::ToNativePath(many), std::ios::binary);
    f << "comment\r\n";
    for (int i = 20; i >= 1; --i) f << i << "\r\n";  // out of order, no end line
  }
  const std::string bad = File("bad.dis");
  {
    std::ofstream f(platform::ToNativePath(bad), std::ios::binary);
    f << "comment\r\n7\r\nseven\r\n-1\r\n";
  }
  Edit(kListDistances);
  answers = {many};
  FnKey(7);
  ASSERT_EQ(ValueList2.count, 18);
  EXPECT_EQ(ValueList2.values[0], 20);  // file order until the next change sorts it
  EXPECT_EQ(ValueList2.values[17], 3);
  const ValueListRecord before = ValueList2;
  answers = {bad};  // the name is asked again after the failure, then cancelled
  FnKey(7);
  EXPECT_NE(ErrorText().find("bad.dis"), std::string::npos);
  EXPECT_EQ(Values(ValueList2), Values(before));
  FnKey(2);  // full
  EXPECT_EQ(Errors().back(), kMsgValueListFull);
  Exit();
  Exit();
}

TEST_F(ListMenuTest, ScalesStandByDescendingValueAndRoundTripThroughAFile) {
  SetSavevarScaleCount(0);
  ScaleTable.currentIndex = 0;
  Edit(kListScales);
  struct Scale {
    const char* name;
    const char* value;
  };
  for (const Scale& s : {Scale{"quarter", "0.25"}, Scale{"Full size", "1"}}) {
    FnKey(2);
    TypeInField(s.name);
    TypeInField(s.value);
  }
  FnKey(2);
  TypeInField("zero");
  TypeInField("0");  // refused, asked again
  EXPECT_EQ(Errors().back(), kMsgScaleTooSmall);
  Exit();
  ASSERT_EQ(SavevarScaleCount(), 2);
  EXPECT_EQ(std::string(ScaleTable.names[0], 12), "Full size   ");
  EXPECT_EQ(std::string(ScaleTable.names[1], 12), "quarter     ");
  EXPECT_DOUBLE_EQ(ScaleTable.paperFactors[0], 32.0);
  EXPECT_DOUBLE_EQ(ScaleTable.paperFactors[1], 128.0);

  const std::string name = File("scales.scl");
  answers = {name};
  FnKey(6);
  {
    std::ifstream f(platform::ToNativePath(name), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "0\r\n12\r\nFull size   \r\n3\r\nquarter     \r\n-1\r\n");
  }
  const ScaleTableRecord saved = ScaleTable;
  FnKey(4);
  FnKey(1);
  FnKey(4);
  FnKey(1);
  EXPECT_EQ(SavevarScaleCount(), 0);
  answers = {name};
  FnKey(7);
  ASSERT_EQ(SavevarScaleCount(), 2);
  EXPECT_EQ(std::memcmp(ScaleTable.names, saved.names, sizeof saved.names), 0);
  EXPECT_DOUBLE_EQ(ScaleTable.paperFactors[1], saved.paperFactors[1]);
  Exit();
  Exit();
}

TEST_F(ListMenuTest, TheViewMovesToTheNearestListedScaleAroundItsCentre) {
  SetSavevarScaleCount(2);
  scale_setentry(ScaleTable, 1, 1.0);
  scale_setentry(ScaleTable, 2, 0.25);
  ScaleTable.currentIndex = 2;
  ScaleTable.currentFactor = ScaleTable.factors[1];
  const double before = ScaleTable.currentFactor;
  SortScaleList(ScaleTable, 2);
  NearestViewScale(before);
  EXPECT_EQ(ScaleTable.currentIndex, 2);
  EXPECT_DOUBLE_EQ(ScaleTable.currentFactor, before);
  ScaleTable.currentIndex = 0;  // not on a list scale: untouched
  NearestViewScale(123);
  EXPECT_EQ(ScaleTable.currentIndex, 0);
}

}  // namespace
}  // namespace krvn::test
