// The hatch pattern manager under the offscreen platform: files loaded,
// values typed and buttons clicked as a user does; the drawing's stored
// patterns and the files checked.

#include "styles/hatch/hatch_pattern_manager.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <filesystem>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/undo_buffer.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "styles/hatch_fixture.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class PatternManagerTest : public HatchTest {
 protected:
  void SetUp() override {
    HatchTest::SetUp();
    if (HasFatalFailure()) return;
    EnsureApplication();
    UseUndo();
    WritePattern("Bricks", {"0,0,0,0,0,0,2", "0,0,90,0,0,2,2,2,-2"}, 50.0, 0.0, 2);
    WritePattern("Lines", {"0,0,45,0,0,0,1"}, 20.0, 30.0, 1);
    WritePattern("Stones", {"0,0,0,0,0,0,3,1,-0.5"}, 10.0);
    platform::SetMessageDialogHandler([this](const std::string& text, int, int) {
      asked.push_back(text);
      return answer;
    });
  }
  void TearDown() override {
    platform::SetMessageDialogHandler(nullptr);
    HatchTest::TearDown();
  }
  static void SelectExternal(TFHatchPatternMgr& m, std::initializer_list<const char*> names) {
    m.LBExternal->clearSelection();
    for (const char* n : names)
      for (QListWidgetItem* it : m.LBExternal->findItems(n, Qt::MatchExactly)) it->setSelected(true);
  }
  static void SelectInternal(TFHatchPatternMgr& m, const char* name) {
    const auto found = m.LBInternal->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    m.LBInternal->setCurrentItem(found[0]);
  }
  static THatchHeader Stored(const std::string& name) {
    THatchHeader h;
    EXPECT_TRUE(FindHatchHeader(ActiveAddrSpace(), name, h)) << name;
    return h;
  }
  std::vector<std::string> asked;
  int answer = platform::kMrYes;
};

TEST_F(PatternManagerTest, LoadsWaitForApplyAndAStoredNameIsReplacedOnlyWhenConfirmed) {
  ASSERT_TRUE(LoadHatchPattern(&space, PatternFolder(), "Lines"));
  TFHatchPatternMgr m;
  EXPECT_EQ(m.ExternalNames(), (std::vector<std::string>{"Bricks", "Lines", "Stones"}));
  EXPECT_EQ(m.InternalNames(), (std::vector<std::string>{"Lines"}));
  answer = platform::kMrNo;
  SelectExternal(m, {"Bricks", "Lines", "Stones"});
  m.BtnLoad->click();
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(m.InternalNames(), (std::vector<std::string>{"Bricks", "Lines", "Stones"}));
  ASSERT_NE(m.InternalData("Bricks"), nullptr);
  EXPECT_TRUE(m.InternalData("Bricks")->fromFile);
  EXPECT_FALSE(m.InternalData("Lines")->fromFile);  // No: the stored one stays as it is
  EXPECT_FALSE(HatchPatternExists(&space, "Bricks"));  // nothing before Apply
  SelectInternal(m, "Bricks");
  EXPECT_FALSE(m.BtnSave->isEnabled());  // not stored yet

  m.BtnApply->click();
  const THatchHeader bricks = Stored("Bricks");
  EXPECT_DOUBLE_EQ(bricks.scale, 50.0);
  EXPECT_EQ(StoredHatchLines(bricks).size(), 2u);
  EXPECT_TRUE(HatchPatternExists(&space, "Stones"));
  EXPECT_FALSE(m.InternalData("Bricks")->fromFile);
  EXPECT_DOUBLE_EQ(Stored("Lines").scale, 20.0);
}

TEST_F(PatternManagerTest, TheScaleEditTakesNumbersOnlyAndCancelDropsTheEdits) {
  ASSERT_TRUE(LoadHatchPattern(&space, PatternFolder(), "Lines"));
  {
    TFHatchPatternMgr m;
    m.show();
    SelectInternal(m, "Lines");
    m.EIntScale->setFocus();
    m.EIntScale->clear();
    QTest::keyClicks(m.EIntScale, "a1b2.5x");
    EXPECT_EQ(m.EIntScale->text().toStdString(), "12.5");
    QTest::keyClick(m.EIntScale, Qt::Key_Return);
    EXPECT_TRUE(m.isVisible()) << "Enter in the edit only leaves it";
    EXPECT_DOUBLE_EQ(m.InternalData("Lines")->scale, 12.5);
    m.EIntScale->clear();
    m.EIntScaleExit();
    EXPECT_DOUBLE_EQ(m.InternalData("Lines")->scale, 200.0);
    EXPECT_FALSE(m.BtnSave->isEnabled());  // modified, not applied
    m.BtnCancel->click();
  }
  EXPECT_DOUBLE_EQ(Stored("Lines").scale, 20.0);
  {
    TFHatchPatternMgr m;
    SelectInternal(m, "Lines");
    m.EIntScale->setText("7");
    m.EIntScaleExit();
    m.BtnOk->click();
  }
  EXPECT_DOUBLE_EQ(Stored("Lines").scale, 7.0);
  EXPECT_EQ(SvHatchPattern(), "Lines");  // OK makes the selection current
  EXPECT_DOUBLE_EQ(SavevarHatchScale(), 7.0);
}

