#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exchange/dwg/dxf_reader.h"

namespace krvn::dxf {
namespace {

std::string FixtureBytes(const std::string& name) {
  std::ifstream in(std::string(KRVN_TEST_FIXTURES_DIR) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// What the import is handed record by record equals what the whole reading
// keeps, for both spaces of both fixtures and a file whose section ends in
// a carriage return and a blank.
TEST(DxfEntityStream, DeliversTheRecordsOfTheWholeReading) {
  for (const char* name : {"dxf/r12_kinds.dxf", "dxf/v2000_kinds.dxf", "repro/dxf-endsec-carriage-return-blank.dxf",
                           "repro/dxf-entities-section-twice.dxf"}) {
    const std::string bytes = FixtureBytes(name);
    DxfDrawing whole, deferred;
    ASSERT_FALSE(DxfRead(bytes, whole)) << name;
    ASSERT_FALSE(DxfRead(bytes, deferred, true)) << name;
    EXPECT_TRUE(deferred.modelSpace.empty());
    for (int space = 0; space < 2; ++space) {
      const std::vector<DxfEntity>& list = space ? whole.paperSpace : whole.modelSpace;
      EXPECT_EQ(space ? deferred.paperCount : deferred.modelCount, static_cast<int32_t>(list.size())) << name;
      DxfEntityStream stream(bytes, deferred, space == 1, 1.0);
      size_t i = 0;
      while (const DxfEntity* e = stream.Next()) {
        ASSERT_LT(i, list.size()) << name;
        EXPECT_EQ(e->kind, list[i].kind) << name << " " << i;
        EXPECT_EQ(e->colour, list[i].colour) << name << " " << i;
        EXPECT_EQ(e->attribs.size(), list[i].attribs.size()) << name << " " << i;
        EXPECT_DOUBLE_EQ(e->p[0].x, list[i].p[0].x) << name << " " << i;  // unit factor applied alike
        EXPECT_EQ(e->clip.size(), list[i].clip.size()) << name << " " << i;
        ++i;
      }
      EXPECT_EQ(i, list.size()) << name;
      EXPECT_FALSE(stream.damage());
    }
  }
}

}  // namespace
}  // namespace krvn::dxf

namespace krvn::dxf {
namespace {

std::vector<std::string> StreamTestLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t nl = bytes.find('\n', at);
    const size_t stop = nl == std::string::npos ? bytes.size() : nl + 1;
    lines.push_back(bytes.substr(at, stop - at));
    at = stop;
  }
  return lines;
}

// One line of each fixture damaged at a time: the open that only checks
// the entities' structure, codes and numbers opens every file the whole
// reading opens, reports a damage both find at the same line, and what it
// opens its streams deliver as counted and undamaged.
TEST(DxfEntityStream, OpenRefusesWhatTheWholeReadingRefuses) {
  for (const char* name : {"dxf/r12_kinds.dxf", "dxf/v2000_kinds.dxf"}) {
    const std::vector<std::string> lines = StreamTestLines(FixtureBytes(name));
    for (size_t i = 0; i < lines.size(); ++i) {
      for (const char* damage : {"x\n", "1e999\n", "1.5\n", "", "+12\n"}) {
        std::string bytes;
        for (size_t k = 0; k < lines.size(); ++k) bytes += k == i ? std::string(damage) : lines[k];
        DxfDrawing whole, deferred;
        const DxfError w = DxfRead(bytes, whole);
        const DxfError d = DxfRead(bytes, deferred, true);
        if (!w) {
          ASSERT_FALSE(d) << name << " line " << i + 1 << " '" << damage << "': " << d.message;
        }
        if (w && d && *damage) {
          // One damaged line: both name it alike.
          EXPECT_EQ(w.message, d.message) << name << " line " << i + 1 << " '" << damage << "'";
          EXPECT_EQ(w.line, d.line) << name << " line " << i + 1 << " '" << damage << "'";
        }
        if (d) continue;
        for (int space = 0; space < 2; ++space) {
          DxfEntityStream stream(bytes, deferred, space == 1, 1.0);
          size_t n = 0;
          while (stream.Next()) ++n;
          EXPECT_EQ(static_cast<int32_t>(n), space ? deferred.paperCount : deferred.modelCount) << name << " line " << i + 1;
          EXPECT_FALSE(stream.damage()) << name << " line " << i + 1;
        }
      }
    }
  }
}

}  // namespace
}  // namespace krvn::dxf

