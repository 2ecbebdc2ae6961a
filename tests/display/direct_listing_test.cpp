// Plain lines and the chords of circles, arcs and ellipses go straight into the display list's
// open record where the pipeline would pass them on unchanged: the record
// and the pixels must be those of the general path, segment for segment.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "database/selection_sets.h"
#include "display/dl_spatial_index.h"
#include "display/entity_draw.h"
#include "display/redraw.h"
#include "display_list_fixture.h"
#include "platform/input_pump.h"
#include "platform/virtual_keys.h"
#include "platform/threads.h"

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
  // Everything a walk leaves in the list of its slots, slot by slot, with the
  // rows once it laid the list out.
  static std::vector<double> ListState(KVDispList& l) {
    std::vector<double> v{static_cast<double>(l.slot_list.Count()), static_cast<double>(l.built_proj),
                          static_cast<double>(l.view_kept), static_cast<double>(l.const_lines),
                          static_cast<double>(l.idle), static_cast<double>(l.depth),
                          static_cast<double>(l.line_rows.size())};
    for (int32_t slot = 0; slot < l.slot_list.Count(); ++slot) {
      const DLEntity* d = l.slot_list[slot];
      v.push_back(d ? 1 : 0);
      if (!d) continue;
      const std::vector<double> listed = Listed(*d);
      v.insert(v.end(), listed.begin(), listed.end());
      v.insert(v.end(), {static_cast<double>(d->kind), static_cast<double>(d->width), static_cast<double>(d->pen_index),
                         static_cast<double>(d->knock_out), static_cast<double>(d->plain_line),
                         static_cast<double>(d->attrs_first), static_cast<double>(d->limits_on),
                         static_cast<double>(d->colour), static_cast<double>(d->pattern_len),
                         static_cast<double>(d->address.page), static_cast<double>(d->address.offset)});
      int32_t found = -1;
      v.push_back(l.index.Find(d->address, found) ? found : -2);
    }
    for (const DLLineRow& r : l.line_rows)
      v.insert(v.end(), {r.x1, r.y1, r.x2, r.y2, static_cast<double>(r.colour), static_cast<double>(r.width),
                         static_cast<double>(r.pen_index), static_cast<double>(r.pattern_len)});
    std::vector<int32_t> hits;
    l.spatial.Query(Point2D{-1e6, -1e6}, Point2D{1e6, 1e6}, hits);
    v.insert(v.end(), hits.begin(), hits.end());
    return v;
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


// A 2D line routine that only hands on to the built-in one: with it in the
// kind table a walk takes the general way for every line.
void ForwardedLine(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  ent_draw_lin(c, e, mode, m, line, pt);
}

TEST_F(DirectListingTest, AWalkListsAndDrawsItsPlainLinesAsTheGeneralWay) {
  // Lines the one step takes and lines it leaves to the general way: a
  // point, a rising line, a highlighted one, weights and line types shown.
  struct Case {
    const char* name;
    point p1, p2;
    int32_t colour, weight, winltype;
  };
  const Case cases[] = {
      {"short line", {100.25, 50.5, 0}, {103.75, 52.125, 0}, 1, 0, 0},
      {"line over the view's edges", {-40.5, 10.3, 0}, {300.2, 90.7, 0}, 3, 0, 0},
      {"line shorter than a pixel", {80.5, 40.5, 0}, {80.6, 40.55, 0}, 5, 0, 0},
      {"line at a height", {60, 30, 12.5}, {90, 45, 12.5}, 2, 0, 0},
      {"line rising", {60, 30, 0}, {90, 45, 7.5}, 1, 0, 0},
      {"weighted line", {10, 80, 0}, {150, 85, 0}, 4, 3, 0},
      {"unit weight", {12, 70, 0}, {152, 75, 0}, 4, 1, 0},
      {"styled line", {20, 10, 0}, {180, 60, 0}, 6, 0, 3},
      {"far outside", {5000, 5000, 0}, {5010, 5003, 0}, 1, 0, 0},
  };
  std::vector<EntRecord> lines;
  const EntProps props = StateRec.props;
  for (const Case& k : cases) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = k.p1;
    e.line.p2 = k.p2;
    StateRec.props.color = k.colour;
    StateRec.props.weight = k.weight;
    StateRec.props.winltype = static_cast<uint8_t>(k.winltype);
    AddEntity(e, layer);
    lines.push_back(e);
  }
  StateRec.props = props;
  ssAdd(kSelSetHighlight, lines[1]);
  const bool weightsShown = SavevarLineWeightsShown();
  const bool typesShown = SavevarLineTypesShown();
  const EntDrawFn builtIn = ent_draw_routine(kEntLine);
  struct Walked {
    std::vector<double> list;
    QImage picture, replayed, dropped, again;
  };
  const auto walk = [&](bool general) {
    set_ent_draw_routine(kEntLine, general ? &ForwardedLine : builtIn);
    Walked w;
    dl_clear(List());
    List().lay_out_from = 1;  // laid out, with rows
    ClearBackBuffer();
    dwg_redraw(1, false, false);
    w.list = ListState(List());
    w.picture = surface->BackBuffer().copy();
    // The list draws the same after a replay, a drop and a clear.
    ClearBackBuffer();
    dwg_redraw(1, false, false);
    w.replayed = surface->BackBuffer().copy();
    dl_ent_drop(List(), lines[0].addr, true);
    ClearBackBuffer();
    dwg_redraw(1, false, false);
    w.dropped = surface->BackBuffer().copy();
    dl_clear(List());
    ClearBackBuffer();
    dwg_redraw(1, false, false);
    w.again = surface->BackBuffer().copy();
    set_ent_draw_routine(kEntLine, builtIn);
    return w;
  };
  for (const bool weights : {false, true})
    for (const bool types : {false, true}) {
      SetSavevarLineWeightsShown(weights);
      SetSavevarLineTypesShown(types);
      const std::string name = std::string(weights ? "weights shown" : "weights hidden") +
                               (types ? ", types shown" : ", types hidden");
      const Walked direct = walk(false);
      const Walked general = walk(true);
      EXPECT_EQ(direct.list, general.list) << name;
      EXPECT_GT(Inked(direct.picture), 100) << name;
      EXPECT_TRUE(direct.picture == general.picture) << name;
      EXPECT_TRUE(direct.replayed == general.replayed) << name;
      EXPECT_TRUE(direct.dropped == general.dropped) << name;
      EXPECT_TRUE(direct.again == general.again) << name;
      EXPECT_TRUE(direct.replayed == direct.picture) << name;
    }
  ssClear(kSelSetHighlight);
  SetSavevarLineWeightsShown(weightsShown);
  SetSavevarLineTypesShown(typesShown);
}

