#include "shell/toolbox_menu.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <memory>

#include "commands/dialog_commands.h"
#include "core/global_state.h"
#include "core/ini_file.h"
#include "core/settings.h"
#include "database/upcalls.h"
#include "files/drawing_names.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "commands/key_input.h"
#include "shell/main_window.h"
#include "shell/menu_items.h"

namespace krvn {

namespace {

// The section's values in the order of their keys.
std::vector<std::string> SectionValues(const TKVIniFile& ini) {
  std::vector<std::string> values;
  for (const std::string& key : ini.ReadSection(kToolBoxSection))
    values.push_back(ini.ReadString(kToolBoxSection, key, ""));
  return values;
}

// An older section (its first key "MCR_1") gets the two-digit keys, so that
// the keys sort in menu order.
void RenumberKeys(TKVIniFile& ini) {
  if (!ini.ValueExists(kToolBoxSection, "MCR_1")) return;
  const std::vector<std::string> values = SectionValues(ini);
  ini.EraseSection(kToolBoxSection);
  for (size_t i = 0; i < values.size(); ++i)
    ini.WriteString(kToolBoxSection, ToolBoxKey(static_cast<int>(i) + 1), values[i]);
  ini.UpdateFile();
}

}  // namespace

void RebuildToolboxMenu() {
  TfTalvex* main = MainWindow();
  TMenuItemClass* menus = MenuItems();
  if (!main || !menus) return;
  QAction* top = main->FindMenuItem("mToolBox", false);
  if (!top || !top->menu()) return;
  QMenu* menu = top->menu();
  const QList<QAction*> items = menu->actions();
  for (qsizetype i = 2; i < items.size(); ++i) {
    menu->removeAction(items[i]);
    delete items[i];
  }
  const std::unique_ptr<TKVIniFile> ini = OpenMainIni();
  try {
    RenumberKeys(*ini);
  } catch (const EIniFileError&) {
    // A settings file that cannot be written keeps its older keys; the
    // menu lists them all the same.
  }
  int n = 0;
  for (const std::string& value : SectionValues(*ini)) {
    if (value.empty()) continue;
    ++n;
    QAction* item = menus->AddSubItem(top, "Macro_" + std::to_string(n), &RunToolBoxMacro, n, "");
    item->setText(platform::Cp1252ToQString(FileTitleOf(value)).replace(QLatin1Char('&'), QStringLiteral("&&")));
    const QString hint = platform::Cp1252ToQString(value);
    item->setStatusTip(hint);
    item->setToolTip(hint);
    item->setProperty("hint", hint);
    // Qt menus start columns only where the screen ends; the break is kept
    // with the item for a menu style that honours it.
    if (n % kToolBoxColumnLength == 0) item->setProperty("barBreak", true);
  }
}

void RunToolBoxMacro(QAction* item) {
  if (!item) return;
  const std::string file = platform::QStringToCp1252(item->property("hint").toString());
  if (file.empty() || !platform::FileExists(file) || Macros().MacroRunning()) return;
  PushPendingMacro(file);
  pending_cmd = kMacroRunCommand;
  MacroRunRequested() = true;
  DispatchKey(kMacroRunKey);
  pending_cmd = 0;
}

}  // namespace krvn
