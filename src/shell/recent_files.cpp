#include "shell/recent_files.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "core/global_state.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "shell/drawing_windows.h"
#include "shell/main_window.h"
#include "shell/menu_items.h"
#include "controls/desktop_open.h"

namespace krvn {

namespace {

constexpr int kCaptionRecentFiles = 253;
constexpr int kCaptionRecentFolders = 271;

struct RecentList {
  const char* section;
  const char* keyPrefix;
  const char* itemPrefix;
  bool folders;
  int count = 0;
  std::vector<std::string> entries;
  QPointer<QAction> submenu;
};

RecentList g_files{kRecentFileSection, "FILE", "mRecentFile", false, 0, {}, nullptr};
RecentList g_folders{kRecentFolderSection, "DIR", "mRecentFolder", true, 0, {}, nullptr};

void Forget(RecentList& list) {
  list.count = 0;
  list.entries.clear();
  list.submenu = nullptr;
}

void ResetRecentFiles() {
  Forget(g_files);
  Forget(g_folders);
}
KRVN_GLOBAL_RESET(&ResetRecentFiles);

bool Built() { return g_files.submenu && g_folders.submenu; }

// A file name as a menu caption: "&" shows as itself, not as an accelerator.
QString CaptionOf(const std::string& entry) {
  return platform::Cp1252ToQString(entry).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The entry an item of a list stands for (its tag is the index).
std::string EntryOf(const RecentList& list, const QAction* item) {
  const int index = MenuTag(item);
  if (index < 0 || index >= static_cast<int>(list.entries.size())) return {};
  return TrimBlanks(list.entries[static_cast<size_t>(index)]);
}

void RecentFileClick(QAction* item) {
  const std::string file = EntryOf(g_files, item);
  if (!file.empty()) OpenIfExists(file, true);
}

void RecentFolderClick(QAction* item) {
  const std::string folder = EntryOf(g_folders, item);
  if (folder.empty()) return;
  if (platform::FolderExists(folder)) {
    OpenDrawingCommand(false, folder, false);
    return;
  }
  platform::ShowMessageDialog(msg_get(kMsgNotFound1) + "\n" + msg_get(kMsgNotFound2), platform::kMtWarning,
                              platform::kMbOK);
}

// Shows the entries of a list in its submenu (only when the submenu holds
// one item per place): an entry whose file or folder is gone shows
// disabled, and the submenu is enabled when any entry shows.
void Refresh(RecentList& list) {
  if (!list.submenu || !list.submenu->menu()) return;
  const QList<QAction*> items = list.submenu->menu()->actions();
  if (items.size() != list.count || static_cast<int>(list.entries.size()) != list.count) return;
  bool any = false;
  for (int i = 0; i < list.count; ++i) {
    const std::string& entry = list.entries[static_cast<size_t>(i)];
    QAction* item = items[i];
    item->setText(CaptionOf(entry));
    item->setVisible(!entry.empty());
    if (entry.empty()) continue;
    const std::string target = TrimBlanks(entry);
    item->setEnabled(list.folders ? platform::FolderExists(target) : platform::FileExists(target));
    any = true;
  }
  list.submenu->setEnabled(any);
  list.submenu->menu()->setEnabled(any);
}

void Build(RecentList& list, TMenuItemClass& menus, TfTalvex& owner, int captionLine,
           void (*click)(QAction*)) {
  if (list.submenu) return;
  auto* sub = new QMenu(&owner);
  QAction* item = sub->menuAction();
  const std::string name = std::string(list.itemPrefix) + "s";
  item->setObjectName(QString::fromStdString(name));
  sub->setObjectName(item->objectName());
  menus.ApplyCaption(item, name, menus.CaptionOf(captionLine));
  sub->setTitle(item->text());
  SetMenuTag(item, 0);
  list.submenu = item;
  list.count = RecentPlaces(list.section);
  for (int i = 0; i < list.count; ++i) {
    QAction* entry = menus.AddSubItem(item, list.itemPrefix + std::to_string(i + 1), click, i, "");
    entry->setVisible(false);
  }
  const std::unique_ptr<TKVIniFile> ini = OpenMainIni();
  list.entries.clear();
  for (int i = 1; i <= list.count; ++i) {
    const std::string value = TrimBlanks(ini->ReadString(list.section, list.keyPrefix + std::to_string(i), ""));
    if (value.empty()) continue;
    bool known = false;
    for (const std::string& e : list.entries) known = known || SameTextIgnoringCase(e, value);
    if (!known) list.entries.push_back(value);
  }
  list.entries.resize(static_cast<size_t>(list.count));
  Refresh(list);
}

void Place(QMenu* into, QAction* submenu, int index) {
  const QList<QAction*> items = into->actions();
  if (index < items.size()) into->insertAction(items[index], submenu);
  else into->addAction(submenu);
}

// The folder of a file name: up to and including its last backslash.
std::string FolderOf(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace

int RecentPlaces(const std::string& section) {
  const int max = Read_Ini_Integer(section, "Max", kRecentDefaultPlaces);
  return max < 1 || max > kRecentMostPlaces ? kRecentDefaultPlaces : max;
}

void PutRecentEntry(std::vector<std::string>& list, const std::string& name, int limit) {
  list.insert(list.begin(), name);
  for (size_t i = 1; i < list.size();) {
    if (SameTextIgnoringCase(list[i], name)) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    else ++i;
  }
  list.resize(static_cast<size_t>(std::max(0, limit)));
}

void BuildRecentSubmenus(TMenuItemClass& menus, TfTalvex& owner) {
  Build(g_files, menus, owner, kCaptionRecentFiles, &RecentFileClick);
  Build(g_folders, menus, owner, kCaptionRecentFolders, &RecentFolderClick);
}

void PlaceRecentSubmenus() {
  TfTalvex* main = MainWindow();
  if (!main || !Built()) return;
  QMenu* into = nullptr;
  for (QAction* top : main->KorvaneMenu()->actions()) {
    if (QMenu* m = top->menu()) {
      m->removeAction(g_files.submenu);
      m->removeAction(g_folders.submenu);
    }
    if (!into && top->isVisible()) into = top->menu();
  }
  if (!into) return;
  Place(into, g_files.submenu, 2);
  Place(into, g_folders.submenu, 3);
}

void AddRecentFile(const std::string& name) {
  if (!Built() || name.empty()) return;
  AddToDesktopRecentDocuments(name);
  PutRecentEntry(g_files.entries, name, g_files.count);
  PutRecentEntry(g_folders.entries, FolderOf(name), g_folders.count);
  Refresh(g_files);
  Refresh(g_folders);
}

void SaveRecentLists() {
  if (!Built()) return;
  const std::unique_ptr<TKVIniFile> ini = OpenMainIni();
  try {
    for (const RecentList* list : {&g_files, &g_folders})
      for (size_t i = 0; i < list->entries.size(); ++i)
        ini->WriteString(list->section, list->keyPrefix + std::to_string(i + 1), list->entries[i]);
    ini->UpdateFile();
  } catch (const EIniFileError&) {
    // A settings file that cannot be written (a read-only installation)
    // costs the lists, never the close of the main window.
  }
}

void FreeRecentSubmenus() { ResetRecentFiles(); }

const std::vector<std::string>& RecentFiles() { return g_files.entries; }
const std::vector<std::string>& RecentFolders() { return g_folders.entries; }
QAction* RecentFileSubmenu() { return g_files.submenu; }
QAction* RecentFolderSubmenu() { return g_folders.submenu; }

}  // namespace krvn