// A walk lists plain lines lean, their ends in their extents and no line
// object behind them, save where a signed zero makes the extents' corner
// another value than the end. Laid out, each keeps its record, and the
// list draws as before.
TEST_F(DirectListingTest, PlainLinesAreListedLeanAndLaidOutWithTheirEnds) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> x(0, 199), y(0, 99), d(-6, 6);
  for (int i = 0; i < 3000; ++i) {
    const double x1 = x(rng), y1 = y(rng);
    Line(x1, y1, x1 + d(rng), y1 + d(rng), 1 + i % 5);
  }
  // Ends whose bits the extents cannot give back: -0 and 0 are the same
  // least and largest x.
  const EntRecord zeros = Line(-0.0, 10, 0.0, 20, 2);
  const EntRecord down = Line(150, 90, 120, 60, 3);
  dl_clear(List());
  List().lay_out_from = 1 << 30;  // not by the walk: below
  ClearBackBuffer();
  dwg_redraw(1, false, false);
  const QImage walked = surface->BackBuffer().copy();
  const std::vector<double> before = ListState(List());
  const int32_t count = List().slot_list.Count();
  ASSERT_GT(count, 2900);
  int32_t lean = 0;
  for (int32_t slot = 0; slot < count; ++slot)
    if (const DLEntity* e = List().slot_list[slot]) lean += dl_lean_line(*e);
  EXPECT_EQ(lean, count - 1);
  const DLEntity* kept = dl_entity_at(List(), zeros.addr);
  ASSERT_TRUE(kept && kept->plain_line && kept->main);
  const TDLDoubleLine z = dl_plain_line_of(*kept);
  EXPECT_TRUE(std::signbit(z.x1) && !std::signbit(z.x2));
  const DLEntity* flipped = dl_entity_at(List(), down.addr);
  ASSERT_TRUE(flipped && dl_lean_line(*flipped));
  const TDLDoubleLine f = dl_plain_line_of(*flipped);
  EXPECT_EQ(std::vector<double>({f.x1, f.y1, f.x2, f.y2}), std::vector<double>({150, 90, 120, 60}));
  dl_lay_out(List());
  // Less the rows, which the lay-out adds.
  DLLargeVector<DLLineRow> rows;
  rows.swap(List().line_rows);
  EXPECT_EQ(rows.size(), static_cast<size_t>(count));
  EXPECT_EQ(ListState(List()), before);
  rows.swap(List().line_rows);
  int32_t out = 0;
  for (int32_t i = 1; i < count; ++i)
    out += std::less<const DLEntity*>()(List().slot_list[i], List().slot_list[i - 1]);
  EXPECT_GT(out, 500);
  ClearBackBuffer();
  dwg_redraw(1, false, false);
  EXPECT_TRUE(surface->BackBuffer() == walked);
}

