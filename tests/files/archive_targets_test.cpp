// Where an archive from another machine may write: nothing outside its own
// folder without the user's yes (one question for the archive), nothing
// there at all for a batch caller that did not choose "each file back to
// its stored place" itself, and never into the system's folders or the
// hidden files at the top of the home folder.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/settings.h"
#include "files/archive.h"
#include "files/drawing_names.h"
#include "files/files_fixture.h"
#include "platform/dialogs.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

class ArchiveTargetsTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    if (HasFatalFailure()) return;
    // The home folder is the test's own: a failing case can never reach the
    // real one.
    if (const char* h = std::getenv("HOME")) savedHome = h;
    home = programDirNative() + "/home";
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    // One folder right below /tmp, named after the test's own: all of it
    // goes at the end of the case.
    outside = "/tmp/krvn-archive-" + std::to_string(::getpid()) + "-" + fs::path(programDirNative()).filename().string();
    fs::remove_all(outside);
    writeFile("out/readme.txt", "the archive's folder");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(outside, ec);
    if (savedHome.empty())
      ::unsetenv("HOME");
    else
      ::setenv("HOME", savedHome.c_str(), 1);
    FilesTest::TearDown();
  }

  // An archive whose entries carry the stored names given, each holding its
  // own text: the streams come from the writer, the names are set after.
  std::string Archive(const std::vector<std::string>& names) {
    std::string bytes;
    const int32_t count = static_cast<int32_t>(names.size());
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    for (const std::string& name : names) {
      writeFile("one.bin", "content of " + name);
      EXPECT_EQ(WriteArchive({path("one.bin")}, path("one.kpk")), ArchiveStatus::Ok);
      const std::string one = readFile("one.kpk");
      int32_t length = 0;
      std::memcpy(&length, one.data() + 4, 4);
      const int32_t stored = static_cast<int32_t>(name.size());
      bytes.append(reinterpret_cast<const char*>(&stored), 4);
      bytes += name;
      bytes += one.substr(8 + static_cast<size_t>(length));  // size and stream
    }
    return bytes;
  }
  std::string Unpack(const std::vector<std::string>& names, ArchiveStatus& status, const ArchiveRequest& request = {}) {
    writeFile("out/pack.kpk", Archive(names));
    std::string drawing;
    status = ArchiveStatus::Ok;
    ExtractArchive(path("out/pack.kpk"), drawing, &status, request);
    return drawing;
  }
  static std::string Read(const std::string& native) {
    std::string bytes;
    return platform::ReadWholeFile(platform::FromNativePath(native), bytes) == 0 ? bytes : "<missing>";
  }
  // Everything below the program folder but the archive, and below the
  // outside folder: what an unpacking wrote.
  std::vector<std::string> Written() {
    std::vector<std::string> files;
    for (const std::string& root : {programDirNative(), outside}) {
      std::error_code ec;
      for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec))
        if (it->is_regular_file() && it->path().filename() != "pack.kpk" && it->path().filename() != "one.kpk" &&
            it->path().filename() != "one.bin" && it->path().parent_path().filename() != "Messages and Labels")
          files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  std::string savedHome;
  std::string home;
  std::string outside;  // native, below /tmp
};

