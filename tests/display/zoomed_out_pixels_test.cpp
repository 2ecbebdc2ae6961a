// Drawings zoomed out so far that their lines are shorter than a pixel:
// whatever way the redraw takes (the walk that lists the drawing, the
// replay of the list at the same or another scale, with or without the
// lean path for listed lines and the replay's own loop for them), every
// pixel is the walk's.
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "core/preferences.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "display/cached_drawing.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/entity_flags.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "platform/draw_device.h"
#include "style_tables/fills/fill_attributes.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

constexpr uint32_t kWhite = 0xffffff;
constexpr int kWidth = 200;
constexpr int kHeight = 100;

// A headless 200 x 100 window on white; palette colours 1 to 4 differ.
class ZoomedOutPixelsTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    InstallDisplayHooks();
    for (int c = 1; c <= 4; ++c) PaletteSetRGB(c, kColours[c - 1]);
    surface = std::make_unique<DrawingSurface>(kWidth, kHeight, kWhite);
    SetActiveSurface(surface.get());
    for (int i = 0; i < 4; ++i) {
      LyrRecord r = i == 0 ? UseLayer() : NewLayer();
      r.sflag2 = r.sflag3 = 0;
      lyr_put(r);
      layers[i] = r.addr;
    }
    SetSavevarCurrentLayer(layers[0]);
  }
  void TearDown() override {
    cached_drawing_settings().dot_lines = true;
    cached_drawing_settings().replay_lines = true;
    SetActiveSurface(nullptr);
    surface.reset();
    DrawingTest::TearDown();
  }

  // The window shows `unit` drawing units a pixel from the origin.
  void View(double unit) {
    view_window_set(0, 0, kWidth * unit, kHeight * unit);
    view_clip_select(1);
    view_setup();
  }

  void Line(int layer, int colour, double x1, double y1, double x2, double y2) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x1, y1, 0};
    e.line.p2 = point{x2, y2, 0};
    AddEntity(e, layers[layer]);  // in the current properties' colour
    e.color = colour;
    ASSERT_TRUE(ent_update(e));
  }

  // A circle filled in a colour, or a knock-out circle clearing what lies
  // behind it.
  void FilledCircle(int layer, int colour, double cx, double cy, double r, bool knockOut) {
    EntRecord e;
    ent_init(e, kEntCircle);
    e.circle.centre = point{cx, cy, 0};
    e.circle.radius = r;
    e.circle.startang = 0;
    e.circle.endang = 2 * 3.141592653589793;
    AddEntity(e, layers[layer]);
    e.color = colour;
    if (knockOut) {
      ent_set_knockout(e, 1);
    } else {
      AtrRecord a;
      InitSolidFillAttribute(a, colour, 0, 1);
      ASSERT_TRUE(atr_link2ent(a, e));
    }
    ASSERT_TRUE(ent_update(e));
  }

  QImage Redraw() {
    surface->BackDevice().FillRect(0, 0, kWidth - 1, kHeight - 1, kWhite);
    dwg_redraw(1, false, false);
    return surface->BackBuffer().copy();
  }
  // The walk from an empty list, and the lay-out it leaves to the window's
  // next wait.
  QImage Walk() {
    dl_clear(*surface->display_list);
    const QImage picture = Redraw();
    while (dwg_idle_listing_due() && dwg_list_while_idle(0)) {
    }
    return picture;
  }
  uint32_t Pixel(const QImage& image, int x, int y) { return platform::DevicePixel(image, x, y); }

  static constexpr uint32_t kColours[4] = {0x0000ff, 0x00c000, 0xff0000, 0x008080};
  lgl_addr layers[4];
  std::unique_ptr<DrawingSurface> surface;
};

TEST_F(ZoomedOutPixelsTest, LinesInOnePixelOneAfterAnotherLeaveTheirPixelInTheReplayToo) {
  // At 100 units a pixel: three lines within pixel (10, 10), then two that
  // meet at a pixel they share, listed one after the other in one pen.
  for (int i = 0; i < 3; ++i) Line(0, 1, 1010 + i, 1020, 1030 + i, 1040);
  Line(0, 1, 3050, 3050, 3150, 3150);
  Line(0, 1, 3150, 3150, 3250, 3350);
  View(100);
  const QImage walk = Walk();
  EXPECT_EQ(Pixel(walk, 10, 10), kColours[0]);
  for (const bool lean : {true, false}) {
    cached_drawing_settings().dot_lines = lean;
    const QImage replay = Redraw();
    EXPECT_EQ(Pixel(replay, 10, 10), kColours[0]) << lean;
    EXPECT_TRUE(replay == walk) << lean;
  }
}