// Laid out, the records go by tiles of the listed extents (32 by 32, in
// Morton order, each tile's by slot) into the blocks they held, lowest
// first: so over a list whose blocks span several of the pool's chunks too,
// and over one whose walk took the blocks of a cleared list back first,
// among those it cut anew.
TEST_F(DirectListingTest, LayingOutPutsTheRecordsByTileIntoAscendingBlocks) {
  std::mt19937 rng(12);
  std::uniform_real_distribution<double> x(0, 199), y(0, 99), d(-6, 6);
  const auto lines = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const double x1 = x(rng), y1 = y(rng);
      Line(x1, y1, x1 + d(rng), y1 + d(rng), 1 + i % 5);
    }
  };
  KVDispList& l = List();
  const auto walk = [&] {
    dl_clear(l);
    l.lay_out_from = 1 << 30;  // not by the walk: below
    ClearBackBuffer();
    dwg_redraw(1, false, false);
  };
  for (const bool afterCleared : {false, true}) {
    const char* name = afterCleared ? "after a cleared list" : "fresh";
    if (afterCleared) {
      walk();
      lines(20000);
    } else {
      lines(40000);
    }
    walk();
    const QImage walked = surface->BackBuffer().copy();
    const int32_t count = l.slot_list.Count();
    ASSERT_GT(count, 39000) << name;
    std::vector<const DLEntity*> blocks;
    int32_t descents = 0;
    for (int32_t slot = 0; slot < count; ++slot)
      if (const DLEntity* e = l.slot_list[slot]) {
        descents += !blocks.empty() && std::less<const DLEntity*>()(e, blocks.back());
        blocks.push_back(e);
      }
    // Under the address sanitizer the blocks come from the general heap.
    if (afterCleared && descents == 0) GTEST_SKIP() << "the pool gave back no block of the cleared list";
    std::sort(blocks.begin(), blocks.end(), std::less<const DLEntity*>());
    dl_lay_out(l);
    Point2D lo, hi;
    ASSERT_TRUE(l.spatial.Bounds(lo, hi)) << name;
    const auto spread = [](uint32_t v) {
      uint32_t r = 0;
      for (int b = 0; b < 16; ++b) r |= ((v >> b) & 1u) << (2 * b);
      return r;
    };
    const auto tileOf = [&](int32_t slot) {
      Point2D a, b;
      if (!l.spatial.BoxOf(slot, a, b)) return uint32_t{32 * 32};
      const auto cell = [](double v) { return static_cast<uint32_t>(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 31.0)); };
      const double sx = 32 / std::max(hi.x - lo.x, 1e-300), sy = 32 / std::max(hi.y - lo.y, 1e-300);
      return spread(cell((0.5 * (a.x + b.x) - lo.x) * sx)) | (spread(cell((0.5 * (a.y + b.y) - lo.y) * sy)) << 1);
    };
    std::vector<std::pair<uint32_t, int32_t>> order;
    for (int32_t slot = 0; slot < count; ++slot)
      if (l.slot_list[slot]) order.emplace_back(tileOf(slot), slot);
    std::sort(order.begin(), order.end());
    ASSERT_EQ(order.size(), blocks.size()) << name;
    size_t misplaced = 0;
    for (size_t k = 0; k < order.size(); ++k) misplaced += l.slot_list[order[k].second] != blocks[k];
    EXPECT_EQ(misplaced, 0u) << name;
    // The index's cells, made beside the moving, name each slot's record
    // where it now lies, in a corner of the drawing as over all of it.
    for (const auto& [from, to] : {std::pair{Point2D{10, 10}, Point2D{40, 30}}, std::pair{lo, hi}}) {
      std::vector<DLSpatialHit> hits;
      l.spatial.Query(from, to, hits);
      EXPECT_GT(hits.size(), 1000u) << name;
      size_t stale = 0;
      for (const DLSpatialHit& h : hits) stale += h.entity != l.slot_list[h.slot];
      EXPECT_EQ(stale, 0u) << name;
    }
    ClearBackBuffer();
    dwg_redraw(1, false, false);
    EXPECT_TRUE(surface->BackBuffer() == walked) << name;
  }
}


