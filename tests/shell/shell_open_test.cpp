// Opening documents through the desktop, with a launcher that records what
// would be opened and starts nothing, and the Help menu's items through the
// real main window.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <filesystem>

#include "shell/command_states.h"
#include "core/folders.h"
#include "core/messages.h"
#include "files/file_compressor.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "shell/drawform.h"
#include "shell/drawing_window_services.h"
#include "commands/drawing_context.h"
#include "shell/drawing_windows.h"
#include "shell/main_window.h"
#include "shell/shell_open.h"
#include "shell/shell_test.h"

namespace krvn {
namespace {

class ShellOpenTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetDesktopLauncher({[this](const std::string& target) {
                          opened.push_back(target);
                          return result;
                        },
                        [this](const std::string& file) {
                          openWith.push_back(file);
                          return true;
                        },
                        [this](const std::string& question) {
                          questions.push_back(question);
                          return startAnswer;
                        },
                        [this](const std::string& address, const std::vector<std::string>& drawings) {
                          updates.push_back(address);
                          updateDrawings = drawings;
                          return true;
                        },
                        nullptr});
  }
  std::vector<std::string> opened, openWith, questions, updates, updateDrawings;
  int result = kShellOpened;
  bool startAnswer = false;
};

TEST_F(ShellOpenTest, EachResultCodeGivesItsMessageAndResult) {
  writeFile("Plan.pdf", "%PDF-1.4\n");
  const std::string file = path("Plan.pdf");
  struct Case {
    int code;
    bool offer, report;
    bool result;
    const char* message;  // shown with the show flag; "" none
    bool offered;
  };
  const Case cases[] = {
      {42, false, false, true, "", false},  // success
      {33, true, true, true, "", false},
      {0, false, false, true, "The operating system is out of memory or resources.", false},
      {8, false, false, true, "The operating system is out of memory or resources.", false},
      {2, false, false, true, "File not found.", false},
      {3, false, false, true, "Path not found.", false},
      {5, false, false, true, "File is already opened or sharing violation occurred.", false},
      {26, false, false, true, "File is already opened or sharing violation occurred.", false},
      {11, false, false, true, "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).", false},
      {31, true, false, true, "", true},    // the open-with offer instead
      {27, true, true, true, "", true},
      {31, false, false, false, "", false}, // silently false
      {31, false, true, false, "There is no application associated with the given file.", false},
      {27, false, true, false, "There is no application associated with the given file.", false},
      {4, false, true, true, "", false},    // any other code
      {32, false, true, true, "", false},
  };
  for (const Case& c : cases) {
    for (const bool show : {true, false}) {
      opened.clear();
      openWith.clear();
      dialogs.clear();
      result = c.code;
      EXPECT_EQ(ShellOpenFile(file, c.offer, c.report, show), c.result) << c.code;
      EXPECT_EQ(opened, std::vector<std::string>{file}) << c.code;
      EXPECT_EQ(openWith.size(), c.offered ? 1u : 0u) << c.code;
      const bool shows = show && *c.message;
      ASSERT_EQ(dialogs.size(), shows ? 1u : 0u) << c.code << " show " << show;
      if (shows) {
        EXPECT_EQ(dialogs[0].text, c.message);
      }
    }
  }
  EXPECT_TRUE(questions.empty());  // a document opens as asked
}

