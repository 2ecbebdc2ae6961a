// The fixture of the polyline editor's tests: the command driver (plan view,
// one drawing unit one pixel) with Z base 0 and Z height 96, polylines and
// voids built from point lists, and the whole drawing as text, voids and
// vertices included, so that a case can do, undo and redo an edit and
// compare.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "support/command_driver.h"

namespace krvn::test {

// A vertex of a test polyline: its point and the bulge of its segment.
struct TV {
  double x;
  double y;
  double bulge = 0.0;
};

class PolylineFixture : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    SetSavevarZBase(0.0);
    SetSavevarZHeight(96.0);
    SetSavevarPickBoxHalfSize(4);
  }

  static void AddVerts(lgl_addr& f, lgl_addr& l, const std::vector<TV>& pts) {
    for (const TV& t : pts) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = point{t.x, t.y, 0.0};
      v.bulge = t.bulge;
      v.shape = t.bulge != 0.0 ? kPvertArc : kPvertStraight;
      ASSERT_TRUE(polyvert_add(v, f, l));
    }
  }

  // A polyline on the current layer, z base 0 and z height 96.
  EntRecord AddPline(const std::vector<TV>& pts, bool closed, double z1 = 0.0, double z2 = 96.0) {
    EntRecord e;
    ent_init(e, kEntPolyline);
    lgl_addr f = NilAddr(), l = NilAddr();
    AddVerts(f, l, pts);
    e.pline.vfirst = f;
    e.pline.vlast = l;
    e.pline.closed = closed ? 1 : 0;
    e.pline.z1 = z1;
    e.pline.z2 = z2;
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, layer.addr));
    return e;
  }

  // A closed void of the polyline; the polyline is read again afterwards.
  EntRecord AddVoid(EntRecord& pl, const std::vector<TV>& pts) {
    EntRecord v;
    std::memset(&v, 0, sizeof v);
    EXPECT_TRUE(plvoid_add(pl, v));
    lgl_addr f = v.pline.vfirst, l = v.pline.vlast;
    AddVerts(f, l, pts);
    v.pline.vfirst = f;
    v.pline.vlast = l;
    v.pline.closed = 1;
    EXPECT_TRUE(plvoid_update(v));
    pl = ReadEntity(pl.addr);
    return v;
  }

  // The points of a chain, as text.
  static std::string Chain(lgl_addr first) {
    std::ostringstream out;
    for (const PvertRecord& v : polyvert_readchain(&ActiveSpace(), first)) {
      // What lies within 1e-12 of 0 is 0: an arc's end point comes from
      // its centre, radius and angle.
      auto num = [](double d) { return std::fabs(d) < 1e-12 ? 0.0 : d; };
      out << "(" << num(Copy(v.pnt.x)) << "," << num(Copy(v.pnt.y));
      if (Copy(v.bulge) != 0.0) out << " b" << Copy(v.bulge);
      out << ")";
    }
    return out.str();
  }
  static TKVAddrSpace& ActiveSpace() { return *ActiveAddrSpace(); }

  // The whole drawing as text: every entity's kind and header fields an
  // edit may change, a polyline's flags, elevations, vertices and voids.
  std::string Drawing() {
    std::ostringstream out;
    out << "entities " << Copy(ReadLayer(layer.addr).entcount) << "\n";
    ModeRecord m;
    mode_init(m);
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); ent_get(e, a, false);) {
      ent_next(a, e, m);
      out << "kind " << int(e.kind) << " colour " << Copy(e.color) << " hatched " << int(e.hatched);
      if (e.kind == kEntLine) {
        out << " " << Copy(e.line.p1.x) << "," << Copy(e.line.p1.y) << "-" << Copy(e.line.p2.x) << ","
            << Copy(e.line.p2.y);
      } else if (e.kind == kEntArc || e.kind == kEntCircle) {
        const EntCircle c = e.circle;
        out << " " << c.centre.x << "," << c.centre.y << " r" << c.radius << " " << c.startang << ".." << c.endang;
      } else if (e.kind == kEntPolyline) {
        const EntPolyline p = e.pline;
        out << " closed " << int(p.closed) << " flag " << int(p.plflag2) << " z" << p.z1 << ".." << p.z2 << " "
            << Chain(p.vfirst);
        lgl_addr va = p.voidfirst;
        EntRecord v;
        for (int guard = 0; guard < 100 && plvoid_get(v, va); ++guard) {
          out << " void" << Chain(v.pline.vfirst);
          va = v.next;
        }
      }
      out << "\n";
    }
    return out.str();
  }

  void ExpectUndoRedo(const std::string& before, const std::string& after) {
    undo->UndoStep();
    EXPECT_EQ(Drawing(), before) << "undone";
    undo->RedoStep();
    EXPECT_EQ(Drawing(), after) << "redone";
  }
};

}  // namespace krvn::test
