// Pack-and-Go: what a drawing needs is gathered once each (an image used
// twice is packed once, a missing file is left out), the archive unpacks
// and its drawing opens, and the settings dialog keeps exactly one
// destination.
#include <QtWidgets/QCheckBox>

#include <filesystem>

#include "core/settings.h"
#include "files/archive.h"
#include "core/folders.h"
#include "files/pak_n_go.h"
#include "files/xref_fixture.h"
#include "style_tables/fills/fill_attributes.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

class PakNGoTest : public XrefTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    XrefTest::SetUp();
  }
  void TearDown() override {
    PakNGoFileHook() = nullptr;
    XrefTest::TearDown();
  }
  // A circle filled with the image.
  void ImageCircle(const std::string& image, double x) {
    EntRecord e;
    ent_init(e, kEntCircle);
    e.circle.centre = {x, 0, 0};
    e.circle.radius = 10;
    ASSERT_TRUE(ent_add(e));
    ASSERT_TRUE(XrefAtrAddText(e, kImageAspectAtrName, image, kAtrLongString));
  }
};

TEST_F(PakNGoTest, EachNeededFileIsListedOnceAndMissingFilesAreNotPacked) {
  writeFile("Drawings/brick.png", "png bytes");
  writeFile("Drawings/notes.txt", "notes");
  NewDrawing(path("Drawings/Plan.kvd"));
  AddLines(1);
  ImageCircle(path("Drawings/brick.png"), 0);
  ImageCircle(path("Drawings/BRICK.png"), 50);
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p2 = {1, 1, 0};
  ASSERT_TRUE(ent_add(e));
  ASSERT_TRUE(XrefAtrAddText(e, "KV_FILE", path("Drawings/notes.txt"), kAtrLongString));
  EntRecord gone;
  ent_init(gone, kEntLine);
  gone.line.p2 = {2, 2, 0};
  ASSERT_TRUE(ent_add(gone));
  ASSERT_TRUE(XrefAtrAddText(gone, "KV_FILE", path("Drawings/gone.txt"), kAtrLongString));
  Save(path("Drawings/Plan.kvd"));

  PakNGoLists lists;
  CollectPackFiles(path("Drawings/Plan.kvd"), lists);
  EXPECT_EQ(lists.Found(), (std::vector<std::string>{path("Drawings/Plan.kvd"), path("Drawings/brick.png"),
                                                     path("Drawings/notes.txt")}));
  EXPECT_EQ(lists.Missing(), (std::vector<std::string>{path("Drawings/gone.txt")}));

  // Written, then unpacked elsewhere: the drawing and its files arrive.
  std::filesystem::create_directories(nativePath("Out"));
  ASSERT_EQ(WriteArchive(lists.Found(), path("Out/Plan.kpg")), ArchiveStatus::Ok);
  Write_Ini_Bool("PakNGo", "Current Folder", true);
  ASSERT_TRUE(UnpackArchive(true, path("Out/Plan.kpg")));
  EXPECT_TRUE(platform::FileExists(path("Out/Plan.kvd")));
  EXPECT_EQ(readFile("Out/brick.png"), "png bytes");
  // The unpacked drawing opens.
  ASSERT_TRUE(LoadDrawing(path("Out/Plan.kvd"), WorkFileName(path("Out/Plan.kvd")), true, true));
  keepActive();

  // A damaged archive unpacks nothing.
  writeFile("Out/Bad.kpg", std::string("\xff\xff\xff\x7f", 4));
  EXPECT_FALSE(UnpackArchive(true, path("Out/Bad.kpg")));
}

TEST_F(PakNGoTest, TheSettingsDialogKeepsOneDestination) {
  for (const char* key : {"Current Folder", "To Sub-Folder", "Recreate Folder Structure"})
    Write_Ini_Bool("PakNGo", key, false);
  TFKVPakNGo d;
  d.FormShow();
  // With all three off the archive's folder is ticked.
  EXPECT_TRUE(d.CheckCurrent->isChecked());
  EXPECT_TRUE(d.CheckForcePAKFolder->isEnabled());
  d.DestinationClick(2);
  EXPECT_FALSE(d.CheckCurrent->isChecked());
  EXPECT_TRUE(d.CheckFolders->isChecked());
  EXPECT_FALSE(d.CheckForcePAKFolder->isEnabled());
  d.ButtonOkClick();
  EXPECT_TRUE(Read_Ini_Bool("PakNGo", "Recreate Folder Structure", false));
  EXPECT_FALSE(Read_Ini_Bool("PakNGo", "Current Folder", true));
  EXPECT_TRUE(Read_Ini_Bool("PakNGo", "Backup XREFs", false));
}

TEST_F(PakNGoTest, AFolderTextIsMadeAbsoluteAgainstTheProgramFolder) {
  const std::string program = GetPathFolder(INSTALL_DIR, false);
  std::string base = program;
  if (base.empty() || base.back() != '\\') base += '\\';
  EXPECT_EQ(TFKVPakNGo::AbsolutePath("PAK"), base + "PAK\\");
  EXPECT_EQ(TFKVPakNGo::AbsolutePath(base + "OUT"), base + "OUT\\");
  EXPECT_EQ(TFKVPakNGo::AbsolutePath(""), program);
}

}  // namespace
}  // namespace krvn::test
