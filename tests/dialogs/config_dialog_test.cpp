// The configuration dialog without the main window: its pages load from
// and store to the main INI file the way OK, Apply, Reset and the Enter key
// run them, checked by the keys the file holds afterwards.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <cctype>
#include <filesystem>

#include "core/folders.h"
#include "core/ini_file.h"
#include "core/external_style_lists.h"
#include "core/preferences.h"
#include "core/screen_config.h"
#include "core/settings.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "dialogs/config/config_dialog.h"
#include "dialogs/config/config_routines.h"
#include "dialogs/config/interface_page.h"
#include "dialogs/config/paths_page.h"
#include "dialogs/config/testing_page.h"
#include "dialogs/config/toolbox_page.h"
#include "controls/form_dpi.h"
#include "controls/form_dpi_scaling.h"
#include "controls/folder_browser.h"
#include "dialogs/config/toolbars_page.h"
#include "support/krvn_test.h"
#include "support/real_window.h"
#include "fonts/font_name_lists.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class ConfigDialogTest : public KrvnTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    KrvnTest::SetUp();
    setMessageTexts("KrvnWin.Msg", {{4616, ".mac"},
                                    {1153, ".kmc"},
                                    {kMsgConfigRestart, "Restart to see it"},
                                    {kMsgConfigIniNotWritten, "Cannot write %s"},
                                    {2695, "Reset?"}});
  }
  std::vector<std::string> toolBoxValues() const {
    TKVIniFile ini(GetKrvnwinIniFileName());
    std::vector<std::string> out;
    for (const std::string& key : ini.ReadSection("ToolBox")) out.push_back(key + "=" + ini.ReadString("ToolBox", key, ""));
    return out;
  }
};

TEST_F(ConfigDialogTest, ToolBoxLoadsInFileOrderAndIsStoredWithTwoDigitKeys) {
  Write_Ini_String("ToolBox", "MCR_1", "\\m\\First");
  Write_Ini_String("ToolBox", "MCR_2", "\\m\\Second.mac");
  writeFile("Macros/Fill.kmc", "x");
  writeFile("Macros/grid.mac", "x");
  writeFile("Macros/Arc.MAC", "x");
  Write_Ini_String("Paths", "PATH_MACROS", path("Macros/"));
  TfConfig dialog;
  TToolboxPage& page = *dialog.ToolboxPage;
  // Entries without an extension get the default one.
  EXPECT_EQ(page.MenuEntries(), (std::vector<std::string>{"\\m\\First.kmc", "\\m\\Second.mac"}));
  ASSERT_EQ(page.ListAvail->count(), 3);
  EXPECT_EQ(page.ListAvail->item(0)->text(), QStringLiteral("Arc.MAC"));  // sorted ignoring case
  EXPECT_EQ(page.ListAvail->item(2)->text(), QStringLiteral("grid.mac"));
  for (int i = 0; i < 3; ++i) page.ListAvail->item(i)->setSelected(true);
  page.BtnToolAddClick();
  page.BtnToolAddClick();  // already in the menu: nothing twice
  EXPECT_EQ(page.ListMenu->count(), 5);
  // Moving needs exactly one selected entry.
  page.ListMenu->item(3)->setSelected(true);
  page.ListMenu->item(4)->setSelected(true);
  page.BtnMoveMacroUPClick();
  EXPECT_EQ(page.ListMenu->item(3)->text(), QString::fromStdString(path("Macros/Fill.kmc")));
  page.ListMenu->clearSelection();
  page.ListMenu->item(4)->setSelected(true);
  page.BtnMoveMacroUPClick();
  EXPECT_EQ(page.ListMenu->item(3)->text(), QString::fromStdString(path("Macros/grid.mac")));
  for (int i = 0; i < 6; ++i) page.ListMenu->addItem(QStringLiteral("\\m\\More%1.kmc").arg(i));
  dialog.BtnApplyClick();
  const std::vector<std::string> stored = toolBoxValues();
  ASSERT_EQ(stored.size(), 11u);
  EXPECT_EQ(stored[0], "MCR_01=\\m\\First.kmc");
  EXPECT_EQ(stored[1], "MCR_02=\\m\\Second.mac");
  EXPECT_EQ(stored[8].substr(0, 7), "MCR_09=");
  EXPECT_EQ(stored[9], "MCR_10=\\m\\More4.kmc");
  EXPECT_EQ(stored[10], "MCR_11=\\m\\More5.kmc");
}

