// The command fixture of the mesh exports: polygons of the colour given on
// the current layer.
#pragma once

#include <cstdint>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "support/command_driver.h"

namespace krvn::test {

class ColouredPolygonTest : public CommandTest {
 protected:
  void AddPolygon(const std::vector<point>& pts, int32_t colour = 3) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    e.poly.nverts = static_cast<int32_t>(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      e.poly.verts[i] = pts[i];
      e.poly.edgeflags[i] = 1;
    }
    // The stored entity takes the current properties.
    StateRec.props.color = colour;
    AddEntity(e, SavevarCurrentLayer());
  }
};

}  // namespace krvn::test
