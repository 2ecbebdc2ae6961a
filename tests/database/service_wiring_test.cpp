// The database pieces call each other directly, and reach the subsystems
// above them only through the upcall interfaces, which the global reset puts
// back to their do-nothing forms. These cases go through the public
// operations after the reset of the fixture, without installing anything but
// what they observe.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <QtGui/QImage>

#include "core/global_state.h"
#include "database/chain_repair.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/selection_sets.h"
#include "database/undo_hooks.h"
#include "database/upcalls.h"
#include "geometry/matrix.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

class ServiceWiringTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    ASSERT_EQ(lyr_new(l1), 0);
    ASSERT_EQ(lyr_new(l2), 0);
    SetSavevarCurrentLayer(l1.addr);
  }

  void AddVerts(lgl_addr& f, lgl_addr& l, const std::vector<point>& pts) {
    for (const point& p : pts) {
      PvertRecord v;
      polyvert_init(v);
      v.pnt = p;
      ASSERT_TRUE(polyvert_add(v, f, l));
    }
  }
  EntRecord AddPolyline(lgl_addr layer, const std::vector<point>& pts) {
    EntRecord e;
    ent_init(e, kEntPolyline);
    lgl_addr f, l;
    setnil(f);
    setnil(l);
    AddVerts(f, l, pts);
    e.pline.vfirst = f;
    e.pline.vlast = l;
    e.pline.closed = 1;
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, layer));
    return e;
  }

  LyrRecord l1, l2;
};

