// Doors and windows placed in the real window as a user places them: a
// wall drawn by clicks, then Create > Door or Create > Window and the
// command's picks on it; the canvas shows the gap in the wall and the door's
// swing, and the door comes back from a saved drawing unchanged. The
// commands are reached from the menu items, through the walls menu's keys:
// smart doors and windows while the walls menu shows its smart-wall face,
// the door-swing and windows commands of line walls otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

#include <QtGui/QImage>

#include "architecture/door.h"
#include "architecture/door_command.h"
#include "architecture/door_swing.h"
#include "architecture/door_swing_edits.h"
#include "architecture/door_swing_settings.h"
#include "architecture/line_walls.h"
#include "architecture/opening_settings.h"
#include "architecture/walls.h"
#include "architecture/window.h"
#include "architecture/window_command.h"
#include "architecture/window_lines_settings.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/object_entities.h"
#include "database/object_lists.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "platform/dialogs.h"
#include "platform/message_sink.h"
#include "styles/arch/style_lists.h"
#include "styles/arch/style_objects.h"
#include "support/drawing_test.h"
#include "shell/drawform.h"
#include "gui/wall_gui_fixture.h"

namespace krvn::test {
namespace {

class DoorsGuiTest : public SmartWallGuiFixture {
 protected:
  std::vector<std::string> boxes;
  void SetUp() override {
    SmartWallGuiFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Doors.kvd"), nullptr);
    ASSERT_NE(canvas(), nullptr);
    gridSnapOff();
  }
  static std::vector<EntRecord> Of(int32_t kind) {
    std::vector<EntRecord> out;
    for (const EntRecord& e : StoredEntities())
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  static std::vector<EntRecord> PlanEntities(const EntRecord& owner) {
    std::vector<EntRecord> out;
    TKVEntityObj* obj = ObjectFromId(owner.obj.obj);
    if (!obj) return out;
    ObjDrawContext ctx;
    ctx.callback = [&](const EntRecord& e, ObjDrawContext&) { out.push_back(e); };
    obj->EnumEntities(&owner, ctx);
    return out;
  }
  // The door's style takes the two picks as its width.
  static void FreeWidth() {
    std::string name = SavevarDoorStyle();
    TStyleListObject* lists = SpaceStyleLists(ActiveAddrSpace());
    auto* style = dynamic_cast<TDoorStyleObj*>(lists->List(kEntDoor)->GetStyle(name));
    ASSERT_NE(style, nullptr);
    style->Rec().doFixedWidth = 0;
  }
  void TearDown() override {
    platform::SetMessageDialogHandler(nullptr);
    SmartWallGuiFixture::TearDown();
  }
  // Message boxes are answered as the headless program does and recorded.
  void RecordMessageBoxes() {
    platform::SetMessageDialogHandler([this](const std::string& text, int, int buttons) {
      boxes.push_back(text);
      return platform::HeadlessAnswer(buttons);
    });
  }
  // Create > Door (or Create > Window), with the walls menu in its smart
  // face or its line-wall face.
  void Create(const char* item, bool smart) {
    SetSavevarSmartWalls(smart);
    menu(item);
    settle();
  }
  void PlaceDoor(QPoint a, QPoint b) {
    SetSvCutWallWithOpening(true);
    SetSvPickOpeningByEdges(true);
    SetSvOpeningSearchAllLayers(true);
    SetSvOpeningWallLayerSearch(false);
    Create("mDoor", true);
    click(a);
    click(b);
    settle();
  }
};

TEST_F(DoorsGuiTest, ADoorPlacedOnAWallShowsTheGapAndTheSwing) {
  const QPoint a(150, 350), b(650, 350);
  DrawWall(a, b);
  ASSERT_EQ(Of(kEntWall).size(), 1u);
  FreeWidth();
  const QPoint d1(300, 350), d2(450, 350);
  PlaceDoor(d1, d2);
  const auto doors = Of(kEntDoor);
  ASSERT_EQ(doors.size(), 1u);
  auto* door = dynamic_cast<TKVDoor*>(ObjectFromId(doors[0].obj.obj));
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->Attached, 1);

