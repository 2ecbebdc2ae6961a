#include "shell/menu_items.h"

#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <algorithm>

#include "commands/dialog_commands.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/db_errors.h"
#include "controls/menu_caption.h"
#include "core/short_strings.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "commands/key_input.h"
#include "shell/main_window.h"

namespace krvn {

using platform::Cp1252ToQString;

namespace {

TMenuItemClass* g_menus = nullptr;
void ResetMenuItems() {
  g_menus = nullptr;
}
KRVN_GLOBAL_RESET(&ResetMenuItems);

constexpr int32_t kMsgCaptionFile = 2617;
constexpr int32_t kMessagesFolder = 71;

std::vector<std::string> LoadCaptionLines() {
  std::vector<std::string> fileLines;
  std::string bytes;
  const std::string file = GetPathFolder(kMessagesFolder, false) + msg_get(kMsgCaptionFile);
  if (platform::ReadWholeFile(file, bytes) == 0) msg_load_lines(bytes, fileLines);
  std::vector<std::string> lines(1, std::string(kCaptionDummyLine));
  lines.insert(lines.end(), std::make_move_iterator(fileLines.begin()), std::make_move_iterator(fileLines.end()));
  return lines;
}

std::string WithoutAmpersands(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
  return s;
}

// A handler's failure ends the handler, never the program: nothing may
// leave a Qt slot by an exception. A database error was shown as it was
// raised unless it was raised quietly; anything else is said on the error
// line.
void RunHandler(const MenuHandler& handler, QAction* item) {
  try {
    handler(item);
  } catch (const EKorvaneInvalidOperation& e) {
    if (!e.Shown()) wrterr(e.Text(), true);
  } catch (const std::exception& e) {
    wrterr(e.what(), true);
  }
}

}  // namespace

int MenuTag(const QAction* item) { return item ? item->property("tag").toInt() : 0; }
void SetMenuTag(QAction* item, int tag) { item->setProperty("tag", tag); }

TMenuItemClass* MenuItems() { return g_menus; }
void SetMenuItems(TMenuItemClass* menus) { g_menus = menus; }
std::string MenuCaptionText(int n) { return g_menus ? g_menus->CaptionText(n) : std::string(); }

std::string NextCaptionField(std::string& text, char separator, const std::string& def) {
  text = TrimBlanks(text);
  if (text.empty()) return def;
  const size_t at = text.find(separator);
  if (at == 0) {
    text.erase(0, 1);
    return def;
  }
  if (at == std::string::npos) {
    std::string field = text;
    text.clear();
    return field;
  }
  std::string field = text.substr(0, at);
  text.erase(0, at + 1);
  return field;
}

TMenuItemClass::TMenuItemClass(TfTalvex* owner) : QObject(owner), owner_(owner) {
  captions_ = LoadCaptionLines();
  SetMenuItems(this);
  BuildStartFileMenu();
  BuildShaderMenus();
  BuildFileMenu();
  BuildEditMenu();
  BuildViewMenu();
  BuildInsertMenu();
  BuildCreateMenu();
  BuildToolsMenu();
  BuildToolBoxMenu();
  BuildWindowMenu();
  BuildHelpMenu();
  BuildStartupToolsMenu();
  BuildStartUpHelpMenu();
  BuildShaderHelpMenu();
  SetToolbarCaptions();
}

TMenuItemClass::~TMenuItemClass() {
  if (g_menus == this) g_menus = nullptr;
}

std::string TMenuItemClass::CaptionOf(int n) const {
  if (n < 0 || n >= static_cast<int>(captions_.size())) return {};
  return captions_[static_cast<size_t>(n)];
}

std::string TMenuItemClass::CaptionText(int n) const {
  std::string line = CaptionOf(n);
  return WithoutAmpersands(NextCaptionField(line, '|', ""));
}

void TMenuItemClass::ApplyCaption(QAction* item, const std::string& name, const std::string& lineText) {
  std::string rest = lineText;
  const std::string caption = NextCaptionField(rest, '|', name);
  const std::string shortcutText = WithoutBlanks(NextCaptionField(rest, '|', ""));
  const std::string hint = NextCaptionField(rest, '|', "");
  item->setText(Cp1252ToQString(caption));
  const int shortcut = ShortcutValue(shortcutText);
  item->setShortcut(shortcut ? QKeySequence(QKeyCombination::fromCombined(shortcut)) : QKeySequence());
  item->setStatusTip(Cp1252ToQString(hint));
  item->setToolTip(Cp1252ToQString(hint));
  item->setProperty("hint", Cp1252ToQString(hint));
  // The first line of a name is the one looked up, so a later item of the
  // same name only made the list grow.
  if (shortcutNames_.insert(AnsiUpperCase(name)).second) shortcutMap_.push_back(name + "=" + std::to_string(shortcut));
}

int TMenuItemClass::ShortcutOf(const std::string& name) const {
  const std::string prefix = name + "=";
  for (const std::string& line : shortcutMap_)
    if (line.size() >= prefix.size() && SameTextIgnoringCase(line.substr(0, prefix.size()), prefix))
      return std::atoi(("0" + line.substr(prefix.size())).c_str());
  return 0;
}

void TMenuItemClass::EnableShortcuts(bool on) {
  QMenuBar* bar = owner_->KorvaneMenu();
  for (QAction* top : bar->actions()) {
    const bool give = on && top->isVisible();
    std::vector<QAction*> stack{top};
    while (!stack.empty()) {
      QAction* a = stack.back();
      stack.pop_back();
      const int value = give ? ShortcutOf(a->objectName().toStdString()) : 0;
      a->setShortcut(value ? QKeySequence(QKeyCombination::fromCombined(value)) : QKeySequence());
      if (QMenu* m = a->menu())
        for (QAction* child : m->actions()) stack.push_back(child);
    }
  }
}

QAction* TMenuItemClass::NewItem(QWidget* owner, const std::string& name, const std::string& lineText) {
  auto* item = new QAction(owner);
  item->setObjectName(QString::fromStdString(name));
  ApplyCaption(item, name, lineText);
  return item;
}

QMenu* TMenuItemClass::SubmenuOf(QAction* parent) {
  if (QMenu* m = parent->menu()) return m;
  auto* m = new QMenu(owner_);
  parent->setMenu(m);
  return m;
}

QAction* TMenuItemClass::AddRootItem(QMenuBar* menu, const std::string& name, MenuHandler handler, int tag,
                                     const std::string& caption) {
  auto* sub = new QMenu(owner_);
  QAction* item = sub->menuAction();
  item->setObjectName(QString::fromStdString(name));
  sub->setObjectName(QString::fromStdString(name));
  ApplyCaption(item, name, caption);
  sub->setTitle(item->text());
  SetMenuTag(item, tag);
  if (handler) QObject::connect(sub, &QMenu::aboutToShow, item, [item, handler] { RunHandler(handler, item); });
  menu->addAction(item);
  return item;
}

QAction* TMenuItemClass::AddRootItemN(QMenuBar* menu, const std::string& name, MenuHandler handler, int tag,
                                      int n) {
  return AddRootItem(menu, name, std::move(handler), tag, CaptionOf(n));
}

QAction* TMenuItemClass::AddSubmenu(QAction* parent, const std::string& name, const std::string& caption) {
  auto* sub = new QMenu(owner_);
  QAction* item = sub->menuAction();
  item->setObjectName(QString::fromStdString(name));
  sub->setObjectName(QString::fromStdString(name));
  ApplyCaption(item, name, caption);
  sub->setTitle(item->text());
  SetMenuTag(item, 0);
  SubmenuOf(parent)->addAction(item);
  return item;
}

QAction* TMenuItemClass::AddSubmenuN(QAction* parent, const std::string& name, int n) {
  return AddSubmenu(parent, name, CaptionOf(n));
}

QAction* TMenuItemClass::AddKeyItem(QAction* parent, const std::string& name, int key, const std::string& caption) {
  QAction* item = NewItem(owner_, name, caption);
  SetMenuTag(item, key);
  item->setProperty("itemKind", QStringLiteral("key"));
  QObject::connect(item, &QAction::triggered, item, [item] {
    if (const int code = MenuTag(item)) DispatchKey(code);
  });
  SubmenuOf(parent)->addAction(item);
  return item;
}

QAction* TMenuItemClass::AddKeyItemN(QAction* parent, const std::string& name, int key, int n) {
  return AddKeyItem(parent, name, key, CaptionOf(n));
}

QAction* TMenuItemClass::AddCommandItem(QAction* parent, const std::string& name, int command, int n) {
  QAction* item = NewItem(owner_, name, CaptionOf(n));
  SetMenuTag(item, command);
  item->setProperty("itemKind", QStringLiteral("command"));
  // Dialog commands run through the waiting state's dialog dispatcher; an
  // item whose command the program does not have stays disabled.
  item->setEnabled(DialogCommandBuilt(command));
  QObject::connect(item, &QAction::triggered, item, [item] {
    if (const int code = MenuTag(item)) menu_cmd_run(code);
  });
  SubmenuOf(parent)->addAction(item);
  return item;
}

QAction* TMenuItemClass::AddSubItem(QAction* parent, const std::string& name, MenuHandler handler, int tag,
                                    const std::string& caption) {
  QAction* item = NewItem(owner_, name, caption);
  SetMenuTag(item, tag);
  if (handler) QObject::connect(item, &QAction::triggered, item, [item, handler] { RunHandler(handler, item); });
  SubmenuOf(parent)->addAction(item);
  return item;
}

QAction* TMenuItemClass::AddSubItemN(QAction* parent, const std::string& name, MenuHandler handler, int tag,
                                     int n) {
  return AddSubItem(parent, name, std::move(handler), tag, CaptionOf(n));
}

QAction* TMenuItemClass::AddSeparator(QAction* parent) {
  QAction* item = SubmenuOf(parent)->addSeparator();
  SetMenuTag(item, 0);
  return item;
}

QAction* TMenuItemClass::AddRootSeparator(QMenuBar* menu) {
  QAction* item = menu->addSeparator();
  SetMenuTag(item, 0);
  return item;
}

QAction* TMenuItemClass::Handler(QAction* parent, const std::string& name, MenuHandler handler, int tag, int n) {
  return AddSubItemN(parent, name, std::move(handler), tag, n);
}

QAction* TMenuItemClass::Pending(QAction* parent, const std::string& name, int tag, int n) {
  QAction* item = AddSubItemN(parent, name, nullptr, tag, n);
  item->setEnabled(false);
  return item;
}

QAction* TMenuItemClass::PendingLiteral(QAction* parent, const std::string& name, int tag,
                                        const std::string& caption) {
  QAction* item = AddSubItem(parent, name, nullptr, tag, caption);
  item->setEnabled(false);
  return item;
}

}  // namespace krvn
