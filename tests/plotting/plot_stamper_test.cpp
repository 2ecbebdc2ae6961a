// The plot stamp expander: words, case variants, contexts, the INI
// settings and their bad values, and the date patterns.
#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "core/settings.h"
#include "plotting/stamps/plot_stamper.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

class PlotStamperTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    EnsureApplication();
    item = std::make_unique<QAction>("Insert Stamp");
  }
  void TearDown() override {
    item.reset();
    DrawingTest::TearDown();
  }
  // A stamper over a shown menu item, for the drawing "Plan.dwg".
  std::unique_ptr<TPlotStamper> Make() {
    auto s = std::make_unique<TPlotStamper>(item.get());
    s->RefreshFrom("/work/Projects/Plan.dwg");
    return s;
  }
  void Ini(const std::string& key, const std::string& value) { Write_Ini_String(kStampSection, key, value); }
  std::unique_ptr<QAction> item;
};

TEST_F(PlotStamperTest, DrawingNameInItsCaseVariantsAndContexts) {
  auto s = Make();
  struct Case {
    const char* text;
    int32_t context;
    const char* expanded;
  } cases[] = {
      {"@DWGNAME", kStampDrawing, "Plan"},
      {"@@DWGNAME", kStampDrawing, "PLAN"},
      {"@@@DWGNAME", kStampDrawing, "plan"},
      {"Sheet @DWGNAMEEXT of @DWGPATH", kStampDrawing, "Sheet Plan.dwg of /work/Projects/"},
      {"@DWGFULLNAMEEXT", kStampDrawing, "/work/Projects/Plan.dwg"},
      {"@dwgname", kStampDrawing, "@dwgname"},  // case sensitive by default
      {"@DWGNAME", kStampMenu, "Plan"},
      {"@DWGNAME", kStampClipboard, "@DWGNAME"},  // off by default: stays as typed
      {"@DWGNAME", kStampDwgExport, "@DWGNAME"},
      {"@DWGNAME", 9, "@DWGNAME"},
      {"no stamps", kStampDrawing, "no stamps"},
      {"@PLOTSCALE_1", kStampDrawing, "@PLOTSCALE_1"},  // numbered plot-scale words have no value
  };
  for (const Case& c : cases) EXPECT_EQ(s->Expanded(c.text, c.context, false), c.expanded) << c.text;
  s->SetClipboardExpand(true, nullptr);
  EXPECT_EQ(s->Expanded("@DWGNAME", kStampClipboard, false), "Plan");
  EXPECT_EQ(Read_Ini_String(kStampSection, "ClipboardExpand"), "TRUE");
}

// A long text keeps its whole length once a stamp in it is replaced.
TEST_F(PlotStamperTest, LongTextsAreNotCut) {
  auto s = Make();
  const std::string tail(300, 'x');
  const std::string out = s->Expanded("@DWGNAME " + tail, kStampDrawing, false);
  EXPECT_EQ(out, "Plan " + tail);
}

TEST_F(PlotStamperTest, SettingsOfTheStampSection) {
  Ini("CaseSensitive", "FALSE");
  Ini("SubstituteTo", "@DWGNAME-@USERNAME");
  Ini("User_1", "@CLIENT");
  Ini("UserChangeTo_1", std::string(40, 'a') + std::string(40, 'b'));
  Ini("User_2", "@ARCH");
  Ini("UserChangeTo_2", "");  // ends the list
  Ini("CustomDateFormat", "qq/zz");  // unknown letters: the default
  Ini("MaxMenuChars", "");
  auto s = Make();
  std::string user;
  GetLanCalls().GetUserName(user);
  EXPECT_EQ(s->Expanded("@dwgName", kStampDrawing, false), "Plan");
  if (!user.empty()) {
    EXPECT_EQ(s->Expanded("@PLTSUBSTITUTE", kStampDrawing, false), "Plan-" + user);
  }
  EXPECT_EQ(s->Expanded("@CLIENT", kStampDrawing, false).size(), 80u);
  EXPECT_EQ(s->Expanded("@CLIENT", kStampMenu, false), std::string(24, 'a') + "..." + std::string(24, 'b'));
  EXPECT_EQ(s->Expanded("@ARCH", kStampDrawing, false), "@ARCH");
  EXPECT_EQ(s->CustomDateFormat(), "ddddd");
}

// A PlotDate word with another first character moves every default word to it.
TEST_F(PlotStamperTest, TheFirstWordSetsThePrefix) {
  Ini("PlotDate", "#DATUM");
  auto s = Make();
  EXPECT_EQ(s->Prefix(), "#");
  EXPECT_EQ(s->Expanded("#DWGNAME and @DWGNAME", kStampDrawing, false), "Plan and @DWGNAME");
  EXPECT_EQ(s->GetSelectedWord(true), std::vector<std::string>{"#" + s->CurrentToken()->word});
}

// Without a shown menu item stamping is off and nothing is written back.
TEST_F(PlotStamperTest, AHiddenMenuItemSwitchesStampingOff) {
  item->setVisible(false);
  {
    auto s = Make();
    EXPECT_FALSE(s->IsEnabled());
    EXPECT_EQ(s->Expanded("@DWGNAME", kStampDrawing, false), "@DWGNAME");
  }
  EXPECT_FALSE(Ini_KeyExists(kStampSection, "DwgName"));
  item->setVisible(true);
  { auto s = Make(); }
  EXPECT_EQ(Read_Ini_String(kStampSection, "DwgName"), "@DWGNAME");  // written for the user to change
}

TEST(StampPatternTest, PatternsOfTheStampFormats) {
  const QDateTime at(QDate(2026, 3, 5), QTime(14, 7, 9));
  struct Case {
    const char* pattern;
    const char* text;
  } cases[] = {{"d/m/yy", "5/3/26"},         {"dd.mm.yyyy", "05.03.2026"}, {"hh:nn:ss", "14:07:09"},
               {"h:nn am/pm", "2:07 pm"},    {"h:nn A/P", "2:07 P"},       {"'at' h", "at 14"},
               {"\"d\" d", "d 5"}};
  for (const Case& c : cases) EXPECT_EQ(FormatStampDateTime(c.pattern, at), c.text) << c.pattern;
  EXPECT_TRUE(ValidStampPattern("dddd, d mmmm yyyy 'um' hh:nn"));
  EXPECT_FALSE(ValidStampPattern("dd qq"));
  EXPECT_FALSE(ValidStampPattern("'open quote"));
}

}  // namespace
}  // namespace krvn::test
