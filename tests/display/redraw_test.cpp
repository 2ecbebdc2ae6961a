#include "display/redraw.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/preferences.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/object_lists.h"
#include "database/selection_sets.h"
#include "database/upcalls.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/display_settings.h"
#include "display/dl_pool.h"
#include "display/entity_flags.h"
#include "display/drawing_surface.h"
#include "display/grid.h"
#include "display/layer_move.h"
#include "display/view_window.h"
#include "platform/draw_device.h"
#include "platform/sanitizer.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

using platform::DevicePixel;

constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kRed = 0x0000ff;
constexpr uint32_t kBlue = 0xff0000;

// A drawing in memory on a headless 800 x 600 window in which one drawing
// unit is one pixel; palette colours 1 and 5 are red and blue.
class RedrawTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    UseDefaultProps();
    first = UseLayer().addr;
    display_settings().marker_factor = 1.0;
    InstallDisplayHooks();
    PaletteSetRGB(1, kRed);
    PaletteSetRGB(5, kBlue);
    surface = std::make_unique<DrawingSurface>(800, 600, kWhite);
    SetActiveSurface(surface.get());
    View(1.0);
    SetSavevarGridMinPixels(5);
  }
  void TearDown() override {
    SetActiveSurface(nullptr);
    surface.reset();
    DrawingTest::TearDown();
  }

  // The window shows `unit` drawing units per pixel from the origin.
  void View(double unit) {
    view_window_set(0, 0, 800 * unit, 600 * unit);
    view_clip_select(1);
    view_setup();
  }

  KVDispList& List() { return *surface->display_list; }

  EntRecord Line(lgl_addr layer, double x1, double y1, double x2, double y2) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x1, y1, 0};
    e.line.p2 = point{x2, y2, 0};
    e.color = 1;
    AddEntity(e, layer);
    return e;
  }

  void Clear() {
    surface->BackDevice().FillRect(0, 0, surface->Width() - 1, surface->Height() - 1, kWhite);
  }
  uint32_t Pixel(int x, int y) { return DevicePixel(surface->BackBuffer(), x, y); }
  int Inked() {
    const QImage& image = surface->BackBuffer();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += DevicePixel(image, x, y) != kWhite;
    return n;
  }

  // The addresses the display list holds, in the order they were drawn.
  std::vector<lgl_addr> DrawnOrder() {
    std::vector<lgl_addr> order;
    for (int32_t i = 0; i < List().slot_list.Count(); ++i)
      if (const DLEntity* d = List().slot_list[i]) order.push_back(d->address);
    return order;
  }

  static void ExpectOrder(const std::vector<lgl_addr>& got, const std::vector<lgl_addr>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(eq_lgl_addr(got[i], want[i])) << "at " << i;
  }

  void SetGrid(int which, bool on, double spacing) {
    LyrRecord r = ReadLayer(SavevarCurrentLayer());
    if (which == 0) {
      r.sflag2 = on ? 1 : 0;
      r.settingC = point{spacing, spacing, 0};
    } else {
      r.sflag3 = on ? 1 : 0;
      r.settingD = point{spacing, spacing, 0};
    }
    r.settingA = point{0, 0, 0};
    r.sreal = 0;
    lyr_put(r);
  }

  lgl_addr first{-1, 0};
  std::unique_ptr<DrawingSurface> surface;
};

