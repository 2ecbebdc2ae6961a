// The first redraw of a large plan lists only a box around the view: its
// picture, and every picture after it, must be the one the walk that lists
// the whole drawing makes, and what needs the whole drawing (picks, snaps,
// views beyond the box) must still find all of it.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "commands/entity_highlight.h"
#include "core/snap_settings.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "display/display_hooks.h"
#include "display/display_list.h"
#include "display/dl_pool.h"
#include "display/entity_draw.h"
#include "display/entity_flags.h"
#include "display/entity_pick.h"
#include "display/first_view_walk.h"
#include "display/redraw.h"
#include "files/save_drawing.h"
#include "platform/input_pump.h"
#include "platform/sanitizer.h"
#include "platform/virtual_keys.h"
#include "shell/dynamic_snap.h"
#include "views3d/view_keys_test.h"

namespace krvn::test {
namespace {

constexpr int32_t kLeft = 331;
constexpr int32_t kRight = 333;
constexpr int32_t kUp = 328;
constexpr int32_t kZoomIn = 329;   // PgUp: the next entry of the scale list
constexpr int32_t kZoomOut = 337;  // PgDn
constexpr int32_t kZoomExtentsKey = 31;

// A 400 x 300 window over a drawing of 1600 x 1200 units on three layers;
// the scale list goes from a quarter of a pixel per unit (the whole
// drawing) to six. The first view, at three pixels a unit, shows a
// hundred and fortieth of the drawing, its box about a fifth.
class FirstViewWalkTest : public ViewKeysTest {
 protected:
  static constexpr double kScales[5] = {0.25, 0.5, 1.0, 3.0, 6.0};

  void SetUp() override {
    ViewKeysTest::SetUp();
    if (HasFatalFailure()) return;
    InstallDisplayHooks();
    PaletteSetRGB(1, 0x0000ff);
    PaletteSetRGB(3, 0x00ff00);
    PaletteSetRGB(5, 0xff0000);
    PaletteSetRGB(6, 0x808000);
    for (int32_t n = 1; n <= 5; ++n) ScaleTable.factors[n - 1] = kScales[n - 1];
    Savevar.Set<double>(318, 0.25);
    saved_from_ = first_view_walk_from;
    first_view_walk_from = 1;
    layers_ = {layer.addr, NewLayer().addr, NewLayer().addr};
  }
  void TearDown() override {
    first_view_walk_from = saved_from_;
    ViewKeysTest::TearDown();
  }

  KVDispList& List() { return *surface->display_list; }

  // Stored in its colour: the store takes the colour of the current
  // properties.
  void Add(EntRecord& e, int32_t colour, lgl_addr on) {
    StateRec.props.color = colour;
    AddEntity(e, on);
    ++stored_;
  }
  EntRecord Line(double x1, double y1, double x2, double y2, int32_t colour, lgl_addr on) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x1, y1, 0};
    e.line.p2 = point{x2, y2, 0};
    Add(e, colour, on);
    return e;
  }

