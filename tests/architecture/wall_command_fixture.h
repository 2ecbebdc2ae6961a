// Smart-wall commands through the driver: stored walls on the current
// layer, and the whole drawing (every entity's kind and every object's
// stream, in chain order) compared around one Undo and Redo.
#pragma once

#include <initializer_list>
#include <sstream>
#include <string>

#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/object_lists.h"
#include "database/undo_buffer.h"
#include "geometry/view_pixel.h"
#include "support/command_driver.h"

namespace krvn::test {

class WallCommandTest : public CommandTest {
 protected:
  // What every case shares; the case's own settings follow, then Ready().
  void SetUp() override {
    CommandTest::SetUp();
    InstallArchitecture();
    SetSavevarZBase(0.0);
    SetSavevarWallStyle(msg_get(4734));
    SetSavevarPickBoxHalfSize(5);
    SetPixSize(1.0);
    SetSavevarLayerSearch(false);
    // New wall points join, uncapped, end code 8, as in a new drawing.
    ObjEntDefaults.flags[0] = 1;
    ObjEntDefaults.flags[1] = 0;
    ObjEntDefaults.flags[5] = 8;
  }

  // A wall on the current layer through the points, every point joined,
  // stored as an undo step of its own.
  lgl_addr Wall(std::initializer_list<point> pts) {
    TKVWalls made(nullptr, kEntWall);
    for (const point& p : pts) made.AddPointEx(p, true, 8, false, true);
    made.SetHeight(2500.0);
    EntRecord e;
    EntInitDefault(e, kEntWall, made.Id());
    AddEntity(e, layer.addr);
    Mark();
    return e.addr;
  }
  void Mark() {
    undo->AddStop();
    UndoSetStopPoint(undo.get());
  }

  // Every entity's kind and every object's stream, in chain order.
  std::string Drawing() {
    std::ostringstream out;
    for (EntRecord& e : Stored()) {
      out << int{e.kind} << ":";
      if (TKVEntityObj* o = space.objects->ObjectOf(e.addr))
        for (uint8_t b : o->StreamToBuffer()) out << int{b} << ",";
      out << "\n";
    }
    return out.str();
  }

  // Undo gives back the drawing before, Redo the one after.
  void ExpectOneUndoStep(const std::string& before) {
    const std::string after = Drawing();
    ASSERT_NE(after, before);
    undo->UndoStep();
    EXPECT_EQ(Drawing(), before);
    undo->RedoStep();
    EXPECT_EQ(Drawing(), after);
  }
};

}  // namespace krvn::test
