#include "database/views.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/drawing_init.h"
#include "database/layers.h"
#include "database/upcalls.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

using platform::Panel;

constexpr double kPi = 3.14159265358979323846;

// Little-endian bytes of doubles, as the blocks store them.
std::string HexDoubles(std::initializer_list<double> values) {
  std::string s;
  for (double d : values) {
    uint8_t b[8];
    std::memcpy(b, &d, 8);
    s += Hex(b, 8);
  }
  return s;
}

// Addresses as comparable pairs.
std::vector<std::pair<int32_t, int32_t>> Keys(const std::vector<lgl_addr>& list) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const lgl_addr& a : list) out.emplace_back(a.page, a.offset);
  return out;
}

const std::string kNilHex = "ffffffff00000000";

// Records the calls of the display and window services.
struct Calls {
  static inline std::vector<std::string> log;
  static inline point extMin{0, 0, 0};
  static inline point extMax{0, 0, 0};
  static inline bool hasExtents = false;
  static inline int32_t plotScale = -1;
  static void ViewSetup() { log.push_back("setup"); }
  static void RegenAll() { log.push_back("regen"); }
  static void SetPlotScale(int32_t i) { plotScale = i; }
  static bool Extents(point& a, point& b) {
    a = extMin;
    b = extMax;
    return hasExtents;
  }
  static void Zoom(point, point) { log.push_back("zoom"); }
  static void Changed(int32_t flags) { log.push_back("changed " + std::to_string(flags)); }
};

// The display, 3D views, plotting and window hooks, logging into Calls.
struct ViewsHooks : ViewHooks {
  void ViewSetup() override { Calls::ViewSetup(); }
};
struct ViewsDisplay : DisplayHooks {
  void RegenAll() override { Calls::RegenAll(); }
};
struct ViewsPlotting : PlotHooks {
  void SetPlotScale(int32_t index) override { Calls::SetPlotScale(index); }
};
struct ViewsWindow : ShellHooks {
  bool DrawingExtents(point& min, point& max) override { return Calls::Extents(min, max); }
  void ZoomWindow(point min, point max) override { Calls::Zoom(min, max); }
  void SetDrawingChanged(int32_t flags) override { Calls::Changed(flags); }
};

class ViewsTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    setMessages({{275, "View "}, {5251, "Too long"}, {5252, "No name"}, {5253, "Bad character"}});
    Calls::log.clear();
    Calls::hasExtents = false;
    Calls::plotScale = -1;
    SetViewHooks(&views);
    SetDisplayHooks(&display);
    SetPlotHooks(&plotting);
    SetShellHooks(&window);
  }

  void TearDown() override {
    ResetUpcalls();
    DrawingTest::TearDown();
  }

  void setMessages(const std::vector<std::pair<int, std::string>>& texts) {
    setMessageTexts("KrvnWin.Msg", {texts.begin(), texts.end()});
  }

  // A view in the active drawing's chain.
  ViewRecord AddView(const std::string& name, bool sheet = false) {
    ViewRecord v;
    view_init(v);
    SetViewName(v, name);
    v.isSheet = sheet ? 1 : 0;
    EXPECT_TRUE(view_add(v));
    return v;
  }

  // The addresses of the chain's blocks from a, at most n.
  std::vector<lgl_addr> Blocks(lgl_addr a, int n) {
    std::vector<lgl_addr> out;
    for (int i = 0; i < n && !isnil(a); ++i) {
      out.push_back(a);
      std::memcpy(&a, addrSpcPtr(&space, a, false), sizeof a);
    }
    return out;
  }

  LyrRecord NewLayer(bool on = true) {
    LyrRecord r;
    EXPECT_EQ(lyr_new(r), 0);
    r.on = on ? 1 : 0;
    lyr_put(r);
    return r;
  }

  std::vector<lgl_addr> Entries(lgl_addr first) {
    std::vector<lgl_addr> out;
    ListRecord n;
    for (lgl_addr a = first; !isnil(a) && out.size() < 100 && list_get(n, a); a = n.next)
      for (const lgl_addr& e : n.entries)
        if (!isnil(e)) out.push_back(e);
    return out;
  }

  static bool Same(lgl_addr a, lgl_addr b) { return eq_lgl_addr(a, b); }

  ViewsHooks views;
  ViewsDisplay display;
  ViewsPlotting plotting;
  ViewsWindow window;
};