  // Short lines anywhere, added to the layers in turn so that their chains
  // interleave in the store; lines that cross the whole drawing; the same
  // segments on every layer in another colour each, so that the layer drawn
  // last shows; curves, texts and a filled knock-out among them, whose
  // order against the lines shows as well.
  // curves: the circles, arcs and texts too, which a list keeps divided
  // as the scale it was made at divides them.
  void Drawing(bool curves = true) {
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> x(0, 1600), y(0, 1200), len(2, 30), dir(0, 2 * std::numbers::pi);
    const int32_t colours[3] = {1, 3, 5};
    for (int i = 0; i < 3000; ++i) {
      const double x0 = x(rng), y0 = y(rng), a = dir(rng), l = len(rng);
      Line(x0, y0, x0 + l * std::cos(a), y0 + l * std::sin(a), colours[i % 3], layers_[static_cast<size_t>(i % 3)]);
    }
    Line(0, 0, 1600, 1200, 5, layers_[1]);
    Line(0, 600, 1600, 610, 1, layers_[2]);
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 20; ++i)
        Line(610 + 15 * i, 460, 640 + 15 * i, 700, colours[k], layers_[static_cast<size_t>(k)]);
    for (int i = 0; i < 12 && curves; ++i) {
      EntRecord c;
      ent_init(c, i % 2 ? kEntArc : kEntCircle);
      c.circle.centre = point{560.0 + 25 * i, 420.0 + 30 * (i % 9), 0};
      c.circle.radius = 20.0 + 25 * (i % 5);
      c.circle.startang = i % 2 ? 0.4 * i : 0;
      c.circle.endang = i % 2 ? 0.4 * i + 2.5 : 2 * std::numbers::pi;
      Add(c, i % 2 ? 6 : 5, layers_[static_cast<size_t>(i % 3)]);
    }
    for (int i = 0; i < 8 && curves; ++i) {
      EntRecord t;
      ent_init(t, kEntText);
      t.text.p1 = point{590.0 + 15 * i, 455.0 + 12 * i, 0};
      t.text.size = 12 + 3 * i;
      t.text.text.set("FIRST 41");
      Add(t, 6, layers_[static_cast<size_t>(2 - i % 3)]);
    }
    EntRecord mask;
    ent_init(mask, kEntPolygon);
    mask.poly.nverts = 4;
    mask.poly.verts[0] = point{650, 500, 0};
    mask.poly.verts[1] = point{900, 480, 0};
    mask.poly.verts[2] = point{950, 700, 0};
    mask.poly.verts[3] = point{700, 720, 0};
    ent_set_knockout(mask, 1);
    Add(mask, 1, layers_[1]);
    SetSavevarKnockOutsOn(true);
  }

  QImage Picture() { return surface->BackBuffer().convertToFormat(QImage::Format_RGB32); }

  // The view in force drawn from an empty list by the walk of the whole
  // drawing, as the redraw drew every first picture before.
  QImage WholeWalk() {
    const int32_t from = first_view_walk_from;
    first_view_walk_from = std::numeric_limits<int32_t>::max();
    dl_clear(List());
    RedrawScaleTableView();
    first_view_walk_from = from;
    return Picture();
  }
  // The view in force as the first picture after an open: from an empty
  // list.
  QImage FirstPicture() {
    dl_clear(List());
    RedrawScaleTableView();
    return Picture();
  }

  // The listed entities' addresses in slot order.
  std::vector<lgl_addr> Slots() {
    std::vector<lgl_addr> addrs;
    for (int32_t i = 0; i < List().slot_list.Count(); ++i)
      if (const DLEntity* d = List().slot_list[i]) addrs.push_back(d->address);
    return addrs;
  }

  // The listed entities a pick or an edit would not find in their slots
  // by their addresses, and whether the index counts every slot: the
  // walks of the whole drawing index their slots after they list them.
  int Unfound() {
    int n = 0;
    for (int32_t i = 0; i < List().slot_list.Count(); ++i)
      if (const DLEntity* d = List().slot_list[i]) n += dl_entity_at(List(), d->address) != d;
    return n + (List().index.Count() != List().slot_list.Count());
  }

  static int Differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  }
  static int Inked(const QImage& a) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xffffff) != 0xffffff;
    return n;
  }

  // The slices the window lists in while it waits, until nothing is left;
  // how many there were. While the list is laid out on its own thread the
  // window looks in now and then, as its timer does: on a loaded machine a
  // lay-out outlasts any number of looks taken back to back.
  static int ListWhileIdle(int most = 10000) {
    int slices = 0;
    while (slices < most && dwg_idle_listing_due()) {
      if (dwg_idle_listing_laying_out()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!dwg_list_while_idle(0)) break;
      ++slices;
    }
    return slices;
  }
  // The slots whose entity differs from the walk's; -1 for another count.
  static int Misplaced(const std::vector<lgl_addr>& listed, const std::vector<lgl_addr>& walked) {
    if (listed.size() != walked.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < listed.size(); ++i) n += !eq_lgl_addr(listed[i], walked[i]);
    return n;
  }
  std::vector<const DLEntity*> Entries() {
    std::vector<const DLEntity*> entries;
    for (int32_t i = 0; i < List().slot_list.Count(); ++i) entries.push_back(List().slot_list[i]);
    return entries;
  }

  std::vector<lgl_addr> layers_;
  int32_t stored_ = 0;

 private:
  int32_t saved_from_ = 0;
};

// The rest of the drawing, listed while the window waits, a few hundred
// entities a slice.
class IdleListingTest : public FirstViewWalkTest {
 protected:
  void SetUp() override {
    FirstViewWalkTest::SetUp();
    saved_chunk_ = std::exchange(idle_listing_chunk, 400);
  }
  void TearDown() override {
    idle_listing_chunk = saved_chunk_;
    FirstViewWalkTest::TearDown();
  }
  // The drawing without its knock-out held back: a walk that holds one
  // back marks it in the store.
  void PlainDrawing(bool curves = true) {
    Drawing(curves);
    SetSavevarKnockOutsOn(false);
  }
  // The picture and the list of the zoom to extents from the first view,
  // as the walk of the whole drawing makes them.
  // The list of the whole drawing made at the first view, as the first
  // picture made it before it listed the box alone, and the zoom to
  // extents after it, which replays it (the curves as the first view's
  // scale divided them).
  void WholeZoom(QImage& picture, std::vector<lgl_addr>& slots) {
    Show(4, 3.0, 600, 450);
    first_view_walk_from = std::numeric_limits<int32_t>::max();
    WholeWalk();
    slots = Slots();
    Key(kZoomExtentsKey);
    first_view_walk_from = 1;
    picture = Picture();
    EXPECT_EQ(Misplaced(Slots(), slots), 0);
  }
  // That, then the first picture of the first view.
  QImage WholeZoomThenFirstPicture(QImage& picture, std::vector<lgl_addr>& slots) {
    WholeZoom(picture, slots);
    Show(4, 3.0, 600, 450);
    return FirstPicture();
  }

 private:
  int32_t saved_chunk_ = 0;
};

// What the window showed at each copy to it: the picture, and whether the
// window's list was laid out by then.
class ShownRecorder : public SurfaceOwner {
 public:
  struct Shown {
    QImage picture;
    bool laidOut;
  };
  void Repaint(const DevRect& /*part*/) override {
    const KVDispList* l = surface->display_list.get();
    shown.push_back({surface->WindowImage().convertToFormat(QImage::Format_RGB32), l && !l->line_rows.empty()});
  }
  DrawingSurface* surface = nullptr;
  std::vector<Shown> shown;
};

