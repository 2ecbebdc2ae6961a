#include "shell/exchange_builtins.h"

#include <cstdint>
#include <string>
#include <utility>

#include "exchange/mesh/stl_file.h"
#include "exchange/mesh/vrml_export.h"
#include "exchange/sketchup/skp_import_bridge.h"
#include "o2c/export/object_import.h"
#include "o2c/export/scene_export_run.h"
#include "shading/glshade/raytrace_export.h"
#include "files/exchange_services.h"

namespace krvn {

void InstallExchangeBuiltins() {
  ExchangeBuiltins builtins;
  builtins.exportRayTrace = [](const std::string& fileName) { return RayTraceExportFile(fileName); };
  builtins.exportStl = [](const std::string& fileName) { return StlExportFile(fileName); };
  builtins.exportVrml = [] { VrmlExportCommand(); };
  builtins.importSymbolFile = [](const std::string& fileName, SymRec& symbol) {
    return StlImportCommand(fileName, symbol);
  };
  builtins.importObjectSymbol = [](const std::string& fileName, SymRec& symbol) {
    SkpImportSettings settings;
    SkpImportOptions(kSkpModeViewer, settings);
    bool scratch = false;
    return ImportO2cSymbol(fileName, settings, symbol, scratch);
  };
  builtins.exportObjectViewer = [](int32_t tag) { ExportObjectViewerScene(tag); };
  builtins.writeObjectViewerScene = [](const std::string& fileName) { return WriteObjectViewerSceneFile(fileName); };
  SetExchangeBuiltins(std::move(builtins));
}

}  // namespace krvn
