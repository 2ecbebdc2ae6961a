// The global key handler, menu 6000: one key code executed outside the
// command that received it. A command hands a key it does not handle to
// callGlobalesc; menu items, toolbar buttons and the mouse wheel give such
// codes too. Each code is one row of a table: it acts at once (pans, zoom
// steps, projection switches, settings toggles), pushes a key sequence that
// starts a command of the function-key interface, or enters a sub-state that
// asks for a value or hands over to another menu, and then the interrupted
// command resumes.
#pragma once

#include <cstdint>

#include "commands/function_labels.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "views3d/zoom_window.h"

namespace krvn {

inline constexpr int32_t kMenuGlobalKeys = 6000;

// The state record, zero-filled on entry.
struct GlobalKeyRecord {
  int32_t state;
  int32_t returnState;
  int32_t key;
  double value;
  uint8_t saved312;    // Savevar byte 312 kept by code 534
  point first;
  PointRequest pick;
  ZoomRectArgs extents;  // the drawing's extents handed to menu 511
  ValueRequest forward;
  DisRequest distance;
  int32_t command;     // the record of the main command dispatcher
  LabelSet labels;     // the labels before a sub-state
  uint8_t prompt[256];  // short string: the message line before a sub-state
  point layerZ;        // the current layer's Z base (x) and height (y) being typed
  uint8_t compassWasShown;  // the 3D view menu's compass was up before a set-up
};

int32_t GlobalKeyState(int32_t menu, uint8_t action, void** record, void** args);
void RegisterGlobalKeyState();

// The multi-view windows' codes 6000 to 6040 go to the windows' owner, the
// shell, which hands in its handler with the command states; until then
// they do nothing. The handler answers false for a code it does not take.
using MultiViewKeyHandler = bool (*)(int32_t code);
void SetMultiViewKeyHandler(MultiViewKeyHandler handler);

// The shape family the Create menu's inclined surface and slab items set
// (their tag, 0 to 6) before they start their command.
int32_t ShapeFamilyNumber();
void SetShapeFamilyNumber(int32_t family);

// `KeyPan` for an extended key.
void PanKey(int32_t key);
// Entry i of the scale table about the window centre; ignored outside the
// entries in use or when it is already current.
void ZoomToScaleIndex(int32_t i);
// One wheel notch: +1 in, anything else out, about the anchor point.
void WheelZoom(int32_t direction);
// The largest view scale a zoom may reach.
double MaxViewScale();

// The global-escape level: key sequences and hot-key macros act only below 2.
int32_t GlobalEscapeLevel();
void setgesclvl(int32_t level);

// Key sequences into the key queue, the last one pushed processed first.
void PushKeys1(int32_t a, bool b, int32_t c);
void PushKeys2(int32_t a, int32_t b);
void PushKeys3(int32_t a, int32_t b);
void PushKeys4(int32_t a, int32_t b, bool withB);
void ToggleAltInput();

// A code whose target is a command or window that the program does not have
// yet: it does what a code in no table does, nothing.
void UnbuiltGlobalKey(int32_t key);

// The handler acts on the code: its row is in the table and its command or
// window is in the program.
bool GlobalKeyBuilt(int32_t key);

}  // namespace krvn