// With the current layer drawn first, last or in its place, the first
// picture is the whole walk's, pixel for pixel, though the list holds only
// the box around the view.
TEST_F(FirstViewWalkTest, TheFirstPictureIsTheWholeWalksWhateverTheLayerOrder) {
  Drawing();
  std::vector<QImage> pictures;
  for (const int32_t order : {0, 1, 2}) {
    SCOPED_TRACE(order);
    SetSavevarCurrentLayerOrder(order);
    Show(4, 3.0, 600, 450);
    const QImage first = FirstPicture();
    EXPECT_EQ(List().incomplete, kDLListedBox);
    EXPECT_GT(List().slot_list.Count(), 100);
    EXPECT_LT(List().slot_list.Count(), stored_ / 2);
    const QImage whole = WholeWalk();
    EXPECT_EQ(List().incomplete, 0);
    EXPECT_EQ(List().slot_list.Count(), stored_);
    EXPECT_GT(Inked(whole), 3000);
    EXPECT_EQ(Differing(first, whole), 0);
    pictures.push_back(first);
  }
  // The order of the layers shows in the picture: a walk that drew them in
  // another order would be seen.
  EXPECT_GT(Differing(pictures[0], pictures[1]), 100);
}

// A drawing of fewer entities than the threshold takes the whole walk as
// before.
TEST_F(FirstViewWalkTest, BelowTheThresholdTheFirstWalkListsEverything) {
  Drawing();
  first_view_walk_from = stored_ + 1;
  Show(4, 3.0, 600, 450);
  FirstPicture();
  EXPECT_EQ(List().incomplete, 0);
  EXPECT_EQ(List().slot_list.Count(), stored_);
}

// A layer whose chain holds another number of entities than its record
// counts is not trusted to the walk of the store: the first walk lists
// everything, as before.
TEST_F(FirstViewWalkTest, AChainThatDisagreesWithItsLayerTakesTheWholeWalk) {
  Drawing();
  LyrRecord r = ReadLayer(layers_[1]);
  r.entcount = r.entcount + 1;
  lyr_put(r);
  ASSERT_EQ(Copy(ReadLayer(layers_[1]).entcount), Copy(r.entcount));
  Show(4, 3.0, 600, 450);
  FirstPicture();
  EXPECT_EQ(List().incomplete, 0);
  EXPECT_EQ(List().slot_list.Count(), stored_);
}

// Stored extents that the view's box holds leave the walk of the heads
// nothing to leave out: the whole walk lists the drawing. Extents that lag
// behind what the layers hold (here made so by hand, as a file from
// elsewhere may carry them) cost only that: the picture is the whole
// walk's, and the list holds everything.
TEST_F(FirstViewWalkTest, ABoxHoldingEveryLayersExtentsTakesTheWholeWalk) {
  Drawing();
  for (const lgl_addr a : layers_) {
    LyrRecord r = ReadLayer(a);
    r.extmin = point{590, 440, 0};
    r.extmax = point{610, 460, 0};
    lyr_put(r);
  }
  Show(4, 3.0, 600, 450);
  const QImage first = FirstPicture();
  EXPECT_EQ(List().incomplete, 0);
  EXPECT_EQ(List().slot_list.Count(), stored_);
  EXPECT_GT(Inked(first), 3000);
  EXPECT_EQ(Differing(first, WholeWalk()), 0);
}

// After the first picture, views inside the box replay what it listed, as
// the list of the whole walk would have been replayed; the first view
// beyond the box lists everything, and the views after it replay that. Each
// picture is the one the whole walk's list gives at that view.
TEST_F(FirstViewWalkTest, PansAndZoomsAfterTheFirstPictureShowWhatTheWholeWalkShows) {
  Drawing();
  struct Step {
    int32_t key;
    bool inBox;  // the list still holds only the first view's box
  };
  // At 3 pixels a unit the box reaches 238 units past the view, which a
  // view at that scale needs 171 of; a pan moves the view by 33.
  const Step steps[] = {{kZoomIn, true}, {kLeft, true},  {kZoomOut, true},  {kRight, true},   {kRight, true},
                        {kRight, false}, {kUp, false},   {kZoomOut, false}, {kZoomOut, false}, {kZoomOut, false},
                        {kZoomOut, false}};
  std::vector<QImage> expected;
  Show(4, 3.0, 600, 450);
  WholeWalk();
  bool left = false;
  for (const Step& s : steps) {
    Key(s.key);
    // Where the box is left, the list of the whole drawing is made anew.
    expected.push_back(!s.inBox && !left ? WholeWalk() : Picture());
    left = left || !s.inBox;
  }
  Show(4, 3.0, 600, 450);
  FirstPicture();
  ASSERT_EQ(List().incomplete, kDLListedBox);
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(testing::Message() << "step " << i << " at " << CornerX() << ", " << CornerY());
    Key(steps[i].key);
    EXPECT_EQ(List().incomplete == kDLListedBox, steps[i].inBox);
    if (!steps[i].inBox) {
      EXPECT_EQ(List().slot_list.Count(), stored_);
    }
    EXPECT_GT(Inked(Picture()), 1000);
    EXPECT_EQ(Differing(Picture(), expected[i]), 0);
  }
  EXPECT_EQ(Index(), 1);  // the last view shows the whole drawing
}

