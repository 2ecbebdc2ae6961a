#include "core/ini_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/global_state.h"
#include "core/number_format.h"
#include "core/numbers.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace krvn {
namespace {

// INI files anywhere on disk; the program folder plays no part here.
class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobalState();
    std::string tmpl = (fs::temp_directory_path() / "krvnini-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    ResetGlobalState();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Program-form name of a file in the temporary folder.
  std::string name(const std::string& file) const {
    return platform::FromNativePath((fs::path(dir_) / file).string());
  }
  void put(const std::string& file, const std::string& bytes) const {
    std::ofstream o(fs::path(dir_) / file, std::ios::binary | std::ios::trunc);
    o << bytes;
  }
  std::string get(const std::string& file) const {
    std::ifstream in(fs::path(dir_) / file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::string dir_;
};

TEST_F(IniFileTest, ChangesKeepCommentsUnknownKeysAndOrder) {
  put("a.ini",
      "; top comment\n"
      "loose line\n"
      "[General]\n"
      "; about logging\n"
      "Logging=1\n"
      "Unknown Key = kept as is  \n"
      "\n"
      "[Paths]\n"
      "PATH_DRAWING=DRAWINGS\\\n"
      "\n");
  TKVIniFile ini(name("a.ini"));
  ini.WriteString("General", "Logging", "0");       // existing key: its line only
  ini.WriteString("General", "New", "v");           // after the last line of the section
  ini.WriteString("Extra", "K", "x");               // new section at the end
  EXPECT_EQ(get("a.ini"),
            "; top comment\r\n"
            "loose line\r\n"
            "[General]\r\n"
            "; about logging\r\n"
            "Logging=0\r\n"
            "Unknown Key = kept as is  \r\n"
            "New=v\r\n"
            "\r\n"
            "[Paths]\r\n"
            "PATH_DRAWING=DRAWINGS\\\r\n"
            "\r\n"
            "[Extra]\r\n"
            "K=x\r\n");
  EXPECT_EQ(ini.ReadString("General", "Unknown Key", "-"), "kept as is");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"General", "Paths", "Extra"}));
  EXPECT_EQ(ini.ReadSection("general"), (std::vector<std::string>{"Logging", "Unknown Key", "New"}));
}

TEST_F(IniFileTest, NamesIgnoreCaseAndGeneralIsAnOrdinarySection) {
  put("b.ini",
      "Orphan=before any section\r\n"
      "[general]\r\n"
      "LogGing=1\r\n"
      "[\xC4rger]\r\n"  // Windows-1252 capital A umlaut
      "\xE9t\xE9=summer\r\n");
  TKVIniFile ini(name("b.ini"));
  EXPECT_EQ(ini.ReadString("GENERAL", "logging", "-"), "1");
  EXPECT_EQ(ini.ReadString("\xE4RGER", "\xC9T\xC9", "-"), "summer");
  // Keys before the first section belong to no section, not to "General".
  EXPECT_FALSE(ini.ValueExists("General", "Orphan"));
  EXPECT_TRUE(ini.SectionExists("GeNeRaL"));

  ini.WriteString("GENERAL", "LOGGING", "2");
  EXPECT_NE(get("b.ini").find("[general]\r\nLogGing=2\r\n"), std::string::npos);
}

TEST_F(IniFileTest, ValuesAreTakenAfterTheFirstEqualsSign) {
  put("c.ini",
      "[S]\n"
      "  Key  =  a=b ; not a comment\t \n"
      "Quoted=\"x\"\n"
      "Empty=\n"
      "; Commented=1\n"
      "NoEquals\n"
      "Dup=first\n"
      "[s]\n"
      "Dup=second\n"
      "Later=in the second block\n");
  TKVIniFile ini(name("c.ini"));
  EXPECT_EQ(ini.ReadString("S", "Key", "-"), "a=b ; not a comment");
  EXPECT_EQ(ini.ReadString("S", "Quoted", "-"), "\"x\"");
  EXPECT_EQ(ini.ReadString("S", "Empty", "-"), "");
  EXPECT_EQ(ini.ReadString("S", "Missing", "-"), "-");
  EXPECT_FALSE(ini.ValueExists("S", "; Commented"));
  EXPECT_FALSE(ini.ValueExists("S", "NoEquals"));
  EXPECT_EQ(ini.ReadString("S", "Dup", "-"), "first");
  EXPECT_EQ(ini.ReadString("S", "Later", "-"), "in the second block");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"S"}));
}

