// The Layers menu's layer-file commands: save a layer to a layer file (menu
// 528: the layer, the file, a question before an existing file is
// overwritten) and load a layer file into the current layer or a new one
// (menu 529), each reporting what the writer or loader answered.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"

namespace krvn {

inline constexpr int32_t kMenuSaveLayer = 528;
inline constexpr int32_t kMenuLoadLayer = 529;

struct LayerFileCommandRecord {
  int32_t state;
  int32_t position;
  int32_t mode;
  lgl_addr layer;
  uint8_t replace;
  LayerRequest layerRequest;
  EscapeRequest escape;
  AnswerRequest answer;
  FileNameRequest file;
  SymReloadRequest write;
  LayerFileRequest load;
  uint8_t name[256];      // short string: the name as given
  uint8_t fullPath[256];  // short string
};
static_assert(std::is_trivially_copyable_v<LayerFileCommandRecord>);

int32_t SaveLayerCommand(int32_t menu, uint8_t action, void** record, void** args);
int32_t LoadLayerCommand(int32_t menu, uint8_t action, void** record, void** args);
void RegisterLayerFileCommands();

}  // namespace krvn