// The zoom to extents right after the first picture goes where it went
// before and shows there what the walk of the whole drawing shows.
TEST_F(FirstViewWalkTest, AZoomToExtentsAfterTheFirstPictureShowsWhatTheWholeWalkShows) {
  Drawing();
  Show(4, 3.0, 600, 450);
  WholeWalk();
  first_view_walk_from = std::numeric_limits<int32_t>::max();
  Key(kZoomExtentsKey);
  first_view_walk_from = 1;
  const double x = CornerX(), y = CornerY(), f = Factor();
  const QImage whole = WholeWalk();
  const std::vector<lgl_addr> walked = Slots();
  Show(4, 3.0, 600, 450);
  FirstPicture();
  ASSERT_EQ(List().incomplete, kDLListedBox);
  // The zoom's walk takes the chains the first picture's walk found.
  const int64_t taken = FirstViewChainsTaken();
  Key(kZoomExtentsKey);
  EXPECT_EQ(FirstViewChainsTaken(), taken + 1);
  const QImage shown = Picture();
  EXPECT_EQ(List().incomplete, 0);
  EXPECT_EQ(List().slot_list.Count(), stored_);
  // The list the zoom leaves, found in file order, is the whole walk's,
  // slot for slot in layer and chain order: the replays to come draw it so.
  const std::vector<lgl_addr> listed = Slots();
  ASSERT_EQ(listed.size(), walked.size());
  int misplaced = 0;
  for (size_t i = 0; i < listed.size(); ++i) misplaced += !eq_lgl_addr(listed[i], walked[i]);
  EXPECT_EQ(misplaced, 0);
  EXPECT_EQ(Unfound(), 0);
  EXPECT_EQ(CornerX(), x);
  EXPECT_EQ(CornerY(), y);
  EXPECT_EQ(Factor(), f);
  EXPECT_GT(Inked(shown), 10000);
  EXPECT_EQ(Differing(shown, whole), 0);
}

// The first picture of a large plan maps ahead the arrays the walk of the
// whole drawing is to list into, and keeps them over its own walk's end;
// the zoom to extents lists into them and leaves none behind.
TEST_F(FirstViewWalkTest, TheFirstPictureMapsAheadWhatTheZoomListsInto) {
#if defined(KRVN_ADDRESS_SANITIZER)
  GTEST_SKIP() << "under the address sanitizer no array is kept";
#endif
  // Lines enough for the index's boxes by slot to be arrays of their own.
  constexpr int32_t kLines = 300000;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(0, 1600), y(0, 1200);
  for (int32_t i = 0; i < kLines; ++i) {
    const double x0 = x(rng), y0 = y(rng);
    Line(x0, y0, x0 + 3, y0 + 2, 1, layers_[static_cast<size_t>(i % 3)]);
  }
  Show(4, 3.0, 600, 450);
  dl_large_release_kept();
  FirstPicture();
  ASSERT_EQ(List().incomplete, kDLListedBox);
  EXPECT_GE(dl_large_kept_bytes(), size_t{kLines} * 32);
  Key(kZoomExtentsKey);
  EXPECT_EQ(List().incomplete, 0);
  EXPECT_EQ(List().slot_list.Count(), stored_);
  EXPECT_EQ(dl_large_kept_bytes(), 0u);
}

// The first picture reads every line's ends, and measures the layers that
// hold bare lines alone as the whole walk does: the View menu's zoom to
// extents right after it takes those, to the bit what the store gives,
// and reads the store only for the other layers (one with curves, one
// with a negative zero whose sign the order of the fold would decide).
TEST_F(FirstViewWalkTest, TheFirstPictureMeasuresTheLayersOfLinesForTheZoomToExtents) {
  constexpr int32_t kZoomToNewExtents = 6500;
  const lgl_addr plain = layers_[0], signedZero = layers_[1], curves = layers_[2];
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(-300, 2100), y(-200, 1500);
  for (int i = 0; i < 3000; ++i) {
    const double x0 = x(rng), y0 = y(rng);
    EntRecord e = Line(x0, y0, x0 + 9, y0 - 4, 1 + 2 * (i % 3), layers_[static_cast<size_t>(i % 3)]);
    if (i == 9 || i == 12) {  // lines of the first layer at elevations, one below the plan
      e.line.p1.z = i == 9 ? 12.5 : -3.25;
      e.line.p2.z = i == 9 ? 2.0 : 1e-30;  // read as 0
      ASSERT_TRUE(ent_update(e));
    }
  }
  Line(-0.0, 5, 10, 20, 1, signedZero);
  for (int i = 0; i < 12; ++i) {
    EntRecord c;
    ent_init(c, i % 2 ? kEntArc : kEntCircle);
    c.circle.centre = point{560.0 + 25 * i, 420.0 + 30 * (i % 9), 0};
    c.circle.radius = 20.0 + 25 * (i % 5);
    c.circle.startang = i % 2 ? 0.4 * i : 0;
    c.circle.endang = i % 2 ? 0.4 * i + 2.5 : 2 * std::numbers::pi;
    Add(c, 6, curves);
  }
  TKVAddrSpace* space = ActiveAddrSpace();
  const auto bits = [](point lo, point hi) {
    std::vector<uint64_t> b;
    for (const double v : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}) b.push_back(std::bit_cast<uint64_t>(v));
    return b;
  };
  const auto stored = [&](lgl_addr a) {
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, a);
    point lo, hi;
    mode_extents(m, lo, hi, 1);
    return bits(lo, hi);
  };
  const auto walked = [&](lgl_addr a, std::vector<uint64_t>* box = nullptr) {
    point lo, hi;
    if (!dl_walked_layer_extents(List(), space, space->writeClock, a, lo, hi)) return false;
    if (box) *box = bits(lo, hi);
    return true;
  };
  Show(4, 3.0, 600, 450);
  FirstPicture();
  ASSERT_EQ(List().incomplete, kDLListedBox);
  std::vector<uint64_t> box;
  ASSERT_TRUE(walked(plain, &box));
  EXPECT_EQ(box, stored(plain));
  EXPECT_FALSE(walked(curves));
  EXPECT_FALSE(walked(signedZero));

  // The zoom goes to the extents the store gives, and shows there what the
  // walk of the whole drawing shows.
  Key(kZoomToNewExtents);
  const QImage shown = Picture();
  const LyrRecord r = ReadLayer(plain);
  const point lo = r.extmin, hi = r.extmax;
  EXPECT_EQ(bits(lo, hi), stored(plain));
  EXPECT_GT(Inked(shown), 3000);
  EXPECT_EQ(Differing(shown, WholeWalk()), 0);

  // The zoom's walk of the whole drawing takes over what the first picture
  // measured and measures the layers that walk could not.
  ASSERT_TRUE(walked(plain, &box));
  EXPECT_EQ(box, stored(plain));
  std::vector<uint64_t> arcs;
  ASSERT_TRUE(walked(curves, &arcs));
  EXPECT_EQ(arcs, stored(curves));
  ASSERT_TRUE(walked(signedZero, &box));
  EXPECT_EQ(box, stored(signedZero));

  // The window's commit timer writes the header, the view and the line
  // types between a picture and the zoom: no entity, and what was
  // measured holds on.
  ASSERT_TRUE(walked(plain, &box));
  const uint64_t before = space->writeClock;
  ASSERT_TRUE(FlushDrawing(false));
  ASSERT_GT(space->writeClock, before);
  std::vector<uint64_t> after;
  EXPECT_TRUE(walked(plain, &after));
  EXPECT_EQ(after, box);
}

