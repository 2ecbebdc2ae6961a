// Plain lines and the chords of circles, arcs and ellipses go straight into the display list's
// open record where the pipeline would pass them on unchanged: the record
// and the pixels must be those of the general path, segment for segment.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/entity_draw.h"
#include "display_list_fixture.h"

namespace krvn {
namespace {

class DirectListingTest : public test::DisplayListTest {
 protected:
  struct Drawn {
    std::vector<double> listed;
    QImage pixels;
    double stroke_step = 0;
  };
  // Draws the stored entity through the dispatcher into a fresh list, with
  // the default sink or the same sink reached through another function.
  Drawn DrawListed(const EntRecord& e, bool general) {
    dl_clear(List());
    ClearBackBuffer();
    PipeCtx c = Context();
    if (general) c.line_out = &ForwardingSink;
    draw_ent(c, e, 1, true, view_matrix, &pipe_line_cb, &pipe_poly_cb);
    const DLEntity* d = dl_entity_at(List(), e.addr);
    return Drawn{d ? Listed(*d) : std::vector<double>{}, surface->BackBuffer().copy(), c.stroke_step};
  }
};

TEST_F(DirectListingTest, CurvesListAndDrawTheSameChordsAsThroughTheSink) {
  struct Case {
    const char* name;
    int32_t kind;
    double cx, cy, r, start, end, ry, rot;
  };
  const Case cases[] = {
      {"small circle", kEntCircle, 100, 50, 3, 0, 0, 0, 0},
      {"circle", kEntCircle, 100.37, 49.81, 31.7, 0, 0, 0, 0},
      {"circle over the view's edges", kEntCircle, 20.5, 10.25, 80.3, 0, 0, 0, 0},
      {"arc", kEntArc, 90, 40, 27.9, 0.3, 2.9, 0, 0},
      {"arc through zero", kEntArc, 110, 55, 44.4, -1.1, 0.7, 0, 0},
      {"ellipse", kEntEllipse, 100, 50, 60.2, 0, 2 * M_PI, 21.5, 0.4},
  };
  for (const Case& k : cases) {
    EntRecord e;
    ent_init(e, k.kind);
    if (k.kind == kEntEllipse) {
      e.ellipse.centre = point{k.cx, k.cy, 0};
      e.ellipse.xrad = k.r;
      e.ellipse.yrad = k.ry;
      e.ellipse.startang = k.start;
      e.ellipse.endang = k.end;
      e.ellipse.rotang = k.rot;
    } else {
      e.circle.centre = point{k.cx, k.cy, 0};
      e.circle.radius = k.r;
      e.circle.startang = k.start;
      e.circle.endang = k.end;
    }
    e.color = 1;
    AddEntity(e, layer);
    const Drawn direct = DrawListed(e, false);
    const Drawn general = DrawListed(e, true);
    ASSERT_GT(direct.listed.size(), 10u) << k.name;
    EXPECT_EQ(direct.listed, general.listed) << k.name;
    EXPECT_EQ(Inked(direct.pixels), Inked(general.pixels)) << k.name;
    EXPECT_TRUE(direct.pixels == general.pixels) << k.name;
  }
}

TEST_F(DirectListingTest, LinesListAndDrawTheSameSegmentAsThroughTheSink) {
  struct Case {
    const char* name;
    point p1, p2;
  };
  const Case cases[] = {
      {"short line", {100.25, 50.5, 0}, {103.75, 52.125, 0}},
      {"line over the view's edges", {-40.5, 10.3, 0}, {300.2, 90.7, 0}},
      {"line shorter than a pixel", {80.5, 40.5, 0}, {80.6, 40.55, 0}},
      {"line at a height", {60, 30, 12.5}, {90, 45, 12.5}},
      {"line rising", {60, 30, 0}, {90, 45, 7.5}},
  };
  // Weights shown or not; a weight of 1 draws as no weight.
  const bool weightsShown = SavevarLineWeightsShown();
  for (const int32_t weight : {0, 1, 3}) {
    for (const bool shown : {false, true}) {
      SetSavevarLineWeightsShown(shown);
      for (const Case& k : cases) {
        const std::string name = std::string(k.name) + ", weight " + std::to_string(weight) + (shown ? " shown" : "");
        EntRecord e;
        ent_init(e, kEntLine);
        e.line.p1 = k.p1;
        e.line.p2 = k.p2;
        e.color = 1;
        AddEntity(e, layer);
        e.weight = weight;  // the drawing's current weight went with the store
        const Drawn direct = DrawListed(e, false);
        const Drawn general = DrawListed(e, true);
        ASSERT_FALSE(direct.listed.empty()) << name;
        EXPECT_EQ(direct.listed, general.listed) << name;
        EXPECT_EQ(direct.stroke_step, general.stroke_step) << name;
        EXPECT_EQ(Inked(direct.pixels), Inked(general.pixels)) << name;
        EXPECT_TRUE(direct.pixels == general.pixels) << name;
      }
    }
  }
  SetSavevarLineWeightsShown(weightsShown);
}

}  // namespace
}  // namespace krvn
