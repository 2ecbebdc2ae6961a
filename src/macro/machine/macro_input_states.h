// The macro input states: a macro never waits inside the machine. An
// opcode that needs an answer ends the step with a menu number of 2001 to
// 2050; the state of that number takes its operands from the macro stack,
// asks through the program's ordinary input request, writes the answer into
// the image, pushes what the macro expects and hands control back to the
// macro. A cancel writes nothing; the command loop then unwinds the macro.
#pragma once

#include <cstdint>

#include "commands/function_labels.h"
#include "commands/layer_preview.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/iteration_modes.h"
#include "database/symbol_table.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/legacy_records.h"

namespace krvn {

// The state record every macro input state shares, zero-filled on entry.
struct MacroInputRecord {
  int32_t running;       // 1 while the answer is awaited
  int32_t addr[4];       // image addresses popped on entry
  EvmStringArg str;      // a string operand
  int16_t number;        // an integer operand (a level, a kind, a length)
  uint8_t flag;          // a boolean operand
  int32_t ivalue;        // the value offered and answered
  double rvalue;
  int32_t key;
  uint8_t text[256];     // short string
  ModeRecord mode;       // the selection's mode and fence
  point fence[kLegacyModePoints];
  int32_t position;      // the layer list's position offered
  int32_t modeCell;
  lgl_addr entity;       // a drawing address operand
  uint8_t flag2;
  uint8_t restart;       // the point list's character: not 0 starts a new list
  int16_t number2;
  EvmStringArg str2;     // further string operands
  EvmStringArg str3;
  EvmStringArg str4;
  char name[256];        // file name, folder and full path (short strings)
  char folder[256];
  char fullPath[256];
  SymRec sym;
  uint8_t chars[2];      // a polyline's two switch characters
  uint8_t filled;
  uint8_t inputMode;
  lgl_addr vertices[2];  // a polyline's first and last vertex
  point base;            // a symbol's base point
  int32_t cuts[10];      // further image addresses: the wall cut-out's ten, the arc's three reals
  point cut[5];          // the wall cut-out's P1, P2, P3, R1 and R2
  uint8_t cutBusy;       // the engine's own byte
  uint8_t cutFlag;       // the macro's boolean, as the request leaves it
  uint8_t savedOption;   // the drawing's cut-out option byte at entry
  uint8_t optionSaved;
  union {
    Sub409Request symMake;
    WallCutRequest wallCut;
    CircleRequest circle;
    ShowLayerFileRequest layerView;
    uint8_t zoom[48];    // the window zoom's two corners
    PlineRequest pline;
    Sym411Request symLoad;
    LayerFileRequest layerFile;
    SymReloadRequest symReload;
    Fence1058Request points;
    View3dRequest view3d;
    Hide1034Request hide;
    Sub1074Request shade;
    FileNameSpecRequest file;
    SelEntsRec sel;
    SelEntsMsgRec selMsg;
    LayerRequest layerReq;
    PointRequest pick;
    IntRequest intReq;
    RealRequest realReq;
    DisRequest disReq;
    FieldRequest field;
    FieldDisRequest fieldDis;
    ClrRequest clr;
    EscapeRequest esc;
    ValueRequest value;
    AnswerRequest answer;
  };
  uint8_t labelsSaved;
  LabelSet labels;
};

// The state procedure of every macro input state built here.
int32_t MacroInputState(int32_t menu, uint8_t action, void** record, void** args);
// Binds MacroInputState to the numbers it answers.
void RegisterMacroInputStates();
// The numbers bound.
bool MacroInputStateBuilt(int32_t menu);

}  // namespace krvn
