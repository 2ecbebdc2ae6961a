// The Help menu's handlers and its documents, opened through the desktop's
// launcher (controls/desktop_open.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controls/desktop_open.h"
#include "shell/menu_items.h"

namespace krvn {

class TfTalvex;

// The Help menu's document, update and forum items of every menu mode;
// nullptr for any other name.
MenuHandler HelpCommandHandler(TfTalvex* owner, const std::string& name);

// A Help menu document item: the help manual for tag 1, else the document
// its hint names; a missing document is reported by message.
void OpenHelpDocument(QAction* item);

// The help manual, the what's-new document and the revision history.
std::string HelpManualFile();
std::string WhatsNewFile();
std::string RevisionHistoryFile();
// The page that offers a PDF reader when no program shows a help document.
inline constexpr const char* kPdfReaderPage = "https://pdfreaders.org/";

// Message numbers.
inline constexpr int32_t kMsgHelpManual = 5033;
inline constexpr int32_t kMsgWhatsNew = 5035;
inline constexpr int32_t kMsgRevisionHistory = 5250;
inline constexpr int32_t kMsgForumAddress = 4829;
inline constexpr int32_t kMsgNoReader1 = 4341;
inline constexpr int32_t kMsgNoReader2 = 4342;
inline constexpr int32_t kMsgNoReader3 = 4343;
inline constexpr int32_t kMsgWhatsNewNoReader1 = 4362;
inline constexpr int32_t kMsgWhatsNewNoReader2 = 4363;
inline constexpr int32_t kMsgWhatsNewNoReader3 = 4364;
inline constexpr int32_t kMsgHelpMissing1 = 2683;
inline constexpr int32_t kMsgHelpMissing2 = 2684;
inline constexpr int32_t kMsgHelpMissing3 = 2685;
inline constexpr int32_t kMsgHelpMissing4 = 2686;
inline constexpr int32_t kMsgNoUpdateAddress = 7342;

}  // namespace krvn
