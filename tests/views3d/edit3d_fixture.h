// The fixture of the 3D edit commands' tests: the modelling fixture with
// the 3D edit commands reached from the 3D edit menu also in plan (INI
// EditForceTo3D), the classic key layout, helpers that store 3D lines,
// slabs, circles and plan lines, and the whole drawing as text, the
// header's attributes included, so a case can do, undo and redo a command
// and compare.
#pragma once

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/preferences.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/selection_sets.h"
#include "database/views.h"
#include "display/display_hooks.h"
#include "views3d/edit3d_common.h"
#include "views3d/modelling_fixture.h"

namespace krvn::test {

class Edit3DTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    InstallDisplayHooks();  // the area tests of the selection walks
    Prefs.EditForceTo3D = true;
    Prefs.New3DMenus = false;
    SetSavevarSelMode(2);  // two clicks select what lies inside their area
    SetSvEnlarge3DFx(1);
    SetSvEnlarge3DFy(1);
    SetSvEnlarge3DFz(1);
  }
  void TearDown() override {
    SetSvViewMode(0);
    setident(CurViewMat);
    ModellingTest::TearDown();
  }

  // Page 1 of the 3D edit menu: F1 move, F2 copy, F4 mirror, F6 enlarge,
  // F7 erase.
  void Start(int32_t key) {
    OpenEdit3D();
    FnKey(key);
  }
  // A window selection by two clicks.
  void Window(double x1, double y1, double x2, double y2) {
    Click(x1, y1);
    Click(x2, y2);
  }

  // On the current layer, or on the layer given.
  lgl_addr Line3D(point p1, point p2, lgl_addr on = NilAddr()) {
    EntRecord e;
    EntInitDefault(e, kEntLine3D, 0);
    e.line.p1 = p1;
    e.line.p2 = p2;
    AddEntity(e, isnil(on) ? layer.addr : on);
    return e.addr;
  }
  lgl_addr Line2D(point p1, point p2) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = p1;
    e.line.p2 = p2;
    AddEntity(e, layer.addr);
    return e.addr;
  }
  lgl_addr Slab(double x, double y, double side) {
    EntRecord e;
    EntInitDefault(e, kEntSlab, 0);
    e.poly.nverts = 4;
    e.poly.isslab = 1;
    e.poly.closed = 1;
    const point v[4] = {{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}};
    for (int i = 0; i < 4; ++i) SetPolyVert(e, i, v[i]);
    SetPolyTop(e, point{x, y, 5});  // above the first vertex
    AddEntity(e, layer.addr);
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

  // The names and values of the header's attributes.
  static std::string HeaderAttributes() {
    std::ostringstream out;
    lgl_addr a = SavevarHeaderAtrFirst();
    AtrRecord r;
    for (int n = 0; n < 100 && !isnil(a) && atr_get(r, a); ++n) {
      std::string text;
      atr_2str(r, text, 255);
      out << AtrName(r) << "=" << text << "\n";
      atr_next(a, r);
    }
    return out.str();
  }
  static int CountAttributes(const std::string& name) {
    int n = 0;
    lgl_addr a = SavevarHeaderAtrFirst();
    AtrRecord r;
    for (int i = 0; i < 100 && !isnil(a) && atr_get(r, a); ++i) {
      if (AtrName(r) == name) ++n;
      atr_next(a, r);
    }
    return n;
  }

  std::string Whole() { return Model() + HeaderAttributes(); }
  void ExpectWholeUndoRedo(const std::string& before, const std::string& after) {
    undo->UndoStep();
    EXPECT_EQ(Whole(), before) << "undone";
    undo->RedoStep();
    EXPECT_EQ(Whole(), after) << "redone";
  }

  static bool Exists(lgl_addr a) {
    EntRecord e;
    return ent_get(e, a, false);
  }
  static point P1(const EntRecord& e) { return e.line.p1; }
  static point P2(const EntRecord& e) { return e.line.p2; }
};

}  // namespace krvn::test