TEST_F(IniFileTest, IntegersAndNumericBooleans) {
  struct Case {
    const char* text;
    int32_t expected;  // 99 = the default
  };
  const Case cases[] = {
      {"16", 16},          {"0x10", 16},        {"0X1f", 31},      {"$1F", 31},
      {"-$10", -16},       {"$FFFFFFFF", -1},   {"$100000000", 99}, {"12abc", 99},
      {"", 99},            {"0x", 99},          {"$", 99},          {"-", 99},
      {"2147483647", INT32_MAX}, {"2147483648", 99}, {"-2147483648", INT32_MIN},
      {"1.5", 99},         {"+7", 7},
  };
  put("d.ini", "[N]\r\n");
  TKVIniFile ini(name("d.ini"));
  for (const Case& c : cases) {
    ini.WriteString("N", "v", c.text);
    EXPECT_EQ(ini.ReadInteger("N", "v", 99), c.expected) << c.text;
  }
  EXPECT_EQ(ini.ReadInteger("N", "missing", 99), 99);

  ini.WriteInteger("N", "i", -42);
  EXPECT_EQ(ini.ReadString("N", "i", ""), "-42");
  ini.WriteString("N", "b", "2");
  EXPECT_TRUE(ini.ReadBool("N", "b", false));
  ini.WriteString("N", "b", "TRUE");
  EXPECT_FALSE(ini.ReadBool("N", "b", false));
  EXPECT_TRUE(ini.ReadBool("N", "b", true));
  ini.WriteBool("N", "b", false);
  EXPECT_EQ(ini.ReadString("N", "b", ""), "0");
}

TEST_F(IniFileTest, RealsReadBackExactlyWithTheSystemSeparator) {
  TKVIniFile ini(name("e.ini"));
  for (double v : {0.1, 1.0 / 3.0, -2.5e20, 1e-300, 123456.789, 0.0, 100.0}) {
    ini.WriteFloat("R", "x", v);
    EXPECT_EQ(ini.ReadFloat("R", "x", 7.0), v) << ini.ReadString("R", "x", "");
  }
  ini.WriteFloat("R", "x", 0.1);
  EXPECT_EQ(ini.ReadString("R", "x", ""), "0.1");
  EXPECT_EQ(ini.ReadFloat("R", "missing", 7.25), 7.25);
  ini.WriteString("R", "word", "abc");
  EXPECT_EQ(ini.ReadFloat("R", "word", 7.25), 7.25);

  SetSystemDecimalSeparator(',');
  ini.WriteFloat("R", "x", 2.5);
  EXPECT_EQ(ini.ReadString("R", "x", ""), "2,5");
  EXPECT_EQ(ini.ReadFloat("R", "x", 0), 2.5);
  ini.WriteString("R", "x", "2.5");
  EXPECT_EQ(ini.ReadFloat("R", "x", 0), 2.5);
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection) {
  put("f.ini",
      "[A]\r\n"
      "k=1\r\n"
      "; inside A\r\n"
      "other=2\r\n"
      "\r\n"
      "[B]\r\n"
      "k=3\r\n"
      "[a]\r\n"
      "K=4\r\n");
  TKVIniFile ini(name("f.ini"));
  ini.DeleteKey("a", "K");
  EXPECT_FALSE(ini.ValueExists("A", "k"));  // every copy of the key
  EXPECT_TRUE(ini.ValueExists("B", "k"));
  EXPECT_EQ(get("f.ini"), "[A]\r\n; inside A\r\nother=2\r\n\r\n[B]\r\nk=3\r\n[a]\r\n");

  ini.EraseSection("A");
  EXPECT_FALSE(ini.SectionExists("a"));
  EXPECT_EQ(get("f.ini"), "[B]\r\nk=3\r\n");

  // Nothing to remove: the file is not written, a missing one not created.
  TKVIniFile none(name("none.ini"));
  none.DeleteKey("A", "k");
  none.EraseSection("A");
  EXPECT_FALSE(fs::exists(fs::path(dir_) / "none.ini"));
  EXPECT_TRUE(none.ReadSections().empty());
}

TEST_F(IniFileTest, LineBreaksInAValueCannotAddKeys) {
  TKVIniFile ini(name("g.ini"));
  ini.WriteString("S", "a", "x\r\n[T]\r\nb=1");
  EXPECT_EQ(ini.ReadString("S", "a", "-"), "x");
  EXPECT_FALSE(ini.SectionExists("T"));
  EXPECT_EQ(get("g.ini"), "[S]\r\na=x\r\n");
}

TEST_F(IniFileTest, RefusedWriteThrowsWithTheFileName) {
  const std::string missingFolder = name("no such folder/x.ini");
  TKVIniFile ini(missingFolder);
  EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
  try {
    ini.WriteString("S", "k", "v");
    FAIL() << "no exception";
  } catch (const EIniFileError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + missingFolder);
  }
}

