#include "shell/startup_check.h"

#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "platform/paths.h"
#include "text/fonts/font_cache.h"
#include "text/single/default_fonts.h"

namespace krvn {

bool CheckSupportFiles(std::string& missing) {
  missing.clear();
  const std::string ini = GetKrvnwinIniFileName();
  if (!platform::FileExists(ini)) {
    missing = ini + " does not exist.";
    return false;
  }
  StartupFolders();
  for (const std::string& name : {MainMessageFileName(), SecondMessageFileName()}) {
    if (!platform::FileExists(name)) {
      missing = name + " does not exist.";
      return false;
    }
  }
  std::string failed;
  if (const int rc = msg_load(&failed); rc != 0) {
    // Present but unreadable: name it the same way, the user's remedy is the same.
    missing = failed + " does not exist.";
    return false;
  }
  for (int kind = 1; kind >= 0; --kind) ReadClipFlag(kind);
  ReadClipFlag(2);
  return true;
}

void ReadShellSwitches() {
  SetLoggingLevel(Read_Ini_Integer("General", "Logging", 1));
  SetMsgDebugNumbers(Read_Debug_Bool("ShowMessageNumbers", false));
  SetLogOpeningXRefs(Read_Debug_Bool("Log Opening XRefs", false));
}

bool LoadStartupData(std::string& missing) {
  missing.clear();
  ReadStartupPreferences();
  LoadRgbPushSettings();
  PaletteInit(Palette);
  if (!LoadDefaultFont()) {
    const std::string name = DefaultFonts.vectorFont.empty() ? std::string("RomanS") : DefaultFonts.vectorFont;
    missing = FontsFolder() + name + msg_get(4790) + " does not exist.";
    return false;
  }
  return true;
}

}  // namespace krvn