// Picks and snaps right after the first picture find entities outside the
// view: the list that holds only the box is not taken for the drawing.
TEST_F(FirstViewWalkTest, PicksAndSnapsAfterTheFirstPictureFindEntitiesOutsideTheView) {
  Drawing();
  const EntRecord far = Line(1500, 100, 1540, 100, 3, layers_[2]);
  const EntRecord current = Line(1400, 1100, 1460, 1120, 3, layers_[0]);  // snaps search the current layer
  const EntRecord near = Line(620, 470, 660, 480, 3, layers_[0]);
  Show(4, 3.0, 600, 450);
  FirstPicture();
  ASSERT_EQ(List().incomplete, kDLListedBox);
  ASSERT_EQ(dl_entity_at(List(), far.addr), nullptr);
  ASSERT_NE(dl_entity_at(List(), near.addr), nullptr);
  ModeRecord m;
  mode_init(m);
  m.walk = kWalkAllLayers;
  EXPECT_FALSE(dl_usable(List(), m));
  SetSavevarPickBoxHalfSize(10);
  EntRecord picked;
  ASSERT_TRUE(ent_pick_near(picked, point{1520, 100.5, 0}, m, 0, false));
  EXPECT_TRUE(eq_lgl_addr(picked.addr, far.addr));

  SetSavevarSnapModes(1 << kSnapBitEnd);
  SetSavevarSnapOnScreen(false);
  ASSERT_EQ(dl_entity_at(List(), current.addr), nullptr);
  point p{1459, 1118, 0};
  ASSERT_TRUE(DynSnapAtPoint(p, true, false));
  EXPECT_DOUBLE_EQ(Copy(p.x), 1460.0);
  EXPECT_DOUBLE_EQ(Copy(p.y), 1120.0);
  // Nothing of it was listed on the way.
  EXPECT_EQ(List().incomplete, kDLListedBox);
}

// A highlight in the first view is recorded in its slot: the list still
// holds the box, and the pans inside it replay the highlight as a whole
// walk draws it, until it is taken off.
TEST_F(FirstViewWalkTest, AHighlightInTheFirstViewKeepsTheBoxListed) {
  Drawing();
  const EntRecord lit = Line(600, 440, 680, 470, 3, layers_[0]);
  Show(4, 3.0, 600, 450);
  FirstPicture();
  ASSERT_EQ(List().incomplete, kDLListedBox);
  ASSERT_NE(dl_entity_at(List(), lit.addr), nullptr);
  EntRecord e = lit;
  hi_lite(true, e, true, true);
  EXPECT_EQ(List().incomplete, kDLListedBox);
  Key(kRight);
  ASSERT_EQ(List().incomplete, kDLListedBox) << "the pan replayed the box";
  const QImage panned = Picture();
  EXPECT_EQ(Differing(panned, WholeWalk()), 0);
  ClearHighlights();
  EXPECT_EQ(ssLength(kSelSetHighlight), 0);
}

// An entity erased outside the box, and one added there, show as they are
// when the view gets there.
TEST_F(FirstViewWalkTest, EditsOutsideTheBoxShowWhenTheViewGetsThere) {
  Drawing();
  EntRecord gone = Line(1300, 1000, 1380, 1060, 5, layers_[1]);
  Show(4, 3.0, 600, 450);
  FirstPicture();
  ASSERT_EQ(List().incomplete, kDLListedBox);
  EXPECT_FALSE(Display().DlEntDrop(gone.addr, true));
  ASSERT_TRUE(ent_del(gone));
  --stored_;
  EntRecord added = Line(1320, 980, 1390, 1050, 1, layers_[0]);
  Display().EntDrawDl(added, 1, true);
  // The chains the first picture found changed: the walk finds them anew.
  const int64_t taken = FirstViewChainsTaken();
  Show(4, 3.0, 1250, 950);
  RedrawScaleTableView();
  EXPECT_EQ(FirstViewChainsTaken(), taken);
  const QImage shown = Picture();
  EXPECT_EQ(List().slot_list.Count(), stored_);
  EXPECT_EQ(Differing(shown, WholeWalk()), 0);
}

