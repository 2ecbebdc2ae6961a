// What the command machine asks of the main window and the drawing window,
// which live above it in the shell. One interface with do-nothing defaults
// that answer as a program without a main window does (nothing closes,
// nothing is refreshed, keys go straight to the machine); the shell installs its implementation at start-up
// and tests install theirs in their fixture. The installer keeps ownership;
// nullptr puts the do-nothing one back, and the global reset does too.
#pragma once

#include <cstdint>

namespace krvn {

class CommandShellServices {
 public:
  virtual ~CommandShellServices() = default;

  // The outside sun-shading library is loaded: input is then ignored.
  virtual bool SunShadingLoaded() { return false; }
  // Refreshes the multi-view flag before an event is delivered.
  virtual void MultiviewCheck() {}
  // Begins (true) and ends (false) an update of the function-key window, so
  // that it does not repaint while states change labels.
  virtual void MenuWindowUpdate(bool /*begin*/) {}
  // The root state ended: the main window's close query and close handler
  // run; true when they agree and the program ends.
  virtual bool CloseMainWindow() { return false; }
  // The main window's close handler alone; true when it frees the window
  // (the program then ends through Terminate).
  virtual bool MainFormClose() { return false; }
  virtual void Terminate() {}
  // Delivers a key or command code as a key press does: through input_cmd,
  // then further queued keys while the current menu waits for keys (2 or
  // 3). Without a main window this default does just that.
  virtual void DispatchKey(int32_t code);
  // The window parts that follow every armed request: the undo and redo
  // items, the clipboard menu, the plot stamp, the label-file editor.
  virtual void InputRefresh() {}
};

CommandShellServices& CommandShell();
CommandShellServices* SetCommandShellServices(CommandShellServices* services);

}  // namespace krvn
