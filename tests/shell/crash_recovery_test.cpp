// What a program killed in the middle of its work leaves, and what the next
// start makes of it. The killed program is a child process of the test (a
// fresh start of the same program in the test's program folder), ended
// with SIGKILL: it holds a drawing with unsaved lines, or it
// is writing a save. The next start offers the drawing from the recovery
// folder, removes what it cannot use, and a killed save leaves the drawing
// file as it was with no partial file beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/folders.h"
#include "core/messages.h"
#include "files/atomic_file.h"
#include "files/file_crunch.h"
#include "files/lock_file.h"
#include "files/work_file_recovery.h"
#include "platform/dialogs.h"
#include "shell/drawing_files_fixture.h"
#include "shell/startup.h"
#include "support/crash_child.h"

namespace krvn {
namespace {

class CrashRecoveryTest : public test::DrawingFilesTest {
 protected:
  // Starts the program in a child process in the role given and kills it
  // with SIGKILL `after` the moment its session reports (at once when
  // zero), or when it has not got there within `limit`.
  void KillChild(const std::string& role, std::chrono::milliseconds limit,
                 std::chrono::milliseconds after = std::chrono::milliseconds(0)) {
    test::CrashChild child(role, programDirNative());
    const bool reached = child.waitReached(limit);
    if (reached && after.count() > 0) std::this_thread::sleep_for(after);
    const int status = child.end(SIGKILL);
    EXPECT_TRUE(reached) << role << ": " << test::DescribeWaitStatus(status) << "\n" << child.output();
    ASSERT_TRUE(WIFSIGNALED(status)) << role << ": " << test::DescribeWaitStatus(status) << "\n" << child.output();
  }
  std::string WorkFolder() const { return GetPathFolderDef(PATH_SWAP, PathDefaultFolder(PATH_SWAP)); }
};

TEST_F(CrashRecoveryTest, TheNextStartOffersTheKilledProgramsDrawingAndRemovesWhatItCannotUse) {
  // The killed program had a new drawing of 300 lines open, never saved.
  const std::string name = path("Drawings/Unsaved.kvd");
  std::filesystem::create_directories(nativePath("Drawings"));
  const std::string work = WorkFileName(name);
  test::RunCrashChildSession({{"unsaved", [&] {
                                 if (!CreateNewDrawing(work)) ::_exit(3);
                                 for (int i = 0; i < 300; ++i) {
                                   EntRecord e;
                                   ent_init(e, kEntLine);
                                   e.line.p2 = {100, 1.0 * i, 0};
                                   if (!ent_add(e)) ::_exit(4);
                                 }
                                 FlushDrawing(false);
                               }}});
  KillChild("unsaved", std::chrono::seconds(60));
  ASSERT_TRUE(platform::FileExists(work));
  EXPECT_FALSE(FileLockedElsewhere(work));  // its holder is gone
  // And a working file cut short by a crash, which no longer reads.
  const std::string cut = WorkFolder() + "Cut" + msg_get(kMsgWorkFileExt);
  platform::WriteWholeFile(cut, std::string(5000, '\0'));
  // A working file that a live window holds is nobody's left-over.
  const std::string held = path("Drawings/Held.kvd");
  OpenDrawing(held, "", true, false);
  ASSERT_NE(FindDrawingWindow(held), nullptr);
  const std::string heldWork = FindDrawingWindow(held)->Space()->fileName;

  // The next start: one question naming the kept copy; Yes opens it.
  dialogs.clear();
  dialogAnswers = {platform::kMrYes};
  OpenRecoveredDrawings();
  ASSERT_EQ(dialogs.size(), 1u) << DialogTexts();
  const std::string& text = dialogs[0].text;
  EXPECT_EQ(text.find(msg_get(kMsgRecoveredAsk)), 0u) << text;
  EXPECT_NE(text.find(msg_get(kMsgRecoveredLost) + "\n" + platform::ShownPath(cut)), std::string::npos) << text;
  const std::string copy = RecoveryFolder() + "Unsaved" + msg_get(kMsgRecoveredName) + "01" +
                           msg_get(kMsgRecoveredNameEnd) + DwgExtension(true, false);
  // Stored folder names may come back upper-cased; the disk decides.
  auto upper = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
  };
  // Named as the file system holds it, not in the upper case of a stored
  // folder name.
  EXPECT_NE(text.find(platform::ShownPath(copy)), std::string::npos) << text;
  EXPECT_EQ(platform::ShownPath(copy).find('\\'), std::string::npos);
  // Recovered copies live in a recovery folder of their own, not loose in
  // the program's folder, and every later copy for recovery goes there too.
  EXPECT_NE(upper(RecoveryFolder()), upper(programDir()));
  EXPECT_EQ(upper(GetPathFolder(PATH_RECOVERY, false)), upper(RecoveryFolder()));
  TDrawform* w = FindDrawingWindow(copy);
  ASSERT_NE(w, nullptr) << DialogTexts();
  int lines = 0;
  LyrRecord l;
  for (lgl_addr a = w->Space()->firstLayer; !isnil(a) && ReadLayerRecord(w->Space(), a, l); a = l.next)
    lines += l.entcount;
  EXPECT_EQ(lines, 300);
  EXPECT_FALSE(platform::FileExists(work));
  EXPECT_FALSE(platform::FileExists(cut));
  EXPECT_TRUE(platform::FileExists(heldWork));

