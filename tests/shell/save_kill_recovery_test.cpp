// A program killed while the save of a closing window puts the purged copy
// in place of the drawing's working file. Whatever instant the kill comes
// at, the next start finds a whole working file under the drawing's name
// and offers it: the drawing opens with every line it held, the drawing
// file and its backup are as they were, and no scratch file of the exchange
// is left in the working-file folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/work_journal.h"
#include "files/file_crunch.h"
#include "files/lock_file.h"
#include "files/work_file_recovery.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "shell/drawing_files_fixture.h"
#include "shell/startup.h"
#include "support/crash_child.h"

namespace krvn {
namespace {

class SaveKillRecoveryTest : public test::DrawingFilesTest {
 protected:
  std::string WorkFolder() const { return GetPathFolderDef(PATH_SWAP, PathDefaultFolder(PATH_SWAP)); }
  // The working files, their journals and the exchange's scratch files.
  std::vector<std::string> WorkFolderFiles() const {
    std::vector<std::string> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(platform::ToNativePath(WorkFolder()), ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::string name = it->path().filename().string();
      for (const std::string& ext : {msg_get(kMsgWorkFileExt), WorkJournalName(msg_get(kMsgWorkFileExt)),
                                     std::string(kAsideExt), std::string(kCopyWorkExt)})
        if (name.size() > ext.size() && SameTextIgnoringCase(name.substr(name.size() - ext.size()), ext))
          found.push_back(name);
    }
    return found;
  }
  bool AnyLocked() const {
    for (const std::string& name : WorkFolderFiles())
      if (FileLockedElsewhere(WorkFolder() + name)) return true;
    return false;
  }
  std::vector<std::string> RecoveryFolderFiles() const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(platform::ToNativePath(RecoveryFolder())))
      found.push_back(e.path().filename().string());
    return found;
  }
  static int Lines(TKVAddrSpace* space) {
    int lines = 0;
    LyrRecord l;
    for (lgl_addr a = space->firstLayer; !isnil(a) && ReadLayerRecord(space, a, l); a = l.next) lines += l.entcount;
    return lines;
  }
  // The session of a child: the drawing opened, 10 lines added, then saved
  // as its window closing saves it, up to where the exchange of the working
  // files asks for `step`.
  std::function<void()> SaveUpTo(const std::string& name, int32_t step) {
    return [this, name, step] {
      OpenDrawing(name, "", false, false);
      if (!FindDrawingWindow(name)) ::_exit(3);
      AddLines(10);
      TfFileCrunch::InPlaceStepHook() = [step](int32_t at) {
        if (at == step) {
          test::CrashChildReached();
          for (;;) ::pause();
        }
        return true;
      };
      SaveDrawing(true);
      ::_exit(9);  // the save ended before the step came
    };
  }
  // The drawing of 20 saved lines with a backup; the child of `role` saves
  // it and is killed with SIGKILL at its step.
  void KillSaveAt(const std::string& role, const std::string& name) {
    MakeDrawingFile(name, 20);
    ASSERT_EQ(platform::CopyFile(name, BackupFileName(name)), 0);
    beside = FolderFiles("Drawings");
    test::CrashChild child(role, programDirNative());
    const bool reached = child.waitReached(std::chrono::seconds(60));
    const int status = child.end(SIGKILL);
    ASSERT_TRUE(reached) << role << ": " << test::DescribeWaitStatus(status) << "\n" << child.output();
    ASSERT_TRUE(WIFSIGNALED(status)) << role << ": " << test::DescribeWaitStatus(status) << "\n" << child.output();
  }
  // The next start: the drawing is offered and opens with every line;
  // closed, it leaves nothing behind.
  void StartAgainAndExpectTheDrawing(const std::string& name) {
    dialogs.clear();
    dialogAnswers = {platform::kMrYes};
    OpenRecoveredDrawings();
    ASSERT_EQ(dialogs.size(), 1u) << DialogTexts();
    EXPECT_EQ(dialogs[0].text.find(msg_get(kMsgRecoveredAsk)), 0u) << dialogs[0].text;
    TDrawform* w = FindDrawingWindow(name);
    ASSERT_NE(w, nullptr) << DialogTexts();
    EXPECT_EQ(Lines(w->Space()), 30);
    CloseDrawingWindow(w, true);
    EXPECT_EQ(WorkFolderFiles(), std::vector<std::string>{});
    EXPECT_EQ(RecoveryFolderFiles(), std::vector<std::string>{});
    EXPECT_EQ(FolderFiles("Drawings"), beside);
    // Nothing is offered twice.
    dialogs.clear();
    OpenRecoveredDrawings();
    EXPECT_TRUE(dialogs.empty()) << DialogTexts();
  }

