#include "display/cached_drawing.h"

#include <gtest/gtest.h>

#include <random>

#include "core/key_queue.h"
#include "core/preferences.h"
#include "display/line_output.h"
#include "display_list_fixture.h"

namespace krvn {
namespace {

using platform::DevicePixel;
using test::kBlue;
using test::kRed;
using test::kWhite;
using platform::DevPoint;

class CachedDrawingTest : public test::DisplayListTest {
 protected:
  // The sink ready for a pass in red over the view.
  TDrawData& Sink() {
    TDrawData& s = draw_data;
    dd_begin(s, &List());
    dd_setup(s, nullptr);
    dd_pen(s, kRed, 1, 0, 0);
    return s;
  }
  uint32_t Px(int x, int y) { return DevicePixel(surface->BackBuffer(), x, y); }
};

TEST_F(CachedDrawingTest, WithoutSetPixelThinRunsAreLengthenedByOneUnit) {
  cached_drawing_settings().use_set_pixel = false;
  const struct {
    double x2, y2;
    int endX, endY;
  } cases[] = {{10, 0, 11, 0}, {10, 4, 11, 5}, {10, 2, 11, 2}, {0, 10, 0, 11}};
  for (const auto& c : cases) {
    ClearBackBuffer();
    TDrawData& s = Sink();
    dd_line(s, 0, 0, c.x2, c.y2);
    dd_flush(s);
    EXPECT_EQ(Px(c.endX, c.endY), kRed) << c.x2 << "," << c.y2;
  }
  cached_drawing_settings().use_set_pixel = true;
  ClearBackBuffer();
  TDrawData& s = Sink();
  dd_line(s, 0, 0, 10, 0);
  dd_flush(s);
  EXPECT_EQ(Px(10, 0), kRed);
  EXPECT_EQ(Px(11, 0), kWhite);
}

TEST_F(CachedDrawingTest, DotsAreDrawnUnlessTheUserAborted) {
  for (int32_t code : {0, 1, -1}) {
    ClearBackBuffer();
    TDrawData& s = Sink();
    const DevPoint dot{30, 30};
    dd_polyline(s, 1, &dot);
    dd_polyline(s, 1, &dot);  // the same dot again: kept once
    EXPECT_EQ(s.dot_count, 1);
    s.break_code = code;
    dd_flush(s);
    EXPECT_EQ(Px(30, 30), code == -1 ? kWhite : kRed) << code;
  }
}

TEST_F(CachedDrawingTest, APolylineLongerThanABatchIsDrawnWhole) {
  std::vector<DevPoint> pts;
  for (int i = 0; i < 150; ++i) pts.push_back(DevPoint{i, i % 2 == 0 ? 20 : 21});
  TDrawData& s = Sink();
  dd_polyline(s, static_cast<int32_t>(pts.size()), pts.data());
  EXPECT_LE(s.pt_count, kDDMaxPoints);
  dd_flush(s);
  for (int x : {0, 98, 99, 100, 149}) EXPECT_EQ(Px(x, x % 2 == 0 ? 20 : 21), kRed) << x;
}

TEST_F(CachedDrawingTest, TheHundredAndFirstPointFlushesTheBatchBeforeIt) {
  TDrawData& s = Sink();
  for (int i = 0; i < 50; ++i) dd_line(s, i * 3, 5, i * 3 + 1, 5);
  EXPECT_EQ(s.pt_count, 100);
  EXPECT_EQ(Px(0, 5), kWhite);
  dd_line(s, 190, 5, 191, 5);
  EXPECT_EQ(s.pt_count, 2);
  EXPECT_EQ(Px(0, 5), kRed);
  dd_flush(s);
}

TEST_F(CachedDrawingTest, SettingsBelowOneCountAsTheirDefaults) {
  Prefs.MaxEntities = 0;
  Prefs.MaxVectors = -3;
  EXPECT_EQ(max_entities(), 1000);
  EXPECT_EQ(max_vectors(), 15000);
  TDrawData& s = Sink();
  s.poll_on = 1;
  for (int i = 0; i < 999; ++i) EXPECT_FALSE(dd_poll(s));
  EXPECT_EQ(s.poll_count, 999);
  dd_poll(s);
  EXPECT_EQ(s.poll_count, 0);
}

TEST_F(CachedDrawingTest, TheJoinerFlushesAtOneHundredAndNinetyNinePoints) {
  const EntRecord e = Line(0, 0, 1, 1);
  PipeCtx c = Context();
  mat4 m;
  setident(m);
  ASSERT_TRUE(dl_ent_begin(List(), e, m, c, true));
  DLEntity& d = *List().levels[0].entity;
  dd_setup(draw_data, &c);
  TFreeOnDoneDrawing& j = joiner;
  joiner_setup(j, d, 1, nullptr, c);
  for (int i = 0; i < 197; ++i) joiner_add(j, i * 0.5, 10, i * 0.5 + 0.5, 10);
  EXPECT_EQ(j.count, 198);
  joiner_add(j, 98.5, 10, 99, 10);
  EXPECT_EQ(j.count, 0);
  joiner_add(j, 99, 10, 99.5, 10);
  EXPECT_EQ(j.count, 2);
  joiner_flush(j);
  dl_ent_end(List(), c, 1);
}

TEST_F(CachedDrawingTest, AWidePenDrawsDotsAsDiscs) {
  TDrawData& s = draw_data;
  dd_begin(s, &List());
  dd_setup(s, nullptr);
  dd_pen(s, kRed, 5, 0, 0);
  const DevPoint dot{50, 50};
  dd_polyline(s, 1, &dot);
  dd_flush(s);
  EXPECT_EQ(Px(53, 50), kRed);
  EXPECT_EQ(Px(50, 47), kRed);
}

TEST_F(CachedDrawingTest, ATransientEntityDrawnInXorStaysOffTheBackBuffer) {
  surface->has_back_buffer = true;
  const uint8_t old = dl_item_flags_take(List());
  DrawLine(Line(10, 40, 100, 40), 2);
  dl_item_flags_set(List(), old);
  EXPECT_EQ(Px(50, 40), kWhite);
  EXPECT_NE(DevicePixel(surface->WindowImage(), 50, 40), kWhite);
}

TEST_F(CachedDrawingTest, AColourFillIsReplayedSolidAndErasedToTheBackground) {
  const EntRecord e = Line(0, 0, 1, 1);
  PipeCtx c = Context();
  mat4 m;
  setident(m);
  ASSERT_TRUE(dl_ent_begin(List(), e, m, c, true));
  dl_fill_begin_colour(List(), DLColourFill{0, 1, 0, 5}, false);
  const Point2D square[4] = {{20, 20}, {60, 20}, {60, 60}, {20, 60}};
  dl_fill_contour(List(), 4, square);
  dl_fill_contour(List(), 2, square);  // too few vertices: ignored
  dl_fill_end(List());
  dl_ent_end(List(), c, 1);
  const DLEntity* d = dl_entity_at(List(), e.addr);
  ASSERT_TRUE(d && d->ChildCount() == 1);
  EXPECT_EQ(static_cast<const TDLRasterFillData*>(d->Child(0))->contour_count, 1);
  EXPECT_EQ(Px(40, 40), kBlue);
  EXPECT_TRUE(dl_ent_drop(List(), e.addr, true));
  EXPECT_EQ(Px(40, 40), kWhite);
}

TEST_F(CachedDrawingTest, WhileDragPanningLongPolylinesAreDrawnAsTheirBox) {
  auto drawPoly = [&](int vertices) {
    EntRecord e = Line(0, 0, 1, 1);
    e.kind = kEntPolyline;
    std::vector<std::pair<point, point>> segs;
    for (int i = 0; i + 1 < vertices; ++i)
      segs.push_back({{20.0 + i * 0.5, 20.0 + (i % 2) * 30, 0}, {20.5 + i * 0.5, 20.0 + ((i + 1) % 2) * 30, 0}});
    Draw(e, segs);
  };
  drawPoly(101);
  drawPoly(100);
  ClearBackBuffer();
  surface->drag_pan = true;
  int32_t code = 0;
  ASSERT_TRUE(dl_replay(List(), code));
  surface->drag_pan = false;
  // The box's corner is drawn only for the 101-vertex polyline; the zigzag
  // of the other ends at x = 69.5.
  EXPECT_EQ(Px(70, 20), kRed);
  EXPECT_EQ(Px(20, 35), kRed);
}

// The replay writes thin solid lines straight into the back buffer; the
// picture must be the one the painter draws, pixel for pixel: lines and
// polylines of two pens, over the view's edges, ends on the edges, dots,
// and a wide pen the writer leaves to the painter.
TEST_F(CachedDrawingTest, PixelsWrittenDirectlyAreThePaintersWhetherDrawnOrReplayed) {
  std::mt19937 rng(52);
  std::uniform_real_distribution<double> x(-20, 220), y(-20, 120), step(-6, 6);
  std::vector<std::pair<EntRecord, std::vector<std::pair<point, point>>>> drawn;
  for (int i = 0; i < 300; ++i) {
    EntRecord e = Line(0, 0, 1, 1, i % 3 == 0 ? 5 : 1);
    if (i % 50 == 0) e.weight = 3;
    std::vector<std::pair<point, point>> segs;
    point p{x(rng), y(rng), 0};
    if (i % 40 == 0) p = point{0, 99, 0};  // the corner pixels
    const int n = i % 4 == 0 ? 1 + i % 9 : 1;
    for (int k = 0; k < n; ++k) {
      const point q = n == 1 ? point{x(rng), y(rng), 0} : point{p.x + step(rng), p.y + step(rng), 0};
      segs.push_back({p, k % 7 == 6 ? p : q});  // now and then a dot
      p = q;
    }
    drawn.push_back({e, segs});
  }
  // Entities drawn and not kept (previews, miniatures) go through the
  // same choice of path as they are drawn.
  auto unkept = [&](bool direct) {
    cached_drawing_settings().direct_spans = direct;
    ClearBackBuffer();
    PipeCtx c = Context();
    mat4 m;
    setident(m);
    for (const auto& [e, segs] : drawn) {
      if (!dl_ent_begin(List(), e, m, c, false)) continue;
      PipePen pen;
      pipe_pen_set(c, pen, e);
      for (const auto& sg : segs) pipe_line_cb(c, sg.first, sg.second, m, pen, 1, &space);
      dl_ent_end(List(), c, 1);
    }
    return surface->BackBuffer().copy();
  };
  const QImage unkeptByPainter = unkept(false);
  EXPECT_GT(Inked(unkeptByPainter), 2000);
  EXPECT_EQ(unkept(true), unkeptByPainter);
  EXPECT_EQ(List().slot_list.Count(), 0);
  for (const auto& [e, segs] : drawn) Draw(e, segs);
  ASSERT_GT(List().slot_list.Count(), 0);
  auto replayed = [&](bool direct) {
    cached_drawing_settings().direct_spans = direct;
    ClearBackBuffer();
    int32_t code = 0;
    EXPECT_TRUE(dl_replay(List(), code));
    return surface->BackBuffer().copy();
  };
  const QImage painted = replayed(false);
  const QImage written = replayed(true);
  EXPECT_GT(Inked(painted), 2000);
  EXPECT_EQ(written, painted);
}

// A kept record whose geometry is all in child entities (a dimension's
// pieces): the walk puts exactly the pixels of the same pieces drawn as
// entities of their own on the back buffer, the replay the same again, and
// the replay's copy brings them to the window. A redraw by the walk leaves
// the copy to its caller, as every drawing routine does.
TEST_F(CachedDrawingTest, AKeptRecordWithChildEntitiesDrawsThePixelsOfItsPieces) {
  struct Piece {
    int32_t colour;
    std::vector<std::pair<point, point>> segs;
  };
  const std::vector<Piece> pieces = {
      {1, {{{20, 60, 0}, {180, 60, 0}}}},
      {1, {{{20, 20, 0}, {20, 70, 0}}}},
      {5, {{{20, 60, 0}, {30, 64, 0}}, {{30, 64, 0}, {30, 56, 0}}, {{30, 56, 0}, {20, 60, 0}}}},
      {5, {{{70, 75, 0}, {120, 75, 0}}, {{120, 75, 0}, {120, 90, 0}}}},
  };
  EntRecord dim = Line(0, 0, 1, 1);
  dim.kind = kEntDimension;
  ClearBackBuffer();
  PipeCtx c = Context();
  mat4 m;
  setident(m);
  ASSERT_TRUE(dl_ent_begin(List(), dim, m, c, true));
  for (const Piece& p : pieces) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.color = p.colour;
    ASSERT_TRUE(dl_ent_begin(List(), e, m, c, true));
    PipePen pen;
    pipe_pen_set(c, pen, e);
    for (const auto& sg : p.segs) pipe_line_cb(c, sg.first, sg.second, m, pen, 1, &space);
    dl_ent_end(List(), c, 1);
  }
  dl_ent_end(List(), c, 1);
  const DLEntity* kept = dl_entity_at(List(), dim.addr);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->ChildCount(), static_cast<int32_t>(pieces.size()));
  const QImage walked = surface->BackBuffer().copy();
  EXPECT_EQ(Inked(surface->WindowImage()), 0) << "the walk leaves the copy to its caller";

