// A program that ends without closing its drawing, as a crash or a kill
// ends it, and the next start. The program runs in a child process of the
// test (a fresh start of the same program, its real main window and drawing
// window, in the test's program folder), where the user opens a saved
// drawing and draws lines with real clicks; the child is ended with SIGKILL
// or SIGSEGV at a chosen moment. The next start brings the drawing back
// under its own name with every line drawn more than two seconds before
// the end, leaves nothing in the recovery folder, and asks nothing when
// nothing was drawn.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPoint>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/path_parts.h"
#include "database/entity_record.h"
#include "files/drawing_names.h"
#include "files/work_file_recovery.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "shell/drawform.h"
#include "shell/drawing_windows.h"
#include "shell/startup.h"
#include "support/crash_child.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class CrashRecoveryGuiTest : public RealWindowTest {
 protected:
  void DrawLine(QPoint a, QPoint b) {
    click(a);
    click(b);
    key(Qt::Key_F10, Qt::ShiftModifier);
  }
  // The window's events served for ms milliseconds, as the idle program
  // serves them.
  static void Idle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  std::string DialogTexts() const {
    std::string out;
    for (const auto& d : dialogs) out += "[" + d.text + "] ";
    return out;
  }
  static int Lines() {
    int n = 0;
    for (const EntRecord& e : StoredEntities()) n += e.kind == kEntLine;
    return n;
  }
  // The program started in a child process in the role given, ended with
  // `signal` once its session reached its moment. False when it never got
  // there or did not end of the signal.
  bool EndChild(const std::string& role, int signal) {
    CrashChild child(role, programDirNative());
    const bool reached = child.waitReached(std::chrono::seconds(60));
    const int status = child.end(signal);
    EXPECT_TRUE(reached) << role << ": " << DescribeWaitStatus(status) << "\n" << child.output();
    return reached && WIFSIGNALED(status) && WTERMSIG(status) == signal;
  }
  static std::vector<std::string> FolderNames(const std::string& programFolder) {
    std::vector<std::string> out;
    const std::string native = platform::ToNativePath(programFolder);
    if (!std::filesystem::exists(native)) return out;
    for (const auto& e : std::filesystem::directory_iterator(native)) out.push_back(e.path().filename().string());
    return out;
  }
};

TEST_F(CrashRecoveryGuiTest, EveryLineDrawnBeforeTheCrashIsBackUnderTheDrawingsName) {
  const std::string name = path("Drawings/Plan.kvd");
  const std::string workFolder = GetPathFolderDef(PATH_SWAP, PathDefaultFolder(PATH_SWAP));
  const struct Case {
    const char* moment;
    int signal;
    int drawnBefore;  // lines drawn, then two seconds of the idle program
    int drawnLast;    // lines drawn just before the end
    bool midCommand;  // ends with the first point of a line given
  } cases[] = {
      {"killed between commands", SIGKILL, 3, 0, false},
      {"killed while drawing", SIGKILL, 2, 2, true},
      {"crashed while drawing", SIGSEGV, 1, 3, true},
  };
  CrashChildSessions sessions;
  for (const Case& c : cases)
    sessions[c.moment] = [this, &c] {
      if (!openDrawing("Plan.kvd")) ::_exit(3);
      gridSnapOff();
      for (int i = 0; i < c.drawnBefore; ++i) DrawLine(QPoint(100, 150 + 20 * i), QPoint(300, 150 + 20 * i));
      Idle(2100);
      for (int i = 0; i < c.drawnLast; ++i) DrawLine(QPoint(400, 150 + 20 * i), QPoint(600, 150 + 20 * i));
      if (c.midCommand) click(QPoint(400, 400));
    };
  sessions["opened"] = [this] {
    if (!openDrawing("Plan.kvd")) ::_exit(3);
    Idle(1500);
  };
  RunCrashChildSession(sessions);

  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  gridSnapOff();
  DrawLine(QPoint(100, 100), QPoint(300, 100));
  menu("mSave");
  menu("mClose");
  ASSERT_TRUE(DrawingWindows().empty()) << DialogTexts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    ASSERT_TRUE(EndChild(c.moment, c.signal));

    // The next start: one question naming the drawing; Yes brings it back.
    dialogs.clear();
    dialogAnswers = {platform::kMrYes};
    OpenRecoveredDrawings();
    ASSERT_EQ(dialogs.size(), 1u) << DialogTexts();
    EXPECT_NE(dialogs[0].text.find(platform::ShownPath(name)), std::string::npos) << dialogs[0].text;
    TDrawform* w = FindDrawingWindow(name);
    ASSERT_NE(w, nullptr) << DialogTexts();
    const int lines = Lines();
    EXPECT_GE(lines, 1 + c.drawnBefore);
    EXPECT_LE(lines, 1 + c.drawnBefore + c.drawnLast);
    // The copy kept while the user was asked is gone now that the window
    // holds the work; the only working file is the window's own.
    EXPECT_TRUE(FolderNames(RecoveryFolder()).empty());
    const std::string own = FileNameOf(w->Space()->fileName);
    for (const std::string& f : FolderNames(workFolder))
      EXPECT_TRUE(f.rfind(own, 0) == 0 || f.find(".log") != std::string::npos) << f;
    // Not saved yet: closing asks, and No leaves the drawing file as it was.
    dialogs.clear();
    dialogAnswers = {platform::kMrNo};
    menu("mClose");
    EXPECT_TRUE(DrawingWindows().empty()) << DialogTexts();
  }

  // Opened and nothing drawn, then killed: the next start has nothing to
  // offer, and nothing stays behind.
  ASSERT_TRUE(EndChild("opened", SIGKILL));
  dialogs.clear();
  OpenRecoveredDrawings();
  EXPECT_TRUE(dialogs.empty()) << DialogTexts();
  EXPECT_TRUE(DrawingWindows().empty());
  EXPECT_TRUE(FolderNames(RecoveryFolder()).empty());
  EXPECT_FALSE(platform::FileExists(WorkFileName(name)));
}

