// The layout library delegate.
#include "exchange/dwg/layout_delegate.h"

#include <filesystem>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/settings.h"
#include "database/undo_scopes.h"
#include "exchange/dwg/import_records.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/shared_library.h"
#include "database/upcalls.h"

namespace krvn::dxf {

namespace {

TLayoutDelegate* g_layoutDelegate = nullptr;
bool g_layoutRunning = false;

const std::string kLayoutRule(55, '#');

using LayoutSetText = void (*)(const char*);
using LayoutSetInt = void (*)(int32_t);
using LayoutLaunchFn = void (*)(void*, const char*, double);
using LayoutClose = void (*)();

void LayoutMessage(const std::string& text) {
  platform::ShowMessageDialog(text, platform::kMtError, platform::kMbOK);
}

}  // namespace

bool LayoutRunning() { return g_layoutRunning; }

double& LayoutLastImportScale() {
  static double scale = 1.0;
  return scale;
}

TLayoutDelegate* TLayoutDelegate::Create() {
  if (!g_layoutDelegate) g_layoutDelegate = new TLayoutDelegate;
  ++g_layoutDelegate->references_;
  return g_layoutDelegate;
}

void TLayoutDelegate::Release() {
  if (--references_ > 0) return;
  if (log_.is_open()) log_.close();
  g_layoutDelegate = nullptr;
  delete this;
}

void TLayoutDelegate::Log(const std::string& line) {
  if (log_.is_open()) log_ << line << "\n" << std::flush;
}

void TLayoutDelegate::LogResult(bool ok, const std::string& error) {
  if (ok) {
    Log("        : Successful");
    return;
  }
  // The loader reports a missing name as text, not as a number.
  Log("        : Failed");
  Log("System Error Code: " + error);
}

void TLayoutDelegate::Restore() {
  g_layoutRunning = false;
  // The user interface stays as it was: the launch is modal on this
  // platform, and the search folder and the FPU control word have no
  // counterpart here (the library is loaded by its full name, and x86-64
  // computes in SSE registers).
}

bool TLayoutDelegate::Launch() {
  if (g_layoutRunning) return false;
  const std::string folder = platform::ToNativePath(GetPathFolder(PATH_LAYOUT, false));
  if (log_.is_open()) log_.close();
  log_.open(std::filesystem::path(folder) / kLayoutLogFile, std::ios::trunc);
  Log(kLayoutRule);
  Log("                Layout - LogA                          ");
  Log(kLayoutRule);
  Log("Loading KorvaneLayout.dll");
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    LayoutMessage("Error in setting current DLL directory to Layout. Check if it exist");
    Restore();
    return false;
  }
  platform::SharedLibrary library((std::filesystem::path(folder) / kLayoutLibraryFile).c_str());
  if (!library) {
    LayoutMessage("*Layout DLL failed to load*");
    Restore();
    log_.close();
    return false;
  }
  g_layoutRunning = true;

  auto entry = [&](const char* logName, const char* name) {
    Log(std::string("Getting process address of ") + logName);
    platform::SharedLibrary::LastError();
    void* at = library.Symbol(name);
    const std::string error = platform::SharedLibrary::LastError();
    LogResult(at && error.empty(), error);
    return at;
  };
  const auto launch = reinterpret_cast<LayoutLaunchFn>(entry("launchKorvaneLayout", "launchKorvaneLayout"));
  const auto close = reinterpret_cast<LayoutClose>(entry("closeKorvaneLayout", "closeKorvaneLayout"));
  const auto setRoot = reinterpret_cast<LayoutSetText>(entry(" setKorvaneRootDir", "setKorvaneRootDir"));
  const auto setIni = reinterpret_cast<LayoutSetText>(entry(" setKorvaneINIFilePath", "setKorvaneINIFilePath"));
  const auto setScale = reinterpret_cast<LayoutSetInt>(entry("setKorvaneScaleType", "setKorvaneScaleType"));
  const auto setAngle = reinterpret_cast<LayoutSetInt>(entry("setKorvaneAngleType", "setKorvaneAngleType"));
  // An entry point that was not found is never called.
  const std::string root = GetPathFolder(INSTALL_DIR, false);
  const std::string ini = GetKrvnwinIniFileName();
  if (setRoot) setRoot(root.c_str());
  if (setIni) setIni(ini.c_str());
  if (setScale) setScale(SavevarUnitSystem());
  if (setAngle) setAngle(SavevarAngleType());

  auto fail = [&](const std::string& text) {
    LayoutMessage(text);
    library.Close();
    Restore();
    Log(text);
    log_.close();
    return false;
  };
  if (CountImportedDwg() == 0) return fail("No imported DWG file(s) found. Please import a DWG file to use Layout.");
  // Without its launch the library cannot do its work: the launch fails,
  // and the library is still closed.
  if (!launch) {
    if (close) close();
    return fail("Unexpected error encountered in Layout");
  }
  const std::string drawing = Shell().ActiveDrawingName();
  launch(nullptr, drawing.c_str(), LayoutLastImportScale());
  Log("Closing Layout");
  if (close) close();
  const bool freed = library.Close();
  LogResult(freed, freed ? std::string() : platform::SharedLibrary::LastError());
  Restore();
  log_.close();
  return true;
}

bool LayoutLaunch() {
  const NestedStep step;
  TLayoutDelegate* delegate = TLayoutDelegate::Create();
  const bool ok = delegate->Launch();
  delegate->Release();
  return ok;
}

}  // namespace krvn::dxf