// ---- Stored form -------------------------------------------------------------------------

TEST_F(ViewsTest, SimpleViewStoresItsTenBlocksByteForByteAndReadsBack) {
  ViewRecord v;
  view_init(v);
  SetViewName(v, "Plan");
  v.mode = 1;
  v.clipOn = 1;
  v.scaleIndex = 10;
  v.keepFlag = 1;
  v.sheetFlag = 1;
  v.dispFlag = 1;
  v.zoomExtents = 1;
  v.lens = 1.0;
  v.winX = 10.0;
  v.winY = -20.0;
  v.scaleFactor = 0.5;
  v.persValue = 2.0;
  v.clipMin = {1, 2, 3};
  v.clipMax = {4, 5, 6};
  v.targetPnt = {7, 8, 9};
  v.eyePnt = {10, 11, 12};
  mat4 m;
  settran(m, 100, 200, 300);
  v.viewMat = m;
  setscale(m, 2, 3, 4);
  v.clipMat = m;
  lgl_addr first = NilAddr(), last = NilAddr();
  ASSERT_TRUE(view_addin(&space, v, first, false, last));
  EXPECT_TRUE(Same(first, v.addr));
  EXPECT_TRUE(Same(last, v.addr));

  const std::vector<lgl_addr> at = Blocks(v.addr, 11);
  ASSERT_EQ(at.size(), 10u);
  auto block = [&](int i) { return Hex(addrSpcPtr(&space, at[static_cast<size_t>(i)], false), 64); };
  auto link = [&](int i) {
    if (i == 9) return kNilHex;
    uint8_t b[8];
    std::memcpy(b, &at[static_cast<size_t>(i) + 1], 8);
    return Hex(b, 8);
  };
  const std::string zero24(48, '0');
  const std::vector<std::string> expected = {
      // next, prev, attribute anchors, "Plan    ", mode, clip, scale index,
      // keep, sheet, sheet flag, display, zoom, lens
      kNilHex + kNilHex + kNilHex + kNilHex + "506c616e20202020" + "0101" + "0a" + "01" + "00" + "01" + "01" +
          "01" + "000000000000f03f",
      HexDoubles({10.0, -20.0, 0.5, 2.0}) + kNilHex + kNilHex + kNilHex,
      HexDoubles({1, 2, 3, 4, 5, 6}) + "0000" + std::string(12, '0'),
      HexDoubles({7, 8, 9, 10, 11, 12}) + "0000" + std::string(12, '0'),
      HexDoubles({100, 200, 300, 1, 0, 0}) + std::string(16, '0'),
      HexDoubles({0, 1, 0, 0, 0, 1}) + std::string(16, '0'),
      HexDoubles({0, 0, 0, 1}) + zero24,
      HexDoubles({0, 0, 0, 2, 0, 0}) + std::string(16, '0'),
      HexDoubles({0, 3, 0, 0, 0, 4}) + std::string(16, '0'),
      HexDoubles({0, 0, 0, 1}) + zero24,
  };
  for (int i = 0; i < 10; ++i) EXPECT_EQ(block(i), link(i) + expected[static_cast<size_t>(i)]) << "block " << i + 1;

  ViewRecord r;
  ASSERT_TRUE(view_get(r, v.addr));
  EXPECT_EQ(ViewName(r), "Plan    ");
  EXPECT_EQ(Copy(r.mode), 1);
  EXPECT_EQ(Copy(r.clipOn), 1);
  EXPECT_EQ(Copy(r.scaleIndex), 10);
  EXPECT_EQ(Copy(r.keepFlag), 1);
  EXPECT_EQ(Copy(r.sheetFlag), 1);
  EXPECT_EQ(Copy(r.dispFlag), 1);
  EXPECT_EQ(Copy(r.zoomExtents), 1);
  EXPECT_EQ(Copy(r.lens), 1.0);
  EXPECT_EQ(Copy(r.winY), -20.0);
  EXPECT_EQ(Copy(r.eyePnt.z), 12.0);
  EXPECT_EQ(Copy(r.clipMax.x), 4.0);
  EXPECT_EQ(std::memcmp(&r.viewMat, &v.viewMat, sizeof(mat4)), 0);
  EXPECT_EQ(std::memcmp(&r.clipMat, &v.clipMat, sizeof(mat4)), 0);
  EXPECT_TRUE(mat_isident(mat4{r.curMat}));
  EXPECT_TRUE(mat_isident(mat4{r.invMat}));
}