// The window's commit timer runs in the input pump of a long walk, and
// writes the header and the view, no entity.
EntDrawFn g_circleDraw = nullptr;
bool g_commitInWalk = false;
std::vector<uint64_t> Bits(point lo, point hi) {
  std::vector<uint64_t> b;
  for (const double v : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}) b.push_back(std::bit_cast<uint64_t>(v));
  return b;
}
void CommittingCircle(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  g_circleDraw(c, e, mode, m, line, pt);
  if (std::exchange(g_commitInWalk, false)) FlushDrawing(false);
}

// A wheel turn that leaves the first view's box starts the walk of the
// whole drawing, during which the window commits the drawing: the walk
// still measures the layers of lines and circles, so that the zoom to
// extents after it need not read their entities: to the bit the extents
// the store gives.
TEST_F(FirstViewWalkTest, ACommitDuringAWheelStartedWalkKeepsWhatTheWalkMeasured) {
  constexpr int32_t kWheelBack = 6600;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(-300, 2100), y(-200, 1500);
  std::vector<EntRecord> lines;
  for (int i = 0; i < 3000; ++i) {
    const double x0 = x(rng), y0 = y(rng);
    lines.push_back(Line(x0, y0, x0 + 9, y0 - 4, 1 + 2 * (i % 3), layers_[static_cast<size_t>(i % 3)]));
  }
  EntRecord c;
  ent_init(c, kEntCircle);
  c.circle.centre = point{600, 450, 0};
  c.circle.radius = 20;
  c.circle.endang = 2 * std::numbers::pi;
  Add(c, 6, layers_[2]);
  TKVAddrSpace* space = ActiveAddrSpace();
  Show(4, 3.0, 600, 450);
  FirstPicture();
  ASSERT_EQ(List().incomplete, kDLListedBox);
  // An edit outside the view: what the first picture measured is gone.
  EntRecord moved = lines[3];
  moved.line.p1.x += 1;
  ASSERT_TRUE(ent_update(moved));
  point lo, hi;
  ASSERT_FALSE(dl_walked_layer_extents(List(), space, space->writeClock, layers_[0], lo, hi));
  std::vector<std::vector<uint64_t>> stored;
  for (const lgl_addr a : layers_) {
    ModeRecord m;
    mode_init(m);
    mode_1lyr(m, a);
    point lo, hi;
    mode_extents(m, lo, hi, 1);
    stored.push_back(Bits(lo, hi));
  }

  g_circleDraw = ent_draw_routine(kEntCircle);
  set_ent_draw_routine(kEntCircle, &CommittingCircle);
  g_commitInWalk = true;
  Show(2, 0.5 * 1.25, -300, -200);
  const uint64_t before = space->writeClock;
  Key(kWheelBack);
  set_ent_draw_routine(kEntCircle, g_circleDraw);
  EXPECT_FALSE(g_commitInWalk);  // the walk drew the circle and committed
  EXPECT_GT(space->writeClock, before);
  EXPECT_EQ(List().incomplete, 0);

  // What the zoom to extents takes in place of reading the store: what
  // the store gives.
  for (size_t i = 0; i < layers_.size(); ++i) {
    point lo, hi;
    ASSERT_TRUE(dl_walked_layer_extents(List(), space, space->writeClock, layers_[i], lo, hi));
    EXPECT_EQ(Bits(lo, hi), stored[i]) << i;
  }
}

// While the window waits, the rest of the drawing is listed in slices and
// takes the box's list's place: the picture does not change meanwhile, the
// list is the whole walk's slot for slot, and the zoom to extents after it
// replays it, showing what the whole walk shows.
TEST_F(IdleListingTest, TheRestListedWhileTheWindowWaitsIsWhatTheZoomReplays) {
  PlainDrawing();
  QImage whole;
  std::vector<lgl_addr> walked;
  const QImage first = WholeZoomThenFirstPicture(whole, walked);
  ASSERT_EQ(List().incomplete, kDLListedBox);
  // Laid out as a whole walk of millions is, on a thread of its own.
  List().lay_out_from = 1;
  const int64_t handed = IdleListingsHandedOver();
  EXPECT_GT(ListWhileIdle(), 8);
  EXPECT_EQ(IdleListingsHandedOver(), handed + 1);
  EXPECT_FALSE(dwg_idle_listing_due());
  EXPECT_EQ(List().incomplete, 0);
  EXPECT_EQ(List().line_rows.size(), static_cast<size_t>(List().slot_list.Count()));
  EXPECT_EQ(Differing(Picture(), first), 0);
  EXPECT_EQ(Misplaced(Slots(), walked), 0);
  EXPECT_EQ(Unfound(), 0);
  // The zoom replays: the same entries, none listed anew.
  const std::vector<const DLEntity*> entries = Entries();
  Key(kZoomExtentsKey);
  EXPECT_EQ(Entries(), entries);
  EXPECT_GT(Inked(Picture()), 10000);
  EXPECT_EQ(Differing(Picture(), whole), 0);
}