  // Nothing is left for a start after that.
  CloseDrawingWindow(w, true);
  dialogs.clear();
  OpenRecoveredDrawings();
  EXPECT_TRUE(dialogs.empty()) << DialogTexts();
  EXPECT_TRUE(platform::FileExists(heldWork));
}

// Killed while it stores a large edit: pages of it already written over
// the working file's, as the page ring evicts them. The next start brings
// the drawing back as the last commit left it, under its own name.
TEST_F(CrashRecoveryTest, AKillInTheMiddleOfALargeEditGivesBackTheDrawingAsItsLastCommitLeftIt) {
  const std::string name = path("Drawings/Large.kvd");
  test::RunCrashChildSession({{"large edit", [&] {
                                 OpenDrawing(name, "", false, false);
                                 TDrawform* w = FindDrawingWindow(name);
                                 if (!w) ::_exit(3);
                                 AddLines(30);
                                 if (!FlushDrawing(false)) ::_exit(4);  // as the window commits it
                                 // Far more than the page ring holds, never committed.
                                 for (int i = 0; i < 20000; ++i) {
                                   EntRecord e;
                                   ent_init(e, kEntLine);
                                   e.line.p2 = {100, 1.0 * i, 0};
                                   if (!ent_add(e)) ::_exit(5);
                                 }
                               }}});
  MakeDrawingFile(name, 20);
  KillChild("large edit", std::chrono::seconds(60));
  dialogs.clear();
  dialogAnswers = {platform::kMrYes};
  OpenRecoveredDrawings();
  ASSERT_EQ(dialogs.size(), 1u) << DialogTexts();
  TDrawform* w = FindDrawingWindow(name);
  ASSERT_NE(w, nullptr) << DialogTexts();
  int lines = 0;
  LyrRecord l;
  for (lgl_addr a = w->Space()->firstLayer; !isnil(a) && ReadLayerRecord(w->Space(), a, l); a = l.next)
    lines += l.entcount;
  EXPECT_EQ(lines, 50);
  CloseDrawingWindow(w, true);
}

// The purge in place that a closing window's save runs puts another file
// under the working file's name. Killed after it, with edits committed
// since and a large one not, the next start gives back every committed
// edit; killed between the purge's renames, with the old content's own
// edit not committed, it gives back the purged copy whole, which holds it.
TEST_F(CrashRecoveryTest, AKillAfterOrDuringAPurgeInPlaceGivesBackEveryEditTheDrawingHeld) {
  struct Case {
    const char* file;
    bool killInRenames;
    int expected;
  };
  const Case cases[] = {{"Drawings/Purged.kvd", false, 20 + 10 + 15}, {"Drawings/Renamed.kvd", true, 20 + 10 + 20000}};
  auto largeEdit = [] {
    // Far more than the page ring holds, never committed.
    for (int i = 0; i < 20000; ++i) {
      EntRecord e;
      ent_init(e, kEntLine);
      e.line.p2 = {100, 1.0 * i, 0};
      if (!ent_add(e)) ::_exit(5);
    }
  };
  test::CrashChildSessions sessions;
  for (const Case& c : cases)
    sessions[c.file] = [&, name = path(c.file)] {
      OpenDrawing(name, "", false, false);
      TDrawform* w = FindDrawingWindow(name);
      if (!w) ::_exit(3);
      AddLines(10);
      if (!FlushDrawing(false)) ::_exit(4);  // as the window commits it
      if (c.killInRenames) {
        largeEdit();
        TfFileCrunch::InPlaceStepHook() = [](int32_t step) {
          if (step == TfFileCrunch::kStepOldOut) {
            test::CrashChildReached();
            for (;;) ::pause();
          }
          return true;
        };
      }
      // As the save of a closing window purges it.
      if (AutoCrunch("", 0) != 1 || w->Space() != ActiveAddrSpace()) ::_exit(6);
      AddLines(15);
      if (!FlushDrawing(false)) ::_exit(7);
      largeEdit();
    };
  test::RunCrashChildSession(sessions);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string name = path(c.file);
    MakeDrawingFile(name, 20);
    KillChild(c.file, std::chrono::seconds(120));
    dialogs.clear();
    dialogAnswers = {platform::kMrYes};
    OpenRecoveredDrawings();
    ASSERT_EQ(dialogs.size(), 1u) << DialogTexts();
    TDrawform* w = FindDrawingWindow(name);
    ASSERT_NE(w, nullptr) << DialogTexts();
    int lines = 0;
    LyrRecord l;
    for (lgl_addr a = w->Space()->firstLayer; !isnil(a) && ReadLayerRecord(w->Space(), a, l); a = l.next)
      lines += l.entcount;
    EXPECT_EQ(lines, c.expected);
    CloseDrawingWindow(w, true);
  }
}