// An object reads its file once; a write goes to the file at once and is
// made on the file as it is then, so that neither object's change is lost.
TEST_F(IniFileTest, WritesReachTheFileAndOtherObjectsWithoutLosingTheirChanges) {
  put("h.ini", "; kept\r\n[S]\r\na=1\r\nb=2\r\n");
  TKVIniFile first(name("h.ini"));
  EXPECT_EQ(first.ReadString("S", "a", "-"), "1");  // read now
  TKVIniFile second(name("h.ini"));
  second.WriteString("S", "b", "two");
  EXPECT_EQ(TKVIniFile(name("h.ini")).ReadString("s", "B", "-"), "two");  // a later object sees it
  first.WriteString("S", "a", "one");
  EXPECT_EQ(get("h.ini"), "; kept\r\n[S]\r\na=one\r\nb=two\r\n");
  // The writer answers from what it wrote, the other change included.
  EXPECT_EQ(first.ReadString("S", "b", "-"), "two");
  EXPECT_EQ(first.ReadSection("S"), (std::vector<std::string>{"a", "b"}));
  first.DeleteKey("S", "b");
  EXPECT_FALSE(first.ValueExists("S", "b"));
  EXPECT_EQ(get("h.ini"), "; kept\r\n[S]\r\na=one\r\n");
  // A copy reads the file afresh.
  const TKVIniFile copy = first;
  EXPECT_EQ(copy.ReadString("S", "a", "-"), "one");
}

// Values are written as given: a real in a fixed-width field keeps the
// blank that stands for its sign. Readers still get the value trimmed.
TEST_F(IniFileTest, ValuesAreWrittenVerbatim) {
  TKVIniFile ini(name("tin.ini"));
  ini.WriteString("TIN", "DivSize", " 1.15200000000000E+0003");
  ini.WriteString("TIN", "Pad", "  x  ");
  ini.WriteString(" TIN ", " Pad ", "\ty\r\nEvil=1");
  EXPECT_EQ(get("tin.ini"), "[TIN]\r\nDivSize= 1.15200000000000E+0003\r\nPad=\ty\r\n");
  EXPECT_EQ(TKVIniFile(name("tin.ini")).ReadString("tin", "divsize", "-"), "1.15200000000000E+0003");
  EXPECT_DOUBLE_EQ(TKVIniFile(name("tin.ini")).ReadFloat("TIN", "DivSize", 0), 1152.0);
}

// Each file is parsed once for the process; a change made by another object,
// or by another program between two readings, is seen all the same, even one
// that keeps the file's size and comes within the same tick of its clock.
TEST_F(IniFileTest, ChangesBySomeoneElseAreSeenAtTheNextReading) {
  put("s.ini", "[S]\r\nk=1\r\n");
  const TKVIniFile reader(name("s.ini"));
  EXPECT_EQ(reader.ReadString("S", "k", "-"), "1");
  EXPECT_EQ(TKVIniFile(name("s.ini")).ReadString("S", "k", "-"), "1");

  put("s.ini", "[S]\r\nk=2\r\n");  // in place, same size
  EXPECT_EQ(TKVIniFile(name("s.ini")).ReadString("S", "k", "-"), "2");
  // Replaced by another file, as editors save.
  {
    std::ofstream o(fs::path(dir_) / "t.ini", std::ios::binary);
    o << "[S]\r\nk=3\r\nm=4\r\n";
  }
  fs::rename(fs::path(dir_) / "t.ini", fs::path(dir_) / "s.ini");
  EXPECT_EQ(TKVIniFile(name("s.ini")).ReadString("s", "M", "-"), "4");
  fs::remove(fs::path(dir_) / "s.ini");
  EXPECT_FALSE(TKVIniFile(name("s.ini")).SectionExists("S"));
  put("S.INI", "[S]\r\nk=5\r\n");  // reappears under another case
  EXPECT_EQ(TKVIniFile(name("s.ini")).ReadString("S", "k", "-"), "5");

  // Two writers of the process: an object that has read already sees the
  // other's change at its next question.
  TKVIniFile writer(name("s.ini"));
  writer.WriteString("S", "k", "6");
  EXPECT_EQ(reader.ReadString("S", "k", "-"), "6");
  TKVIniFile(name("s.ini")).WriteString("S", "k", "7");
  EXPECT_EQ(writer.ReadString("S", "k", "-"), "7");
  EXPECT_EQ(get("S.INI"), "[S]\r\nk=7\r\n");
}

TEST_F(IniFileTest, UnreadableFileReadsEmptyAndIsNeverReplaced) {
  // Over the size bound: every key reads as missing, and a write must not
  // replace the file by the one key.
  {
    std::ofstream o(fs::path(dir_) / "big.ini", std::ios::binary);
    o << "[S]\r\nk=1\r\n";
    o << std::string(static_cast<size_t>(TKVIniFile::kMaxFileBytes), ';');
  }
  const auto size = fs::file_size(fs::path(dir_) / "big.ini");
  TKVIniFile big(name("big.ini"));
  EXPECT_EQ(big.ReadString("S", "k", "def"), "def");
  EXPECT_FALSE(big.SectionExists("S"));
  EXPECT_THROW(big.WriteString("S", "k", "2"), EIniFileError);
  EXPECT_EQ(fs::file_size(fs::path(dir_) / "big.ini"), size);

  // A folder in place of the file.
  fs::create_directory(fs::path(dir_) / "dir.ini");
  TKVIniFile dir(name("dir.ini"));
  EXPECT_EQ(dir.ReadInteger("S", "k", 5), 5);
  EXPECT_THROW(dir.WriteInteger("S", "k", 1), EIniFileError);
}

}  // namespace
}  // namespace krvn
