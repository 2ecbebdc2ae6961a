// A drawing opens before its working file is copied: the pages are read
// from the drawing file while the copy is made beside it, and the first
// write, flush or close that keeps the file settles the copy. The drawing
// file is never written, what the open shows is what the file holds, and a
// program killed or closed before the copy settled leaves the drawing as it
// was and no working file that holds part of it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "database/iteration_modes.h"
#include "files/lock_file.h"
#include "files/open_drawing.h"
#include "files/work_file_recovery.h"
#include "shell/drawing_files_fixture.h"
#include "support/crash_child.h"

namespace krvn {
namespace {

class PendingWorkFileTest : public test::DrawingFilesTest {
 protected:
  // Every line of the active drawing, as its records read.
  static std::vector<std::string> Lines() {
    std::vector<std::string> out;
    ForEachEntityOfKind(kEntLine, [&](EntRecord& e) {
      const point p1 = e.line.p1, p2 = e.line.p2;
      out.push_back(std::to_string(p1.x) + "," + std::to_string(p1.y) + " " + std::to_string(p2.x) + "," +
                    std::to_string(p2.y));
    });
    return out;
  }
  void CloseActive(bool keepFile) {
    TKVAddrSpace* space = ActiveAddrSpace();
    if (space && space->isSetUp) addrSpcClose(space, false, !keepFile);
    SetActiveAddrSpace(nullptr);
    delete space;
  }
  void TearDown() override {
    if (mounted_) ::umount2(nativePath("Small").c_str(), MNT_DETACH);
    DrawingFilesTest::TearDown();
  }
  // A tmpfs of the size given at "Small"; false where it cannot be made.
  bool MountSmall(const char* size) {
    std::filesystem::create_directories(nativePath("Small"));
    mounted_ = ::mount("tmpfs", nativePath("Small").c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    return mounted_;
  }

 private:
  bool mounted_ = false;
};

// The room for the copy is taken before the open returns: a working file
// that does not fit fails the open, as the copy made first did, and leaves
// nothing; one that fits is whole when it settles.
TEST_F(PendingWorkFileTest, AWorkingFileWithoutRoomFailsTheOpenAndOneWithRoomIsWholeWhenItSettles) {
  const std::string name = path("Drawings/Plan.kvd");
  MakeDrawingFile(name, 20000);
  const std::string bytes = readFile("Drawings/Plan.kvd");
  ASSERT_GT(bytes.size(), size_t{2} << 20);
  if (!MountSmall("2m")) GTEST_SKIP() << "no tmpfs can be mounted here";
  const std::string work = path("Small/Plan.kvw");
  EXPECT_FALSE(LoadDrawing(name, work, true, true));
  CloseActive(false);
  EXPECT_TRUE(std::filesystem::is_empty(nativePath("Small")));
  EXPECT_EQ(readFile("Drawings/Plan.kvd"), bytes);

  ASSERT_EQ(::umount2(nativePath("Small").c_str(), MNT_DETACH), 0);
  ASSERT_TRUE(MountSmall("64m"));
  ASSERT_TRUE(LoadDrawing(name, work, true, true)) << DialogTexts();
  ASSERT_TRUE(addrSpcSettle(ActiveAddrSpace()));
  EXPECT_EQ(readFile("Small/Plan.kvw"), bytes);
  CloseActive(false);
  EXPECT_TRUE(std::filesystem::is_empty(nativePath("Small")));
}

TEST_F(PendingWorkFileTest, TheOpenReadsTheDrawingUntilTheFirstWriteGivesTheWorkingFileItsCopy) {
  const std::string name = path("Drawings/Plan.kvd");
  MakeDrawingFile(name, 20000);
  const std::string bytes = readFile("Drawings/Plan.kvd");
  const std::string work = WorkFileName(name);
  ASSERT_TRUE(LoadDrawing(name, work, true, true)) << DialogTexts();
  TKVAddrSpace* space = ActiveAddrSpace();
  ASSERT_NE(space->pending, nullptr);
  // The name is the window's from the start, held as the working file is.
  EXPECT_TRUE(FileLockedElsewhere(work));
  EXPECT_FALSE(UsableWorkFile(work));
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(lines.size(), 20000u);

  // Settled, the store reads the working file, byte for byte the drawing's.
  ASSERT_TRUE(addrSpcSettle(space));
  EXPECT_EQ(space->pending, nullptr);
  EXPECT_EQ(platform::FileSize(work), static_cast<int64_t>(bytes.size()));
  EXPECT_TRUE(FileLockedElsewhere(work));
  EXPECT_EQ(Lines(), lines);

  // A change goes into the working file only.
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p2 = {5, 5, 0};
  ASSERT_TRUE(ent_add(e));
  ASSERT_TRUE(FlushDrawing(false));
  EXPECT_EQ(readFile("Drawings/Plan.kvd"), bytes);
  EXPECT_EQ(Lines().size(), 20001u);
  CloseActive(true);
  EXPECT_TRUE(platform::FileExists(work));
  platform::DeleteFile(work);
}

TEST_F(PendingWorkFileTest, WhatAPendingOpenShowsIsWhatTheCopiedOpenShows) {
  const std::string name = path("Drawings/Plan.kvd");
  MakeDrawingFile(name, 3000);
  const std::string work = WorkFileName(name);
  // Settled at once: every page read from the working file.
  ASSERT_TRUE(LoadDrawing(name, work, true, true)) << DialogTexts();
  ASSERT_TRUE(addrSpcSettle(ActiveAddrSpace()));
  const std::vector<std::string> copied = Lines();
  CloseActive(true);
  ASSERT_TRUE(platform::FileExists(work));
  EXPECT_EQ(readFile(std::filesystem::relative(platform::ToNativePath(work), programDirNative()).string()),
            readFile("Drawings/Plan.kvd"));
  platform::DeleteFile(work);
  // Read from the drawing file while the copy is made.
  ASSERT_TRUE(LoadDrawing(name, work, true, true)) << DialogTexts();
  ASSERT_NE(ActiveAddrSpace()->pending, nullptr);
  EXPECT_EQ(Lines(), copied);
  CloseActive(false);
}

TEST_F(PendingWorkFileTest, ClosedOrKilledBeforeTheCopySettledLeavesTheDrawingAndNoWorkingFileWithPartOfIt) {
  const std::string name = path("Drawings/Plan.kvd");
  const std::string work = WorkFileName(name);
  const int delays[] = {0, 20, 200};
  test::CrashChildSessions sessions;
  for (const int ms : delays)
    sessions[std::to_string(ms)] = [&, ms] {
      if (!LoadDrawing(name, work, true, true)) ::_exit(3);
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      ::kill(::getpid(), SIGKILL);
    };
  test::RunCrashChildSession(sessions);

  MakeDrawingFile(name, 20000);
  const auto before = FolderFiles("Drawings");
  const std::string folder = FolderOf(work);
  const auto workFolderFiles = [&] {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(platform::ToNativePath(folder)))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> workBefore = workFolderFiles();

  // Closed without a save: nothing of the copy stays.
  ASSERT_TRUE(LoadDrawing(name, work, true, true)) << DialogTexts();
  CloseActive(false);
  EXPECT_EQ(FolderFiles("Drawings"), before);
  EXPECT_EQ(workFolderFiles(), workBefore);

  // Killed while the copy may still run: the name holds nothing that a
  // later start would offer as the drawing's, and that start removes it
  // without a word, for no work of the user's was in it.
  for (const int ms : delays) {
    SCOPED_TRACE(ms);
    test::CrashChild child(std::to_string(ms), programDirNative());
    const int status = child.waitEnded(std::chrono::seconds(60));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << test::DescribeWaitStatus(status) << "\n" << child.output();
    EXPECT_EQ(FolderFiles("Drawings"), before);
    EXPECT_FALSE(FileLockedElsewhere(work));
    EXPECT_FALSE(UsableWorkFile(work));
    dialogs.clear();
    EXPECT_TRUE(OfferLeftOverWorkFiles().empty());
    EXPECT_TRUE(dialogs.empty()) << DialogTexts();
    EXPECT_EQ(workFolderFiles(), workBefore);
  }
}

}  // namespace
}  // namespace krvn
