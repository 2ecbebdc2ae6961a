// The VRML export: the header and closing brace around one face set per
// face, faces longer than four vertices cut into triangles, colours and
// coordinates as reals with "." in any locale, CR LF lines, and a target
// that stays as it was when the file cannot be written.
#include <clocale>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "exchange/mesh/vrml_export.h"
#include "support/command_driver.h"
#include "coloured_polygons.h"

namespace krvn::test {
namespace {

namespace fs = std::filesystem;

const char* const kHeader =
    "#VRML V1.0 ascii\r\n# Written by Korvane\r\n \r\n \r\nSeparator\r\n \r\n{\r\n  NormalBinding\r\n  {\r\n"
    "    value PER_FACE\r\n  }\r\n \r\n \r\n";

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

using VrmlExportTest = ColouredPolygonTest;

TEST_F(VrmlExportTest, LinesAndTextAloneGiveTheHeaderAndTheClosingBraceOnly) {
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p1 = point{0, 0, 0};
  line.line.p2 = point{100, 0, 0};
  AddEntity(line, SavevarCurrentLayer());
  EntRecord text;
  ent_init(text, kEntText);
  text.text.size = 10.0;
  text.text.text.set("label");
  AddEntity(text, SavevarCurrentLayer());

  ASSERT_TRUE(VrmlExportFile(path("lines.wrl")));
  EXPECT_EQ(readFile("lines.wrl"), std::string(kHeader) + "}\r\n");
}

TEST_F(VrmlExportTest, AQuadIsOneFaceSetAndAPentagonThreeTriangles) {
  // A red colour of the palette, when it has one.
  int32_t red = -1;
  for (int32_t c = 0; c < 256 && red < 0; ++c) {
    uint8_t r = 0, g = 0, b = 0;
    KRVNPenToRGB(c, r, g, b);
    if (r == 255 && g == 0 && b == 0) red = c;
  }
  AddPolygon({{0, 0, 0}, {10.5, 0, 0}, {10.5, 20, 0}, {0, 20, 0.25}}, red < 0 ? 1 : red);
  // A locale that writes decimal commas changes nothing.
  const std::string was = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const bool ok = VrmlExportFile(path("quad.wrl"));
  std::setlocale(LC_NUMERIC, was.c_str());
  ASSERT_TRUE(ok);
  const std::string quad = readFile("quad.wrl");
  std::string face = "  Material {\r\n    diffuseColor \r\n";
  if (red >= 0) face += "   1 0 0 }\r\n";
  EXPECT_NE(quad.find(face), std::string::npos) << quad;
  EXPECT_NE(quad.find(" Coordinate3\r\n {\r\n  point\r\n  [\r\n   0 0 0,\r\n   10.5 0 0,\r\n   10.5 20 0,\r\n"
                      "   0 20 0.25\r\n  ]\r\n }\r\n IndexedFaceSet\r\n {\r\n  coordIndex\r\n  [\r\n   0,1,2,3,-1\r\n"
                      "  ]\r\n }\r\n}\r\n"),
            std::string::npos)
      << quad;
  EXPECT_EQ(quad.rfind(kHeader, 0), 0u);
  // Every line ends with CR LF.
  EXPECT_EQ(Occurrences(quad, "\n"), Occurrences(quad, "\r\n"));

  std::vector<point> pentagon;
  for (int i = 0; i < 5; ++i) pentagon.push_back(point{100 * std::cos(i * 2 * M_PI / 5), 100 * std::sin(i * 2 * M_PI / 5), 0});
  EntRecord first;
  ASSERT_TRUE(ent_get(first, StoredEntities().front().addr, false));
  ASSERT_TRUE(ent_del(first));
  AddPolygon(pentagon, 3);
  ASSERT_TRUE(VrmlExportFile(path("pentagon.wrl")));
  const std::string five = readFile("pentagon.wrl");
  EXPECT_EQ(Occurrences(five, " IndexedFaceSet\r\n"), 3u);
  EXPECT_EQ(Occurrences(five, "   0,1,2,-1\r\n"), 3u);
  EXPECT_EQ(Occurrences(five, "   0,1,2,3,-1\r\n"), 0u);
}

TEST_F(VrmlExportTest, AFileThatCannotBeWrittenLeavesNothingAndReportsFalse) {
  AddPolygon({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, 2);
  EXPECT_FALSE(VrmlExportFile(path("nowhere/scene.wrl")));
  EXPECT_FALSE(fs::exists(nativePath("nowhere")));
}

}  // namespace
}  // namespace krvn::test