  const EntRecord wall = Of(kEntWall)[0];
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  // The wall's faces are open over the middle of the door.
  const double midX = (drawingAt(d1).x + drawingAt(d2).x) / 2;
  int faces = 0;
  for (const EntRecord& e : PlanEntities(wall)) {
    if (e.kind != kEntLine || e.options != 2) continue;
    const point p{e.line.p1}, q{e.line.p2};
    if (std::fabs(p.y - q.y) > 1e-6) continue;
    ++faces;
    EXPECT_FALSE(inkNear(shown, pixelOf(point{midX, p.y, 0}), 0)) << "wall line at y " << p.y;
  }
  EXPECT_GE(faces, 4) << "each face line runs on both sides of the door";
  // The swing is drawn.
  int arcs = 0;
  for (const EntRecord& e : PlanEntities(doors[0])) {
    if (e.kind != kEntArc) continue;
    ++arcs;
    const EntCircle c = e.circle;
    const double mid = (c.startang + c.endang) / 2 + (c.endang < c.startang ? 3.14159265358979323846 : 0);
    const point on{c.centre.x + c.radius * std::cos(mid), c.centre.y + c.radius * std::sin(mid), 0};
    EXPECT_TRUE(inkNear(shown, pixelOf(on), 2));
  }
  EXPECT_EQ(arcs, 1);
}

// Edit > Move with a pick on the door: the door goes with its opening,
// and at once the wall shows its faces where the door stood and its gap
// where the door now is, as a regeneration would draw them.
TEST_F(DoorsGuiTest, ADoorMovedTakesItsOpeningAlong) {
  DrawWall(QPoint(150, 350), QPoint(650, 350));
  FreeWidth();
  PlaceDoor(QPoint(300, 350), QPoint(450, 350));
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  ASSERT_EQ(Of(kEntDoor).size(), 1u);
  point arcMid{};
  for (const EntRecord& e : PlanEntities(Of(kEntDoor)[0]))
    if (e.kind == kEntArc) {
      const EntCircle c = e.circle;
      const double mid = (c.startang + c.endang) / 2 + (c.endang < c.startang ? 3.14159265358979323846 : 0);
      arcMid = point{c.centre.x + c.radius * std::cos(mid), c.centre.y + c.radius * std::sin(mid), 0};
    }
  // The wall's face rows: ink beside the door, left of it.
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage before = screen();
  std::vector<int> faces;
  for (int y = 250; y <= 450; ++y)
    if (inkAlong(before, QPoint(170, y), QPoint(280, y), 0) > 0.95) faces.push_back(y);
  ASSERT_FALSE(faces.empty());
  for (int y : faces) ASSERT_LT(inkAlong(before, QPoint(330, y), QPoint(390, y), 0), 0.5) << "the gap at " << y;

  menu("mKVMove");
  click(QPoint(200, 550));
  click(QPoint(300, 550));
  click(pixelOf(arcMid));
  settle();
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  ASSERT_EQ(Of(kEntDoor).size(), 1u);
  ASSERT_EQ(Of(kEntWall).size(), 1u);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage after = screen();
  EXPECT_TRUE(inkNear(after, pixelOf(arcMid) + QPoint(100, 0), 2)) << "the swing moved";
  for (int y : faces)
    EXPECT_GT(inkAlong(after, QPoint(310, y), QPoint(390, y), 0), 0.95) << "the wall closed at " << y;
}

// Edit > Copy with a pick on the door: the copy opens the wall where it
// lies and the first door keeps its gap; Edit > Erase of the first door
// then closes the wall where it stood, the copy's gap staying.
TEST_F(DoorsGuiTest, ADoorCopiedOpensItsWallAndADoorErasedClosesIt) {
  DrawWall(QPoint(30, 350), QPoint(590, 350));
  FreeWidth();
  PlaceDoor(QPoint(230, 350), QPoint(380, 350));
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  ASSERT_EQ(Of(kEntDoor).size(), 1u);
  point arcMid{};
  for (const EntRecord& e : PlanEntities(Of(kEntDoor)[0]))
    if (e.kind == kEntArc) {
      const EntCircle c = e.circle;
      const double mid = (c.startang + c.endang) / 2 + (c.endang < c.startang ? 3.14159265358979323846 : 0);
      arcMid = point{c.centre.x + c.radius * std::cos(mid), c.centre.y + c.radius * std::sin(mid), 0};
    }
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage before = screen();
  std::vector<int> faces;
  for (int y = 250; y <= 450; ++y)
    if (inkAlong(before, QPoint(50, y), QPoint(160, y), 0) > 0.95) faces.push_back(y);
  ASSERT_FALSE(faces.empty());
  const auto gap = [&](const QImage& img, int from, int to) {
    for (int y : faces)
      if (inkAlong(img, QPoint(from, y), QPoint(to, y), 0) >= 0.5) return false;
    return true;
  };
  const auto closed = [&](const QImage& img, int from, int to) {
    for (int y : faces)
      if (inkAlong(img, QPoint(from, y), QPoint(to, y), 0) <= 0.95) return false;
    return true;
  };
  ASSERT_TRUE(gap(before, 260, 350));
  ASSERT_TRUE(closed(before, 460, 550));

  menu("mKVCopy");
  click(QPoint(100, 560));
  click(QPoint(300, 560));
  click(pixelOf(arcMid));
  settle();
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  ASSERT_EQ(Of(kEntDoor).size(), 2u);
  ASSERT_EQ(Of(kEntWall).size(), 1u);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage copied = screen();
  EXPECT_TRUE(inkNear(copied, pixelOf(arcMid) + QPoint(200, 0), 2)) << "the copy's swing";
  EXPECT_TRUE(inkNear(copied, pixelOf(arcMid), 2)) << "the first door's swing";
  EXPECT_TRUE(gap(copied, 460, 550)) << "the copy opens the wall";
  EXPECT_TRUE(gap(copied, 260, 350)) << "the first door's gap stays";

  menu("mKVErase");
  click(pixelOf(arcMid));
  settle();
  key(Qt::Key_F10, Qt::ShiftModifier);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  ASSERT_EQ(Of(kEntDoor).size(), 1u);
  ASSERT_EQ(Of(kEntWall).size(), 1u);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage erased = screen();
  EXPECT_FALSE(inkNear(erased, pixelOf(arcMid), 2)) << "the swing went";
  EXPECT_TRUE(closed(erased, 245, 365)) << "the wall closed where the door stood";
  EXPECT_TRUE(gap(erased, 460, 550)) << "the copy's gap stays";
}

// A door or a window on a smart wall, moved, copied or erased from the Edit
// menu with one pick on it: the object goes as a whole with its opening,
// the wall shows its gaps where the openings now lie, and Undo and Redo give
// back the whole drawing before and after.
enum class OpeningEdit { kMove, kCopy, kErase };
struct OpeningEditCase {
  int32_t kind;  // kEntDoor or kEntWindow
  OpeningEdit edit;
};
std::ostream& operator<<(std::ostream& os, const OpeningEditCase& c) {
  static const char* const edits[] = {"Move", "Copy", "Erase"};
  return os << (c.kind == kEntDoor ? "Door" : "Window") << edits[static_cast<int>(c.edit)];
}

class OpeningEditGuiTest : public DoorsGuiTest, public ::testing::WithParamInterface<OpeningEditCase> {
 protected:
  // The walls' and openings' streams and the plain entities' kinds, sorted:
  // what Undo must give back, whatever addresses the store hands out again.
  static std::vector<std::vector<uint8_t>> Drawing() {
    std::vector<std::vector<uint8_t>> out;
    for (const EntRecord& e : StoredEntities()) {
      TKVEntityObj* o = ActiveAddrSpace()->objects->ObjectOf(e.addr);
      std::vector<uint8_t> bytes = o ? o->StreamToBuffer() : std::vector<uint8_t>{};
      bytes.insert(bytes.begin(), static_cast<uint8_t>(e.kind));
      out.push_back(std::move(bytes));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // A point on the placed opening a user would click: a share along the
  // door's swing, or the middle of a window's sill line.
  static point PickOn(const EntRecord& owner, double along = 0.5) {
    for (const EntRecord& e : PlanEntities(owner)) {
      if (owner.kind == kEntDoor && e.kind == kEntArc) {
        const EntCircle c = e.circle;
        const double end = c.endang < c.startang ? c.endang + 2 * 3.14159265358979323846 : c.endang;
        const double a = c.startang + along * (end - c.startang);
        return point{c.centre.x + c.radius * std::cos(a), c.centre.y + c.radius * std::sin(a), 0};
      }
      if (owner.kind == kEntWindow && e.kind == kEntLine) {
        const point p{e.line.p1}, q{e.line.p2};
        if (std::fabs(p.y - q.y) < 1e-6 && std::fabs(p.x - q.x) > 1) return point{(p.x + q.x) / 2, p.y, 0};
      }
    }
    ADD_FAILURE() << "nothing to pick on the opening";
    return point{};
  }
  void PlaceWindow(QPoint a, QPoint b) {
    std::string name = SavevarWindowStyle();
    auto* style = dynamic_cast<TWindowStyleObj*>(SpaceStyleLists(ActiveAddrSpace())->List(kEntWindow)->GetStyle(name));
    ASSERT_NE(style, nullptr);
    style->Rec().doFixedWidth = 0;
    SetSvCutWallWithOpening(true);
    SetSvPickOpeningByEdges(true);
    SetSvOpeningSearchAllLayers(true);
    SetSvOpeningWallLayerSearch(false);
    Create("mKVWindow", true);
    click(a);
    click(b);
    settle();
  }
  void Exit() {
    key(Qt::Key_F10, Qt::ShiftModifier);
    key(Qt::Key_F10, Qt::ShiftModifier);
    settle();
  }
};

TEST_P(OpeningEditGuiTest, TheOpeningGoesWholeWithItsGapAndUndoAndRedoGiveTheDrawingBack) {
  const OpeningEditCase c = GetParam();
  DrawWall(QPoint(30, 350), QPoint(590, 350));
  if (c.kind == kEntDoor) {
    FreeWidth();
    PlaceDoor(QPoint(230, 350), QPoint(380, 350));
  } else {
    PlaceWindow(QPoint(230, 350), QPoint(380, 350));
  }
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  ASSERT_EQ(Of(c.kind).size(), 1u);
  const point on = PickOn(Of(c.kind)[0]);
  // Off the pick's marker.
  const point swing = c.kind == kEntDoor ? PickOn(Of(c.kind)[0], 0.25) : on;
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage before = screen();
  std::vector<int> faces;
  for (int y = 250; y <= 450; ++y)
    if (inkAlong(before, QPoint(50, y), QPoint(160, y), 0) > 0.95) faces.push_back(y);
  ASSERT_FALSE(faces.empty());
  const auto gap = [&](const QImage& img, int from, int to) {
    for (int y : faces)
      if (inkAlong(img, QPoint(from, y), QPoint(to, y), 0) >= 0.5) return false;
    return true;
  };
  const auto closed = [&](const QImage& img, int from, int to) {
    for (int y : faces)
      if (inkAlong(img, QPoint(from, y), QPoint(to, y), 0) <= 0.95) return false;
    return true;
  };
  // The old place, the new place 200 pixels to the right.
  const auto at = [&](const QImage& img, bool old, bool open) {
    return open ? gap(img, old ? 260 : 460, old ? 350 : 550) : closed(img, old ? 245 : 445, old ? 365 : 565);
  };
  ASSERT_TRUE(at(before, true, true));
  ASSERT_TRUE(at(before, false, false));
  const auto drawingBefore = Drawing();

  switch (c.edit) {
    case OpeningEdit::kMove:
    case OpeningEdit::kCopy:
      menu(c.edit == OpeningEdit::kMove ? "mKVMove" : "mKVCopy");
      click(QPoint(100, 560));
      click(QPoint(300, 560));
      click(pixelOf(on));
      break;
    case OpeningEdit::kErase:
      menu("mKVErase");
      click(pixelOf(on));
      break;
  }
  settle();
  Exit();
  const size_t count = c.edit == OpeningEdit::kCopy ? 2 : c.edit == OpeningEdit::kMove ? 1 : 0;
  ASSERT_EQ(Of(c.kind).size(), count);
  ASSERT_EQ(Of(kEntWall).size(), 1u);
  const bool oldOpen = c.edit == OpeningEdit::kCopy, newOpen = c.edit != OpeningEdit::kErase;
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage edited = screen();
  EXPECT_TRUE(at(edited, true, oldOpen)) << "the wall where the opening stood";
  EXPECT_TRUE(at(edited, false, newOpen)) << "the wall where the opening went";
  if (c.kind == kEntDoor) {  // a window's lines lie on the wall's face rows
    EXPECT_EQ(inkNear(edited, pixelOf(swing), 2), oldOpen) << "the swing at its first place";
    EXPECT_EQ(inkNear(edited, pixelOf(swing) + QPoint(200, 0), 2), newOpen) << "the swing at its new place";
  }
  const auto drawingAfter = Drawing();

  menu("mEditUndo");
  settle();
  EXPECT_EQ(Drawing(), drawingBefore);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage undone = screen();
  EXPECT_TRUE(at(undone, true, true)) << "Undo opens the wall again where the opening stood";
  EXPECT_TRUE(at(undone, false, false)) << "Undo closes the wall again beside it";
  menu("mEditRedo");
  settle();
  EXPECT_EQ(Drawing(), drawingAfter);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage redone = screen();
  EXPECT_TRUE(at(redone, true, oldOpen)) << "Redo";
  EXPECT_TRUE(at(redone, false, newOpen)) << "Redo";
}

INSTANTIATE_TEST_SUITE_P(DoorsAndWindows, OpeningEditGuiTest,
                         ::testing::Values(OpeningEditCase{kEntDoor, OpeningEdit::kMove},
                                           OpeningEditCase{kEntDoor, OpeningEdit::kCopy},
                                           OpeningEditCase{kEntDoor, OpeningEdit::kErase},
                                           OpeningEditCase{kEntWindow, OpeningEdit::kMove},
                                           OpeningEditCase{kEntWindow, OpeningEdit::kCopy},
                                           OpeningEditCase{kEntWindow, OpeningEdit::kErase}),
                         [](const auto& info) {
                           std::ostringstream os;
                           os << info.param;
                           return os.str();
                         });

TEST_F(DoorsGuiTest, ASavedDoorOpensAgainAndRegeneratesTheSame) {
  DrawWall(QPoint(150, 350), QPoint(650, 350));
  FreeWidth();
  PlaceDoor(QPoint(300, 350), QPoint(450, 350));
  auto state = [] {
    std::vector<std::vector<uint8_t>> streams;
    std::vector<size_t> generated;
    for (const EntRecord& e : StoredEntities()) {
      if (e.kind != kEntDoor && e.kind != kEntWall) continue;
      TKVEntityObj* o = ActiveAddrSpace()->objects->ObjectOf(e.addr);
      if (!o) continue;
      streams.push_back(o->StreamToBuffer());
      // The plan entities of both: the reopened window drew the wall, which
      // shows its outline with the door's gap again.
      generated.push_back(PlanEntities(e).size());
    }
    return std::make_pair(streams, generated);
  };
  const auto before = state();
  ASSERT_EQ(before.first.size(), 2u);
  menu("mSave");
  menu("mClose");
  ASSERT_NE(openDrawing("Doors.kvd"), nullptr);
  settle();
  const auto after = state();
  EXPECT_EQ(after.first, before.first);
  EXPECT_EQ(after.second, before.second);
}

TEST_F(DoorsGuiTest, AWindowPlacedOnAWallByClicksShowsItsSillAndTheGap) {
  DrawWall(QPoint(150, 350), QPoint(650, 350));
  ASSERT_EQ(Of(kEntWall).size(), 1u);
  std::string name = SavevarWindowStyle();
  auto* style = dynamic_cast<TWindowStyleObj*>(SpaceStyleLists(ActiveAddrSpace())->List(kEntWindow)->GetStyle(name));
  ASSERT_NE(style, nullptr);
  style->Rec().doFixedWidth = 0;
  SetSvCutWallWithOpening(true);
  SetSvPickOpeningByEdges(true);
  SetSvOpeningSearchAllLayers(true);
  SetSvOpeningWallLayerSearch(false);
  Create("mKVWindow", true);
  const QPoint w1(300, 350), w2(450, 350);
  click(w1);
  click(w2);
  settle();
  const auto windows = Of(kEntWindow);
  ASSERT_EQ(windows.size(), 1u);
  auto* window = dynamic_cast<TKVWindow*>(ObjectFromId(windows[0].obj.obj));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Attached, 1);

  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  // The sill's plan outline runs along the opening and is on the canvas.
  int sillLines = 0;
  for (const EntRecord& e : PlanEntities(windows[0])) {
    if (e.kind != kEntLine || e.color != style->Rec().sill.color) continue;
    ++sillLines;
    const point p{e.line.p1}, q{e.line.p2};
    EXPECT_TRUE(inkNear(shown, pixelOf(point{(p.x + q.x) / 2, (p.y + q.y) / 2, 0}), 2));
  }
  EXPECT_GE(sillLines, 4);
}

// While the second end is picked the door follows the cursor: the canvas
// shows ink across the wall at the cursor that the placed door does not
// leave when the preview is over.
TEST_F(DoorsGuiTest, TheDoorFollowsTheCursorBeforeItsSecondPick) {
  DrawWall(QPoint(150, 350), QPoint(650, 350));
  FreeWidth();
  SetSvCutWallWithOpening(true);
  SetSvPickOpeningByEdges(true);
  SetSvOpeningWallLayerSearch(false);
  Create("mDoor", true);
  click(QPoint(300, 350));
  settle();
  const QRect across(360, 250, 80, 90);  // above the wall face, where the leaf swings
  const int before = inkCount(screen(), across);
  moveTo(QPoint(450, 350));
  settle();
  const int during = inkCount(screen(), across);
  EXPECT_GT(during, before + 20) << "the previewed door's leaf and swing";
  key(Qt::Key_F10, Qt::ShiftModifier);  // back to the first pick: no door
  settle();
  EXPECT_TRUE(Of(kEntDoor).empty());
}

// The door-swing command: four clicks on an empty canvas draw the leaf and
// its arc as plain entities, pen 4, from the base to the door's height.
TEST_F(DoorsGuiTest, ADoorSwingIsDrawnByClicks) {
  SetSavevarZBase(0.0);
  SetSavevarZHeight(3000.0);
  SetSvPickOpeningByEdges(true);
  SetSvOpeningCentrePoint(false);
  SetSvCutWallWithOpening(true);
  SetSvDoorSwingWallSearch(false);
  SetSvDoorSwingKind(kSwingSingle);
  SetSvDoorSwingAngle(3.14159265358979323846 / 2);
  SetSvDoorSwingThickness(48.0);
  SetSvDoorSwingHeight(2560.0);
  SetSvDoorSwingArcStyle(2);
  Create("mDoor", false);
  const QPoint hinge(300, 400), end(450, 400), side(375, 300);
  click(hinge);
  click(end);
  click(side);
  click(side);
  settle();
  const auto arcs = Of(kEntArc);
  const auto lines = Of(kEntLine);
  ASSERT_EQ(arcs.size(), 1u);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_DOUBLE_EQ(SavevarZHeight(), 3000.0) << "the top height is given back while waiting";
  EXPECT_NEAR(point{lines[0].line.p2}.z, 2560.0, 1e-9);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  const EntCircle c = arcs[0].circle;
  const double mid = (c.startang + c.endang) / 2;
  EXPECT_TRUE(inkNear(shown, pixelOf(point{c.centre.x + c.radius * std::cos(mid), c.centre.y + c.radius * std::sin(mid), 0}), 2));
  // The open leaf stands across the opening towards the side pick.
  EXPECT_GT(inkAlong(shown, hinge, QPoint(hinge.x(), hinge.y() - (end.x() - hinge.x())), 2), 0.8);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
}

// The door-swing command with its wall search on a wall of two plain lines
// (wall code 5): the clicks cut both lines at the opening, close it with
// jambs, and the door goes into the gap.
TEST_F(DoorsGuiTest, ADoorSwingWithTheWallSearchCutsALineWall) {
  SetSavevarZBase(0.0);
  SetSavevarZHeight(3000.0);
  SetSvPickOpeningByEdges(true);
  SetSvOpeningCentrePoint(false);
  SetSvCutWallWithOpening(true);
  SetSvOpeningWallLayerSearch(false);
  SetSvOpeningSearchAllLayers(true);
  SetSvDoorSwingWallSearch(true);
  SetSvDoorSwingJambs(false);
  SetSvDoorSwingKind(kSwingSingle);
  SetSvDoorSwingAngle(3.14159265358979323846 / 2);
  SetSvDoorSwingArcStyle(2);
  const int nearY = 400, farY = 360;
  for (const int y : {nearY, farY}) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = drawingAt(QPoint(100, y));
    e.line.p2 = drawingAt(QPoint(700, y));
    EntProps p = StateRec.props;
    p.pen = 5;
    ASSERT_TRUE(ent_add2lyr(e, p, SavevarCurrentLayer()));
  }
  // The wall width setting is the wall's own: a pick on a face is near it.
  SetSavevarWallWidth(std::fabs(drawingAt(QPoint(100, farY)).y - drawingAt(QPoint(100, nearY)).y));
  dwg_redraw(1, false, false);
  MyBitBlast();  // the back buffer reaches the window as after a command step
  settle();
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage before = screen();
  EXPECT_GT(inkAlong(before, QPoint(320, farY), QPoint(430, farY)), 0.9);

