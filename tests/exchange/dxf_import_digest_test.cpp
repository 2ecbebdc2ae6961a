// The whole DXF import pinned by what it stores: each file is imported into
// a new drawing and the drawing's stored bytes are compared, as one digest,
// with those the import stored before its reading was made faster. The
// files are the fixtures of the other import tests and generated ones:
// the benchmark's mix of kinds, and one of every kind the reader converts
// with the forms of groups a writer may give (exponents, signs, integers
// as reals, comments, true colours, paper-space records, units of metres).
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "database/address_space.h"
#include "exchange/dwg/assign_table.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/import_dwg_file.h"
#include "platform/input_pump.h"
#include "platform/paths.h"
#include "support/command_driver.h"
#include "support/dxf_mixed_file.h"

namespace krvn::dxf {
namespace {

using test::dxf_file::Group;

void Point(std::string& s, int code, double x, double y, double z = 0) {
  Group(s, code, std::to_string(x));
  Group(s, code + 10, std::to_string(y));
  Group(s, code + 20, std::to_string(z));
}

// The benchmark's mix on a grid of ten columns, the odd layers dashed; the
// other files take its head, layers and block.
constexpr test::dxf_file::Mix kMix{.columns = 10, .longConstants = true, .dashedLayers = true};

// The benchmark's file: its seven kinds in turn on ten layers.
std::string MixedFile(int entities) { return kMix.File(entities); }

// Every kind the reader converts, in metres (lengths arrive times 1000),
// with groups in the forms other writers give them, and records in paper
// space among those of the model.
std::string EdgeFile(const char* version) {
  std::string s;
  kMix.Head(s, version, 6);
  kMix.Layers(s, 3);
  Group(s, 0, "SECTION");
  Group(s, 2, "BLOCKS");
  kMix.TagBlock(s);
  Group(s, 0, "ENDSEC");
  Group(s, 0, "SECTION");
  Group(s, 2, "ENTITIES");
  Group(s, 999, "a comment between records");
  // Header groups of every record: true colour before and after its index,
  // weights, thickness, line-type scale, normals, invisibility, a BYLAYER
  // line type, numbers with signs, exponents and blanks.
  Group(s, 0, "LINE");
  Group(s, 5, "1A");
  Group(s, 102, "{ACAD_REACTORS");
  Group(s, 330, "1F");
  Group(s, 102, "}");
  Group(s, 8, "L1");
  Group(s, 420, "16711680");
  Group(s, 62, "3");
  Group(s, 370, "35");
  Group(s, 6, "BYLAYER");
  Group(s, 39, "+2.5");
  Group(s, 48, "1.5E+00");
  Group(s, 10, " 1.25e1 ");
  Group(s, 20, "-0.000001");
  Group(s, 30, "0");
  Group(s, 11, "123456789.123456789");
  Group(s, 21, "-7");
  Group(s, 31, "1e-3");
  Group(s, 0, "LINE");
  Group(s, 8, "l2");
  Group(s, 62, "5");
  Group(s, 420, "65280");
  Group(s, 60, "1");
  Group(s, 6, "DASHED");
  Point(s, 10, 1, 2, 3);
  Point(s, 11, 4, 5, 6);
  Point(s, 210, 0, 0, -1);
  Group(s, 0, "LINE");
  Group(s, 8, "L0");
  Group(s, 67, "1");
  Point(s, 10, 0, 0);
  Point(s, 11, 10, 10);
  Group(s, 0, "POINT");
  Group(s, 8, "L0");
  Point(s, 10, 7, 8, 9);
  Group(s, 0, "CIRCLE");
  Group(s, 8, "L2");
  Point(s, 10, 1, 1);
  Group(s, 40, "2");
  Group(s, 0, "ARC");
  Group(s, 8, "L2");
  Point(s, 10, 1, 1);
  Group(s, 40, "2");
  Group(s, 50, "350");
  Group(s, 51, "10");
  Group(s, 0, "ELLIPSE");
  Group(s, 8, "L1");
  Point(s, 10, 5, 5);
  Point(s, 11, 3, 1);
  Group(s, 40, "0.5");
  Group(s, 41, "0");
  Group(s, 42, "3.14159");
  Group(s, 0, "TEXT");
  Group(s, 8, "L0");
  Point(s, 10, 2, 3);
  Point(s, 11, 4, 3);
  Group(s, 40, "0.5");
  Group(s, 50, "45");
  Group(s, 51, "15");
  Group(s, 41, "0.8");
  Group(s, 7, "STANDARD");
  Group(s, 71, "2");
  Group(s, 72, "1.0");
  Group(s, 73, "2");
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "Word" + std::to_string(i) + " %%d ";
  Group(s, 1, longText + "caf\\U+00E9 \\U+2205");
  Group(s, 0, "MTEXT");
  Group(s, 8, "L0");
  Point(s, 10, 1, 9);
  Point(s, 11, 0, 1);
  Group(s, 40, "0.3");
  Group(s, 41, "12");
  Group(s, 71, "5");
  Group(s, 50, "0.5");
  Group(s, 3, std::string(250, 'a'));
  Group(s, 3, std::string(250, 'b'));
  Group(s, 1, "end\\Pline two");
  Group(s, 0, "SOLID");
  Group(s, 8, "L1");
  Point(s, 10, 0, 0);
  Point(s, 11, 1, 0);
  Point(s, 12, 0, 1);
  Point(s, 13, 1, 1);
  Group(s, 0, "3DFACE");
  Group(s, 8, "L1");
  Point(s, 10, 0, 0, 1);
  Point(s, 11, 1, 0, 1);
  Point(s, 12, 1, 1, 2);
  Point(s, 13, 0, 1, 2);
  Group(s, 70, "5");
  Group(s, 0, "POLYLINE");
  Group(s, 8, "L2");
  Group(s, 66, "1");
  Point(s, 10, 0, 0, 0.5);
  Group(s, 70, "1");
  Group(s, 40, "0.1");
  Group(s, 41, "0.2");
  for (int v = 0; v < 3; ++v) {
    Group(s, 0, "VERTEX");
    Group(s, 8, "L2");
    Point(s, 10, v, v * v);
    Group(s, 42, v == 1 ? "0.5" : "0");
  }
  Group(s, 0, "SEQEND");
  Group(s, 8, "L2");
  Group(s, 0, "LWPOLYLINE");
  Group(s, 8, "L0");
  Group(s, 90, "3");
  Group(s, 70, "1");
  Group(s, 38, "2");
  Group(s, 43, "0.05");
  for (int v = 0; v < 3; ++v) {
    Group(s, 10, std::to_string(v));
    Group(s, 20, std::to_string(1 - v));
    Group(s, 42, v == 0 ? "1" : "0");
  }
  Group(s, 0, "LWPOLYLINE");
  Group(s, 8, "L0");
  Group(s, 90, "2");
  Group(s, 10, "0");
  Group(s, 20, "0");
  Group(s, 40, "0.1");
  Group(s, 41, "0.2");
  Group(s, 10, "5");
  Group(s, 20, "0");
  Group(s, 0, "SPLINE");
  Group(s, 8, "L1");
  Group(s, 70, "8");
  Group(s, 71, "3");
  Group(s, 72, "8");
  Group(s, 73, "4");
  for (const char* k : {"0", "0", "0", "0", "1", "1", "1", "1"}) Group(s, 40, k);
  for (int c = 0; c < 4; ++c) {
    Point(s, 10, c, c % 2);
    Group(s, 41, "1");
  }
  Point(s, 11, 0, 0);
  Point(s, 11, 3, 1);
  Point(s, 12, 1, 0);
  Point(s, 13, 0, 1);
  Group(s, 0, "HATCH");
  Group(s, 8, "L2");
  Point(s, 10, 0, 0);
  Point(s, 210, 0, 0, 1);
  Group(s, 2, "ANSI31");
  Group(s, 70, "0");
  Group(s, 71, "0");
  Group(s, 91, "2");
  Group(s, 92, "1");
  Group(s, 93, "3");
  Group(s, 72, "1");
  Group(s, 10, "0");
  Group(s, 20, "0");
  Group(s, 11, "4");
  Group(s, 21, "0");
  Group(s, 72, "2");
  Group(s, 10, "4");
  Group(s, 20, "2");
  Group(s, 40, "2");
  Group(s, 50, "270");
  Group(s, 51, "90");
  Group(s, 73, "1");
  Group(s, 72, "3");
  Group(s, 10, "2");
  Group(s, 20, "4");
  Group(s, 11, "2");
  Group(s, 21, "0");
  Group(s, 40, "0.5");
  Group(s, 50, "0");
  Group(s, 51, "180");
  Group(s, 73, "1");
  Group(s, 97, "1");
  Group(s, 330, "2B");
  Group(s, 92, "2");
  Group(s, 72, "1");
  Group(s, 73, "1");
  Group(s, 93, "3");
  Group(s, 10, "1");
  Group(s, 20, "1");
  Group(s, 42, "0.3");
  Group(s, 10, "2");
  Group(s, 20, "1");
  Group(s, 42, "0");
  Group(s, 10, "2");
  Group(s, 20, "2");
  Group(s, 42, "0");
  Group(s, 97, "0");
  Group(s, 75, "1");
  Group(s, 76, "1");
  Group(s, 52, "15");
  Group(s, 41, "2");
  Group(s, 77, "0");
  Group(s, 78, "1");
  Group(s, 53, "45");
  Group(s, 43, "0");
  Group(s, 44, "0");
  Group(s, 45, "-0.09");
  Group(s, 46, "0.09");
  Group(s, 79, "2");
  Group(s, 49, "0.125");
  Group(s, 49, "-0.0625");
  Group(s, 98, "0");
  Group(s, 0, "INSERT");
  Group(s, 8, "L0");
  Group(s, 2, "tag2");
  Point(s, 10, 3, 3);
  Group(s, 41, "2");
  Group(s, 42, "0.5");
  Group(s, 43, "1");
  Group(s, 50, "30");
  Group(s, 70, "2");
  Group(s, 71, "3");
  Group(s, 44, "1.5");
  Group(s, 45, "2.5");
  Group(s, 0, "INSERT");
  Group(s, 8, "L1");
  Group(s, 66, "1");
  Group(s, 2, "TAG2");
  Point(s, 10, 9, 9);
  Group(s, 0, "ATTRIB");
  Group(s, 8, "L1");
  Group(s, 62, "256");
  Point(s, 10, 9, 9);
  Group(s, 40, "0.2");
  Group(s, 1, "only one");
  Group(s, 2, "T0");
  Group(s, 70, "0");
  Group(s, 72, "1");
  Group(s, 74, "2");
  Group(s, 0, "SEQEND");
  Group(s, 0, "INSERT");
  Group(s, 8, "L1");
  Group(s, 2, "NOSUCHBLOCK");
  Point(s, 10, 1, 1);
  Group(s, 0, "RAY");
  Group(s, 8, "L1");
  Point(s, 10, 0, 0);
  Point(s, 11, 1, 0);
  Group(s, 0, "DIMENSION");
  Group(s, 8, "L0");
  Group(s, 2, "*D1");
  Point(s, 10, 0, 0);
  Point(s, 11, 2, 1);
  Group(s, 70, "0");
  Group(s, 1, "<>");
  Group(s, 3, "STANDARD");
  Point(s, 13, 0, 0);
  Point(s, 14, 4, 0);
  Group(s, 42, "4");
  Group(s, 53, "5");
  Group(s, 1001, "ACAD");
  Group(s, 1000, "DSTYLE");
  Group(s, 1002, "{");
  Group(s, 1070, "41");
  Group(s, 1040, "0.25");
  Group(s, 1070, "140");
  Group(s, 1040, "0.3");
  Group(s, 1002, "}");
  Group(s, 0, "LEADER");
  Group(s, 8, "L0");
  Group(s, 71, "1");
  Group(s, 72, "0");
  Group(s, 76, "2");
  Point(s, 10, 0, 0);
  Point(s, 10, 2, 2);
  Point(s, 211, 1, 0);
  Point(s, 213, 0.5, 0.5);
  Group(s, 0, "LINE");
  Group(s, 8, "L1");
  Group(s, 67, "1");
  Group(s, 420, "255");
  Point(s, 10, 5, 5);
  Point(s, 11, 6, 6);
  Group(s, 0, "ENDSEC");
  Group(s, 0, "EOF");
  return s;
}

// A record whose true colour does not parse: the open's check passes it
// (it judges the numbers of geometry and flags), the record reader refuses
// it on delivery, and the lines round it come in.
std::string BadColourFile() {
  std::string s;
  kMix.Head(s, "AC1015", 4);
  kMix.Layers(s, 2);
  Group(s, 0, "SECTION");
  Group(s, 2, "ENTITIES");
  for (int i = 0; i < 3; ++i) {
    Group(s, 0, "LINE");
    Group(s, 8, "L1");
    if (i == 1) Group(s, 420, "red");
    Point(s, 10, i, 0);
    Point(s, 11, i, 1);
  }
  Group(s, 0, "ENDSEC");
  Group(s, 0, "EOF");
  return s;
}

std::string Fixture(const char* name) { return std::string(KRVN_TEST_FIXTURES_DIR) + "/dxf/" + name; }

struct DigestCase {
  const char* name;
  const char* fixture;  // else generated
  bool sheets;          // paper space read as sheets
  const char* table;    // the assignment table
  uint64_t digest;
};

std::ostream& operator<<(std::ostream& os, const DigestCase& c) { return os << c.name; }

// The fixture of the window tests: the stored dimension texts are measured
// with what a drawing window sets up, which stays for later tests; each
// case here sets it up itself, so that its stored bytes do not depend on
// the tests run before it.
class DxfImportDigestTest : public test::CommandTest, public ::testing::WithParamInterface<DigestCase> {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    platform::ClearPendingInput();
    Write_Ini_Bool(kDxfSection, "Interactive", false);
    Write_Ini_String(kDxfSection, "Settings File", "ASSIGN.INI");
  }
  void TearDown() override {
    DxfSetIncludePaperSpace(false);
    platform::ClearPendingInput();
    CommandTest::TearDown();
  }
  // FNV-1a over the stored bytes, the pages the space holds written back.
  uint64_t StoredDigest() {
    addrSpcFlush(&space);
    uint64_t h = 14695981039346656037ull;
    for (const uint8_t b : stream.Bytes()) h = (h ^ b) * 1099511628211ull;
    return h ^ static_cast<uint64_t>(stream.Size());
  }
};

TEST_P(DxfImportDigestTest, StoresWhatItStoredBefore) {
  const DigestCase& c = GetParam();
  ASSERT_EQ(platform::WriteWholeFile(AssignSettingsFilePath(), c.table), 0);
  const std::string name = c.name;
  std::string bytes;
  if (c.fixture) {
    ASSERT_EQ(platform::ReadWholeFile(Fixture(c.fixture), bytes, int64_t{1} << 24), 0);
  } else {
    bytes = name == "mixed"        ? MixedFile(700)
            : name == "edges"      ? EdgeFile("AC1015")
            : name == "edges2007"  ? EdgeFile("AC1021")
            : name == "edgesheets" ? EdgeFile("AC1015")
                                   : BadColourFile();
  }
  // The drawing keeps the folder of the file its blocks came from: the
  // file is read by a name without one, from the test's own folder.
  ASSERT_EQ(platform::WriteWholeFile(path(name + ".dxf"), bytes), 0);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(programDirNative());
  DxfSetIncludePaperSpace(c.sheets);
  const bool imported = ImportDwgFile(name + ".dxf");
  std::filesystem::current_path(before);
  ASSERT_TRUE(imported);
  const uint64_t digest = StoredDigest();
  EXPECT_EQ(digest, c.digest) << std::hex << "0x" << digest;
}

constexpr const char* kMillimetres = "[DEFAULTS]\r\nBASE UNIT=3\r\nENLARGEMENT=1\r\n";
constexpr const char* kDefaults = "[DEFAULTS]\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, DxfImportDigestTest,
    // "mixed": its instances are stored with their final spacing instead of
    // being written again at the end, which moves records on the pages (the
    // content digest of import_store_digest_test holds what they are).
    // "edges", "edges2007", "edgesheets", "v2000kinds", "v2000sheets": their
    // polylines with widths carry the widths of a POLYLINE too and the fill
    // their bands are drawn with. Their splines not marked planar are the
    // instance of a symbol of their 3D lines that carries the spline, and
    // the boundaries read from a hatch's edge paths carry those edges.
    // "r12blocks": its angular dimension's picture is a symbol of its own,
    // whose instance carries the DIMENSION's kind and points.
    // "edges", "edges2007", "edgesheets", "r12blocks", "r12dimensions": a
    // dimension that shows its block's words, and a dimension's picture,
    // carry the drawing units one unit of the file's measurement held.
    // All of them: the driver's drawing keeps page 0 for its header, as
    // every drawing does, which puts every record on another page (what
    // they hold is the content digest's, unchanged).
    ::testing::Values(DigestCase{"mixed", nullptr, false, kMillimetres, 0x3a8f412147c24250ull},
                      DigestCase{"edges", nullptr, false, kMillimetres, 0x442a95c1845c0505ull},
                      DigestCase{"edges2007", nullptr, false, kDefaults, 0x7392cf50d2786c1aull},
                      DigestCase{"edgesheets", nullptr, true, kMillimetres, 0x8fcf3f3618e1d169ull},
                      DigestCase{"badcolour", nullptr, false, kMillimetres, 0x72a26c294d046aa5ull},
                      DigestCase{"r12kinds", "r12_kinds.dxf", false, kMillimetres, 0x7d17ff5883d7df85ull},
                      DigestCase{"r12blocks", "r12_blocks.dxf", false, kDefaults, 0xa723b855fad496dbull},
                      DigestCase{"r12dimensions", "r12_dimension_angles.dxf", false, kDefaults, 0xac5bcedcbe279c6aull},
                      DigestCase{"v2000kinds", "v2000_kinds.dxf", false, kDefaults, 0x43727589441545b6ull},
                      DigestCase{"v2000sheets", "v2000_kinds.dxf", true, kDefaults, 0x03441ebdc35cbeb7ull}),
    [](const ::testing::TestParamInfo<DigestCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace krvn::dxf
