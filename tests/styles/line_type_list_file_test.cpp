#include "style_tables/linetypes/line_type_list_file.h"

#include <cmath>
#include <filesystem>

#include "core/settings.h"
#include "platform/dialogs.h"
#include "styles/line_type_fixture.h"

namespace krvn {
namespace {

class ListFileTest : public test::LineTypeTest {
 protected:
  void WriteList(const std::string& text) { writeFile("Support Files/KRVNLTYP.LST", text); }
  void TearDown() override {
    for (line_desc*& d : table) {
      delete d;
      d = nullptr;
    }
    LineTypeTest::TearDown();
  }
  bool TypeFile(const std::string& name) const {
    return std::filesystem::exists(nativePath("Support Files/Line Types/" + name + ".klt"));
  }
  line_desc* table[180] = {};
};

constexpr const char* kList =
    "*ALPHA ; first\r\n0.5\r\n0 50\r\n0 -50\r\n"
    ">BETA\r\n2.5 feet\r\n90 -50\r\n0 100\r\n"
    "*DASH2;a comment\r\n1\r\n0 25\r\n"
    "*ALPHA\r\n1\r\n45 x\r\n"
    "*\r\n1\r\n0 10\r\n";

TEST_F(ListFileTest, DefinitionsGetNumbersNamesFactorsAndSegmentsInFileOrder) {
  WriteList(kList);
  ConvertOldLineTypeFile("", false, table, nullptr);
  ASSERT_NE(table[5], nullptr);
  EXPECT_EQ(table[5]->name, "ALPHA");
  EXPECT_EQ(Copy(table[5]->endCorrection), 0);
  EXPECT_DOUBLE_EQ(table[5]->factor, 192.0);
  ASSERT_EQ(table[5]->segments.size(), 2u);
  EXPECT_DOUBLE_EQ(table[5]->segments[0].x, 0.5);
  EXPECT_DOUBLE_EQ(table[5]->segments[1].x, 100.5);

  ASSERT_NE(table[6], nullptr);
  EXPECT_EQ(table[6]->name, "BETA");
  EXPECT_EQ(Copy(table[6]->endCorrection), 1);
  EXPECT_DOUBLE_EQ(table[6]->factor, 960.0);
  EXPECT_NEAR(table[6]->segments[0].x, 100.0, 1e-12);  // 90 and -50: a pen-up move sideways
  EXPECT_DOUBLE_EQ(table[6]->segments[0].y, 0.5);

  ASSERT_NE(table[7], nullptr);
  EXPECT_EQ(table[7]->name, "DASH2");
  EXPECT_EQ(Copy(table[7]->number), 7);
  EXPECT_EQ(Copy(table[7]->endCorrection), 0);

  // A repeated name gets a number behind it; a token that is no number
  // reads 1; an empty name becomes "Unknown_".
  ASSERT_NE(table[8], nullptr);
  EXPECT_EQ(table[8]->name, "ALPHA0");
  EXPECT_NEAR(table[8]->segments[0].x, 0.01 * std::cos(M_PI / 4), 1e-12);
  ASSERT_NE(table[9], nullptr);
  EXPECT_EQ(table[9]->name, "Unknown_");
  EXPECT_EQ(table[10], nullptr);
}

TEST_F(ListFileTest, OnlyWantedNumbersEnterTheTableAndOnlyIntoFreeSlots) {
  WriteList(kList);
  table[9] = NewLineDesc(Def("Held", 1), 9);
  const std::vector<int32_t> wanted{5, 9};
  ConvertOldLineTypeFile("", false, table, &wanted);
  ASSERT_NE(table[5], nullptr);
  EXPECT_EQ(table[5]->name, "ALPHA");
  for (int n : {6, 7, 8}) EXPECT_EQ(table[n], nullptr) << n;
  EXPECT_EQ(table[9]->name, "Held");
}

TEST_F(ListFileTest, ReadingStopsAtAnEmptyOrStrayLine) {
  WriteList("*ONE\r\n1\r\n0 50\r\n\r\n*TWO\r\n1\r\n0 50\r\n");
  ConvertOldLineTypeFile("", false, table, nullptr);
  EXPECT_NE(table[5], nullptr);
  EXPECT_EQ(table[6], nullptr);
  std::string many;
  for (int i = 0; i < 200; ++i) many += "*T" + std::to_string(i) + "\r\n1\r\n0 50\r\n";
  WriteList(many);
  for (line_desc*& d : table) {
    delete d;
    d = nullptr;
  }
  ConvertOldLineTypeFile("", false, table, nullptr);
  EXPECT_NE(table[179], nullptr);
  EXPECT_EQ(table[179]->name, "T174");
}

TEST_F(ListFileTest, StartUpConversionWritesFilesOnceAndAsksBeforeOverwritingLater) {
  WriteList(kList);
  WriteType("BETA", FileText(1, {"9 9"}));
  ConvertDefaultLineTypeList();
  EXPECT_TRUE(dialogs.empty());  // the first run overwrites without asking
  EXPECT_TRUE(Read_Ini_Bool("LineTypes", "Converted", false));
  for (const char* name : {"ALPHA", "BETA", "DASH2", "ALPHA0", "Unknown_"}) EXPECT_TRUE(TypeFile(name)) << name;
  line_desc d;
  ReadLineTypeFile("BETA", true, d);
  EXPECT_DOUBLE_EQ(d.factor, 960.0);

  // A second start does nothing.
  std::filesystem::remove(nativePath("Support Files/Line Types/DASH2.klt"));
  ConvertDefaultLineTypeList();
  EXPECT_FALSE(TypeFile("DASH2"));

  // A named file after the conversion asks; "No to all" keeps every file.
  writeFile("other.lst", kList);
  WriteType("BETA", FileText(1, {"9 9"}, "Factor=5\r\n"));
  dialogAnswers.push_back(platform::kMrNoToAll);
  ConvertOldLineTypeFile(path("other.lst"), true, nullptr, nullptr);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].buttons & platform::kMbYesToAll, 0);
  EXPECT_TRUE(TypeFile("DASH2"));  // it did not exist: written without a question
  ReadLineTypeFile("BETA", true, d);
  EXPECT_DOUBLE_EQ(d.factor, 5.0);

  // Cancel ends the run after the definition asked about.
  std::filesystem::remove(nativePath("Support Files/Line Types/DASH2.klt"));
  dialogs.clear();
  dialogAnswers.push_back(platform::kMrCancel);
  ConvertOldLineTypeFile(path("other.lst"), true, nullptr, nullptr);
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_FALSE(TypeFile("DASH2"));
}

TEST_F(ListFileTest, UniqueNamesAreFitForFilesAndCountOnFromZero) {
  std::vector<std::string> list;
  EXPECT_EQ(UniqueLineTypeName("  ABC ", list), "ABC");
  EXPECT_EQ(UniqueLineTypeName("abc", list), "abc0");
  EXPECT_EQ(UniqueLineTypeName("ABC", list), "ABC1");
  EXPECT_EQ(UniqueLineTypeName("a/b\\c:d*e?f\"g<h>i|j", list), "a_b_c_d_e_f_g_h_i_j");
  EXPECT_EQ(UniqueLineTypeName("   ", list), "Unknown_");
}

}  // namespace
}  // namespace krvn