TEST_F(CrashRecoveryTest, AKilledSaveLeavesTheDrawingAsItWasAndNothingBesideIt) {
  // A working file large enough that its save takes a while.
  const std::string name = path("Drawings/Big.kvd");
  const std::string big = path("big.kvw");
  test::RunCrashChildSession({{"saving", [&] {
                                 Write_Ini_Bool("General", "Compressed Drawing Files", true);
                                 FreeFileCompressor();
                                 test::CrashChildReached();
                                 GetFileCompressor().Compress(big, name, 0);
                                 ::_exit(0);
                               }}});
  MakeDrawingFile(name, 20);
  const auto before = FolderFiles("Drawings");
  {
    std::string bytes = readFile("Drawings/Big.kvd");
    std::string large;
    while (large.size() < (size_t{64} << 20)) large += bytes;
    writeFile("big.kvw", large);
  }
  Write_Ini_Bool("General", "Compressed Drawing Files", true);
  FreeFileCompressor();
  // Killed this long into the save.
  for (const int ms : {5, 40, 150}) {
    SCOPED_TRACE(ms);
    KillChild("saving", std::chrono::seconds(60), std::chrono::milliseconds(ms));
    EXPECT_EQ(FolderFiles("Drawings"), before);
  }
  // The next save of the drawing writes it, and leaves only it.
  ASSERT_TRUE(GetFileCompressor().Compress(big, name, 0));
  const auto after = FolderFiles("Drawings");
  EXPECT_EQ(after.size(), before.size());
  for (const auto& [file, bytes] : before) EXPECT_EQ(after.count(file), 1u) << file;
}

// Where the file system gives no unnamed files, a killed write leaves a
// hidden file of its own form beside the target; the next write of that
// target removes it, and leaves alone a file of that form that a live
// writer holds and every file of another form.
TEST_F(CrashRecoveryTest, AHiddenTemporaryFileOfAGoneWriterIsRemovedAndNoOtherFile) {
  std::filesystem::create_directories(nativePath("Drawings"));
  writeFile("Drawings/Plan.kvd", "old");
  const std::string stale = "Drawings/.Plan.kvd.krvntmp-AbC123";
  const std::string live = "Drawings/.Plan.kvd.krvntmp-LiVe99";
  const std::string others[] = {"Drawings/.Plan.kvd.krvntmp-toolong7", "Drawings/Plan.kvd.AbC123",
                                "Drawings/.Other.kvd.krvntmp-AbC123", "Drawings/Plan.kvd.backup"};
  writeFile(stale, "partial");
  writeFile(live, "being written");
  for (const std::string& o : others) writeFile(o, "user's");
  const int holder = ::open(nativePath(live).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(CopyFileAtomic(path("Drawings/Plan.kvd"), path("Drawings/Plan.kvd")), 0);
  EXPECT_FALSE(platform::FileExists(path(stale)));
  EXPECT_TRUE(platform::FileExists(path(live)));
  for (const std::string& o : others) EXPECT_EQ(readFile(o), "user's") << o;
  ::close(holder);
}

}  // namespace
}  // namespace krvn
