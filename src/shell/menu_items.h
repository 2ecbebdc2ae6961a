// The program-wide menu object: it reads the menu caption file, builds the
// main window's menus through a family of item factories, keeps the map from
// item names to shortcuts and switches the shortcuts off and on as the main
// window changes mode.
//
// A menu item is a QAction with the component name as its object name and
// its tag in the property "tag"; a submenu is the menu action of a QMenu.
// The caption file's line N is caption N (line 0 is a dummy line): caption
// with "&" before the accelerator, shortcut text, hint, separated by "|".
#pragma once

#include <QtCore/QObject>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "controls/menu_caption.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace krvn {

class TfTalvex;
struct CrcEntityInfo;

using MenuHandler = std::function<void(QAction* sender)>;

inline constexpr const char* kCaptionDummyLine = "Dummy Line to make indexes in one to one relation";

// The tag of an item (mode bits of a top-level item, a key code, a dialog
// command or a handler's sub-command).
int MenuTag(const QAction* item);
void SetMenuTag(QAction* item, int tag);

// One field of a caption line (see ApplyCaption): the text is consumed up to
// and including the separator.
std::string NextCaptionField(std::string& text, char separator, const std::string& def);

class TMenuItemClass : public QObject {
 public:
  // Loads the caption file and builds every menu of the main window.
  explicit TMenuItemClass(TfTalvex* owner);
  ~TMenuItemClass() override;

  TfTalvex* Owner() const { return owner_; }
  std::string CaptionOf(int n) const;
  std::string CaptionText(int n) const;
  int CaptionLineCount() const { return static_cast<int>(captions_.size()); }

  // The item factories. A root item's handler refreshes its menu as it
  // opens; a null handler leaves the menu as built.
  QAction* AddRootItemN(QMenuBar* menu, const std::string& name, MenuHandler handler, int tag, int n);
  QAction* AddRootItem(QMenuBar* menu, const std::string& name, MenuHandler handler, int tag,
                       const std::string& caption);
  QAction* AddSubmenuN(QAction* parent, const std::string& name, int n);
  QAction* AddSubmenu(QAction* parent, const std::string& name, const std::string& caption);
  QAction* AddKeyItemN(QAction* parent, const std::string& name, int key, int n);
  QAction* AddKeyItem(QAction* parent, const std::string& name, int key, const std::string& caption);
  QAction* AddCommandItem(QAction* parent, const std::string& name, int command, int n);
  QAction* AddSubItemN(QAction* parent, const std::string& name, MenuHandler handler, int tag, int n);
  QAction* AddSubItem(QAction* parent, const std::string& name, MenuHandler handler, int tag,
                      const std::string& caption);
  QAction* AddSeparator(QAction* parent);
  QAction* AddRootSeparator(QMenuBar* menu);

  // Caption, shortcut and hint of an item from a caption line's text.
  void ApplyCaption(QAction* item, const std::string& name, const std::string& lineText);
  // Shortcuts on below the visible top-level items, or off everywhere.
  void EnableShortcuts(bool on);
  // "name=value" lines, one per item name made by a factory: the popups
  // built afresh at every right click add no line for a name already there.
  const std::vector<std::string>& ShortcutMap() const { return shortcutMap_; }
  // The shortcut value of a name: its first line, 0 when absent.
  int ShortcutOf(const std::string& name) const;

  // The menus of the main window, in menu-bar order.
  void BuildStartFileMenu();
  void BuildShaderMenus();
  void BuildFileMenu();
  void BuildEditMenu();
  void BuildViewMenu();
  void BuildInsertMenu();
  void BuildCreateMenu();
  void BuildToolsMenu();
  void BuildToolBoxMenu();
  void BuildWindowMenu();
  void BuildHelpMenu();
  void BuildStartupToolsMenu();
  void BuildStartUpHelpMenu();
  void BuildShaderHelpMenu();
  void AddHelpItems(QAction* menu, const std::string& prefix, bool firstHalf, bool showForum);
  // One item per help file, then per PDF file, of the help folder's
  // "add-ons" folder; the submenu is enabled only when it holds items.
  void AddHelpAddOnItems(QAction* addOn);
  void SetToolbarCaptions();

  // The drawing window's popups, built afresh at every popup.
  void CrcMenuPopup();
  void BuildNoEntityMenu();
  void BuildEntityMenu(const CrcEntityInfo& info);
  void PltMenuPopup();

 private:
  QAction* NewItem(QWidget* owner, const std::string& name, const std::string& lineText);
  QAction* Caption(QAction* item, const std::string& name, int n);
  QMenu* SubmenuOf(QAction* parent);
  // A handler item whose handler is built; otherwise the item shows
  // disabled until its command exists.
  QAction* Handler(QAction* parent, const std::string& name, MenuHandler handler, int tag, int n);
  QAction* Pending(QAction* parent, const std::string& name, int tag, int n);
  QAction* PendingLiteral(QAction* parent, const std::string& name, int tag, const std::string& caption);

  TfTalvex* owner_;
  std::vector<std::string> captions_;
  std::vector<std::string> shortcutMap_;
  std::unordered_set<std::string> shortcutNames_;  // upper-cased names in shortcutMap_
};

// The program's menu object; null before the main window makes it.
TMenuItemClass* MenuItems();
void SetMenuItems(TMenuItemClass* menus);


// The caption text of line N, empty without a menu object.
std::string MenuCaptionText(int n);

}  // namespace krvn
