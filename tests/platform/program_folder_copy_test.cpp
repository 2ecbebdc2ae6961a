// The program folder of an installed program: the user's copy of the
// installed support tree, made at the first start and completed later,
// with the installed tree never written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/program_folder_copy.h"
#include "support/krvn_test.h"

namespace krvn::platform {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Every file of a tree with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[e.path().lexically_relative(root).string()] = ReadAll(e.path());
  return files;
}

// Sets an environment variable for the case and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// An installation under a temporary prefix: P/bin and P/share/krvnwin.
class ProgramFolderCopyTest : public test::KrvnTest {
 protected:
  void SetUp() override {
    KrvnTest::SetUp();
    root = fs::path(programDirNative()) / "install-case";
    prefix = root / "usr";
    fs::create_directories(prefix / "bin");
    tree = prefix / "share" / "krvnwin";
    WriteAll(tree / "KRVNWIN.Ini", "[General]\r\nLogging=1\r\n");
    WriteAll(tree / "Support Files" / "Messages and Labels" / "KrvnWin.Msg", "1|one\xAA\r\n");
    WriteAll(tree / "Support Files" / "Program Defaults" / "KRVNWIN.SCL", "1:1\r\n");
    WriteAll(tree / "Fonts" / "romans.shx", std::string("AutoCAD-86 shapes 1.0\r\n\x1A", 25));
    installed = Snapshot(tree);
  }

  std::string exeFolder() const { return (prefix / "bin").string(); }
  fs::path root, prefix, tree;
  std::map<std::string, std::string> installed;
};

TEST_F(ProgramFolderCopyTest, ABuildTreeOrPortableFolderIsUsedInPlace) {
  const fs::path portable = root / "portable";
  fs::create_directories(portable / "Support Files");
  std::string folder, error;
  ASSERT_TRUE(ChooseProgramFolder(portable.string(), folder, error)) << error;
  EXPECT_EQ(folder, portable.string());
  // Neither a support tree nor an installed one: the executable's folder,
  // where the installation check names the first missing file.
  const fs::path bare = root / "bare";
  fs::create_directories(bare);
  ASSERT_TRUE(ChooseProgramFolder(bare.string(), folder, error)) << error;
  EXPECT_EQ(folder, bare.string());
}

TEST_F(ProgramFolderCopyTest, AnInstalledProgramRunsFromTheUsersCopyWhichKeepsTheUsersFiles) {
  ScopedEnv data("XDG_DATA_HOME", (root / "data").c_str());
  const fs::path user = root / "data" / "krvnwin";
  EXPECT_EQ(InstalledSupportTree(exeFolder()), tree.string());
  EXPECT_EQ(UserProgramFolder(), user.string());

  std::string folder, error;
  ASSERT_TRUE(ChooseProgramFolder(exeFolder(), folder, error)) << error;
  EXPECT_EQ(folder, user.string());
  EXPECT_EQ(Snapshot(user), installed);

  // The user's settings survive the next start (and an upgrade's new tree);
  // a file the new tree adds arrives.
  WriteAll(user / "KRVNWIN.Ini", "[General]\r\nLogging=2\r\n");
  WriteAll(tree / "Support Files" / "Line Types" / "Hidden.klt", "*Hidden\r\n");
  installed = Snapshot(tree);
  ASSERT_TRUE(ChooseProgramFolder(exeFolder(), folder, error)) << error;
  EXPECT_EQ(ReadAll(user / "KRVNWIN.Ini"), "[General]\r\nLogging=2\r\n");
  EXPECT_EQ(ReadAll(user / "Support Files" / "Line Types" / "Hidden.klt"), "*Hidden\r\n");
  EXPECT_EQ(Snapshot(tree), installed);
}

TEST_F(ProgramFolderCopyTest, AHalfCopyLeftByAKilledStartIsCompletedAtTheNextStart) {
  ScopedEnv data("XDG_DATA_HOME", (root / "data").c_str());
  const fs::path user = root / "data" / "krvnwin";
  // What a start killed while copying leaves: some files whole, one cut
  // short under its temporary name, the rest missing.
  WriteAll(user / "KRVNWIN.Ini", installed.at("KRVNWIN.Ini"));
  WriteAll(user / "Support Files" / "Program Defaults" / "KRVNWIN.SCL.krvn-part", "1:");
  std::string folder, error;
  ASSERT_TRUE(ChooseProgramFolder(exeFolder(), folder, error)) << error;
  EXPECT_EQ(Snapshot(user), installed);
}

TEST_F(ProgramFolderCopyTest, AnUnusableHomeIsReportedAndTheInstalledTreeIsLeftAlone) {
  // A plain file where the data folder should be: no user (root included)
  // can make folders below it.
  WriteAll(root / "data", "not a folder");
  ScopedEnv data("XDG_DATA_HOME", (root / "data").c_str());
  std::string folder, error;
  EXPECT_FALSE(ChooseProgramFolder(exeFolder(), folder, error));
  EXPECT_NE(error.find((root / "data").string()), std::string::npos) << error;
  EXPECT_EQ(Snapshot(tree), installed);

  // No home at all: said so, nothing written.
  ScopedEnv noData("XDG_DATA_HOME", nullptr);
  ScopedEnv noHome("HOME", nullptr);
  EXPECT_EQ(UserProgramFolder(), "");
  EXPECT_FALSE(ChooseProgramFolder(exeFolder(), folder, error));
  EXPECT_FALSE(error.empty());
}

TEST_F(ProgramFolderCopyTest, ARelativeDataHomeIsIgnored) {
  ScopedEnv data("XDG_DATA_HOME", "relative/data");
  ScopedEnv home("HOME", (root / "home").c_str());
  EXPECT_EQ(UserProgramFolder(), (root / "home" / ".local" / "share" / "krvnwin").string());
}

}  // namespace
}  // namespace krvn::platform