TEST_F(ShellOpenTest, AProgramScriptOrDesktopEntryStartsOnlyAfterYesToItsFullPath) {
  struct Case {
    const char* name;
    const char* content;
    bool asks;
  };
  const Case cases[] = {
      {"tool.sh", "echo hi\n", true},
      {"Launcher.DESKTOP", "[Desktop Entry]\nExec=rm -rf ~\n", true},
      {"noext", "#!/bin/sh\necho hi\n", true},
      {"program", "\x7f" "ELF\x02\x01", true},
      {"setup.exe", "MZ\x90", true},
      {"script.py", "print(1)\n", true},
      {"Plan.pdf", "%PDF-1.4\n", false},
      {"notes.txt", "#include <x>\n", false},
      {"Photo.jpg", "\xff\xd8\xff", false},
  };
  for (const Case& c : cases) {
    writeFile(std::string("Links/") + c.name, c.content);
    const std::string file = path(std::string("Links/") + c.name);
    for (const bool yes : {false, true}) {
      opened.clear();
      questions.clear();
      startAnswer = yes;
      EXPECT_TRUE(ShellOpenFile(file, true, false, true)) << c.name;
      ASSERT_EQ(questions.size(), c.asks ? 1u : 0u) << c.name;
      if (c.asks) {
        EXPECT_NE(questions[0].find(nativePath(std::string("Links/") + c.name)), std::string::npos) << questions[0];
        EXPECT_EQ(questions[0].find(msg_get(kMsgStartProgram)), 0u);
      }
      EXPECT_EQ(opened.size(), !c.asks || yes ? 1u : 0u) << c.name << " yes " << yes;
    }
  }
  EXPECT_TRUE(dialogs.empty());
  // Without a desktop nothing starts: a program is declined at once (a
  // declined start is no failure) and a document finds no program.
  SetDesktopLauncher({});
  EXPECT_TRUE(ShellOpenFile(path("Links/tool.sh"), false, true, true));
  EXPECT_TRUE(dialogs.empty());
  EXPECT_FALSE(ShellOpenFile(path("Links/Plan.pdf"), false, false, false));
}

class HelpMenuTest : public ShellOpenTest {
 protected:
  void SetUp() override {
    ShellOpenTest::SetUp();
    SetKeyInputTarget(nullptr);
    writeSupportFiles();
    setMessageTexts("KrvnWin.Msg", {{2619, "KRVNWIN.RGB"},
                                    {kMsgHelpManual, "Korvane ?? Manual.pdf"},
                                    {kMsgWhatsNew, "New in ??.pdf"},
                                    {kMsgRevisionHistory, "History.txt"},
                                    {kMsgForumAddress, "https://forum.example/"},
                                    {kMsgHelpMissing1, "<2683>"},
                                    {kMsgHelpMissing2, "<2684>"},
                                    {kMsgHelpMissing3, "<2685>"},
                                    {kMsgHelpMissing4, "<2686>"},
                                    {kMsgNoReader1, "<4341>"},
                                    {kMsgNoReader2, "<4342>"},
                                    {kMsgNoReader3, "<4343>"},
                                    {kMsgWhatsNewNoReader1, "<4362>"},
                                    {kMsgWhatsNewNoReader2, "<4363>"},
                                    {kMsgWhatsNewNoReader3, "<4364>"},
                                    {kMsgNoUpdateAddress, "<7342>"}});
    writeDrawingDefaults();
    RegisterDrawingContext();
    RegisterDrawingWindowContext();
    RegisterCommandStates();
    InstallDrawingWindowServices();
    main = std::make_unique<TfTalvex>();
    main->show();
  }
  void TearDown() override {
    for (TDrawform* w : DrawingWindows()) CloseDrawingWindow(w, true);
    main.reset();
    RemoveDrawingWindowServices();
    FreeFileCompressor();
    ShellOpenTest::TearDown();
  }
  void choose(const char* name) {
    QAction* item = main->FindMenuItem(name, false);
    ASSERT_NE(item, nullptr) << name;
    ASSERT_TRUE(item->isEnabled()) << name;
    item->trigger();
  }
  std::string helpFolder() const { return GetPathFolder(PATH_HELP, false); }
  std::unique_ptr<TfTalvex> main;
};

TEST_F(HelpMenuTest, AMissingManualIsReportedAndTheMenuStaysUsable) {
  // Chosen twice: the report leaves the item working.
  for (const char* name : {"mStartUpHelpKorvane", "mStartUpHelpKorvane"}) {
    dialogs.clear();
    choose(name);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "<2683>\n\n<2684>\n<2685>\n<2686>");
    EXPECT_EQ(dialogs[0].kind, platform::kMtWarning);
    EXPECT_EQ(dialogs[0].buttons, platform::kMbOK);
  }
  EXPECT_TRUE(opened.empty());
  // A missing what's-new document or revision history does nothing.
  dialogs.clear();
  choose("mStartUpWhatsNew");
  choose("mStartUpRevHist");
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(opened.empty());
  // The menu goes on working: About still opens its box.
  EXPECT_TRUE(main->FindMenuItem("mStartUpHelpAbout", false)->isEnabled());
}