TEST_F(ZoomedOutPixelsTest, ManyLinesOfFourColoursDrawTheWalksPixelsAtEveryScaleAndEveryWay) {
  // Eight lines a pixel on average, 2 to 40 units long, their colours by
  // layer and by entity, so that pixels are drawn over in other colours;
  // among them filled circles and knock-out circles drawn over the lines
  // listed before them and under those after.
  SetSavevarFillsShown(true);
  Savevar.SetFlag(1948, true);
  std::mt19937 rng(177);
  std::uniform_real_distribution<double> x(0, kWidth * 100.0), y(0, kHeight * 100.0), len(2, 40),
      dir(0, 6.283185307179586);
  std::uniform_int_distribution<int> layer(0, 3), colour(1, 4);
  for (int i = 0; i < 8 * kWidth * kHeight; ++i) {
    const double a = dir(rng), l = len(rng), x1 = x(rng), y1 = y(rng);
    const int at = layer(rng);
    Line(at, i % 3 == 0 ? colour(rng) : at + 1, x1, y1, x1 + l * std::cos(a), y1 + l * std::sin(a));
    if (i % 4000 == 0) FilledCircle(at, colour(rng), x1, y1, 300 + 20 * (i % 7), i % 8000 == 0);
  }
  for (const double unit : {100.0, 37.5}) {
    SCOPED_TRACE(unit);
    View(unit);
    cached_drawing_settings().dot_lines = false;
    const QImage walk = Walk();
    for (const bool lean : {true, false}) {
      cached_drawing_settings().dot_lines = lean;
      EXPECT_TRUE(Walk() == walk) << "walk, lean " << lean;
      EXPECT_TRUE(Redraw() == walk) << "replay, lean " << lean;
      View(unit / 4);  // zoomed in, then back: a replay at another scale
      Redraw();
      View(unit);
      EXPECT_TRUE(Redraw() == walk) << "replay after a zoom, lean " << lean;
    }
  }
  // The fills are in the picture: without them it is another.
  const QImage filled = Walk();
  SetSavevarFillsShown(false);
  Savevar.SetFlag(1948, false);
  EXPECT_FALSE(Walk() == filled);
}

TEST_F(ZoomedOutPixelsTest, TheReplaysLoopForPlainLinesDrawsTheEntityWalksPixelsAtEveryZoom) {
  // Lines within a pixel and across the view, in four colours by layer and
  // by entity, some dashed, some wide (weights shown), some reaching past
  // the window's edges, and a few of other kinds among them (a circle, a
  // point), replayed at the extents, zoomed in and out and panned: the
  // replay with its loop for plain lines draws what each entity drawn by
  // itself draws.
  SetSavevarLineWeightsShown(true);
  SetSavevarLineTypesShown(true);
  std::mt19937 rng(4117);
  std::uniform_real_distribution<double> x(-1000, kWidth * 100.0 + 1000), y(-1000, kHeight * 100.0 + 1000),
      shortLen(2, 40), longLen(200, 9000), dir(0, 6.283185307179586);
  std::uniform_int_distribution<int> layer(0, 3), colour(1, 4);
  for (int i = 0; i < 30000; ++i) {
    const double a = dir(rng), l = i % 10 == 0 ? longLen(rng) : shortLen(rng), x1 = x(rng), y1 = y(rng);
    const int at = layer(rng);
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x1, y1, 0};
    e.line.p2 = point{x1 + l * std::cos(a), y1 + l * std::sin(a), 0};
    AddEntity(e, layers[at]);
    e.color = i % 3 == 0 ? colour(rng) : at + 1;
    if (i % 7 == 0) e.winltype = 2 + i % 5;  // dashed
    if (i % 11 == 0) e.weight = 2 + i % 3;   // wide
    ASSERT_TRUE(ent_update(e));
    if (i % 3000 == 0) FilledCircle(at, colour(rng), x1, y1, 300, false);
  }
  // Chains of lines, each starting where the one before ends, listed one
  // after the other in one pen: their runs must not join.
  for (int k = 0; k < 200; ++k) {
    double px = x(rng), py = y(rng);
    for (int j = 0; j < 6; ++j) {
      const double a = dir(rng), l = j % 2 ? 150.0 : 700.0;
      Line(0, 1, px, py, px + l * std::cos(a), py + l * std::sin(a));
      px += l * std::cos(a);
      py += l * std::sin(a);
    }
  }
  const auto replays = [&](bool loop) {
    cached_drawing_settings().replay_lines = loop;
    std::vector<QImage> pictures;
    for (const double unit : {100.0, 20.0, 3.0, 0.5, 100.0}) {
      View(unit);
      pictures.push_back(Redraw());
      view_window_set(700, 300, 700 + kWidth * unit, 300 + kHeight * unit);  // panned
      view_clip_select(1);
      view_setup();
      pictures.push_back(Redraw());
    }
    return pictures;
  };
  View(100);
  Walk();
  const std::vector<QImage> old = replays(false);
  const std::vector<QImage> loop = replays(true);
  ASSERT_EQ(old.size(), loop.size());
  for (size_t k = 0; k < old.size(); ++k) EXPECT_TRUE(loop[k] == old[k]) << "picture " << k;
  // The pictures show lines of every kind asked for: at 3 units a pixel the
  // long lines, the wide and the dashed ones draw more than one colour.
  EXPECT_FALSE(old[4] == old[0]);
  // The extents again, the list built by the walk with the loop on: the
  // walk's own picture.
  View(100);
  EXPECT_TRUE(Walk() == old[0]);
}