TEST_F(RedrawTest, ASmallDrawingIsDrawnAndTheSecondRedrawReplaysWithoutReadingIt) {
  const lgl_addr second = NewLayer().addr;
  Line(first, 100, 100, 700, 100);
  Line(second, 400, 50, 400, 550);
  EntRecord rising;
  ent_init(rising, kEntLine3D);
  rising.line.p1 = point{600, 400, 0};
  rising.line.p2 = point{700, 500, 30};
  AddEntity(rising, second);
  EntRecord ring;
  ent_init(ring, kEntCircle);
  ring.circle.centre = point{200, 400, 0};
  ring.circle.radius = 50;
  ring.circle.startang = 0;
  ring.circle.endang = 2 * std::numbers::pi;
  ring.color = 1;
  AddEntity(ring, first);
  Clear();
  dwg_redraw(1, false, false);
  EXPECT_EQ(Pixel(250, 100), kRed);
  EXPECT_EQ(Pixel(200, 400), kWhite);  // the circle's centre
  int ringInked = 0;  // the circle's rightmost point, within a pixel
  for (int dx = -1; dx <= 1; ++dx) ringInked += Pixel(250 + dx, 400) == kRed;
  EXPECT_GT(ringInked, 0);
  EXPECT_EQ(Pixel(400, 300), kRed);
  EXPECT_EQ(Pixel(650, 450), kRed);  // a 3D line drawn in plan
  EXPECT_EQ(Pixel(250, 300), kWhite);
  EXPECT_EQ(List().slot_list.Count(), 4);
  const QImage drawn = surface->BackBuffer().copy();

  // The layers lose their entity chains behind the list's back: only a
  // replay of the list can bring the lines back.
  for (lgl_addr at : {first, second}) {
    LyrRecord r = ReadLayer(at);
    lgl_addr nil;
    setnil(nil);
    r.entfirst = nil;
    r.entlast = nil;
    lyr_put(r);
  }
  Clear();
  dwg_redraw(1, false, false);
  EXPECT_EQ(surface->BackBuffer(), drawn);
}

