#include "core/text_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "core/number_format.h"
#include "core/numbers.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class TextFilesTest : public test::KrvnTest {
 protected:
  // A program-form path below the temporary program folder.
  std::string P(const std::string& relative) const { return programDir() + relative; }

  void TearDown() override {
    f_close(f);
    KrvnTest::TearDown();
  }

  TFileCtlRec f;
};

TEST_F(TextFilesTest, TextWordsThenAWordThatIsNoIntegerSticksUntilClose) {
  writeFile("seq.txt", "12 3.5\r\nabc");
  ASSERT_EQ(f_open(f, P("seq.txt"), 1, 0), 0);
  EXPECT_EQ(f.mode, 0);
  EXPECT_EQ(f.recLen, 1);
  int32_t i = -1;
  double r = -1;
  EXPECT_EQ(f_rdint(f, i), 0);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(f_rdreal(f, r), 0);
  EXPECT_DOUBLE_EQ(r, 3.5);
  EXPECT_EQ(f_rdint(f, i), kFileNoInteger);
  EXPECT_EQ(i, 0);
  // From now on every read answers the same status and reads nothing.
  std::string s = "unchanged";
  EXPECT_EQ(f_rdreal(f, r), kFileNoInteger);
  EXPECT_EQ(f_rdstrn(f, s, 255, 0), kFileNoInteger);
  EXPECT_EQ(s, "unchanged");
  EXPECT_EQ(f_rdln(f), kFileNoInteger);
  EXPECT_EQ(f_seek(f, 0), kFileNoInteger);
  EXPECT_TRUE(f_eof(f));
  EXPECT_EQ(f_close(f), 0);
  EXPECT_EQ(f.handle, -1);
}

TEST_F(TextFilesTest, TextWordErrors) {
  writeFile("w.txt", "x1 " + std::string(81, '1') + " 1.5e");
  ASSERT_EQ(f_open(f, P("w.txt"), 1, 0), 0);
  int32_t i = -1;
  EXPECT_EQ(f_rdint(f, i), 0);  // the first character only chooses the base
  EXPECT_EQ(i, 1);
  EXPECT_EQ(f_rdint(f, i), kFileNoInteger);  // longer than 80 characters
  f_close(f);

  writeFile("r.txt", "  \t1,25\n\n1.5e");
  ASSERT_EQ(f_open(f, P("r.txt"), 1, 0), 0);
  double r = 0;
  EXPECT_EQ(f_rdreal(f, r), 0);
  EXPECT_DOUBLE_EQ(r, 1.25);
  EXPECT_EQ(f_rdreal(f, r), kFileNoReal);
  EXPECT_EQ(r, 0);
  f_close(f);

  // Only blanks up to the end: the end of the file, not a bad number.
  writeFile("b.txt", "7 \r\n  ");
  ASSERT_EQ(f_open(f, P("b.txt"), 1, 0), 0);
  EXPECT_EQ(f_rdint(f, i), 0);
  EXPECT_EQ(f_rdint(f, i), kFileEnd);
}

TEST_F(TextFilesTest, LinesEndWithCrLfLfOrCrAndTheLastNeedsNone) {
  writeFile("l.txt", "one\r\ntwo\nthree\rabcdef\r\nlast");
  ASSERT_EQ(f_open(f, P("l.txt"), 1, 0), 0);
  std::string s;
  for (const char* want : {"one", "two", "three"}) {
    EXPECT_EQ(f_rdstrln(f, s, 255, 0), 0);
    EXPECT_EQ(s, want);
  }
  EXPECT_EQ(f_rdstrln(f, s, 3, 0), 0);  // the rest of the line is dropped
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(f_rdstrn(f, s, 255, 0), kFileEnd);
  EXPECT_EQ(s, "last");
}

TEST_F(TextFilesTest, CtrlZEndsTextFilesButIsAnOrdinaryByteInRecordFiles) {
  writeFile("z.txt", std::string("ab\x1A" "cd\r\n", 7));
  ASSERT_EQ(f_open(f, P("z.txt"), 1, 0), 0);
  std::string s;
  EXPECT_EQ(f_rdstrn(f, s, 255, 0), kFileEnd);
  EXPECT_EQ(s, "ab");
  f_close(f);

  // A word that the mark ends is read; the mark still ends the file.
  writeFile("n.txt", std::string("12\x1A" "34", 5));
  ASSERT_EQ(f_open(f, P("n.txt"), 1, 0), 0);
  int32_t i = 0;
  EXPECT_EQ(f_rdint(f, i), 0);
  EXPECT_EQ(i, 12);
  EXPECT_TRUE(f_eof(f));
  EXPECT_EQ(f_rdint(f, i), kFileEnd);
  f_close(f);

  ASSERT_EQ(f_open(f, P("z.txt"), 0, 0), 0);
  std::string got;
  char c = 0;
  while (f_rdchar(f, c) == 0) got += c;
  EXPECT_EQ(got, std::string("ab\x1A" "cd\r\n", 7));
}

