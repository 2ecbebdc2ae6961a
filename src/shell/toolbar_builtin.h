// The toolbars with fixed contents: the standard toolbar (file, clipboard,
// undo, insert and draw-order buttons, then the entries of the user's own
// file), the context-view toolbar (rebuilt by view mode), the two one-letter
// toolbars, the object-snap toolbar, the navigation and projection pads and
// the rendering toolbar. Every button ends in a click on a main-menu item, a
// code fed to the command machine, a numbered dialog command or a direct
// toggle of a setting. Which buttons show is read from the main INI file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/toolbar_user.h"

class QAction;
class QToolBar;

namespace krvn {

// The main-menu item of a component name, or a hidden and disabled
// placeholder when the menu has none.
using MenuItemLookup = std::function<QAction*(const std::string& name)>;

// Feeds the item's tag as a code, unless it is 0 or printing runs.
void toolbar_code_click(QAction* item);
// The eleven one-letter toggles S W O T H L U D F B K.
std::array<bool, 11> letter_flags();
void letter_click(QAction* item);
void ctxview_click(QAction* item);
void osnap_click(QAction* item);

class TStandardToolbar : public TUserDefinedToolbar {
 public:
  TStandardToolbar(QToolBar* toolbar, MenuItemLookup menu);
  // Nothing for tag 21; with setHint the hint is replaced.
  void EnableButton(int32_t tag, bool enabled, const std::string& hint, bool setHint);
  // Tags 2 to 14; the spelling button stays enabled only while the
  // spelling command exists.
  void EnableAll(bool enabled);
  void StandardClick(QAction* item);
  QAction* ButtonOfTag(int32_t tag) const;
  static bool SpellingAvailable();

 private:
  MenuItemLookup menu_;
  std::array<QAction*, 21> byTag_{};
};

class TContextViewToolbar : public platform::TUserImageList {
 public:
  explicit TContextViewToolbar(QToolBar* toolbar);
  // Rebuilds for the current view mode when it changed (parallel-family
  // modes count as one).
  void Rebuild();
  void ClipCubeRefresh();
  int32_t BuiltMode() const { return mode_; }

 private:
  int32_t mode_ = -1;
  int clipIndex_ = -1;
};

// The one-letter toggles as text buttons (upper case while on).
class TContextSwothludfbToolbar : public platform::TUserImageList {
 public:
  explicit TContextSwothludfbToolbar(QToolBar* toolbar);
  void Refresh();

 private:
  std::string wCaption_;
  std::string wAltCaption_;
};

class TIconSwothludToolbar : public platform::TUserImageList {
 public:
  explicit TIconSwothludToolbar(QToolBar* toolbar);
  void Refresh();
};

class ToSnapToolbar : public platform::TUserImageList {
 public:
  explicit ToSnapToolbar(QToolBar* toolbar);
  void Refresh();
  QAction* ItemOfKey(const std::string& iniKey) const;
};

class TNavigationToolbar : public platform::TUserImageList {
 public:
  explicit TNavigationToolbar(QToolBar* toolbar);
};

class TProjectionToolbar : public platform::TUserImageList {
 public:
  explicit TProjectionToolbar(QToolBar* toolbar);
  // Checks the item of the current view mode.
  void SyncMode();
  QAction* ItemOfMode(int32_t mode) const;

 private:
  int32_t mode_ = 0;
  std::array<QAction*, 9> byMode_{};
};

class TRenderingToolbar : public platform::TUserImageList {
 public:
  explicit TRenderingToolbar(QToolBar* toolbar);
};

}  // namespace krvn
