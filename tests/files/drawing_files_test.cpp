#include <fcntl.h>

#include <cstring>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/layers.h"
#include "files/drawing_header.h"
#include "files/drawing_names.h"
#include "files/drawing_palette.h"
#include "files/files_fixture.h"
#include "files/lock_file.h"
#include "files/new_drawing.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"
#include "files/old_drawing_convert.h"
#include "files/version_probe.h"
#include "files/work_file_recovery.h"

namespace krvn::test {
namespace {

class DrawingFilesTest : public FilesTest {
 protected:
  // A new drawing saved under name (compressed), its space left active.
  void NewSavedDrawing(const std::string& name) {
    ASSERT_TRUE(CreateNewDrawing(WorkFileName(name)));
    keepActive();
    ASSERT_TRUE(FlushDrawing(false));
    ASSERT_EQ(WriteDrawingFile(name, ActiveAddrSpace()->fileName, false), 1);
  }
};

TEST_F(DrawingFilesTest, NewDrawingHasOneLayerOnAndCurrent) {
  ASSERT_TRUE(CreateNewDrawing(WorkFileName(path("House.kvd"))));
  keepActive();
  EXPECT_EQ(numlayer(), 1);
  LyrRecord r;
  ASSERT_TRUE(lyr_get(lyr_first(), r));
  EXPECT_EQ(LyrName(r), "Layer001");
  EXPECT_EQ(Copy(r.on), 1);
  EXPECT_TRUE(eq_lgl_addr(SavevarCurrentLayer(), r.addr));
  // Page 0 is reserved whole for the header.
  EXPECT_EQ(ActiveAddrSpace()->pages[0].info & 0xFF, 128u);
  // The palette file named by message 2619 is loaded and recorded.
  AtrRecord a;
  ASSERT_TRUE(atr_find(SavevarHeaderAtrFirst(), kAtrPaletteName, a));
  EXPECT_EQ(AtrString(a), "KORVANE.pal");
  EXPECT_EQ(Palette[1].red, 255);
  EXPECT_EQ(Palette[1].green, 0);
  EXPECT_FALSE(HasPaperSpaceEntities());
  EXPECT_FALSE(HasPaperSpaceViews());
}

TEST_F(DrawingFilesTest, SavedDrawingOpensAgainFromItsCompressedFile) {
  const std::string name = path("House.kvd");
  NewSavedDrawing(name);
  SetSavevarUnitSystem(3);
  ASSERT_TRUE(FlushDrawing(false));
  ASSERT_EQ(WriteDrawingFile(name, ActiveAddrSpace()->fileName, false), 1);
  EXPECT_TRUE(platform::FileExists(BackupFileName(name)));
  int32_t version = 0;
  EXPECT_FALSE(ProbeDrawingVersion(name, version, kDrawingSignatureOffset));  // compressed

  SetSavevarUnitSystem(0);
  ASSERT_TRUE(LoadDrawing(name, WorkFileName(name), true, true));
  keepActive();
  EXPECT_EQ(SavevarUnitSystem(), 3);
  EXPECT_EQ(numlayer(), 1);
  EXPECT_TRUE(ProbeDrawingVersion(ActiveAddrSpace()->fileName, version, kDrawingSignatureOffset));
  EXPECT_EQ(version, 1500);
}

TEST_F(DrawingFilesTest, SameBaseNameFromTwoFoldersGetsANumberedWorkingFile) {
  const std::string first = WorkFileName(path("a/House.kvd"));
  ASSERT_TRUE(CreateNewDrawing(first));
  keepActive();
  EXPECT_EQ(FileNameOf(first), "House.kvw");
  EXPECT_EQ(FileNameOf(WorkFileName(path("b/House.kvd"))), "House0.kvw");
}

// A working file that no window holds is the only copy of a crashed
// window's edits: one that reads as a drawing is kept in the recovery
// folder, and the user is told where; one that does not is removed.
TEST_F(DrawingFilesTest, LeftOverWorkingFileIsKeptAsARecoveredCopyOrRemoved) {
  ASSERT_TRUE(CreateNewDrawing(WorkFileName(path("Sketch.kvd"))));
  keepActive();
  ASSERT_TRUE(FlushDrawing(false));
  std::string drawing;
  ASSERT_EQ(platform::ReadWholeFile(ActiveAddrSpace()->fileName, drawing), 0);
  const std::string work = WorkFileName(path("House.kvd"));
  platform::WriteWholeFile(work, drawing);
  writeFile("House.kvd", std::string(8192, 'd'));
  dialogs.clear();
  ASSERT_TRUE(CopyToWorkFile(path("House.kvd"), work));
  std::string copied;
  ASSERT_EQ(platform::ReadWholeFile(work, copied), 0);
  EXPECT_EQ(copied, std::string(8192, 'd'));
  const std::string kept = RecoveryFolder() + "House" + msg_get(kMsgRecoveredName) + "01" +
                           msg_get(kMsgRecoveredNameEnd) + DwgExtension(true, false);
  std::string rescued;
  ASSERT_EQ(platform::ReadWholeFile(kept, rescued), 0);
  EXPECT_TRUE(rescued == drawing);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text.find(msg_get(kMsgRecoveredKept)), 0u) << dialogs[0].text;

