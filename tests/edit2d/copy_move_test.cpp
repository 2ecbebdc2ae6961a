#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/input_field.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "display/display_hooks.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "edit2d/arrays.h"
#include "edit2d/copy.h"
#include "edit2d/move.h"
#include "edit2d/move_drag.h"
#include "support/command_driver.h"
#include "support/geometry_expect.h"
#include "commands/drag_preview_test.h"
#include "edit2d/select_fixture.h"

namespace krvn::test {
namespace {

// A line as the drawing holds it: its ends with their elevations.
struct Seg {
  double x1, y1, z1, x2, y2, z2;
  bool operator==(const Seg& o) const {
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
    return near(x1, o.x1) && near(y1, o.y1) && near(z1, o.z1) && near(x2, o.x2) && near(y2, o.y2) &&
           near(z2, o.z2);
  }
};
std::ostream& operator<<(std::ostream& os, const Seg& s) {
  return os << "(" << s.x1 << "," << s.y1 << "," << s.z1 << ")-(" << s.x2 << "," << s.y2 << "," << s.z2 << ")";
}

// The driver's drawing in a plan view; selections are areas given by two
// clicks (the selection state keeps its mode with the drawing).
class CopyMoveTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    InstallDisplayHooks();
    SetSvViewMode(0);
    SetSavevarLastOffset(point{0, 0, 0});
    SetSavevarCopyKeepsGroups(false);
    SetSavevarCopyDistribute(false);
    SetSvAndCopy(false);
    SetSavevarDragBoxThreshold(0);
    SetSavevarPickBoxHalfSize(3);
    ScriptAreaSelection();
  }

  // The selection state as the area mode gives it: two corners select what
  // lies inside; a key ends it with that key.
  struct AreaRecord {
    DrawAreaInput in;
    point first;
    int32_t corners;
  };
  void ScriptAreaSelection() {
    Script(503, static_cast<int32_t>(sizeof(AreaRecord)), [this](uint8_t action, void* record, void* args) {
      auto* r = static_cast<AreaRecord*>(record);
      auto* req = static_cast<SelEntsMsgRec*>(args);
      if (action == kActionCancel) return kResultDone;
      if (action == kActionContinue) {
        DrawAreaInput in;
        std::memcpy(&in, &r->in, sizeof in);
        if (in.kind == kInputKey) {
          req->result = 2;
          req->key = in.value;
          return kResultDone;
        }
        const point p = in.pt;
        if (r->corners == 0) {
          r->first = p;
          r->corners = 1;
        } else {
          auto* m = static_cast<ModeRecord*>(req->entity);
          mode_init(*m);
          mode_lyr(*m, 2);
          mode_box_pt(*m, r->first, p);
          req->result = 0;
          ++selections;
          return kResultDone;
        }
      }
      MState().next_args = record;
      return kResultWait;
    });
  }
  int selections = 0;