TEST_F(ViewsTest, LongNameKeepsItsRestInAnAttributeUntilRenamedShort) {
  ViewRecord v = AddView("Elevation North Side");
  uint8_t* b = addrSpcPtr(&space, v.addr, false);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 40), 8), "Elevatio");
  AtrRecord a;
  ASSERT_TRUE(atr_viewfind(v, kViewAtrNameRest, a));
  EXPECT_EQ(a.atrtype, kAtrString);
  EXPECT_EQ(AtrString(a), "n North Side");

  ViewRecord r;
  ASSERT_TRUE(view_get(r, v.addr));
  EXPECT_EQ(ViewName(r), "Elevation North Side");

  SetViewName(r, "Plan");
  ASSERT_TRUE(view_update(r, false));
  b = addrSpcPtr(&space, v.addr, false);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b + 40), 8), "Plan    ");
  ASSERT_TRUE(view_get(r, v.addr));
  EXPECT_FALSE(atr_viewfind(r, kViewAtrNameRest, a));
  EXPECT_TRUE(isnil(r.atrFirst));
  EXPECT_EQ(ViewName(r), "Plan    ");
}

TEST_F(ViewsTest, DamagedViewIsNotReadNorWritten) {
  ViewRecord v = AddView("Plan");
  // The fifth block's link leaves the chain for a slot that is not in use.
  const std::vector<lgl_addr> at = Blocks(v.addr, 10);
  lgl_addr stray{at[4].page, 8128};
  if (Same(stray, at[5])) stray.offset = 8064;
  std::memcpy(addrSpcPtr(&space, at[4], true), &stray, sizeof stray);
  ViewRecord r;
  EXPECT_FALSE(view_get(r, v.addr));
  EXPECT_FALSE(view_update(v, false));
  // A view whose blocks loop.
  std::memcpy(addrSpcPtr(&space, at[4], true), &at[1], sizeof(lgl_addr));
  EXPECT_FALSE(view_get(r, v.addr));

  DbErrQuiet = true;
  try {
    view_fetch(r, v.addr);
    ADD_FAILURE() << "no database error";
  } catch (const EKorvaneInvalidOperation& e) {
    EXPECT_EQ(e.Code(), kDbErrViewFetch);
  }
  EXPECT_FALSE(view_get(r, NilAddr()));
}

