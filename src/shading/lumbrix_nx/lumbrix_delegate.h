// The program's side of the sun-shading plug-in: one run loads the module
// from the plug-in folder, hands it the program's folder, main INI file,
// units, launch mode and rendering parameters, writes the drawing's stored
// sun-shading settings beside the drawing, runs the plug-in's window to its
// end, takes the settings back and unloads the module. Every step of a run
// goes to the run log "NX/Lumbrix_LogA.log" of the plug-in folder.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "shading/lumbrix_nx/rendering_parameters.h"

namespace krvn {

// The module's file in the plug-in folder's "NX".
inline constexpr const char* kLumbrixLibraryFile = "lumbrixnx.so";
inline constexpr const char* kLumbrixLogFile = "NX/Lumbrix_LogA.log";

// The launch modes: the drawing, a symbol file, the entity context menu.
inline constexpr int32_t kLumbrixModeDrawing = 0;
inline constexpr int32_t kLumbrixModeSymbol = 1;
inline constexpr int32_t kLumbrixModeContext = 2;

class TLumbrixNXDelegate {
 public:
  // The one instance, made on first use; every request is counted.
  static TLumbrixNXDelegate* Create();
  // Frees the parameters and closes the log when the last request goes.
  void Release();

  bool Launch(int32_t mode, const std::string& text);
  void Finish();
  void LogStepResult(bool ok, int32_t code);

  // The active drawing's per-drawing settings file ("" without a drawing).
  static std::string DrawingIniPath();
  static void DeleteDrawingIni();

 private:
  TLumbrixNXDelegate() = default;
  void Log(const std::string& line);

  std::ofstream log_;
  std::unique_ptr<TLumbrixNXParameters> parameters_;
  int32_t references_ = 0;
};

// One run of the plug-in inside one nested undo step of the active drawing.
bool LaunchLumbrixNX(int32_t mode, const std::string& text);
// True from the module's load to the run's clean-up: the drawing window
// then neither waits for nor delivers drawing input.
bool LumbrixNXLoaded();
// The older sun-shading library has no form here: never chosen, never loaded.
bool UseOldLumbrix();
bool OldLumbrixLoaded();

// The sun-shading command of the main menu, of the navigation key and of
// the dialog command: a run on the drawing unless one is loaded already.
bool SunShadingCommand();
// The sun-shading command as a user starts it (the View menu, the toolbar's
// navigation key, the dialog command): a command still running ends first,
// its states unwound to the root. True when the stack was unwound, so that
// a state calling it knows its own frame is gone.
bool SunShadingEndingCommand();

}  // namespace krvn