// The first picture, the slices listed while the window waits and the
// zoom that finishes them, with the lines kept and drawn by the threads
// aside, settled once a walk or a slice ends: the list and the picture of
// the walk that keeps its lines itself.
TEST_F(IdleListingTest, TheLinesKeptAsideListAndDrawAsTheWalkKeepingThemItself) {
  // Lines alone: the rest is listed at the zoom's scale.
  PlainDrawing(false);
  QImage whole;
  std::vector<lgl_addr> walked;
  WholeZoom(whole, walked);
  const int32_t from = std::exchange(dl_aside_from, 0);
  Show(4, 3.0, 600, 450);
  FirstPicture();
  EXPECT_EQ(List().incomplete, kDLListedBox);
  EXPECT_EQ(ListWhileIdle(3), 3);
  Key(kZoomExtentsKey);
  dl_aside_from = from;
  EXPECT_EQ(List().incomplete, 0);
  EXPECT_EQ(Misplaced(Slots(), walked), 0);
  EXPECT_GT(Inked(Picture()), 5000);
  EXPECT_EQ(Differing(Picture(), whole), 0);
  // A view of part of the drawing replays the list by its boxes.
  Show(4, 3.0, 1250, 950);
  RedrawScaleTableView();
  const QImage part = Picture();
  EXPECT_GT(Inked(part), 500);
  EXPECT_EQ(Differing(part, WholeWalk()), 0);
}

// The zoom to extents pressed while the listed drawing is being laid out
// on a thread of its own stops the lay-out where it is, unless it is
// moving the records, and replays the list handed over: its records are
// not drawn while they move. The window's waits that follow lay the list
// out to its end.
TEST_F(IdleListingTest, AZoomDuringTheListsLayOutReplaysTheListAndTheWaitsLayItOut) {
  PlainDrawing();
  QImage whole;
  std::vector<lgl_addr> walked;
  WholeZoomThenFirstPicture(whole, walked);
  ASSERT_EQ(List().incomplete, kDLListedBox);
  List().lay_out_from = 1;
  const int64_t handed = IdleListingsHandedOver();
  // Finding the entities, listing them all, starting the lay-out.
  for (int step = 0; step < 3; ++step) ASSERT_TRUE(dwg_list_while_idle(-1)) << step;
  ASSERT_EQ(IdleListingsHandedOver(), handed);
  Key(kZoomExtentsKey);
  EXPECT_EQ(IdleListingsHandedOver(), handed + 1);
  EXPECT_EQ(List().incomplete, 0);
  EXPECT_GT(Inked(Picture()), 10000);
  EXPECT_EQ(Differing(Picture(), whole), 0);
  for (int wait = 0; wait < 1000 && dwg_idle_listing_due(); ++wait) dwg_list_while_idle(40);
  EXPECT_FALSE(dwg_idle_listing_due());
  EXPECT_EQ(List().line_rows.size(), static_cast<size_t>(List().slot_list.Count()));
  EXPECT_EQ(Misplaced(Slots(), walked), 0);
  Key(kZoomExtentsKey);
  EXPECT_EQ(Differing(Picture(), whole), 0);
}

EntDrawFn g_lineDraw = nullptr;
int g_linesToBreak = 0;
void BreakingLine(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt) {
  g_lineDraw(c, e, mode, m, line, pt);
  if (g_linesToBreak > 0 && --g_linesToBreak == 0) platform::PostPendingKey(platform::kVkDelete);
}

// Delete pressed while the zoom to extents finishes the listing stops it
// where it is: what it drew stays on the canvas, as a broken walk's picture
// does, and the listing waits for the next redraw, which finishes it.
TEST_F(IdleListingTest, AZoomBrokenOffWhileItFinishesTheListingKeepsWhatItDrew) {
  // Lines alone: the rest is listed at the zoom's scale.
  PlainDrawing(false);
  QImage whole;
  std::vector<lgl_addr> walked;
  WholeZoomThenFirstPicture(whole, walked);
  ASSERT_EQ(List().incomplete, kDLListedBox);
  EXPECT_EQ(ListWhileIdle(3), 3);
  const int64_t handed = IdleListingsHandedOver();
  g_lineDraw = ent_draw_routine(kEntLine);
  set_ent_draw_routine(kEntLine, &BreakingLine);
  g_linesToBreak = 300;
  Key(kZoomExtentsKey);
  set_ent_draw_routine(kEntLine, g_lineDraw);
  platform::ClearPendingInput();
  ASSERT_EQ(g_linesToBreak, 0);
  EXPECT_EQ(IdleListingsHandedOver(), handed);
  EXPECT_TRUE(dwg_idle_listing_due());
  const QImage broken = Picture();
  EXPECT_GT(Inked(broken), 1000);
  EXPECT_LT(Inked(broken), Inked(whole));
  EXPECT_EQ(Differing(surface->WindowImage().convertToFormat(QImage::Format_RGB32), broken), 0);
  Key(kZoomExtentsKey);
  EXPECT_EQ(IdleListingsHandedOver(), handed + 1);
  EXPECT_EQ(Misplaced(Slots(), walked), 0);
  EXPECT_EQ(Unfound(), 0);
  EXPECT_EQ(Differing(Picture(), whole), 0);
}