TEST_F(PatternManagerTest, SaveWritesTheStoredPatternBackToAFile) {
  ASSERT_TRUE(LoadHatchPattern(&space, PatternFolder(), "Bricks"));
  TFHatchPatternMgr m;
  SelectInternal(m, "Bricks");
  ASSERT_TRUE(m.BtnSaveAs->isEnabled());
  m.AskSaveAs = [this](std::string& file) {
    file = PatternFolder() + "Copy of bricks";
    return true;
  };
  m.BtnSaveAs->click();
  EXPECT_EQ(m.ExternalNames(), (std::vector<std::string>{"Bricks", "Copy of bricks", "Lines", "Stones"}));
  const std::vector<HatchLine> copy = ReadHatchPatternFile(HatchPatternFile(PatternFolder(), "Copy of bricks"));
  const std::vector<HatchLine> stored = StoredHatchLines(Stored("Bricks"));
  ASSERT_EQ(copy.size(), stored.size());
  for (size_t i = 0; i < copy.size(); ++i) EXPECT_EQ(FormatHatchLine(copy[i]), FormatHatchLine(stored[i]));
  answer = platform::kMrNo;
  m.BtnSave->click();  // the file exists: asked, and No leaves it
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(PatternManagerTest, APatternWithoutAFileCannotBeReloadedAndUnusedOnesArePurged) {
  ASSERT_TRUE(LoadHatchPattern(&space, PatternFolder(), "Stones"));
  std::filesystem::remove(platform::ToNativePath(path("Support Files/Hatch Patterns/Stones.khp")));
  TFHatchPatternMgr m;
  SelectInternal(m, "Stones");
  m.BtnReload->click();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("Stones"), std::string::npos);
  EXPECT_TRUE(m.BtnPurge->isEnabled());
  m.BtnPurge->click();
  EXPECT_FALSE(HatchPatternExists(&space, "Stones"));
  EXPECT_TRUE(m.InternalNames().empty());
}

// Extract with a combined pattern file whose pattern names are outside
// data: the fuzzed input (byte 0 is the harness's) names its one pattern
// with 143 characters that take 243 bytes as a file name, too long for the
// file and its temporary name together. It used to throw out of the button,
// through the event loop, closing the drawing window.
TEST_F(PatternManagerTest, ExtractShortensANameTooLongForAFileAndReportsAFileItCannotWrite) {
  std::string repro;
  ASSERT_EQ(platform::ReadWholeFile(fixturePath("repro/styles-combined-pattern-long-name.bin"), repro), 0);
  writeFile("Repro.pat", repro.substr(1));
  const std::string longName(230, 'x');
  writeFile("Long.pat", "*" + longName + "\r\n0,0,45,0,0,0,1\r\n\r\n*Plain\r\n0,0,0,0,0,0,2\r\n");
  const auto patternFiles = [this] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(nativePath("Support Files/Hatch Patterns")))
      names.push_back(e.path().filename().string());
    return names;
  };
  const size_t before = patternFiles().size();
  TFHatchPatternMgr m;
  std::string chosen;
  m.AskExtract = [&chosen](std::string& file) {
    file = chosen;
    return true;
  };
  for (const char* file : {"Repro.pat", "Long.pat"}) {
    chosen = path(file);
    asked.clear();
    EXPECT_NO_THROW(m.BtnExtract->click()) << file;
    ASSERT_EQ(asked.size(), 1u) << file;
    EXPECT_EQ(asked[0].rfind(msg_get(kMsgPatternNameShortened), 0), 0u) << asked[0];
  }
  const std::vector<std::string> files = patternFiles();
  EXPECT_EQ(files.size(), before + 3);
  for (const std::string& f : files) EXPECT_LE(f.size(), 200u) << f;
  // The shortened pattern keeps its family, and the next one is written.
  const std::string shortName = longName.substr(0, 200 - 4 - 8);
  EXPECT_EQ(ReadHatchPatternFile(HatchPatternFile(PatternFolder(), shortName)).size(), 1u);
  EXPECT_EQ(ReadHatchPatternFile(HatchPatternFile(PatternFolder(), "Plain")).size(), 1u);
  EXPECT_TRUE(Read_Ini_Bool("HatchPatterns", "Converted", false));

  // A pattern file that cannot be written ends the conversion with its error.
  Write_Ini_Bool("HatchPatterns", "Converted", false);
  std::filesystem::remove(nativePath("Support Files/Hatch Patterns/Plain.khp"));
  std::filesystem::create_directory(nativePath("Support Files/Hatch Patterns/Plain.khp"));
  writeFile("Blocked.pat", "*Plain\r\n0,0,0,0,0,0,2\r\n*After\r\n0,0,0,0,0,0,3\r\n");
  chosen = path("Blocked.pat");
  asked.clear();
  EXPECT_NO_THROW(m.BtnExtract->click());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].rfind("Unable to write to ", 0), 0u) << asked[0];
  EXPECT_FALSE(platform::FileExists(HatchPatternFile(PatternFolder(), "After")));
  EXPECT_FALSE(Read_Ini_Bool("HatchPatterns", "Converted", false));
}

TEST_F(PatternManagerTest, ThePanelsPreviewTheSelectedPatterns) {
  ASSERT_TRUE(LoadHatchPattern(&space, PatternFolder(), "Lines"));
  TFHatchPatternMgr m;
  m.resize(700, 500);
  m.show();
  auto ink = [](QWidget* panel) {
    const QImage image = panel->grab().toImage();
    const QColor bg = image.pixelColor(0, 0);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) != bg ? 1 : 0;
    return n;
  };
  SelectInternal(m, "Lines");
  SelectExternal(m, {"Bricks"});
  EXPECT_GT(ink(m.KVPanelInternal), 20);
  EXPECT_GT(ink(m.KVPanelExternal), 20);
  SelectExternal(m, {"Bricks", "Stones"});  // more than one: none
  EXPECT_EQ(ink(m.KVPanelExternal), 0);
}

}  // namespace
}  // namespace krvn::test
