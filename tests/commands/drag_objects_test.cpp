// The entity drags that draw one changed copy (elevation, polyline offset,
// object points) and the symbol rotation outline, seen through a window
// from (-10, -7.5) to (10, 7.5): each shows where its definition puts it,
// goes again without a trace, and leaves the drawing and the undo buffer
// as they were.
#include "commands/drag_objects.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "commands/cursor_snap.h"
#include "display/line_output.h"
#include "commands/drag_shapes.h"
#include "commands/symbol_place.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/object_entities.h"
#include "database/poly_vertices.h"
#include "database/stored_entity.h"
#include "database/undo_buffer.h"
#include "display/pipeline.h"
#include "commands/drag_preview_test.h"

namespace krvn::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

class DragObjectsTest : public DragPreviewTest {
 protected:
  void SetUp() override {
    DragPreviewTest::SetUp();
    if (HasFatalFailure()) return;
    if (!undo) UseUndo();
  }
  std::vector<uint8_t> DrawingBytes() {
    addrSpcFlush(&space);
    const auto bytes = stream.Bytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
  // An open polyline through the points, straight segments.
  EntRecord AddPolyline(std::initializer_list<point> pts, bool closed) {
    lgl_addr first = NilAddr(), last = NilAddr();
    for (point p : pts) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = p;
      polyvert_add(v, first, last);
    }
    EntRecord e;
    EntInitDefault(e, kEntPolyline, 0);
    EntPolyline pl = e.pline;
    pl.vfirst = first;
    pl.vlast = last;
    pl.closed = closed ? 1 : 0;
    e.pline = pl;
    AddEntity(e, layer.addr);
    return e;
  }
};

// The symbol rotation outline's matrix: base point to the origin, the
// symbol scales, the turn, the insertion point; the uniform symbol scale
// does not size it.
TEST_F(DragObjectsTest, SymbolPlacementMatrixTakesBaseScalesTurnAndInsertion) {
  SetSavevarSymScaleX(2.0);
  SetSavevarSymScaleY(3.0);
  SetSavevarSymScaleZ(1.0);
  SetSymScaleFlag(false);
  mat4 m;
  sym_place_matrix(m, point{1, 1, 0}, point{10, 20, 0}, 0, 1, kPi / 2);
  point q{};
  pnt_xform(point{2, 1, 0}, q, m);  // (1, 0) from the base, scaled to (2, 0), turned to (0, 2)
  EXPECT_NEAR(q.x, 10, 1e-9);
  EXPECT_NEAR(q.y, 22, 1e-9);
  SetSymScaleFlag(true);  // uniform scale: the unit-scale flag keeps it 1
  sym_place_matrix(m, point{1, 1, 0}, point{10, 20, 0}, 0, 1, 0.0);
  pnt_xform(point{2, 1, 0}, q, m);
  EXPECT_NEAR(q.x, 11, 1e-9);
  EXPECT_NEAR(q.y, 20, 1e-9);
}

// The offset of the polyline through the cursor: the distance from the
// picked segment, on the cursor's side, worked out without touching the
// drawing.
TEST_F(DragObjectsTest, PolylineOffsetFollowsTheCursorAndWritesNothing) {
  const EntRecord pl = AddPolyline({{-6, 0, 0}, {0, 0, 0}, {0, 4, 0}}, false);
  std::vector<PvertRecord> chain = polyvert_readchain(&space, EntPolyline(pl.pline).vfirst);
  ASSERT_EQ(chain.size(), 3u);
  const std::vector<uint8_t> drawing = DrawingBytes();
  const int32_t undoCount = undo->Count();

  drag_ply_offset(pl, pl.addr, 0, chain[0]);
  EXPECT_EQ(drag_mode, kDragPlyOffset);
  Move(-3, -2);  // 2 to the right of the first segment: the corner at (2, -2)
  EXPECT_TRUE(Lit(-4, -2));
  EXPECT_TRUE(Lit(2, -1));
  EXPECT_TRUE(Lit(2, 3));
  EXPECT_FALSE(Lit(-4, 2));
  drag_preview_hide();
  Move(-3, 1);  // 1 to the left: the corner at (-1, 1)
  EXPECT_TRUE(Lit(-4, 1));
  EXPECT_TRUE(Lit(-1, 3));
  EXPECT_FALSE(Lit(2, 3));
  drag_preview_hide();
  EXPECT_EQ(Changed(), 0);
  EXPECT_TRUE(DrawingBytes() == drawing);
  EXPECT_EQ(undo->Count(), undoCount);
}