  EntRecord Line(double x1, double y1, double x2, double y2, double z1 = 0, double z2 = 0) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = point{x1, y1, z1};
    e.line.p2 = point{x2, y2, z2};
    AddEntity(e, layer.addr);
    return e;
  }
  void Area(double x1, double y1, double x2, double y2) {
    Click(x1, y1);
    Click(x2, y2);
  }
  // Every line of the drawing, in chain order.
  std::vector<Seg> Lines() {
    std::vector<Seg> out;
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, 2);
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
      ent_next(a, e, m);
      const point p = e.line.p1, q = e.line.p2;
      out.push_back({p.x, p.y, p.z, q.x, q.y, q.z});
    }
    return out;
  }
  void DeleteAll() {
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, 2);
    lgl_addr a;
    EntRecord e;
    std::vector<lgl_addr> all;
    for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
      ent_next(a, e, m);
      all.push_back(e.addr);
    }
    for (lgl_addr x : all) {
      EntRecord d;
      if (ent_get(d, x, false)) ent_del(d);
    }
  }
  // Every state gets its cancel, as when another command is chosen.
  void Unwind() {
    int32_t code = 0;
    input_unwind(code);
  }
  // Undo, compare, redo, compare.
  void ExpectUndoRedo(const std::vector<Seg>& before, const std::vector<Seg>& after) {
    TKVUndoBuf* buf = GetCurrentUndoBuf();
    ASSERT_NE(buf, nullptr);
    buf->UndoStep();
    EXPECT_EQ(Lines(), before);
    buf->RedoStep();
    EXPECT_EQ(Lines(), after);
  }
  void ExpectScratchEmpty() {
    for (int32_t n : {9, 10, 12, 13, 14, 15}) EXPECT_EQ(ssLength(n), 0) << "set " << n;
  }
  // The window shows the drawing (its display list filled) before a
  // command starts.
  void Start(int32_t menu) {
    dwg_redraw(1, false, false);
    // The drawing window starts its buffer as it opens.
    GetCurrentUndoBuf()->AddStop();
    UndoSetStopPoint(GetCurrentUndoBuf());
    mstate_result(menu);
  }
};

// ---- the placement maths ----

TEST(ArrayPlacement, CircularCopiesTurnRigidlyAboutTheCentre) {
  // The line (10,0)-(20,0) about the origin, reference (10,0), a quarter turn.
  struct Case {
    int32_t k;
    point start, end;
  };
  const Case cases[] = {{2, {0, 10, 0}, {0, 20, 0}}, {3, {-10, 0, 0}, {-20, 0, 0}}, {4, {0, -10, 0}, {0, -20, 0}}};
  for (const Case& c : cases) {
    point disp{};
    RotRecord rot{};
    array_circ_place(c.k, M_PI / 2, point{0, 0, 0}, point{10, 0, 0}, disp, rot);
    // Turned about the reference point, then carried with it.
    auto place = [&](point p) {
      const double dx = p.x - rot.centre.x, dy = p.y - rot.centre.y;
      return point{rot.centre.x + rot.cosa * dx - rot.sina * dy + disp.x,
                   rot.centre.y + rot.sina * dx + rot.cosa * dy + disp.y, 0};
    };
    EXPECT_POINT_NEAR(place(point{10, 0, 0}), c.start, 1e-12) << c.k;
    EXPECT_POINT_NEAR(place(point{20, 0, 0}), c.end, 1e-12) << c.k;
  }
}

TEST(ArrayPlacement, RectangularCellsFollowTheBaseline) {
  EXPECT_POINT_NEAR(array_rect_offset(3, 2, point{10, 5, 0}, false, 0), (point{20, 5, 0}), 1e-12);
  const point turned = array_rect_offset(2, 1, point{10, 5, 0}, true, M_PI / 6);
  EXPECT_POINT_NEAR(turned, (point{10 * std::cos(M_PI / 6), 10 * std::sin(M_PI / 6), 0}), 1e-12);
}

// ---- menu 501 ----

TEST_F(CopyMoveTest, CopyByTwoPointsCopiesEachSelectionAndUndoes) {
  Line(0, 0, 10, 0);
  const auto before = Lines();
  Start(kMenuCopy);
  Click(0, 0);
  Click(5, 5);
  Area(-1, -1, 11, 1);
  const std::vector<Seg> after{{0, 0, 0, 10, 0, 0}, {5, 5, 0, 15, 5, 0}};
  EXPECT_EQ(Lines(), after);
  EXPECT_POINT_NEAR(SavevarLastOffset(), (point{5, 5, 0}), 1e-12);
  EXPECT_EQ(Menu(), 503);  // ready for the next selection
  ExpectUndoRedo(before, after);
  Exit();
  ExpectScratchEmpty();
}