TEST_F(ArchiveTargetsTest, TargetsOutsideTheArchiveFolderWaitForOneYes) {
  const std::string slashName = outside + "/f.txt";                                  // "/tmp/<name>"
  const std::string driveName = "C:" + platform::ToBackslashes(outside) + "\\g.txt";  // "C:\<name>"
  const std::string inside = path("out/in.txt");
  const std::vector<std::string> names = {inside, slashName, driveName};
  const std::vector<std::string> before = Written();

  // No: nothing is written, not even inside; one question names both folders.
  ArchiveStatus status;
  Unpack(names, status);
  EXPECT_EQ(status, ArchiveStatus::NotAgreed);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].kind, platform::kMtConfirmation);
  EXPECT_EQ(dialogs[0].text,
            msg_get(kMsgArchiveOutside) + "\n\n" + outside + "/\n\n" + msg_get(kMsgArchiveOutsideAsk));
  EXPECT_EQ(Written(), before);
  EXPECT_FALSE(fs::exists(outside));

  // A batch caller is refused without a question, unless it chose mode 2.
  dialogs.clear();
  Unpack(names, status, ArchiveRequest{kArchiveModeFromIni, false});
  EXPECT_EQ(status, ArchiveStatus::NotAgreed);
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(Written(), before);

  // Yes: exactly those files, an existing one replaced after its backup.
  fs::create_directories(outside);
  platform::WriteWholeFile(platform::FromNativePath(outside + "/g.txt"), "older g");
  Write_Ini_Bool("PakNGo", "Backup Bitmaps", true);
  dialogs.clear();
  dialogAnswers = {platform::kMrYes};
  EXPECT_EQ(Unpack(names, status), inside);
  EXPECT_EQ(status, ArchiveStatus::Ok);
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(readFile("out/in.txt"), "content of " + inside);
  EXPECT_EQ(Read(outside + "/f.txt"), "content of " + slashName);
  EXPECT_EQ(Read(outside + "/g.txt"), "content of " + driveName);
  EXPECT_EQ(Read(outside + "/" + msg_get(kMsgBackupPrefix) + msg_get(kMsgBackupOf) + "g.txt"), "older g");
  std::vector<std::string> expected = before;
  for (const std::string& f : {programDirNative() + "/out/in.txt", outside + "/f.txt", outside + "/g.txt",
                               outside + "/" + msg_get(kMsgBackupPrefix) + msg_get(kMsgBackupOf) + "g.txt"})
    expected.push_back(f);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Written(), expected);

  fs::remove_all(outside);
  dialogs.clear();
  Unpack(names, status, ArchiveRequest{2, false});
  EXPECT_EQ(status, ArchiveStatus::Ok);
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(Read(outside + "/f.txt"), "content of " + slashName);

  // Inside the archive's folder nothing is asked.
  dialogs.clear();
  Unpack({inside}, status);
  EXPECT_EQ(status, ArchiveStatus::Ok);
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(ArchiveTargetsTest, SystemFoldersAndHiddenHomeEntriesAreNeverWritten) {
  fs::create_directories(programDirNative() + "/out");
  fs::create_symlink(home, programDirNative() + "/out/h");
  const std::string homeProgram = platform::FromNativePath(home);
  const std::vector<std::string> refused = {
      homeProgram + "\\.bashrc",              // ~/.bashrc
      homeProgram + "\\.config\\autostart\\x.desktop",
      path("out/h/.profile"),                 // through a link into the home folder
      "C:\\etc\\krvn-archive-test",
      "/usr/local/bin/krvn-archive-test",
      "\\var\\tmp\\krvn-archive-test",
  };
  const std::vector<std::string> before = Written();
  for (const std::string& name : refused) {
    for (const bool user : {true, false}) {
      dialogs.clear();
      dialogAnswers = {platform::kMrYes};
      ArchiveStatus status;
      Unpack({outside + "/first.txt", name}, status, ArchiveRequest{2, user});
      EXPECT_EQ(status, ArchiveStatus::Protected) << name;
      EXPECT_TRUE(dialogs.empty()) << name;  // refused before any question
      EXPECT_EQ(Written(), before) << name;
    }
  }
  EXPECT_FALSE(fs::exists(home + "/.bashrc"));
  EXPECT_TRUE(ArchiveTargetProtected(homeProgram));
  EXPECT_FALSE(ArchiveTargetProtected(homeProgram + "\\drawings\\.x.kvd"));  // hidden, but not at the top

  // Unpacking into the home folder itself keeps its hidden files too.
  Write_Ini_Bool("PakNGo", "Current Folder", true);
  platform::WriteWholeFile(homeProgram + "\\pack.kpk", Archive({"\\elsewhere\\.bashrc"}));
  std::string drawing;
  ArchiveStatus status;
  EXPECT_FALSE(ExtractArchive(homeProgram + "\\pack.kpk", drawing, &status));
  EXPECT_EQ(status, ArchiveStatus::Protected);
  EXPECT_FALSE(fs::exists(home + "/.bashrc"));
}

}  // namespace
}  // namespace krvn::test
