// What a program killed in the middle of its work leaves, and what the next
// start makes of it. The killed program is a child process of the test
// (fork), ended with SIGKILL: it holds a drawing with unsaved lines, or it
// is writing a save. The next start offers the drawing from the recovery
// folder, removes what it cannot use, and a killed save leaves the drawing
// file as it was with no partial file beside it.
#include <QtCore/QThreadPool>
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

namespace krvn {
namespace {

class CrashRecoveryTest : public test::DrawingFilesTest {
 protected:
  // Runs `work` in a child process that is killed with SIGKILL as soon as
  // `ready` holds (checked here every few milliseconds) or after `ms`.
  template <typename Work, typename Ready>
  void KillChildWhen(Work work, Ready ready, int ms) {
    std::fflush(nullptr);
    // The child has only this thread: a painting pool's worker left from an
    // earlier case would be counted by the child's pool and never run the
    // child's painting, which would wait for it for ever.
    QThreadPool::globalInstance()->waitForDone();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      work();
      for (;;) ::pause();  // waits for the kill
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!ready() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The system lets a killed holder's file locks go a moment after it has
    // reported the child gone; the next start comes later than that.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (AWorkFileIsLocked() && std::chrono::steady_clock::now() < settled)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  bool AWorkFileIsLocked() const {
    const std::string native = platform::ToNativePath(WorkFolder());
    std::error_code ec;
    for (std::filesystem::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec))
      if (FileLockedElsewhere(it->path().string())) return true;
    return false;
  }
  std::string WorkFolder() const { return GetPathFolderDef(PATH_SWAP, PathDefaultFolder(PATH_SWAP)); }
};

TEST_F(CrashRecoveryTest, TheNextStartOffersTheKilledProgramsDrawingAndRemovesWhatItCannotUse) {
  // The killed program had a new drawing of 300 lines open, never saved.
  const std::string name = path("Drawings/Unsaved.kvd");
  std::filesystem::create_directories(nativePath("Drawings"));
  const std::string work = WorkFileName(name);
  KillChildWhen(
      [&] {
        if (!CreateNewDrawing(work)) ::_exit(3);
        for (int i = 0; i < 300; ++i) {
          EntRecord e;
          ent_init(e, kEntLine);
          e.line.p2 = {100, 1.0 * i, 0};
          if (!ent_add(e)) ::_exit(4);
        }
        FlushDrawing(false);
        platform::WriteWholeFile(work + ".ready", "");
      },
      [&] { return platform::FileExists(work + ".ready"); }, 20000);
  platform::DeleteFile(work + ".ready");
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
  MakeDrawingFile(name, 20);
  KillChildWhen(
      [&] {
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
        platform::WriteWholeFile(name + ".ready", "");
      },
      [&] { return platform::FileExists(name + ".ready"); }, 60000);
  platform::DeleteFile(name + ".ready");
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string name = path(c.file);
    MakeDrawingFile(name, 20);
    auto largeEdit = [] {
      // Far more than the page ring holds, never committed.
      for (int i = 0; i < 20000; ++i) {
        EntRecord e;
        ent_init(e, kEntLine);
        e.line.p2 = {100, 1.0 * i, 0};
        if (!ent_add(e)) ::_exit(5);
      }
    };
    KillChildWhen(
        [&] {
          OpenDrawing(name, "", false, false);
          TDrawform* w = FindDrawingWindow(name);
          if (!w) ::_exit(3);
          AddLines(10);
          if (!FlushDrawing(false)) ::_exit(4);  // as the window commits it
          if (c.killInRenames) {
            largeEdit();
            TfFileCrunch::InPlaceStepHook() = [&](int32_t step) {
              if (step == TfFileCrunch::kStepOldOut) {
                platform::WriteWholeFile(name + ".ready", "");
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
          platform::WriteWholeFile(name + ".ready", "");
        },
        [&] { return platform::FileExists(name + ".ready"); }, 120000);
    platform::DeleteFile(name + ".ready");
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
  MakeDrawingFile(name, 20);
  const auto before = FolderFiles("Drawings");
  const std::string big = path("big.kvw");
  {
    std::string bytes = readFile("Drawings/Big.kvd");
    std::string large;
    while (large.size() < (size_t{64} << 20)) large += bytes;
    writeFile("big.kvw", large);
  }
  Write_Ini_Bool("General", "Compressed Drawing Files", true);
  FreeFileCompressor();
  for (const int ms : {5, 40, 150}) {
    SCOPED_TRACE(ms);
    KillChildWhen([&] { GetFileCompressor().Compress(big, name, 0); ::_exit(0); }, [] { return false; }, ms);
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
