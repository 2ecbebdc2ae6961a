// The whole drawing a hidden-line run leaves: every line of the output
// layer in the layer's order, each with everything stored for it (ends,
// style, properties, the four words the run writes), and the
// output layer's own record, folded into one number and compared with the
// number the run gave before its store and its visibility tests were made
// faster. The scenes hide in earnest: an oblique view of boxes that cover
// one another, faces with cut-outs, a concave face, curved solids, lines
// piercing faces, the hidden parts written too, merging, and tiles joined at
// their seams.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/export_registry.h"
#include "database/settings_defaults.h"
#include "database/views.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "processing3d/hidden_line/hide_collect.h"
#include "processing3d/hidden_line/hide_run.h"
#include "processing3d/hidden_line/hide_settings.h"
#include "support/command_driver.h"

namespace krvn {
namespace {

using HideFn = uint8_t (*)(ModeRecord, lgl_addr*, uint8_t, uint8_t);

class HideOutputTest : public test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    view_window_set(-500, -400, 500, 400);
    view_setup();
    SvApplyDefaults(Sv, Savevar);
    RegisterHiddenLineExports();
    out = NewLayer().addr;
  }
  void TearDown() override {
    ViewDependentTess = 0;
    CommandTest::TearDown();
  }

  void Box(double x, double y, double z, double side, double height) {
    EntRecord e;
    ent_init(e, kEntBox);
    EntBox b{};
    b.corners[0] = point{x, y, z};
    b.corners[1] = point{x + side, y, z};
    b.corners[2] = point{x, y + side, z};
    b.corners[3] = point{x, y, z + height};
    e.box = b;
    AddEntity(e, layer.addr);
  }
  EntRecord Polygon(const std::vector<point>& v) {
    EntRecord e;
    ent_init(e, kEntPolygon);
    EntPolygon p = e.poly;
    p.nverts = static_cast<int32_t>(v.size());
    for (size_t k = 0; k < v.size(); ++k) {
      p.verts[k] = v[k];
      p.edgeflags[k] = 1;
    }
    p.top = v[0];
    e.poly = p;
    AddEntity(e, layer.addr);
    return e;
  }
  void Hole(EntRecord& face, const std::vector<point>& v) {
    EntRecord h;
    std::memset(&h, 0, sizeof h);
    h.poly.nverts = static_cast<int32_t>(v.size());
    for (size_t k = 0; k < v.size(); ++k) {
      h.poly.verts[k] = v[k];
      h.poly.edgeflags[k] = 1;
    }
    ASSERT_TRUE(void_add(face, h));
  }
  void Line3(point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine3D);
    e.line.p1 = a;
    e.line.p2 = b;
    AddEntity(e, layer.addr);
  }
  void Cylinder(double x, double y, double radius, double height) {
    EntRecord e;
    ent_init(e, kEntCylinder);
    EntCylinder c = e.cyl;
    c.divs = 24;
    c.radius = radius;
    c.height = height;
    c.startang = 0;
    c.endang = 2 * M_PI;
    c.closed = 1;
    e.cyl = c;
    mat4 m;
    settran(m, x, y, 0);
    e.matrix = m;
    AddEntity(e, layer.addr);
  }
  void Sphere(double x, double y, double z, double radius) {
    EntRecord e;
    ent_init(e, kEntSphere);
    EntSphere s = e.sphere;
    s.divs1 = 16;
    s.divs2 = 12;
    s.radius = radius;
    s.startang1 = 0;
    s.endang1 = 2 * M_PI;
    s.startang2 = -M_PI / 2;
    s.endang2 = M_PI / 2;
    s.closed = 1;
    e.sphere = s;
    mat4 m;
    settran(m, x, y, z);
    e.matrix = m;
    AddEntity(e, layer.addr);
  }

  // An oblique view (turned 30 degrees about z, tilted 60 about x) whose
  // window holds every stored entity's corners.
  void Oblique(double x0, double y0, double z0, double x1, double y1, double z1) {
    mat4 rz, rx;
    setrotate(rz, 30 * M_PI / 180, 2);
    setrotate(rx, -60 * M_PI / 180, 0);
    matmmat(rz, rx, CurMat);
    double a = 1e300, b = 1e300, c = -1e300, d = -1e300;
    for (int k = 0; k < 8; ++k) {
      const point p{(k & 1) ? x1 : x0, (k & 2) ? y1 : y0, (k & 4) ? z1 : z0};
      point v;
      pnt_xform(p, v, CurMat);
      a = std::min(a, v.x);
      b = std::min(b, v.y);
      c = std::max(c, v.x);
      d = std::max(d, v.y);
    }
    ScreenBox.left = a - 10;
    ScreenBox.bottom = b - 10;
    ScreenBox.right = c + 10;
    ScreenBox.top = d + 10;
  }

  uint8_t Hide(uint8_t option) {
    auto fn = FindExportAs<HideFn>("hide");
    EXPECT_NE(fn, nullptr);
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, layer.addr);
    return fn ? fn(m, &out, 1, option) : 0;
  }
  int32_t Lines() {
    LyrRecord l;
    lyr_fetch(out, l);
    return l.entcount;
  }
  // FNV-1a over the output layer's record and every line on it, in order,
  // each read back from the drawing.
  uint64_t OutputDigest() const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const auto& v) {
      const auto* p = reinterpret_cast<const uint8_t*>(&v);
      for (size_t i = 0; i < sizeof v; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    LyrRecord l;
    lyr_fetch(out, l);
    // Copies: the records are packed.
    const int32_t count = l.entcount;
    const point mn = l.extmin, mx = l.extmax;
    const uint8_t mark = l.mark;
    mix(count);
    mix(mn);
    mix(mx);
    mix(mark);
    EntRecord e;
    for (lgl_addr a = l.entfirst; !isnil(a) && ent_get(e, a, false); a = e.next) {
      const uint8_t kind = e.kind, weight = e.weight, pen = e.pen, winltype = e.winltype;
      const int32_t colour = e.color, ltype = e.ltype;
      const double spacing = e.spacing, overshoot = e.overshoot, factor = e.factor;
      const point p1 = e.line.p1, p2 = e.line.p2;
      int32_t words[4];
      std::memcpy(words, e.extra, sizeof words);
      mix(kind);
      mix(weight);
      mix(pen);
      mix(winltype);
      mix(colour);
      mix(ltype);
      mix(spacing);
      mix(overshoot);
      mix(factor);
      mix(p1);
      mix(p2);
      mix(words);
    }
    return h;
  }

  lgl_addr out{-1, 0};
};

