#include "shell/shell_open.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>

#include "core/file_names.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "files/drawing_names.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "shell/about_box.h"
#include "shell/drawform.h"
#include "shell/main_window.h"

namespace krvn {

namespace {

constexpr const char* kMajorVersion = "21";

std::string ReplaceVersionMarks(std::string text) {
  for (size_t at = text.find("??"); at != std::string::npos; at = text.find("??", at + 2))
    text.replace(at, 2, kMajorVersion);
  return text;
}

// ---- the Help menu ----

void AskForReader(int32_t m1, int32_t m2, int32_t m3) {
  if (platform::ShowMessageDialog(msg_get(m1) + msg_get(m2) + msg_get(m3), platform::kMtWarning,
                                  platform::kMbOK | platform::kMbCancel) == platform::kMrOk)
    ShellOpenFile(kPdfReaderPage, false, false, false);
}

void WhatsNew(QAction*) {
  const std::string file = WhatsNewFile();
  if (platform::FileExists(file) && !ShellOpenFile(file, false, false, true))
    AskForReader(kMsgWhatsNewNoReader1, kMsgWhatsNewNoReader2, kMsgWhatsNewNoReader3);
}

void RevisionHistory(QAction*) {
  const std::string file = RevisionHistoryFile();
  if (platform::FileExists(file)) ShellOpenFile(file, false, false, true);
}

void CheckForUpdate(QAction*) {
  const TKVIniFile update(GetPathFolder(INSTALL_DIR, false) + "update.ini");
  const std::string address = TrimBlanks(update.ReadString("Update Information", "URL", ""));
  if (address.empty()) {
    platform::ShowMessageDialog(msg_get(kMsgNoUpdateAddress), platform::kMtInformation, platform::kMbOK);
    return;
  }
  std::vector<std::string> drawings;
  for (TDrawform* w : DrawingWindows()) drawings.push_back(w->Caption());
  CurrentDesktopLauncher().checkUpdate(address, drawings);
}

void Forum(QAction*) {
  const std::string address = TrimBlanks(msg_get(kMsgForumAddress));
  if (!address.empty()) CurrentDesktopLauncher().open(address);
}

bool NameIs(const std::string& name, const char* drawingName, const char* suffix) {
  if (name == drawingName) return true;
  for (const char* prefix : {"mStartUp", "mShader"})
    if (name == std::string(prefix) + suffix) return true;
  return false;
}

}  // namespace

std::string HelpManualFile() { return GetPathFolder(PATH_HELP, false) + ReplaceVersionMarks(msg_get(kMsgHelpManual)); }
std::string WhatsNewFile() { return GetPathFolder(PATH_HELP, false) + ReplaceVersionMarks(msg_get(kMsgWhatsNew)); }
std::string RevisionHistoryFile() { return GetPathFolder(INSTALL_DIR, false) + msg_get(kMsgRevisionHistory); }

void OpenHelpDocument(QAction* item) {
  const std::string file =
      MenuTag(item) == 1 ? HelpManualFile() : platform::QStringToCp1252(item->property("hint").toString());
  if (platform::FileExists(file)) {
    if (!ShellOpenFile(file, false, false, true)) AskForReader(kMsgNoReader1, kMsgNoReader2, kMsgNoReader3);
    return;
  }
  platform::ShowMessageDialog(msg_get(kMsgHelpMissing1) + "\n\n" + msg_get(kMsgHelpMissing2) + "\n" +
                                  msg_get(kMsgHelpMissing3) + "\n" + msg_get(kMsgHelpMissing4),
                              platform::kMtWarning, platform::kMbOK);
}

MenuHandler HelpCommandHandler(TfTalvex* /*owner*/, const std::string& name) {
  if (NameIs(name, "mHelpKorvane", "HelpKorvane")) return &OpenHelpDocument;
  if (NameIs(name, "mWhatsNew1", "WhatsNew")) return &WhatsNew;
  if (NameIs(name, "mRevHist1", "RevHist")) return &RevisionHistory;
  if (name == "mUpdate" || name == "mStartUpUpdate") return &CheckForUpdate;
  if (NameIs(name, "mKorvaneForumMain", "KorvaneForum")) return &Forum;
  return nullptr;
}

}  // namespace krvn
