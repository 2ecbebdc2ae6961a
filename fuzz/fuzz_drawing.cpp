#include "fuzz_drawing.h"

#include <numbers>

#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "files/drawing_names.h"
#include "files/file_compressor.h"
#include "files/new_drawing.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"
#include "files/xref_hooks.h"
#include "styles/arch/style_lists.h"
#include "style_tables/linetypes/line_type_table.h"
#include "style_tables/linetypes/stored_line_types.h"
#include "fuzz_support.h"

namespace krvn::fuzz {

namespace {

// What the drawing window's hooks do with a drawing's files, without the
// window.
class DrawingFileHooks final : public XrefFileHooks {
 public:
  void StoreLineTypes(TKVAddrSpace& space) override { StoreDrawingLineTypes(space); }
  void StoreStyleLists(TKVAddrSpace& space, ObjEntDefaultsRecord& rec) override { StoreDrawingStyleLists(space, rec); }
  void LoadStyleLists(TKVAddrSpace& space, const ObjEntDefaultsRecord& rec) override {
    LoadDrawingStyleLists(space, rec);
  }
  void InvertWallStyleFlags(TKVAddrSpace& space) override { InvertStoredPlanSwitches(space); }
  void LoadStoredLineTypes(TKVAddrSpace& space, int32_t /*mode*/, int32_t set1, int32_t set2,
                           int32_t set3) override {
    LoadDrawingLineTypes(space, set1, set2, set3);
  }
};

}  // namespace

void InstallDrawingFileHooks() {
  static DrawingFileHooks hooks;
  SetFileHooks(&hooks);
  InstallLineTypeHooks();
}

std::string SavedNewDrawing(const std::string& name, bool compressed) {
  Write_Ini_Bool("General", "Compressed Drawing Files", compressed);
  FreeFileCompressor();
  const std::string file = CaseDir() + name;
  Check(CreateNewDrawing(WorkFileName(file)), "a new drawing");
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p1 = point{0, 0, 0};
  line.line.p2 = point{100, 50, 0};
  Check(ent_add(line), "a line");
  EntRecord wall;
  ent_init(wall, kEntCircle);
  wall.circle.centre = point{50, 50, 0};
  wall.circle.radius = 20;
  wall.circle.startang = 0;
  wall.circle.endang = 2 * std::numbers::pi;
  wall.circle.z2 = 30;
  Check(ent_add(wall), "a wall");
  Check(FlushDrawing(false), "flushing a new drawing");
  Check(WriteDrawingFile(file, ActiveAddrSpace()->fileName, false) == 1, "saving a new drawing");
  ReleaseDrawings();
  FreeFileCompressor();
  return ReadCaseFile(name);
}

void ReleaseDrawings() {
  if (TKVAddrSpace* s = ActiveAddrSpace()) {
    addrSpcClose(s, false, true);
    SetActiveAddrSpace(nullptr);
    delete s;
  }
}

}  // namespace krvn::fuzz
