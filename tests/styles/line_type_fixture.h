// A drawing with the line-type services installed, the built-in names set,
// and line-type files written into the program folder's line-type folder.
#pragma once

#include <string>
#include <vector>

#include "core/point.h"
#include "database/upcalls.h"
#include "style_tables/linetypes/line_type_table.h"
#include "support/drawing_test.h"

namespace krvn::test {

class LineTypeTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    InstallLineTypeHooks();
    InstallBuiltinWinLineStyles(&space);
    setMessageTexts("KrvnWin.Msg", {{135, "Solid"}, {136, "Dotted"}, {137, "Dashed"}, {138, "Dash-dot"}});
  }

  static std::string FileText(int segments, const std::vector<std::string>& segs, const std::string& extra = "") {
    std::string t = "[Line Definition]\r\nSegments=" + std::to_string(segments) + "\r\n" + extra;
    for (size_t i = 0; i < segs.size(); ++i) t += "Seg" + std::to_string(i + 1) + "=" + segs[i] + "\r\n";
    return t;
  }
  void WriteType(const std::string& name, const std::string& text) const {
    writeFile("Support Files/Line Types/" + name + ".klt", text);
  }
  // A definition of n segments whose values tell them apart.
  static line_desc Def(const std::string& name, int n, uint16_t endCorrection = 1, double factor = 24.0) {
    line_desc d;
    d.name = name;
    d.endCorrection = endCorrection;
    d.factor = factor;
    for (int i = 0; i < n; ++i) d.segments.push_back(Point2D{0.125 * (i + 1), i % 2 ? -0.5 : 100.25});
    d.count = static_cast<uint16_t>(n);
    return d;
  }
  static void Put(TKVAddrSpace& s, int32_t slot, const line_desc& d) {
    FreeLineTypeSlot(&s, slot);
    s.lineTypes[slot] = NewLineDesc(d, slot);
  }
};

}  // namespace krvn::test
