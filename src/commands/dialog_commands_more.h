// The dialog commands of menu 3003 that take more than one step: values
// asked and checked before they are stored, images and symbols placed by
// name, the drawing's Save and Save As, the menus entered with a file name,
// and a layer file loaded into a layer. Each runs inside the frame of menu
// 3003: its step sets up a request and returns it, and its continuation
// runs when the request comes back. The subsystems' own commands keep what
// they share with these here too (the entity, the key read during a
// placement, the requests of values and symbols).
#pragma once

#include <cstdint>

#include "commands/image_rect_request.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "database/entity_record.h"
#include "database/symbol_table.h"

namespace krvn {

struct DialogCommandRecord;

// The record fields these commands use besides the shared ones.
struct DialogCommandMore {
  EntRecord ent;          // the entity read or created
  uint8_t margins;        // 3010 to 3013: the entity has its knock-out margins
  int32_t keyMemory;      // the key read during a placement (3016)
  int32_t resumeCommand;  // the command that resumes after it
  ValueRequest escape;
  int32_t intValue;       // the value of integer requests
  IntRequest intReq;
  RealRequest realReq;
  DisRequest disReq;
  lgl_addr layer;         // 5020 to 5023
  uint8_t layerFlag;
  LayerFileRequest layerFile;
  ImageRectRequest image;
  SymRec symbol;          // 5004: the symbol placed
  SymPlaceRequest place;
  uint8_t textIn[268];    // 144: the request of menu 599
};

// The step of the record's command: the state's result.
int32_t MoreDialogStep(DialogCommandRecord& r);
// The continuation (action 2): the command that runs next, 0 when done.
int32_t MoreDialogContinue(DialogCommandRecord& r);

// The key that resumes a placement after another key was handled there:
// the key is handled, then the command that was placing runs again.
inline constexpr int32_t kCmdPlaceKey = 3016;

// Message numbers these commands write.
inline constexpr int32_t kMsgMarginZero = 5696;
inline constexpr int32_t kMsgLayerFileOld = 1886;
inline constexpr int32_t kMsgLayerFileWork = 1897;
inline constexpr int32_t kMsgLayerFileEmptySet = 1398;

}  // namespace krvn