TEST_F(ConfigDialogTest, ResetEmptiesTheMacroListAndCancelKeepsTheStoredToolBox) {
  Write_Ini_String("ToolBox", "MCR_01", "\\m\\A.kmc");
  TfConfig dialog;
  dialog.PageControl->setCurrentIndex(kTabToolbox);
  dialogAnswers.push_back(platform::kMrYes);
  dialog.BtnResetClick();
  EXPECT_EQ(dialog.ToolboxPage->ListMenu->count(), 0);
  EXPECT_EQ(dialog.ToolboxPage->MenuListExtent, 0);
  dialog.BtnCancelClick();
  EXPECT_EQ(toolBoxValues(), (std::vector<std::string>{"MCR_01=\\m\\A.kmc"}));
}

TEST_F(ConfigDialogTest, TestingPageInputModeAndItsTab) {
  struct Case {
    const char* stored;
    int item;
    int choose;
    const char* written;
  };
  const Case cases[] = {{"abc", 0, 0, ""}, {"", 0, 0, ""}, {"2", 3, 5, "4"}, {"9", 0, 1, "0"}};
  Write_Ini_Bool("Debug", "InHouseTesting", true);
  for (const Case& c : cases) {
    Write_Ini_String("General", "Default Input Mode", c.stored);
    TfConfig dialog;
    EXPECT_TRUE(dialog.PageControl->isTabVisible(kTabTesting));
    EXPECT_EQ(dialog.TestingPage->CBDefInputMode->currentIndex(), c.item) << c.stored;
    dialog.TestingPage->CBDefInputMode->setCurrentIndex(c.choose);
    static_cast<QComboBox*>(dialog.TestingPage->Control("CBDefWall"))->setEditText(QStringLiteral("Brick 300"));
    dialog.BtnApplyClick();
    EXPECT_EQ(Read_Ini_String("General", "Default Input Mode"), c.written) << c.stored;
    EXPECT_EQ(Read_Ini_String("Custom Settings", "Default Wall Type"), "Brick 300");
  }
  // Reset on the page stores what it shows: it has no defaults of its own.
  {
    TfConfig dialog;
    static_cast<QSpinBox*>(dialog.TestingPage->Control("SpinMaxVec"))->setValue(500);
    dialog.TestingPage->chkNewCrossFence->setChecked(false);
    dialog.PageControl->setCurrentIndex(kTabTesting);
    dialogAnswers.push_back(platform::kMrYes);
    dialog.BtnResetClick();
    EXPECT_EQ(Read_Ini_Integer("Display", "Max Vectors", 0), 500);
    EXPECT_FALSE(Prefs.NewCrossingFence);  // at once
  }
  // Without the in-house switch the tab hides and nothing of it is stored.
  Write_Ini_Bool("Debug", "InHouseTesting", false);
  Ini_DeleteKey("Display", "Max Vectors");
  TfConfig dialog;
  EXPECT_FALSE(dialog.PageControl->isTabVisible(kTabTesting));
  dialog.BtnApplyClick();
  EXPECT_FALSE(Ini_KeyExists("Display", "Max Vectors"));
}

