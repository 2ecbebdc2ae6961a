// The stored drawing a DXF import leaves, byte for byte: a generated file of
// every kind the import benchmark mixes (lines, arcs, circles, texts,
// LWPOLYLINEs, solid HATCHes, INSERTs with ATTRIBs, on several layers, and a
// block holding a polyline and a hatch of its own) is imported into a new
// drawing, and a digest of every page of the drawing and of its anchors is
// compared with the digest the import gave before its storing was made
// faster. A change to what the import stores, or where, shows here.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/undo_buffer.h"
#include "exchange/dwg/assign_table.h"
#include "exchange/dwg/dxf_options.h"
#include "exchange/dwg/import_dwg_file.h"
#include "platform/input_pump.h"
#include "platform/paths.h"
#include "support/drawing_test.h"

namespace krvn::dxf {
namespace {

void Group(std::string& s, int code, const std::string& value) {
  s += std::to_string(code);
  s += "\r\n";
  s += value;
  s += "\r\n";
}

void Point(std::string& s, int code, double x, double y) {
  Group(s, code, std::to_string(x));
  Group(s, code + 10, std::to_string(y));
  Group(s, code + 20, "0.0");
}

void Lwpolyline(std::string& s, const std::string& layer, double x, double y) {
  Group(s, 0, "LWPOLYLINE");
  Group(s, 8, layer);
  Group(s, 90, "8");
  Group(s, 70, "0");
  for (int v = 0; v < 8; ++v) {
    Group(s, 10, std::to_string(x + v * 0.4));
    Group(s, 20, std::to_string(y + (v % 2)));
    if (v == 3) Group(s, 42, "0.5");  // one arc among the straight runs
  }
}

void SolidHatch(std::string& s, const std::string& layer, double x, double y) {
  Group(s, 0, "HATCH");
  Group(s, 8, layer);
  Point(s, 10, 0, 0);
  Group(s, 210, "0.0");
  Group(s, 220, "0.0");
  Group(s, 230, "1.0");
  Group(s, 2, "SOLID");
  Group(s, 70, "1");
  Group(s, 71, "0");
  Group(s, 91, "1");
  Group(s, 92, "2");
  Group(s, 72, "0");
  Group(s, 73, "1");
  Group(s, 93, "4");
  const double corners[4][2] = {{x, y}, {x + 2, y}, {x + 2, y + 2}, {x, y + 2}};
  for (const auto& c : corners) {
    Group(s, 10, std::to_string(c[0]));
    Group(s, 20, std::to_string(c[1]));
  }
  Group(s, 97, "0");
  Group(s, 75, "0");
  Group(s, 76, "1");
  Group(s, 98, "0");
}

// The benchmark's mix in equal shares, on ten layers; the block TAG2 holds
// a line, a polyline, a hatch and two attribute definitions.
std::string MixedFile(int entities) {
  std::string s;
  Group(s, 0, "SECTION");
  Group(s, 2, "HEADER");
  Group(s, 9, "$ACADVER");
  Group(s, 1, "AC1015");
  Group(s, 9, "$INSUNITS");
  Group(s, 70, "4");
  Group(s, 0, "ENDSEC");
  Group(s, 0, "SECTION");
  Group(s, 2, "TABLES");
  Group(s, 0, "TABLE");
  Group(s, 2, "LAYER");
  for (int i = 0; i < 10; ++i) {
    Group(s, 0, "LAYER");
    Group(s, 2, "L" + std::to_string(i));
    Group(s, 70, "0");
    Group(s, 62, std::to_string(i * 20 + 7));
    Group(s, 6, "CONTINUOUS");
  }
  Group(s, 0, "ENDTAB");
  Group(s, 0, "ENDSEC");
  Group(s, 0, "SECTION");
  Group(s, 2, "BLOCKS");
  Group(s, 0, "BLOCK");
  Group(s, 8, "0");
  Group(s, 2, "TAG2");
  Group(s, 70, "2");
  Point(s, 10, 0, 0);
  Group(s, 0, "LINE");
  Group(s, 8, "0");
  Point(s, 10, 0, 0);
  Point(s, 11, 1, 1);
  Lwpolyline(s, "L3", 0, 0);
  SolidHatch(s, "0", 0, 0);
  for (int a = 0; a < 2; ++a) {
    Group(s, 0, "ATTDEF");
    Group(s, 8, "0");
    Point(s, 10, 0, a);
    Group(s, 40, "0.2");
    Group(s, 1, "");
    Group(s, 3, "Value?");
    Group(s, 2, "T" + std::to_string(a));
    Group(s, 70, "0");
  }
  Group(s, 0, "ENDBLK");
  Group(s, 0, "ENDSEC");
  Group(s, 0, "SECTION");
  Group(s, 2, "ENTITIES");
  for (int i = 0; i < entities; ++i) {
    const double x = (i % 40) * 4.0, y = (i / 40) * 4.0;
    const std::string layer = "L" + std::to_string(i % 10);
    switch (i % 7) {
      case 0:
        Group(s, 0, "LINE");
        Group(s, 8, layer);
        Point(s, 10, x, y);
        Point(s, 11, x + 3, y + 2);
        break;
      case 1:
        Group(s, 0, "ARC");
        Group(s, 8, layer);
        Group(s, 62, std::to_string(i % 255 + 1));
        Point(s, 10, x, y);
        Group(s, 40, "1.5");
        Group(s, 50, "30.0");
        Group(s, 51, "120.0");
        break;
      case 2:
        Group(s, 0, "CIRCLE");
        Group(s, 8, layer);
        Point(s, 10, x, y);
        Group(s, 40, "1.25");
        break;
      case 3:
        Group(s, 0, "TEXT");
        Group(s, 8, layer);
        Point(s, 10, x, y);
        Group(s, 40, "0.25");
        Group(s, 1, "Room " + std::to_string(i));
        break;
      case 4: Lwpolyline(s, layer, x, y); break;
      case 5: SolidHatch(s, layer, x, y); break;
      default:
        Group(s, 0, "INSERT");
        Group(s, 8, layer);
        Group(s, 66, "1");
        Group(s, 2, "TAG2");
        Point(s, 10, x, y);
        for (int a = 0; a < 2; ++a) {
          Group(s, 0, "ATTRIB");
          Group(s, 8, layer);
          Point(s, 10, x, y + a);
          Group(s, 40, "0.2");
          Group(s, 1, "V" + std::to_string(i) + "_" + std::to_string(a));
          Group(s, 2, "T" + std::to_string(a));
          Group(s, 70, "0");
        }
        Group(s, 0, "SEQEND");
        Group(s, 8, layer);
        break;
    }
  }
  Group(s, 0, "ENDSEC");
  Group(s, 0, "EOF");
  return s;
}

struct Digest {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
};

class ImportStoreDigestTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    UseLayer();
    platform::ClearPendingInput();
    Write_Ini_Bool(kDxfSection, "Interactive", false);
    Write_Ini_String(kDxfSection, "Settings File", "ASSIGN.INI");
    ASSERT_EQ(platform::WriteWholeFile(AssignSettingsFilePath(), "[DEFAULTS]\r\nBASE UNIT=3\r\nENLARGEMENT=1\r\n"), 0);
    writeFile("mixed.dxf", MixedFile(1400));
    file = path("mixed.dxf");
  }
  void TearDown() override {
    platform::ClearPendingInput();
    DrawingTest::TearDown();
  }
  // Every page as the stream holds it once flushed, with the space's
  // anchors of layers and symbols. The layers keep the imported file's name,
  // which holds the test's own folder: it is blanked.
  uint64_t DrawingDigest() {
    addrSpcFlush(&space);
    const auto bytes = stream.Bytes();
    std::string image(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (size_t at = image.find(file); at != std::string::npos; at = image.find(file, at))
      image.replace(at, file.size(), file.size(), '#');
    Digest d;
    d.Add(image.data(), image.size());
    const lgl_addr first = space.firstLayer, last = space.lastLayer;
    d.Add(&first, sizeof first);
    d.Add(&last, sizeof last);
    d.Add(space.symAnchor, sizeof space.symAnchor);
    return d.h;
  }
  std::string file;
};

// Computed with the import as it stored before: one record's blocks taken
// slot by slot, inserts and hatches written several times over.
constexpr uint64_t kImportedDigest = 0x7aba28b51b202e64;
constexpr uint64_t kUndoneDigest = 0x5f922ff960b2a6d7;
constexpr uint64_t kRedoneDigest = 0xc47357c6e540226b;

TEST_F(ImportStoreDigestTest, ImportStoresTheSameBytes) {
  ASSERT_TRUE(ImportDwgFile(file));
  EXPECT_EQ(DrawingDigest(), kImportedDigest) << std::hex << DrawingDigest();
}

// With an undo buffer the import is one step; taking it back and doing it
// again leave the same drawings as before.
TEST_F(ImportStoreDigestTest, ImportUndoneAndRedoneStoresTheSameBytes) {
  TKVUndoBuf& undo = UseUndo();
  undo.AddStop();
  ASSERT_TRUE(ImportDwgFile(file));
  const uint64_t imported = DrawingDigest();
  EXPECT_EQ(imported, kImportedDigest) << std::hex << imported;
  undo.UndoStep();
  EXPECT_EQ(DrawingDigest(), kUndoneDigest) << std::hex << DrawingDigest();
  undo.RedoStep();
  EXPECT_EQ(DrawingDigest(), kRedoneDigest) << std::hex << DrawingDigest();
}

}  // namespace
}  // namespace krvn::dxf