TEST_F(CopyMoveTest, MultipleCopiesRepeatOrSpreadTheOffset) {
  struct Case {
    bool distribute;
    std::vector<double> xs;
  };
  for (const Case& c : {Case{false, {0, 10, 20, 30}}, Case{true, {0, 10.0 / 3, 20.0 / 3, 10}}}) {
    SetSavevarCopyDistribute(c.distribute);
    SetSavevarLastOffset(point{10, 0, 0});
    Line(0, 0, 0, 1);
    Start(kMenuCopy);
    FnKey(5);   // the last offset
    FnKey(13);  // multiple, then its count
    TypeInField("4");
    Area(-1, -1, 1, 2);
    std::vector<double> xs;
    for (const Seg& s : Lines()) xs.push_back(s.x1);
    ASSERT_EQ(xs.size(), c.xs.size());
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 1e-9) << i;
    Exit();
    ExpectScratchEmpty();
    DeleteAll();
  }
}

TEST_F(CopyMoveTest, ActiveSetCollectsTheCopiesAndIsRestored) {
  Line(0, 0, 10, 0);
  SetSavevarSelSetBits(kActSelAddBit | (1 << 2));
  SetSavevarLastOffset(point{0, 5, 0});
  Start(kMenuCopy);
  FnKey(5);
  Area(-1, -1, 11, 1);
  EXPECT_EQ(SavevarSelSetBits(), kActSelAddBit | (1 << 2));
  EXPECT_EQ(ssLength(2), 1);
  Exit();
  ExpectScratchEmpty();
}

TEST_F(CopyMoveTest, CancellingLeavesTheScratchSetsEmptyAndActiveSetsAsTheyWere) {
  Line(0, 0, 10, 0);
  SetSavevarSelSetBits(kActSelAddBit | 1);
  for (int32_t menu : {kMenuCopy, kMenuArrayRect, kMenuArrayCirc, kMenuMove, kMenuMoveDrag}) {
    Start(menu);
    EXPECT_EQ(Menu(), menu == kMenuMoveDrag ? 503 : 3) << menu;
    Unwind();
    EXPECT_NE(Menu(), menu);
    ExpectScratchEmpty();
    EXPECT_EQ(SavevarSelSetBits(), kActSelAddBit | 1) << menu;
  }
  // A drag cancelled at its handle: the selected set is left empty.
  Start(kMenuMoveDrag);
  Area(-1, -1, 11, 1);
  EXPECT_EQ(ssLength(15), 1);
  Unwind();
  ExpectScratchEmpty();
}

// ---- menus 513 and 514 ----

TEST_F(CopyMoveTest, RectangularArrayFillsTheGridAndUndoes) {
  Line(0, 0, 1, 0);
  const auto before = Lines();
  Start(kMenuArrayRect);
  Click(0, 0);
  Click(10, 5);
  TypeInField("3");
  TypeInField("2");
  Area(-1, -1, 2, 1);
  std::vector<std::pair<double, double>> starts;
  for (const Seg& s : Lines()) starts.push_back({s.x1, s.y1});
  const std::vector<std::pair<double, double>> expected{{0, 0}, {0, 5}, {10, 0}, {10, 5}, {20, 0}, {20, 5}};
  EXPECT_EQ(starts, expected);
  ExpectUndoRedo(before, Lines());
  Exit();
  ExpectScratchEmpty();
}

TEST_F(CopyMoveTest, RotatedCellExitGoesBackToTheFirstCorner) {
  Line(0, 0, 1, 0);
  Start(kMenuArrayRect);
  FnKey(1);       // along a baseline
  Click(0, 0);
  Click(10, 10);  // its direction
  Exit();         // at the rotated corner: no cell from a stale point
  EXPECT_EQ(Menu(), 3);
  Click(0, 0);
  Click(10, 5);
  TypeInField("2");
  TypeInField("1");
  Area(-1, -1, 2, 1);
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_NEAR(Lines()[1].x1, 10, 1e-9);
  EXPECT_NEAR(Lines()[1].y1, 0, 1e-9);
}