TEST_F(ConfigDialogTest, InterfacePageValuesAndTheRestartNotice) {
  Write_Ini_Integer("MultiView Windows", "Scale Correction Percentage", 90);
  Write_Ini_Integer("Hatch/Linetype Preview", "Size", 600);
  Write_Ini_Bool("LineTypes", "ShowExternal", false);
  TfConfig dialog;
  TInterfacePage& page = *dialog.InterfacePage;
  // The stored correction is kept, not replaced by 100.
  EXPECT_EQ(page.SpinMultiViewScale->value(), 90);
  EXPECT_FALSE(page.ChkDisplayExternalLinetypes->isChecked());
  page.ChkDisplayExternalHatchPatterns->setChecked(false);
  dialog.BtnApplyClick();
  EXPECT_EQ(Read_Ini_Integer("MultiView Windows", "Scale Correction Percentage", 0), 90);
  EXPECT_EQ(Read_Ini_Integer("Hatch/Linetype Preview", "Size", 0), 512);
  EXPECT_EQ(page.SpinPreviewSize->value(), 512);
  EXPECT_FALSE(ShowExternalHatchPatterns());  // the program follows at once
  EXPECT_EQ(Read_Ini_String("Layer Manager", "List Font Style"), "");
  EXPECT_TRUE(dialogs.empty());
  // The dialog size: stored, taken at once, and one notice.
  page.DialogSizeBar->setValue(150);
  dialog.BtnApplyClick();
  EXPECT_EQ(Read_Ini_Integer("Dialogs", "Size", 0), 150);
  EXPECT_DOUBLE_EQ(DialogScale(), 1.5);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "Restart to see it");
  dialog.BtnApplyClick();
  EXPECT_EQ(dialogs.size(), 1u);
  // Reset while shown at 150 percent raises the notice before any store.
  dialog.PageControl->setCurrentIndex(kTabInterface);
  dialogAnswers.push_back(platform::kMrYes);
  dialog.BtnResetClick();
  EXPECT_EQ(page.SpinPreviewSize->value(), 128);
  EXPECT_EQ(page.DialogSizeBar->value(), 100);
  EXPECT_EQ(Read_Ini_Integer("Dialogs", "Size", 0), 150);  // nothing written yet
  dialog.BtnApplyClick();
  EXPECT_EQ(dialogs.size(), 3u);  // the question, then the notice
  EXPECT_EQ(dialogs.back().text, "Restart to see it");
}

TEST_F(ConfigDialogTest, ToolbarsPageChangeShowsTheNoticeOnce) {
  TfConfig dialog;
  dialog.ToolbarsPage->RGIconSize->setCurrentIndex((dialog.ToolbarsPage->RGIconSize->currentIndex() + 1) % 4);
  dialog.BtnApplyClick();
  ASSERT_EQ(dialogs.size(), 1u);
  dialog.BtnApplyClick();
  EXPECT_EQ(dialogs.size(), 1u);
}

TEST_F(ConfigDialogTest, DialogSizeBarRangeOnlyGrows) {
  for (const auto& [stored, max] : {std::pair{150, 200}, std::pair{300, 300}}) {
    Write_Ini_Integer("Dialogs", "Maximum Enlargement", stored);
    TfConfig dialog;
    EXPECT_EQ(dialog.InterfacePage->DialogSizeBar->maximum(), max) << stored;
  }
}

TEST_F(ConfigDialogTest, PathsPageRowsSortingAndStore) {
  {
    TfConfig dialog;
    TPathsPage& page = *dialog.PathsPage;
    ASSERT_EQ(page.RowCount(), kPathRows);
    EXPECT_EQ(page.EntryOfRow(0), PATH_DRAWING);
    EXPECT_EQ(page.EntryOfRow(kPathRows - 1), PATH_GUI_FILES);
  }
  Write_Ini_Bool("General", "Sort Paths In Preferences", true);
  setMessageTexts("KrvnWin.Msg", {{2634, "Zeta drawings"}, {4985, "Alpha sessions"}});
  TfConfig dialog;
  TPathsPage& page = *dialog.PathsPage;
  // By the whole row text, description and value, ignoring case.
  const auto rowText = [&](int r) { return QString::fromStdString(page.RowDescription(r) + "=" + page.RowValue(r)).toUpper(); };
  for (int r = 1; r < kPathRows; ++r) EXPECT_LE(rowText(r - 1), rowText(r)) << r;
  EXPECT_EQ(page.EntryOfRow(kPathRows - 1), PATH_DRAWING);
  EXPECT_LT(page.RowOfEntry(PATH_SESSIONS), page.RowOfEntry(PATH_DRAWING));
  std::string followed;
  page.SessionFolderFollows = [&](const std::string& v) { followed = v; };
  fs::create_directories(nativePath("Backups"));
  const int sessions = page.RowOfEntry(PATH_SESSIONS);
  page.SetRowValue(sessions, "Backups\\");
  dialog.BtnApplyClick();
  EXPECT_EQ(Read_Ini_String("Paths", "PATH_SESSIONS"), "Backups\\");
  EXPECT_EQ(followed, "Backups\\");
}

