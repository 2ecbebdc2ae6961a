// Automatic dimensioning (menu 313 from key 7 of the linear command):
// lines, point markers, walls and openings met by the measuring line give
// a sorted, merged point list that the linear command dimensions as a
// chain or a baseline; Undo and Redo over the whole drawing; the list's
// limits and its merging; the points-only and no-markers settings.
#include <sstream>

#include "architecture/wall_fixture.h"
#include "commands/command_state.h"
#include "core/messages.h"
#include "database/undo_buffer.h"
#include "dimension_fixture.h"
#include "text/dimensions/dim_auto.h"
#include "text/dimensions/dim_linear.h"

namespace krvn::test {
namespace {

constexpr int kPromptMeasuringLine = 1033;
constexpr int kPromptLinearMain = 422;

class DimAutoTest : public DimensionTest {
 protected:
  void SetUp() override {
    DimensionTest::SetUp();
    if (HasFatalFailure()) return;
    UseUndo();
    SetSavevarDimAutoText(true);
    SetSavevarFixddis(false);
    SetSavevarDmdirect(false);
    SetSavevarDimUnitOverride(0);
    SetSavevarDimdli(50);
    SetSavevarAutomis(0);
    SetSavevarMindimm(1);
    SetSavevarAutolyr(false);
    SetSavevarPtsonly(false);
    SetSavevarDmnopts(false);
    SetSvPointTolerance(1e-5);
    MessageTexts({{kPromptMeasuringLine, "first point"}, {kPromptLinearMain, "linear"}});
  }
  void Line(double x1, double y1, double x2, double y2) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    EntLine l = e.line;
    l.p1 = point{x1, y1, 0};
    l.p2 = point{x2, y2, 0};
    e.line = l;
    AddEntity(e, layer.addr);
  }
  void Marker(double x, double y) {
    EntRecord e;
    EntInitDefault(e, kEntPoint, 0);
    EntMarker m = e.marker;
    m.p1 = point{x, y, 0};
    m.p2 = m.p1;
    e.marker = m;
    AddEntity(e, layer.addr);
  }
  static std::string Drawing() {
    std::ostringstream out;
    for (const EntRecord& e : Stored()) {
      out << static_cast<int>(e.kind);
      if (e.kind == kEntDimension) {
        const EntDimension d = e.dim;
        out << " " << d.p1.x << "," << d.p1.y << " " << d.p2.x << "," << d.p2.y << " " << d.p3.x << "," << d.p3.y
            << " m" << d.measlen << " s" << d.dimint1;
      }
      out << "\n";
    }
    return out.str();
  }
  // The x of each dimension's two points.
  static std::vector<std::pair<double, double>> Spans() {
    std::vector<std::pair<double, double>> out;
    for (const EntRecord& e : Dims()) {
      const EntDimension d = e.dim;
      out.emplace_back(d.p1.x, d.p2.x);
    }
    return out;
  }
  // Key 7 of the linear command, the measuring line and the line point.
  void Run(point a, point b, point line) {
    mstate_result(kMenuDimLinear);
    FnKey(7);
    Click(a.x, a.y);
    Click(b.x, b.y);
    Click(line.x, line.y);
  }
  // The last prompt of a command (546 is the key request's own).
  int LastPrompt() const {
    const std::vector<int> p = Prompts();
    for (auto it = p.rbegin(); it != p.rend(); ++it)
      if (*it != 546) return *it;
    return 0;
  }
  std::vector<point> Collect(point a, point b) {
    std::vector<point> list(kDimAutoMaxPoints);
    int32_t count = 0;
    DimAutoCollect(a, b, list.data(), count);
    list.resize(static_cast<size_t>(count));
    return list;
  }
};

TEST_F(DimAutoTest, AChainDimensionsEachNeighbouringPairAndUndoesAsAWhole) {
  SetSavevarAutosty(kDimSeriesChain);
  for (double x : {700.0, 0.0, 300.0}) Line(x, -100, x, 100);
  Line(0, 500, 900, 500);  // parallel and away: nothing
  undo->AddStop();
  const std::string before = Drawing();
  Run(point{-50, 0, 0}, point{800, 0, 0}, point{400, 200, 0});
  using Span = std::pair<double, double>;
  EXPECT_EQ(Spans(), (std::vector<Span>{{0, 300}, {300, 700}}));
  for (const EntRecord& e : Dims()) EXPECT_DOUBLE_EQ(Copy(e.dim.p3.y), 200.0) << "one line for the chain";
  // Back at the measuring line's first point; exit leaves the automatic
  // run and then the command.
  EXPECT_EQ(LastPrompt(), kPromptMeasuringLine);
  Exit();
  EXPECT_EQ(LastPrompt(), kPromptLinearMain);
  EXPECT_FALSE(SavevarDimSeriesActive());
  Exit();
  undo->AddStop();
  const std::string after = Drawing();
  int steps = 0;
  for (; Drawing() != before && steps < 10; ++steps) undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  for (int i = 0; i < steps; ++i) undo->RedoStep();
  EXPECT_EQ(Drawing(), after);
}

// Key 11 after a chain: one overall dimension from the chain's first to its
// last point, one increment further out, its extension lines starting
// beyond the chain's; the gaps typed for it do not stay.
TEST_F(DimAutoTest, KeyElevenAfterAChainAddsTheOverallDimensionFurtherOut) {
  SetSavevarAutosty(kDimSeriesChain);
  for (double x : {0.0, 300.0, 700.0}) Line(x, -100, x, 100);
  const double exo1 = SavevarDimexo1();
  Run(point{-50, 0, 0}, point{800, 0, 0}, point{400, 200, 0});
  Exit();  // the automatic run ends: key 11 is offered
  ASSERT_EQ(Dims().size(), 2u);
  FnKey(11);
  Exit();  // the offered place
  const std::vector<EntRecord> dims = Dims();
  ASSERT_EQ(dims.size(), 3u);
  const EntDimension d = dims.back().dim;
  EXPECT_EQ(Copy(d.p1.x), 0);
  EXPECT_EQ(Copy(d.p2.x), 700);
  EXPECT_DOUBLE_EQ(Copy(d.p3.y), 250.0) << "one increment beyond the chain's line";
  EXPECT_EQ(Copy(dims.back().pen), 111);
  EXPECT_GT(Copy(d.dimexo1), exo1) << "starts beyond the chain's extension line";
  Exit();
  EXPECT_EQ(SavevarDimexo1(), exo1);
}

TEST_F(DimAutoTest, ABaselineMeasuresEveryPointFromTheFirstOnLinesFurtherOut) {
  SetSavevarAutosty(kDimSeriesBaseline);
  for (double x : {0.0, 300.0, 700.0}) Line(x, -100, x, 100);
  Run(point{-50, 0, 0}, point{800, 0, 0}, point{400, 200, 0});
  using Span = std::pair<double, double>;
  EXPECT_EQ(Spans(), (std::vector<Span>{{0, 300}, {0, 700}}));
  const std::vector<EntRecord> dims = Dims();
  ASSERT_EQ(dims.size(), 2u);
  EXPECT_DOUBLE_EQ(Copy(dims[1].dim.p3.y), 250.0) << "dimdli further out";
  EXPECT_DOUBLE_EQ(Copy(dims[1].dim.measlen), 700.0);
}

TEST_F(DimAutoTest, ExitAtTheFirstPointMakesNothingAndAOnePointListMeasuresThePicks) {
  mstate_result(kMenuDimLinear);
  FnKey(7);
  ASSERT_EQ(LastPrompt(), kPromptMeasuringLine);
  Exit();
  EXPECT_EQ(LastPrompt(), kPromptLinearMain);
  EXPECT_TRUE(Dims().empty());
  // A measuring line that meets nothing lands in the main menu as well.
  FnKey(7);
  Click(0, 0);
  Click(800, 0);
  Click(400, 200);
  EXPECT_EQ(LastPrompt(), kPromptLinearMain);
  EXPECT_TRUE(Dims().empty());
  Exit();
  // One line met: the two picks are dimensioned instead.
  Line(300, -100, 300, 100);
  Run(point{0, 0, 0}, point{800, 0, 0}, point{400, 200, 0});
  using Span = std::pair<double, double>;
  EXPECT_EQ(Spans(), (std::vector<Span>{{0, 800}}));
}

TEST_F(DimAutoTest, EndsNearTheLineCountAndPointMarkersFollowTheirSwitch) {
  Line(100, 0.05, 100, 200);     // ends within the tolerance above the line
  Line(200, 0.5, 200, 200);      // ends too far away
  Marker(400, 0);
  Marker(500, 30);               // off the line
  SetSavevarAutomis(0.1);
  std::vector<point> got = Collect(point{0, 0, 0}, point{1000, 0, 0});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_DOUBLE_EQ(got[0].x, 100.0);
  EXPECT_DOUBLE_EQ(got[0].y, 0.0) << "the end's foot on the measuring line";
  EXPECT_DOUBLE_EQ(got[1].x, 400.0);
  EXPECT_DOUBLE_EQ(got[1].z, 400.0) << "the distance from the first pick";
  SetSavevarDmnopts(true);
  EXPECT_EQ(Collect(point{0, 0, 0}, point{1000, 0, 0}).size(), 1u) << "markers ignored";
}

TEST_F(DimAutoTest, SortingKeepsTheLastOfCoincidentPointsAndMergesOnlyWithinThePointTolerance) {
  // Two crossings 0.05 apart stay two points: the 0.1 tolerance only says
  // what lies on the line.
  point list[4] = {{300.05, 0, 300.05}, {300, 0, 300}, {100, 0, 100}, {100, 1e-6, 100}};
  int32_t count = 4;
  DimAutoSortMerge(list, count);
  ASSERT_EQ(count, 3);
  EXPECT_DOUBLE_EQ(list[0].y, 1e-6) << "of equal distances the one collected last survives";
  EXPECT_DOUBLE_EQ(list[1].x, 300.0);
  EXPECT_DOUBLE_EQ(list[2].x, 300.05);
  SetSvPointTolerance(0.1);
  count = 3;
  DimAutoSortMerge(list, count);
  EXPECT_EQ(count, 2);
  EXPECT_DOUBLE_EQ(list[1].x, 300.05);
}

TEST_F(DimAutoTest, MoreThan250PointsGiveMessage73AndThePointsFoundAreKept) {
  for (int i = 0; i < 260; ++i) Line(10.0 * i, -5, 10.0 * i, 5);
  const std::vector<point> got = Collect(point{-1, 0, 0}, point{3000, 0, 0});
  EXPECT_EQ(got.size(), static_cast<size_t>(kDimAutoMaxPoints));
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), 73);
  // The command goes on with the points kept: a chain of 249 dimensions.
  SetSavevarAutosty(kDimSeriesChain);
  Run(point{-1, 0, 0}, point{3000, 0, 0}, point{100, 50, 0});
  EXPECT_EQ(Dims().size(), static_cast<size_t>(kDimAutoMaxPoints - 1));
}