using ArrayPreviewTest = DragPreviewTest;

TEST_F(ArrayPreviewTest, TheRotatedCellCornerDragsARectangleAlongTheBaseline) {
  mstate_result(kMenuArrayRect);
  FnKey(1);     // along a baseline
  Click(0, 0);
  Click(2, 2);  // at 45 degrees
  EXPECT_EQ(drag_mode, kDragRotCell);
  Move(1, 5);
  // The rectangle (0,0), (3,3), (1,5), (-2,2), not the box of its diagonal.
  for (point side : {point{1.5, 1.5, 0}, point{2, 4, 0}, point{-0.5, 3.5, 0}, point{-1, 1, 0}})
    EXPECT_TRUE(Lit(side.x, side.y)) << side.x << "," << side.y;
  EXPECT_FALSE(Lit(0.5, 0));
  EXPECT_FALSE(Lit(1, 2.5));
  Click(1, 5);
  EXPECT_EQ(drag_mode, 0);
  int32_t code = 0;
  input_unwind(code);
}

TEST_F(CopyMoveTest, CircularArrayTurnsOrKeepsTheCopies) {
  struct Case {
    bool rotate;
    std::vector<Seg> copies;
  };
  const Case cases[] = {
      {true, {{0, 10, 0, 0, 20, 0}, {-10, 0, 0, -20, 0, 0}, {0, -10, 0, 0, -20, 0}}},
      {false, {{0, 10, 0, 10, 10, 0}, {-10, 0, 0, 0, 0, 0}, {0, -10, 0, 10, -10, 0}}},
  };
  for (const Case& c : cases) {
    Line(10, 0, 20, 0);
    const auto before = Lines();
    Start(kMenuArrayCirc);
    Click(0, 0);
    Click(10, 0);
    TypeInField("90");
    TypeInField("4");
    if (!c.rotate) FnKey(13);  // rotate copies off
    Area(9, -1, 21, 1);
    std::vector<Seg> all = Lines();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(std::vector<Seg>(all.begin() + 1, all.end()), c.copies);
    ExpectUndoRedo(before, all);
    Exit();
    ExpectScratchEmpty();
    DeleteAll();
  }
}

// ---- menu 500 ----

// Selections by single picks through the selection state itself, in a new
// drawing's plan view at a pixel size of 0.1.
class MoveByPickTest : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    if (HasFatalFailure()) return;
    SetSvViewMode(0);
    SetSavevarLastOffset(point{0, 0, 0});
    SetSvAndCopy(false);
    SetSavevarSelMode(kSelEntity);
    SetSavevarPickBoxHalfSize(20);  // a new drawing's aperture
  }
  // The window shows the drawing before a command starts.
  void Start(int32_t menu) {
    dwg_redraw(1, false, false);
    undo->AddStop();
    mstate_result(menu);
  }
  static void ExpectLine(const EntRecord& e, point p1, point p2) {
    EXPECT_POINT_NEAR(Copy(e.line.p1), p1, 1e-9);
    EXPECT_POINT_NEAR(Copy(e.line.p2), p2, 1e-9);
  }
};

TEST_F(MoveByPickTest, MoveByTwoPointsThenByTheTurnedOffset) {
  Line({0, 0, 0}, {10, 0, 0});
  const std::string before = Drawing();
  Start(kMenuMove);
  Click(0, 0);
  Click(5, 5);
  Click(5, 0);  // the line
  std::vector<EntRecord> ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  ExpectLine(ents[0], {5, 5, 0}, {15, 5, 0});
  EXPECT_POINT_NEAR(SavevarLastOffset(), (point{5, 5, 0}), 1e-12);
  EXPECT_EQ(Menu(), 3);  // picking the next selection

  const std::string after = Drawing();
  undo->UndoStep();
  EXPECT_EQ(Drawing(), before);
  undo->RedoStep();
  EXPECT_EQ(Drawing(), after);

  FnKey(10);      // (5,5) turned a quarter: (-5,5)
  Click(10, 5);   // the moved line
  ents = Entities();
  ASSERT_EQ(ents.size(), 1u);
  ExpectLine(ents[0], {0, 10, 0}, {10, 10, 0});
  for (int n : Errors()) EXPECT_NE(n, 101);
  Exit();
  ExpectScratchSetsEmpty();
}