  Create("mDoor", false);
  const QPoint hinge(300, nearY), end(450, nearY), side(375, 500);
  click(hinge);
  click(end);
  click(side);
  click(side);
  settle();
  EXPECT_EQ(Of(kEntArc).size(), 1u);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage after = screen();
  EXPECT_LT(inkAlong(after, QPoint(320, farY), QPoint(430, farY)), 0.1) << "the far face is cut";
  EXPECT_LT(inkAlong(after, QPoint(320, nearY), QPoint(430, nearY)), 0.1) << "the near face is cut";
  EXPECT_GT(inkAlong(after, QPoint(450, farY), QPoint(450, nearY)), 0.8) << "a jamb closes the wall";
  EXPECT_GT(inkAlong(after, QPoint(300, nearY), QPoint(300, nearY + 140)), 0.8) << "the open leaf";
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
}

// Undo takes the door out and the wall shows its faces across the opening
// again; Redo puts it back and the gap with it. Off until the walls that a
// removed opening released are regenerated after Undo: the wall read back
// keeps its outline with the gap.
TEST_F(DoorsGuiTest, UndoAndRedoOfADoorRedrawTheWallItCuts) {
  DrawWall(QPoint(150, 350), QPoint(650, 350));
  FreeWidth();
  const QPoint d1(300, 350), d2(450, 350);
  PlaceDoor(d1, d2);
  ASSERT_EQ(Of(kEntDoor).size(), 1u);
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  const EntRecord wall = Of(kEntWall)[0];
  const double midX = (drawingAt(d1).x + drawingAt(d2).x) / 2;
  std::vector<double> faces;
  for (const EntRecord& e : PlanEntities(wall)) {
    if (e.kind != kEntLine || e.options != 2) continue;
    const point p{e.line.p1}, q{e.line.p2};
    if (std::fabs(p.y - q.y) < 1e-6 && std::find(faces.begin(), faces.end(), p.y) == faces.end()) faces.push_back(p.y);
  }
  ASSERT_GE(faces.size(), 2u);
  auto inkOnFaces = [&] {
    moveTo(QPoint(2, canvas()->height() - 3));
    const QImage shown = screen();
    int n = 0;
    for (double y : faces) n += inkNear(shown, pixelOf(point{midX, y, 0}), 0);
    return n;
  };
  EXPECT_EQ(inkOnFaces(), 0);
  menu("mEditUndo");
  settle();
  EXPECT_TRUE(Of(kEntDoor).empty());
  EXPECT_EQ(inkOnFaces(), static_cast<int>(faces.size())) << "the faces run across again";
  menu("mEditRedo");
  settle();
  EXPECT_EQ(Of(kEntDoor).size(), 1u);
  EXPECT_EQ(inkOnFaces(), 0) << "the gap is back";
}

// Line walls as a new user draws them: Create > Wall > 2-line wall, two
// clicks along the wall and one on its side, the exit key twice.
class LineWallDoorsGuiTest : public DoorsGuiTest {
 protected:
  // Faces on rows 350 (the clicked line) and 320 (the side picked above).
  void DrawLineWall() {
    SetSavevarZBase(kWallBase);
    SetSavevarZHeight(kWallTop);
    SetSavevarWallWidth(std::fabs(drawingAt(QPoint(0, kFar)).y - drawingAt(QPoint(0, kNear)).y));
    // The clicked line is a face, the side picked (as a new program has it).
    SetSavevarWallSide(0);
    SetSavevarWallCleanup(0);
    SetSavevarFaceOverride(false);
    menu("m2LnWall");
    click(QPoint(150, kNear));
    click(QPoint(650, kNear));
    click(QPoint(400, kNear - 100));
    key(Qt::Key_F10, Qt::ShiftModifier);
    key(Qt::Key_F10, Qt::ShiftModifier);
    settle();
  }
  // The wall's face lines (pen 5, standing from the wall's base to its top)
  // that run across x; a window's sill and glass lines are stored with pen 5
  // as well, at the window's own heights.
  static int FacesAcross(double x) {
    int n = 0;
    for (const EntRecord& e : StoredEntities()) {
      if (e.kind != kEntLine || e.pen != 5) continue;
      const point p{e.line.p1}, q{e.line.p2};
      if (std::fabs(p.z - kWallBase) > 1e-6 || std::fabs(q.z - kWallTop) > 1e-6) continue;
      if (std::min(p.x, q.x) < x && std::max(p.x, q.x) > x) ++n;
    }
    return n;
  }
  static constexpr int kNear = 350, kFar = 320;
  static constexpr double kWallBase = 0.0, kWallTop = 3000.0;
};

// Create > Door on line walls: no error box, the door-swing command (not the
// cut-wall command) takes the picks, the wall lines are cut under the door
// and the open leaf stands on the side picked.
TEST_F(LineWallDoorsGuiTest, CreateDoorCutsTheWallUnderTheDoorWithoutAnErrorBox) {
  DrawLineWall();
  ASSERT_EQ(FacesAcross(drawingAt(QPoint(375, 0)).x), 2);
  RecordMessageBoxes();
  Create("mDoor", false);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  const QPoint hinge(300, kNear), end(450, kNear), side(375, 450);
  click(hinge);
  click(end);
  click(side);
  click(side);
  settle();
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_EQ(Of(kEntArc).size(), 1u) << "the swing";
  EXPECT_EQ(FacesAcross(drawingAt(QPoint(375, 0)).x), 0) << "both faces are cut at the door";
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  EXPECT_LT(inkAlong(shown, QPoint(330, kNear), QPoint(420, kNear), 0), 0.1) << "the near face is open";
  EXPECT_LT(inkAlong(shown, QPoint(330, kFar), QPoint(420, kFar), 0), 0.1) << "the far face is open";
  EXPECT_GT(inkAlong(shown, QPoint(hinge.x(), kNear + 5), QPoint(hinge.x(), kNear + 140), 2), 0.8) << "the leaf";
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
}

// Create > Window on line walls: the windows command takes the picks on the
// face, cuts the wall and lays the window in it, its glass on the wall's
// middle line rather than on the face picked.
TEST_F(LineWallDoorsGuiTest, CreateWindowLaysTheWindowInTheWall) {
  DrawLineWall();
  SetSavevarWindowSillHeight(960.0);
  SetSavevarWindowHeadHeight(2240.0);
  RecordMessageBoxes();
  Create("mKVWindow", false);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  SetSavevarWindowByEnds(true);
  click(QPoint(300, kNear));
  click(QPoint(450, kNear));
  click(QPoint(375, 450));
  settle();
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_TRUE(Of(kEntArc).empty()) << "no door";
  // The glass runs along the wall from sill to head (the jambs run across).
  std::vector<EntLine> glass;
  for (const EntRecord& e : Of(kEntLine)) {
    const EntLine l = e.line;
    if (std::fabs(l.p1.z - 960.0) < 1e-6 && std::fabs(l.p2.z - 2240.0) < 1e-6 && std::fabs(l.p1.y - l.p2.y) < 1e-6)
      glass.push_back(l);
  }
  ASSERT_EQ(glass.size(), 1u) << "one glass line";
  const double middle = (drawingAt(QPoint(0, kNear)).y + drawingAt(QPoint(0, kFar)).y) / 2;
  EXPECT_NEAR(glass[0].p1.y, middle, 1e-6);
  EXPECT_NEAR(glass[0].p2.y, middle, 1e-6);
  EXPECT_EQ(FacesAcross(drawingAt(QPoint(375, 0)).x), 0) << "both faces are cut at the window";
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
}

// A door drawn into a line wall by Create > Door, then moved, copied or
// erased from the Edit menu with one pick on its swing: the door goes as one
// thing with its opening. Erase joins the wall's lines across the gap again;
// Move closes the old gap and cuts the wall where the door now is; Copy cuts
// it where the copy lies. With the door's own jambs the cut is widened for
// them and they go with the door. Undo and Redo give back the whole drawing.
struct LineWallDoorEditCase {
  OpeningEdit edit;
  bool jambs;
};
std::ostream& operator<<(std::ostream& os, const LineWallDoorEditCase& c) {
  static const char* const edits[] = {"Move", "Copy", "Erase"};
  return os << edits[static_cast<int>(c.edit)] << (c.jambs ? "WithJambs" : "");
}

class LineWallDoorEditGuiTest : public LineWallDoorsGuiTest,
                                public ::testing::WithParamInterface<LineWallDoorEditCase> {
 protected:
  // Every stored entity by its kind, pen, points and whether it is part of
  // a door, sorted: what Undo must give back, whatever addresses the store
  // hands out again.
  static std::vector<std::string> Drawing() {
    std::vector<std::string> out;
    for (const EntRecord& e : StoredEntities()) {
      std::ostringstream os;
      os.precision(9);
      DoorSwingMark m;
      os << e.kind << " pen " << int(e.pen) << (DoorSwingMarkOf(e, m) ? " door " : " ");
      if (e.kind == kEntLine)
        os << e.line.p1.x << ',' << e.line.p1.y << ',' << e.line.p1.z << ' ' << e.line.p2.x << ',' << e.line.p2.y
           << ',' << e.line.p2.z;
      else if (e.kind == kEntArc)
        os << e.circle.centre.x << ',' << e.circle.centre.y << ' ' << e.circle.radius << ' ' << e.circle.startang
           << ' ' << e.circle.endang;
      out.push_back(os.str());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  void Exit() {
    key(Qt::Key_F10, Qt::ShiftModifier);
    key(Qt::Key_F10, Qt::ShiftModifier);
    settle();
  }
};

TEST_P(LineWallDoorEditGuiTest, TheDoorGoesWholeWithItsGapAndUndoAndRedoGiveTheDrawingBack) {
  const LineWallDoorEditCase c = GetParam();
  DrawLineWall();
  const auto wallOnly = Drawing();
  SetSvPickOpeningByEdges(true);
  SetSvOpeningCentrePoint(false);
  SetSvCutWallWithOpening(true);
  SetSvDoorSwingWallSearch(true);
  SetSvOpeningWallLayerSearch(false);
  SetSvOpeningSearchAllLayers(true);
  SetSvDoorSwingKind(kSwingSingle);
  SetSvDoorSwingAngle(3.14159265358979323846 / 2);
  SetSvDoorSwingArcStyle(2);
  SetSvDoorSwingJambs(c.jambs);
  SetSvDoorSwingJambsFlip(false);
  SetSvDoorSwingJambWidth(std::fabs(drawingAt(QPoint(6, 0)).x - drawingAt(QPoint(0, 0)).x));
  Create("mDoor", false);
  click(QPoint(250, kNear));
  click(QPoint(350, kNear));
  click(QPoint(300, 450));
  click(QPoint(300, 450));
  settle();
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  ASSERT_EQ(Of(kEntArc).size(), 1u);
  const EntCircle arc = Of(kEntArc)[0].circle;
  const double end = arc.endang < arc.startang ? arc.endang + 2 * 3.14159265358979323846 : arc.endang;
  const auto onArc = [&](double along) {
    const double a = arc.startang + along * (end - arc.startang);
    return point{arc.centre.x + arc.radius * std::cos(a), arc.centre.y + arc.radius * std::sin(a), 0};
  };
  const point pick = onArc(0.5), swing = onArc(0.3);
  const double oldX = drawingAt(QPoint(300, 0)).x, newX = drawingAt(QPoint(500, 0)).x;
  // The pixels of both face rows between the jambs, at the first place and
  // 200 pixels to the right.
  const auto open = [&](const QImage& img, bool old) {
    const int x = old ? 300 : 500;
    return inkAlong(img, QPoint(x - 30, kNear), QPoint(x + 30, kNear), 0) < 0.1 &&
           inkAlong(img, QPoint(x - 30, kFar), QPoint(x + 30, kFar), 0) < 0.1;
  };
  const auto closed = [&](const QImage& img, bool old) {
    const int x = old ? 300 : 500;
    return inkAlong(img, QPoint(x - 60, kNear), QPoint(x + 60, kNear), 0) > 0.95 &&
           inkAlong(img, QPoint(x - 60, kFar), QPoint(x + 60, kFar), 0) > 0.95;
  };
  const auto at = [&](const QImage& img, bool old, bool gap) { return gap ? open(img, old) : closed(img, old); };
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage before = screen();
  ASSERT_TRUE(at(before, true, true));
  ASSERT_TRUE(at(before, false, false));
  ASSERT_EQ(FacesAcross(oldX), 0);
  const auto drawingBefore = Drawing();

  if (c.edit == OpeningEdit::kErase) {
    menu("mKVErase");
  } else {
    menu(c.edit == OpeningEdit::kMove ? "mKVMove" : "mKVCopy");
    click(QPoint(100, 560));
    click(QPoint(300, 560));
  }
  click(pixelOf(pick));
  settle();
  Exit();
  const bool oldOpen = c.edit == OpeningEdit::kCopy, newOpen = c.edit != OpeningEdit::kErase;
  ASSERT_EQ(Of(kEntArc).size(), static_cast<size_t>(oldOpen) + newOpen);
  EXPECT_EQ(FacesAcross(oldX), oldOpen ? 0 : 2) << "the wall's faces where the door stood";
  EXPECT_EQ(FacesAcross(newX), newOpen ? 0 : 2) << "the wall's faces where the door went";
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage edited = screen();
  EXPECT_TRUE(at(edited, true, oldOpen)) << "the wall where the door stood";
  EXPECT_TRUE(at(edited, false, newOpen)) << "the wall where the door went";
  EXPECT_EQ(inkNear(edited, pixelOf(swing), 1), oldOpen) << "the swing at its first place";
  EXPECT_EQ(inkNear(edited, pixelOf(swing) + QPoint(200, 0), 1), newOpen) << "the swing at its new place";
  const auto drawingAfter = Drawing();
  if (c.edit == OpeningEdit::kErase) {
    EXPECT_EQ(drawingAfter, wallOnly) << "the wall's lines are joined again";
  }

  menu("mEditUndo");
  settle();
  EXPECT_EQ(Drawing(), drawingBefore);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage undone = screen();
  EXPECT_TRUE(at(undone, true, true)) << "Undo opens the wall again where the door stood";
  EXPECT_TRUE(at(undone, false, false)) << "Undo closes the wall again beside it";
  menu("mEditRedo");
  settle();
  EXPECT_EQ(Drawing(), drawingAfter);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage redone = screen();
  EXPECT_TRUE(at(redone, true, oldOpen)) << "Redo";
  EXPECT_TRUE(at(redone, false, newOpen)) << "Redo";
}

// A window round the wall and its door moves both: the gap goes along with
// the wall's lines, and the wall is not cut a second time.
TEST_F(LineWallDoorEditGuiTest, AWallMovedWithItsDoorKeepsItsOneGap) {
  DrawLineWall();
  SetSvPickOpeningByEdges(true);
  SetSvOpeningCentrePoint(false);
  SetSvCutWallWithOpening(true);
  SetSvDoorSwingWallSearch(true);
  SetSvOpeningWallLayerSearch(false);
  SetSvOpeningSearchAllLayers(true);
  SetSvDoorSwingKind(kSwingSingle);
  SetSvDoorSwingJambs(false);
  Create("mDoor", false);
  click(QPoint(250, kNear));
  click(QPoint(350, kNear));
  click(QPoint(300, 450));
  click(QPoint(300, 450));
  settle();
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  const auto before = Drawing();
  const size_t count = StoredEntities().size();

  menu("mKVMove");
  click(QPoint(100, 600));
  click(QPoint(100, 500));
  key(Qt::Key_F3);
  click(QPoint(120, 250));
  click(QPoint(680, 520));
  settle();
  Exit();
  EXPECT_EQ(StoredEntities().size(), count) << "no line more, none less";
  // Everything lies 100 pixels higher on the screen.
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  const int near = kNear - 100, far = kFar - 100;
  EXPECT_LT(inkAlong(shown, QPoint(270, near), QPoint(330, near), 0), 0.1) << "the gap went along";
  EXPECT_LT(inkAlong(shown, QPoint(270, far), QPoint(330, far), 0), 0.1) << "the gap went along";
  EXPECT_GT(inkAlong(shown, QPoint(160, near), QPoint(240, near), 0), 0.95) << "the wall beside it";
  EXPECT_GT(inkAlong(shown, QPoint(360, far), QPoint(580, far), 0), 0.95) << "the wall beside it";
  EXPECT_EQ(FacesAcross(drawingAt(QPoint(300, 0)).x), 0) << "the wall is still open at the door";
  menu("mEditUndo");
  settle();
  EXPECT_EQ(Drawing(), before);
}

// The door's mark is kept in the drawing file: a door saved and opened
// again is erased as one thing and its wall closes.
TEST_F(LineWallDoorEditGuiTest, ASavedDoorIsErasedWithItsGapAfterOpening) {
  DrawLineWall();
  const auto wallOnly = Drawing();
  SetSvPickOpeningByEdges(true);
  SetSvOpeningCentrePoint(false);
  SetSvCutWallWithOpening(true);
  SetSvDoorSwingWallSearch(true);
  SetSvOpeningWallLayerSearch(false);
  SetSvOpeningSearchAllLayers(true);
  SetSvDoorSwingKind(kSwingSingle);
  SetSvDoorSwingJambs(false);
  Create("mDoor", false);
  click(QPoint(250, kNear));
  click(QPoint(350, kNear));
  click(QPoint(300, 450));
  click(QPoint(300, 450));
  settle();
  key(Qt::Key_F10, Qt::ShiftModifier);
  settle();
  const auto placed = Drawing();
  menu("mSave");
  menu("mClose");
  ASSERT_NE(openDrawing("Doors.kvd"), nullptr);
  settle();
  ASSERT_EQ(Drawing(), placed);
  // A pick on the leaf, beside the hinge.
  menu("mKVErase");
  click(QPoint(250, kNear + 60));
  settle();
  Exit();
  EXPECT_EQ(Drawing(), wallOnly);
  moveTo(QPoint(2, canvas()->height() - 3));
  const QImage shown = screen();
  EXPECT_GT(inkAlong(shown, QPoint(240, kNear), QPoint(360, kNear), 0), 0.95) << "the near face runs across";
  EXPECT_GT(inkAlong(shown, QPoint(240, kFar), QPoint(360, kFar), 0), 0.95) << "the far face runs across";
}

INSTANTIATE_TEST_SUITE_P(LineWallDoors, LineWallDoorEditGuiTest,
                         ::testing::Values(LineWallDoorEditCase{OpeningEdit::kMove, false},
                                           LineWallDoorEditCase{OpeningEdit::kCopy, false},
                                           LineWallDoorEditCase{OpeningEdit::kErase, false},
                                           LineWallDoorEditCase{OpeningEdit::kMove, true},
                                           LineWallDoorEditCase{OpeningEdit::kCopy, true},
                                           LineWallDoorEditCase{OpeningEdit::kErase, true}),
                         [](const ::testing::TestParamInfo<LineWallDoorEditCase>& info) {
                           std::ostringstream os;
                           os << info.param;
                           return os.str();
                         });

}  // namespace
}  // namespace krvn::test
