#include "database/plot_scale.h"

#include <vector>

#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/dimension_scale.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/upcalls.h"
#include "support/drawing_test.h"
#include "support/geometry_expect.h"

namespace krvn {
namespace {

using platform::Panel;
using test::P;

class DrawRecorder : public DisplayHooks {
 public:
  void EntDrawMode(const EntRecord& e, int mode) override { draws.push_back({e.kind, mode}); }
  std::vector<std::pair<int, int>> draws;
};

class PlotScaleTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    layer = UseLayer().addr;
    scale_setentry(ScaleTable, 1, 8.0);   // paper factor 4
    scale_setentry(ScaleTable, 2, 32.0);  // paper factor 1
    SetSavevarPlotScaleIndex(1);
    for (size_t off : kPaperSizeOffsets) Savevar.Set<double>(off, 8.0);
    SetDisplayHooks(&recorder);
  }
  void TearDown() override {
    SetDisplayHooks(nullptr);
    DrawingTest::TearDown();
  }
  std::vector<double> Sizes() const {
    std::vector<double> v;
    for (size_t off : kPaperSizeOffsets) v.push_back(Savevar.Get<double>(off));
    return v;
  }
  EntRecord Text(const char* s, bool scaleDependent) {
    EntRecord e;
    ent_init(e, kEntText);
    e.text.size = 1;
    e.text.text.set(s);
    e.scaledep = scaleDependent ? 1 : 0;
    AddEntity(e, layer);
    return e;
  }

  lgl_addr layer;
  DrawRecorder recorder;
};

TEST_F(PlotScaleTest, PaperSwitchOnConvertsTheEightSizesAndOffLeavesThem) {
  SetSavevarPaperSizes(true);
  ASSERT_TRUE(scale_setcurr(2, false));
  EXPECT_EQ(SavevarPlotScaleIndex(), 2);
  EXPECT_EQ(Sizes(), std::vector<double>(8, 2.0));  // the same size on paper
  EXPECT_DOUBLE_EQ(SavevarPaperUnit(), 1.0 / 32.0);

  SetSavevarPaperSizes(false);
  ASSERT_TRUE(scale_setcurr(1, false));
  EXPECT_EQ(Sizes(), std::vector<double>(8, 2.0));
  EXPECT_DOUBLE_EQ(SavevarPaperUnit(), 4.0 / 32.0);
}

TEST_F(PlotScaleTest, SameScaleKeepsSizesAndBadInputChangesNothing) {
  SetSavevarPaperSizes(true);
  ASSERT_TRUE(scale_setcurr(1, false));
  for (double v : Sizes()) EXPECT_NEAR(v, 8.0, 1e-12);

  for (int32_t bad : {0, -1, kScaleEntries + 1}) EXPECT_FALSE(scale_setcurr(bad, true));
  EXPECT_EQ(SavevarPlotScaleIndex(), 1);
  EXPECT_EQ(sink.numbers(Panel::Error), std::vector<int>(3, kMsgScaleIndexOutside));
  EXPECT_TRUE(recorder.draws.empty());

  // An entry without a paper factor converts nothing.
  ScaleTable.paperFactors[2] = 0.0;
  ASSERT_TRUE(scale_setcurr(3, false));
  for (double v : Sizes()) EXPECT_NEAR(v, 8.0, 1e-12);
  ASSERT_TRUE(scale_setcurr(1, false));
  for (double v : Sizes()) EXPECT_NEAR(v, 8.0, 1e-12);
}

TEST_F(PlotScaleTest, RedrawErasesAndDrawsOnlyTheScaleDependentEntities) {
  Text("plain", false);
  Text("scale @PLOTSCALE", false);
  Text("paper", true);
  ASSERT_TRUE(scale_setcurr(2, true));
  const std::vector<std::pair<int, int>> want = {{kEntText, 0}, {kEntText, 0}, {kEntText, -3},
                                                 {kEntText, 1}, {kEntText, -3}, {kEntText, 1}};
  EXPECT_EQ(Copy(recorder.draws), want);

  recorder.draws.clear();
  WindowScaleSwitch = true;
  ASSERT_TRUE(scale_setcurr(1, true));
  WindowScaleSwitch = false;
  EXPECT_TRUE(recorder.draws.empty());
}

TEST_F(PlotScaleTest, ScalingAScaleDependentDimensionKeepsItsSizesInPaperUnits) {
  EntRecord d;
  ent_init(d, kEntDimension);
  d.scaledep = 1;
  d.dim.p1 = P(0, 0);
  d.dim.p2 = P(10, 0);
  d.dim.p3 = P(5, -2);
  d.dim.p5 = P(5, -2);
  d.dim.dimtxtsz = 0.1;  // paper units
  d.dim.dimexe = 0.05;
  ASSERT_TRUE(ent_scale(d, P(0, 0), P(2, 2, 1), false));
  EXPECT_NEAR(Copy(d.dim.dimtxtsz), 0.2, 1e-12);
  EXPECT_NEAR(Copy(d.dim.dimexe), 0.1, 1e-12);
  EXPECT_POINT_NEAR(Copy(d.dim.p2), P(20, 0), 1e-9);
  EXPECT_NEAR(Copy(d.dim.measlen), 20.0, 1e-9);

  // Converting to drawing units and back restores every size (pen 0).
  EntRecord r = d;
  r.dim.dimexo1 = 0.3;
  r.dim.dimexo2 = 0.4;
  r.dim.dmtxtoff = 0.5;
  const EntRecord before = r;
  ent_scaledep(r, false, true);
  EXPECT_NEAR(Copy(r.dim.dimtxtsz), 0.2 / 8.0, 1e-12);
  ent_scaledep(r, true, true);
  for (auto [got, want] : {std::pair{Copy(r.dim.dimtxtsz), Copy(before.dim.dimtxtsz)}, {Copy(r.dim.dimexo1), Copy(before.dim.dimexo1)},
                           {Copy(r.dim.dimexo2), Copy(before.dim.dimexo2)}, {Copy(r.dim.dmtxtoff), Copy(before.dim.dmtxtoff)}})
    EXPECT_NEAR(got, want, 1e-12);
}

TEST(DimensionAngles, UprightAndTextModeAngles) {
  struct Case {
    double in, out;
  };
  for (const Case& c : {Case{3 * M_PI / 4, 7 * M_PI / 4}, Case{M_PI / 2, M_PI / 2}, Case{-M_PI / 2, 3 * M_PI / 2}}) {
    double a = c.in;
    ang_upright(a);
    EXPECT_NEAR(a, c.out, 1e-12) << c.in;
  }
  double a = M_PI / 2 + 0.01;
  EXPECT_FALSE(ang_uprightdeg(a));
  EXPECT_NEAR(a, M_PI / 2 + 0.01, 1e-12);
  a = 3 * M_PI / 2 + 0.0174;
  EXPECT_TRUE(ang_uprightdeg(a));
  EXPECT_NEAR(a, 5 * M_PI / 2 + 0.0174, 1e-12);
  EXPECT_EQ(dim_textangle(7, P(0, 0), P(1, 1), 2.0), 0.0);
  EXPECT_EQ(dim_textangle(3, P(0, 0), P(1, 1), 2.0), 2.0);
  EXPECT_TRUE(collinear3wide(P(0, 0), P(1, 0), P(2, 1e-9)));
  EXPECT_FALSE(collinear3wide(P(0, 0), P(1, 0), P(2, 1e-3)));
}

}  // namespace
}  // namespace krvn
