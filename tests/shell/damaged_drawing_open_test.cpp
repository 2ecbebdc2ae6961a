// Damaged drawings opened the way a user opens them, through the Open
// command with the real main window: each is refused with a message that
// says why, or goes through the question its kind asks, and neither the
// drawing file nor its backup nor anything else in its folder changes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "commands/drawing_context.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "files/drawing_names.h"
#include "files/file_compressor.h"
#include "files/new_drawing.h"
#include "files/old_drawing_convert.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "shell/command_states.h"
#include "shell/drawform.h"
#include "shell/drawing_windows.h"
#include "shell/main_window.h"
#include "shell/drawing_files_fixture.h"

namespace krvn {
namespace {

class DamagedDrawingOpenTest : public test::DrawingFilesTest {
 protected:
  std::map<std::string, std::string> Folder() const { return FolderFiles("Drawings"); }
};

TEST_F(DamagedDrawingOpenTest, AnOlderVersionTextInAPagedDrawingIsRefusedAndItsBackupKept) {
  // A plain drawing whose version text reads "06.00", with a good backup.
  const std::string name = path("Drawings/Plan.kvd");
  MakeDrawingFile(name, 20);
  std::string bytes = readFile("Drawings/Plan.kvd");
  ASSERT_GT(bytes.size(), 100u);
  const std::string good = bytes;
  std::memcpy(bytes.data() + 95, "06.00", 5);
  writeFile("Drawings/Plan.kvd", bytes);
  const std::string backup = "Drawings/" + FileNameOf(BackupFileName(name));
  writeFile(backup, good);
  const auto before = Folder();

  dialogs.clear();
  OpenThroughTheCommand(name);
  EXPECT_TRUE(DrawingWindows().empty());
  ASSERT_EQ(dialogs.size(), 1u) << DialogTexts();
  EXPECT_EQ(dialogs[0].text, msg_get(kMsgOlderDrawingRefused));
  EXPECT_EQ(dialogs[0].kind, platform::kMtError);
  // Nothing was written: drawing, backup and every other file as they were.
  EXPECT_EQ(Folder(), before);
  EXPECT_EQ(readFile(backup), good);
}

// Files that are no drawing to open, each refused with a message that
// names the file and says what is wrong with it.
TEST_F(DamagedDrawingOpenTest, AFileThatCannotBeOpenedIsNamedWithWhatIsWrongWithIt) {
  Write_Ini_Bool("General", "Compressed Drawing Files", true);
  FreeFileCompressor();
  const std::string packed = path("Drawings/Packed.kvd");
  MakeDrawingFile(packed, 300);
  const std::string packedBytes = readFile("Drawings/Packed.kvd");
  Write_Ini_Bool("General", "Compressed Drawing Files", false);
  FreeFileCompressor();
  const std::string plain = path("Drawings/Plain.kvd");
  MakeDrawingFile(plain, 300);
  const std::string plainBytes = readFile("Drawings/Plain.kvd");
  ASSERT_GT(plainBytes.size(), 8192u);
  const struct {
    const char* relative;
    std::string bytes;  // empty: a folder of that name
    int32_t why;
  } cases[] = {
      {"Drawings/Folder.kvd", "", kMsgOpenIsFolder},
      {"Drawings/Junk.kvd", "junk, not a drawing", kMsgOpenDamaged},
      {"Drawings/CutPacked.kvd", packedBytes.substr(0, packedBytes.size() / 2), kMsgOpenCutShort},
      {"Drawings/CutPlain.kvd", plainBytes.substr(0, plainBytes.size() - 5000), kMsgOpenCutShort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    if (c.bytes.empty())
      std::filesystem::create_directories(nativePath(c.relative));
    else
      writeFile(c.relative, c.bytes);
    const std::string name = path(c.relative);
    dialogs.clear();
    OpenDrawing(name, "", false, false);
    EXPECT_TRUE(DrawingWindows().empty());
    ASSERT_EQ(dialogs.size(), 1u) << DialogTexts();
    EXPECT_EQ(dialogs[0].text, msg_get(kMsgOpenRefused) + platform::ShownPath(name) + msg_get(c.why));
    EXPECT_EQ(dialogs[0].kind, platform::kMtError);
    EXPECT_FALSE(platform::FileExists(WorkFileName(name)));
  }
}

// Half a page of a drawing of 2,000 lines zeroed: the drawing used to open
// with the lines before the damage, and the next save wrote the loss.
TEST_F(DamagedDrawingOpenTest, AZeroedStretchIsRefusedSayingWhatCouldBeRead) {
  const std::string name = path("Drawings/Lines.kvd");
  MakeDrawingFile(name, 2000);
  std::string bytes = readFile("Drawings/Lines.kvd");
  const size_t at = 10 * 8192 + 2048;
  ASSERT_GT(bytes.size(), at + 4096);
  std::memset(bytes.data() + at, 0, 4096);
  writeFile("Drawings/Lines.kvd", bytes);
  const auto before = Folder();

  dialogs.clear();
  OpenThroughTheCommand(name);
  EXPECT_TRUE(DrawingWindows().empty());
  ASSERT_EQ(dialogs.size(), 1u) << DialogTexts();
  const std::string& text = dialogs[0].text;
  EXPECT_EQ(text.find(msg_get(kMsgDrawingDamaged)), 0u) << text;
  EXPECT_NE(text.find(msg_get(kMsgLayerEntitiesRead)), std::string::npos) << text;
  EXPECT_NE(text.find(msg_get(kMsgLayerEntitiesOf) + "2000"), std::string::npos) << text;
  EXPECT_EQ(Folder(), before);
}

// A drawing whose version text is newer than this program's used to be
// taken for a compressed file: "could not be unpacked. Code: 105".
TEST_F(DamagedDrawingOpenTest, ANewerVersionTextAsksTheNewerVersionQuestion) {
  const std::string name = path("Drawings/Newer.kvd");
  MakeDrawingFile(name, 3);
  std::string bytes = readFile("Drawings/Newer.kvd");
  std::memcpy(bytes.data() + 95, "16.00", 5);
  writeFile("Drawings/Newer.kvd", bytes);
  // The same drawing compressed, as a newer program would save it.
  Write_Ini_Bool("General", "Compressed Drawing Files", true);
  FreeFileCompressor();
  ASSERT_TRUE(GetFileCompressor().Compress(name, path("Drawings/Packed.kvd"), 0));
  const auto before = Folder();

  for (const char* file : {"Drawings/Newer.kvd", "Drawings/Packed.kvd"}) {
    SCOPED_TRACE(file);
    dialogs.clear();
    dialogAnswers = {platform::kMrNo};
    OpenThroughTheCommand(path(file));
    EXPECT_TRUE(DrawingWindows().empty());
    ASSERT_EQ(dialogs.size(), 1u) << DialogTexts();
    EXPECT_EQ(dialogs[0].text.find(msg_get(kMsgNewerDrawing1)), 0u) << dialogs[0].text;
    EXPECT_NE(dialogs[0].text.find("(v16.00)"), std::string::npos) << dialogs[0].text;
    EXPECT_EQ(dialogs[0].buttons, platform::kMbYesNo);
    EXPECT_EQ(Folder(), before);

    // Yes opens it.
    dialogs.clear();
    dialogAnswers = {platform::kMrYes};
    OpenThroughTheCommand(path(file));
    EXPECT_NE(FindDrawingWindow(path(file)), nullptr) << DialogTexts();
    for (TDrawform* w : DrawingWindows()) CloseDrawingWindow(w, true);
  }

  // With "OpenNewer" off it is refused, saying why.
  Write_Ini_Bool("General", "OpenNewer", false);
  dialogs.clear();
  OpenThroughTheCommand(name);
  EXPECT_TRUE(DrawingWindows().empty());
  ASSERT_EQ(dialogs.size(), 1u) << DialogTexts();
  EXPECT_EQ(dialogs[0].text.find(msg_get(kMsgNewerDrawing1)), 0u) << dialogs[0].text;
  EXPECT_EQ(readFile("Drawings/Newer.kvd"), bytes);
}

}  // namespace
}  // namespace krvn