// Declined, the recovered work is removed, not kept for ever.
TEST_F(CrashRecoveryGuiTest, RecoveredWorkTheUserDeclinesIsRemoved) {
  const std::string name = path("Drawings/Declined.kvd");
  RunCrashChildSession({{"drawn", [this] {
                           if (!newDrawing("Declined.kvd")) ::_exit(3);
                           gridSnapOff();
                           DrawLine(QPoint(100, 100), QPoint(300, 100));
                           Idle(2100);
                         }}});
  ASSERT_TRUE(EndChild("drawn", SIGKILL));
  dialogs.clear();
  dialogAnswers = {platform::kMrNo};
  OpenRecoveredDrawings();
  ASSERT_EQ(dialogs.size(), 1u) << DialogTexts();
  EXPECT_EQ(dialogs[0].buttons, platform::kMbYesNo) << DialogTexts();
  EXPECT_NE(dialogs[0].text.find(platform::ShownPath(name)), std::string::npos) << DialogTexts();
  EXPECT_TRUE(DrawingWindows().empty());
  EXPECT_TRUE(FolderNames(RecoveryFolder()).empty());
  EXPECT_FALSE(platform::FileExists(WorkFileName(name)));
  dialogs.clear();
  OpenRecoveredDrawings();
  EXPECT_TRUE(dialogs.empty()) << DialogTexts();
}

// A program killed again while the next start asks whether to open the
// work: the start after that asks once more, and whatever the answer,
// nothing stays behind it.
TEST_F(CrashRecoveryGuiTest, AKillWhileTheQuestionIsOpenLeavesTheWorkToBeOfferedAgain) {
  const std::string workFolder = GetPathFolderDef(PATH_SWAP, PathDefaultFolder(PATH_SWAP));
  auto drawingOf = [this](int answer) {
    return path(answer == platform::kMrYes ? "Drawings/Asked.kvd" : "Drawings/AskedNo.kvd");
  };
  CrashChildSessions sessions;
  for (const int answer : {platform::kMrYes, platform::kMrNo})
    sessions["drawn " + std::to_string(answer)] = [this, name = drawingOf(answer)] {
      if (!newDrawing(FileNameOf(name))) ::_exit(3);
      gridSnapOff();
      DrawLine(QPoint(100, 100), QPoint(300, 100));
      DrawLine(QPoint(100, 140), QPoint(300, 140));
      Idle(2100);
    };
  // The next start is killed with its question on the screen.
  sessions["asking"] = [] {
    platform::SetMessageDialogHandler([](const std::string&, int, int) {
      CrashChildReached();
      for (;;) ::pause();
      return 0;
    });
    OpenRecoveredDrawings();
    ::_exit(4);  // never asked
  };
  RunCrashChildSession(sessions);

  for (const int answer : {platform::kMrYes, platform::kMrNo}) {
    SCOPED_TRACE(answer == platform::kMrYes ? "Yes" : "No");
    const std::string name = drawingOf(answer);
    ASSERT_TRUE(EndChild("drawn " + std::to_string(answer), SIGKILL));
    ASSERT_TRUE(EndChild("asking", SIGKILL));

    dialogs.clear();
    dialogAnswers = {answer};
    OpenRecoveredDrawings();
    ASSERT_EQ(dialogs.size(), 1u) << DialogTexts();
    EXPECT_NE(dialogs[0].text.find(platform::ShownPath(name)), std::string::npos) << dialogs[0].text;
    TDrawform* w = FindDrawingWindow(name);
    if (answer == platform::kMrYes) {
      ASSERT_NE(w, nullptr) << DialogTexts();
      EXPECT_EQ(Lines(), 2);
      const std::string own = FileNameOf(w->Space()->fileName);
      for (const std::string& f : FolderNames(workFolder))
        EXPECT_TRUE(f.rfind(own, 0) == 0 || f.find(".log") != std::string::npos) << f;
      dialogs.clear();
      dialogAnswers = {platform::kMrNo};
      menu("mClose");
    } else {
      EXPECT_EQ(w, nullptr);
      for (const std::string& f : FolderNames(workFolder)) EXPECT_NE(f.find(".log"), std::string::npos) << f;
    }
    EXPECT_TRUE(DrawingWindows().empty()) << DialogTexts();
    EXPECT_TRUE(FolderNames(RecoveryFolder()).empty());
    dialogs.clear();
    OpenRecoveredDrawings();
    EXPECT_TRUE(dialogs.empty()) << DialogTexts();
  }
}

}  // namespace
}  // namespace krvn::test