TEST_F(ConfigDialogTest, PathsResetTouchesNeitherTheFileNorTheProgram) {
  writeFile("Stroke/one.shx", "x");
  Write_Ini_String("Paths", "PATH_FONT", path("Stroke/"));
  Write_Ini_String("Paths", "PATH_O2CTEXTUREBASEPATH", path("Stroke/"));
  LoadO2cTextureBasePath();
  const std::vector<std::string> fonts = FontNameLists().shx;
  const std::string textures = O2cTextureBasePath();
  {
    TfConfig dialog;
    dialog.PageControl->setCurrentIndex(kTabPaths);
    dialogAnswers.push_back(platform::kMrYes);
    dialog.BtnResetClick();
    const int row = dialog.PathsPage->RowOfEntry(PATH_FONT);
    EXPECT_EQ(dialog.PathsPage->RowValue(row), "Fonts\\");
    dialog.BtnCancelClick();
  }
  EXPECT_EQ(Read_Ini_String("Paths", "PATH_FONT"), path("Stroke/"));
  EXPECT_EQ(FontNameLists().shx, fonts);
  EXPECT_EQ(O2cTextureBasePath(), textures);
  // Stored, the program follows the new folders.
  writeFile("Fonts2/two.shx", "x");
  TfConfig dialog;
  dialog.PathsPage->SetRowValue(dialog.PathsPage->RowOfEntry(PATH_FONT), path("Fonts2/"));
  dialog.PathsPage->SetRowValue(dialog.PathsPage->RowOfEntry(PATH_O2CTEXTUREBASEPATH), "Textures\\");
  dialog.BtnApplyClick();
  EXPECT_EQ(FontNameLists().shx, (std::vector<std::string>{"two"}));
  EXPECT_EQ(O2cTextureBasePath(), dialog.ToAbsolutePath("Textures\\"));
}

TEST_F(ConfigDialogTest, TypedFolderThatDoesNotExistAndACancelledBrowser) {
  fs::create_directories(nativePath("Layers"));
  Write_Ini_String("Paths", "PATH_LAYER", "Layers\\");
  TfConfig dialog;
  TPathsPage& page = *dialog.PathsPage;
  const int row = page.RowOfEntry(PATH_LAYER);
  auto* edit = page.PathEditor->cellWidget(row, 1)->findChild<QLineEdit*>();
  int browsed = 0;
  WhenModalShows([&](QWidget* w) {
    ++browsed;
    static_cast<TMyFolderBrowse*>(w)->reject();
  });
  edit->setText(QStringLiteral("Nowhere\\"));
  Q_EMIT edit->editingFinished();
  EXPECT_EQ(browsed, 1);  // once, not again and again
  EXPECT_EQ(page.RowValue(row), "Layers\\");
  // An existing folder typed absolute is stored relative to the program.
  fs::create_directories(nativePath("Other"));
  edit->setText(QString::fromStdString(path("Other/")));
  Q_EMIT edit->editingFinished();
  EXPECT_EQ(page.RowValue(row), "Other\\");
}

