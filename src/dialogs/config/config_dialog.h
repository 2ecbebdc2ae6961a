// The configuration dialog: the one place where the user edits the
// program-wide settings, page by page, almost all of them keys of the main
// INI file. The frame holds the nine pages, the OK, Apply, Cancel and Reset
// buttons, the store of every page and the routines the pages share; each
// page is a unit of its own.
//
// Nothing reaches the INI file or the running program before OK, Apply or
// the Enter key (which stores every page but the Testing page and closes),
// except the colour dialog's custom colours and the icon toolbars shown or
// hidden as their boxes say, which happens however the dialog closes.
#pragma once

#include <QtGui/QFont>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/small_controls.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;
class QToolButton;

namespace krvn {

class FormDpi;
class TKVIniFile;
class TToolbarsPage;
class TInterfacePage;
class TToolboxPage;
class TPathsPage;
class TTestingPage;
class TMiscPage;
class TDxfPage;
class TMenusPage;
class TDrawingPage;

// Page indices, in tab order.
enum ConfigPage : int {
  kTabMenus = 0,
  kTabToolbars = 1,
  kTabInterface = 2,
  kTabDrawing = 3,
  kTabMisc = 4,
  kTabToolbox = 5,
  kTabDxf = 6,
  kTabPaths = 7,
  kTabTesting = 8,
};
inline constexpr int kConfigPages = 9;

inline constexpr int32_t kMsgConfigCaption = 2657;
inline constexpr int32_t kMsgConfigRestart = 4449;
inline constexpr int32_t kMsgSystemColourRefused = 5551;
// A settings file that cannot be written; %s is its name.
inline constexpr int32_t kMsgConfigIniNotWritten = 6516;

// The page the dialog opens on: the one shown when it last closed in this
// program run (0 after start).
int& ConfigPageIndex();

class TfConfig : public TConfirmCancelDialog {
 public:
  TfConfig();
  ~TfConfig() override;

  // ---- shared by the pages ----
  TKVIniFile& IniFile() { return *ini_; }
  const std::string& InstallDir() const { return installDir_; }
  // A folder as stored (absolute, or relative to the installation folder)
  // made absolute, and back.
  std::string ToAbsolutePath(const std::string& folder) const;
  std::string ToStoredPath(const std::string& absolute) const;
  // Folder-table entry n as stored, made absolute.
  std::string ReadPathSetting(int32_t n) const;
  // A store changed something that shows only after a restart.
  void RaiseRestart() { restart_ = true; }
  bool RestartPending() const;
  // True from the moment the dialog starts closing.
  bool Closing() const { return closed_; }
  // The one message for a settings file that refused a write.
  void ReportIniError(const std::string& fileName);
  // The font and colour dialogs; tests put their own in.
  std::function<bool(QFont& font, bool withStyle)> PickFont;
  std::function<bool(uint32_t& color, std::vector<uint32_t>& custom)> PickColor;

  // ---- buttons and keys ----
  // Stores every page; false (the dialog stays open) when a settings file
  // cannot be written, which has been reported.
  bool WriteEm();
  void BtnOKClick();
  void BtnApplyClick();
  void BtnCancelClick();
  void BtnResetClick();
  // Enter: every page but the Testing page, no busy cursor, no notice.
  void ShortcutStore();
  void DialogSizeBarChange(int position);
  // Font frames: the Interface page's list font.
  void FrLMListFontPColorClick();
  void FrDwgFontPColorClick();
  void FrMenuFontPColorClick();
  // A colour frame's panel; the tooltip and snap-tip frames are one setting.
  void FramePanelColorClick(TFrameColorCaption* frame);
  // The font frames and the sample buttons follow the program's fonts.
  void FormActivate();
  // The dialog moved to a monitor of another DPI.
  void FormDpiChangedHandler();

  int DialogScale = 100;
  std::vector<std::string> PrintKeyNames;

  // ---- controls ----
  QTabWidget* PageControl = nullptr;
  QWidget* TabSheet[kConfigPages] = {};
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnApply = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  QPushButton* BitBtnReset = nullptr;
  TToolbarsPage* ToolbarsPage = nullptr;
  TInterfacePage* InterfacePage = nullptr;
  TToolboxPage* ToolboxPage = nullptr;
  TPathsPage* PathsPage = nullptr;
  TTestingPage* TestingPage = nullptr;
  TMiscPage* MiscPage = nullptr;
  TDxfPage* DxfPage = nullptr;
  TMenusPage* MenusPage = nullptr;
  TDrawingPage* DrawingPage = nullptr;
  // The Menus and Drawing pages' font frames and the menu-button samples.
  TFrameColorCaption* FrMenuFont = nullptr;
  TFrameColorCaption* FrDwgFont = nullptr;
  TFrameColorCaption* FrHintClr = nullptr;
  TFrameColorCaption* FrTipClr = nullptr;
  QToolButton* CSBtn[4] = {};  // CSBtnN, CSBtnAL, CSBtnON, CSBtnOFF
  int MenuFontSize = 9;
  int DrawingFontSize = 10;
  const FormDpi& Dpi() const { return *dpi_; }

 protected:
  void ConfirmAction() override;
  void CancelAction() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void done(int result) override;

 private:
  void FormCreate();
  void FormClose();
  void BuildButtons();
  void SizeSamples(const QFont& font);
  // Runs the stores; false after a settings file refused a write.
  bool RunStores(bool withTesting);

  std::unique_ptr<TKVIniFile> ini_;
  std::unique_ptr<FormDpi> dpi_;
  std::string installDir_;
  std::string savedMessageLine_;
  bool restart_ = false;
  bool closed_ = false;
  bool screenHooked_ = false;
  bool fontsShown_ = false;  // the fonts in force were shown since the dialog opened
};

// Opens the dialog on the remembered page (page >= 0 sets it first), shows
// it modally and frees it.
void ShowConfigDialog(int page = -1);

}  // namespace krvn