TEST_F(TextFilesTest, OpenCleansTheNameAndMapsLegacySupportFiles) {
  writeFile("sup/KRVNWIN.LIN", "lines\r\n");
  std::string s;
  ASSERT_EQ(f_open(f, P("sup\\krvn.lin"), 1, 0), 0);
  EXPECT_EQ(f_rdstrn(f, s, 255, 0), 0);
  EXPECT_EQ(s, "lines");
  f_close(f);
  // Without the mapping the old name is looked for as it is.
  EXPECT_EQ(f_openfile(f, P("sup\\krvn.lin"), 1, 0, false), platform::kErrFileNotFound);
  EXPECT_EQ(f.handle, -1);
  // Only the whole name is mapped.
  EXPECT_EQ(f_open(f, P("sup\\krvn.lint"), 1, 0), platform::kErrFileNotFound);

  writeFile("sup/data.txt", "d");
  ASSERT_EQ(f_open(f, P("sup\\da?t*a<>|\".txt"), 1, 0), 0);
  EXPECT_EQ(f_rdstrn(f, s, 255, 0), kFileEnd);
  EXPECT_EQ(s, "d");
}

TEST_F(TextFilesTest, TextFilesAreWrittenOnlyThroughCreate) {
  writeFile("w.txt", "keep");
  EXPECT_EQ(f_open(f, P("w.txt"), 1, 1), kFileTextWrite);
  EXPECT_EQ(f.status, kFileTextWrite);
  EXPECT_EQ(f.handle, -1);
  EXPECT_EQ(f_wrchar(f, 'X'), kFileTextWrite);
  EXPECT_EQ(readFile("w.txt"), "keep");

  // A record file opened for writing overwrites in place.
  ASSERT_EQ(f_open(f, P("w.txt"), 0, 1), 0);
  EXPECT_EQ(f_wrchar(f, 'K'), 0);
  f_close(f);
  EXPECT_EQ(readFile("w.txt"), "Keep");

  ASSERT_EQ(f_create(f, P("w.txt"), 1), 0);
  EXPECT_EQ(f.mode, 1);
  EXPECT_EQ(f_wrstrln(f, "new", 10), 0);
  f_close(f);
  EXPECT_EQ(readFile("w.txt"), "new\r\n");
}

TEST_F(TextFilesTest, EofLooksAheadWithoutConsuming) {
  writeFile("e.txt", "x");
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(f_open(f, P("e.txt"), 0, mode), 0);
    EXPECT_FALSE(f_eof(f));
    EXPECT_FALSE(f_eof(f));
    char c = 0;
    EXPECT_EQ(f_rdchar(f, c), 0);
    EXPECT_EQ(c, 'x');
    EXPECT_TRUE(f_eof(f));
    EXPECT_TRUE(f_eof(f));
    EXPECT_EQ(f_rdchar(f, c), kFileEnd);
    f_close(f);
  }
}

TEST_F(TextFilesTest, BooleansInText) {
  ASSERT_EQ(f_create(f, P("b.txt"), 1), 0);
  f_wrbool(f, true);
  f_wrchar(f, ' ');
  f_wrbool(f, false);
  EXPECT_EQ(f_wrln(f), 0);
  f_close(f);
  EXPECT_EQ(readFile("b.txt"), "1 0\r\n");

  writeFile("b.txt", "3 2 -1 yes");
  ASSERT_EQ(f_open(f, P("b.txt"), 1, 0), 0);
  bool b = false;
  EXPECT_EQ(f_rdbool(f, b), 0);
  EXPECT_TRUE(b);
  EXPECT_EQ(f_rdbool(f, b), 0);
  EXPECT_FALSE(b);
  EXPECT_EQ(f_rdbool(f, b), 0);
  EXPECT_TRUE(b);
  EXPECT_EQ(f_rdbool(f, b), kFileNoInteger);
}

