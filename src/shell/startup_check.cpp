#include "shell/startup_check.h"

#include <string>
#include <utility>

#include "core/folders.h"
#include "core/message_files.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/entity_filter.h"
#include "processing3d/tessellation/poly_info_mesh.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "plotting/setup/pen_table.h"
#include "fonts/font_cache.h"
#include "fonts/default_fonts.h"

namespace krvn {

namespace {
constexpr int32_t kProgramDefaultsFolder = 12;
constexpr int32_t kPalettesFolder = 69;
constexpr int32_t kMessagesFolder = 71;
constexpr int32_t kMsgPaletteFile = 2619;
constexpr int32_t kMsgIniDamaged = 14205;
constexpr int32_t kMsgIniDamagedLine = 14206;
constexpr int32_t kMsgIniDamagedKept = 14207;
constexpr int32_t kMsgPenTableBuiltInPens = 14210;
}  // namespace

bool CheckSupportFiles(std::string& missing) {
  missing.clear();
  // Before anything reads the settings: a damaged file would lead the
  // folders astray, and the first setting written would keep its damage.
  std::string aside;
  size_t damagedLine = 0;
  const bool setAside = SetDamagedMainIniAside(aside, damagedLine);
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
  if (setAside)
    platform::ShowMessageDialog(msg_get(kMsgIniDamaged) + ini + msg_get(kMsgIniDamagedLine) +
                                    std::to_string(damagedLine) + msg_get(kMsgIniDamagedKept) + aside,
                                platform::kMtWarning, platform::kMbOK);
  // Support files named by messages: the menu caption file and the two
  // label files in the messages folder, the value lists in the program
  // defaults.
  static constexpr std::pair<int32_t, int32_t> kSupportFiles[] = {
      {kMessagesFolder, 2617}, {kProgramDefaultsFolder, 526}, {kProgramDefaultsFolder, 804},
      {kProgramDefaultsFolder, 805}, {kProgramDefaultsFolder, 865}, {kMessagesFolder, 530},
      {kMessagesFolder, 88}};
  for (const auto& [folder, message] : kSupportFiles) {
    const std::string name = GetPathFolder(folder, false) + msg_get(message);
    if (!platform::FileExists(name)) {
      missing = name + " does not exist.";
      return false;
    }
  }
  std::string palette = TrimBlanks(Read_Ini_String("PaletteFile", "RGBFile"));
  if (palette.empty()) palette = msg_get(kMsgPaletteFile);
  const std::string paletteName = GetPathFolder(kPalettesFolder, false) + palette;
  if (!platform::FileExists(paletteName)) {
    missing = paletteName + " does not exist.";
    return false;
  }
  for (int kind = 1; kind >= 0; --kind) ReadClipFlag(kind);
  ReadClipFlag(2);
  // A damaged default pen table is the user's pens and stays as it is; the
  // plots would use the built-in pens without the user knowing before the
  // first print.
  if (const std::string fault = DefaultPenTableFault(); !fault.empty())
    platform::ShowMessageDialog(fault + msg_get(kMsgPenTableBuiltInPens), platform::kMtWarning, platform::kMbOK);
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
  ReadMeshSettings();
  SetFilterEnabled(Prefs.UseGlobalMask);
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