// The Paths page shows a folder as the file system spells it, whatever
// case it is stored in; an untouched row is stored back as it was, and a
// typed native folder is stored so that the program's look-ups find it.
TEST_F(ConfigDialogTest, PathsShowTheFoldersRealCaseAndKeepWhatIsStored) {
  fs::create_directories(nativePath("Mixed Case/Sub"));
  fs::create_directories(nativePath("Other Dir"));
  const std::string upper = path("MIXED CASE/SUB/");
  struct Row {
    int32_t entry;
    std::string stored;
    std::string shown;
  };
  std::string upperStored = upper;
  for (char& ch : upperStored) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const Row rows[] = {
      {PATH_LAYER, upperStored, nativePath("Mixed Case/Sub") + "/"},
      {PATH_DXF, "MIXED CASE\\", nativePath("Mixed Case") + "/"},
      {PATH_OUTPUT, "", ""},
  };
  for (const Row& r : rows) Write_Ini_String("Paths", PathKeyName(r.entry), r.stored);
  {
    TfConfig dialog;
    TPathsPage& page = *dialog.PathsPage;
    for (const Row& r : rows) {
      SCOPED_TRACE(r.stored);
      const int row = page.RowOfEntry(r.entry);
      ASSERT_GE(row, 0);
      auto* edit = page.PathEditor->cellWidget(row, 1)->findChild<QLineEdit*>();
      EXPECT_EQ(edit->text().toStdString(), r.shown);
      EXPECT_EQ(page.RowValue(row), r.stored);
    }
    dialog.BtnApplyClick();
  }
  for (const Row& r : rows) EXPECT_EQ(Read_Ini_String("Paths", PathKeyName(r.entry)), r.stored) << r.stored;
  // A native folder typed in the row.
  TfConfig dialog;
  TPathsPage& page = *dialog.PathsPage;
  const int row = page.RowOfEntry(PATH_LAYER);
  auto* edit = page.PathEditor->cellWidget(row, 1)->findChild<QLineEdit*>();
  edit->setText(QString::fromStdString(nativePath("Other Dir")));
  Q_EMIT edit->editingFinished();
  EXPECT_EQ(edit->text().toStdString(), nativePath("Other Dir") + "/");
  dialog.BtnApplyClick();
  EXPECT_EQ(Read_Ini_String("Paths", "PATH_LAYER"), "Other Dir\\");
  EXPECT_EQ(fs::weakly_canonical(platform::ToNativePath(GetPathFolder(PATH_LAYER, false))),
            fs::weakly_canonical(nativePath("Other Dir")));
}

TEST_F(ConfigDialogTest, AnUnwritableSettingsFileIsNamedOnceAndTheDialogStays) {
  TfConfig dialog;
  const fs::path ini = fs::path(programDirNative()) / "KRVNWIN.Ini";
  fs::remove(ini);
  fs::create_directory(ini);  // nothing can be written in its place
  dialog.BtnOKClick();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].text.find("Cannot write"), std::string::npos);
  EXPECT_NE(dialogs[0].text.find("KRVNWIN.Ini"), std::string::npos);
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  fs::remove(ini);
}

TEST_F(ConfigDialogTest, IniValuesOnlyKeepsLinesWithoutAnEqualsSign) {
  std::vector<std::string> lines = {"MCR_01=a.kmc", "MCR_02=", "plain", "k=v=w"};
  IniValuesOnly(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"a.kmc", "plain", "v=w"}));
}

TEST_F(ConfigDialogTest, ItemHeightFollowsTheDialogSize) {
  Write_Ini_Integer("Dialogs", "Item List Height Adjustment", 2);
  Write_Ini_Integer("Dialogs", "Size", 150);
  ReadDialogScale();
  QDialog form;
  form.setObjectName(QStringLiteral("fItemHeight"));
  FormDpi dpi;
  RestoreDialogPlacement(&form, dpi, "fTalvex", 0, false);
  ASSERT_EQ(dpi.ScaledPPI, 144);
  EXPECT_EQ(DpiItemHeight(16, &form), 29);
  Write_Ini_Bool("Dialogs", "Adjust Item List Height", false);
  EXPECT_EQ(DpiItemHeight(16, &form), 16);
  SetDialogSizePercent(100);
}

}  // namespace
}  // namespace krvn::test
