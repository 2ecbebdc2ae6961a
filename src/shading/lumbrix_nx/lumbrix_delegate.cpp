// The run is one straight sequence with three ways out before the end: the
// module does not load, an entry point the run calls is missing, or the
// plug-in fails while it runs. Each way out unloads the module and cleans up
// through Finish, so the program's interface comes back and the settings of
// an interrupted run are still taken into the drawing.
//
// Two steps of the older launch have no counterpart here: the library search
// folder (the module is loaded by its full path and finds its own libraries
// through its run path) and the x87 control word (x86-64 computes in SSE
// registers). What they protected, a run that starts and ends with the
// floating-point environment the program expects, is kept by resetting that
// environment to its defaults before and after the run.
#include "shading/lumbrix_nx/lumbrix_delegate.h"

#include <cfenv>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

#include "commands/command_state.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/settings.h"
#include "database/iteration_modes.h"
#include "database/undo_scopes.h"
#include "files/xref_bind.h"
#include "database/symbol_table.h"
#include "database/krvn_host.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/shared_library.h"
#include "shading/lumbrix_nx/drawing_ini.h"
#include "shading/lumbrix_nx/rendering_settings_dialog.h"
#include "shading/lumbrix_parameters.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

TLumbrixNXDelegate* g_delegate = nullptr;
bool g_loaded = false;
// Main INI GENERAL/"EXPOSE_SHADOW_DIAGRAM_INTERFACE", read on the first run
// of the program's session (-1 until then).
int32_t g_shadowDiagram = -1;

void ResetLumbrixState() {
  g_loaded = false;
  g_shadowDiagram = -1;
}
KRVN_GLOBAL_RESET(&ResetLumbrixState);

// What a failed look-up or unload reports, as the older loader's error
// codes: the entry point was not found, the handle was not valid.
constexpr int32_t kErrorProcNotFound = 127;
constexpr int32_t kErrorInvalidHandle = 6;

// The mark of the symbols bound for the run, which DeleteTempSymbols removes.
constexpr uint8_t kTempSymbolMark = 1;

constexpr const char* kMsgBindFailed = "*Unexpected error encountered in LumbrixNX while getting process address*";
constexpr const char* kMsgRunFailed = "Unexpected error encountered in Lumbrix";

using SetText = void (*)(const char*);
using SetInt = void (*)(int32_t);
using SetFlag = void (*)(uint8_t);
using SetParameters = void (*)(lumbrix::ILumbrixNXParameters);
using LaunchFn = int32_t (*)(const KrvnHost*, const char*);
using CloseFn = void (*)();

// A missing entry point the run has to call.
struct MissingEntry : std::exception {
  const char* what() const noexcept override { return kMsgBindFailed; }
};

template <typename F>
F Called(F f) {
  if (!f) throw MissingEntry();
  return f;
}

void ShowRunMessage(const char* text) { platform::ShowMessageDialog(text, platform::kMtError, platform::kMbOK); }

void EnableProgram(bool on) { Shell().EnableProgram(on); }

std::string ActiveDrawingName() { return Shell().ActiveDrawingName(); }

bool ShadowDiagramSwitch() {
  if (g_shadowDiagram < 0) g_shadowDiagram = Read_Ini_Bool("GENERAL", "EXPOSE_SHADOW_DIAGRAM_INTERFACE", false);
  return g_shadowDiagram != 0;
}

}  // namespace

TLumbrixNXDelegate* TLumbrixNXDelegate::Create() {
  if (!g_delegate) g_delegate = new TLumbrixNXDelegate;
  ++g_delegate->references_;
  return g_delegate;
}

void TLumbrixNXDelegate::Release() {
  if (--references_ > 0) return;
  if (log_.is_open()) log_.close();
  g_delegate = nullptr;
  delete this;
}

void TLumbrixNXDelegate::Log(const std::string& line) {
  if (log_.is_open()) log_ << line << "\n" << std::flush;
}

void TLumbrixNXDelegate::LogStepResult(bool ok, int32_t code) {
  if (ok) {
    Log("        : Successful");
    return;
  }
  Log("        : Failed");
  Log("System Error Code: " + std::to_string(code));
}

