// The built-in families run the way a compiled macro meets them: a small
// image assembled, run through the machine on a drawing, and the image's
// variables, the files written and the drawing checked afterwards. Errors
// end the macro with their number on the error line and leave the
// variable as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "core/dimension_settings.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/text_files.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/iteration_modes.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "geometry/matrix.h"
#include "database/symbol_table.h"
#include "macro/builtins/entity_explode.h"
#include "macro/builtins/macro_builtins.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/record_transfers.h"
#include "macro/macro_drawing_test.h"
#include "text/dimensions/dim_entity.h"

namespace krvn::test {
namespace {

// Where the cases keep their variables in the image.
constexpr int32_t kStrA = 0x800;
constexpr int32_t kStrB = 0x900;
constexpr int32_t kOut = 0xA00;
constexpr int32_t kOut2 = 0xA40;
constexpr int32_t kPnt1 = 0xB00;
constexpr int32_t kPnt2 = 0xB20;
constexpr int32_t kPnt3 = 0xB40;
constexpr int32_t kPnt4 = 0xB60;
constexpr int32_t kMat = 0xC00;
constexpr int32_t kMat2 = 0xC80;
constexpr int32_t kEnt = 0x2000;
constexpr int32_t kEnt2 = 0x2400;
constexpr int32_t kMode = 0x3000;
constexpr int32_t kFile = 0x4000;
constexpr int32_t kFile2 = 0x4100;
constexpr int32_t kSearch = 0x4200;
constexpr int32_t kPts = 0x5000;

// The opcodes of the families, by name.
enum Op : int {
  kStrcat = 100, kStrlen = 101, kStrsub = 103, kStrDel = 104, kStrIns = 105, kStrassign = 106,
  kStrequal = 107, kStrpos = 108, kCvrllst = 113, kSqrt = 78, kLn = 82, kAtan2xy = 175, kOrder = 181,
  kFOpen = 150, kFCreate = 151, kFClose = 152, kFRdint = 153, kFRdstr = 155, kFWrstr = 160, kFErr = 163,
  kEntUpdate = 129, kEntAdd = 178, kEntMove = 182, kEntGet = 187, kEntFirst = 185, kEntNext = 186,
  kModeInit = 188, kModeLyr = 190, kIsnil = 199,
};

class MacroBuiltinFamiliesTest : public MacroDrawingTest {
 protected:
  void SetUp() override {
    MacroDrawingTest::SetUp();
    RegisterMacroBuiltins();
  }
  void TearDown() override {
    EvmCloseMacroFiles();
    MacroDrawingTest::TearDown();
  }
  static std::string ErrorText(int32_t n, int32_t line = 0) {
    std::string text = msg_get(n) + " " + std::to_string(line);
    if (text.size() > kEvmErrorWidth) text.resize(kEvmErrorWidth);
    return text;
  }
  // The image of the last run, while it is open.
  static std::string Str(int32_t address) {
    const uint8_t* m = EvmRegs.evm_memory;
    return std::string(reinterpret_cast<const char*>(m + address + 1), m[address]);
  }
  template <typename T>
  static T Value(int32_t address) {
    T v{};
    std::memcpy(&v, EvmRegs.evm_memory + address, sizeof v);
    return v;
  }
  static MacroAssembler& PushPoint(MacroAssembler& a, int32_t address, point p) {
    a.RealAt(address, static_cast<float>(p.x)).RealAt(address + 4, static_cast<float>(p.y));
    a.RealAt(address + 8, static_cast<float>(p.z));
    return a.PushA(address);
  }
  static point PointAt(int32_t address) {
    return point{Value<float>(address), Value<float>(address + 4), Value<float>(address + 8)};
  }
};

// ---- strings and numbers ----

struct StringCase {
  const char* what;
  std::function<void(MacroAssembler&)> code;
  std::string expected;  // the string at kStrA afterwards
  int32_t error;
};

TEST_F(MacroBuiltinFamiliesTest, StringResultsKeepToTheRoomOfTheirVariable) {
  const StringCase cases[] = {
      {"strcat cuts to the room", [](MacroAssembler& a) {
         a.StrAt(kStrA, "abc").StrAt(kStrB, "defg").PushStr(kStrA, 5).PushStr(kStrB).Op(kStrcat);
       }, "abcde", 0},
      {"strDel inside", [](MacroAssembler& a) {
         a.StrAt(kStrA, "abcdef").PushStr(kStrA).PushI(5).PushI(2).Op(kStrDel);
       }, "abcd", 0},
      {"strDel past the end", [](MacroAssembler& a) {
         a.StrAt(kStrA, "abcdef").PushStr(kStrA).PushI(6).PushI(2).Op(kStrDel);
       }, "abcdef", 1447},
      {"strIns into an empty string", [](MacroAssembler& a) {
         a.StrAt(kStrA, "").StrAt(kStrB, "x").PushStr(kStrA).PushStr(kStrB).PushI(1).Op(kStrIns);
       }, "", 1449},
      {"strIns beyond the room", [](MacroAssembler& a) {
         a.StrAt(kStrA, "abc").StrAt(kStrB, "xy").PushStr(kStrA, 5).PushStr(kStrB).PushI(2).Op(kStrIns);
       }, "abc", 1449},
      {"strIns within the room", [](MacroAssembler& a) {
         a.StrAt(kStrA, "abc").StrAt(kStrB, "xy").PushStr(kStrA, 6).PushStr(kStrB).PushI(2).Op(kStrIns);
       }, "axybc", 0},
      {"strassign beyond the room", [](MacroAssembler& a) {
         a.StrAt(kStrA, "old").StrAt(kStrB, "hello").PushStr(kStrA, 3).PushStr(kStrB).Op(kStrassign);
       }, "old", 1450},
      {"strsub count beyond the room", [](MacroAssembler& a) {
         a.StrAt(kStrA, "old").StrAt(kStrB, "abcdef").PushStr(kStrB).PushI(2).PushI(4).PushStr(kStrA, 3).Op(kStrsub);
       }, "old", 1446},
      {"strsub", [](MacroAssembler& a) {
         a.StrAt(kStrB, "abcdef").PushStr(kStrB).PushI(2).PushI(3).PushStr(kStrA, 3).Op(kStrsub);
       }, "bcd", 0},
      {"cvrllst into a small variable", [](MacroAssembler& a) {
         a.StrAt(kStrA, "").PushR(1234.5f).PushStr(kStrA, 4).Op(kCvrllst);
       }, "1234", 0},
      {"strnull with a negative room", [](MacroAssembler& a) {
         a.StrAt(kStrA, "keep").PushStr(kStrB).PushStr(kStrA, 2, 5).Builtin(1, 48);
       }, "keep", 1454},
      {"strnull", [](MacroAssembler& a) { a.StrAt(kStrA, "gone").PushStr(kStrB).PushStr(kStrA, 5).Builtin(1, 48); }, "", 0},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.what);
    sink.setPanelText(platform::Panel::Error, "", platform::kNoMessageNumber);
    MacroAssembler a;
    a.Line(3);
    c.code(a);
    a.Op("op_halt");
    Run(a);
    EXPECT_EQ(Str(kStrA), c.expected);
    EXPECT_EQ(ErrorLine(), c.error ? ErrorText(c.error, 3) : "");
    evm_close();
  }
}

TEST_F(MacroBuiltinFamiliesTest, ComparisonsSearchesAndRounding) {
  struct Case {
    const char* what;
    std::function<void(MacroAssembler&)> code;  // leaves its result at kOut
    int32_t size;
    int32_t expected;
  };
  auto equal = [](const char* x, const char* y, int16_t n) {
    return [=](MacroAssembler& a) {
      a.StrAt(kStrA, x).StrAt(kStrB, y).PushStr(kStrA).PushStr(kStrB).PushI(n).Op(kStrequal).StAbs(1, kOut);
    };
  };
  const Case cases[] = {
      {"first two of abc and abd", equal("abc", "abd", 2), 1, 1},
      {"ab and abc whole", equal("ab", "abc", -1), 1, 0},
      {"beyond both ends", equal("ab", "ab", 5), 1, 0},
      {"beyond one end", equal("abc", "ab", 3), 1, 0},
      {"strpos from 3", [](MacroAssembler& a) {
         a.StrAt(kStrA, "b").StrAt(kStrB, "abcb").PushStr(kStrA).PushStr(kStrB).PushI(3).Op(kStrpos).StAbs(2, kOut);
       }, 2, 4},
      {"strlen", [](MacroAssembler& a) { a.StrAt(kStrA, "four").PushStr(kStrA).Op(kStrlen).StAbs(2, kOut); }, 2, 4},
      {"round 2.5", [](MacroAssembler& a) { a.PushR(2.5f).Builtin(1, 120).StAbs(4, kOut); }, 4, 2},
      {"round 3.5", [](MacroAssembler& a) { a.PushR(3.5f).Builtin(1, 120).StAbs(4, kOut); }, 4, 4},
      {"round -2.5", [](MacroAssembler& a) { a.PushR(-2.5f).Builtin(1, 120).StAbs(4, kOut); }, 4, -2},
      {"trunc -2.7", [](MacroAssembler& a) { a.PushR(-2.7f).Builtin(1, 121).StAbs(4, kOut); }, 4, -2},
      {"cvstint of 12x", [](MacroAssembler& a) {
         a.StrAt(kStrA, "12x").IntAt(kOut2, 9).PushStr(kStrA).PushA(kOut2).Op(200).StAbs(1, kOut);
       }, 1, 0},
      {"cvstlnt of 70000", [](MacroAssembler& a) {
         a.StrAt(kStrA, "70000").PushStr(kStrA).PushA(kOut).Builtin(1, 123).AdjSp(-1);
       }, 4, 70000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MacroAssembler a;
    c.code(a);
    a.Op("op_halt");
    Run(a);
    EXPECT_EQ(ErrorLine(), "");
    const int32_t got = c.size == 1 ? Value<uint8_t>(kOut) : c.size == 2 ? Value<int16_t>(kOut) : Value<int32_t>(kOut);
    EXPECT_EQ(got, c.expected);
    evm_close();
  }
}

// ---- arithmetic and geometry ----

TEST_F(MacroBuiltinFamiliesTest, RealFunctionsRefuseWhatTheyCannotCompute) {
  struct Case {
    const char* what;
    std::function<void(MacroAssembler&)> code;
    int32_t error;
    double expected;  // the real at kOut when no error
  };
  const double halfPi = std::numbers::pi / 2;
  const Case cases[] = {
      {"sqrt of -1", [](MacroAssembler& a) { a.PushR(-1).Op(kSqrt).StAbs(4, kOut); }, 1274, 0},
      {"sqrt of 9", [](MacroAssembler& a) { a.PushR(9).Op(kSqrt).StAbs(4, kOut); }, 0, 3},
      {"ln of 0", [](MacroAssembler& a) { a.PushR(0).Op(kLn).StAbs(4, kOut); }, 1275, 0},
      {"power of a negative base", [](MacroAssembler& a) { a.PushR(-2).PushR(2).Op(80).StAbs(4, kOut); }, 1275, 0},
      {"power", [](MacroAssembler& a) { a.PushR(2).PushR(10).Op(80).StAbs(4, kOut); }, 0, 1024},
      {"tan near a pole", [](MacroAssembler& a) { a.PushR(static_cast<float>(std::numbers::pi / 2)).Builtin(1, 117).StAbs(4, kOut); }, 0,
       std::tan(static_cast<double>(static_cast<float>(halfPi)))},
      {"atan2xy with a tiny y", [](MacroAssembler& a) { a.PushR(1).PushR(0.0000005f).Op(kAtan2xy).StAbs(4, kOut); }, 0, 0},
      {"atan2xy with a tiny x", [](MacroAssembler& a) { a.PushR(0.0000005f).PushR(1).Op(kAtan2xy).StAbs(4, kOut); }, 0, halfPi},
      {"arcsin beyond 1", [](MacroAssembler& a) { a.PushR(2).Op(170).StAbs(4, kOut); }, 0, halfPi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sink.setPanelText(platform::Panel::Error, "", platform::kNoMessageNumber);
    MacroAssembler a;
    a.RealAt(kOut, 77);
    c.code(a);
    a.Op("op_halt");
    Run(a);
    if (c.error) {
      EXPECT_EQ(ErrorLine(), ErrorText(c.error));
      EXPECT_EQ(Value<float>(kOut), 77.0f);
    } else {
      EXPECT_EQ(ErrorLine(), "");
      EXPECT_NEAR(Value<float>(kOut), c.expected, std::fabs(c.expected) * 1e-5 + 1e-6);
    }
    evm_close();
  }
}

TEST_F(MacroBuiltinFamiliesTest, PointsMatricesAndIntersectionsWriteTheirVariables) {
  MacroAssembler a;
  // order(3, 1, lo, hi)
  a.PushR(3).PushR(1).PushA(kOut).PushA(kOut + 4).Op(kOrder);
  // parallel lines: false, the out point untouched
  PushPoint(a, kPnt1, {0, 0, 0});
  PushPoint(a, kPnt2, {1, 0, 0});
  PushPoint(a, kPnt3, {0, 1, 0});
  PushPoint(a, kPnt4, {1, 1, 0});
  a.RealAt(kOut2, 55).PushA(kOut2).PushB(0).Builtin(1, 69).StAbs(1, kOut + 8);
  // crossing segments
  a.PushA(kPnt1).PushA(kPnt4).PushA(kPnt2).PushA(kPnt3).PushA(kOut2 + 16).PushB(1).Builtin(1, 69).StAbs(1, kOut + 9);
  // a translation applied to a point
  a.PushA(kMat).PushR(1).PushR(2).PushR(3).Builtin(1, 34);
  a.PushA(kPnt4).PushA(kMat).PushA(kOut2 + 32).Builtin(1, 39);
  // a matrix with a zero row has no inverse; the inverse is left as it was
  a.PushA(kMat2).PushR(0).PushR(1).PushR(1).Builtin(1, 36);
  a.RealAt(kMat + 0x100, 9).PushA(kMat2).PushA(kMat + 0x100).PushA(kOut + 12).Builtin(1, 66).StAbs(1, kOut + 10);
  // bits
  a.PushI(6).PushI(1).Builtin(1, 52).StAbs(1, kOut + 11);
  a.PushI(6).PushI(40).Builtin(1, 53).StAbs(2, kOut + 16);
  a.Op("op_halt");
  Run(a);
  ASSERT_EQ(ErrorLine(), "");
  EXPECT_EQ(Value<float>(kOut), 1.0f);
  EXPECT_EQ(Value<float>(kOut + 4), 3.0f);
  EXPECT_EQ(Value<uint8_t>(kOut + 8), 0);
  EXPECT_EQ(Value<float>(kOut2), 55.0f);
  EXPECT_EQ(Value<uint8_t>(kOut + 9), 1);
  EXPECT_NEAR(PointAt(kOut2 + 16).x, 0.5, 1e-6);
  EXPECT_NEAR(PointAt(kOut2 + 16).y, 0.5, 1e-6);
  const point moved = PointAt(kOut2 + 32);
  EXPECT_EQ(moved.x, 2.0);
  EXPECT_EQ(moved.y, 3.0);
  EXPECT_EQ(moved.z, 3.0);
  EXPECT_EQ(Value<uint8_t>(kOut + 10), 0);
  EXPECT_EQ(Value<float>(kMat + 0x100), 9.0f);
  EXPECT_EQ(Value<uint8_t>(kOut + 11), 1);
  EXPECT_EQ(Value<int16_t>(kOut + 16), 6);  // bit 40 names no bit
}

// ---- files ----

class MacroFileBuiltinsTest : public MacroBuiltinFamiliesTest {
 protected:
  // f_create(kFile, name, text) or f_open(kFile, name, text, mode).
  void Create(MacroAssembler& a, const std::string& name, bool text, int32_t record = kFile) {
    a.StrAt(kStrB, path(name)).PushA(record).PushStr(kStrB).PushB(text ? 1 : 0).Op(kFCreate).AdjSp(-2);
  }
  void Open(MacroAssembler& a, const std::string& name, bool text, int32_t record = kFile) {
    a.StrAt(kStrB, path(name)).PushA(record).PushStr(kStrB).PushB(text ? 1 : 0).PushI(0).Op(kFOpen).AdjSp(-2);
  }
};

TEST_F(MacroFileBuiltinsTest, ARecordStringIsAsWideAsItsVariable) {
  MacroAssembler a;
  Create(a, "rec.bin", false);
  a.StrAt(kStrA, "AB").PushA(kFile).PushStr(kStrA, 5).Op(kFWrstr).AdjSp(-2);
  a.PushA(kFile).Op(kFClose).AdjSp(-2);
  Open(a, "rec.bin", false);
  a.StrAt(kOut, "zzzzzzz").PushA(kFile).PushStr(kOut, 5).Op(kFRdstr).StAbs(2, kOut2);
  a.PushA(kFile).Op(kFErr).StAbs(1, kOut2 + 2);
  a.PushA(kFile).Op(kFClose).AdjSp(-2);
  a.Op("op_halt");
  Run(a);
  ASSERT_EQ(ErrorLine(), "");
  EXPECT_EQ(readFile("rec.bin"), std::string("\x05" "AB\0\0\0", 6));
  EXPECT_EQ(Str(kOut), std::string("AB\0\0\0", 5));
  EXPECT_EQ(Value<int16_t>(kOut2), 0);
  EXPECT_EQ(Value<uint8_t>(kOut2 + 2), 0);
  EXPECT_EQ(EvmOpenFileCount(), 0);
}

TEST_F(MacroFileBuiltinsTest, AWordThatIsNoNumberStopsEveryLaterRead) {
  writeFile("words.txt", "12x 7\r\n");
  MacroAssembler a;
  Open(a, "words.txt", true);
  a.IntAt(kOut, 99).PushA(kFile).PushA(kOut).Op(kFRdint).StAbs(2, kOut2);
  a.PushA(kFile).PushA(kOut).Op(kFRdint).StAbs(2, kOut2 + 2);
  a.PushA(kFile).Op(kFErr).StAbs(1, kOut2 + 4);
  a.Op("op_halt");
  Run(a);
  EXPECT_EQ(Value<int16_t>(kOut2), -3);
  EXPECT_EQ(Value<int16_t>(kOut2 + 2), -3);
  EXPECT_EQ(Value<int16_t>(kOut), 99);
  EXPECT_EQ(Value<uint8_t>(kOut2 + 4), 1);
}

TEST_F(MacroFileBuiltinsTest, AMacroUsesOnlyTheFilesItOpened) {
  // A file of the program's own, open in the core's table.
  writeFile("own.txt", "secret\r\n");
  TFileCtlRec own{};
  ASSERT_EQ(f_open(own, path("own.txt"), 1, 0), 0);
  MacroAssembler a;
  TFileCtlRec forged{};
  forged.handle = own.handle;
  forged.textMode = 1;
  a.DataAt(kFile2, &forged, sizeof forged);
  a.StrAt(kOut, "").PushA(kFile2).PushStr(kOut).Op(kFRdstr).StAbs(2, kOut2);
  a.PushA(kFile2).Op(kFClose).StAbs(2, kOut2 + 2);
  // A file the macro opens and leaves open when it ends with an error.
  Create(a, "left.txt", true);
  a.Line(9).PushR(-1).Op(kSqrt);
  a.Op("op_halt");
  Run(a);
  EXPECT_EQ(ErrorLine(), ErrorText(1274, 9));
  EXPECT_EQ(Value<int16_t>(kOut2), -1);
  EXPECT_EQ(Value<int16_t>(kOut2 + 2), -1);
  EXPECT_EQ(Str(kOut), "");
  EXPECT_EQ(EvmOpenFileCount(), 1);
  evm_close();
  EXPECT_EQ(EvmOpenFileCount(), 0);
  // The program's file is still open and unread.
  std::string line;
  EXPECT_EQ(f_rdstrn(own, line, 255, 255), 0);
  EXPECT_EQ(line, "secret");
  f_close(own);
}

TEST_F(MacroFileBuiltinsTest, MessageTextsComeByNumberWithinTheirVariable) {
  // Lines of 16 characters and their ends: a number field, the text field
  // (its length byte, 9 characters holding the end mark) and a last field.
  writeFile("msgs.txt", std::string("000|zero\xAA    ...\r\n001| second\xAA ...\r\n"));
  MacroAssembler a;
  Open(a, "msgs.txt", false);
  a.PushA(kFile).PushI(16).Builtin(1, 46);
  a.StrAt(kStrA, "").PushA(kFile).PushI(1).PushStr(kStrA, 10).Builtin(1, 47);
  a.StrAt(kOut, "keep").Line(4).PushA(kFile).PushI(1).PushStr(kOut, 2).Builtin(1, 47);
  a.Op("op_halt");
  Run(a);
  EXPECT_EQ(ErrorLine(), ErrorText(1455, 4));
  EXPECT_EQ(Str(kStrA), "second");
  EXPECT_EQ(Str(kOut), "keep");
}

TEST_F(MacroFileBuiltinsTest, FoldersAndSearches) {
  writeFile("Found.TXT", "x");
  MacroAssembler a;
  // mkdir of a new folder, then of the same one again
  a.StrAt(kStrA, path("sub")).PushStr(kStrA).Builtin(1, 25).StAbs(2, kOut);
  a.PushStr(kStrA).Builtin(1, 25).StAbs(2, kOut + 2);
  a.PushStr(kStrA).Builtin(1, 27).StAbs(2, kOut + 4);
  // f_exists, f_copy of a missing file
  a.StrAt(kStrB, path("found.txt")).PushStr(kStrB).Builtin(1, 108).StAbs(1, kOut + 6);
  a.StrAt(kPnt1, path("missing.txt")).PushStr(kPnt1).PushStr(kStrB).Builtin(1, 106).StAbs(2, kOut + 8);
  // a search for *.txt without regard to case: one match, then the end,
  // then no new search
  a.StrAt(kPts, path("*.txt")).PushStr(kPts).PushI(0).PushA(kSearch).Builtin(1, 103);
  for (int i = 0; i < 3; ++i) {
    a.PushStr(kOut2 + i * 0x40, 20).PushA(kOut + 16 + 2 * i).PushA(kSearch).Builtin(1, 104).StAbs(1, kOut + 24 + i);
  }
  // getpath 0 with no drawing window
  a.PushStr(kMat, 80).PushI(0).Builtin(1, 21);
  a.Op("op_halt");
  Run(a);
  ASSERT_EQ(ErrorLine(), "");
  EXPECT_EQ(Value<int16_t>(kOut), 0);
  EXPECT_NE(Value<int16_t>(kOut + 2), 0);
  EXPECT_EQ(Value<int16_t>(kOut + 4), 0);
  EXPECT_EQ(Value<uint8_t>(kOut + 6), 1);
  EXPECT_EQ(Value<int16_t>(kOut + 8), 2);
  EXPECT_EQ(Value<uint8_t>(kOut + 24), 1);
  EXPECT_EQ(Str(kOut2), "Found.TXT");
  EXPECT_EQ(Value<int16_t>(kOut + 16), 0x20);
  EXPECT_EQ(Value<uint8_t>(kOut + 25), 0);
  EXPECT_EQ(Value<uint8_t>(kOut + 26), 0);
  EXPECT_EQ(Str(kMat), "\\");
}

// ---- entities and modes ----

EntRecord Line(point p1, point p2) {
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p1 = p1;
  e.line.p2 = p2;
  return e;
}

// kEnt := a new line from (0, 0) to (10, 0): ent_init kind 1, then its points.
void InitLine(MacroAssembler& a, int32_t record) {
  a.PushA(record).PushI(1).Builtin(1, 56);
  a.PushR(10).PushA(record + 98).StInd(4);
}

TEST_F(MacroBuiltinFamiliesTest, AnEntityAddedMovedAndWrittenBackIsStoredThere) {
  MacroAssembler a;
  InitLine(a, kEnt);
  a.PushA(kEnt).Op(kEntAdd);
  a.PushA(kEnt).PushR(5).PushR(2).PushR(0).Op(kEntMove);
  a.PushA(kEnt).Op(kEntUpdate);
  a.Op("op_halt");
  Run(a);
  ASSERT_EQ(ErrorLine(), "");
  const std::vector<EntRecord> stored = StoredEntities();
  ASSERT_EQ(stored.size(), 1u);
  const EntRecord line = stored[0];
  EXPECT_EQ(+line.kind, kEntLine);
  const point p1 = line.line.p1, p2 = line.line.p2;
  EXPECT_EQ(p1.x, 5.0);
  EXPECT_EQ(p1.y, 2.0);
  EXPECT_EQ(p2.x, 15.0);
  // The macro's record carries the stored address.
  const lgl_addr own = line.addr;
  EXPECT_EQ(EvmUnpackAddr(Value<int32_t>(kEnt + 22)).page, own.page);
  EXPECT_EQ(EvmUnpackAddr(Value<int32_t>(kEnt + 22)).offset, own.offset);
}

TEST_F(MacroBuiltinFamiliesTest, BadKindsAndNilAddressesAreRefused) {
  MacroAssembler a;
  // ent_get of nil over a record that holds a line
  InitLine(a, kEnt);
  a.PushA(kOut).Op(202);  // setnil
  a.PushA(kEnt).LdAbs(4, kOut).Op(kEntGet).StAbs(1, kOut2);
  a.LdAbs(4, kOut).Op(kIsnil).StAbs(1, kOut2 + 1);
  // ent_add of kind 99
  a.PushI(99).PushA(kEnt2).StInd(2);
  a.Line(6).PushA(kEnt2).Op(kEntAdd);
  a.Op("op_halt");
  Run(a);
  EXPECT_EQ(ErrorLine(), ErrorText(1276, 6));
  EXPECT_EQ(Value<uint8_t>(kOut2), 0);
  EXPECT_EQ(Value<uint8_t>(kOut2 + 1), 1);
  EXPECT_EQ(Value<int16_t>(kEnt), 0);
  EXPECT_TRUE(StoredEntities().empty());
}

TEST_F(MacroBuiltinFamiliesTest, AFreshModeSkipsLockedLayersAndWalksTheRest) {
  EntRecord e = Line({0, 0, 0}, {4, 0, 0});
  AddEntity(e, layer.addr);
  EntRecord f = Line({0, 1, 0}, {4, 1, 0});
  AddEntity(f, layer.addr);
  auto walk = [&](bool locked) {
    lyr_lock(layer.addr, locked);
    MacroAssembler a;
    a.IntAt(kOut, 0);
    a.PushA(kMode).Op(kModeInit);
    a.PushA(kMode).Op(kEntFirst).StAbs(4, kOut2);
    a.Label("loop").LdAbs(4, kOut2).Op(kIsnil).Jt("done");
    a.PushA(kEnt).LdAbs(4, kOut2).Op(kEntGet).AdjSp(-1);
    a.LdAbs(2, kOut).PushI(1).Op("op_addi").StAbs(2, kOut);
    a.PushA(kEnt).PushA(kMode).Op(kEntNext).StAbs(4, kOut2).Jmp("loop");
    a.Label("done").Op("op_halt");
    Run(a);
    EXPECT_EQ(ErrorLine(), "");
    const int16_t n = Value<int16_t>(kOut);
    evm_close();
    return n;
  };
  EXPECT_EQ(walk(false), 2);
  EXPECT_EQ(walk(true), 0);
  lyr_lock(layer.addr, false);
}

TEST_F(MacroBuiltinFamiliesTest, MovemodeAndFencesOfAMode) {
  EntRecord e = Line({0, 0, 0}, {4, 0, 0});
  AddEntity(e, layer.addr);
  MacroAssembler a;
  // An empty mode (set 3 is empty) moves nothing.
  a.PushA(kMode).Op(kModeInit).PushA(kMode).PushI(3).Op(197);
  a.PushA(kMode);
  PushPoint(a, kPnt1, {1, 1, 0});
  a.Builtin(1, 2).StAbs(2, kOut);
  // Every entity of the current layer.
  a.PushA(kMode).Op(kModeInit).PushA(kMode).PushA(kPnt1).Builtin(1, 2).StAbs(2, kOut + 2);
  // A fence of 99 points holds 36.
  a.PushA(kMode + 0x400).Op(kModeInit).PushA(kMode + 0x400).PushA(kPts).PushI(99).Builtin(1, 171);
  a.Op("op_halt");
  Run(a);
  ASSERT_EQ(ErrorLine(), "");
  EXPECT_EQ(Value<int16_t>(kOut), 0);
  EXPECT_EQ(Value<int16_t>(kOut + 2), 1);
  const point p1 = ReadEntity(e.addr).line.p1;
  EXPECT_EQ(p1.x, 1.0);
  ModeRecord m{};
  evm_rdmode(m, kMode + 0x400);
  EXPECT_EQ(+m.fencecount, 36);
}

TEST_F(MacroBuiltinFamiliesTest, ActiveSelectionSetsAndTheirNames) {
  SetSavevarSelSetBits(0x8001);
  MacroAssembler a;
  a.PushI(2).Builtin(2, 152);                  // set 2 active: bit 15 stays
  a.Builtin(2, 160).StAbs(2, kOut);            // the lowest active set
  a.PushI(2).Builtin(2, 153);                  // off: the whole word
  a.Builtin(2, 160).StAbs(2, kOut + 2);
  a.StrAt(kStrA, "doors").PushI(4).PushStr(kStrA).Builtin(1, 141);
  a.PushI(4).PushStr(kStrB, 20).Builtin(1, 140);
  a.Line(8).PushI(8).PushStr(kStrB, 20).Builtin(1, 140);
  a.Op("op_halt");
  Run(a);
  EXPECT_EQ(ErrorLine(), ErrorText(1541, 8));
  EXPECT_EQ(Value<int16_t>(kOut), 2);
  EXPECT_EQ(Value<int16_t>(kOut + 2), 0);
  EXPECT_EQ(SavevarSelSetBits(), 0);
  EXPECT_EQ(SavevarSelSetName(4), "doors   ");
  EXPECT_EQ(Str(kStrB), "doors");
}

// ---- annotations ----

// Fields of the macro's entity record.
constexpr int32_t kEntP1 = 86;
constexpr int32_t kEntP2 = 98;
constexpr int32_t kEntP3 = 110;
constexpr int32_t kEntDimUnits = 204;
constexpr int32_t kEntTextSize = 98;
constexpr int32_t kEntTextString = 116;
// Two more entity variables, clear of the first two.
constexpr int32_t kEnt3 = 0x2800;
constexpr int32_t kEnt4 = 0x2C00;

EntRecord MacroEnt(int32_t address) {
  EntRecord e;
  ent_clear(e);
  evm_rdent(e, address);
  return e;
}

TEST_F(MacroBuiltinFamiliesTest, ADimensionIsComputedShownAndReadAsItsText) {
  SetSavevarDimOrientation(3);  // along the rotation angle
  SetSavevarDimtxtsz(8);
  SetSavevarUnitSystem(kUnitDecimalInch);
  SetSavevarDecimalPlaces(2);
  // The line's angle below 1e-5 is rounding noise and becomes 0.
  const struct {
    double rotation;
    double angle;
  } cases[] = {{0.000005, 0.0}, {0.2, 0.2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    SetSavevarDimRotateAngle(c.rotation);
    MacroAssembler a;
    a.PushA(kEnt);
    PushPoint(a, kPnt1, {0, 0, 0});
    PushPoint(a, kPnt2, {64, 0, 0});
    PushPoint(a, kPnt3, {32, 10, 0});
    a.Builtin(1, 238);
    a.Op("op_halt");
    Run(a);
    ASSERT_EQ(ErrorLine(), "");
    const EntRecord dim = MacroEnt(kEnt);
    EXPECT_EQ(+dim.kind, kEntDimension);
    if (c.angle == 0.0) {
      EXPECT_EQ(+dim.dim.txtangle, 0.0);
    } else {
      EXPECT_NEAR(+dim.dim.txtangle, c.angle, 1e-6);
    }
    evm_close();
  }
  // Shown, not stored.
  EXPECT_TRUE(StoredEntities().empty());

  SetSavevarDimRotateAngle(0);
  MacroAssembler a;
  a.PushA(kEnt);
  PushPoint(a, kPnt1, {0, 0, 0});
  PushPoint(a, kPnt2, {64, 0, 0});
  PushPoint(a, kPnt3, {32, 10, 0});
  a.Builtin(1, 238);
  a.PushA(kEnt).PushA(kStrA).Builtin(2, 128);
  // Millimetres of its own: the drawing's units come back afterwards.
  a.PushI(107).PushA(kEnt + kEntDimUnits).StInd(2);
  a.PushA(kEnt).PushA(kStrB).Builtin(2, 128);
  // Not a dimension: the string stays.
  InitLine(a, kEnt2);
  a.StrAt(kOut, "keep").PushA(kEnt2).PushA(kOut).Builtin(2, 128);
  a.Op("op_halt");
  Run(a);
  ASSERT_EQ(ErrorLine(), "");
  EXPECT_EQ(Str(kStrA), "2.00\"");
  EXPECT_EQ(Str(kStrB), "50.80 mm");
  EXPECT_EQ(SavevarUnitSystem(), kUnitDecimalInch);
  EXPECT_EQ(SavevarDecimalPlaces(), 2);
  EXPECT_EQ(Str(kOut), "keep");
}

TEST_F(MacroBuiltinFamiliesTest, PaperSizesConvertOnceAndEachKindKeepsItsFlag) {
  SetSavevarPlotScaleIndex(3);
  const double keptFactor = ScaleTable.paperFactors[2];
  ScaleTable.paperFactors[2] = 8.0;
  const double paperSize = cvpaperdis(false, true, 10.0);
  ASSERT_NE(paperSize, 10.0);
  EntRecord text;
  ent_init(text, kEntText);
  text.text.size = 10;
  AddEntity(text, layer.addr);
  EntRecord dim;
  SetSavevarDimOrientation(0);
  SetSavevarDimtxtsz(10);
  DimEntInit(dim, {0, 0, 0}, {64, 0, 0}, {32, 10, 0});
  AddEntity(dim, layer.addr);
  MacroAssembler a;
  a.PushA(kEnt).PushL(EvmPackAddr(text.addr)).Op(kEntGet).AdjSp(-1);
  a.PushA(kEnt2).PushL(EvmPackAddr(dim.addr)).Op(kEntGet).AdjSp(-1);
  // The line point of the dimension in drawing units: the first arrow tip.
  a.PushA(kEnt2).PushA(kPnt1).Builtin(2, 156);
  a.PushB(1).PushA(kEnt).Builtin(2, 154);
  a.PushB(1).PushA(kEnt).Builtin(2, 154);
  a.PushA(kEnt).Builtin(2, 155).StAbs(1, kOut);
  a.PushB(1).PushA(kEnt2).Builtin(2, 154);
  a.PushA(kEnt2).Builtin(2, 155).StAbs(1, kOut + 1);
  // A line has no such point.
  InitLine(a, kEnt3);
  a.PushA(kEnt3);
  PushPoint(a, kPnt2, {7, 7, 7}).Builtin(2, 156);
  a.Op("op_halt");
  Run(a);
  ASSERT_EQ(ErrorLine(), "");
  const point line = PointAt(kPnt1);
  EXPECT_NEAR(line.x, 0, 1e-6);
  EXPECT_NEAR(line.y, 10, 1e-6);
  EXPECT_EQ(PointAt(kPnt2).x, 7.0);
  const EntRecord t = ReadEntity(text.addr), d = ReadEntity(dim.addr);
  EXPECT_NEAR(+t.text.size, paperSize, 1e-9);
  EXPECT_EQ(t.scaledep & 1, 1);
  EXPECT_EQ(Value<uint8_t>(kOut), 1);
  // A dimension keeps its flag in its display flags.
  EXPECT_EQ(d.dispflags & 1, 1);
  EXPECT_EQ(+d.scaledep, 0);
  EXPECT_NEAR(+d.dim.dimtxtsz, paperSize, 1e-9);
  EXPECT_EQ(Value<uint8_t>(kOut + 1), 1);
  ScaleTable.paperFactors[2] = keptFactor;
}

TEST_F(MacroBuiltinFamiliesTest, MirrorFillAndTextWeightThroughTheMacro) {
  Savevar.Set<int32_t>(text_settings::kTextWeight, 7);
  StateRec.props.weight = 2;
  EntRecord circle;
  ent_init(circle, kEntCircle);
  circle.circle.radius = 5;
  AddEntity(circle, layer.addr);
  MacroAssembler a;
  // A line mirrored about y = 5, and one about two equal points (no line).
  InitLine(a, kEnt);
  a.PushA(kEnt);
  PushPoint(a, kPnt1, {0, 5, 0});
  PushPoint(a, kPnt2, {10, 5, 0}).PushB(0).Builtin(2, 163);
  InitLine(a, kEnt2);
  a.PushA(kEnt2).PushA(kPnt1).PushA(kPnt1).PushB(0).Builtin(2, 163);
  // Fills: a circle takes one, a line cannot.
  a.PushA(kEnt3).PushL(EvmPackAddr(circle.addr)).Op(kEntGet).AdjSp(-1);
  a.PushA(kEnt3).PushB(1).Builtin(2, 166);
  a.PushA(kEnt2).Op(kEntAdd);
  a.PushA(kEnt2).PushB(1).Builtin(2, 166);
  // A text added takes the text weight, a line the current one.
  a.PushA(kEnt4).PushI(kEntText).Builtin(1, 56);
  a.PushR(8).PushA(kEnt4 + kEntTextSize).StInd(4).StrAt(kEnt4 + kEntTextString, "A").PushA(kEnt4).Op(kEntAdd);
  a.Op("op_halt");
  Run(a);
  ASSERT_EQ(ErrorLine(), "");
  const EntRecord mirrored = MacroEnt(kEnt), same = MacroEnt(kEnt2);
  const point m1 = mirrored.line.p1, m2 = mirrored.line.p2, s2 = same.line.p2;
  EXPECT_NEAR(m1.y, 10, 1e-9);
  EXPECT_NEAR(m2.x, 10, 1e-9);
  EXPECT_NEAR(m2.y, 10, 1e-9);
  EXPECT_EQ(s2.x, 10.0);
  EXPECT_EQ(s2.y, 0.0);
  EXPECT_EQ(+ReadEntity(circle.addr).aux3, 1);
  std::vector<int32_t> weights;
  for (const EntRecord& e : StoredEntities()) {
    if (e.kind == kEntLine) {
      EXPECT_EQ(+e.aux3, 0);
    }
    if (e.kind != kEntCircle) weights.push_back(int32_t{e.weight});
  }
  EXPECT_EQ(weights, (std::vector<int32_t>{2, 7}));
}

TEST_F(MacroBuiltinFamiliesTest, ASymbolInstanceExplodesOntoTheCurrentLayer) {
  lgl_addr at;
  ASSERT_TRUE(sym_appendCur(at));
  SymRec def;
  sym_mustget(def, at);
  SetSymName(def, "DOOR");
  sym_update(def);
  const LyrRecord defLayer = NewLayer();
  lgl_addr first = def.entfirst, last = def.entlast, added;
  int32_t count = 0;
  EntRecord member = Line({0, 0, 0}, {4, 0, 0});
  ASSERT_TRUE(WriteNewEntity(&space, member, StateRec.props, defLayer.addr, added, count, nullptr, nullptr, false,
                             last, first, true));
  def.entfirst = first;
  def.entlast = last;
  sym_update(def);
  const LyrRecord instLayer = NewLayer();
  EntRecord inst;
  ent_init(inst, kEntSymbol);
  inst.sym.symname.set("DOOR");
  {
    const auto addrCopy = def.addr;
    inst.sym.symaddr = addrCopy;
  }
  mat4 m;
  setident(m);
  cattran(m, 10, 20, 0);
  inst.matrix = m;
  AddEntity(inst, instLayer.addr);
  MacroAssembler a;
  a.PushA(kEnt).PushL(EvmPackAddr(inst.addr)).Op(kEntGet).AdjSp(-1);
  a.PushA(kEnt).PushI(0).Builtin(2, 165);
  // A line is no instance: nothing is copied.
  InitLine(a, kEnt2);
  a.PushA(kEnt2).PushI(0).Builtin(2, 165);
  a.Op("op_halt");
  Run(a);
  ASSERT_EQ(ErrorLine(), "");
  std::vector<EntRecord> copies;
  for (const EntRecord& e : StoredEntities())
    if (eq_lgl_addr(e.layer, layer.addr)) copies.push_back(e);
  ASSERT_EQ(copies.size(), 1u);
  const point c1 = copies[0].line.p1, c2 = copies[0].line.p2;
  EXPECT_NEAR(c1.x, 10, 1e-9);
  EXPECT_NEAR(c1.y, 20, 1e-9);
  EXPECT_NEAR(c2.x, 14, 1e-9);
  // The instance stays.
  EXPECT_EQ(+ReadEntity(inst.addr).kind, kEntSymbol);
}

// ent_explode(e, layer, mode) as a macro calls it: the entity fetched into
// kEnt, the result stored at kOut.
void Explode(MacroAssembler& a, lgl_addr entity, lgl_addr layer, int16_t mode) {
  a.PushA(kEnt).PushL(EvmPackAddr(entity)).Op(kEntGet).AdjSp(-1);
  a.PushA(kEnt).PushL(EvmPackAddr(layer)).PushI(mode).Builtin(1, 44).StAbs(1, kOut);
}

std::vector<EntRecord> EntitiesOn(lgl_addr layer) {
  std::vector<EntRecord> on;
  ModeRecord m;
  mode_init(m);
  mode_1lyr(m, layer);
  lgl_addr a;
  ent_first(a, m);
  for (EntRecord e{}; on.size() < 1000 && ent_get(e, a, false); e = EntRecord{}) {
    ent_next(a, e, m);
    on.push_back(e);
  }
  return on;
}

TEST_F(MacroBuiltinFamiliesTest, ExplodingDrawsTheEntityAsLinesOntoTheEmptiedLayer) {
  const LyrRecord target = NewLayer();
  EntRecord old = Line({0, 5, 0}, {1, 5, 0});
  AddEntity(old, target.addr);
  EntRecord slanted;
  ent_init(slanted, kEntLine3D);
  slanted.line.p1 = point{1, 2, 3};
  slanted.line.p2 = point{11, 2, 8};
  AddEntity(slanted, layer.addr);
  EntRecord circle;
  ent_init(circle, kEntCircle);
  circle.circle.centre = point{50, 0, 0};
  circle.circle.radius = 20;
  circle.circle.endang = 2 * std::numbers::pi;
  AddEntity(circle, layer.addr);

  MacroAssembler a;
  Explode(a, slanted.addr, target.addr, 0);
  a.Op("op_halt");
  Run(a);
  ASSERT_EQ(ErrorLine(), "");
  EXPECT_EQ(Value<uint8_t>(kOut), 1);
  std::vector<EntRecord> pieces = EntitiesOn(target.addr);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(+pieces[0].kind, kEntLine3D);
  const point p1 = pieces[0].line.p1, p2 = pieces[0].line.p2;
  EXPECT_EQ(p1.x, 1);
  EXPECT_EQ(p1.z, 3);
  EXPECT_EQ(p2.x, 11);
  EXPECT_EQ(p2.z, 8);
  evm_close();

  // A circle becomes its chords, as many as a new drawing gives a curve,
  // each end on the circle; the line exploded before is gone, the source
  // stays.
  SetSvSegCount(36);
  MacroAssembler b;
  Explode(b, circle.addr, target.addr, 0);
  b.Op("op_halt");
  Run(b);
  ASSERT_EQ(ErrorLine(), "");
  pieces = EntitiesOn(target.addr);
  ASSERT_EQ(pieces.size(), 36u);
  for (const EntRecord& piece : pieces) {
    ASSERT_EQ(+piece.kind, kEntLine3D);
    const point q1 = piece.line.p1, q2 = piece.line.p2;
    EXPECT_NEAR(std::hypot(q1.x - 50, q1.y), 20, 1e-6);
    EXPECT_NEAR(std::hypot(q2.x - 50, q2.y), 20, 1e-6);
  }
  EXPECT_EQ(EntitiesOn(layer.addr).size(), 2u);
}

TEST_F(MacroBuiltinFamiliesTest, ExplodingInModeOneStoresTheTessellatedPolygons) {
  const LyrRecord target = NewLayer();
  EntRecord box;
  ent_init(box, kEntBox);
  box.box.corners[0] = point{0, 0, 0};
  box.box.corners[1] = point{10, 0, 0};
  box.box.corners[2] = point{0, 10, 0};
  box.box.corners[3] = point{0, 0, 10};
  AddEntity(box, layer.addr);
  box.color = 5;
  ASSERT_TRUE(ent_update(box));
  MacroAssembler a;
  Explode(a, box.addr, target.addr, 1);
  a.Op("op_halt");
  Run(a);
  ASSERT_EQ(ErrorLine(), "");
  EXPECT_EQ(Value<uint8_t>(kOut), 1);
  const std::vector<EntRecord> faces = EntitiesOn(target.addr);
  ASSERT_EQ(faces.size(), 6u);
  int32_t visibleEdges = 0;
  for (const EntRecord& f : faces) {
    ASSERT_EQ(+f.kind, kEntPolygon);
    ASSERT_EQ(+f.poly.nverts, 4);
    EXPECT_EQ(+f.color, 5);
    for (int32_t k = 0; k < 4; ++k) {
      const point v = f.poly.verts[k];
      for (double c : {v.x, v.y, v.z}) EXPECT_TRUE(c == 0 || c == 10) << c;
      visibleEdges += f.poly.edgeflags[k] != 0;
    }
  }
  // Two faces show all four edges, the other four one each.
  EXPECT_EQ(visibleEdges, 12);
}

TEST_F(MacroBuiltinFamiliesTest, ExplodingOntoAnUnreadableOrLockedLayerEndsTheMacro) {
  EntRecord e = Line({0, 0, 0}, {4, 0, 0});
  AddEntity(e, layer.addr);
  MacroAssembler a;
  a.Line(3);
  Explode(a, e.addr, lgl_addr{-1, 0}, 0);
  a.Op("op_halt");
  Run(a);
  EXPECT_EQ(ErrorLine(), ErrorText(1412, 3));
  EXPECT_EQ(Value<uint8_t>(kOut), 0);
  EXPECT_EQ(StoredEntities().size(), 1u);
  evm_close();

  // The locked layer keeps what it held: the store refuses every change.
  const LyrRecord locked = NewLayer();
  EntRecord kept = Line({0, 9, 0}, {4, 9, 0});
  AddEntity(kept, locked.addr);
  lyr_lock(locked.addr, true);
  MacroAssembler b;
  b.Line(4);
  Explode(b, e.addr, locked.addr, 0);
  b.Op("op_halt");
  Run(b);
  EXPECT_EQ(ErrorLine(), ErrorText(1411, 4));
  EXPECT_EQ(Value<uint8_t>(kOut), 0);
  ASSERT_EQ(EntitiesOn(locked.addr).size(), 1u);
  EXPECT_TRUE(eq_lgl_addr(EntitiesOn(locked.addr)[0].addr, kept.addr));

  // The exported form answers false for both and true once the layer is
  // open again.
  EXPECT_FALSE(ent_explode(e, lgl_addr{-1, 0}, 1));
  EXPECT_FALSE(ent_explode(e, locked.addr, 0));
  lyr_lock(locked.addr, false);
  EXPECT_TRUE(ent_explode(e, locked.addr, 0));
  EXPECT_EQ(EntitiesOn(locked.addr).size(), 1u);
  EXPECT_EQ(+EntitiesOn(locked.addr)[0].kind, kEntLine3D);
}

TEST_F(MacroBuiltinFamiliesTest, DrawModeDrawsEveryEntityOfItsMode) {
  EntRecord e = Line({0, 0, 0}, {4, 0, 0});
  AddEntity(e, layer.addr);
  MacroAssembler a;
  a.PushA(kMode).Op(kModeInit);
  a.PushA(kMode).PushB(0).PushB(0).PushB(0).PushI(1).Builtin(1, 160).StAbs(2, kOut);
  a.Op("op_halt");
  Run(a);
  ASSERT_EQ(ErrorLine(), "");
  EXPECT_EQ(Value<int16_t>(kOut), 0);
}

}  // namespace
}  // namespace krvn::test
