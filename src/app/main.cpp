// krvnwin start-up. Until the main window exists the program runs the
// start-up work that is built, reports what it found and exits.
#include <cstdio>
#include <exception>
#include <string>

#include "core/folders.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/program_folder.h"
#include "core/settings.h"
#include "dialogs/undo_history_window.h"
#include "platform/paths.h"
#include "shell/startup_check.h"
#include "text/single/default_fonts.h"

namespace {
// Reports show the folders as the file system names them.
std::string Native(const std::string& programPath) { return krvn::platform::ToNativePath(programPath); }
}  // namespace

int main(int /*argc*/, char** /*argv*/) {
  using namespace krvn;
  // The session starts from the state every reset leaves, as a test case does.
  ResetGlobalState();
  InstallDialogHooks();
  try {
    std::string missing;
    if (!CheckSupportFiles(missing)) {
      std::fprintf(stderr, "krvnwin: %s\n", missing.c_str());
      return 1;
    }
    ReadShellSwitches();
    LoadO2cTextureBasePath();
    if (!LoadStartupData(missing)) {
      std::fprintf(stderr, "krvnwin: %s\n", Native(missing).c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    // A settings file that cannot be written, for instance in a read-only installation.
    std::fprintf(stderr, "krvnwin: %s\n", e.what());
    return 1;
  }
  std::printf("krvnwin %s\n", "15.00");
  std::printf("Program folder:      %s\n", Native(ExeFolder()).c_str());
  std::printf("Main settings file:  %s\n", Native(GetKrvnwinIniFileName()).c_str());
  std::printf("Installation folder: %s\n", Native(GetPathFolder(30, false)).c_str());
  std::printf("Support folder:      %s\n", Native(GetPathFolder(6, false)).c_str());
  std::printf("Messages:            %zu in %s, %zu in %s\n", MainMessageCount(),
              Native(MainMessageFileName()).c_str(), SecondMessageCount(), Native(SecondMessageFileName()).c_str());
  std::printf("Default vector font: %s\n", DefaultFonts.vectorFont.c_str());
  std::printf("The main window is not built yet; start-up ends here.\n");
  return 0;
}
