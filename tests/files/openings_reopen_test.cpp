// Doors and windows travel with the drawing file: a wall with a door and a
// window in it, saved and opened again, regenerates the same entities, the
// openings attached to their wall again and the wall still cut by them.

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "architecture/door.h"
#include "architecture/opening_settings.h"
#include "architecture/walls.h"
#include "architecture/window.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/object_entities.h"
#include "files/drawing_names.h"
#include "files/files_fixture.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"
#include "geometry/view_pixel.h"
#include "styles/arch/style_lists.h"
#include "style_tables/linetypes/line_type_table.h"
#include "style_tables/linetypes/stored_line_types.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

// The drawing window's file services as far as walls, doors and windows
// reach them: their styles and line types go with the file.
class ArchFileHooks : public OpenDrawingNames {
 public:
  void StoreLineTypes(TKVAddrSpace& space) override { StoreDrawingLineTypes(space); }
  void LoadStoredLineTypes(TKVAddrSpace& space, int32_t, int32_t set1, int32_t set2, int32_t set3) override {
    LoadDrawingLineTypes(space, set1, set2, set3);
  }
  void StoreStyleLists(TKVAddrSpace& space, ObjEntDefaultsRecord& rec) override { StoreDrawingStyleLists(space, rec); }
  void LoadStyleLists(TKVAddrSpace& space, const ObjEntDefaultsRecord& rec) override {
    LoadDrawingStyleLists(space, rec);
  }
};

// One generated entity as far as a comparison needs it: kind, view class
// and its extent rounded to 1e-6.
using Generated = std::tuple<int, int, long long, long long, long long, long long, long long, long long>;

struct ObjectEntities {
  int kind = 0;
  int attached = 0;
  std::vector<Generated> entities;
  bool operator==(const ObjectEntities&) const = default;
};

class OpeningsReopenTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    if (HasFatalFailure()) return;
    SetFileHooks(&hooks);
    InstallArchitecture();
    InstallDoors();
    InstallWindows();
    InstallLineTypeHooks();
  }

  // The settings the placements below rely on: fixed-width styles, the host
  // wall found on any layer within 5 units of a pick.
  static void OpeningSettings() {
    SetSavevarZBase(0.0);
    SetSavevarWallStyle(msg_get(4734));
    SetSavevarDoorStyle(msg_get(4735));
    SetSavevarWindowStyle(msg_get(4736));
    SetOpeningZAtSill(false);
    SetWindowZAtSill(false);
    SetSvOpeningWallLayerSearch(false);
    SetSvOpeningSearchAllLayers(true);
    SetSavevarPickBoxHalfSize(5);
    SetPixSize(1.0);
  }

  static void Add(EntRecord& e) { ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer())); }

  static void StoreWall() {
    TKVWalls made(nullptr, kEntWall);
    made.AddPointEx(point{0, 0, 0}, true, 8, false, true);
    made.AddPointEx(point{6000, 0, 0}, true, 8, false, true);
    made.Rec.refLine = -1;  // the control line in the middle, the faces 72 either side
    made.SetHeight(3000);
    EntRecord e;
    EntInitDefault(e, kEntWall, made.Id());
    Add(e);
  }

  // Two picks, the first on a face of the wall: the way the door and window
  // commands fill their template before storing it.
  template <class Opening>
  static void StoreOpening(int32_t kind, point first, point second) {
    Opening made(nullptr, kind);
    made.Rec.wallHosted = 1;
    made.Rec.cutWalls = 1;
    made.AddPoint(first);
    made.AddPoint(second);
    EntRecord e;
    EntInitDefault(e, kind, made.Id());
    Add(e);
  }

  // Every object of the drawing with what it generates, in chain order.
  static std::vector<ObjectEntities> Regenerated() {
    auto r = [](double v) { return std::llround(v * 1e6); };
    std::vector<ObjectEntities> out;
    for (EntRecord& e : StoredEntities()) {
      if (!ent_isobject(e)) continue;
      auto* o = dynamic_cast<TKVArch*>(ObjectFromId(EntObjectPart(e.obj).obj));
      if (!o) {
        ADD_FAILURE() << "no live object for an entity of kind " << int(e.kind);
        continue;
      }
      ObjectEntities got;
      got.kind = e.kind;
      got.attached = o->Attached;
      o->ClearEntities(false, false);
      o->GenerateEntities();
      for (bool alternate : {false, true}) {
        ObjDrawContext ctx;
        ctx.alternate = alternate;
        ctx.callback = [&](const EntRecord& g, ObjDrawContext&) {
          if (alternate && g.options == 0) return;
          point lo{0, 0, 0}, hi{0, 0, 0};
          ent_extentacc(g, lo, hi, true);
          got.entities.emplace_back(g.kind, g.options, r(lo.x), r(lo.y), r(lo.z), r(hi.x), r(hi.y), r(hi.z));
        };
        o->EnumEntities(nullptr, ctx);
      }
      out.push_back(std::move(got));
    }
    return out;
  }

  ArchFileHooks hooks;
};

TEST_F(OpeningsReopenTest, AWallWithADoorAndAWindowRegeneratesTheSameAfterSavingAndOpening) {
  const std::string name = path("House.kvd");
  ASSERT_TRUE(CreateNewDrawing(WorkFileName(name)));
  keepActive();
  OpeningSettings();
  StoreWall();
  StoreOpening<TKVDoor>(kEntDoor, point{1000, 72, 0}, point{1500, 300, 0});
  StoreOpening<TKVWindow>(kEntWindow, point{3500, 72, 0}, point{4000, 300, 0});
  if (HasFatalFailure()) return;

  const std::vector<ObjectEntities> before = Regenerated();
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(before[0].kind, kEntWall);
  EXPECT_EQ(before[1].kind, kEntDoor);
  EXPECT_EQ(before[2].kind, kEntWindow);
  EXPECT_EQ(before[1].attached, 1);
  EXPECT_EQ(before[2].attached, 1);
  for (const ObjectEntities& o : before) EXPECT_FALSE(o.entities.empty()) << o.kind;

  ASSERT_TRUE(FlushDrawing(false));
  ASSERT_EQ(WriteDrawingFile(name, ActiveAddrSpace()->fileName, false), 1);
  ASSERT_TRUE(LoadDrawing(name, WorkFileName(name), true, true));
  keepActive();
  // The window draws the drawing: the openings come before their wall here,
  // so the wall's first draw has to take them in again.
  std::vector<EntRecord> stored = StoredEntities();
  for (auto e = stored.rbegin(); e != stored.rend(); ++e)
    if (TKVEntityObj* o = ent_isobject(*e) ? ObjectFromId(EntObjectPart(e->obj).obj) : nullptr) {
      ObjDrawContext ctx;
      o->Draw(*e, ctx, -1);
    }

  const std::vector<ObjectEntities> after = Regenerated();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].kind, before[i].kind) << i;
    EXPECT_EQ(after[i].attached, before[i].attached) << i;
    EXPECT_EQ(after[i].entities.size(), before[i].entities.size()) << "object " << i;
    EXPECT_TRUE(after[i].entities == before[i].entities) << "object " << i;
  }
}

}  // namespace
}  // namespace krvn::test