// A list laid out by place keeps its plain lines in rows by slot, which the
// replay of the whole view draws from instead of the records: the same
// lines as test 3 (colours by layer and entity drawn over each other,
// dashed, wide, past the edges, chains in one pen, fills and points among
// them) draw the records' pixels from the rows, at the extents and zoomed
// in, and still after lines are erased, moved and added past the slots the
// rows were made for.
TEST_F(ZoomedOutPixelsTest, TheRowsOfAListLaidOutDrawTheRecordsPixelsThroughEdits) {
  SetSavevarLineWeightsShown(true);
  SetSavevarLineTypesShown(true);
  SetSavevarFillsShown(true);
  std::mt19937 rng(5119);
  std::uniform_real_distribution<double> x(-1000, kWidth * 100.0 + 1000), y(-1000, kHeight * 100.0 + 1000),
      shortLen(2, 40), longLen(200, 9000), dir(0, 6.283185307179586);
  std::uniform_int_distribution<int> layer(0, 3), colour(1, 4);
  std::vector<EntRecord> lines;
  for (int i = 0; i < 30000; ++i) {
    const double a = dir(rng), l = i % 10 == 0 ? longLen(rng) : shortLen(rng), x1 = x(rng), y1 = y(rng);
    const int at = layer(rng);
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x1, y1, 0};
    e.line.p2 = point{x1 + l * std::cos(a), y1 + l * std::sin(a), 0};
    AddEntity(e, layers[at]);
    e.color = i % 3 == 0 ? colour(rng) : at + 1;
    if (i % 7 == 0) e.winltype = 2 + i % 5;  // dashed
    if (i % 11 == 0) e.weight = 2 + i % 3;   // wide
    ASSERT_TRUE(ent_update(e));
    lines.push_back(e);
    if (i % 3000 == 0) FilledCircle(at, colour(rng), x1, y1, 300, false);
    if (i % 5000 == 0) {
      EntRecord p;
      ent_init(p, kEntPoint);
      p.marker.p1 = point{x1, y1, 0};
      p.marker.style = 1;
      AddEntity(p, layers[at]);
    }
  }
  for (int k = 0; k < 200; ++k) {
    double px = x(rng), py = y(rng);
    for (int j = 0; j < 6; ++j) {
      const double a = dir(rng), l = j % 2 ? 150.0 : 700.0;
      Line(0, 1, px, py, px + l * std::cos(a), py + l * std::sin(a));
      px += l * std::cos(a);
      py += l * std::sin(a);
    }
  }
  KVDispList& list = *surface->display_list;
  list.lay_out_from = 1;
  // Views from below the lines' lowest corner: at 350 units a pixel and
  // farther they show every listed box, and the replay visits every slot,
  // which is where the rows serve; nearer, the index names the slots.
  const auto viewAt = [&](double unit) {
    view_window_set(-12000, -12000, -12000 + kWidth * unit, -12000 + kHeight * unit);
    view_clip_select(1);
    view_setup();
  };
  const auto everySlot = [&] {
    dd_setup(draw_data, nullptr);
    std::vector<int32_t> visited;
    return !dl_view_slots(list, draw_data, visited);
  };
  // Each picture the loop draws from the rows, against the one drawn from
  // the records with the loop off.
  const auto compare = [&](const char* when) {
    for (const double unit : {350.0, 500.0, 60.0}) {
      SCOPED_TRACE(testing::Message() << when << ", " << unit << " units a pixel");
      viewAt(unit);
      EXPECT_EQ(everySlot(), unit >= 350);
      cached_drawing_settings().replay_lines = true;
      const QImage rows = Redraw();
      cached_drawing_settings().replay_lines = false;
      const QImage records = Redraw();
      cached_drawing_settings().replay_lines = true;
      EXPECT_TRUE(rows == records);
    }
  };
  viewAt(350);
  const QImage walk = Walk();
  const int32_t slots = list.slot_list.Count();
  ASSERT_EQ(list.line_rows.size(), static_cast<size_t>(slots));
  int32_t lean = 0;
  for (const DLLineRow& r : list.line_rows) lean += r.Lean();
  EXPECT_GT(lean, 25000);
  EXPECT_LT(lean, slots);  // the circles and points are drawn from their records
  EXPECT_TRUE(Redraw() == walk);
  compare("laid out");
  // New lines after the last slot, then lines erased (their records are
  // not reused) and moved over others in another colour: the rows follow
  // their slots.
  viewAt(350);
  for (int i = 0; i < 300; ++i) {
    const double x1 = x(rng), y1 = y(rng);
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x1, y1, 0};
    e.line.p2 = point{x1 + shortLen(rng), y1 - shortLen(rng), 0};
    AddEntity(e, layers[i % 4]);
    e.color = 1 + i % 4;
    ASSERT_TRUE(ent_update(e));
    ent_draw_dl(e, 1, true);
  }
  for (size_t i = 0; i < lines.size(); i += 97) {
    EntRecord& e = lines[i];
    ASSERT_TRUE(dl_ent_drop(list, e.addr, true));
    if (i % 2) {
      ASSERT_TRUE(ent_del(e));
      continue;
    }
    e.line.p1.x += 1500;
    e.line.p2.x += 1500;
    e.color = 1 + static_cast<int>(i) % 4;
    ASSERT_TRUE(ent_update(e));
    ent_draw_dl(e, 1, true);
  }
  ASSERT_GT(list.slot_list.Count(), slots);
  EXPECT_EQ(list.line_rows.size(), static_cast<size_t>(list.slot_list.Count()));
  compare("edited");
}