  std::map<std::string, std::string> beside;
};

TEST_F(SaveKillRecoveryTest, AKillAtAnyStepOfTheExchangeLeavesTheDrawingToTheNextStart) {
  struct Case {
    const char* file;
    int32_t step;
  };
  // Before the old content takes its second name, before the copy takes
  // the working file's, and before the second name becomes the copy's.
  const Case cases[] = {{"Drawings/Aside.kvd", TfFileCrunch::kStepAside},
                        {"Drawings/CopyIn.kvd", TfFileCrunch::kStepCopyIn},
                        {"Drawings/OldOut.kvd", TfFileCrunch::kStepOldOut}};
  test::CrashChildSessions sessions;
  for (const Case& c : cases) sessions[c.file] = SaveUpTo(path(c.file), c.step);
  test::RunCrashChildSession(sessions);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string name = path(c.file);
    KillSaveAt(c.file, name);
    StartAgainAndExpectTheDrawing(name);
  }
}

// The instant an older program (or a file system without hard links) left:
// the working file renamed aside, the copy not yet in its place. The start
// puts the old content back under its name, where its journal applies.
TEST_F(SaveKillRecoveryTest, AWorkingFileLeftOnlyUnderItsSecondNameIsGivenBackWhole) {
  const std::string name = path("Drawings/Alone.kvd");
  test::RunCrashChildSession({{"alone", SaveUpTo(name, TfFileCrunch::kStepCopyIn)}});
  KillSaveAt("alone", name);
  std::vector<std::string> aside, works;
  for (const std::string& f : WorkFolderFiles()) {
    if (f.size() > 4 && f.substr(f.size() - 4) == kAsideExt) aside.push_back(f);
    if (f.size() > 4 && SameTextIgnoringCase(f.substr(f.size() - 4), msg_get(kMsgWorkFileExt))) works.push_back(f);
  }
  ASSERT_EQ(aside.size(), 1u);
  ASSERT_EQ(works.size(), 1u);
  // The second name alone holds the old content.
  ASSERT_EQ(platform::DeleteFile(WorkFolder() + works[0]), 0);
  StartAgainAndExpectTheDrawing(name);
}

// A second name that a live window's working file has is nobody's
// left-over: a start of another program leaves it and the window's copy.
TEST_F(SaveKillRecoveryTest, AStartLeavesTheExchangeFilesOfALiveWindowAlone) {
  const std::string name = path("Drawings/Live.kvd");
  MakeDrawingFile(name, 5);
  OpenDrawing(name, "", false, false);
  TDrawform* w = FindDrawingWindow(name);
  ASSERT_NE(w, nullptr);
  // The working file whole under its name, as a purge finds it: while its
  // copy is still being made the window's handle is the drawing's own file,
  // and a second name given to that would name no working file at all.
  ASSERT_TRUE(addrSpcSettle(w->Space()));
  const std::string work = w->Space()->fileName;
  const std::string second = ChangeFileExt(work, kAsideExt);
  ASSERT_EQ(platform::LinkOpenFile(w->Space()->fileHandle, platform::ToNativePath(second)), 0);
  // A start while the purge makes its copy.
  std::vector<std::string> before, after;
  TfFileCrunch::InPlaceStepHook() = [&](int32_t at) {
    if (at == TfFileCrunch::kStepCopied) {
      before = WorkFolderFiles();
      OpenRecoveredDrawings();
      after = WorkFolderFiles();
    }
    return true;
  };
  EXPECT_EQ(AutoCrunch("", 0), 1);
  TfFileCrunch::InPlaceStepHook() = nullptr;
  auto has = [](const std::vector<std::string>& files, const char* ext) {
    return std::any_of(files.begin(), files.end(), [ext](const std::string& f) {
      return f.size() > 4 && f.substr(f.size() - 4) == ext;
    });
  };
  EXPECT_TRUE(has(before, kCopyWorkExt)) << testing::PrintToString(before);
  EXPECT_TRUE(has(before, kAsideExt)) << testing::PrintToString(before);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(platform::FileExists(second));
  platform::DeleteFile(second);
  w = FindDrawingWindow(name);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Lines(w->Space()), 5);
}

}  // namespace
}  // namespace krvn
