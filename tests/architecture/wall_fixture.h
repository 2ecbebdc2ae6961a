// A drawing with the wall class installed, a current layer and an undo
// buffer, and walls stored the way a command stores them: a wall object is
// filled, then its entity record is added and the drawing's own object takes
// over its data.
#pragma once

#include <initializer_list>
#include <vector>

#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/object_lists.h"
#include "database/stored_entity.h"
#include "geometry/vectors.h"
#include "styles/arch/style_lists.h"
#include "style_tables/linetypes/line_type_table.h"
#include "support/drawing_test.h"

namespace krvn::test {

class WallTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer();
    InstallArchitecture();
    // The walls make their drawing's style lists on first use: the style
    // services must be there to let them go with the drawing.
    InstallLineTypeHooks();
    SetSavevarZBase(0.0);
    SetSavevarWallStyle(msg_get(4734));
  }

  struct WallSpec {
    std::vector<point> pts;
    int8_t refLine = -1;
    bool flip = false;
    bool tee = false;  // both ends capped
    double height = 96.0;
    lgl_addr onLayer{-1, 0};
    bool layerJoin = false;  // joins walls of other layers that have it too
  };

  // Stores a wall and answers the drawing's object of it.
  TKVWalls* Store(const WallSpec& s, EntRecord* record = nullptr) {
    TKVWalls made(nullptr, kEntWall);
    for (size_t i = 0; i < s.pts.size(); ++i) {
      const bool end = i == 0 || i + 1 == s.pts.size();
      made.AddPointEx(s.pts[i], true, 8, s.tee && end, true);
    }
    made.Rec.refLine = s.refLine;
    made.Rec.flip = s.flip ? 1 : 0;
    made.SetHeight(s.height);
    made.LayerJoin = s.layerJoin ? 1 : 0;
    EntRecord e;
    EntInitDefault(e, kEntWall, made.Id());
    AddEntity(e, isnil(s.onLayer) ? layer.addr : s.onLayer);
    if (record) *record = e;
    return dynamic_cast<TKVWalls*>(space.objects->ObjectOf(e.addr));
  }
  TKVWalls* Store(std::initializer_list<point> pts, EntRecord* record = nullptr) {
    WallSpec s;
    s.pts = pts;
    return Store(s, record);
  }

  // The style every wall of these tests uses: two lines 100 apart unless a
  // case changes it.
  TWallStyleObj* Style() { return SpaceStyleLists(&space)->CurrentWallStyle(); }


  LyrRecord layer;
};

}  // namespace krvn::test