TEST_F(TextFilesTest, TextNumbersAndStringsAreWrittenWithADotWhateverTheSeparator) {
  SetSystemDecimalSeparator(',');
  ASSERT_EQ(f_create(f, P("t.txt"), 1), 0);
  f_wrint(f, -12);
  f_wrchar(f, ' ');
  f_wrreal(f, 3.5);
  f_wrchar(f, ' ');
  f_wrreal(f, 1.0 / 3.0);
  f_wrchar(f, ' ');
  f_wrsingle(f, 2.5f);
  f_wrchar(f, ' ');
  f_wrint16(f, -7);
  f_wrln(f);
  f_wrstrn(f, "a\x1E" "b", 10);  // character 30 is a line end; no padding in text
  EXPECT_EQ(f_wrstrln(f, "pad", 1), 0);
  f_close(f);
  SetSystemDecimalSeparator('.');
  EXPECT_EQ(readFile("t.txt"), "-12 3.5 0.333333333333333 2.50 -7\r\na\r\nbpad\r\n");

  ASSERT_EQ(f_open(f, P("t.txt"), 1, 0), 0);
  int32_t i = 0;
  double r = 0;
  float sg = 0;
  int16_t i16 = 0;
  f_rdint(f, i);
  f_rdreal(f, r);
  f_rdreal(f, r);
  f_rdsingle(f, sg);
  EXPECT_EQ(f_rdint16(f, i16), 0);
  EXPECT_EQ(i, -12);
  EXPECT_DOUBLE_EQ(r, 0.333333333333333);
  EXPECT_EQ(sg, 2.5f);
  EXPECT_EQ(i16, -7);
}

TEST_F(TextFilesTest, RecordFileRoundTripOfEveryValue) {
  ASSERT_EQ(f_create(f, P("r.bin"), 0), 0);
  EXPECT_EQ(f.mode, 2);
  f_wrint(f, -2);
  f_wrint16(f, 0x1234);
  f_wrreal(f, 1.5);
  f_wrsingle(f, 2.0f);
  f_wrbool(f, true);
  f_wrchar(f, 'Z');
  f_wrint(f, 30);                // no line-end translation of record bytes
  f_wrstrn(f, "ab", 4);          // padded with zeros
  f_wrstrn(f, "toolong", 3);     // cut to the field, length byte included
  EXPECT_EQ(f_wrln(f), 0);
  f_close(f);
  const std::string golden(
      "\xFE\xFF\xFF\xFF"
      "\x34\x12"
      "\x00\x00\x00\x00\x00\x00\xF8\x3F"
      "\x00\x00\x00\x40"
      "\x01"
      "Z"
      "\x1E\x00\x00\x00"
      "\x02" "ab\x00\x00"
      "\x03" "too"
      "\r\n",
      35);
  EXPECT_EQ(readFile("r.bin"), golden);

  ASSERT_EQ(f_open(f, P("r.bin"), 0, 0), 0);
  int32_t i = 0;
  int16_t i16 = 0;
  double r = 0;
  float sg = 0;
  bool b = false;
  char c = 0;
  uint8_t byte = 0;
  std::string s1, s2;
  EXPECT_EQ(f_rdint(f, i), 0);
  EXPECT_EQ(f_rdint16(f, i16), 0);
  EXPECT_EQ(f_rdreal(f, r), 0);
  EXPECT_EQ(f_rdsingle(f, sg), 0);
  EXPECT_EQ(f_rdbool(f, b), 0);
  EXPECT_EQ(f_rdchar(f, c), 0);
  EXPECT_EQ(f_rdbyte(f, byte), 0);
  f_rdbyte(f, byte);
  f_rdbyte(f, byte);
  f_rdbyte(f, byte);
  EXPECT_EQ(f_rdstrn(f, s1, 255, 4), 0);
  EXPECT_EQ(f_rdstrn(f, s2, 255, 3), 0);
  EXPECT_EQ(f_rdln(f), 0);
  EXPECT_TRUE(f_eof(f));
  EXPECT_EQ(i, -2);
  EXPECT_EQ(i16, 0x1234);
  EXPECT_EQ(r, 1.5);
  EXPECT_EQ(sg, 2.0f);
  EXPECT_TRUE(b);
  EXPECT_EQ(c, 'Z');
  EXPECT_EQ(s1, "ab");
  EXPECT_EQ(s2, "too");
}