  ClearBackBuffer();
  int32_t code = 0;
  ASSERT_TRUE(dl_replay(List(), code));
  EXPECT_EQ(surface->BackBuffer(), walked);
  EXPECT_EQ(surface->WindowImage(), walked) << "the replay copies to the window";

  dl_clear(List());
  ClearBackBuffer();
  for (const Piece& p : pieces) {
    EntRecord e = Line(0, 0, 1, 1, p.colour);
    Draw(e, p.segs);
  }
  const QImage alone = surface->BackBuffer().copy();
  EXPECT_GT(Inked(alone), 250);
  EXPECT_EQ(walked, alone);

  // Not kept, the same record draws the same pixels with its pieces in
  // the level's one reused entry, again on a second pass, and lists nothing.
  dl_clear(List());
  for (int pass = 0; pass < 2; ++pass) {
    ClearBackBuffer();
    ASSERT_TRUE(dl_ent_begin(List(), dim, m, c, false));
    for (const Piece& p : pieces) {
      EntRecord e;
      ent_init(e, kEntLine);
      e.color = p.colour;
      ASSERT_TRUE(dl_ent_begin(List(), e, m, c, false));
      PipePen pen;
      pipe_pen_set(c, pen, e);
      for (const auto& sg : p.segs) pipe_line_cb(c, sg.first, sg.second, m, pen, 1, &space);
      dl_ent_end(List(), c, 1);
    }
    dl_ent_end(List(), c, 1);
    EXPECT_EQ(surface->BackBuffer(), walked) << "pass " << pass;
    EXPECT_EQ(dl_entity_at(List(), dim.addr), nullptr) << "pass " << pass;
  }
}

}  // namespace
}  // namespace krvn