TEST_F(ViewsTest, LensAndNameChecks) {
  struct LensCase {
    double lens;
    bool replaced;
  };
  for (const LensCase& c : std::vector<LensCase>{
           {1.0, false}, {0.0, true}, {1e-13, true}, {kPi, true}, {kPi - 1e-13, true}, {std::nan(""), true}}) {
    double lens = c.lens;
    EXPECT_EQ(view_checklens(lens), c.replaced) << c.lens;
    if (c.replaced) {
      EXPECT_DOUBLE_EQ(lens, kPi / 3.0);
    }
  }

  struct NameCase {
    std::string name;
    std::string error;  // empty when accepted
  };
  const std::vector<NameCase> names = {
      {"Plan 2 North", ""},
      {std::string(80, 'A') + "   ", ""},
      {"A:B", "Bad character"},
      {"Why?", "Bad character"},
      {"Tab\there", "Bad character"},
      {"a|b", "Bad character"},
      {"", "No name"},
      {"    ", "No name"},
      {std::string(81, 'A'), "Too long"},
  };
  for (const NameCase& c : names) {
    std::string error = "x";
    EXPECT_EQ(view_checkname(c.name, error, 255), c.error.empty()) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  std::string error;
  EXPECT_FALSE(view_checkname("a*b", error, 3));
  EXPECT_EQ(error, "Bad");
}

// ---- The chain ---------------------------------------------------------------------------------

TEST_F(ViewsTest, ChainAddInsertDeleteAndSearch) {
  const ViewRecord a = AddView("Alpha");
  const ViewRecord b = AddView("Beta   ");
  const ViewRecord s = AddView("Gamma", true);  // a sheet view
  const ViewRecord c = AddView("Gamma");
  EXPECT_TRUE(Same(SvFirstView(), a.addr));
  EXPECT_TRUE(Same(SvLastView(), c.addr));

  ViewRecord d;
  view_init(d);
  SetViewName(d, "Delta");
  lgl_addr first = SvFirstView();
  ASSERT_TRUE(view_insert(d, a.addr, first));
  SetSvFirstView(first);
  EXPECT_TRUE(Same(SvFirstView(), d.addr));

  ViewRecord r;
  ASSERT_TRUE(view_getnth(1, r));
  EXPECT_EQ(ViewName(r), "Delta   ");
  ASSERT_TRUE(view_getnth(4, r));  // the sheet view is not counted
  EXPECT_TRUE(Same(r.addr, c.addr));
  EXPECT_FALSE(view_getnth(5, r));

  lgl_addr found;
  EXPECT_TRUE(view_find("GAMMA   ", found));
  EXPECT_TRUE(Same(found, c.addr));
  EXPECT_FALSE(view_find("gamma", found));  // the stored name is blank-padded
  EXPECT_TRUE(view_findtrim("gamma", found));
  EXPECT_TRUE(Same(found, c.addr));
  EXPECT_TRUE(view_findbyname("beta  ", r));
  EXPECT_TRUE(Same(r.addr, b.addr));

  // Deleting from the middle joins the neighbours; from the end moves the
  // anchor; the blocks go back to the space.
  const int32_t used = space.usedTotal;
  ASSERT_TRUE(view_get(r, b.addr));
  ASSERT_TRUE(view_del(r));
  EXPECT_EQ(space.usedTotal, used - kViewBlocks);
  ASSERT_TRUE(view_get(r, a.addr));
  EXPECT_TRUE(Same(r.next, s.addr));
  ASSERT_TRUE(view_get(r, s.addr));
  EXPECT_TRUE(Same(r.prev, a.addr));
  ASSERT_TRUE(view_get(r, c.addr));
  ASSERT_TRUE(view_del(r));
  EXPECT_TRUE(Same(SvLastView(), s.addr));
  ASSERT_TRUE(view_get(r, s.addr));
  EXPECT_TRUE(isnil(r.next));
}

TEST_F(ViewsTest, ChainThatLoopsIsWalkedOnce) {
  const ViewRecord a = AddView("One");
  ViewRecord b = AddView("Two");
  b.next = a.addr;
  ASSERT_TRUE(view_update(b, false));
  ViewRecord r;
  EXPECT_FALSE(view_getnth(3, r));
  lgl_addr found;
  EXPECT_FALSE(view_findtrim("Three", found));
}

TEST_F(ViewsTest, DeleteTakesAttributesAndLayerList) {
  LyrRecord l1 = NewLayer();
  ViewRecord v;
  view_init(v);
  SetViewName(v, "A very long view name");
  lgl_addr first = SvFirstView(), last = SvLastView();
  const int32_t before = space.usedTotal;
  ASSERT_TRUE(view_addin(&space, v, first, true, last));
  EXPECT_EQ(Keys(Entries(v.lyrFirst)), Keys({l1.addr}));
  EXPECT_GT(space.usedTotal, before + kViewBlocks);  // the name attribute and the list node
  ASSERT_TRUE(view_delete(v, first, last, true, true));
  EXPECT_EQ(space.usedTotal, before);
  EXPECT_TRUE(isnil(first));
  EXPECT_TRUE(isnil(last));
}

TEST_F(ViewsTest, CopyTakesLayersAndAttributesIntoNewChains) {
  LyrRecord l1 = NewLayer();
  ViewRecord v;
  view_init(v);
  SetViewName(v, "Source with a long name");
  SetSavevarCurrentLayer(l1.addr);
  lgl_addr first = NilAddr(), last = NilAddr();
  ASSERT_TRUE(view_addin(&space, v, first, true, last));

  ViewRecord t;
  view_init(t);
  view_copy(v, t, true);
  EXPECT_TRUE(isnil(t.addr));
  EXPECT_EQ(ViewName(t), "Source with a long name");
  EXPECT_TRUE(Same(t.curLayer, l1.addr));
  EXPECT_FALSE(Same(t.lyrFirst, v.lyrFirst));
  EXPECT_EQ(Keys(Entries(t.lyrFirst)), Keys({l1.addr}));
  AtrRecord a;
  ASSERT_TRUE(atr_viewfind(t, kViewAtrNameRest, a));
  EXPECT_FALSE(Same(a.addr, v.atrFirst));
}

// ---- Layer lists ----------------------------------------------------------------------------------

TEST_F(ViewsTest, LayerListOfSevenUsesTwoNodesAndRemovingTheSeventhFreesOne) {
  std::vector<lgl_addr> layers;
  for (int i = 0; i < 7; ++i) layers.push_back(NewLayer().addr);
  lgl_addr first = NilAddr(), last = NilAddr();
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(list_add(first, last, i % 2 == 0, layers[static_cast<size_t>(i)]));
  EXPECT_FALSE(Same(first, last));
  EXPECT_EQ(Keys(Entries(first)), Keys(layers));
  ListRecord n;
  ASSERT_TRUE(list_get(n, last));
  EXPECT_TRUE(Same(n.prev, first));

  const int32_t used = space.usedTotal;
  list_remove(first, last, layers[6]);
  EXPECT_EQ(space.usedTotal, used - 1);
  EXPECT_TRUE(Same(first, last));
  ASSERT_TRUE(list_get(n, first));
  EXPECT_TRUE(isnil(n.next));

  // A freed entry is taken again by a search from the first node.
  list_remove(first, last, layers[2]);
  ASSERT_TRUE(list_add(first, last, false, layers[6]));
  ASSERT_TRUE(list_get(n, first));
  EXPECT_TRUE(Same(n.entries[2], layers[6]));

  list_clear(first, last);
  EXPECT_TRUE(isnil(first));
  EXPECT_TRUE(isnil(last));
  EXPECT_EQ(space.usedTotal, used - 2);
}

TEST_F(ViewsTest, ListAnchorsThatDisagreeRaise) {
  std::vector<lgl_addr> layers;
  for (int i = 0; i < 7; ++i) layers.push_back(NewLayer().addr);
  lgl_addr first = NilAddr(), last = NilAddr();
  for (const lgl_addr& l : layers) ASSERT_TRUE(list_add(first, last, true, l));
  DbErrQuiet = true;
  auto code = [&](lgl_addr f, lgl_addr l) {
    try {
      list_remove(f, l, layers[6]);
    } catch (const EKorvaneInvalidOperation& e) {
      return e.Code();
    }
    return 0;
  };
  // The last anchor does not name the node that ends the list.
  EXPECT_EQ(code(first, first), kDbErrAddrListNext);
  // A damaged node that claims to be the first.
  const lgl_addr nil = NilAddr();
  std::memcpy(addrSpcPtr(&space, last, true) + 8, &nil, sizeof nil);
  EXPECT_EQ(code(first, last), kDbErrAddrListPrev);
  // Nothing was changed by the failed removals.
  EXPECT_EQ(Entries(first).size(), 7u);
  ListRecord n;
  ASSERT_TRUE(list_get(n, last));
  EXPECT_TRUE(Same(n.entries[0], layers[6]));
}

TEST_F(ViewsTest, StoredLayersHaslayerSetlayersAndFixcurlayer) {
  const LyrRecord l1 = NewLayer(), l2 = NewLayer(false), l3 = NewLayer(), l4 = NewLayer();
  SetSavevarCurrentLayer(l3.addr);
  ViewRecord v;
  view_init(v);
  SetViewName(v, "Layers");
  lgl_addr first = NilAddr(), last = NilAddr();
  ASSERT_TRUE(view_addin(&space, v, first, true, last));
  EXPECT_EQ(Keys(Entries(v.lyrFirst)), Keys({l1.addr, l3.addr, l4.addr}));
  EXPECT_TRUE(Same(v.curLayer, l3.addr));
  EXPECT_EQ(view_haslayer(v, l1.addr), 1);
  EXPECT_EQ(view_haslayer(v, l2.addr), 0);
  EXPECT_EQ(view_haslayer(v, l3.addr), 2);

  // Other layers on, the current one elsewhere: the view's layers come back.
  lyr_seton(l2.addr, true, false);
  lyr_seton(l1.addr, false, false);
  SetSavevarCurrentLayer(l4.addr);
  view_setlayers(v, false, false);
  EXPECT_TRUE(lyr_ontest(l1.addr, &space));
  EXPECT_FALSE(lyr_ontest(l2.addr, &space));
  EXPECT_TRUE(lyr_ontest(l3.addr, &space));
  EXPECT_TRUE(Same(SavevarCurrentLayer(), l3.addr));

  // The current layer leaves the list; the next listed one takes its place,
  // wrapping to the first; an only entry stays.
  ASSERT_TRUE(view_fixcurlayer(v));
  EXPECT_TRUE(Same(v.curLayer, l4.addr));
  EXPECT_EQ(Keys(Entries(v.lyrFirst)), Keys({l1.addr, l4.addr}));
  ASSERT_TRUE(view_fixcurlayer(v));
  EXPECT_TRUE(Same(v.curLayer, l1.addr));
  EXPECT_FALSE(view_fixcurlayer(v));
  EXPECT_EQ(Keys(Entries(v.lyrFirst)), Keys({l1.addr}));
  ViewRecord r;
  ASSERT_TRUE(view_get(r, v.addr));
  EXPECT_TRUE(Same(r.curLayer, l1.addr));
}

// ---- Slots and the current view --------------------------------------------------------------------

TEST_F(ViewsTest, NewDrawingMakesTheViewSlots) {
  ASSERT_EQ(InitDrawingState(false), 0);
  for (int32_t mode = 0; mode <= 3; ++mode) {
    ViewRecord v;
    ASSERT_TRUE(view_get(v, SvViewSlotAddr(mode))) << mode;
    EXPECT_EQ(v.mode, mode);
    EXPECT_TRUE(isnil(v.next));
    EXPECT_TRUE(isnil(v.prev));
  }
  ViewRecord fifth;
  ASSERT_TRUE(view_get(fifth, SvFifthView()));
  EXPECT_EQ(fifth.mode, 0);
  EXPECT_EQ(SvViewMode(), 0);
  EXPECT_TRUE(isnil(SvFirstView()));
}

TEST_F(ViewsTest, SlotOfEachMode) {
  const std::array<lgl_addr, 4> slotAddrs = {lgl_addr{1, 64}, lgl_addr{1, 128}, lgl_addr{1, 192}, lgl_addr{1, 256}};
  const std::vector<std::pair<int32_t, int32_t>> cases = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0},
                                                          {5, 1}, {6, 1}, {8, 1}, {9, 0}, {-1, 0}};
  for (const auto& [mode, slot] : cases) {
    lgl_addr a;
    view_slotaddr(slotAddrs, mode, a);
    EXPECT_TRUE(Same(a, slotAddrs[static_cast<size_t>(slot)])) << mode;
  }
}