namespace krvn::dxf {
namespace {

// Layers whose names differ only in case, records naming them in every case
// and one naming no layer: each record gets the colour of the first layer
// whose name matches, as DxfDrawing::FindLayer finds it, in the whole
// reading and on delivery, also when the list changes between records.
TEST(DxfEntityStream, ByLayerTakesTheFirstLayerOfTheNameInAnyCase) {
  std::string s;
  auto group = [&s](int code, const std::string& value) { s += std::to_string(code) + "\n" + value + "\n"; };
  group(0, "SECTION"), group(2, "TABLES"), group(0, "TABLE"), group(2, "LAYER");
  const std::pair<const char*, int> layers[] = {{"Walls", 3}, {"WALLS", 5}, {"floor", 2}, {"0", 7}};
  for (const auto& [name, colour] : layers)
    group(0, "LAYER"), group(2, name), group(70, "0"), group(62, std::to_string(colour)), group(6, "CONTINUOUS");
  group(0, "ENDTAB"), group(0, "ENDSEC"), group(0, "SECTION"), group(2, "ENTITIES");
  const char* named[] = {"walls", "WALLS", "Floor", "none", "FLOOR", "wAlls", "0", "walls"};
  for (const char* layer : named) {
    group(0, "CIRCLE"), group(8, layer), group(10, "1.0"), group(20, "2.0"), group(30, "0.0"), group(40, "1.0");
  }
  group(0, "ENDSEC"), group(0, "EOF");

  DxfDrawing whole, deferred;
  ASSERT_FALSE(DxfRead(s, whole));
  ASSERT_FALSE(DxfRead(s, deferred, true));
  ASSERT_EQ(whole.modelSpace.size(), std::size(named));
  auto expected = [](const DxfDrawing& d, const std::string& layer) {
    const DxfLayer* l = d.FindLayer(layer);
    return l ? l->colour : 7;
  };
  const int32_t firstColours[] = {3, 3, 2, 7, 2, 3, 7, 3};
  for (size_t i = 0; i < std::size(named); ++i) {
    EXPECT_EQ(whole.modelSpace[i].colour, firstColours[i]) << i;
    EXPECT_EQ(whole.modelSpace[i].colour, expected(whole, named[i])) << i;
  }
  {
    DxfEntityStream stream(s, deferred, false, 1.0);
    size_t i = 0;
    while (const DxfEntity* e = stream.Next()) {
      ASSERT_LT(i, std::size(named));
      EXPECT_EQ(e->colour, firstColours[i]) << i;
      ++i;
    }
    EXPECT_EQ(i, std::size(named));
  }
  // The list changes between deliveries: the first "Walls" goes, then a
  // layer is added in front (the list grows and moves).
  DxfEntityStream stream(s, deferred, false, 1.0);
  std::vector<int32_t> colours;
  while (const DxfEntity* e = stream.Next()) {
    EXPECT_EQ(e->colour, expected(deferred, e->layer)) << colours.size() << " " << e->layer;
    colours.push_back(e->colour);
    if (colours.size() == 2) deferred.layers.erase(deferred.layers.begin());
    if (colours.size() == 4) {
      DxfLayer front;
      front.name = "FLOOR";
      front.colour = 40;
      deferred.layers.insert(deferred.layers.begin(), front);
    }
  }
  EXPECT_EQ(colours, (std::vector<int32_t>{3, 3, 2, 7, 40, 5, 7, 5}));
}

}  // namespace
}  // namespace krvn::dxf

namespace krvn::dxf {
namespace {

// Records of lines of every form the open accepts (codes between blanks,
// LF and CR LF ends, a CR before the end, comments, a code line and a value
// too long to be put by their place) reach the stream as the whole reading
// reads them.
TEST(DxfEntityStream, GroupsOfEveryLineFormAreDeliveredAsRead) {
  const std::string longText(70000, 'a');
  const std::string longCode = "10" + std::string(40, ' ');
  const std::string bytes =
      "0\nSECTION\n2\nENTITIES\n"
      "  0\r\nLINE\r\n  8\r\nL1\r\n 10\r\n1.5\r\n 20\r\n2.5\r\n 30\r\n0.0\r\n 11\r\n3\r\n 21\r\n4\r\n 31\r\n0\r\n"
      "0\nTEXT\n999\na comment\n8\nL2\n10\n-7.25\n20\n8\n30\n0\n40\n2.5\n1\n" + longText + "\n"
      "0\r\nCIRCLE\r\n8\r\nL3  \r\n" + longCode + "\r\n1.25\r\n20\r\n  -2.5  \r\n40\r\n0.5\r\r\n"
      "0\nARC\n8\nL4\n10\n1e2\n20\n+3\n40\n12345678901234567890.5\n50\n30\n51\n-45.5\n62\n 5\n"
      "0\nENDSEC\n0\nEOF\n";
  DxfDrawing whole, deferred;
  ASSERT_FALSE(DxfRead(bytes, whole));
  ASSERT_FALSE(DxfRead(bytes, deferred, true));
  ASSERT_EQ(whole.modelSpace.size(), 4u);
  DxfEntityStream stream(bytes, deferred, false, 1.0);
  size_t i = 0;
  while (const DxfEntity* e = stream.Next()) {
    ASSERT_LT(i, whole.modelSpace.size());
    const DxfEntity& want = whole.modelSpace[i];
    EXPECT_EQ(e->kind, want.kind) << i;
    EXPECT_EQ(e->layer, want.layer) << i;
    EXPECT_EQ(e->colour, want.colour) << i;
    EXPECT_EQ(e->pieces, want.pieces) << i;
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(e->p[k].x, want.p[k].x) << i;
      EXPECT_EQ(e->p[k].y, want.p[k].y) << i;
    }
    EXPECT_EQ(e->radius, want.radius) << i;
    EXPECT_EQ(e->height, want.height) << i;
    EXPECT_EQ(e->startAngle, want.startAngle) << i;
    EXPECT_EQ(e->endAngle, want.endAngle) << i;
    ++i;
  }
  EXPECT_EQ(i, whole.modelSpace.size());
  EXPECT_FALSE(stream.damage());
  // The values themselves, not only an agreement.
  ASSERT_EQ(i, 4u);
  EXPECT_EQ(whole.modelSpace[0].p[1].y, 4.0);
  EXPECT_EQ(whole.modelSpace[1].p[0].x, -7.25);
  EXPECT_EQ(whole.modelSpace[2].p[0].x, 1.25);
  EXPECT_EQ(whole.modelSpace[2].p[0].y, -2.5);
  EXPECT_EQ(whole.modelSpace[2].radius, 0.5);
  EXPECT_EQ(whole.modelSpace[3].p[0].x, 100.0);
  EXPECT_EQ(whole.modelSpace[3].colour, 5);
}

}  // namespace
}  // namespace krvn::dxf