// Breaks a walk off: the draw routine of circles posts the interrupt key
// when the circle given is drawn, and the walk's next poll takes it.
EntDrawFn g_circleDraw = nullptr;
lgl_addr g_breakAt{-1, 0};
void BreakingCircle(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  g_circleDraw(c, e, mode, m, line, pt);
  if (eq_lgl_addr(e.addr, g_breakAt)) platform::PostPendingKey(platform::kVkDelete);
}

// A walk of many lines keeps and draws its plain lines on a second thread
// while it reads on: the list, its rows and the picture must be those of
// the walk of one thread, with lines in runs longer than a batch, single
// lines between circles, a highlighted line, several layers, and a walk
// broken off by the user.
TEST_F(DirectListingTest, AWalkKeepingItsLinesAsideListsAndDrawsAsOneThread) {
  std::mt19937 rng(20261229);
  std::uniform_real_distribution<double> x(-20, 340), y(-20, 220), len(0.3, 40), dir(0, 6.283185307179586);
  const lgl_addr second = NewLayer().addr;
  const EntProps props = StateRec.props;
  std::vector<EntRecord> circles;
  EntRecord highlighted;
  for (int i = 0; i < 6000; ++i) {
    EntRecord e;
    // Runs of lines, then lines alone between circles.
    if (i % 1500 >= 1200 && i % 2 == 0) {
      ent_init(e, kEntCircle);
      e.circle.centre = point{x(rng), y(rng), 0};
      e.circle.radius = len(rng);
      e.circle.startang = 0;
      e.circle.endang = 6.283185307179586;
      StateRec.props.color = 2;
      AddEntity(e, i % 3 == 0 ? second : layer);
      circles.push_back(e);
      continue;
    }
    ent_init(e, kEntLine);
    const double a = dir(rng), l = len(rng);
    e.line.p1 = point{x(rng), y(rng), 0};
    e.line.p2 = point{e.line.p1.x + l * std::cos(a), e.line.p1.y + l * std::sin(a), 0};
    StateRec.props.color = 1 + i % 7;
    AddEntity(e, i % 3 == 0 ? second : layer);
    if (i == 4321) highlighted = e;
  }
  StateRec.props = props;
  ssAdd(kSelSetHighlight, highlighted);
  if (platform::ProcessorsAvailable() >= 2) {
    DLListAside aside(List());
    EXPECT_TRUE(aside.On());
  }
  const int32_t from = dl_aside_from;
  g_circleDraw = ent_draw_routine(kEntCircle);
  struct Walked {
    std::vector<double> list;
    uint8_t incomplete = 0;
    QImage picture, replayed;
  };
  const auto walk = [&](bool aside, bool broken) {
    dl_aside_from = aside ? 0 : std::numeric_limits<int32_t>::max();
    g_breakAt = broken ? circles[circles.size() / 2].addr : lgl_addr{-1, 0};
    set_ent_draw_routine(kEntCircle, &BreakingCircle);
    Walked w;
    dl_clear(List());
    List().lay_out_from = 1;
    ClearBackBuffer();
    dwg_redraw(1, false, false);
    platform::ClearPendingInput();
    w.list = ListState(List());
    w.incomplete = List().incomplete;
    w.picture = surface->BackBuffer().copy();
    ClearBackBuffer();
    dwg_redraw(1, false, false);
    w.replayed = surface->BackBuffer().copy();
    set_ent_draw_routine(kEntCircle, g_circleDraw);
    dl_aside_from = from;
    return w;
  };
  for (const bool broken : {false, true}) {
    const Walked one = walk(false, broken);
    const Walked two = walk(true, broken);
    const char* name = broken ? "broken off" : "whole";
    EXPECT_GT(one.list.size(), broken ? 100u : 6000u) << name;
    // Bit for bit: the rows of records that are not lines hold NaNs.
    ASSERT_EQ(one.list.size(), two.list.size()) << name;
    EXPECT_EQ(std::memcmp(one.list.data(), two.list.data(), one.list.size() * sizeof(double)), 0) << name;
    EXPECT_EQ(one.incomplete, two.incomplete) << name;
    EXPECT_GT(Inked(one.picture), 1000) << name;
    EXPECT_TRUE(one.picture == two.picture) << name;
    EXPECT_TRUE(one.replayed == two.replayed) << name;
  }
  ssClear(kSelSetHighlight);
}

}  // namespace
}  // namespace krvn
