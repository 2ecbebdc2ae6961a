#include "files/file_states.h"

#include <string>

#include "commands/active_drawing.h"
#include "commands/dialog_commands.h"
#include "commands/state_machine.h"
#include "core/preferences.h"
#include "database/undo_scopes.h"
#include "database/upcalls.h"
#include "files/file_crunch.h"
#include "files/layer_file_states.h"
#include "files/layer_file_commands.h"
#include "files/pak_n_go.h"
#include "files/settings_trailer.h"
#include "files/password_menu.h"
#include "files/xls_object.h"
#include "files/xref_instances.h"
#include "files/xref_place_state.h"

namespace krvn {

namespace {

constexpr int32_t kCmdFileCrunch = 3024;
constexpr int32_t kCmdRegenReferences = 3026;
constexpr int32_t kCmdPack = 3029;
constexpr int32_t kCmdUnpackOnly = 3030;
constexpr int32_t kCmdUnpack = 3031;
constexpr int32_t kCmdPackSettings = 3032;
constexpr const char* kStepRegenReferences = "Refresh XRefs with DL Regen";
constexpr uint16_t kChangedRegenReferences = 144;

// File crunch (after the unused symbol definitions are purged) and
// Pack-and-Go run at once.
int32_t RunFileCommand(DialogCommandRecord& r) {
  const int32_t command = r.command;
  r.command = 0;
  switch (command) {
    case kCmdFileCrunch: ShowFileCrunch(true); break;
    case kCmdPack: PackDrawing(); break;
    case kCmdUnpackOnly: UnpackArchive(true, std::string()); break;
    case kCmdUnpack: UnpackArchive(false, std::string()); break;
    case kCmdPackSettings: ShowPakNGoSettings(); break;
    default: break;
  }
  return kResultDone;
}

int32_t RegenReferences(DialogCommandRecord& r) {
  r.command = 0;
  // The reload and the change mark undo as one step.
  NestedStep step;
  if (Prefs.XRefsAutoRefreshOnRegen) xref_reload_all(true, kStepRegenReferences, false, false);
  SetDrawingChanged(kChangedRegenReferences, false);
  return kResultDone;
}

// The files of layer sets, for the set commands of the layer menu.
class LayerSetFiles : public LayerSetHooks {
 public:
  bool SaveLayerSet(const std::string& fileName, bool allLayers, bool withSheets, bool withViews) override {
    TfFileCrunch engine;
    return engine.SaveLayerSet(fileName, allLayers, withSheets, withViews);
  }
  bool LoadLayerSet(const std::string& fileName) override {
    TfFileCrunch engine;
    return engine.LoadLayerSet(fileName);
  }
  bool ReadSettingsTrailer(const std::string& fileName, int64_t offset) override {
    return krvn::ReadSettingsTrailer(fileName, offset);
  }
};
LayerSetFiles g_layerSetFiles;

void RegisterFileDialogCommands() {
  AddDialogCommands(kCmdFileCrunch, kCmdFileCrunch, {&RunFileCommand});
  AddDialogCommands(kCmdRegenReferences, kCmdRegenReferences, {&RegenReferences});
  AddDialogCommands(kCmdPack, kCmdPackSettings, {&RunFileCommand});
}

}  // namespace

void RegisterFileCommands() {
  // Installed with the commands: the layer menu that uses it is registered
  // with them, in the program and in the tests alike.
  SetLayerSetHooks(&g_layerSetFiles);
  RegisterXrefPlaceStates();
  RegisterPasswordMenu();
  RegisterLayerFileCommands();
  RegisterLayerFileStates();
  RegisterXlsPlaceStates();
  RegisterFileDialogCommands();
}

}  // namespace krvn