TEST_F(CopyMoveTest, MoveWithAndCopyLeavesTheSourceAndKeepsTheTargetZ) {
  Line(0, 0, 10, 0, 0, 96);
  const auto before = Lines();
  SetSvAndCopy(true);
  Start(kMenuMove);
  Click(0, 0);
  Click(3, 4);
  Area(-1, -1, 11, 1);
  const std::vector<Seg> after{{0, 0, 0, 10, 0, 96}, {3, 4, 0, 13, 4, 96}};
  EXPECT_EQ(Lines(), after);
  ExpectUndoRedo(before, after);
  Exit();
  ExpectScratchEmpty();
}

TEST_F(CopyMoveTest, DrawingOrderPutsAnEntityFirstOrSwapsTwo) {
  Line(0, 0, 10, 0);
  Line(0, 20, 10, 20);
  Line(0, 40, 10, 40);
  const auto before = Lines();
  Start(kMenuMove);
  FnKey(14);  // to the beginning
  Click(5, 40);
  const auto first = Lines();
  EXPECT_EQ(first[0].y1, 40);
  EXPECT_EQ(first[1].y1, 0);
  ExpectUndoRedo(before, first);
  Exit();
  FnKey(16);  // exchange
  Click(5, 40);
  Click(5, 20);
  const auto swapped = Lines();
  std::vector<double> ys;
  for (const Seg& s : swapped) ys.push_back(s.y1);
  EXPECT_EQ(ys, (std::vector<double>{20, 0, 40}));
  ExpectUndoRedo(first, swapped);
  Exit();
  Exit();
  ExpectScratchEmpty();
}

// ---- menu 567 ----

TEST_F(CopyMoveTest, DragDropsAtTheBoxCentreKeepingElevations) {
  Line(0, 0, 10, 0, 0, 96);
  Line(0, 10, 10, 10, 0, 96);
  const auto before = Lines();
  Start(kMenuMoveDrag);
  Area(-1, -1, 11, 11);
  FnKey(1);  // the centre of the extents
  Click(25, 25);
  const std::vector<Seg> after{{20, 20, 0, 30, 20, 96}, {20, 30, 0, 30, 30, 96}};
  EXPECT_EQ(Lines(), after);
  ExpectUndoRedo(before, after);
  Exit();
  ExpectScratchEmpty();
}

TEST_F(CopyMoveTest, CopyingDragCopiesAtEveryDrop) {
  Line(0, 0, 10, 0);
  Start(kMenuMoveDrag);
  Key(kKeyShiftF1);  // and-copy
  Area(-1, -1, 11, 1);
  Click(0, 0);  // handle
  Click(0, 10);
  const auto once = Lines();
  Click(0, 20);
  const auto twice = Lines();
  EXPECT_EQ(twice.size(), 3u);
  EXPECT_EQ(twice[2].y1, 20);
  ExpectUndoRedo(once, twice);  // each drop is a step of its own
  Exit();
  Exit();
  ExpectScratchEmpty();
}

TEST_F(CopyMoveTest, TheDragThresholdIsBounded) {
  Start(kMenuMoveDrag);
  FnKey(10);
  TypeInField("5");
  EXPECT_EQ(SavevarDragBoxThreshold(), 5);
  FnKey(10);
  TypeInField("123456");
  EXPECT_GE(SavevarDragBoxThreshold(), kDragThresholdMin);
  EXPECT_LE(SavevarDragBoxThreshold(), kDragThresholdMax);
}

}  // namespace
}  // namespace krvn::test