TEST_F(ServiceWiringTest, DeletingPolylinesAndPolygonsReleasesEveryBlockTheyOwn) {
  const int32_t before = space.usedTotal;

  // A polyline with a void, each with its own vertex chain.
  EntRecord pl = AddPolyline(l1.addr, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
  EntRecord hole;
  std::memset(&hole, 0, sizeof hole);
  ASSERT_TRUE(plvoid_add(pl, hole));
  lgl_addr f = hole.pline.vfirst, l = hole.pline.vlast;
  AddVerts(f, l, {{10, 10, 0}, {20, 10, 0}, {20, 20, 0}});
  hole.pline.vfirst = f;
  hole.pline.vlast = l;
  ASSERT_TRUE(plvoid_update(hole));
  // Adding the void stored its owner.
  EXPECT_TRUE(eq_lgl_addr(ReadEntity(pl.addr).pline.voidfirst, hole.addr));

  // A polygon with a void.
  EntRecord poly;
  ent_init(poly, kEntPolygon);
  poly.poly.nverts = 3;
  poly.poly.verts[0] = {0, 0, 0};
  poly.poly.verts[1] = {50, 0, 0};
  poly.poly.verts[2] = {0, 50, 0};
  ASSERT_TRUE(ent_add(poly));
  EntRecord pv;
  void_init(poly, pv);
  pv.poly.nverts = 3;
  pv.poly.verts[0] = {5, 5, 0};
  pv.poly.verts[1] = {10, 5, 0};
  pv.poly.verts[2] = {5, 10, 0};
  ASSERT_TRUE(void_add(poly, pv));
  EXPECT_TRUE(eq_lgl_addr(ReadEntity(poly.addr).poly.voidfirst, pv.addr));
  EXPECT_GT(Copy(space.usedTotal), before);

  pl = ReadEntity(pl.addr);
  ASSERT_TRUE(ent_del(pl));
  poly = ReadEntity(poly.addr);
  ASSERT_TRUE(ent_del(poly));
  EXPECT_EQ(Copy(space.usedTotal), before);
}

TEST_F(ServiceWiringTest, VertexDedupWalksThePolylinesOfEveryLayer) {
  const EntRecord a = AddPolyline(l1.addr, {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  const EntRecord b = AddPolyline(l2.addr, {{5, 5, 0}, {5, 5, 0}, {9, 5, 0}, {9, 9, 0}, {5, 5, 0}});
  polyvert_dedup();
  EXPECT_EQ(polyvert_count(ReadEntity(a.addr).pline.vfirst), 3);
  // The closing duplicate goes too; the stored record names its new anchors.
  const EntRecord bb = ReadEntity(b.addr);
  EXPECT_EQ(polyvert_count(bb.pline.vfirst), 3);
  EXPECT_EQ(Copy(polyvert_readchain(&space, bb.pline.vfirst).back().addr.offset), Copy(bb.pline.vlast.offset));
}

TEST_F(ServiceWiringTest, TranslatedPolylineIsBakedIntoItsVerticesWhenWritten) {
  EntRecord pl = AddPolyline(l1.addr, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  mat4 moved;
  settran(moved, 100, 50, 0);
  pl.matrix = moved;
  ASSERT_TRUE(ent_update(pl));
  const EntRecord stored = ReadEntity(pl.addr);
  const std::vector<PvertRecord> c = polyvert_readchain(&space, stored.pline.vfirst);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_DOUBLE_EQ(c[1].pnt.x, 110);
  EXPECT_DOUBLE_EQ(c[1].pnt.y, 50);
  EXPECT_DOUBLE_EQ(stored.matrix.m[3][0], 0);
  EXPECT_DOUBLE_EQ(stored.matrix.m[0][0], 1);
}

TEST_F(ServiceWiringTest, AddingEntitiesKeepsTheLayerExtents) {
  AddPolyline(l1.addr, {{-4, 2, 0}, {7, 3, 0}, {1, 9, 0}});
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p1 = {20, -1, 0};
  line.line.p2 = {21, 0, 0};
  ASSERT_TRUE(ent_add(line));
  LyrRecord r;
  ASSERT_TRUE(lyr_get(l1.addr, r));
  EXPECT_DOUBLE_EQ(Copy(r.extmin.x), -4);
  EXPECT_DOUBLE_EQ(Copy(r.extmin.y), -1);
  EXPECT_DOUBLE_EQ(Copy(r.extmax.x), 21);
  EXPECT_DOUBLE_EQ(Copy(r.extmax.y), 9);
}

// A space whose working file is open for reading only (an external
// reference, a symbol file) keeps its group ends as they are.
TEST_F(ServiceWiringTest, GroupEndsOfAReadOnlySpaceAreNotWritten) {
  TKVAddrSpace file;
  ASSERT_TRUE(addrSpcCreate(programDir() + "ro.tmp", &file, nullptr));
  SetActiveAddrSpace(&file);
  LyrRecord lyr;
  ASSERT_EQ(lyr_new(lyr), 0);
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p2 = {1, 1, 0};
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, lyr.addr));
  addrSpcFlush(&file);

  const int saved = ::dup(file.fileHandle);
  const int ro = ::open(nativePath("ro.tmp").c_str(), O_RDONLY);
  ASSERT_GE(ro, 0);
  ASSERT_GE(::dup2(ro, file.fileHandle), 0);
  ::close(ro);
  // As the open leaves a space whose file it could only open for reading
  // (a permission test cannot make one when the tests run as root).
  file.fileReadOnly = true;
  const bool was = ent_isgrpend(&file, e.addr);
  ent_setgrpendin(&file, e.addr, !was);
  EXPECT_EQ(ent_isgrpend(&file, e.addr), was);
  ::dup2(saved, file.fileHandle);
  ::close(saved);
  file.fileReadOnly = false;

  // Writable again: the same call changes it.
  ent_setgrpendin(&file, e.addr, !was);
  EXPECT_EQ(ent_isgrpend(&file, e.addr), !was);
  SetActiveAddrSpace(&space);
  addrSpcClose(&file, false, false);
}

// Every path of a change reaches the undo recorder by itself.
TEST_F(ServiceWiringTest, ChangesReachTheUndoRecorderWithoutRegistration) {
  struct Recorder : UndoRecorder {
    std::string log;
    bool RecordingAllowed() const override { return true; }
    void EntAdded(const EntRecord&) override { log += "add "; }
    void EntDeleted(const EntRecord&) override { log += "del "; }
    bool EntHdrChanged(const EntRecord&) override {
      log += "hdr ";
      return true;
    }
    void PvertAdded(const PvertRecord&) override { log += "vert "; }
    void VoidAdded(const EntRecord&, lgl_addr) override { log += "void "; }
    void PlineVoidAdded(const EntRecord&, lgl_addr) override { log += "plvoid "; }
  };
  static Recorder recorder;
  recorder = Recorder{};
  SetUndoRecorder(&recorder);

  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p2 = {5, 5, 0};
  ASSERT_TRUE(ent_add(line));
  EXPECT_EQ(Copy(recorder.log), "add ");
  ASSERT_TRUE(ssAdd(1, line));
  EXPECT_EQ(Copy(recorder.log), "add hdr ");

  recorder.log.clear();
  EntRecord pl = AddPolyline(l1.addr, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  EXPECT_EQ(Copy(recorder.log), "vert vert vert add ");
  recorder.log.clear();
  EntRecord hole;
  std::memset(&hole, 0, sizeof hole);
  ASSERT_TRUE(plvoid_add(pl, hole));
  EXPECT_EQ(Copy(recorder.log), "plvoid ");

  EntRecord poly;
  ent_init(poly, kEntPolygon);
  poly.poly.nverts = 3;
  poly.poly.verts[1] = {50, 0, 0};
  poly.poly.verts[2] = {0, 50, 0};
  ASSERT_TRUE(ent_add(poly));
  recorder.log.clear();
  EntRecord pv;
  void_init(poly, pv);
  pv.poly.nverts = 3;
  pv.poly.verts[0] = {5, 5, 0};
  pv.poly.verts[1] = {10, 5, 0};
  pv.poly.verts[2] = {5, 10, 0};
  ASSERT_TRUE(void_add(poly, pv));
  EXPECT_EQ(Copy(recorder.log), "void ");

  line = ReadEntity(line.addr);
  recorder.log.clear();
  ASSERT_TRUE(ent_del(line));
  EXPECT_NE(recorder.log.find("del "), std::string::npos);
  SetUndoRecorder(nullptr);
}

// Each interface up to the subsystems above the store: one installer that
// returns what it replaces, and the global reset puts the do-nothing one back.
class UpcallsTest : public test::KrvnTest {};

template <typename Hooks>
void ExpectInstalledAndReset(Hooks& (*get)(), Hooks* (*set)(Hooks*), const char* name) {
  Hooks& none = get();
  Hooks mine;
  EXPECT_EQ(set(&mine), nullptr) << name;
  EXPECT_EQ(&get(), &mine) << name;
  Hooks other;
  EXPECT_EQ(set(&other), &mine) << name;
  ResetGlobalState();
  EXPECT_EQ(&get(), &none) << name;
  EXPECT_EQ(set(nullptr), nullptr) << name;
}

TEST_F(UpcallsTest, EveryInterfaceIsInstalledOnceAndResetToDoNothing) {
  ExpectInstalledAndReset(&Display, &SetDisplayHooks, "display");
  ExpectInstalledAndReset(&Views, &SetViewHooks, "views");
  ExpectInstalledAndReset(&Commands, &SetCommandHooks, "commands");
  ExpectInstalledAndReset(&Shell, &SetShellHooks, "shell");
  ExpectInstalledAndReset(&Files, &SetFileHooks, "files");
  ExpectInstalledAndReset(&Styles, &SetStyleHooks, "styles");
  ExpectInstalledAndReset(&Text, &SetTextHooks, "text");
  ExpectInstalledAndReset(&LayerSymbolWindows, &SetLayerSymbolHooks, "layer and symbol windows");
  ExpectInstalledAndReset(&Plotting, &SetPlotHooks, "plotting");
  ExpectInstalledAndReset(&Macros, &SetMacroHooks, "macros");
  ExpectInstalledAndReset(&Dialogs, &SetDialogHooks, "dialogs");
  ExpectInstalledAndReset(&ScenePreviews, &SetScenePreviewHooks, "scene previews");
  ExpectInstalledAndReset(&Shading, &SetShadingHooks, "shading");
}

// The fixture installs the open dialogs' previews as the program does; the
// global reset takes them away like every other interface, and without them
// no file previews.
TEST_F(UpcallsTest, FilePreviewsAreTheFixturesUntilTheGlobalReset) {
  FilePreviewHooks& installed = FilePreviews();
  ResetGlobalState();
  EXPECT_NE(&FilePreviews(), &installed);
  QImage image;
  EXPECT_FALSE(FilePreviews().DrawingPicture("C:\\a.kvd", 20, 20, true, false, image));
  EXPECT_FALSE(FilePreviews().SketchUpPicture("C:\\a.skp", 20, false, image));
  EXPECT_TRUE(image.isNull());
  EXPECT_EQ(FilePreviews().MakeScenePlayer(nullptr), nullptr);
  ExpectInstalledAndReset(&FilePreviews, &SetFilePreviewHooks, "file previews");
}

// The do-nothing forms answer as the program does with no window, no
// command, no references and no display.
TEST_F(UpcallsTest, DoNothingAnswersAreThoseOfAnEmptyProgram) {
  EntRecord e;
  ent_init(e, kEntXRef);
  mat4 placed;
  settran(placed, 3, 4, 5);
  e.matrix = placed;
  point lo{}, hi{};
  EXPECT_TRUE(Files().XrefExtent(e, lo, hi));
  EXPECT_EQ(Copy(lo.x), 3.0);
  EXPECT_EQ(Copy(hi.z), 5.0);
  EXPECT_FALSE(Files().XrefLoaded(e));
  EXPECT_TRUE(Display().EntVisCheck(e));
  EXPECT_TRUE(Display().IsDefaultCursor());
  EXPECT_FALSE(Display().EntInBox(e, lo, hi, true));
  EXPECT_TRUE(Views().PerspectiveZoomAllowed());
  EXPECT_FALSE(Commands().DragInProgress());
  EXPECT_EQ(Commands().LevelCaption(), "");
  // Without plotting a drawn text shows its stamp fields as written.
  EXPECT_EQ(Plotting().PlotStampsDrawn("@DWGNAME", true), "@DWGNAME");
  EXPECT_FALSE(Shell().RepairSwitch());
  lgl_addr a = NilAddr();
  EXPECT_FALSE(Shell().WindowObjectAt(0, a));
  std::string name;
  EXPECT_FALSE(Styles().HatchName(e, name));
  EXPECT_FALSE(Plotting().MacroPlotRunning());
  EXPECT_FALSE(Macros().MacroRunning());
  EXPECT_EQ(Dialogs().UndoHistoryList(), nullptr);
}

}  // namespace
}  // namespace krvn
