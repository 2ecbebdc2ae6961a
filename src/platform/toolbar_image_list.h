// The common base of the main window's toolbars: one toolbar of the window
// with its icon list. Icons are loaded by name once and kept in load order;
// the toolbar's items (buttons, drop-down buttons with their lists,
// separators) are made, reused on the next fill, hidden or freed here, so a
// toolbar that is filled again keeps its plain buttons.
//
// Every item carries an integer tag (its command or code) and calls its
// click handler with itself.
#pragma once

#include <QtGui/QIcon>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace krvn::platform {

struct IconSettings {
  int size = 16;               // 16, 24, 32, 40 or 48
  bool externalFirst = false;  // the toolbar folder before the built-in icons
  std::string folder;          // the toolbar folder, program path with trailing '\'
};

class TUserImageList {
 public:
  using Click = std::function<void(QAction*)>;

  // toolbar may be null for an icon list that serves a dialog.
  TUserImageList(QToolBar* toolbar, IconSettings settings);
  virtual ~TUserImageList();
  TUserImageList(const TUserImageList&) = delete;
  TUserImageList& operator=(const TUserImageList&) = delete;

  QToolBar* Toolbar() const { return toolbar_; }
  const IconSettings& Settings() const { return settings_; }
  int IconSize() const { return settings_.size; }

  // The image index of the icon ("_Default" for an empty name), loaded on
  // the first request; names compared without regard to case.
  int IconIndex(const std::string& name);
  QIcon Icon(int index) const;
  int ImageCount() const { return static_cast<int>(icons_.size()); }
  // The names loaded so far, upper-cased, in image order.
  const std::vector<std::string>& IconNames() const { return names_; }

  static int32_t Tag(const QAction* item);
  static void SetTag(QAction* item, int32_t tag);

  int ItemCount() const;
  QAction* Item(int index) const;

  // With a parent list: a new item appended to it. Without: the toolbar's
  // item at index reused, else a new one appended. Visible, hint, tag and
  // click handler set, no icon.
  QAction* SetItem(QMenu* parent, int index, Click click, const std::string& hint, int32_t tag);
  QAction* AddButton(int index, int32_t tag, Click click, const std::string& icon, const std::string& hint);
  // A button with a list: split, its face runs the click and an arrow opens
  // the list; plain, the button opens the list.
  QAction* AddDropDown(int index, int32_t tag, Click click, const std::string& icon, const std::string& hint,
                       bool split);
  void SetDropDownSplit(QAction* item, bool split);
  // A list item of the toolbar item at index (made a drop-down when it is
  // past the end), with caption and hint = hint.
  QAction* AddSubItem(int index, int32_t tag, Click click, const std::string& icon, const std::string& hint,
                      int32_t subTag);
  QAction* AddListSeparator(QAction* dropDown);
  QAction* InsertSeparator(int index);
  // A widget item (a combo box, a pad of buttons) appended to the toolbar.
  QAction* AddWidget(QWidget* widget);
  // Items n to the end hidden.
  void HideFrom(int n);
  void DropTrailingSeparator();
  // Separators and drop-downs freed with their lists; plain buttons stay to
  // be reused by the next fill.
  void FreeItems();

 protected:
  void Connect(QAction* item, Click click);

 private:
  QToolBar* toolbar_;
  IconSettings settings_;
  std::vector<std::string> names_;  // upper-cased, in image order
  std::vector<QIcon> icons_;
};

}  // namespace krvn::platform
