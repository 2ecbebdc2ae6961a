#include "o2c/materials/material_services.h"

#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/export_registry.h"
#include "database/upcalls.h"
#include "o2c/materials/material_cleanup.h"
#include "o2c/materials/material_files.h"
#include "database/material_table.h"

namespace krvn {

namespace {

class TableHooks : public MaterialHooks {
 public:
  std::vector<std::string> LoadedMaterials() override {
    if (matList(ActiveAddrSpace()).empty()) return {};
    return GetLoadedMaterials(false, true);
  }
  bool MaterialName(TKVAddrSpace* space, int32_t n, std::string& name) override {
    MaterialRec m;
    if (n == 0 || !matFindNum(space, n, m)) return false;
    name = krvn::MatName(m);
    return true;
  }
  bool Remap(TKVAddrSpace* source, TKVAddrSpace* target, int16_t& number) override {
    matRemap(source, target, number, false);
    return true;
  }
  int32_t FindName(TKVAddrSpace* space, const std::string& name) override {
    MaterialRec m;
    return matFindName(space, name, m) ? m.number : 0;
  }
  void LoadDrawingMaterialFile() override { MatLoadFile(true, false, std::string()); }
  void ConvertOldEntities(lgl_addr first, TKVAddrSpace* space) override { matConvertEntities(first, space); }
};
TableHooks g_tableHooks;

void ExportMaterialFirst(lgl_addr& addr) {
  TKVAddrSpace* space = ActiveAddrSpace();
  addr = space && !isnil(space->materialFirst) ? space->materialFirst : NilAddr();
}
bool ExportMaterialGet(lgl_addr addr, MaterialRec& m) {
  lgl_addr next;
  return matRead(ActiveAddrSpace(), addr, next, m);
}
void ExportLoadedMaterials(std::vector<std::string>* list, bool sorted, bool /*reserved*/, bool withNone) {
  if (list) *list = GetLoadedMaterials(sorted, withNone);
}

}  // namespace

void InstallMaterialTable() {
  SetMaterialHooks(&g_tableHooks);
  KRVN_REGISTER_EXPORT("material_first", &ExportMaterialFirst, "void material_first(lgl_addr& addr)");
  KRVN_REGISTER_EXPORT("material_get", &ExportMaterialGet, "bool material_get(lgl_addr addr, MaterialRec& m)");
  KRVN_REGISTER_EXPORT("GetLoadedMaterials", &ExportLoadedMaterials,
                       "void GetLoadedMaterials(std::vector<std::string>* list, bool sorted, bool reserved, bool none)");
}

}  // namespace krvn