TEST_F(ViewsTest, SwitchingToPerspectiveAndBackRestoresThePlanWindow) {
  ASSERT_EQ(InitDrawingState(false), 0);
  ScaleTable.cornerX = 123.25;
  ScaleTable.cornerY = -45.5;
  ScaleTable.currentIndex = 0;
  ScaleTable.currentFactor = 0.3125;
  SetSvClipCubeOn(false);
  settran(CurViewMat, 5, 6, 0);
  CurMat = CurViewMat;

  view_setmodein(3, false);
  EXPECT_EQ(SvViewMode(), 3);
  ScaleTable.cornerX = 1.0;
  ScaleTable.cornerY = 2.0;
  ScaleTable.currentIndex = 0;
  ScaleTable.currentFactor = 9.0;
  setident(CurViewMat);

  view_setmodein(0, false);
  EXPECT_EQ(SvViewMode(), 0);
  EXPECT_EQ(Copy(ScaleTable.cornerX), 123.25);
  EXPECT_EQ(Copy(ScaleTable.cornerY), -45.5);
  EXPECT_EQ(Copy(ScaleTable.currentIndex), 0);
  EXPECT_EQ(Copy(ScaleTable.currentFactor), 0.3125);
  EXPECT_EQ(CurViewMat.m[3][0], 5.0);
  mat4 inv;
  inmat_curr(inv);
  EXPECT_EQ(inv.m[3][1], -6.0);

  // The perspective window was kept in its own slot.
  ViewRecord p;
  ASSERT_TRUE(view_get(p, SvViewSlotAddr(3)));
  EXPECT_EQ(Copy(p.winX), 1.0);
  EXPECT_EQ(Copy(p.scaleFactor), 9.0);
}