// The rows of a laid-out list in one pen are drawn at once, batch after
// batch: lines within a pixel and lines over two neighbouring pixels, many
// more in each colour than a batch holds, in three colours drawn over each
// other at the same pixels, so that every batch boundary falls between
// lines over a pixel drawn before in another colour. The later colour
// stays, as on the records' way, with window copies counted after every
// batch or every few, and the window shows the back buffer.
TEST_F(ZoomedOutPixelsTest, RowsDrawnAtOnceKeepTheLaterColourAcrossBatches) {
  KVDispList& list = *surface->display_list;
  list.lay_out_from = 1;
  constexpr int kPerColour = 137;  // not a whole number of batches
  for (int colour = 1; colour <= 3; ++colour) {
    for (int i = 0; i < kPerColour; ++i) {
      const int j = (i * 7 + colour) % 60;
      const double px = 20 + j, py = 10 + j % 9;
      // Pixel centres at whole hundreds.
      if (i % 3 == 0) {
        Line(0, colour, px * 100 - 10, py * 100 + 5, px * 100 + 90, py * 100 - 10);  // over two pixels
      } else {
        Line(0, colour, px * 100 - 30, py * 100 - 20, px * 100 + 20, py * 100 + 30);  // within one
      }
    }
  }
  View(100);
  const QImage walk = Walk();
  dd_setup(draw_data, nullptr);
  std::vector<int32_t> visited;
  ASSERT_FALSE(dl_view_slots(list, draw_data, visited));  // the replay visits every slot, from the rows
  ASSERT_EQ(list.line_rows.size(), static_cast<size_t>(list.slot_list.Count()));
  for (const DLLineRow& r : list.line_rows) ASSERT_TRUE(r.Lean());
  // Pixel (20 + j, 10 + j % 9) of j = (7 i + 3) % 60 took colour 3 last:
  // j = 3 for i = 0, a line over two pixels, and for i = 60 within one.
  EXPECT_EQ(Pixel(walk, 23, 13), kColours[2]);
  EXPECT_EQ(Pixel(walk, 24, 13), kColours[2]);
  for (const int maxVectors : {0, 150, 30}) {
    SCOPED_TRACE(maxVectors);
    Prefs.MaxVectors = maxVectors;
    cached_drawing_settings().replay_lines = false;
    const QImage records = Redraw();
    cached_drawing_settings().replay_lines = true;
    const QImage rows = Redraw();
    EXPECT_TRUE(records == walk);
    EXPECT_TRUE(rows == walk);
    dwg_restore_image();
    EXPECT_TRUE(surface->WindowImage().convertToFormat(walk.format()) == walk);
  }
}

}  // namespace
}  // namespace krvn
