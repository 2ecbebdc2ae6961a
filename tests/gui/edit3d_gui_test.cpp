// The 3D edit commands in the real main window: in a parallel view the
// root menu's F1 is 3D Move, two clicks give the displacement and a window
// of two clicks the slab to move; the canvas shows it moved and Edit > Undo
// puts it back. 3D Copy, Mirror, Enlarge and Erase are started from the 3D
// edit menu's keys and leave their mark on the drawing and the canvas.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <cmath>
#include <cstring>
#include <vector>

#include "commands/command_state.h"
#include "commands/state_machine.h"
#include "core/distances.h"
#include "core/messages.h"
#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "geometry/matrix.h"
#include "support/drawing_test.h"
#include "fixtures/edit3d_window.h"
#include "support/real_window.h"
#include "views3d/edit3d_common.h"
#include "views3d/modelling_common.h"

namespace krvn::test {
namespace {

class Edit3DGuiTest : public Edit3DWindowTest {
 protected:
  Edit3DGuiTest() : Edit3DWindowTest("Edit3D.kvd") {}
};

TEST_F(Edit3DGuiTest, InAParallelViewF1MovesASlabParallelToTheScreenAndUndoPutsItBack) {
  const lgl_addr slab = AddSlab(corner_, side_);
  menu("mViewIsometric");
  ASSERT_EQ(SvViewMode(), 1);
  menu("mRefresh");
  const point centre{corner_.x + side_ / 2, corner_.y + side_ / 2, 0};
  const QImage before = restingScreen();
  ASSERT_GT(InkAround(before, corner_), 0) << "the slab is shown";
  Fn(1);  // the root's F1: 3D Move in a 3D view
  ASSERT_TRUE(StateOnStack(kMenuMove3D));
  // The displacement: a fifth of the window to the right on the screen.
  const QPoint from = Seen(centre);
  const QPoint to = from + QPoint(canvas()->width() / 5, 0);
  click(from);
  click(to);
  SelectAroundSlab(corner_, 30);
  const point moved = Vertex0(slab);
  EXPECT_GT(std::hypot(moved.x - corner_.x, moved.y - corner_.y), side_ / 2) << "the slab moved";
  // Parallel to the screen: its image moved by the clicked offset.
  const QPoint shift = Seen(moved) - Seen(corner_);
  EXPECT_NEAR(shift.x(), to.x() - from.x(), 2);
  EXPECT_NEAR(shift.y(), to.y() - from.y(), 2);
  // The canvas changed with it; where a parallel view draws is the
  // canvas's business, so the pictures are compared whole.
  const QImage after = restingScreen();
  EXPECT_NE(after, before) << "the canvas shows it moved";
  Exit();
  Exit();
  menu("mEditUndo");
  menu("mRefresh");
  const QImage undone = restingScreen();
  auto differ = [](const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height() && y < b.height(); ++y)
      for (int x = 0; x < a.width() && x < b.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  };
  // The slab's picture is back; a few pixels the view marks may differ.
  EXPECT_LT(differ(undone, before), differ(after, before) / 5) << "the canvas shows it back";
  const point back = Vertex0(slab);
  EXPECT_NEAR(back.x, corner_.x, 1e-9);
  EXPECT_NEAR(back.y, corner_.y, 1e-9);
  EXPECT_NEAR(back.z, corner_.z, 1e-9);
}

// The selection prompt is one sentence: "Pick", the way of picking, then
// the command's own ending. 3D Move and 3D Copy end it with their own
// words, not with a second sentence run on after "an area"; so do the
// other 3D commands that select.
TEST_F(Edit3DGuiTest, TheSelectionPromptOf3DMoveAndCopyIsOneSentence) {
  AddSlab(corner_, side_);
  menu("mViewIsometric");
  menu("mRefresh");
  const std::string lead = msg_get(126) + msg_get(125);
  struct Case {
    const char* name;
    int fn;  // the root's key in a 3D view
    int32_t menu;
    int32_t ending;
  } cases[] = {{"3D Move", 1, kMenuMove3D, -346}, {"3D Copy", 2, kMenuCopy3D, -88}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fn(c.fn);
    ASSERT_TRUE(StateOnStack(c.menu));
    const QPoint from = Seen(point{corner_.x + side_ / 2, corner_.y + side_ / 2, 0});
    click(from);
    click(from + QPoint(canvas()->width() / 5, 0));
    Fn(3);  // the selection's area key
    const std::string line = messageLine();
    ASSERT_EQ(line.rfind(lead, 0), 0u) << line;
    ASSERT_GT(line.size(), lead.size());
    EXPECT_EQ(line[lead.size()], ' ') << "the command's words end the sentence: " << line;
    EXPECT_EQ(line, lead + msg_get(c.ending) + msg_get(924));
    Exit();
    Exit();
    ASSERT_FALSE(StateOnStack(c.menu));
  }
  // The endings of 3D Change, Enlarge, Erase, Mirror, Rotate, the slopes and
  // the section's update.
  for (const int32_t ending : {-261, -145, -155, -443, -136, -1860, -1871, -1061, -1095}) {
    const std::string words = msg_get(ending);
    ASSERT_FALSE(words.empty()) << ending;
    EXPECT_EQ(words[0], ' ') << ending << ": " << words;
  }
}

TEST_F(Edit3DGuiTest, CopyMirrorEnlargeAndEraseFromTheEditMenuLeaveTheirMark) {
  Prefs.EditForceTo3D = true;
  const lgl_addr slab = AddSlab(corner_, side_);
  menu("mRefresh");
  auto window = [&] {
    Fn(3);  // the selection's area key
    click(pixelOf(point{corner_.x - side_ / 4, corner_.y - side_ / 4, 0}));
    click(pixelOf(point{corner_.x + side_ * 1.25, corner_.y + side_ * 1.25, 0}));
  };
  auto count = [] {
    size_t n = 0;
    for (const EntRecord& e : StoredEntities())
      if (Copy(e.kind) == kEntSlab) ++n;
    return n;
  };
  Fn(18);  // the 3D edit menu
  ASSERT_TRUE(StateOnStack(1063));
  // 3D Copy (F2): a copy two sides to the right.
  Fn(2);
  ASSERT_TRUE(StateOnStack(kMenuCopy3D));
  click(pixelOf(corner_));
  click(pixelOf(point{corner_.x + 2 * side_, corner_.y, 0}));
  window();
  EXPECT_EQ(count(), 2u);
  EXPECT_GT(inkAlong(restingScreen(), pixelOf(point{corner_.x + 2 * side_, corner_.y, 0}),
                     pixelOf(point{corner_.x + 3 * side_, corner_.y, 0})),
            0.8);
  Exit();
  Exit();
  // 3D Mirror (F4) about the slab's left edge.
  Fn(4);
  ASSERT_TRUE(StateOnStack(kMenuMirror3D));
  // The line as picked: the pixel's point, straight up.
  const point m = drawingAt(pixelOf(corner_));
  click(pixelOf(corner_));
  click(pixelOf(point{corner_.x, corner_.y + side_, 0}));
  window();
  EntRecord e;
  ent_get(e, slab, false);
  EXPECT_NEAR(PolyVert(e, 0).x, 2 * m.x - corner_.x, 1e-6);
  EXPECT_NEAR(PolyVert(e, 0).y, corner_.y, 1e-6);
  EXPECT_NEAR(PolyVert(e, 1).x, 2 * m.x - corner_.x - side_, 1e-6) << "the far side now lies left of the line";
  EXPECT_TRUE(inkNear(restingScreen(), pixelOf(PolyVert(e, 1)), 2));
  Exit();
  Exit();
  // 3D Enlarge (F6) by 2 about the corner.
  Fn(6);
  ASSERT_TRUE(StateOnStack(kMenuEnlarge3D));
  Fn(16);  // all factors 2
  click(pixelOf(corner_));
  Fn(3);
  click(pixelOf(point{corner_.x - side_ * 1.25, corner_.y - side_ / 4, 0}));
  click(pixelOf(point{corner_.x + side_ / 4, corner_.y + side_ * 1.25, 0}));
  const double mirrored = 2 * m.x - corner_.x - side_;
  ent_get(e, slab, false);
  EXPECT_NEAR(PolyVert(e, 1).x, m.x + 2 * (mirrored - m.x), 1e-6);
  const point far = PolyVert(e, 2);
  EXPECT_TRUE(inkNear(restingScreen(), pixelOf(far), 2)) << "the enlarged slab is shown";
  Exit();
  Exit();
  // 3D Erase (F7) of the enlarged slab.
  Fn(7);
  ASSERT_TRUE(StateOnStack(kMenuErase3D));
  Fn(3);
  click(pixelOf(point{corner_.x - side_ * 2.25, corner_.y - side_ / 4, 0}));
  click(pixelOf(point{corner_.x + side_ / 4, corner_.y + side_ * 2.25, 0}));
  EXPECT_EQ(count(), 1u);
  EXPECT_FALSE(inkNear(restingScreen(), pixelOf(far), 2)) << "and gone after the erase";
  Exit();
  Fn(18);
  EXPECT_FALSE(StateOnStack(1063));
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

// A storey copied up in the front elevation, as a user does it: View >
// Front, the root's F2 (3D Copy), the base point clicked, the rise typed as
// the drawing shows lengths with its angle of 90 degrees, the slab picked in
// an area. The copy stands above the original in the model and on the
// canvas.
TEST_F(Edit3DGuiTest, InTheFrontElevationACopyTypedUpwardsRisesInTheModel) {
  const lgl_addr slab = AddSlab(corner_, side_);
  menu("mViewFront");
  ASSERT_EQ(SvViewMode(), 7);
  menu("mRefresh");
  const QImage before = restingScreen();
  const double rise = std::round(side_ * 1.5 / 32) * 32;  // whole inches
  const point top{corner_.x + side_, corner_.y, rise};
  ASSERT_EQ(InkAround(before, top), 0) << "nothing above the slab yet";
  Fn(2);  // the root's F2: 3D Copy in a 3D view
  ASSERT_TRUE(StateOnStack(kMenuCopy3D));
  click(Seen(corner_));
  type(cvdisst(rise));
  key(Qt::Key_Return);
  type("90");
  key(Qt::Key_Return);
  int minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
  for (const point& p : {corner_, point{corner_.x + side_, corner_.y + side_, side_ / 2}}) {
    const QPoint q = Seen(p);
    minX = std::min(minX, q.x());
    minY = std::min(minY, q.y());
    maxX = std::max(maxX, q.x());
    maxY = std::max(maxY, q.y());
  }
  Fn(3);  // the selection's area key: two corners
  click(QPoint(minX - 20, maxY + 20));
  click(QPoint(maxX + 20, minY - 20));
  std::vector<point> firsts;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntSlab) firsts.push_back(PolyVert(e, 0));
  ASSERT_EQ(firsts.size(), 2u);
  EXPECT_NEAR(Vertex0(slab).z, 0, 1e-9) << "the original stays";
  EXPECT_NEAR(firsts[1].x, corner_.x, 1e-6);
  EXPECT_NEAR(firsts[1].y, corner_.y, 1e-6) << "not moved north";
  EXPECT_NEAR(firsts[1].z, rise, 1e-6) << "risen in the model";
  EXPECT_GT(InkAround(restingScreen(), top), 0) << "the elevation shows the copy above";
  Exit();
  Exit();
}

}  // namespace
}  // namespace krvn::test
