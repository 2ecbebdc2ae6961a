#include "files/layer_file_states.h"

#include <string>
#include <vector>

#include "commands/command_state.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/short_strings.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "files/layer_file_load.h"
#include "files/xref_instances.h"
#include "files/xref_spaces.h"
#include "layers_symbols/layer_files.h"

namespace krvn {

bool XrefNamesActiveDrawing(const EntRecord& e) {
  TKVAddrSpace* active = ActiveAddrSpace();
  std::string name;
  if (!active || active->fileName.empty() || !xref_refname(e, name)) return false;
  if (!xref_findfile(name, 255)) return false;
  return AnsiUpperCase(name) == AnsiUpperCase(active->fileName);
}

int32_t SaveLayerFileState(int32_t /*menu*/, uint8_t action, void** /*record*/, void** args) {
  if (action == kActionSize) {
    MState().local_size = 4;
    return kResultDone;
  }
  if (action != kActionEnter || !args || !*args) return kResultDone;
  auto* r = static_cast<SymReloadRequest*>(*args);
  const lgl_addr layer = r->layer;
  r->result = WriteLayerFile(layer, r->name.str(), &XrefNamesActiveDrawing);
  return kResultDone;
}

int32_t LoadLayerFileState(int32_t /*menu*/, uint8_t action, void** /*record*/, void** args) {
  if (action == kActionSize) {
    MState().local_size = 4;
    return kResultDone;
  }
  if (action != kActionEnter || !args || !*args) return kResultDone;
  auto* r = static_cast<LayerFileRequest*>(*args);
  const std::vector<std::string> names = LayerNameListUpper();
  const std::string file = r->name.str();
  const lgl_addr target = r->layer;
  // A paged file whose head does not hold together is refused before the
  // loader touches the drawing; older files go to the loader, which says
  // what it can do with them.
  LayerFileHead head;
  const bool sound = ReadLayerFileHead(file, head);
  if (!sound && head.version >= kLayerFilePagedVersion) {
    r->result = kLayerFileNoVersion;
    return kResultDone;
  }
  int32_t code = 0;
  LoadLayerFile(file, target, r->flag1 != 0, code, false);
  r->result = code;
  if (code != 0) return kResultDone;
  // The loaded layer takes the file's name, made unique unless it was
  // loaded into the current layer.
  std::string name = sound ? head.fullName : GetLayerNameAt(target, true);
  if (name.empty()) name = GetLayerNameAt(target, true);
  if (!eq_lgl_addr(target, SavevarCurrentLayer())) name = MakeLayerNameUnique(name, names);
  SetFullLayerNameAt(target, true, name, true);
  return kResultDone;
}

void RegisterLayerFileStates() {
  RegisterStateProc(kMenuLoadLayerFile, &LoadLayerFileState);
  RegisterStateProc(kMenuSaveLayerFile, &SaveLayerFileState);
}

}  // namespace krvn