TEST_F(ViewsTest, ElevationsTurnAboutTheExtentsCentre) {
  ASSERT_EQ(InitDrawingState(false), 0);
  view_setmode(5);
  EXPECT_EQ(SvViewMode(), 0);  // the export takes modes 0 to 3 only

  Calls::hasExtents = true;
  Calls::extMin = {0, 0, 0};
  Calls::extMax = {200, 100, 50};
  const point c{100, 50, 25};
  struct Case {
    int32_t mode;
    point from;  // offset from the centre
    point to;
  };
  const std::vector<Case> cases = {
      {6, {0, 0, 1}, {0, 1, 0}},  {6, {1, 0, 0}, {0, 0, -1}}, {6, {0, 1, 0}, {-1, 0, 0}},
      {5, {0, 1, 0}, {1, 0, 0}},  {7, {1, 0, 0}, {1, 0, 0}},  {8, {1, 0, 0}, {-1, 0, 0}},
  };
  for (const Case& k : cases) {
    SetSvViewModeFlag(k.mode, true);
    view_setmodein(k.mode, false);
    EXPECT_EQ(SvViewMode(), k.mode);
    point r;
    pnt_xform(point{c.x + k.from.x, c.y + k.from.y, c.z + k.from.z}, r, CurMat);
    EXPECT_NEAR(Copy(r.x), c.x + k.to.x, 1e-9) << k.mode;
    EXPECT_NEAR(Copy(r.y), c.y + k.to.y, 1e-9) << k.mode;
    EXPECT_NEAR(Copy(r.z), c.z + k.to.z, 1e-9) << k.mode;
    EXPECT_FALSE(SvViewModeFlag(k.mode));
    view_setmodein(0, false);
  }
}

