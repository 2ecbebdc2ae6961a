// What the symbol browser and the template window tell the symbol commands
// (and the menu entry that places the browser's symbol). Until either
// exists the defaults answer as a program without them.
#pragma once

#include <cstdint>
#include <string>

#include "core/point.h"

namespace krvn {

// A cell of the template window in window pixels.
struct CellRect {
  double left, top, right, bottom;
};

// What the symbol browser and the template window tell the symbol
// commands. The defaults answer as a program without either.
class SymbolPickSources {
 public:
  virtual ~SymbolPickSources() = default;
  // The browser drives the commands (its preview context).
  virtual bool PreviewContext() { return false; }
  // The browser's current symbol name.
  virtual std::string CurSymbolName() { return {}; }
  // The browser's placing button (1 left, 2 middle) and the template
  // window's pick mode; 0 none.
  virtual int32_t BrowserPlaceButton() { return 0; }
  // The template window's: 1 while the cursor is in the shown template.
  virtual int32_t TemplatePickMode();
  // The template cell at a drawing point and its symbol; -1 none. The
  // template window's cell and entry unless the browser answers.
  virtual int32_t TemplateSymbolAt(point at, std::string& name);
  // The cell's window rectangle; false for none.
  virtual bool TemplateCellRect(int32_t /*cell*/, CellRect& /*r*/) { return false; }
  // The browser has a symbol waiting for a click in the drawing.
  virtual bool SymbolWaiting() { return false; }
  // A symbol browser exists; where its last placing click fell (in its own
  // view) and whether that preview was isometric.
  virtual bool BrowserOpen() { return false; }
  virtual point BrowserDropPoint() { return point{0, 0, 0}; }
  virtual bool BrowserIsometric() { return false; }
  // Inference with dynamic snap or its hints on in the drawing window, and
  // Shift held now.
  virtual bool InferenceSnapOn();
  virtual bool ShiftHeld();
};

SymbolPickSources& PickSources();
// The installer keeps ownership; nullptr puts the defaults back.
SymbolPickSources* SetSymbolPickSources(SymbolPickSources* sources);

// The browser's current symbol name (empty without a browser).
std::string CurSymbolName();

}  // namespace krvn