  // Bytes that are no drawing hold nothing to recover.
  platform::WriteWholeFile(work, "the half of a page a crash left");
  dialogs.clear();
  ASSERT_TRUE(CopyToWorkFile(path("House.kvd"), work));
  EXPECT_TRUE(dialogs.empty());
  EXPECT_FALSE(platform::FileExists(RecoveryFolder() + "House" + msg_get(kMsgRecoveredName) + "02" +
                                    msg_get(kMsgRecoveredNameEnd) + DwgExtension(true, false)));
}

TEST_F(DrawingFilesTest, DamagedFilesFailWithTheirMessageAndLeaveTheDrawingFile) {
  // Compressed, but its content is not a drawing.
  writeFile("work.kvw", std::string(8192, 'x'));
  ASSERT_TRUE(GetFileCompressor().Compress(path("work.kvw"), path("NotADrawing.kvd"), 0));
  const std::string before = readFile("NotADrawing.kvd");
  EXPECT_FALSE(LoadDrawing(path("NotADrawing.kvd"), WorkFileName(path("NotADrawing.kvd")), true, true));
  keepActive();
  EXPECT_FALSE(platform::FileExists(WorkFileName(path("NotADrawing.kvd"))));
  EXPECT_EQ(readFile("NotADrawing.kvd"), before);

  // Not compressed either: the unpacker's code.
  writeFile("Junk.kvd", "junk");
  dialogs.clear();
  EXPECT_FALSE(LoadDrawing(path("Junk.kvd"), WorkFileName(path("Junk.kvd")), true, true));
  keepActive();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, msg_get(kMsgOpenRefused) + platform::ShownPath(path("Junk.kvd")) + msg_get(kMsgOpenDamaged));

  // A plain drawing file whose signature was damaged: reported, not passed
  // over in silence, and the file stays as it is.
  Write_Ini_Bool("General", "Compressed Drawing Files", false);
  FreeFileCompressor();
  NewSavedDrawing(path("Damaged.kvd"));
  std::string page = readFile("Damaged.kvd");
  page[64] = 35;
  writeFile("Damaged.kvd", page);
  dialogs.clear();
  EXPECT_FALSE(LoadDrawing(path("Damaged.kvd"), WorkFileName(path("Damaged.kvd")), true, true));
  keepActive();
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs.back().text, msg_get(kMsgHeaderDamaged));
  EXPECT_EQ(readFile("Damaged.kvd"), page);
}

TEST_F(DrawingFilesTest, OlderDrawingIsRefusedWithOneMessage) {
  std::string old(200, ' ');
  std::memcpy(old.data() + 64 + 31, "06.00", 5);
  writeFile("Old.kvd", old);
  int32_t version = 0;
  ASSERT_TRUE(ProbeDrawingVersion(path("Old.kvd"), version, kDrawingSignatureOffset));
  EXPECT_EQ(version, 600);
  EXPECT_FALSE(LoadDrawing(path("Old.kvd"), WorkFileName(path("Old.kvd")), true, true));
  keepActive();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, msg_get(kMsgOlderDrawingRefused));
  writeFile("Short.kvd", "tiny");
  EXPECT_FALSE(ProbeDrawingVersion(path("Short.kvd"), version, kDrawingSignatureOffset));
}