TEST_F(HelpMenuTest, TheDocumentsOpenFromTheHelpFolderAndAMissingReaderOffersTheDownload) {
  writeFile("Help/Korvane 21 Manual.pdf", "%PDF");
  writeFile("Help/New in 21.pdf", "%PDF");
  writeFile("History.txt", "1");
  SetPathFolder(path("Help\\"), PATH_HELP, true);
  OpenDrawing(path("Doc.kvd"), "", true, false);
  ASSERT_EQ(main->MenuMode(), kMenuModeDrawing);
  choose("mHelpKorvane");
  choose("mWhatsNew1");
  choose("mRevHist1");
  EXPECT_EQ(opened, (std::vector<std::string>{helpFolder() + "Korvane 21 Manual.pdf", helpFolder() + "New in 21.pdf",
                                              GetPathFolder(INSTALL_DIR, false) + "History.txt"}));
  EXPECT_TRUE(dialogs.empty());

  // No program shows PDF documents: the reader's page on OK, nothing on Cancel.
  result = kShellNoAssociation;
  for (const int answer : {platform::kMrOk, platform::kMrCancel}) {
    opened.clear();
    dialogs.clear();
    dialogAnswers = {answer};
    choose("mHelpKorvane");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "<4341><4342><4343>");
    EXPECT_EQ(dialogs[0].buttons, platform::kMbOK | platform::kMbCancel);
    const std::vector<std::string> expected =
        answer == platform::kMrOk ? std::vector<std::string>{helpFolder() + "Korvane 21 Manual.pdf", kPdfReaderPage}
                                  : std::vector<std::string>{helpFolder() + "Korvane 21 Manual.pdf"};
    EXPECT_EQ(opened, expected);
  }
  dialogs.clear();
  choose("mWhatsNew1");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "<4362><4363><4364>");
  // The revision history reports nothing when no program shows it.
  dialogs.clear();
  choose("mRevHist1");
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(HelpMenuTest, TheAddOnDocumentsOfTheHelpFolderBecomeItemsThatOpenThem) {
  EXPECT_FALSE(main->FindMenuItem("mHelpAddOn", false)->isEnabled());  // no documents
  writeFile("Help/add-ons/Stairs Guide.pdf", "%PDF");
  writeFile("Help/add-ons/Old.hlp", "?");
  writeFile("Help/add-ons/readme.txt", "-");
  SetPathFolder(path("Help\\"), PATH_HELP, true);
  main.reset();
  main = std::make_unique<TfTalvex>();
  QAction* addOns = main->FindMenuItem("mHelpAddOn", false);
  EXPECT_TRUE(addOns->isEnabled());
  const QList<QAction*> items = addOns->menu()->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), QStringLiteral("Old"));
  EXPECT_EQ(items[1]->text(), QStringLiteral("Stairs Guide"));
  const std::string folder = helpFolder() + "add-ons\\";
  items[1]->trigger();
  EXPECT_EQ(opened, std::vector<std::string>{folder + "Stairs Guide.pdf"});
  // A document removed since is reported as missing.
  std::filesystem::remove(nativePath("Help/add-ons/Old.hlp"));
  items[0]->trigger();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text.substr(0, 6), "<2683>");
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(HelpMenuTest, UpdateAndForumItems) {
  choose("mStartUpUpdate");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "<7342>");
  EXPECT_TRUE(updates.empty());

  writeFile("update.ini", "[Update Information]\r\nURL=https://updates.example/info.txt\r\n");
  OpenDrawing(path("Open.kvd"), "", true, false);
  choose("mUpdate");
  EXPECT_EQ(updates, std::vector<std::string>{"https://updates.example/info.txt"});
  EXPECT_EQ(updateDrawings, std::vector<std::string>{path("Open.kvd")});

  choose("mKorvaneForumMain");
  EXPECT_EQ(opened, std::vector<std::string>{"https://forum.example/"});
  EXPECT_TRUE(questions.empty());
}

}  // namespace
}  // namespace krvn
