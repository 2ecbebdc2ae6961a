// The File menu's recent lists, the ToolBox menu and the Help menu's
// documents in the real main window, chosen as a user chooses them.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "macro/machine/run_macro_command.h"
#include "platform/dialogs.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "shell/drawform.h"
#include "shell/main_window.h"
#include "shell/recent_files.h"
#include "shell/shell_open.h"
#include "shell/toolbox_menu.h"
#include "support/real_window.h"

namespace krvn {
namespace {

class RecentHelpGuiTest : public test::RealWindowTest {
 protected:
  void beforeMainWindow() override {
    Write_Ini_String(kToolBoxSection, ToolBoxKey(1), path("Macros\\Stairs.mcr"));
    Write_Ini_String(kToolBoxSection, ToolBoxKey(2), path("Macros\\Roof & Gable.mcr"));
  }
  // A drawing made, saved and closed through the File menu.
  void makeSavedDrawing(const char* name) {
    ASSERT_NE(newDrawing(name), nullptr) << name;
    menu("mSave");
    menu("mClose");
    ASSERT_TRUE(DrawingWindows().empty());
  }
  std::string program(const char* name) const { return platform::FromNativePath(drawingFile(name)); }
};

TEST_F(RecentHelpGuiTest, ReopeningTheThirdRecentFileMovesItToTheTopAndKeepsTheList) {
  for (const char* name : {"First.kvd", "Second.kvd", "Third.kvd"}) makeSavedDrawing(name);
  ASSERT_EQ(RecentFiles().size(), 4u);
  ASSERT_TRUE(SameTextIgnoringCase(RecentFiles()[2], program("First.kvd"))) << RecentFiles()[2];
  // With no drawing open the lists sit in the start-up File menu.
  QMenu* start = mainWindow().FindMenuItem("mStartFile", false)->menu();
  EXPECT_EQ(start->actions().indexOf(RecentFileSubmenu()), 2);
  QAction* third = mainWindow().FindMenuItem("mRecentFile3", false);
  ASSERT_TRUE(third->isVisible());
  EXPECT_EQ(third->text().toStdString(), RecentFiles()[2]);

  menu("mRecentFile3");
  ASSERT_EQ(DrawingWindows().size(), 1u);
  EXPECT_TRUE(SameTextIgnoringCase(window()->Caption(), program("First.kvd")));
  ASSERT_EQ(RecentFiles().size(), 4u);
  EXPECT_TRUE(SameTextIgnoringCase(RecentFiles()[0], program("First.kvd")));
  EXPECT_TRUE(SameTextIgnoringCase(RecentFiles()[1], program("Third.kvd")));
  EXPECT_TRUE(SameTextIgnoringCase(RecentFiles()[2], program("Second.kvd")));
  EXPECT_EQ(RecentFiles()[3], "");
  // The drawing's File menu holds them now, in the same places.
  QMenu* file = mainWindow().FindMenuItem("mFile", false)->menu();
  EXPECT_EQ(file->actions().indexOf(RecentFileSubmenu()), 2);
  EXPECT_EQ(file->actions().indexOf(RecentFolderSubmenu()), 3);
  EXPECT_EQ(mainWindow().FindMenuItem("mRecentFolder1", false)->text().toStdString(),
            platform::FromNativePath(nativePath("Drawings")) + "\\");
}

TEST_F(RecentHelpGuiTest, AMissingHelpManualIsReportedAndTheToolBoxListsItsMacros) {
  ASSERT_NE(newDrawing("Help.kvd"), nullptr);
  dialogs.clear();
  menu("mHelpKorvane");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text.find(msg_get(kMsgHelpMissing1)), 0u);
  EXPECT_NE(dialogs[0].text.find(msg_get(kMsgHelpMissing4)), std::string::npos);
  // Nothing of the drawing changed, and the menu answers again.
  EXPECT_EQ(DrawingWindows().size(), 1u);
  menu("mHelpKorvane");
  EXPECT_EQ(dialogs.size(), 2u);

  const QList<QAction*> items = mainWindow().FindMenuItem("mToolBox", false)->menu()->actions();
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[2]->text(), QStringLiteral("Stairs"));
  EXPECT_EQ(items[3]->text(), QStringLiteral("Roof && Gable"));
  // An entry whose macro exists hands it to the macro run command, which
  // takes it at once: an empty file is no macro image, and the drawing goes on.
  writeFile("Macros/Stairs.mcr", "");
  menu("Macro_1");
  settle();
  EXPECT_TRUE(PendingMacros().empty());
  EXPECT_EQ(platform::CurrentMessageSink().panelText(platform::Panel::Error), "  " + msg_get(kMsgMacroNoImage));
  menu("Macro_2");  // its file is missing: nothing
  EXPECT_TRUE(PendingMacros().empty());
  EXPECT_EQ(DrawingWindows().size(), 1u);
}

}  // namespace
}  // namespace krvn