TEST_F(DimAutoTest, PointsOnlyKeepsTheExtremesAndTheMarkers) {
  SetSavevarPtsonly(true);
  for (double x : {0.0, 300.0, 700.0}) Line(x, -100, x, 100);
  Marker(450, 0);
  std::vector<point> got = Collect(point{-50, 0, 0}, point{800, 0, 0});
  int32_t count = static_cast<int32_t>(got.size());
  DimAutoSortMerge(got.data(), count);
  ASSERT_EQ(count, 3);
  EXPECT_DOUBLE_EQ(got[0].x, 0.0);
  EXPECT_DOUBLE_EQ(got[1].x, 450.0);
  EXPECT_DOUBLE_EQ(got[2].x, 700.0);
}

class DimAutoWallTest : public WallTest {};

TEST_F(DimAutoWallTest, AWallCrossingCountsAndAParallelWallDoesNot) {
  SetSavevarAutomis(0);
  SetSavevarDmnopts(false);
  SetSavevarPtsonly(false);
  SetSavevarAutolyr(false);
  Store({point{200, -300, 0}, point{200, 300, 0}});
  Store({point{0, 400, 0}, point{900, 400, 0}});
  std::vector<point> list(kDimAutoMaxPoints);
  int32_t count = 0;
  EXPECT_TRUE(DimAutoCollect(point{0, 0, 0}, point{900, 0, 0}, list.data(), count));
  // The control line's crossing; nothing of the parallel wall.
  int crossings = 0;
  for (int32_t i = 0; i < count; ++i) {
    crossings += list[static_cast<size_t>(i)].x == 200.0 && list[static_cast<size_t>(i)].y == 0.0;
    EXPECT_NE(list[static_cast<size_t>(i)].y, 400.0);
  }
  EXPECT_EQ(crossings, 1);
}

}  // namespace
}  // namespace krvn::test
