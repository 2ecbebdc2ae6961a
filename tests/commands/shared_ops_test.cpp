// The operations many commands share, on a drawing in memory.

#include <string>
#include <vector>

#include "commands/shared_ops.h"
#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_names.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "display/pipeline.h"
#include "support/command_driver.h"

namespace krvn::test {
namespace {

class SharedOpsTest : public CommandTest {
 protected:
  lgl_addr Line(double y, lgl_addr on) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = point{0, y, 0};
    e.line.p2 = point{10, y, 0};
    AddEntity(e, on);
    return e.addr;
  }
  int32_t EraseLayerCount() { return ReadLayer(EraseLayer).entcount; }
};

TEST_F(SharedOpsTest, EraseByModeReportsOneEntityByNameAndOthersByCount) {
  MessageTexts({{133, " entities"}, {302, " erased"}});
  const EntRecord e = ReadEntity(Line(0, layer.addr));
  std::string name;
  entname(name, 255, e, false, 0);
  ASSERT_FALSE(name.empty());
  ModeRecord m;
  mode_init(m);
  EXPECT_EQ(EraseByMode(m, false, true, false), 1);
  const std::string line = sink.line(platform::Panel::Error);
  EXPECT_EQ(line.substr(line.size() - name.size()), name);
  mode_init(m);
  EXPECT_EQ(EraseByMode(m, false, true, false), 0);
  EXPECT_EQ(sink.line(platform::Panel::Error), "0 entities erased");
}

TEST_F(SharedOpsTest, EraseByModeSkipsLockedLayers) {
  Line(0, layer.addr);
  const LyrRecord locked = NewLayer();
  Line(5, locked.addr);
  lyr_lock(locked.addr, true);
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  EXPECT_EQ(EraseByMode(m, false, false, false), 1);
  const int32_t lockedCount = ReadLayer(locked.addr).entcount;  // copied: the record is packed
  EXPECT_EQ(lockedCount, 1);
}

TEST_F(SharedOpsTest, KeepingMovesEntitiesToTheEraseLayerRecordingEachLayerRunOnce) {
  EraseLayer = NewLayer().addr;  // the hidden layer a full drawing set-up makes
  Line(0, layer.addr);
  Line(1, layer.addr);
  const LyrRecord second = NewLayer();
  Line(2, second.addr);
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkAllLayers);
  EXPECT_EQ(EraseByMode(m, false, false, true), 3);
  EXPECT_EQ(EraseLayerCount(), 3);
  const int32_t leftCount = ReadLayer(layer.addr).entcount;  // copied: the record is packed
  EXPECT_EQ(leftCount, 0);
  // The first entity of each layer's run carries the layer it came from.
  std::vector<bool> marked;
  ModeRecord kept;
  mode_init(kept);
  mode_1lyr(kept, EraseLayer);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, kept); ent_get(e, a, false);) {
    ent_next(a, e, kept);
    marked.push_back(!isnil(e.atrfirst));
  }
  EXPECT_EQ(marked, (std::vector<bool>{true, false, true}));

  // The next keeping erase empties the erase layer first.
  Line(3, layer.addr);
  mode_init(m);
  EXPECT_EQ(EraseByMode(m, false, false, true), 1);
  EXPECT_EQ(EraseLayerCount(), 1);
}

TEST_F(SharedOpsTest, PickAddFollowsShiftAndThePreferences) {
  const EntRecord e = ReadEntity(Line(0, layer.addr));
  struct Case {
    bool impliedDeselect, inference, member, shift, adds;
  };
  const Case cases[] = {
      {true, false, true, false, true},   {true, false, false, true, false},
      {false, false, false, false, true}, {false, false, true, false, false},
      {false, false, true, true, true},   {false, true, true, true, false},
  };
  for (const Case& c : cases) {
    Prefs.ShiftForImpliedDeselect = c.impliedDeselect;
    Prefs.InferenceSnapping = c.inference;
    ssClear(10);
    EntRecord r = ReadEntity(e.addr);
    if (c.member) ssAdd(10, r);
    r = ReadEntity(e.addr);
    EXPECT_EQ(ss_pickadd_shift(10, r, c.shift), c.adds)
        << c.impliedDeselect << c.inference << c.member << c.shift;
  }
}

TEST_F(SharedOpsTest, SegmentsAreCutAtTheDepthPlane) {
  point p1{0, 0, -10}, p2{0, 10, 10};
  double w1 = 1, w2 = 3;
  EXPECT_EQ(seg_clipz(p1, p2, w1, 5, w2), 2);
  EXPECT_DOUBLE_EQ(p2.z, -5);
  EXPECT_DOUBLE_EQ(p2.y, 2.5);
  EXPECT_DOUBLE_EQ(w2, 1.5);
  point q1{0, 0, 1}, q2{0, 0, 2};
  EXPECT_EQ(seg_clipz(q1, q2, w1, 5, w2), -1);
  point r1{0, 0, -6}, r2{0, 0, -5};
  EXPECT_EQ(seg_clipz(r1, r2, w1, 5, w2), 0);
}

TEST_F(SharedOpsTest, DivisionsAreClampedAndTheModeValueWraps) {
  int32_t n = 200;
  clampdivs(n);
  EXPECT_EQ(n, 128);
  n = 1;
  clampdivs(n);
  EXPECT_EQ(n, MinDivisions);
  setmode2(130);
  EXPECT_EQ(Mode2Value, 3);
}

TEST_F(SharedOpsTest, LayerExtentsAreRecomputedFromTheirEntities) {
  Line(4, layer.addr);
  const LyrRecord empty = NewLayer();
  LyrRecord l = ReadLayer(layer.addr);
  l.extmin = point{-100, -100, -100};
  lyr_put(l);
  lyr_fixextents();
  l = ReadLayer(layer.addr);
  EXPECT_DOUBLE_EQ(Copy(l.extmin.x), 0);
  EXPECT_DOUBLE_EQ(Copy(l.extmax.x), 10);
  EXPECT_DOUBLE_EQ(Copy(l.extmin.y), 4);
  const LyrRecord e = ReadLayer(empty.addr);
  EXPECT_GT(Copy(e.extmin.x), Copy(e.extmax.x));  // the empty box
}

}  // namespace
}  // namespace krvn::test
