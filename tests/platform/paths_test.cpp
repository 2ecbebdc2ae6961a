#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "support/krvn_test.h"

namespace krvn::platform {
namespace {

class PathsTest : public test::KrvnTest {};

TEST_F(PathsTest, StoredUpperCaseNamesResolveToTheRealFiles) {
  writeFile("Support Files/Mixed Case/plan.Kvd", "x");
  const std::string stored = programDir() + "SUPPORT FILES\\MIXED CASE\\PLAN.KVD";
  EXPECT_TRUE(FileExists(stored));
  EXPECT_EQ(ToNativePath(stored), nativePath("Support Files/Mixed Case/plan.Kvd"));
  EXPECT_TRUE(FolderExists(programDir() + "support files\\mixed case\\"));
  EXPECT_EQ(FileSize(stored), 1);
  // Forward slashes from files are the same separator.
  EXPECT_TRUE(FileExists(programDir() + "support files/mixed case/plan.kvd"));
}

TEST_F(PathsTest, AnExactMatchWinsOverOtherCases) {
  writeFile("dup/Name.txt", "a");
  writeFile("dup/NAME.TXT", "bb");
  EXPECT_EQ(FileSize(programDir() + "dup\\NAME.TXT"), 2);
  EXPECT_EQ(FileSize(programDir() + "dup\\Name.txt"), 1);
}

TEST_F(PathsTest, MissingPartsAreKeptForCreation) {
  const std::string p = programDir() + "SUPPORT FILES\\New Folder\\a.txt";
  EXPECT_EQ(ToNativePath(p), nativePath("Support Files/New Folder/a.txt"));
  EXPECT_EQ(WriteWholeFile(p, "data"), kErrPathNotFound);
  ASSERT_EQ(MakeFolder(programDir() + "support files\\New Folder"), 0);
  EXPECT_EQ(WriteWholeFile(p, "data"), 0);
  std::string back;
  EXPECT_EQ(ReadWholeFile(p, back), 0);
  EXPECT_EQ(back, "data");
}

TEST_F(PathsTest, ErrorsAreWindowsCodes) {
  std::string out;
  EXPECT_EQ(ReadWholeFile(programDir() + "nothing.txt", out), kErrFileNotFound);
  EXPECT_EQ(ReadWholeFile(programDir() + "no folder\\nothing.txt", out), kErrPathNotFound);
  EXPECT_EQ(ReadWholeFile(programDir(), out), kErrAccessDenied);
  writeFile("big.bin", std::string(100, 'x'));
  EXPECT_EQ(ReadWholeFile(programDir() + "big.bin", out, 50), kErrNotEnoughMemory);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(WinErrorFromErrno(EACCES), kErrAccessDenied);
  EXPECT_EQ(WinErrorFromErrno(ENOSPC), kErrDiskFull);
  EXPECT_EQ(WinErrorFromErrno(EEXIST), kErrFileExists);
}

TEST(PathForms, DrivesAndNetworkNames) {
  EXPECT_EQ(ToNativePath("Q:\\NO SUCH FOLDER\\X.TXT"), "/NO SUCH FOLDER/X.TXT");
  EXPECT_EQ(ToNativePath("\\\\server\\share\\a"), "//server/share/a");
  EXPECT_EQ(FromNativePath("/tmp/\xC3\xA9t\xC3\xA9"), "\\tmp\\\xE9t\xE9");
  EXPECT_EQ(ToBackslashes("a/b\\c/"), "a\\b\\c\\");
}

}  // namespace
}  // namespace krvn::platform