TEST_F(TextFilesTest, DamagedStringLengthByteNeverReachesBeyondTheField) {
  writeFile("d.bin", std::string("\xC8" "abcd" "\x03" "xyz" "\x05" "ab", 12));
  ASSERT_EQ(f_open(f, P("d.bin"), 0, 0), 0);
  std::string s;
  EXPECT_EQ(f_rdstrn(f, s, 255, 4), 0);
  EXPECT_EQ(s, "abcd");
  EXPECT_EQ(f_rdstrn(f, s, 255, 3), 0);  // the next field is where it belongs
  EXPECT_EQ(s, "xyz");
  // A field cut short by the end of the file gives what it holds.
  EXPECT_EQ(f_rdstrn(f, s, 255, 4), kFileEnd);
  EXPECT_EQ(s, "ab");
  f_close(f);

  // The destination's maximum bounds it too.
  ASSERT_EQ(f_open(f, P("d.bin"), 0, 0), 0);
  EXPECT_EQ(f_rdstrn(f, s, 2, 4), 0);
  EXPECT_EQ(s, "ab");
  EXPECT_EQ(f_rdstrn(f, s, 255, 3), 0);
  EXPECT_EQ(s, "xyz");
}

TEST_F(TextFilesTest, ShortRecordsAndDamagedBufferFieldsDoNotOverRead) {
  writeFile("s.bin", std::string("\x01\x02", 2));
  ASSERT_EQ(f_open(f, P("s.bin"), 0, 0), 0);
  int32_t i = 7;
  EXPECT_EQ(f_rdint(f, i), kFileEnd);
  EXPECT_EQ(i, 0);
  f_close(f);

  writeFile("big.bin", std::string(300, 'q'));
  ASSERT_EQ(f_open(f, P("big.bin"), 0, 0), 0);
  char c = 0;
  EXPECT_EQ(f_rdchar(f, c), 0);
  f.bufPos = 120;  // as a macro might leave its record
  f.bufLeft = 100;
  int n = 1;
  while (f_rdchar(f, c) == 0) {
    EXPECT_EQ(c, 'q');
    ++n;
  }
  EXPECT_LE(n, 300);
}

TEST_F(TextFilesTest, SeekByRecordLength) {
  writeFile("k.bin", "0123456789");
  ASSERT_EQ(f_open(f, P("k.bin"), 0, 0), 0);
  char c = 0;
  EXPECT_EQ(f_setrec(f, 5), 0);
  EXPECT_EQ(f_seek(f, 1), 0);
  EXPECT_EQ(f_rdchar(f, c), 0);
  EXPECT_EQ(c, '5');
  EXPECT_FALSE(f_eof(f));  // reads '6' ahead
  EXPECT_EQ(f_seek(f, 0), 0);
  EXPECT_EQ(f_rdchar(f, c), 0);
  EXPECT_EQ(c, '0');
  f_close(f);

  ASSERT_EQ(f_open(f, P("k.bin"), 0, 2), 0);
  f_setrec(f, 2);
  f_seek(f, 3);
  EXPECT_EQ(f_wrchar(f, 'X'), 0);
  EXPECT_EQ(f_rdchar(f, c), 0);
  EXPECT_EQ(c, '7');
  f_close(f);
  EXPECT_EQ(readFile("k.bin"), "012345X789");
}

TEST_F(TextFilesTest, OpenErrorsAndStatusThatStays) {
  struct Case {
    std::string name;
    int32_t want;
  };
  const Case cases[] = {{"missing.txt", platform::kErrFileNotFound},
                        {"nodir\\x.txt", platform::kErrPathNotFound}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(f_open(f, P(k.name), 1, 0), k.want);
    EXPECT_EQ(f.handle, -1);
    int32_t i = 0;
    EXPECT_EQ(f_rdint(f, i), k.want);
    EXPECT_EQ(f_wrint(f, 1), k.want);
    EXPECT_TRUE(f_eof(f));
    EXPECT_EQ(f_close(f), k.want);  // nothing was open: the status stays
  }
  EXPECT_EQ(f_create(f, P("nodir\\x.bin"), 0), platform::kErrPathNotFound);
  writeFile("folder/x", "");
  EXPECT_EQ(f_open(f, P("folder"), 0, 0), platform::kErrAccessDenied);
  EXPECT_EQ(f.handle, -1);

  // A failed read stops later writes; closing clears the status.
  writeFile("e.bin", "ab");
  ASSERT_EQ(f_open(f, P("e.bin"), 0, 2), 0);
  int32_t i = 0;
  EXPECT_EQ(f_rdint(f, i), kFileEnd);
  EXPECT_EQ(f_wrchar(f, 'Z'), kFileEnd);
  EXPECT_EQ(f_setrec(f, 9), kFileEnd);
  EXPECT_EQ(f.recLen, 1);
  EXPECT_EQ(f_close(f), 0);
  EXPECT_EQ(readFile("e.bin"), "ab");
}

