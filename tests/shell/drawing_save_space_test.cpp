// Saving where the drawing cannot go. Onto a file system that fills up: a
// small tmpfs of its own is mounted below the test's program folder (as
// root; elsewhere the case is skipped). A save that fits is made, one that
// does not leaves the drawing file as it was and says the disk is full, and
// the same save made again once there is room writes the drawing. Into a
// folder removed while the drawing was open: the user is told why before
// Save As asks for another place.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <string>

#include "core/message_lines.h"
#include "core/messages.h"
#include "files/atomic_file.h"
#include "files/save_drawing.h"
#include "platform/dialogs.h"
#include "platform/message_sink.h"
#include "shell/drawing_files_fixture.h"
#include "shell/file_commands.h"

namespace krvn {
namespace {

class DrawingSaveSpaceTest : public test::DrawingFilesTest {
 protected:
  void SetUp() override {
    DrawingFilesTest::SetUp();
    if (HasFatalFailure()) return;
    Write_Ini_Bool("General", "Compressed Drawing Files", true);
    FreeFileCompressor();
  }
  void TearDown() override {
    for (TDrawform* w : DrawingWindows()) CloseDrawingWindow(w, true);
    if (mounted_) ::umount2(nativePath("Small").c_str(), MNT_DETACH);
    DrawingFilesTest::TearDown();
  }
  // A tmpfs of the size given at "Small"; false where it cannot be made.
  bool MountSmall(const char* size) {
    std::filesystem::create_directories(nativePath("Small"));
    mounted_ = ::mount("tmpfs", nativePath("Small").c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    return mounted_;
  }
  int64_t FreeBytes() const {
    struct statvfs fs;
    if (::statvfs(nativePath("Small").c_str(), &fs) != 0) return -1;
    return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
  }
  // Save, with a Save As that the user cancels; the Save As dialogs asked.
  int Save() {
    int asked = 0;
    SetDrawingFileDialogHandler([&](const DrawingFileDialog&, std::vector<std::string>&, int&) {
      ++asked;
      return false;
    });
    SaveFamily(0);
    SetDrawingFileDialogHandler(nullptr);
    return asked;
  }
  bool DiskFullShown() const {
    for (const auto& d : dialogs)
      if (d.text.find(msg_get(kMsgDiskSpace2)) != std::string::npos) return true;
    return false;
  }

 private:
  bool mounted_ = false;
};

TEST_F(DrawingSaveSpaceTest, ASaveThatFitsIsWrittenOneThatDoesNotChangesNothingAndARetryWrites) {
  if (!MountSmall("256k")) GTEST_SKIP() << "no tmpfs can be mounted here";
  // 3,000 lines: a working file several times the file system's size, a
  // compressed drawing a small part of it.
  const std::string name = path("Small/Plan.kvd");
  OpenDrawing(name, "", true, false);
  TDrawform* w = FindDrawingWindow(name);
  ASSERT_NE(w, nullptr);
  AddLines(3000);
  ASSERT_TRUE(FlushDrawing(false));
  ASSERT_GT(platform::FileSize(w->Space()->fileName), 2 * 256 * 1024);

  dialogs.clear();
  EXPECT_EQ(Save(), 0) << DialogTexts();
  EXPECT_FALSE(DiskFullShown()) << DialogTexts();
  ASSERT_TRUE(platform::FileExists(name));
  const std::string saved = readFile("Small/Plan.kvd");

  // Room for half the drawing: the new drawing, larger still, does not fit.
  AddLines(500);
  const int64_t filler = FreeBytes() - static_cast<int64_t>(saved.size()) / 2;
  ASSERT_GT(filler, 0);
  writeFile("Small/filler", std::string(static_cast<size_t>(filler), 'x'));
  const auto before = FolderFiles("Small");
  dialogs.clear();
  EXPECT_EQ(Save(), 1) << DialogTexts();  // Save As is offered, and cancelled
  EXPECT_TRUE(DiskFullShown()) << DialogTexts();
  EXPECT_TRUE(readFile("Small/Plan.kvd") == saved);
  // Nothing half-written stays behind; the backup is the drawing as saved.
  for (const auto& [file, bytes] : FolderFiles("Small"))
    EXPECT_TRUE(before.count(file) || file == "Small/" + FileNameOf(BackupFileName(name))) << file;
  EXPECT_TRUE(readFile("Small/" + FileNameOf(BackupFileName(name))) == saved);
  // Tried again on the full disk: the backup is already the drawing as
  // saved, and still nothing is left beside them.
  dialogs.clear();
  EXPECT_EQ(Save(), 1) << DialogTexts();
  EXPECT_TRUE(readFile("Small/Plan.kvd") == saved);
  for (const auto& [file, bytes] : FolderFiles("Small"))
    EXPECT_TRUE(before.count(file) || file == "Small/" + FileNameOf(BackupFileName(name))) << file;

  // Room again: the same save writes the drawing.
  platform::DeleteFile(path("Small/filler"));
  dialogs.clear();
  EXPECT_EQ(Save(), 0) << DialogTexts();
  EXPECT_FALSE(DiskFullShown()) << DialogTexts();
  EXPECT_FALSE(readFile("Small/Plan.kvd") == saved);
  // What was written is the working file, whole.
  const std::string unpacked = path("Unpacked.kvd");
  int32_t code = 0;
  ASSERT_TRUE(GetFileCompressor().Extract(name, unpacked, code)) << code;
  std::string working, written;
  ASSERT_EQ(platform::ReadWholeFile(w->Space()->fileName, working), 0);
  ASSERT_EQ(platform::ReadWholeFile(unpacked, written), 0);
  EXPECT_TRUE(written == working) << written.size() << " " << working.size();
}

TEST_F(DrawingSaveSpaceTest, AnAutosaveOnAFullDiskSaysSoOnceAndAgainWhenItWrites) {
  if (!MountSmall("1m")) GTEST_SKIP() << "no tmpfs can be mounted here";
  const std::string name = path("Small/Plan.kvd");
  OpenDrawing(name, "", true, false);
  TDrawform* w = FindDrawingWindow(name);
  ASSERT_NE(w, nullptr);
  AddLines(200);
  ASSERT_TRUE(FlushDrawing(false));
  // The autosave is a plain copy of the working file: half of it fits.
  const int64_t work = platform::FileSize(w->Space()->fileName);
  const int64_t filler = FreeBytes() - work / 2;
  ASSERT_GT(filler, 0);
  writeFile("Small/filler", std::string(static_cast<size_t>(filler), 'x'));
  auto errorLine = [] { return platform::CurrentMessageSink().panelText(platform::Panel::Error); };
  clrerr();
  EXPECT_FALSE(w->SaveInContext(false, true));
  const std::string failed = errorLine();
  EXPECT_NE(failed.find(msg_get(kMsgAutosaveFailed) + platform::ShownPath(AutosaveFileName(name)) +
                        msg_get(kMsgAutosaveDiskFull)),
            std::string::npos)
      << failed;
  // Failing again, at every interval, it says nothing new.
  clrerr();
  EXPECT_FALSE(w->SaveInContext(false, true));
  EXPECT_EQ(errorLine().find(msg_get(kMsgAutosaveFailed)), std::string::npos) << errorLine();
  // Room again: the autosave writes and says so.
  platform::DeleteFile(path("Small/filler"));
  EXPECT_TRUE(w->SaveInContext(false, true));
  EXPECT_NE(errorLine().find(msg_get(kMsgAutosaved)), std::string::npos) << errorLine();
  EXPECT_EQ(platform::FileSize(AutosaveFileName(name)), work);
}

TEST_F(DrawingSaveSpaceTest, AFolderRemovedWhileTheDrawingWasOpenIsNamedBeforeSaveAsAsks) {
  const std::string name = path("Gone/Plan.kvd");
  MakeDrawingFile(name, 10);
  OpenThroughTheCommand(name);
  ASSERT_NE(FindDrawingWindow(name), nullptr);
  AddLines(5);
  std::filesystem::remove_all(nativePath("Gone"));
  dialogs.clear();
  EXPECT_EQ(Save(), 1) << DialogTexts();
  bool told = false;
  for (const auto& d : dialogs) told = told || d.text.find(msg_get(kMsgSaveElsewhere)) != std::string::npos;
  EXPECT_TRUE(told) << DialogTexts();
  EXPECT_FALSE(std::filesystem::exists(nativePath("Gone")));
}

}  // namespace
}  // namespace krvn
