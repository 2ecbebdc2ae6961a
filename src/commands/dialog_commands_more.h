// The dialog commands of menu 3003 that take more than one step or reach
// into a window of their own: values asked and checked before they are
// stored, plain text placed from a text file, the drawing-information
// dialog, the drawing's Save and Save As, the menus entered with a file
// name, and a layer file loaded into a layer. Each runs inside the frame
// of menu 3003: its step sets up a request and returns it, and its
// continuation runs when the request comes back.
#pragma once

#include <cstdint>

#include "commands/dialog_commands_pdf.h"
#include "commands/fill_menus_image.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "database/entity_record.h"
#include "database/symbol_table.h"
#include "text/dimensions/dim_commands.h"

namespace krvn {

struct DialogCommandRecord;

// The record fields these commands use besides the shared ones.
struct DialogCommandMore {
  EntRecord ent;          // the entity read or created
  int32_t undoToken;      // of the nested transaction of 5012
  uint8_t undoOpen;       // that transaction is open
  uint8_t margins;        // 3010 to 3013: the entity has its knock-out margins
  uint8_t keptFrameOn;    // the text object's boundary flag before its drag
  uint8_t dragging;       // the object drag of 5012 runs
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
  // 3014: the dimension settings kept while menu 316 runs, the dimension's
  // three defining points and the request of menu 316.
  uint8_t keptAssociative;
  int32_t keptSetting88;
  point dimPoints[3];
  DimLinePosRequest linePos;
  uint8_t textIn[268];    // 144: the request of menu 599
  PdfInsertRecord pdf;    // 3039 to 3048 (dialog_commands_pdf.cpp)
};

// The step of the record's command: the state's result.
int32_t MoreDialogStep(DialogCommandRecord& r);
// The continuation (action 2): the command that runs next, 0 when done.
int32_t MoreDialogContinue(DialogCommandRecord& r);
// The command is cancelled (action 1): what it holds open is closed.
void MoreDialogCancel(DialogCommandRecord& r);

// Message numbers these commands write.
inline constexpr int32_t kMsgMarginZero = 5696;
inline constexpr int32_t kPromptDimTextPlace = 5722;
inline constexpr int32_t kMsgLayerFileOld = 1886;
inline constexpr int32_t kMsgLayerFileWork = 1897;
inline constexpr int32_t kMsgLayerFileEmptySet = 1398;

}  // namespace krvn
