// The line-type and fill services as the store's seams reach them, and their
// exports in the name registry.
#include <algorithm>

#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/export_registry.h"
#include "database/upcalls.h"
#include "display/fill_edits.h"
#include "styles/arch/style_lists.h"
#include "style_tables/fills/fill_attributes.h"
#include "display/hatch_records.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

namespace {

class LineTypeStyleHooks final : public StyleHooks {
 public:
  bool HasImageFill(const EntRecord& e) override { return EntityHasImageFill(e); }
  bool HatchName(const EntRecord& e, std::string& name) override {
    HatchRec h;
    if (!GetEntHatchDef(e, h)) return false;
    name = HatchRecName(h);
    return true;
  }
  void HatchFollow(const EntRecord& e, const mat4& originMatrix, double addAngle, double scaleFactor) override {
    FollowEntHatch(e, originMatrix, addAngle, scaleFactor);
  }
  void SpaceSetUp(TKVAddrSpace& space) override {
    InstallBuiltinWinLineStyles(&space);
    CreateSpaceStyleLists(space);
  }
  void SpaceReleased(TKVAddrSpace& space) override {
    FreeSpaceStyleLists(space);
    ClearLineTypeTables(&space, true, true);
    for (int32_t n = 1; n <= kBuiltinWinStyles; ++n) space.winLineStyles[n] = nullptr;
  }
  bool LineTypeName(int32_t n, std::string& name) override {
    line_desc d;
    if (!GetLineTypeDesc(n, d)) return false;
    name = d.name;
    return true;
  }
  void MapEntLineTypes(TKVAddrSpace* from, TKVAddrSpace* to, int32_t& lineType, uint8_t& winStyle) override {
    krvn::MapEntLineTypes(from, to, lineType, winStyle);
  }
  std::vector<std::string> LoadedLineTypes() override {
    std::vector<std::string> names;
    if (ActiveAddrSpace()) GetLoadedLines(&names, true, false);
    return names;
  }
  bool LineTypeNumber(const std::string& name, int32_t& number) override {
    return ActiveAddrSpace() && GetLineTypeNum(name, number);
  }
  std::vector<std::string> StyleNames(uint8_t kind) override {
    std::vector<std::string> names;
    TKVAddrSpace* space = ActiveAddrSpace();
    TStyleListObject* lists = space ? SpaceStyleLists(space) : nullptr;
    TStyleStringList* list = lists ? lists->List(kind) : nullptr;
    if (!list) return names;
    for (int32_t i = 0; i < list->Count(); ++i) names.push_back(list->Name(i));
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return AnsiUpperCase(a) < AnsiUpperCase(b);
    });
    return names;
  }
};

LineTypeStyleHooks g_hooks;

}  // namespace

void InstallLineTypeHooks() { SetStyleHooks(&g_hooks); }

void RegisterLineTypeExports() {
  KRVN_REGISTER_EXPORT("GetLoadedLines", &GetLoadedLines,
                       "void GetLoadedLines(std::vector<std::string>* strings, bool sorted, bool withFiles)");
  KRVN_REGISTER_EXPORT("GetLoadedWinLines", &GetLoadedWinLines,
                       "void GetLoadedWinLines(std::vector<std::string>* strings, bool sorted, bool ignored)");
  KRVN_REGISTER_EXPORT("get_lineType_definition", &get_lineType_definition,
                       "void get_lineType_definition(int32_t number, ExportedLineDesc* out)");
  KRVN_REGISTER_EXPORT("get_loaded_lineType_definitions", &get_loaded_lineType_definitions,
                       "void get_loaded_lineType_definitions(ExportedLineDesc* out, int32_t* count)");
  RegisterFillExports();
}

}  // namespace krvn