TEST_F(TextFilesTest, FileSystemOperations) {
  writeFile("a.txt", "hello");
  writeFile("b.txt", "old");
  EXPECT_TRUE(f_exists(P("A.TXT")));
  EXPECT_FALSE(f_exists(P("none.txt")));
  EXPECT_EQ(f_size(P("a.txt")), 5);
  EXPECT_EQ(f_size(P("none.txt")), 0);

  EXPECT_EQ(f_copy(P("a.txt"), P("b.txt")), 0);
  EXPECT_EQ(readFile("b.txt"), "hello");
  EXPECT_EQ(f_copy(P("none.txt"), P("c.txt")), platform::kErrFileNotFound);
  EXPECT_FALSE(f_exists(P("c.txt")));

  // Renaming never replaces another file.
  EXPECT_EQ(f_rename(P("a.txt"), P("b.txt")), platform::kErrAlreadyExists);
  EXPECT_TRUE(f_exists(P("a.txt")));
  EXPECT_EQ(f_rename(P("a.txt"), P("c.txt")), 0);
  EXPECT_FALSE(f_exists(P("a.txt")));
  EXPECT_EQ(readFile("c.txt"), "hello");
  EXPECT_EQ(f_rename(P("a.txt"), P("d.txt")), platform::kErrFileNotFound);

  EXPECT_EQ(f_delete(P("c.txt")), 0);
  EXPECT_EQ(f_delete(P("c.txt")), platform::kErrFileNotFound);
  EXPECT_EQ(f_delete(P("nodir\\c.txt")), platform::kErrPathNotFound);
}

TEST_F(TextFilesTest, DirectoryListing) {
  writeFile("list/a.txt", "");
  writeFile("list/B.TXT", "");
  writeFile("list/c.dat", "");
  writeFile("list/r.txt", "");
  writeFile("list/Sub.Txt/inner", "");
  ASSERT_EQ(::chmod(nativePath("list/r.txt").c_str(), 0444), 0);

  std::string req;
  const std::string pattern = P("LIST\\*.txt");
  f_dirinit(pattern, 0x1237, req);
  ASSERT_EQ(req.size(), pattern.size() + 4);
  EXPECT_EQ(req[0], 0);
  EXPECT_EQ(req[1], 0x12);
  EXPECT_EQ(req[2], 0x37);
  EXPECT_EQ(req.substr(3, pattern.size()), pattern);
  EXPECT_EQ(req.back(), 0);

  std::vector<std::pair<std::string, int32_t>> got;
  std::string name;
  int32_t attr = 0;
  while (f_dirnext(name, attr, req)) got.emplace_back(name, attr);
  EXPECT_EQ(req[0], 1);
  const std::vector<std::pair<std::string, int32_t>> want{
      {"a.txt", 0x20}, {"B.TXT", 0x20}, {"r.txt", 0x21}, {"Sub.Txt", 0x10}};
  EXPECT_EQ(got, want);
  EXPECT_FALSE(f_dirnext(name, attr, req));  // the search is closed

  f_dirinit(P("list\\?.DAT"), 0, req);
  ASSERT_TRUE(f_dirnext(name, attr, req));
  EXPECT_EQ(name, "c.dat");
  EXPECT_FALSE(f_dirnext(name, attr, req));

  f_dirinit(P("nodir\\*.*"), 0, req);
  EXPECT_FALSE(f_dirnext(name, attr, req));
}

TEST_F(TextFilesTest, CreateWriteAsksBeforeReplacing) {
  int fd = -1;
  ASSERT_TRUE(f_createwrite(P("out.txt"), fd));
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::write(fd, "abc", 3), 3);
  ::close(fd);
  EXPECT_EQ(readFile("out.txt"), "abc");
  EXPECT_TRUE(dialogs.empty());

  // The user declines: the file stays as it is.
  EXPECT_FALSE(f_createwrite(P("out.txt"), fd));
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(readFile("out.txt"), "abc");

  dialogAnswers.push_back(platform::kMrYes);
  ASSERT_TRUE(f_createwrite(P("out.txt"), fd));
  ::close(fd);
  EXPECT_EQ(readFile("out.txt"), "");
}

}  // namespace
}  // namespace krvn