TEST(PvertSdist, SignedDistanceFromStraightAndArcSegments) {
  PvertRecord s{};
  s.shape = kPvertStraight;
  s.pnt = point{0, 0, 0};
  s.nextPnt = point{10, 0, 0};
  EXPECT_NEAR(pvert_sdist(s, point{5, 3, 0}), 3, 1e-12);
  EXPECT_NEAR(pvert_sdist(s, point{5, -2, 0}), -2, 1e-12);
  // A counter-clockwise half circle about (5, 0), radius 5: inside is
  // positive, and a clockwise one turns the sign.
  PvertRecord a = s;
  a.shape = kPvertArc;
  a.bulge = 1.0;
  EXPECT_NEAR(pvert_sdist(a, point{5, -2, 0}), 3, 1e-9);
  EXPECT_NEAR(pvert_sdist(a, point{5, -7, 0}), -2, 1e-9);
  a.bulge = -1.0;
  EXPECT_NEAR(pvert_sdist(a, point{5, 2, 0}), -3, 1e-9);
}

// The elevation drag shows the entity at the cursor's depth on a copy: in
// plan the line stays where it is, and the stored record is untouched.
TEST_F(DragObjectsTest, ElevationDragDrawsACopy) {
  EntRecord e;
  EntInitDefault(e, kEntLine3D, 0);
  e.line.p1 = point{-4, 0, 0};
  e.line.p2 = point{4, 0, 0};
  AddEntity(e, layer.addr);
  const std::vector<uint8_t> drawing = DrawingBytes();
  const int32_t undoCount = undo->Count();
  drag_ent_height(e, point{0, 0, 0}, 0);
  EXPECT_EQ(drag_mode, -kDragEntHeight);
  Move(0, 2);
  EXPECT_TRUE(Lit(-3, 0));
  EXPECT_TRUE(Lit(3, 0));
  drag_preview_hide();
  EXPECT_EQ(Changed(), 0);
  EXPECT_TRUE(DrawingBytes() == drawing);
  EXPECT_EQ(undo->Count(), undoCount);
}

// Mode 1004 on a stored object: the preview works on a copy, so the live
// object keeps its points and nothing reaches the drawing or the undo
// buffer, however often the cursor moves.
TEST_F(DragObjectsTest, ObjectPointDragsWorkOnACopy) {
  TKVEntityObj made(nullptr, kEntObject);
  made.AddPoint(point{0, 0, 0});
  EntRecord e;
  EntInitDefault(e, kEntObject, made.Id());
  AddEntity(e, layer.addr);
  EntRecord rec;
  ASSERT_TRUE(ReadEntityRecord(rec, e.addr, &space, true));
  TKVEntityObj* live = ObjectFromId(rec.obj.obj);
  ASSERT_NE(live, nullptr);
  const int32_t points = live->points.Count();
  const std::vector<uint8_t> stream = live->StreamToBuffer();
  const std::vector<uint8_t> drawing = DrawingBytes();
  const int32_t undoCount = undo->Count();

  for (int32_t mode : {kDragEntNext, kDragEntFirst}) {
    drag_ent_start(rec, 1, mode, 0, 0, 0);
    EXPECT_EQ(drag_mode, -mode);
    for (int i = 0; i < 5; ++i) {
      Move(i, -i);
      EXPECT_EQ(live->points.Count(), points);
    }
    drag_preview_hide();
  }
  EXPECT_EQ(live->StreamToBuffer(), stream);
  EXPECT_TRUE(DrawingBytes() == drawing);
  EXPECT_EQ(undo->Count(), undoCount);

  // A record whose object is gone draws nothing.
  EntRecord gone = rec;
  EntObjectPart part = gone.obj;
  part.obj = 0x7fff0000;
  gone.obj = part;
  drag_ent_start(gone, 1, kDragEntFirst, 0, 0, 0);
  Move(1, 1);
  EXPECT_EQ(Changed(), 0);
  drag_preview_hide();
}

}  // namespace
}  // namespace krvn::test