TEST_F(DrawingFilesTest, InUseFileIsHeldByItsWindowOnly) {
  const std::string name = path("House.kvd");
  {
    platform::FileDescriptor held = CreateLockFile(name);
    ASSERT_TRUE(held.valid());
    EXPECT_TRUE(FileLockedElsewhere(LockFileName(name)));
    EXPECT_TRUE(IsOwnLock(name));
    EXPECT_FALSE(OpenLockFile(LockFileName(name), O_RDWR).valid());
    EXPECT_FALSE(CreateLockFile(name).valid());  // never taken from a running window
    const auto lines = ReadLockFile(name);
    EXPECT_EQ(LockFileValue(lines, "USER NAME"), CurrentUserName());
    EXPECT_EQ(LockFileValue(lines, "version"), ProductVersionText());
  }
  // Left behind by a window that is gone: blocks nobody.
  EXPECT_FALSE(FileLockedElsewhere(LockFileName(name)));
  EXPECT_TRUE(OpenLockFile(LockFileName(name), O_RDWR).valid());
  writeFile("House.u$r", "[General]\r\nUser name=SOMEONE\r\nWorkstation name=ELSEWHERE\r\nVersion=21\r\n");
  EXPECT_FALSE(IsOwnLock(name));
}

TEST_F(DrawingFilesTest, FourClosingSavesKeepTheLastThreeSessionCopies) {
  Write_Ini_Bool("General", "Create Session Files", true);
  Write_Ini_Integer("General", "Drawing Sessions", 3);
  const std::string name = path("House.kvd");
  ASSERT_TRUE(CreateNewDrawing(WorkFileName(name)));
  keepActive();
  const std::string work = ActiveAddrSpace()->fileName;
  std::vector<std::string> saved;
  for (int i = 1; i <= 4; ++i) {
    SetSavevarUnitSystem(i);
    ASSERT_TRUE(FlushDrawing(false));
    ASSERT_EQ(WriteDrawingFile(name, work, true), 1);
    saved.push_back(readFile("House.kvd"));
  }
  for (int k = 1; k <= 3; ++k) {
    std::string copy;
    ASSERT_EQ(platform::ReadWholeFile(SessionCopyName(name, k), copy), 0) << k;
    EXPECT_EQ(copy, saved[static_cast<size_t>(k)]) << k;
  }
  EXPECT_FALSE(platform::FileExists(SessionCopyName(name, 4)));
  EXPECT_EQ(FileNameOf(SessionCopyName(name, 2)), "House (Session 02).kvd");
}

TEST_F(DrawingFilesTest, AutosaveKeepsThePreviousOneAndOnlyForItsOwner) {
  const std::string name = path("House.kvd");
  ASSERT_TRUE(CreateNewDrawing(WorkFileName(name)));
  keepActive();
  const std::string work = ActiveAddrSpace()->fileName;
  platform::FileDescriptor lock = CreateLockFile(name);
  ASSERT_TRUE(AutosaveDrawing(name, work));
  writeFile("House.ksv", "first autosave");
  ASSERT_TRUE(AutosaveDrawing(name, work));
  EXPECT_EQ(readFile("House.ksp"), "first autosave");
  EXPECT_EQ(sink.numbers(platform::Panel::Error).back(), kMsgAutosaved);
  DeleteAutosaves(name);
  EXPECT_FALSE(platform::FileExists(path("House.ksv")));
  EXPECT_FALSE(platform::FileExists(path("House.ksp")));
  lock.reset();
  writeFile("House.u$r", "[General]\r\nUser name=SOMEONE\r\n");
  EXPECT_FALSE(AutosaveDrawing(name, work));
  EXPECT_FALSE(platform::FileExists(path("House.ksv")));
}

TEST_F(DrawingFilesTest, NumberedFreeNameSkipsFilesAndOpenDrawings) {
  writeFile("House (Copy 01).kvd", "x");
  windows.names = {path("House (Copy 02).kvd")};
  EXPECT_EQ(NumberedFreeName(path("House (Copy "), ").kvd"), path("House (Copy 03).kvd"));
}

}  // namespace
}  // namespace krvn::test