std::string TLumbrixNXDelegate::DrawingIniPath() {
  const std::string drawing = ActiveDrawingName();
  if (drawing.empty()) return {};
  return platform::ToNativePath(krvn::DrawingIniPath(drawing));
}

void TLumbrixNXDelegate::DeleteDrawingIni() {
  const std::string path = DrawingIniPath();
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove(path, ec);
}

void TLumbrixNXDelegate::Finish() {
  g_loaded = false;
  const std::string ini = DrawingIniPath();
  std::error_code ec;
  if (!ini.empty() && std::filesystem::is_regular_file(ini, ec)) {
    std::string line;
    if (!ReadDrawingIni(ini, &line)) Log(line);
    line.clear();
    if (!ReadCustomLights(ini, &line)) Log(line);
    DeleteDrawingIni();
  }
  std::fesetenv(FE_DFL_ENV);
  EnableProgram(true);
}

bool TLumbrixNXDelegate::Launch(int32_t mode, const std::string& text) {
  if (g_loaded) return false;
  std::fesetenv(FE_DFL_ENV);
  // The plug-in opens files with the system's own calls: every path it is
  // given is a native one.
  const std::string root = platform::ToNativePath(GetPathFolder(INSTALL_DIR, true));
  const std::string folder = platform::ToNativePath(GetPathFolder(PATH_LUMBRIX, true));
  const std::filesystem::path nx = std::filesystem::path(folder) / "NX";

  if (log_.is_open()) log_.close();
  log_.open(std::filesystem::path(folder) / kLumbrixLogFile, std::ios::trunc);
  const std::string rule(55, '#');
  // The title at column 15, padded to the rule's width.
  static constexpr char kTitle[] = "              Lumbrix - LogA                           ";
  static_assert(sizeof kTitle - 1 == 55);
  Log(rule);
  Log(kTitle);
  Log(rule);
  Log("Loading LumbrixNX.dll");

  platform::SharedLibrary library((nx / kLumbrixLibraryFile).c_str());
  if (!library) {
    Finish();
    log_.close();
    return false;
  }
  g_loaded = true;
  EnableProgram(false);

  auto bind = [&](const char* logName, const char* name) {
    Log(std::string("Getting process address of ") + logName);
    platform::SharedLibrary::LastError();
    void* at = library.Symbol(name);
    const bool found = at && platform::SharedLibrary::LastError().empty();
    LogStepResult(found, kErrorProcNotFound);
    return found ? at : nullptr;
  };
  auto fail = [&](const char* message) {
    ShowRunMessage(message);
    library.Close();
    Finish();
    Log(message);
    log_.close();
    return false;
  };

  SetText setSymbolFileName = nullptr;
  SetInt setLaunchMode = nullptr;
  SetParameters setNXParameters = nullptr;
  LaunchFn launch = nullptr;
  CloseFn close = nullptr;
  const std::string ini = platform::ToNativePath(GetKrvnwinIniFileName());
  try {
    Called(reinterpret_cast<SetText>(bind(" setKorvaneRootDir", "setKorvaneRootDir")))(root.c_str());
    Called(reinterpret_cast<SetText>(bind(" setKorvaneINIFilePath", "setKorvaneINIFilePath")))(ini.c_str());
    Called(reinterpret_cast<SetInt>(bind("setKorvaneScaleType", "setKorvaneScaleType")))(SavevarUnitSystem());
    Called(reinterpret_cast<SetInt>(bind("setKorvaneAngleType", "setKorvaneAngleType")))(SavevarAngleType());
    launch = reinterpret_cast<LaunchFn>(bind("launchLumbrixNX", "launchLumbrixNX"));
    close = reinterpret_cast<CloseFn>(bind("closeLumbrixNX", "closeLumbrixNX"));
    Called(reinterpret_cast<SetFlag>(bind("exposeShadowDiagramInterface", "exposeShadowDiagramInterface")))(
        ShadowDiagramSwitch() ? 1 : 0);
    setLaunchMode = reinterpret_cast<SetInt>(bind("setLaunchMode", "setLaunchMode"));
    setSymbolFileName = reinterpret_cast<SetText>(bind("setSymbolFileName", "setSymbolFileName"));
    Called(setSymbolFileName)("");
    setNXParameters = reinterpret_cast<SetParameters>(bind("setNXParameters", "setNXParameters"));
    // The entry points the launch below calls are needed as much as the
    // ones called here: a module without them fails the same way.
    if (launch) {
      Called(setLaunchMode);
      Called(setNXParameters);
    }
  } catch (...) {
    return fail(kMsgBindFailed);
  }

  if (launch) {
    std::string file;
    if (mode == kLumbrixModeSymbol) {
      const std::string symbol = platform::ToNativePath(text);
      setSymbolFileName(symbol.c_str());
      setLaunchMode(kLumbrixModeSymbol);
      file = symbol + ".ksf";
    } else {
      setLaunchMode(mode == kLumbrixModeContext ? kLumbrixModeContext : kLumbrixModeDrawing);
      const std::string drawing = ActiveDrawingName();
      if (!drawing.empty()) file = platform::ToNativePath(drawing);
    }
    if (!parameters_) parameters_ = std::make_unique<TLumbrixNXParameters>();
    const TLumbrixNXParameters& p = RenderingSettingsDialog().GetParameters();
    *parameters_ = p;
    // The kinds the record points at live until the run ends.
    std::vector<uint8_t> kinds;
    setNXParameters(BuildParameters(*parameters_, kinds));

    const bool bindXrefs = parameters_->XRefHandling == 1;
    if (bindXrefs)
      xref_bind_all_symbols(parameters_->SmartEntityExtract2D, parameters_->SmartEntityExtract3D, kTempSymbolMark);
    try {
      std::string line;
      const std::string drawingIni = DrawingIniPath();
      if (!drawingIni.empty() && !WriteDrawingIni(drawingIni, &line)) Log(line);
      launch(TheKrvnHost(), file.c_str());
    } catch (...) {
      if (close) close();
      if (bindXrefs) DeleteTempSymbols(kWalkLayersOn);
      return fail(kMsgRunFailed);
    }
    if (bindXrefs) DeleteTempSymbols(kWalkLayersOn);
  }

  Log("Closing Lumbrix");
  if (close) close();
  const bool freed = library.Close();
  LogStepResult(freed, kErrorInvalidHandle);
  Finish();
  log_.close();
  return true;
}