struct HideOutputCase {
  const char* scene;
  int32_t options;
  uint8_t showHidden;
  bool pierce;
  int32_t tilesX, tilesY;  // 0: no tiles
};

std::string DescribeHideCase(const HideOutputCase& r) {
  return std::string(r.scene) + " options " + std::to_string(r.options) + " hidden " + std::to_string(r.showHidden) +
         " pierce " + std::to_string(r.pierce) + " tiles " + std::to_string(r.tilesX) + "x" + std::to_string(r.tilesY);
}

// One run of a scene in a fresh drawing: its number and its line count.
class HideOutputRun : public HideOutputTest, public ::testing::WithParamInterface<HideOutputCase> {};

TEST_P(HideOutputRun, LeavesTheDrawingItLeftBefore) {
  const HideOutputCase& r = GetParam();
  const std::string scene = r.scene;
  if (scene == "grid") {
    // Boxes closer than their height: each hides part of the ones behind.
    for (int i = 0; i < 9; ++i)
      for (int j = 0; j < 9; ++j) Box(i * 130.0, j * 130.0, 0, 96, 120 + 40 * ((i * 7 + j * 3) % 4));
    Oblique(0, 0, 0, 9 * 130.0, 9 * 130.0, 240);
  } else if (scene == "faces") {
    // Faces over faces, a concave one, cut-outs, and lines through them.
    EntRecord big = Polygon({{0, 0, 60}, {600, 0, 60}, {600, 400, 60}, {0, 400, 60}});
    Hole(big, {{100, 100, 60}, {250, 100, 60}, {250, 300, 60}, {100, 300, 60}});
    Hole(big, {{350, 150, 60}, {500, 150, 60}, {420, 320, 60}});
    Polygon({{50, 50, 120}, {550, 50, 120}, {550, 150, 120}, {200, 150, 120}, {200, 350, 120}, {50, 350, 120}});
    Polygon({{-50, 200, -40}, {700, 200, 200}, {700, 260, 200}, {-50, 260, -40}});
    for (int k = 0; k < 12; ++k) Line3({-100.0 + 20 * k, -80, -60.0 + 15 * k}, {720.0 - 25 * k, 480, 220.0 - 18 * k});
    for (int k = 0; k < 5; ++k) Box(60.0 + 110 * k, 180, 0, 70, 50 + 30 * k);
    Oblique(-100, -80, -60, 720, 480, 220);
  } else if (scene == "touching") {
    // Boxes side by side and stacked: their edges meet end to end and
    // overlap, which merging joins.
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 3; ++j) Box(i * 80.0, j * 120.0, 0, 80, 60 + 20 * ((i + j) % 3));
    for (int i = 0; i < 5; ++i) Box(i * 80.0 + 40, 0, 100, 80, 40);
    Oblique(0, 0, 0, 520, 360, 140);
  } else {
    // Curved solids behind and through boxes.
    for (int k = 0; k < 4; ++k) Cylinder(100.0 + 160 * k, 100, 50, 80 + 40 * k);
    for (int k = 0; k < 3; ++k) Sphere(180.0 + 160 * k, 260, 40, 70);
    for (int k = 0; k < 4; ++k) Box(60.0 + 160 * k, 330, 0, 90, 60);
    Oblique(0, 0, 0, 700, 450, 240);
  }
  SetSvHideOptions(r.options);
  SetSvHidePierce(r.pierce);
  SetSvHideTiles(r.tilesX > 0);
  if (r.tilesX > 0) {
    SetSvHideTilesX(r.tilesX);
    SetSvHideTilesY(r.tilesY);
  }
  ASSERT_EQ(Hide(r.showHidden), 1);
  const uint64_t digest = OutputDigest();
  const int32_t lines = Lines();
  // The numbers the run gave before: update them only for a change meant to
  // alter the drawing.
  struct Golden {
    const char* what;
    uint64_t digest;
    int32_t lines;
  };
  static const Golden kGolden[] = {
      {"grid options 0 hidden 0 pierce 0 tiles 0x0", 0x608afd1dddbc7944ull, 122},
      {"grid options 7 hidden 0 pierce 0 tiles 0x0", 0x608afd1dddbc7944ull, 122},
      {"grid options 0 hidden 1 pierce 0 tiles 0x0", 0x4eacb5ea3cfe9d3bull, 614},
      {"grid options 7 hidden 0 pierce 0 tiles 3x2", 0x1f4ce94bf61f1d9aull, 122},
      {"faces options 0 hidden 0 pierce 0 tiles 0x0", 0xdd471f890269d82dull, 91},
      {"faces options 7 hidden 1 pierce 0 tiles 0x0", 0x305cf073d3890811ull, 183},
      {"faces options 0 hidden 0 pierce 1 tiles 0x0", 0xeb027367083f8ca2ull, 92},
      {"faces options 7 hidden 1 pierce 1 tiles 2x2", 0xb60e2d3b9778f01ull, 138},
      {"solids options 0 hidden 0 pierce 0 tiles 0x0", 0x7d67faa4d78c22abull, 651},
      {"solids options 7 hidden 1 pierce 1 tiles 0x0", 0xa3cc05550a677d27ull, 883},
      {"solids options 3 hidden 0 pierce 0 tiles 2x3", 0xc8695d7161f11bd9ull, 480},
      {"touching options 0 hidden 0 pierce 0 tiles 0x0", 0xbaf2d86069710408ull, 135},
      {"touching options 1 hidden 0 pierce 0 tiles 0x0", 0xa5f2bb5b65ddd13cull, 97},
      {"touching options 7 hidden 1 pierce 0 tiles 2x2", 0x619e6ab662fac4efull, 47},
      {"touching options 3 hidden 0 pierce 0 tiles 3x1", 0xf626db5715db887eull, 97},
  };
  const std::string what = DescribeHideCase(r);
  for (const Golden& g : kGolden)
    if (what == g.what) {
      EXPECT_EQ(lines, g.lines) << what;
      EXPECT_EQ(digest, g.digest) << what;
      return;
    }
  ADD_FAILURE() << "no recorded drawing for this run: {\"" << what << "\", 0x" << std::hex << digest << "ull, "
                << std::dec << lines << "},";
}

INSTANTIATE_TEST_SUITE_P(Scenes, HideOutputRun,
                         ::testing::Values(HideOutputCase{"grid", 0, 0, false, 0, 0}, HideOutputCase{"grid", 7, 0, false, 0, 0},
                                           HideOutputCase{"grid", 0, 1, false, 0, 0}, HideOutputCase{"grid", 7, 0, false, 3, 2},
                                           HideOutputCase{"faces", 0, 0, false, 0, 0}, HideOutputCase{"faces", 7, 1, false, 0, 0},
                                           HideOutputCase{"faces", 0, 0, true, 0, 0}, HideOutputCase{"faces", 7, 1, true, 2, 2},
                                           HideOutputCase{"solids", 0, 0, false, 0, 0}, HideOutputCase{"solids", 7, 1, true, 0, 0},
                                           HideOutputCase{"solids", 3, 0, false, 2, 3},
                                           HideOutputCase{"touching", 0, 0, false, 0, 0},
                                           HideOutputCase{"touching", 1, 0, false, 0, 0},
                                           HideOutputCase{"touching", 7, 1, false, 2, 2},
                                           HideOutputCase{"touching", 3, 0, false, 3, 1}));

}  // namespace
}  // namespace krvn