TEST_F(ViewsTest, SetcurrAppliesTheViewWithItsPlotScaleTangentsAndAngles) {
  ASSERT_EQ(InitDrawingState(false), 0);
  ViewRecord v = AddView("Tilted");
  v.mode = 1;
  mat4 turned;
  setrotate(turned, kPi / 2.0, 2);
  v.viewMat = turned;
  v.scaleIndex = 0;
  v.scaleFactor = 0.75;
  v.winX = 64.0;
  v.eyePnt = {1, 2, 3};
  AtrRecord a;
  atr_init(a, kAtrInteger);
  SetAtrName(a, kViewAtrPlotScale);
  a.value.intVal = 7;
  ASSERT_TRUE(atr_link2view(a, v, &space));
  const TangentSettings t{1, 2.5, 0};
  lgl_addr af = v.atrFirst, al = v.atrLast;
  ASSERT_TRUE(atr_addstruct(af, al, kViewAtrTangents, a, v.addr, kAtrOwnerView, static_cast<int32_t>(sizeof t), &t));
  v.atrFirst = af;
  v.atrLast = al;
  ASSERT_TRUE(view_update(v, false));
  ViewPlotScaleSwitch = true;
  ViewTangentSwitch = true;
  SetSvViewModeFlag(1, true);

  ViewRecord bad = v;
  bad.mode = 4;
  view_setcurr(bad, true, true);
  EXPECT_EQ(SvViewMode(), 0);
  EXPECT_TRUE(Calls::log.empty());

  view_setcurr(v, true, true);
  EXPECT_EQ(SvViewMode(), 1);
  EXPECT_EQ(Copy(ScaleTable.currentFactor), 0.75);
  EXPECT_EQ(Copy(ScaleTable.cornerX), 64.0);
  EXPECT_EQ(SvViewingPoint().z, 3.0);
  EXPECT_NEAR(CurInvMat.m[0][1], -1.0, 1e-12);
  EXPECT_EQ(Calls::plotScale, 7);
  EXPECT_EQ(Copy(ViewTangents.value), 2.5);
  EXPECT_EQ(SavevarTangentCount(), 4);
  EXPECT_FALSE(SvViewModeFlag(1));
  ASSERT_FALSE(Calls::log.empty());
  EXPECT_EQ(Calls::log.back(), "regen");
  EXPECT_EQ(sink.line(Panel::Error), "0.0   0.0   90.0");

  // The mode's slot now holds the view's state.
  ViewRecord slot;
  ASSERT_TRUE(view_get(slot, SvViewSlotAddr(1)));
  EXPECT_EQ(Copy(slot.scaleFactor), 0.75);
}

