// The fixture of the selection and erase tests: the command driver's
// drawing shown at a pixel size of 0.1 (the window spans x -5..35, y -5..25),
// with helpers that add lines and circles and that read the drawing back.
#pragma once

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/selection_sets.h"
#include "database/views.h"
#include "display/display_hooks.h"
#include "display/view_window.h"
#include "geometry/view_pixel.h"
#include "support/command_driver.h"

namespace krvn::test {

class SelectTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    InstallDisplayHooks();  // the area and fence tests of the walks
    ScaleTable.currentFactor = 10;
    ScaleTable.cornerX = -5;
    ScaleTable.cornerY = -5;
    view_window_set(-5, -5, 35, 25);
    view_clip_select(1);
    view_setup();
    ASSERT_NEAR(pixsize(), 0.1, 1e-12);
  }

  lgl_addr Line(point p1, point p2, lgl_addr on = {}) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = p1;
    e.line.p2 = p2;
    AddEntity(e, isnil(on) || (on.page == 0 && on.offset == 0) ? layer.addr : on);
    return e.addr;
  }
  lgl_addr Circle(point c, double r) {
    EntRecord e;
    EntInitDefault(e, kEntCircle, 0);
    e.circle.centre = c;
    e.circle.radius = r;
    e.circle.startang = 0;
    e.circle.endang = 2 * 3.141592653589793;
    AddEntity(e, layer.addr);
    return e.addr;
  }

  bool Exists(lgl_addr a) {
    EntRecord e;
    return ent_get(e, a, false);
  }
  // Every entity of the drawing's layers, in chain order.
  std::vector<EntRecord> Entities() {
    std::vector<EntRecord> out;
    LyrRecord l;
    int n = 0;
    for (lgl_addr at = space.firstLayer; !isnil(at) && n < 20 && ReadLayerRecord(&space, at, l); ++n, at = l.next) {
      EntRecord e;
      std::memset(&e, 0, sizeof e);
      int m = 0;
      for (lgl_addr ea = l.entfirst; !isnil(ea) && m < 100 && ent_get(e, ea, false); ++m, ea = e.next)
        out.push_back(e);
    }
    return out;
  }
  // The drawing as text: each entity's bytes without links and addresses.
  std::string Drawing() {
    std::ostringstream out;
    for (EntRecord c : Entities()) {
      c.addr = c.next = c.prev = c.atrfirst = c.atrlast = c.layer = NilAddr();
      c.ssbits = 0;
      const auto* p = reinterpret_cast<const uint8_t*>(&c);
      for (size_t i = 0; i < kEntHeaderSize + sizeof(EntCircle); ++i) out << int{p[i]} << ",";
      out << "\n";
    }
    return out.str();
  }
  // The scratch sets of the commands, all empty when none runs.
  void ExpectScratchSetsEmpty() {
    for (int32_t n = 9; n <= 15; ++n) EXPECT_EQ(ssLength(n), 0) << "set " << n;
  }
  std::string ErrorText() { return sink.line(platform::Panel::Error); }
};

}  // namespace krvn::test
