#include "dialogs/config/config_dialog.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <cmath>
#include <cstdio>

#include "core/folders.h"
#include "core/global_state.h"
#include "core/ini_file.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/program_folder.h"
#include "core/settings.h"
#include "dialogs/config/config_routines.h"
#include "dialogs/config/drawing_page.h"
#include "dialogs/config/dxf_page.h"
#include "dialogs/config/interface_page.h"
#include "dialogs/config/menus_page.h"
#include "dialogs/config/misc_page.h"
#include "dialogs/config/paths_page.h"
#include "dialogs/config/testing_page.h"
#include "dialogs/config/toolbox_page.h"
#include "controls/folder_browser.h"
#include "platform/dialogs.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"
#include "controls/form_dpi_scaling.h"
#include "dialogs/config/toolbars_page.h"
#include "plotting/stamps/plot_stamper.h"
#include "database/upcalls.h"
#include "controls/gui_colors.h"

namespace krvn {

namespace {

int g_configPage = 0;
void ResetConfigPage() { g_configPage = 0; }
KRVN_GLOBAL_RESET(&ResetConfigPage);

constexpr int32_t kCfgPageCaptions[kConfigPages] = {6224, 6282, 2687, 6225, 2633, 3108, 3107, 2632, 0};
constexpr const char* kCfgSheetNames[kConfigPages] = {"TabSheet1", "TabSheet9", "TabSheet2", "TabSheet3", "TabSheet4",
                                                   "TabSheet5", "TabSheet6", "TabSheet7", "TabSheet8"};

QString ConfigText(int32_t message) { return platform::Cp1252ToQString(msg_get(message)); }

// The font dialog of the list font: face and size only, the style list of
// the standard dialog is not offered.
class TKVFontDialog : public QFontDialog {
 public:
  explicit TKVFontDialog(const QFont& font, QWidget* parent) : QFontDialog(font, parent) {
    setOption(QFontDialog::DontUseNativeDialog);
    setOption(QFontDialog::ScalableFonts);
    // The standard dialog's lists are family, style and size, in that order.
    const QList<QListView*> lists = findChildren<QListView*>();
    if (lists.size() == 3) lists[1]->setEnabled(false);
  }
};

bool CfgRunFontDialog(QFont& font, bool withStyle) {
  if (withStyle) {
    QFontDialog dialog(font, nullptr);
    dialog.setOption(QFontDialog::ScalableFonts);
    if (dialog.exec() != QDialog::Accepted) return false;
    font = dialog.selectedFont();
    return true;
  }
  TKVFontDialog dialog(font, nullptr);
  if (dialog.exec() != QDialog::Accepted) return false;
  font = dialog.selectedFont();
  return true;
}

uint32_t CfgToColorRef(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16;
}
QColor CfgFromColorRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

bool CfgRunColorDialog(uint32_t& color, std::vector<uint32_t>& custom) {
  for (size_t i = 0; i < custom.size() && i < 16; ++i)
    QColorDialog::setCustomColor(static_cast<int>(i), CfgFromColorRef(custom[i]));
  const QColor chosen = QColorDialog::getColor(CfgFromColorRef(color), nullptr, QString(),
                                               QColorDialog::DontUseNativeDialog);
  if (!chosen.isValid()) return false;
  color = CfgToColorRef(chosen);
  for (size_t i = 0; i < custom.size() && i < 16; ++i)
    custom[i] = CfgToColorRef(QColorDialog::customColor(static_cast<int>(i)));
  return true;
}

// "ColorA".."ColorP" hold red, green and blue in hexadecimal, "FFFFFF" by
// default.
std::string CfgCustomColorKey(int i) { return std::string("Color") + static_cast<char>('A' + i); }

uint32_t CfgReadCustomColor(const TKVIniFile& ini, int i) {
  const std::string text = ini.ReadString("PaletteFile", CfgCustomColorKey(i), "FFFFFF");
  unsigned rgb = 0xFFFFFF;
  if (std::sscanf(text.c_str(), "%x", &rgb) != 1) rgb = 0xFFFFFF;
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

std::string CfgCustomColorText(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

}  // namespace

int& ConfigPageIndex() { return g_configPage; }

TfConfig::TfConfig() : TConfirmCancelDialog(nullptr) {
  setObjectName(QStringLiteral("fConfig"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
  PickFont = &CfgRunFontDialog;
  PickColor = &CfgRunColorDialog;
  FormCreate();
}

TfConfig::~TfConfig() = default;

std::string TfConfig::ToAbsolutePath(const std::string& folder) const { return PathToAbsolute(folder, installDir_); }

std::string TfConfig::ToStoredPath(const std::string& absolute) const { return PathToRelative(absolute, installDir_); }

std::string TfConfig::ReadPathSetting(int32_t n) const {
  return ToAbsolutePath(ini_->ReadString(kPathsSection, PathKeyName(n), ""));
}

bool TfConfig::RestartPending() const { return restart_ || (ToolbarsPage && ToolbarsPage->RestartNeeded()); }

void TfConfig::FormCreate() {
  dpi_ = std::make_unique<FormDpi>();
  DialogCreateHook(this, *dpi_, "fTalvex");
  ini_ = OpenMainIni();
  setWindowTitle(ConfigText(kMsgConfigCaption));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(PageControl, 1);
  ToolbarsPage = new TToolbarsPage(PageControl);
  InterfacePage = new TInterfacePage(*this, PageControl);
  ToolboxPage = new TToolboxPage(*this, PageControl);
  PathsPage = new TPathsPage(*this, PageControl);
  TestingPage = new TTestingPage(*this, PageControl);
  MiscPage = new TMiscPage(*this, PageControl);
  MenusPage = new TMenusPage(*this, PageControl);
  DrawingPage = new TDrawingPage(*this, PageControl);
  DxfPage = new TDxfPage(*this, PageControl);
  for (int i = 0; i < kConfigPages; ++i) {
    QWidget* page = nullptr;
    switch (i) {
      case kTabToolbars: page = ToolbarsPage; break;
      case kTabInterface: page = InterfacePage; break;
      case kTabToolbox: page = ToolboxPage; break;
      case kTabPaths: page = PathsPage; break;
      case kTabTesting: page = TestingPage; break;
      case kTabMisc: page = MiscPage; break;
      case kTabMenus: page = MenusPage; break;
      case kTabDrawing: page = DrawingPage; break;
      case kTabDxf: page = DxfPage; break;
      default: page = new QWidget(PageControl); break;
    }
    page->setObjectName(QString::fromLatin1(kCfgSheetNames[i]));
    TabSheet[i] = page;
    PageControl->addTab(page, i == kTabTesting ? QStringLiteral("*Testing*") : ConfigText(kCfgPageCaptions[i]));
  }
  // The Menus and Drawing pages' frames: the font samples follow them.
  FrMenuFont = MenusPage->FrMenuFont;
  FrHintClr = MenusPage->FrHintClr;
  CSBtn[0] = MenusPage->CSBtnN;
  CSBtn[1] = MenusPage->CSBtnAL;
  CSBtn[2] = MenusPage->CSBtnON;
  CSBtn[3] = MenusPage->CSBtnOFF;
  for (TFrameColorCaption* f : MenusPage->ColourFrames())
    if (f != FrHintClr) OnPanelClick(f->PColor(), [this, f] { FramePanelColorClick(f); });
  OnPanelClick(FrMenuFont->PColor(), [this] { FrMenuFontPColorClick(); });
  FrDwgFont = DrawingPage->FrDwgFont;
  FrTipClr = DrawingPage->FrTipClr;
  for (TFrameColorCaption* f : {FrHintClr, FrTipClr, DrawingPage->FrDwgClr})
    OnPanelClick(f->PColor(), [this, f] { FramePanelColorClick(f); });
  OnPanelClick(FrDwgFont->PColor(), [this] { FrDwgFontPColorClick(); });
  if (QPushButton* browse = ToolboxPage->BtnMacroBrowse) BrowseGlyphSize(*browse);

  installDir_ = ini_->ReadString(kPathsSection, "INSTALL_DIR", "");
  if (installDir_.empty()) installDir_ = ExeFolder();
  PageControl->setTabVisible(kTabTesting, IniStrToBool(ini_->ReadString("Debug", "InHouseTesting", ""), false));
  for (int32_t n = 6498; n <= 6507; ++n) PrintKeyNames.push_back(msg_get(n));

  // The dialog size: the bar's range only grows.
  const int32_t maxEnlargement = ini_->ReadInteger("Dialogs", "Maximum Enlargement", 200);
  if (maxEnlargement > InterfacePage->DialogSizeBar->maximum()) InterfacePage->DialogSizeBar->setMaximum(maxEnlargement);
  InterfacePage->GBDialogSize->setTitle(ConfigText(6508));
  const QString percent = ConfigText(6509);
  InterfacePage->DialogSizeMin->setText(QString::number(100) + percent);
  InterfacePage->DialogSizeMax->setText(QString::number(InterfacePage->DialogSizeBar->maximum()) + percent);

  MenusPage->LoadMenusPage();
  // The Toolbars page loaded itself when it was made.
  InterfacePage->LoadInterfacePage();
  DrawingPage->LoadDrawingPage();
  MiscPage->LoadMiscPage();
  ToolboxPage->LoadToolboxPage();
  DxfPage->LoadDxfPage();
  PathsPage->LoadPathsPage();
  PathsPage->SessionFolderFollows = [this](const std::string& v) { MiscPage->SessionRowFollows(v); };
  TestingPage->LoadTestingPage();
  DialogScale = InterfacePage->DialogSizeBar->value();
  InterfacePage->DialogSizeCur->setText(QString::number(DialogScale) + percent);
  connect(InterfacePage->DialogSizeBar, &QSlider::valueChanged, this, [this](int v) { DialogSizeBarChange(v); });

  BuildButtons();
  PageControl->setCurrentIndex(std::clamp(g_configPage, 0, kConfigPages - 1));
  if (!PageControl->isTabVisible(PageControl->currentIndex())) PageControl->setCurrentIndex(0);
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int) { PageControl->repaint(); });
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 0, false);
}

void TfConfig::BuildButtons() {
  auto* row = new QHBoxLayout;
  row->addStretch();
  const auto make = [&](const char* name, int32_t caption, int tag) {
    auto* b = new QPushButton(ConfigText(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(75, 25);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    if (tag) b->setProperty("tag", tag);
    row->addWidget(b);
    return b;
  };
  BitBtnOk = make("BitBtnOk", 2654, 101);
  BitBtnApply = make("BitBtnApply", 3730, 0);
  BitBtnCancel = make("BitBtnCancel", 2655, 0);
  BitBtnReset = make("BitBtnReset", 2656, 102);
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  connect(BitBtnOk, &QPushButton::clicked, this, [this] { BtnOKClick(); });
  connect(BitBtnApply, &QPushButton::clicked, this, [this] { BtnApplyClick(); });
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
  connect(BitBtnReset, &QPushButton::clicked, this, [this] { BtnResetClick(); });
}

bool TfConfig::RunStores(bool withTesting) {
  try {
    ToolbarsPage->StoreToolbarsPage(false);
    MenusPage->StoreMenusPage(false);
    InterfacePage->StoreInterfacePage(false);
    DrawingPage->StoreDrawingPage(false);
    MiscPage->StoreMiscPage();
    ToolboxPage->StoreToolboxPage();
    DxfPage->StoreDxfPage();
    PathsPage->StorePathsPage(false);
    if (withTesting) TestingPage->StoreTestingPage();
  } catch (const EIniFileError& e) {
    // Whatever was stored stays stored; the dialog keeps every value the
    // user set, so nothing is lost and OK can be tried again.
    ReportIniError(e.fileName());
    return false;
  }
  return true;
}

void TfConfig::ReportIniError(const std::string& fileName) {
  std::string text = msg_get(kMsgConfigIniNotWritten);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, fileName);
  else text += " " + fileName;
  platform::ShowMessageDialog(text, platform::kMtError, platform::kMbOK);
}

bool TfConfig::WriteEm() {
  bool stored = false;
  {
    const platform::BusyCursor busy;
    stored = RunStores(PageControl->isTabVisible(kTabTesting));
  }
  if (!stored) return false;
  // Stamps show settings such as the date formats as they are now.
  RefreshPlotStamps();
  if (RestartPending()) {
    platform::ShowMessageDialog(msg_get(kMsgConfigRestart), platform::kMtInformation, platform::kMbOK);
    restart_ = false;
    ToolbarsPage->ClearRestart();
    ToolbarsPage->TakeOpeningValues();
    InterfacePage->TakeOpeningValues();
  }
  return true;
}

void TfConfig::ShortcutStore() {
  if (RunStores(false)) accept();
}

void TfConfig::BtnOKClick() {
  if (WriteEm()) accept();
}

void TfConfig::BtnApplyClick() { WriteEm(); }

void TfConfig::BtnCancelClick() { reject(); }

void TfConfig::BtnResetClick() {
  const std::string text = msg_get(2695) + "\n" + msg_get(2696) + "\n\n" + msg_get(1442);
  if (platform::ShowMessageDialog(text, platform::kMtConfirmation, platform::kMbYesNo) == platform::kMrNo) return;
  switch (PageControl->currentIndex()) {
    case kTabMenus: MenusPage->StoreMenusPage(true); break;
    case kTabToolbars: ToolbarsPage->StoreToolbarsPage(true); break;
    case kTabInterface: InterfacePage->StoreInterfacePage(true); break;
    case kTabDrawing: DrawingPage->StoreDrawingPage(true); break;
    case kTabMisc: MiscPage->ResetMiscPage(); break;
    case kTabToolbox: ToolboxPage->ResetToolboxPage(); break;
    case kTabDxf: DxfPage->ResetDxfPage(); break;
    case kTabPaths: PathsPage->StorePathsPage(true); break;
    case kTabTesting:
      try {
        TestingPage->StoreTestingPage();
      } catch (const EIniFileError& e) {
        ReportIniError(e.fileName());
      }
      break;
    default: break;  // the pages that do not store anything yet
  }
}

void TfConfig::DialogSizeBarChange(int position) {
  DialogScale = position;
  InterfacePage->DialogSizeCur->setText(QString::number(position) + ConfigText(6509));
}

void TfConfig::ConfirmAction() { ShortcutStore(); }

void TfConfig::CancelAction() { BtnCancelClick(); }

bool TfConfig::eventFilter(QObject* watched, QEvent* event) {
  // The DXF/DWG page keeps Enter, Escape and the mouse buttons for its own
  // controls; on the Misc. page the middle button is the page's.
  const int page = PageControl ? PageControl->currentIndex() : -1;
  if (page == kTabDxf) return QDialog::eventFilter(watched, event);
  if (page == kTabMisc && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
    return QDialog::eventFilter(watched, event);
  // Clicks on the form itself are ConfigMouseUp's.
  if (watched == this && event->type() == QEvent::MouseButtonRelease) return QDialog::eventFilter(watched, event);
  return TConfirmCancelDialog::eventFilter(watched, event);
}

void TfConfig::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) BtnOKClick();
  else if (event->button() == Qt::RightButton) BtnCancelClick();
  else TConfirmCancelDialog::mouseReleaseEvent(event);
}

void TfConfig::showEvent(QShowEvent* event) {
  getmsgline(savedMessageLine_);
  restart_ = false;
  fontsShown_ = false;
  ToolbarsPage->ClearRestart();
  TConfirmCancelDialog::showEvent(event);
  FormDpiAfterConstruction(this, *dpi_, Shell().MainWidget(), true);
  QWindow* w = windowHandle();
  if (w && !screenHooked_) {
    screenHooked_ = true;
    connect(w, &QWindow::screenChanged, this, [this] { FormDpiChangedHandler(); });
  }
}

void TfConfig::changeEvent(QEvent* event) {
  TConfirmCancelDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    dpi_->Activated = true;
    FormActivate();
  }
}

void TfConfig::SizeSamples(const QFont& font) {
  int32_t width = 75, height = 25;
  Shell().FunctionKeyButtonSize(width, height);
  const QSize size(width, height);
  for (QToolButton* b : CSBtn) {
    b->setFixedSize(size);
    b->setFont(font);
  }
}

void TfConfig::FormActivate() {
  // The fonts in force are shown once each time the dialog opens: a font
  // picked since holds, whatever window the user visits in between, up to
  // OK or Cancel.
  if (!fontsShown_) {
    fontsShown_ = true;
    QFont menuFont = font();
    if (Shell().FunctionKeyMenuFont(menuFont)) {
      // The column sizes its font in pixels for the monitor; the page shows
      // and stores it in points, as it is kept.
      if (menuFont.pointSize() <= 0) menuFont.setPointSize(gui_font_load("MenuBtn").pointSize());
    }
    MenuFontSize = menuFont.pointSize();
    ShowFontCaption(menuFont, *FrMenuFont->PColor(), *FrMenuFont->LCap(), true);
    QFont dwgFont = ReadFontSection(*ini_, "DrawingArea", QFont(QStringLiteral("Courier New"), 10));
    DrawingFontSize = dwgFont.pointSize();
    ShowFontCaption(dwgFont, *FrDwgFont->PColor(), *FrDwgFont->LCap(), true);
  }
  // The list font is always regular, in the program as on the page.
  QFont& list = ProgramListFont();
  list.setBold(false);
  list.setItalic(false);
  InterfacePage->ShowListFont();
  SizeSamples(FrMenuFont->PColor()->font());
}

void TfConfig::FormDpiChangedHandler() {
  const int32_t dpi = DpiOfWindow(this);
  FormDpiChanged(this, dpi, *dpi_);
  QFont f = FrMenuFont->PColor()->font();
  // The samples show the menu font at its size on this monitor.
  f.setPixelSize(static_cast<int>(std::lround(MenuFontSize * static_cast<double>(dpi) / 72.0)));
  SizeSamples(f);
}

void TfConfig::FrLMListFontPColorClick() {
  QFont f = InterfacePage->ListFont;
  if (!PickFont || !PickFont(f, false)) return;
  InterfacePage->ListFont = f;
  InterfacePage->ShowListFont();
}

void TfConfig::FrMenuFontPColorClick() {
  QFont f = FrMenuFont->PColor()->font();
  if (MenuFontSize > 0) f.setPointSize(MenuFontSize);
  if (!PickFont || !PickFont(f, true)) return;
  MenuFontSize = f.pointSize();
  ShowFontCaption(f, *FrMenuFont->PColor(), *FrMenuFont->LCap(), true);
  for (QToolButton* b : CSBtn) MenusPage->ApplySampleFont(*b);
}

void TfConfig::FrDwgFontPColorClick() {
  QFont f = FrDwgFont->PColor()->font();
  f.setPointSize(DrawingFontSize);
  if (!PickFont || !PickFont(f, true)) return;
  DrawingFontSize = f.pointSize();
  ShowFontCaption(f, *FrDwgFont->PColor(), *FrDwgFont->LCap(), true);
}

void TfConfig::FramePanelColorClick(TFrameColorCaption* frame) {
  if (!frame || !PickColor) return;
  const bool customOn = IniStrToBool(ini_->ReadString("PaletteFile", "DoCustomColors", ""), false);
  std::vector<uint32_t> custom;
  if (customOn)
    for (int i = 0; i < 16; ++i) custom.push_back(CfgReadCustomColor(*ini_, i));
  uint32_t color = frame->Color();
  if (!PickColor(color, custom)) return;
  if (static_cast<int32_t>(color) < 0) {
    platform::ShowMessageDialog(msg_get(kMsgSystemColourRefused), platform::kMtWarning, platform::kMbOK);
    return;
  }
  const std::string caption = platform::QStringToCp1252(frame->LCap()->text());
  if (frame == FrHintClr || frame == FrTipClr) {
    FrHintClr->SetColorCaption(color, platform::QStringToCp1252(FrHintClr->LCap()->text()));
    FrTipClr->SetColorCaption(color, platform::QStringToCp1252(FrTipClr->LCap()->text()));
  } else {
    frame->SetColorCaption(color, caption);
  }
  if (customOn) {
    try {
      for (size_t i = 0; i < custom.size(); ++i)
        ini_->WriteString("PaletteFile", CfgCustomColorKey(static_cast<int>(i)), CfgCustomColorText(custom[i]));
    } catch (const EIniFileError&) {
      // The custom colours are a convenience: the chosen colour stands.
    }
  }
}

void TfConfig::done(int result) {
  if (!closed_) {
    closed_ = true;  // before the focus leaves an edit that would validate
    FormClose();
  }
  TConfirmCancelDialog::done(result);
}

void TfConfig::FormClose() {
  ToolbarsPage->ApplyVisibility();
  PrintKeyNames.clear();
  wrtmsg(savedMessageLine_, true);
  g_configPage = PageControl->currentIndex();
  SaveFormPlacement(this, *dpi_);
}

void ShowConfigDialog(int page) {
  if (page >= 0) g_configPage = page;
  TfConfig dialog;
  dialog.exec();
}

}  // namespace krvn