TEST_F(ViewsTest, ViewByNumberAndThePreviousView) {
  ASSERT_EQ(InitDrawingState(false), 0);
  view_gotonth(1);
  EXPECT_EQ(sink.numbers(Panel::Error).back(), -kMsgNoSuchView);

  ViewRecord v = AddView("Corner");
  v.winX = 500.0;
  v.zoomExtents = 1;
  ASSERT_TRUE(view_update(v, false));
  ScaleTable.cornerX = 7.0;
  Calls::hasExtents = true;
  view_gotonth(1);
  EXPECT_EQ(Copy(ScaleTable.cornerX), 500.0);
  EXPECT_TRUE(Same(LastShownView, v.addr));
  EXPECT_EQ(Calls::log.back(), "changed 128");
  EXPECT_NE(std::find(Calls::log.begin(), Calls::log.end(), "zoom"), Calls::log.end());

  // The previous view goes back and forth.
  view_lasttemp();
  EXPECT_EQ(LastViewState, 2);
  EXPECT_EQ(Copy(ScaleTable.cornerX), 7.0);
  view_lasttemp();  // already switched: nothing
  EXPECT_EQ(Copy(ScaleTable.cornerX), 7.0);
  view_lastrestore();
  EXPECT_EQ(LastViewState, 0);
  EXPECT_EQ(Copy(ScaleTable.cornerX), 500.0);
}

TEST_F(ViewsTest, SheetViewsFollowTheirView) {
  ViewRecord main = AddView("123456789");
  ViewRecord sheet = AddView("Sheet", true);
  const ViewRecord other = AddView("Other", true);
  const LyrRecord l1 = NewLayer();
  // Records are written whole: take the chain's links as they are now.
  ASSERT_TRUE(view_get(main, main.addr));
  ASSERT_TRUE(view_get(sheet, sheet.addr));
  AtrRecord a;
  atr_init(a, kAtrInteger);
  SetAtrName(a, "47933");  // CRC-16 of the view's name
  ASSERT_TRUE(atr_link2view(a, sheet, &space));
  ASSERT_TRUE(view_update(sheet, false));

  main.clipOn = 1;
  main.clipMax = {9, 9, 9};
  view_storelayers(main);
  ASSERT_TRUE(view_update(main, false));

  view_linksheets(main);  // the switch is off
  ViewRecord r;
  ASSERT_TRUE(view_get(r, sheet.addr));
  EXPECT_EQ(Copy(r.clipOn), 0);

  SetSavevarSheetViewsFollowLayers(true);
  view_linksheets(main);
  ASSERT_TRUE(view_get(r, sheet.addr));
  EXPECT_EQ(Copy(r.clipOn), 1);
  EXPECT_EQ(Copy(r.clipMax.y), 9.0);
  EXPECT_EQ(Keys(Entries(r.lyrFirst)), Keys({l1.addr}));
  ASSERT_TRUE(view_get(r, other.addr));
  EXPECT_EQ(Copy(r.clipOn), 0);

  EXPECT_FALSE(view_issheet(sheet, false));
  atr_init(a, kAtrInteger);
  SetAtrName(a, kViewAtrSheet);
  ASSERT_TRUE(atr_link2view(a, sheet, &space));
  EXPECT_TRUE(view_issheet(sheet, true));
  ViewSheetAware = true;
  EXPECT_TRUE(view_issheet(sheet, false));
  EXPECT_FALSE(view_issheet(main, false));
}

}  // namespace
}  // namespace krvn