// The zoom to extents in the middle of the listing finishes it, and a pan
// inside the box between its slices replays the box's list; an edit
// between them starts it anew, and what it then lists holds the edit. The
// rest is listed at the zoom's scale: lines alone show the same either way,
// as the walk of the whole drawing at extents shows them.
TEST_F(IdleListingTest, AZoomFinishesTheListingAndAnEditBetweenSlicesStartsItAnew) {
  PlainDrawing(false);
  Show(4, 3.0, 600, 450);
  Key(kRight);
  const QImage panned = WholeWalk();
  for (const bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "an edit between slices" : "a pan between slices");
    Show(4, 3.0, 600, 450);
    FirstPicture();
    ASSERT_EQ(List().incomplete, kDLListedBox);
    const int64_t handed = IdleListingsHandedOver();
    EXPECT_EQ(ListWhileIdle(3), 3);
    if (edit) {
      // A line outside the box, on a layer the listing has yet to reach.
      EntRecord added = Line(1300, 1000, 1380, 1060, 1, layers_[2]);
      Display().EntDrawDl(added, 1, true);
    } else {
      Key(kRight);
      EXPECT_EQ(List().incomplete, kDLListedBox);
      EXPECT_EQ(Differing(Picture(), panned), 0);
      Key(kLeft);
    }
    EXPECT_EQ(ListWhileIdle(2), 2);
    Key(kZoomExtentsKey);
    EXPECT_EQ(IdleListingsHandedOver(), handed + 1);
    EXPECT_FALSE(dwg_idle_listing_due());
    EXPECT_EQ(List().incomplete, 0);
    const QImage shown = Picture();
    const std::vector<lgl_addr> listed = Slots();
    EXPECT_EQ(static_cast<int32_t>(listed.size()), stored_);
    EXPECT_GT(Inked(shown), 5000);
    EXPECT_EQ(Differing(shown, WholeWalk()), 0);
    EXPECT_EQ(Misplaced(listed, Slots()), 0);
  }
}

// A walk that lists the whole of a large drawing, and the zoom that
// finishes the listing begun while the window waited, show the whole
// picture and leave the list's lay-out to the window's next wait: at ten
// million lines it takes a second and more. The finished listing's picture
// is its list's replay, drawn as it was listed.
TEST_F(IdleListingTest, TheWholePictureShowsBeforeTheListIsLaidOut) {
  ShownRecorder recorder;
  SetActiveSurface(nullptr);
  surface = std::make_unique<DrawingSurface>(400, 300, 0xffffff, &recorder);
  recorder.surface = surface.get();
  SetActiveSurface(surface.get());
  view_window_set(0, 0, 400, 300);
  view_clip_select(1);
  view_setup();
  Ready();
  PlainDrawing(false);
  const auto shownBefore = [&](const QImage& picture, const auto& before) {
    for (const ShownRecorder::Shown& s : recorder.shown)
      if (before(s) && Differing(s.picture, picture) == 0) return true;
    return false;
  };
  {
    SCOPED_TRACE("the walk of the whole drawing");
    // Clear of the drawing's origin, whose mark goes over the picture last.
    Show(1, 0.5, 20, 20);
    List().lay_out_from = 1;
    recorder.shown.clear();
    const QImage walked = WholeWalk();
    EXPECT_GT(Inked(walked), 5000);
    EXPECT_EQ(Differing(surface->WindowImage().convertToFormat(QImage::Format_RGB32), walked), 0);
    EXPECT_TRUE(shownBefore(walked, [](const ShownRecorder::Shown& s) { return !s.laidOut; }));
    ASSERT_TRUE(List().line_rows.empty());
    ASSERT_TRUE(dwg_idle_listing_due());
    EXPECT_FALSE(dwg_list_while_idle(0));
    EXPECT_EQ(List().line_rows.size(), static_cast<size_t>(List().slot_list.Count()));
    EXPECT_FALSE(dwg_idle_listing_due());
  }
  SCOPED_TRACE("the zoom to extents in the middle of the listing");
  Show(4, 3.0, 600, 450);
  FirstPicture();
  ASSERT_EQ(List().incomplete, kDLListedBox);
  List().lay_out_from = 1;
  EXPECT_EQ(ListWhileIdle(3), 3);
  const int64_t handed = IdleListingsHandedOver();
  recorder.shown.clear();
  Key(kZoomExtentsKey);
  ASSERT_EQ(IdleListingsHandedOver(), handed + 1);
  const QImage zoomed = surface->WindowImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(Differing(Picture(), zoomed), 0);
  EXPECT_TRUE(shownBefore(zoomed, [](const ShownRecorder::Shown& s) { return !s.laidOut; }));
  EXPECT_TRUE(List().line_rows.empty());
  ListWhileIdle();
  EXPECT_EQ(List().line_rows.size(), static_cast<size_t>(List().slot_list.Count()));
  const std::vector<lgl_addr> listed = Slots();
  EXPECT_GT(Inked(zoomed), 5000);
  EXPECT_EQ(Differing(zoomed, WholeWalk()), 0);
  EXPECT_EQ(Misplaced(listed, Slots()), 0);
}

// A walk that holds a knock-out back marks it in the store: such a drawing
// is not listed out of sight, and the zoom walks it whole as before.
TEST_F(IdleListingTest, ADrawingWithKnockOutsHeldBackIsLeftToTheZoom) {
  Drawing();
  Show(4, 3.0, 600, 450);
  FirstPicture();
  const int64_t handed = IdleListingsHandedOver();
  ListWhileIdle();
  EXPECT_FALSE(dwg_idle_listing_due());
  EXPECT_EQ(IdleListingsHandedOver(), handed);
  EXPECT_EQ(List().incomplete, kDLListedBox);
  Key(kZoomExtentsKey);
  const QImage shown = Picture();
  const std::vector<lgl_addr> listed = Slots();
  EXPECT_EQ(List().slot_list.Count(), stored_);
  EXPECT_EQ(Differing(shown, WholeWalk()), 0);
  EXPECT_EQ(Misplaced(listed, Slots()), 0);
}

}  // namespace
}  // namespace krvn::test
