// The fixture of the curve commands' tests: the command driver with Z base 0
// and Z height 96, the Curves menu a key away, and the whole drawing as text
// so that a case can do, undo and redo a command and compare.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/poly_vertices.h"
#include "support/command_driver.h"

namespace krvn::test {

class CurveFixture : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    SetSavevarZBase(0.0);
    SetSavevarZHeight(96.0);
  }

  // Page 1 of the root, Shift+F5: the Curves menu; then the command's key.
  void OpenCurves() { FnKey(15); }
  void Open(int32_t key) {
    OpenCurves();
    FnKey(key);
  }

  // The whole drawing as text: the current layer's entity count, then each
  // entity with its geometry, a digest of its stored bytes (links,
  // addresses and run-time fields cleared, which an undo may move), and a
  // polyline's vertices.
  std::string Drawing() {
    std::ostringstream out;
    out << "entities " << Copy(ReadLayer(layer.addr).entcount) << "\n";
    for (EntRecord e : Entities()) {
      const int kind = e.kind;
      out << "kind " << kind;
      if (kind == kEntCircle || kind == kEntArc) {
        const EntCircle c = e.circle;
        out << " " << c.centre.x << "," << c.centre.y << " r" << c.radius << " " << c.startang << ".." << c.endang
            << " z" << c.z1 << ".." << c.z2;
      } else if (kind == kEntArc3D) {
        const EntArc3D a = e.arc3d;
        out << " r" << a.radius << " " << a.startang << ".." << a.endang;
      } else if (kind == kEntPolyline) {
        const lgl_addr first = e.pline.vfirst;
        for (const PvertRecord& v : polyvert_readchain(&space, first))
          out << " (" << Copy(v.pnt.x) << "," << Copy(v.pnt.y) << " b" << Copy(v.bulge) << ")";
      }
      out << " #" << std::hex << Digest(e) << std::dec << "\n";
    }
    return out.str();
  }

  // Undo takes the drawing back to before, redo forward to after again.
  void ExpectUndoRedo(const std::string& before, const std::string& after) {
    undo->UndoStep();
    EXPECT_EQ(Drawing(), before) << "undone";
    undo->RedoStep();
    EXPECT_EQ(Drawing(), after) << "redone";
  }

  // An arc or circle about (x, y), compared with the angles as stored.
  static void ExpectArc(const EntRecord& e, double x, double y, double r, double a1, double a2) {
    const EntCircle c = e.circle;
    EXPECT_NEAR(c.centre.x, x, 1e-9);
    EXPECT_NEAR(c.centre.y, y, 1e-9);
    EXPECT_NEAR(c.radius, r, 1e-9);
    EXPECT_NEAR(c.startang, a1, 1e-9);
    EXPECT_NEAR(c.endang, a2, 1e-9);
  }

 private:
  // The entities in the order a plain walk meets them, each read into a
  // zeroed record, so that bytes a kind does not store compare equal.
  static std::vector<EntRecord> Entities() {
    std::vector<EntRecord> out;
    ModeRecord m;
    mode_init(m);
    lgl_addr a;
    EntRecord e;
    std::memset(&e, 0, sizeof e);
    for (ent_first(a, m); ent_get(e, a, false); std::memset(&e, 0, sizeof e)) {
      ent_next(a, e, m);
      out.push_back(e);
    }
    return out;
  }
  // The bytes of the kinds the curve commands store, beyond the header.
  static size_t KindPartSize(int kind) {
    switch (kind) {
      case kEntLine: return sizeof(EntLine);
      case kEntCircle:
      case kEntArc: return sizeof(EntCircle);
      case kEntArc3D: return sizeof(EntArc3D);
      case kEntPolyline: return sizeof(EntPolyline);
      default: return sizeof(EntCurve);
    }
  }
  static uint64_t Digest(EntRecord e) {
    const lgl_addr nil = NilAddr();
    e.addr = nil;
    e.next = nil;
    e.prev = nil;
    e.layer = nil;
    e.atrfirst = nil;
    e.atrlast = nil;
    e.space = AddrSpaceId{};
    e.ssbits = e.grpno = e.work = e.grpcount = 0;
    e.work2 = 0;
    auto* b = reinterpret_cast<uint8_t*>(&e);
    std::memset(b + offsetof(EntRecord, work3), 0, kEntHeaderSize - offsetof(EntRecord, work3));
    if (Copy(e.kind) == kEntPolyline) {
      EntPolyline p = e.pline;
      p.vfirst = nil;
      p.vlast = nil;
      p.voidfirst = nil;
      p.voidlast = nil;
      e.pline = p;
    }
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < kEntHeaderSize + KindPartSize(Copy(e.kind)); ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
  }
};

}  // namespace krvn::test
