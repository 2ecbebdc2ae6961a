// The Toolbars page of the configuration: the four icon toolbars (shown and
// their files), icon size, external icons, locking, close buttons,
// stretching, the macro hint toolbar, undocked toolbars, the toolbar font,
// the status lists' drop-down width, and for six built-in toolbars which
// buttons (and for the status and types toolbars which lists and how long)
// they show. Every value lives in the main INI file; a toolbar whose
// settings changed is built again at once, through the live toolbars the
// main window hands in.
#pragma once

#include <QtGui/QFont>
#include <QtWidgets/QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/config/config_routines.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace krvn {

// The icon names of the page's rows: the status rows, the types rows, the
// standard rows with the key-file row, then the object-snap, rendering and
// viewer rows.
extern const char* const ToolbarIconName[80];

// The built-in toolbars of the page, in the order of its selector.
enum class PageToolbar : int { Standard, Status, Types, Snap, Rendering, Viewer };
inline constexpr int kPageToolbars = 6;

// The reset values that follow the screen: the icon size item (16, 24, 32,
// 48) and the drop-down width, 24 at 96 pixels per inch.
int IconSizeIndexForDpi(int dpi);
int DropDownWidthForDpi(int dpi);
// "Toolbars"/"Locked" after the lock box is checked or unchecked: the sign
// says locked, the magnitude keeps which docks.
int32_t LockValueAfter(int32_t value, bool lock);

// What the page changes on the main window's toolbars while they exist:
// they hand themselves in when they are made and take it back when they go.
// Without them the page reads and writes the INI file only, and the screen
// counts as 96 pixels per inch.
class LiveToolbars {
 public:
  virtual ~LiveToolbars() = default;
  // The main window's pixels per inch.
  virtual int MainDpi() const = 0;
  // Icon toolbar 0 to 3: shown, the base name of the toolbar file it shows.
  virtual bool IconToolbarShown(int index) const = 0;
  virtual std::string IconFile(int index) const = 0;
  virtual void ShowIconToolbar(int index, bool shown) = 0;
  virtual void SelectIconFile(int index, const std::string& file) = 0;
  // The dock locks of "Toolbars"/"Locked" changed.
  virtual void DockLocksChanged() = 0;
  // A built-in toolbar by its name ("TBStandard", "TBStatus", ...).
  virtual void Rebuild(const std::string& name) = 0;
};
void SetLiveToolbars(LiveToolbars* toolbars);
LiveToolbars* CurrentLiveToolbars();

// One row of a built-in toolbar's panel: the button's box, for the lists
// the drop-down box and the spin edit of the list length.
struct ToolbarPageRow {
  QCheckBox* button = nullptr;
  QCheckBox* dropDown = nullptr;
  QSpinBox* max = nullptr;
};

class TToolbarsPage : public QWidget {
 public:
  explicit TToolbarsPage(QWidget* parent);
  void LoadToolbarsPage();
  // With reset only the controls take their reset values; nothing stored.
  void StoreToolbarsPage(bool reset);
  // The four icon toolbars shown as their boxes say (when the dialog closes).
  void ApplyVisibility();

  // True when a control of that toolbar's panel differs from the INI file.
  bool StandardToolbarChanged() const;
  bool StatusToolbarChanged() const;
  bool TypesToolbarChanged() const;
  bool SnapToolbarChanged() const;
  bool RenderingToolbarChanged() const;
  bool ViewerToolbarChanged() const;

  void CheckToolbarClick(QCheckBox* box);
  void CBToolbarSelectSelect();
  void FrToolbarFontPColorClick();
  // The font chooser; a test sets its own.
  std::function<bool(QFont& font)> PickFont;
  // A store changed something that shows only after a restart.
  bool RestartNeeded() const { return restart_; }
  void ClearRestart() { restart_ = false; }
  // After the restart notice was shown: what the page shows now is what a
  // later store compares with.
  void TakeOpeningValues();
  // The four key-file boxes list the toolbar files of that folder (empty:
  // the stored toolbar folder); their texts stay.
  void FillKeyFiles(const std::string& folder);
  const QFont& ChosenFont() const { return font_; }

  // ---- controls ----
  QGroupBox* GBToolbars = nullptr;
  QLabel* LblToolbar[4] = {};  // LblToolbarA .. LblToolbarD
  QCheckBox* ChkToolbar[4] = {};
  QComboBox* CKeyFile[4] = {};
  QGroupBox* GBTBSettings = nullptr;
  QComboBox* RGIconSize = nullptr;
  QCheckBox* chkExtIcons = nullptr;
  QCheckBox* ChkTBStretched = nullptr;
  QCheckBox* ChkTBCloseBtn = nullptr;
  QCheckBox* ChkLockToolbars = nullptr;
  QCheckBox* ChkDisableHintTB = nullptr;
  QGroupBox* GBUndockedToolbars = nullptr;
  QCheckBox* ChkUndockedToolbars = nullptr;
  QCheckBox* ChkTBResizable = nullptr;
  QGroupBox* GBToolbarFont = nullptr;
  QPushButton* FrToolbarFont = nullptr;
  QGroupBox* GBStatusBars = nullptr;
  QSpinBox* SpinDropDnWidth = nullptr;
  QLabel* LblDropDnWidth = nullptr;
  QGroupBox* GBToolbarIcons = nullptr;
  QGroupBox* GBToolbarSelect = nullptr;
  QComboBox* CBToolbarSelect = nullptr;
  // The standard toolbar's key-file row: its box and the file.
  QCheckBox* ChkStandardFile = nullptr;
  QComboBox* CStandardFile = nullptr;

  QWidget* Panel(PageToolbar t) const { return panels_[static_cast<size_t>(t)]; }
  const std::vector<ToolbarPageRow>& Rows(PageToolbar t) const { return rows_[static_cast<size_t>(t)]; }

 private:
  void BuildPanels();
  void ShowFontCaption();
  void LoadRows();

  std::array<QWidget*, kPageToolbars> panels_{};
  std::array<std::vector<ToolbarPageRow>, kPageToolbars> rows_;
  QFont font_;
  bool restart_ = false;
  // Opening values.
  int openingIconSize_ = 0;
  bool openingExtIcons_ = false;
  bool openingStretched_ = true;
  bool openingCloseButton_ = true;
  bool openingLock_ = false;
  bool openingNoHint_ = false;
  bool openingHideInactive_ = true;
  bool openingResizable_ = false;
  QFont openingFont_;
  bool openingStandardFile_ = false;
};

}  // namespace krvn
