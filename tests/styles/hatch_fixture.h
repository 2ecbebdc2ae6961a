// A drawing with a current layer and default properties, the pattern-file
// extension set, a pattern folder below the program folder, and helpers that
// write pattern files and build closed boundaries.
#pragma once

#include <string>
#include <vector>

#include "database/entity_init.h"
#include "database/layers.h"
#include "display/hatch_generator.h"
#include "display/hatch_patterns.h"
#include "support/drawing_test.h"

namespace krvn::test {

class HatchTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    layer = UseLayer();
    setMessageTexts("KrvnWin.Msg", {{kMsgPatternExtension, ".khp"}});
  }
  std::string PatternFolder() const { return path("Support Files/Hatch Patterns/"); }
  // A pattern file: header values and the family values in order.
  void WritePattern(const std::string& name, const std::vector<std::string>& families, double scale = 1.0,
                    double angleDeg = 0.0, int displayScale = 1) {
    std::string text = "[Header]\r\nScale=" + std::to_string(scale) + "\r\nAngle=" + std::to_string(angleDeg) +
                       "\r\nDisplay Scale=" + std::to_string(displayScale) +
                       "\r\nSegments=" + std::to_string(families.size()) + "\r\n[Segments]\r\n";
    char key[8];
    for (size_t i = 0; i < families.size(); ++i) {
      std::snprintf(key, sizeof key, "%.3d", int(i + 1));
      text += std::string(key) + "=" + families[i] + "\r\n";
    }
    writeFile("Support Files/Hatch Patterns/" + name + ".khp", text);
  }
  // A closed 3D polygon through the corners, stored on the layer.
  EntRecord Polygon(const std::vector<point>& corners) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    e.poly.nverts = static_cast<int32_t>(corners.size());
    for (size_t i = 0; i < corners.size(); ++i) e.poly.verts[i] = corners[i];
    e.poly.closed = 1;
    AddEntity(e, layer.addr);
    return ReadEntity(e.addr);
  }
  static std::vector<point> Square(double x0, double y0, double x1, double y1) {
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  }
  LyrRecord layer;
};

}  // namespace krvn::test
