#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <random>

#include "core/settings.h"
#include "files/archive.h"
#include "files/file_compressor.h"
#include "files/files_fixture.h"

namespace krvn::test {
namespace {

std::string Noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

class CompressedFilesTest : public FilesTest {};

void WriteUnderSizeLimit(const std::string& work, const std::string& target) {
  struct rlimit lim {};
  lim.rlim_cur = lim.rlim_max = 1 << 20;
  setrlimit(RLIMIT_FSIZE, &lim);
  GetFileCompressor().Compress(work, target, 0);
  std::_Exit(0);
}

TEST_F(CompressedFilesTest, HeaderOfAThousandByteFile) {
  writeFile("work.kvw", std::string(1000, 'w'));
  ASSERT_TRUE(GetFileCompressor().Compress(path("work.kvw"), path("d.kvd"), 0));
  const std::string f = readFile("d.kvd");
  std::string expected = "(1000)" + std::string(1, '\0') + std::string(57, ' ') +
                         "Korvane compressed file version 15.00" + std::string(255 - 101, ' ');
  EXPECT_EQ(f.substr(0, 255), expected);
  EXPECT_EQ(static_cast<uint8_t>(f[255]), 0x78);  // a zlib stream follows
  EXPECT_EQ(CompressedHeader(5, 4).substr(64, 37), "Korvane compressed file version 14.00");
  EXPECT_EQ(CompressedHeader(5, 5).substr(64, 37), "Korvane compressed file version 15.00");
  // Read back whole: the size need not be a whole number of pages.
  int32_t code = -1;
  ASSERT_TRUE(GetFileCompressor().Extract(path("d.kvd"), path("back.kvw"), code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readFile("back.kvw"), std::string(1000, 'w'));
}

TEST_F(CompressedFilesTest, CompressAndExtractRoundTripThroughATemporaryFile) {
  const std::string work = Noise(3 * 8192, 1) + std::string(8192, 'z');
  writeFile("work.kvw", work);
  ASSERT_TRUE(GetFileCompressor().Compress(path("work.kvw"), path("d.kvd"), 0));
  int32_t code = -1;
  ASSERT_TRUE(GetFileCompressor().Extract(path("d.kvd"), path("back.kvw"), code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readFile("back.kvw"), work);
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(CompressedFilesTest, CompressionOffWritesAPlainCopy) {
  Write_Ini_Bool("General", "Compressed Drawing Files", false);
  FreeFileCompressor();
  writeFile("work.kvw", Noise(8192, 2));
  ASSERT_TRUE(GetFileCompressor().Compress(path("work.kvw"), path("d.kvd"), 0));
  EXPECT_EQ(readFile("d.kvd"), readFile("work.kvw"));
}

TEST_F(CompressedFilesTest, ExtractCodesForDamagedFiles) {
  writeFile("work.kvw", Noise(16384, 3));
  ASSERT_TRUE(GetFileCompressor().Compress(path("work.kvw"), path("good.kvd"), 0));
  const std::string good = readFile("good.kvd");
  auto withHeader = [&](const std::string& text) {
    std::string f = good;
    std::memset(f.data(), ' ', 64);
    std::memcpy(f.data(), text.data(), text.size());
    return f;
  };
  const struct {
    std::string bytes;
    int32_t code;
  } cases[] = {
      {withHeader("(0)"), 104},
      {withHeader("(-8192)"), 104},
      {withHeader("(1000)"), 106},           // the stream runs on past the size
      {withHeader("(99999999999999)"), 104},  // beyond what the header can name
      {withHeader("(16384"), 105},
      {withHeader("(16a84)"), 103},
      {withHeader("()"), 103},
      {good.substr(0, 300), 106},             // the stream ends early
      {withHeader("(8192)"), 106},            // the stream runs on past the size
      {withHeader("(24576)"), 106},           // the stream ends before the size
      {good.substr(0, 100), 102},
  };
  writeFile("target.kvw", "previous");
  for (const auto& c : cases) {
    writeFile("bad.kvd", c.bytes);
    int32_t code = 0;
    EXPECT_FALSE(GetFileCompressor().Extract(path("bad.kvd"), path("target.kvw"), code));
    EXPECT_EQ(code, c.code) << c.bytes.substr(0, 20);
    EXPECT_EQ(readFile("target.kvw"), "previous");  // never a half-written target
  }
  int32_t code = 0;
  EXPECT_FALSE(GetFileCompressor().Extract(path("missing.kvd"), path("target.kvw"), code));
  EXPECT_EQ(code, 101);
}

// A process that ends while the drawing file is being written leaves the
// previous drawing file as it was.
TEST_F(CompressedFilesTest, ProcessEndingDuringTheWriteLeavesThePreviousFile) {
  writeFile("d.kvd", "the previous drawing file");
  writeFile("work.kvw", Noise(4 << 20, 4));
  for (const bool compress : {true, false}) {
    Write_Ini_Bool("General", "Compressed Drawing Files", compress);
    FreeFileCompressor();
    // The file-size limit ends the process in the middle of the write.
    EXPECT_EXIT(WriteUnderSizeLimit(path("work.kvw"), path("d.kvd")),
        ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(readFile("d.kvd"), "the previous drawing file");
  }
}

class ArchiveTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    if (HasFatalFailure()) return;
    writeFile("src/a.kvd", Noise(9000, 5));
    writeFile("src/b.bmp", "bitmap");
    writeFile("src/c.pen", std::string(70000, 'c'));
    files = {path("src/a.kvd"), path("src/b.bmp"), path("src/c.pen")};
    writeFile("out/readme.txt", "the archive's folder");
    ASSERT_EQ(WriteArchive(files, path("out/pack.kpk")), ArchiveStatus::Ok);
  }
  std::vector<std::string> files;
};

TEST_F(ArchiveTest, UnpacksIntoTheArchiveFolderOrASubFolder) {
  Write_Ini_Bool("PakNGo", "Current Folder", true);
  std::string drawing;
  ASSERT_TRUE(ExtractArchive(path("out/pack.kpk"), drawing));
  EXPECT_EQ(drawing, path("out/a.kvd"));
  EXPECT_EQ(readFile("out/a.kvd"), readFile("src/a.kvd"));
  EXPECT_EQ(readFile("out/b.bmp"), "bitmap");
  EXPECT_EQ(readFile("out/c.pen"), readFile("src/c.pen"));

  Write_Ini_Bool("PakNGo", "Current Folder", false);
  Write_Ini_Bool("PakNGo", "To Sub-Folder", true);
  ASSERT_TRUE(ExtractArchive(path("out/pack.kpk"), drawing));
  EXPECT_EQ(readFile("out/pack/c.pen"), readFile("src/c.pen"));
  EXPECT_TRUE(WriteArchive({}, path("out/none.kpk")) == ArchiveStatus::Ok);
  EXPECT_FALSE(platform::FileExists(path("out/none.kpk")));
}

TEST_F(ArchiveTest, ExistingTargetsAreBackedUpOrKeptNeverLost) {
  Write_Ini_Bool("PakNGo", "Current Folder", true);
  writeFile("out/b.bmp", "old bitmap");
  writeFile("out/c.pen", "old pens");
  Write_Ini_Bool("PakNGo", "Backup Bitmaps", true);
  std::string drawing;
  ASSERT_TRUE(ExtractArchive(path("out/pack.kpk"), drawing));
  EXPECT_EQ(readFile("out/Backup of b.bmp"), "old bitmap");
  EXPECT_EQ(readFile("out/b.bmp"), "bitmap");
  EXPECT_EQ(readFile("out/c.pen"), "old pens");  // its own switch is off: kept
  ASSERT_TRUE(ExtractArchive(path("out/pack.kpk"), drawing));
  EXPECT_EQ(readFile("out/Backup (2) of b.bmp"), "bitmap");
}

TEST_F(ArchiveTest, AnOpenDrawingStopsTheUnpacking) {
  Write_Ini_Bool("PakNGo", "Current Folder", true);
  windows.names = {path("out/b.bmp")};
  std::string drawing;
  ArchiveStatus status;
  EXPECT_FALSE(ExtractArchive(path("out/pack.kpk"), drawing, &status));
  EXPECT_EQ(status, ArchiveStatus::OpenDrawing);
  EXPECT_EQ(drawing, path("out/b.bmp"));
  EXPECT_FALSE(platform::FileExists(path("out/b.bmp")));
}

TEST_F(ArchiveTest, NamesLeavingTheDestinationAndDamagedFieldsAreRefused) {
  const struct {
    std::string name;
    int32_t mode;
  } refused[] = {{"\\x\\..\\..\\evil.kvd", 2}, {"..", 0}, {"\\x\\a/../../evil", 0}, {"\\x\\y\\..", 1}};
  for (const auto& r : refused) EXPECT_EQ(ArchiveTargetName(path("out/p.kpk"), r.name, r.mode), "") << r.name;
  EXPECT_EQ(ArchiveTargetName(path("out/p.kpk"), "\\x\\y\\f.kvd", 0), path("out/f.kvd"));

  // An entry whose name climbs out is refused before anything is written.
  auto archive = [](int32_t count, const std::string& name, int32_t size) {
    std::string a;
    a.append(reinterpret_cast<const char*>(&count), 4);
    const int32_t len = static_cast<int32_t>(name.size());
    a.append(reinterpret_cast<const char*>(&len), 4);
    a += name;
    a.append(reinterpret_cast<const char*>(&size), 4);
    return a;
  };
  Write_Ini_Bool("PakNGo", "Current Folder", true);
  const struct {
    std::string bytes;
    ArchiveStatus status;
  } cases[] = {
      {archive(1, "\\q\\..\\evil.txt", 3), ArchiveStatus::RefusedName},
      {archive(-1, "\\q\\f.txt", 3), ArchiveStatus::Damaged},
      {archive(1, "\\q\\f.txt", -3), ArchiveStatus::Damaged},
      {archive(1, "\\q\\f.txt", 3), ArchiveStatus::Damaged},  // no stream
      {archive(2000000, "\\q\\f.txt", 3), ArchiveStatus::Damaged},
      {std::string("\x01\0\0\0\xff\xff\xff\x7f", 8), ArchiveStatus::Damaged},
  };
  for (const auto& c : cases) {
    writeFile("out/bad.kpk", c.bytes);
    std::string drawing;
    ArchiveStatus status = ArchiveStatus::Ok;
    EXPECT_FALSE(ExtractArchive(path("out/bad.kpk"), drawing, &status));
    EXPECT_EQ(status, c.status);
  }
  EXPECT_FALSE(platform::FileExists(path("evil.txt")));
  EXPECT_FALSE(platform::FileExists(path("out/f.txt")));
}

}  // namespace
}  // namespace krvn::test