bool LaunchLumbrixNX(int32_t mode, const std::string& text) {
  const NestedStep step;
  // Requested at every run and never released: the one instance lives as
  // long as the program.
  return TLumbrixNXDelegate::Create()->Launch(mode, text);
}

bool LumbrixNXLoaded() { return g_loaded; }
bool UseOldLumbrix() { return false; }
bool OldLumbrixLoaded() { return false; }

bool SunShadingCommand() {
  if (UseOldLumbrix() || LumbrixNXLoaded()) return false;
  return LaunchLumbrixNX(kLumbrixModeDrawing, std::string());
}

namespace {

// Any state on the command stack but the root and the input states it
// waits in (menus below 20) is a command at work.
bool CommandOnStack() {
  const CommandState& s = MState();
  auto isCommand = [](int32_t menu) { return menu >= 20; };
  if (isCommand(s.cur_menu)) return true;
  int32_t frame = s.mstate_frame;
  for (int32_t i = 0; i < s.mstate_depth && frame >= 0; ++i) {
    MStateHeader h;
    std::memcpy(&h, MStateArena() + frame, sizeof h);
    if (isCommand(h.prev_menu)) return true;
    frame = h.prev_frame;
  }
  return false;
}

}  // namespace

bool SunShadingEndingCommand() {
  // The plug-in takes the highlighted entities (selection set 10) as the
  // ones to shade. A command that is still running keeps its own working
  // highlights there, such as the section's cut line, and the run would
  // show only those: the command ends first, as it does when any other
  // command is chosen, and takes its highlights with it.
  const bool unwound = CommandOnStack();
  if (unwound) {
    int32_t code = 0;
    input_unwind(code);
  }
  SunShadingCommand();
  return unwound;
}

}  // namespace krvn