// A mixed drawing over two layers, drawn by the walk with the window copied
// every 40 vectors: the window, the back buffer and every record of the
// list must stay as they were when the walk drew each entity on its own
// (tests/fixtures/redraw, made by that walk), and the window must show
// the back buffer after the copy that ends a redraw. Lines of two colours cross,
// so drawing out of order shows; a line within one pixel is a dot; the weighted
// line and the circles change the pen and the batch between entities.
TEST_F(RedrawTest, AMixedDrawingKeepsItsPictureAndItsListedRecords) {
  const int32_t maxVectors = Prefs.MaxVectors;
  Prefs.MaxVectors = 40;
  SetSavevarLineWeightsShown(true);
  const lgl_addr second = NewLayer().addr;
  for (int i = 0; i < 60; ++i) {
    EntRecord e = Line(i % 2 ? second : first, 20 + 12 * i, 40, 700 - 9 * i, 560 - 3 * (i % 7));
    if (i % 3 == 0) {
      e.color = 5;
      ent_update(e);
    }
  }
  Line(first, 300, 300, 300.2, 300);  // a dot: both ends on one pixel
  EntRecord heavy = Line(second, 50, 500, 750, 80);
  heavy.weight = 4;
  ent_update(heavy);
  for (int i = 0; i < 8; ++i) {
    EntRecord c;
    ent_init(c, i % 2 ? kEntArc : kEntCircle);
    c.circle.centre = point{120.0 + 80 * i, 300, 0};
    c.circle.radius = 15.0 + 9 * i;
    c.circle.startang = i % 2 ? 0.3 * i : 0;
    c.circle.endang = i % 2 ? 0.3 * i + 2.5 : 2 * std::numbers::pi;
    c.color = i % 3 ? 1 : 5;
    AddEntity(c, i % 2 ? first : second);
  }
  EntRecord rising;
  ent_init(rising, kEntLine3D);
  rising.line.p1 = point{600, 100, 0};
  rising.line.p2 = point{780, 590, 40};
  AddEntity(rising, first);
  EntRecord marker;
  ent_init(marker, kEntPoint);
  marker.marker.p1 = point{400, 450, 0};
  marker.marker.style = 1;
  marker.color = 5;
  AddEntity(marker, second);

  Clear();
  surface->WindowDevice().FillRect(0, 0, surface->Width() - 1, surface->Height() - 1, kWhite);
  dwg_redraw(1, false, false);
  MyBitBlast();  // as the commands that redraw the view end
  const QImage window = surface->WindowImage().convertToFormat(QImage::Format_RGB32);
  const QImage back = surface->BackBuffer().convertToFormat(QImage::Format_RGB32);
  std::string listed;
  const auto vertex = [&](Point2D p) { listed += " " + std::to_string(p.x) + "," + std::to_string(p.y); };
  const auto object = [&](const TDLObject* o) {
    listed += " [" + std::to_string(static_cast<int>(o->Tag()));
    if (o->Tag() == DLTag::Line) {
      Point2D a{}, b{};
      static_cast<const TDLLine*>(o)->Ends(a, b);
      vertex(a);
      vertex(b);
    } else if (o->Tag() == DLTag::Point) {
      vertex(static_cast<const TDLPoint*>(o)->At());
    } else if (o->Tag() == DLTag::PolyPolygon || o->Tag() == DLTag::Hatch) {
      const auto* pp = static_cast<const TDLPolyPolygon*>(o);
      for (int32_t r = 0; r < pp->run_count; ++r) listed += " r" + std::to_string(pp->RunLength(r));
      for (int32_t i = 0; i < pp->vertex_count; ++i) vertex(pp->Vertex(i));
    }
    listed += "]";
  };
  for (int32_t slot = 0; slot < List().slot_list.Count(); ++slot) {
    const DLEntity* d = List().slot_list[slot];
    if (!d) {
      listed += "empty\n";
      continue;
    }
    listed += std::to_string(d->kind) + " " + std::to_string(d->address.page) + ":" +
              std::to_string(d->address.offset) + " c" + std::to_string(d->colour) + " w" +
              std::to_string(d->width) + " p" + std::to_string(d->pen_index) + "/" +
              std::to_string(d->pattern_len);
    vertex(d->ext_min);
    vertex(d->ext_max);
    if (d->main) object(d->main);
    if (dl_lean_line(*d)) {
      const TDLDoubleLine line = dl_plain_line_of(*d);
      object(&line);
    }
    for (int32_t c = 0; c < d->ChildCount(); ++c) object(d->Child(c));
    listed += "\n";
  }
  Prefs.MaxVectors = maxVectors;

  const std::string dir = std::string(KRVN_TEST_FIXTURES_DIR) + "/redraw/";
  if (std::getenv("KRVN_WRITE_REDRAW_FIXTURES")) {
    window.save(QString::fromStdString(dir + "mixed_window.png"));
    std::ofstream(dir + "mixed_list.txt") << listed;
  }
  std::ifstream in(dir + "mixed_list.txt");
  const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(listed, want);
  EXPECT_EQ(window, QImage(QString::fromStdString(dir + "mixed_window.png")).convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(window, back);
}

TEST_F(RedrawTest, AConstructionLineCrossesTheWindowAfterAReplayToo) {
  Line(first, 100, 100, 700, 100);
  EntRecord cline;
  ent_init(cline, kEntConstLine);
  cline.line.p1 = point{90, 40, 0};
  cline.line.p2 = point{110, 60, 0};
  AddEntity(cline, first);
  for (const bool first : {true, false}) {
    SetSavevarConstLinesFirst(first);
    dl_clear(List());
    for (int pass = 0; pass < 2; ++pass) {  // a walk, then a replay
      SCOPED_TRACE(testing::Message() << first << " " << pass);
      Clear();
      dwg_redraw(1, false, false);
      EXPECT_EQ(Pixel(250, 100), kRed);
      EXPECT_EQ(Pixel(550, 500), kRed);  // far outside the two points given
    }
  }
}

TEST_F(RedrawTest, TheStoreDrawsAndErasesOneEntityThroughTheWindow) {
  const EntRecord e = Line(first, 100, 100, 700, 100);
  Clear();
  Display().EntDrawDl(e, 1, true);
  EXPECT_EQ(Pixel(400, 100), kRed);
  EXPECT_NE(dl_entity_at(List(), e.addr), nullptr);
  Display().EntDrawDl(e, 0, true);
  EXPECT_EQ(Pixel(400, 100), kWhite);
  EXPECT_EQ(dl_entity_at(List(), e.addr), nullptr);
}

// A registered smart object that counts how often its generated entities
// are thrown away.
struct CountedObject final : TKVEntityObj {
  explicit CountedObject(int* cleared) : TKVEntityObj(nullptr, kEntObject), cleared_(cleared) {}
  void AfterClear(bool /*flag*/) override { ++*cleared_; }
  int* cleared_;
};

TEST_F(RedrawTest, TheSmartRedrawRebuildsObjectsOnlyForTheOldGenerationOrASelfReference) {
  ASSERT_NE(space.objects, nullptr);
  const struct {
    bool newGeneration;
    bool selfReference;
    bool rebuilt;
  } cases[] = {{true, false, false}, {false, false, true}, {true, true, true}, {false, true, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.newGeneration << " " << k.selfReference);
    int cleared = 0;
    space.objects->Add(lgl_addr{1, 64}, new CountedObject(&cleared));
    Line(first, 100, 100, 700, 100);
    dwg_redraw(1, false, false);
    ASSERT_GT(List().slot_list.Count(), 0);
    Prefs.NewSmartObjectGeneration = k.newGeneration;
    self_xref_drawn = k.selfReference;
    Clear();
    dwg_redraw_smart();
    EXPECT_EQ(space.objects->Count(), k.rebuilt ? 0 : 1);
    EXPECT_EQ(cleared > 0, k.rebuilt);
    EXPECT_EQ(Pixel(400, 100), kRed) << "drawn again either way";
    space.objects->Rebuild(-1);
  }
}

// A walk that takes long enough shows its share drawn on the error line,
// read every 1,024 entities, and gives the line back at its end; a replay,
// and a walk quicker than the wait, show nothing.
TEST_F(RedrawTest, ALongWalkShowsHowFarItHasComeAndGivesTheErrorLineBack) {
  const lgl_addr second = NewLayer().addr;
  for (int i = 0; i < 3000; ++i) Line(i < 2000 ? first : second, 10 + i % 700, 10 + i / 10, 20 + i % 700, 10 + i / 10);
  struct Restore {
    int32_t after = walk_progress_after_ms, every = walk_progress_every_ms;
    ~Restore() {
      walk_progress_after_ms = after;
      walk_progress_every_ms = every;
    }
  } restore;
  const auto progressShown = [&] {
    std::vector<std::string> texts;
    for (const test::PanelWrite& w : sink.writes)
      if (w.panel == platform::Panel::Error && w.text.find("% done") != std::string::npos) texts.push_back(w.text);
    return texts;
  };

  wrterr("Pick the next corner", false);
  walk_progress_after_ms = 0;
  walk_progress_every_ms = 0;
  dl_clear(List());  // the lines were listed as they were added
  dwg_redraw(1, false, false);
  EXPECT_EQ(progressShown(), (std::vector<std::string>{"  Drawing: 34% done. Press Delete to stop.",
                                                       "  Drawing: 68% done. Press Delete to stop."}));
  EXPECT_EQ(sink.line(platform::Panel::Error), "Pick the next corner");
  EXPECT_EQ(List().slot_list.Count(), 3000);

  sink.writes.clear();
  dwg_redraw(1, false, false);  // the replay
  dl_clear(List());
  walk_progress_after_ms = 60000;
  dwg_redraw(1, false, false);  // a walk within the wait
  EXPECT_TRUE(progressShown().empty());
  EXPECT_EQ(sink.line(platform::Panel::Error), "Pick the next corner");
}

// The large arrays a walk gives back are kept for reuse while it runs;
// once it has ended none stays in memory with the picture.
TEST_F(RedrawTest, AWalkLeavesNoLargeArrayKept) {
  Line(first, 100, 100, 700, 100);
  constexpr size_t kBytes = size_t{8} << 20;
  dl_large_free(dl_large_alloc(kBytes), kBytes);
  if (dl_large_kept_bytes() == 0) GTEST_SKIP() << "nothing is kept in this build";
  dl_clear(List());
  dwg_redraw(1, false, false);
  EXPECT_EQ(List().slot_list.Count(), 1);
  EXPECT_EQ(dl_large_kept_bytes(), 0u);
}

// The process's anonymous resident memory, in bytes; -1 where the system
// does not tell.
int64_t AnonymousResident() {
  std::ifstream in("/proc/self/smaps_rollup");
  std::string key;
  int64_t kb = -1;
  while (in >> key) {
    if (key == "Anonymous:") {
      in >> kb;
      break;
    }
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return kb < 0 ? -1 : kb * 1024;
}

// What the heap was given back during a walk (here blocks freed between
// blocks still held, as a cleared list leaves them) is handed to the system
// at its end, not kept resident with the picture.
TEST_F(RedrawTest, AWalkGivesTheHeapsFreePagesBack) {
#if defined(KRVN_ADDRESS_SANITIZER) || !defined(__GLIBC__)
  GTEST_SKIP() << "the heap is not the system's general heap in this build";
#endif
  Line(first, 100, 100, 700, 100);
  constexpr size_t kBlock = 64 << 10;  // below the size the heap maps by itself
  constexpr int kBlocks = 1024;
  // Each freed block between two held ones of its size, which the heap cuts
  // one after the other: no two freed ones join, nor reach the heap's end.
  std::vector<char*> freed, held;
  for (int i = 0; i < kBlocks; ++i) {
    freed.push_back(static_cast<char*>(std::malloc(kBlock)));
    held.push_back(static_cast<char*>(std::malloc(kBlock)));
    std::memset(freed.back(), 1, kBlock);
  }
  for (char* b : freed) std::free(b);
  const int64_t before = AnonymousResident();
  if (before < 0) GTEST_SKIP() << "no resident memory figures";
  dl_clear(List());
  dwg_redraw(1, false, false);
  const int64_t after = AnonymousResident();
  for (char* b : held) std::free(b);
  EXPECT_EQ(List().slot_list.Count(), 1);
  EXPECT_LT(after, before - int64_t{kBlock} * kBlocks / 2) << before << " before, " << after << " after";
}

TEST_F(RedrawTest, ModeZeroDrawsNothing) {
  Line(first, 100, 100, 700, 100);
  Clear();
  dwg_redraw(0, false, false);
  EXPECT_EQ(Inked(), 0);
  EXPECT_EQ(List().slot_list.Count(), 0);
}

TEST_F(RedrawTest, ViewModeFourReturnsOnlyFromTheOtherProjections) {
  SetSvViewMode(0);
  view_mode_set(4);
  EXPECT_EQ(SvViewMode(), 0);
  view_mode_set(1);
  EXPECT_EQ(SvViewMode(), 1);
  EXPECT_EQ(SvLastFlatViewMode(), 1);
  view_mode_set(3);
  EXPECT_EQ(SvViewMode(), 3);
  EXPECT_EQ(SvLastFlatViewMode(), 1);
  view_mode_set(4);
  EXPECT_EQ(SvViewMode(), 1);
}

TEST_F(RedrawTest, TheCurrentLayerIsDrawnFirstLastOrInItsPlace) {
  const lgl_addr middle = NewLayer().addr;
  const lgl_addr last = NewLayer().addr;
  const lgl_addr a = Line(first, 10, 10, 100, 10).addr;
  const lgl_addr b = Line(middle, 10, 20, 100, 20).addr;
  const lgl_addr c = Line(last, 10, 30, 100, 30).addr;
  SetSavevarCurrentLayer(middle);
  struct Case {
    int32_t order;
    std::vector<lgl_addr> drawn;
  } cases[] = {{0, {b, a, c}}, {1, {a, c, b}}, {2, {a, b, c}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.order);
    SetSavevarCurrentLayerOrder(k.order);
    dl_clear(List());
    dwg_redraw(1, false, false);
    ExpectOrder(DrawnOrder(), k.drawn);
  }
}

TEST_F(RedrawTest, AKnockOutOnTheFirstLayerIsDrawnAfterEveryLaterLayer) {
  const lgl_addr later = NewLayer().addr;
  EntRecord mask;
  ent_init(mask, kEntPolygon);
  mask.poly.nverts = 3;
  mask.poly.verts[0] = point{50, 50, 0};
  mask.poly.verts[1] = point{150, 50, 0};
  mask.poly.verts[2] = point{100, 120, 0};
  ent_set_knockout(mask, 1);
  AddEntity(mask, first);
  ASSERT_EQ(ent_knockout(ReadEntity(mask.addr)), 1);
  const lgl_addr a = Line(first, 10, 10, 100, 10).addr;
  const lgl_addr b = Line(later, 10, 20, 100, 20).addr;
  SetSavevarCurrentLayerOrder(2);

  SetSavevarKnockOutsOn(true);
  dwg_redraw(1, false, false);
  ExpectOrder(DrawnOrder(), {a, b, mask.addr});
  // The scratch set holds the deferred entities only during the redraw.
  EXPECT_FALSE(ssMember(13, ReadEntity(mask.addr)));

  SetSavevarKnockOutsOn(false);
  dl_clear(List());
  dwg_redraw(1, false, false);
  ExpectOrder(DrawnOrder(), {mask.addr, a, b});
}

TEST_F(RedrawTest, GridOneDrawsDotsAndGridTwoCrosses) {
  SetSavevarGrid1Colour(1);
  SetSavevarGrid2Colour(5);
  SetSavevarGrid2CrossHalf(3);
  SetGrid(0, true, 50);
  Clear();
  grid_draw_one(1, 0);
  EXPECT_EQ(Pixel(100, 100), kRed);
  EXPECT_EQ(Pixel(150, 550), kRed);
  EXPECT_EQ(Pixel(125, 100), kWhite);
  EXPECT_EQ(Pixel(101, 100), kWhite);
  const int dots = Inked();
  EXPECT_GE(dots, 16 * 12);
  EXPECT_LE(dots, 17 * 13);

  SetGrid(0, false, 50);
  SetGrid(1, true, 100);
  Clear();
  grid_draw_one(1, 1);
  EXPECT_EQ(Pixel(200, 300), kBlue);
  EXPECT_EQ(Pixel(203, 300), kBlue);
  EXPECT_EQ(Pixel(200, 297), kBlue);
  EXPECT_EQ(Pixel(202, 302), kWhite);
  EXPECT_EQ(Pixel(250, 300), kWhite);
}

TEST_F(RedrawTest, AGridDenserThanTheMinimumIsNotDrawnAndGridOneSaysSo) {
  SetSavevarGrid1Colour(1);
  struct Case {
    int32_t minPixels;
    double unit;     // drawing units per pixel
    double spacing;
  } cases[] = {
      {5, 2.0, 10.0},  // 5 x 2 >= 10
      {0, 1.0, 1.0},   // a minimum below one pixel counts as one
      {-3, 1.0, 1.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.minPixels);
    SetSavevarGridMinPixels(k.minPixels);
    View(k.unit);
    SetGrid(0, true, k.spacing);
    Clear();
    sink.writes.clear();
    EXPECT_FALSE(grid_draw_one(1, 0));
    EXPECT_EQ(Inked(), 0);
    const std::vector<int> errors = sink.numbers(platform::Panel::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), 103);
  }
}

TEST_F(RedrawTest, GridSnapRoundsHalvesToEvenAndLeavesAZeroSpacingAlone) {
  struct Case {
    point p;
    point spacing;
    point origin;
    double angle;
    point want;
  } cases[] = {
      {{14.9, -5, 0}, {10, 10, 0}, {0, 0, 0}, 0, {10, 0, 0}},
      {{14.9, -5, 0}, {10, 10, 0}, {5, 5, 0}, 0, {15, -5, 0}},
      {{14.9, -5, 0}, {0, 10, 0}, {0, 0, 0}, 0, {14.9, 0, 0}},
      {{14.9, -5, 0}, {10, 0, 0}, {0, 0, 0}, 0, {10, -5, 0}},
      {{14.9, -5, 0}, {0, 0, 0}, {0, 0, 0}, 0, {14.9, -5, 0}},
      {{3, 14, 0}, {10, 10, 0}, {0, 0, 0}, std::numbers::pi / 2, {0, 10, 0}},
  };
  for (const Case& k : cases) {
    mat4 inverse, matrix;
    gridCalc(k.origin, k.angle, inverse, matrix);
    point p = k.p;
    gridsnapto(p, k.spacing, inverse, matrix);
    EXPECT_NEAR(p.x, k.want.x, 1e-9) << k.p.x << "," << k.p.y;
    EXPECT_NEAR(p.y, k.want.y, 1e-9) << k.p.x << "," << k.p.y;
  }
}

TEST_F(RedrawTest, SnapDivisionsOfZeroOrBelowMeanFour) {
  LyrRecord r = ReadLayer(first);
  for (auto [stored, used] : {std::pair{0, 4}, {-2, 4}, {1, 1}, {12, 12}}) {
    r.sint = stored;
    EXPECT_EQ(snap_divisions(r), used) << stored;
  }
}

TEST_F(RedrawTest, DeviceCoordinatesFillTheLongerSide) {
  dev_coord_scale(200, 100, 0, 0);
  EXPECT_EQ(dev_coord.width, 32767);
  EXPECT_EQ(dev_coord.height, 16384);  // 16383.5 to even
  EXPECT_NEAR(dev_coord.x_offset + 200 * dev_coord.scale, 32767, 1e-9);
  dev_coord_scale(10, 40, 0, 0);
  EXPECT_EQ(dev_coord.height, 32767);
  EXPECT_EQ(dev_coord.width, 8192);  // 8191.75
  const DevCoordScale before = dev_coord;
  dev_coord_scale(5, 5, 5, 5);  // an empty box keeps the mapping
  EXPECT_EQ(dev_coord.scale, before.scale);
}

TEST_F(RedrawTest, AnEntityThatCannotBeStoredStaysOnTheSourceLayer) {
  setMessageTexts("KrvnWin.Msg", {{166, "KV-SRCLAYER"}});
  const lgl_addr target = NewLayer().addr;
  const lgl_addr locked = NewLayer().addr;
  const lgl_addr source = NewLayer().addr;
  SetSavevarCurrentLayer(target);
  const lgl_addr a = Line(source, 10, 10, 100, 10).addr;
  const lgl_addr b = Line(source, 10, 20, 100, 20).addr;
  EntRecord c = Line(source, 10, 30, 100, 30);
  AtrRecord atr;
  atr_init(atr, kAtrPair);
  SetAtrName(atr, msg_get(166));
  atr.value.pair.int1 = locked.page;
  atr.value.pair.int2 = locked.offset;
  ASSERT_TRUE(atr_add2ent(atr, c));
  lyr_lock(locked, true);

  int32_t count = 0;
  EXPECT_EQ(lyr_move_ents(source, target, count, true, false), 1);
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(eq_lgl_addr(ReadEntity(a).layer, target));
  EXPECT_TRUE(eq_lgl_addr(ReadEntity(b).layer, target));
  const EntRecord kept = ReadEntity(c.addr);
  EXPECT_TRUE(eq_lgl_addr(kept.layer, source));
  AtrRecord still;
  EXPECT_TRUE(atr_find(kept.atrfirst, msg_get(166), still));  // it keeps what names its way
  EXPECT_EQ(int32_t{ReadLayer(source).entcount}, 1);
  EXPECT_EQ(int32_t{ReadLayer(target).entcount}, 2);

  // With nothing in the way every entity moves and the source ends empty.
  lyr_lock(locked, false);
  count = 0;
  EXPECT_EQ(lyr_move_ents(source, target, count, false, true), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(int32_t{ReadLayer(source).entcount}, 0);
  EXPECT_EQ(int32_t{ReadLayer(target).entcount}, 3);
}

}  // namespace
}  // namespace krvn
