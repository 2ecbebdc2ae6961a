#include "o2c/o2c_states.h"

#include "o2c/export/object_import_command.h"
#include "o2c/export/scene_export_run.h"
#include "o2c/export/texture_origin_command.h"
#include "o2c/materials/material_commands.h"
#include "o2c/materials/material_pick.h"

namespace krvn {

void RegisterO2cCommands() {
  RegisterTextureOriginState();
  RegisterObjectImportState();
  RegisterMaterialPickState();
  RegisterMaterialDialogCommands();
  RegisterViewerDialogCommands();
}

}  // namespace krvn
