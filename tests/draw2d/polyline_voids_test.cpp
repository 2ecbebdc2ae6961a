#include "draw2d/polyline_voids.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "draw2d/curve_fixture.h"
#include "draw2d/polyline_input.h"

namespace krvn::test {
namespace {

class PlineVoidsTest : public CurveFixture {
 protected:
  void SetUp() override {
    CurveFixture::SetUp();
    SetSavevarSelMode(1);  // a click selects the entity under it
    SetSavevarPickBoxHalfSize(5);
  }
  // A square polyline with its lower left corner at (x, y).
  static lgl_addr Square(double x, double y, double side, bool closed = true) {
    lgl_addr first = NilAddr(), last = NilAddr();
    const double c[4][2] = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    for (const auto& p : c) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = point{p[0], p[1], 0.0};
      EXPECT_TRUE(polyvert_add(v, first, last));
    }
    EntRecord e;
    EntInitDefault(e, kEntPolyline, 0);
    EntPolyline pl = e.pline;
    pl.vfirst = first;
    pl.vlast = last;
    pl.closed = closed ? 1 : 0;
    e.pline = pl;
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    return e.addr;
  }
  static EntRecord Read(lgl_addr a) {
    EntRecord e;
    EXPECT_TRUE(ent_get(e, a, false));
    return e;
  }
  // The drawing with every polyline's voids and their vertices.
  std::string Whole() {
    std::ostringstream out;
    out << Drawing();
    for (const EntRecord& e : Stored()) {
      if (e.kind != kEntPolyline) continue;
      out << "voids " << plvoid_count(e);
      for (lgl_addr a = EntPolyline(e.pline).voidfirst; !isnil(a);) {
        EntRecord v;
        if (!plvoid_get(v, a)) break;
        for (const PvertRecord& p : polyvert_readchain(ActiveAddrSpace(), EntPolyline(v.pline).vfirst))
          out << " (" << Copy(p.pnt.x) << "," << Copy(p.pnt.y) << ")";
        a = v.next;
      }
      out << "\n";
    }
    return out.str();
  }
  void Run(int32_t mode) {
    SetSvVoidMode(mode);
    mstate_result(kMenuPlineVoids);
    ASSERT_EQ(Menu(), 3);
  }
};

TEST_F(PlineVoidsTest, SelectedPolylineBecomesAVoid) {
  const lgl_addr outer = Square(0, 0, 100);
  Square(40, 40, 20);
  Run(kVoidAdd);
  Click(0, 50);    // the target
  Click(40, 50);   // the polyline to absorb
  Exit();
  Exit();
  EXPECT_EQ(Stored().size(), 1u);
  EXPECT_EQ(plvoid_count(Read(outer)), 1);
  const std::string after = Whole();
  EXPECT_NE(after.find("(40,40) (60,40) (60,60) (40,60)"), std::string::npos) << after;
}

TEST_F(PlineVoidsTest, DeletingAndReleasingAVoid) {
  for (int32_t mode : {kVoidDelete, kVoidRelease}) {
    SCOPED_TRACE(mode);
    const lgl_addr outer = Square(0, 0, 100);
    const lgl_addr inner = Square(40, 40, 20);
    EntRecord target = Read(outer), source = Read(inner);
    int32_t count = 0;
    plvoid_absorb(target, source, count, false);
    ASSERT_EQ(count, 1);
    Run(mode);
    Click(0, 50);
    Click(60, 50);  // on the void's right side
    Exit();
    Exit();
    EXPECT_EQ(plvoid_count(Read(outer)), 0);
    const std::vector<EntRecord> all = Stored();
    ASSERT_EQ(all.size(), mode == kVoidRelease ? 2u : 1u);
    if (mode == kVoidRelease) {
      const EntPolyline p = all[1].pline;
      EXPECT_EQ(Copy(p.closed), 1);
      EXPECT_EQ(polyvert_count(p.vfirst), 4);
    }
    for (EntRecord e : Stored()) ent_del(e);
    undo->AddStop();
  }
}

TEST_F(PlineVoidsTest, RefusedTargetsAndSources) {
  Square(0, 0, 100, false);
  Run(kVoidAdd);
  Click(50, 0);
  EXPECT_EQ(Errors().back(), 3928);  // open
  Click(500, 500);
  EXPECT_EQ(Errors().back(), -100);  // nothing near
  Exit();

  const lgl_addr outer = Square(200, 0, 100);
  const lgl_addr holed = Square(220, 20, 50);
  EntRecord target = Read(outer), withVoid = Read(holed);
  const lgl_addr small = Square(230, 30, 5);
  EntRecord s = Read(small);
  int32_t count = 0;
  plvoid_absorb(withVoid, s, count, false);
  ASSERT_EQ(count, 1);
  withVoid = Read(holed);
  plvoid_absorb(target, withVoid, count, false);  // has voids of its own
  EntRecord self = Read(outer);
  plvoid_absorb(target, self, count, false);      // the target itself
  EXPECT_EQ(count, 1);
  EXPECT_EQ(plvoid_count(Read(outer)), 0);
}

}  // namespace
}  // namespace krvn::test
