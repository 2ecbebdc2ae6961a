#include "dialogs/config/menus_page.h"

#include <QtGui/QFontDatabase>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <cmath>
#include <tuple>

#include "commands/function_labels.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "dialogs/config/config_dialog.h"
#include "dialogs/config/config_routines.h"
#include "dialogs/config/drawing_page.h"
#include "controls/small_controls.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "controls/form_dpi_scaling.h"
#include "database/upcalls.h"
#include "controls/gui_colors.h"

namespace krvn {

namespace {

constexpr uint32_t MnRgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}
constexpr uint32_t kMnBlue = MnRgb(43, 72, 160);
constexpr uint32_t kMnWhite = MnRgb(255, 255, 255);

// The twelve button colours: frame, caption, key of section MenuTextColor,
// reset colour, and the running colour of the column.
struct MenuColorRow {
  const char* frame;
  int32_t caption;
  const char* key;
  uint32_t reset;
  QColor& (*running)(GuiColors&);
};
const MenuColorRow kMenuColorRows[] = {
    {"FrNTextClr", 3940, "NormalButton", MnRgb(0, 0, 0), [](GuiColors& g) -> QColor& { return g.plain.text; }},
    {"FrNHClr", 3941, "HighLight", kMnBlue, [](GuiColors& g) -> QColor& { return g.highLight; }},
    {"FrNHTextClr", 3942, "HighLightTextClr", kMnWhite, [](GuiColors& g) -> QColor& { return g.plain.hotText; }},
    {"FrONTextClr", 3940, "ToggleButtonOn", MnRgb(90, 117, 42), [](GuiColors& g) -> QColor& { return g.on.text; }},
    {"FrONHClr", 3941, "HighLightOnClr", kMnBlue, [](GuiColors& g) -> QColor& { return g.on.hot; }},
    {"FrONHTextClr", 3942, "HighLightOnTextClr", kMnWhite, [](GuiColors& g) -> QColor& { return g.on.hotText; }},
    {"FrOFFTextClr", 3940, "ToggleButtonOff", MnRgb(153, 0, 51), [](GuiColors& g) -> QColor& { return g.off.text; }},
    {"FrOFFHClr", 3941, "HighLightOffClr", kMnBlue, [](GuiColors& g) -> QColor& { return g.off.hot; }},
    {"FrOFFHTextClr", 3942, "HighLightOffTextClr", kMnWhite, [](GuiColors& g) -> QColor& { return g.off.hotText; }},
    {"FrALTextClr", 3940, "LayerButtonActive", kMnBlue, [](GuiColors& g) -> QColor& { return g.special.text; }},
    {"FrALHClr", 3941, "HighLightActiveLyrClr", kMnBlue, [](GuiColors& g) -> QColor& { return g.special.hot; }},
    {"FrALHTextClr", 3942, "HighLightActiveLyrTextClr", kMnWhite,
     [](GuiColors& g) -> QColor& { return g.special.hotText; }},
};

// Keys the column or the commands read themselves.
using MenuKeyRow = IniCheckRow;
constexpr MenuKeyRow kMenuKeyRows[] = {
    {"ChkShowFKeys", 6182, "MenuBtn", "SuppressLabels", false, false},
    {"ChkClassicStyle", 4256, "MenuBtn", "Classic", false, false},
    {"ChkClassicLabel", 4257, "MenuBtn", "ShortLabels", false, false},
    {"ChkAndCopy", 3151, "General", "AndCopyRemembersStatus", true, true},
    {"ChkMultiRemember", 6181, "General", "MultiRemembersStatus", true, true},
};

// Running switches (section General); the two edit boxes show the inverse.
struct MenuPrefRow {
  const char* control;
  int32_t caption;
  const char* key;
  bool Preferences::*field;
  bool boxInverse;
  bool reset;
};
constexpr MenuPrefRow kMenuPrefRows[] = {
    {"ChkScrollFwdBtn", 6310, "No Scroll Keys", &Preferences::NoScrollKeys, false, false},
    {"ChkNew3DMenus", 6183, "New 3D Menus", &Preferences::New3DMenus, false, false},
    {"ViewDependant2D", 4637, "EditForceTo2D", &Preferences::EditForceTo2D, true, true},
    {"ViewDependant3D", 4638, "EditForceTo3D", &Preferences::EditForceTo3D, true, true},
};

constexpr int kBtnWidthDefault = 12;
constexpr int kHintDelayReset = 800;
constexpr int kHintHideDelayReset = 2500;
constexpr uint32_t kFnKeyReset = MnRgb(148, 148, 128);
constexpr uint32_t kHintColorReset = MnRgb(251, 233, 167);

QString MnText(int32_t message) { return platform::Cp1252ToQString(msg_get(message)); }

uint32_t MnColorRef(const QColor& c) { return MnRgb(c.red(), c.green(), c.blue()); }

QString MnColorName(uint32_t c) { return platform::ToQColor(c).name(); }

QSpinBox* MnSpin(QWidget* parent, const char* name, int lo, int hi) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(lo, hi);
  return s;
}

QSlider* MnBar(QWidget* parent, const char* name) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setRange(1, 100);
  return bar;
}

}  // namespace

TMenusPage::TMenusPage(TfConfig& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  QWidget* body = nullptr;
  QGridLayout* grid = ScrollingPageGrid(this, body);
  const auto group = [&](int32_t caption, int row, int col, int span = 1) {
    return PageGroup(body, grid, MnText(caption), row, col, span);
  };
  const auto frame = [&](QWidget* parent, const char* name) {
    auto* f = new TFrameColorCaption(parent);
    f->setObjectName(QString::fromLatin1(name));
    parent->layout()->addWidget(f);
    frames_[name] = f;
    return f;
  };
  const auto check = [&](QWidget* parent, const char* name, int32_t caption) {
    auto* b = new QCheckBox(MnText(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    parent->layout()->addWidget(b);
    checks_[name] = b;
    return b;
  };
  const auto sample = [&](QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true);
    parent->layout()->addWidget(b);
    return b;
  };
  QGroupBox* font = group(6229, 0, 0);
  FrMenuFont = frame(font, "FrMenuFont");
  QGroupBox* keys = group(6230, 0, 1);
  FrFnKeyClr = frame(keys, "FrFnKeyClr");
  check(keys, "ChkShowFKeys", 6182);
  QGroupBox* scrollKeys = group(6309, 1, 0);
  check(scrollKeys, "ChkScrollFwdBtn", 6310);
  QGroupBox* size = group(6231, 1, 1);
  for (auto [spin, name, label, lo] : {std::tuple{&SpinBtnWidth, "SpinBtnWidth", 6185, 0},
                                       std::tuple{&SpinBtnHeight, "SpinBtnHeight", 6257, 0},
                                       std::tuple{&SpinBtnSpacing, "SpinBtnSpacing", 6184, 0}}) {
    size->layout()->addWidget(new QLabel(MnText(label), size));
    *spin = MnSpin(size, name, lo, 999);
    size->layout()->addWidget(*spin);
  }
  QGroupBox* tips = group(3716, 2, 0);
  FrHintClr = frame(tips, "FrHintClr");
  tips->layout()->addWidget(new QLabel(MnText(3717), tips));
  HintDelayBar = MnBar(tips, "HintDelayBar");
  tips->layout()->addWidget(HintDelayBar);
  tips->layout()->addWidget(new QLabel(MnText(4151), tips));
  HintHideDelayBar = MnBar(tips, "HintHideDelayBar");
  tips->layout()->addWidget(HintHideDelayBar);
  QGroupBox* classic = group(4255, 2, 1);
  ChkClassicStyle = check(classic, "ChkClassicStyle", 4256);
  ChkClassicLabel = check(classic, "ChkClassicLabel", 4257);
  struct StyleGroup {
    int32_t caption;
    const char* sample;
    QToolButton** button;
    int firstRow;
  } styles[] = {{3943, "CSBtnN", &CSBtnN, 0}, {3945, "CSBtnON", &CSBtnON, 3}, {3946, "CSBtnOFF", &CSBtnOFF, 6},
                {3944, "CSBtnAL", &CSBtnAL, 9}};
  int n = 0;
  for (StyleGroup& s : styles) {
    QGroupBox* g = group(s.caption, 3 + n / 2, n % 2);
    ++n;
    for (int i = 0; i < 3; ++i) {
      const MenuColorRow& r = kMenuColorRows[s.firstRow + i];
      frame(g, r.frame)->SetColorMessage(0, r.caption);
    }
    *s.button = sample(g, s.sample);
  }
  QGroupBox* new3D = group(6232, 5, 0);
  check(new3D, "ChkNew3DMenus", 6183);
  QGroupBox* andCopy = group(3150, 5, 1);
  check(andCopy, "ChkAndCopy", 3151);
  QGroupBox* view = group(4636, 6, 0);
  check(view, "ViewDependant2D", 4637);
  check(view, "ViewDependant3D", 4638);
  QGroupBox* multi = group(6233, 6, 1);
  check(multi, "ChkMultiRemember", 6181);
  ScrollDownOnly(body);
  for (QSlider* bar : {HintDelayBar, HintHideDelayBar})
    connect(bar, &QSlider::valueChanged, this, [this, bar] { HintBarChange(bar); });
}

TFrameColorCaption* TMenusPage::Frame(const std::string& name) const {
  const auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : it->second;
}

std::vector<TFrameColorCaption*> TMenusPage::ColourFrames() const {
  std::vector<TFrameColorCaption*> out;
  for (const auto& [name, frame] : frames_)
    if (frame != FrMenuFont) out.push_back(frame);
  return out;
}

QCheckBox* TMenusPage::Check(const std::string& name) const {
  const auto it = checks_.find(name);
  return it == checks_.end() ? nullptr : it->second;
}

void TMenusPage::LoadMenusPage() {
  const TKVIniFile& ini = owner_.IniFile();
  GuiColors& g = GuiColorSettings();
  QFont font = gui_font_load("MenuBtn");
  owner_.MenuFontSize = font.pointSize();
  ShowFontCaption(font, *FrMenuFont->PColor(), *FrMenuFont->LCap(), true);
  FrFnKeyClr->SetColorMessage(MnColorRef(g.functionKey), 3939);
  FrHintClr->SetColorMessage(MnColorRef(g.hintColor), 3720);
  for (const MenuColorRow& r : kMenuColorRows) Frame(r.frame)->SetColorMessage(MnColorRef(r.running(g)), r.caption);
  for (const MenuKeyRow& r : kMenuKeyRows)
    Check(r.control)->setChecked(IniStrToBool(ini.ReadString(r.section, r.key, ""), r.def));
  for (const MenuPrefRow& r : kMenuPrefRows)
    Check(r.control)->setChecked(r.boxInverse ? !(Prefs.*r.field) : Prefs.*r.field);
  SpinBtnWidth->setValue(ini.ReadInteger("MenuBtn", "BTN_WIDTH", kBtnWidthDefault));
  SpinBtnHeight->setValue(ini.ReadInteger("MenuBtn", "BTN_HEIGHT", 0));
  SpinBtnSpacing->setValue(ini.ReadInteger("MenuBtn", "BTN_SPACING", 1));
  {
    const QSignalBlocker b1(HintDelayBar), b2(HintHideDelayBar);
    HintPauseMs = std::max(1, Prefs.HintDelay);
    HintHidePauseMs = std::max(1, Prefs.HintHideDelay);
    HintDelayBar->setValue(HintPauseMs / 100);
    HintHideDelayBar->setValue(HintHidePauseMs / 200);
  }
  StyleSampleButton(6234, *CSBtnN, *Frame("FrNHTextClr"), *Frame("FrNHClr"), *Frame("FrNTextClr"));
  StyleSampleButton(6235, *CSBtnON, *Frame("FrONHTextClr"), *Frame("FrONHClr"), *Frame("FrONTextClr"));
  StyleSampleButton(6236, *CSBtnOFF, *Frame("FrOFFHTextClr"), *Frame("FrOFFHClr"), *Frame("FrOFFTextClr"));
  StyleSampleButton(6237, *CSBtnAL, *Frame("FrALHTextClr"), *Frame("FrALHClr"), *Frame("FrALTextClr"));
}

void TMenusPage::StyleSampleButton(int32_t caption, QToolButton& button, const TFrameColorCaption& highlightText,
                                   const TFrameColorCaption& highlight, const TFrameColorCaption& text) {
  button.setText(MnText(caption));
  button.setAutoRaise(true);
  button.setFont(FrMenuFont->PColor()->font());
  button.setStyleSheet(QStringLiteral("QToolButton{color:%1;}QToolButton:hover{color:%2;background-color:%3;}")
                           .arg(MnColorName(text.Color()), MnColorName(highlightText.Color()),
                                MnColorName(highlight.Color())));
}

void TMenusPage::ApplySampleFont(QToolButton& button) {
  QFont f = FrMenuFont->PColor()->font();
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(owner_.MenuFontSize * FormPixelsPerInch(&owner_) / 72.0))));
  button.setFont(f);
}

void TMenusPage::HintBarChange(QSlider* moved) {
  // Only the moved bar's delay: the other keeps its exact value.
  if (moved == HintDelayBar) HintPauseMs = HintDelayBar->value() * 100;
  if (moved == HintHideDelayBar) HintHidePauseMs = HintHideDelayBar->value() * 200;
}

void TMenusPage::StoreMenusPage(bool reset) {
  if (reset) {
    QFont icon = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    owner_.MenuFontSize = icon.pointSize();
    ShowFontCaption(icon, *FrMenuFont->PColor(), *FrMenuFont->LCap(), true);
    FrFnKeyClr->SetColorMessage(kFnKeyReset, 3939);
    for (const MenuKeyRow& r : kMenuKeyRows) Check(r.control)->setChecked(r.reset);
    for (const MenuPrefRow& r : kMenuPrefRows) Check(r.control)->setChecked(r.reset);
    const int ppi = FormPixelsPerInch(Shell().MainWidget());
    SpinBtnWidth->setValue(static_cast<int>(std::lround(kBtnWidthDefault * ppi / 96.0)));
    SpinBtnHeight->setValue(0);
    SpinBtnSpacing->setValue(1);
    FrHintClr->SetColorMessage(kHintColorReset, 3720);
    if (owner_.FrTipClr) owner_.FrTipClr->SetColorMessage(kHintColorReset, 3720);
    HintDelayBar->setValue(kHintDelayReset / 100);
    HintHideDelayBar->setValue(kHintHideDelayReset / 200);
    HintPauseMs = kHintDelayReset;
    HintHidePauseMs = kHintHideDelayReset;
    for (const MenuColorRow& r : kMenuColorRows) Frame(r.frame)->SetColorMessage(r.reset, r.caption);
    return;
  }
  TKVIniFile& ini = owner_.IniFile();
  QFont font = FrMenuFont->PColor()->font();
  if (owner_.MenuFontSize > 0) font.setPointSize(owner_.MenuFontSize);
  WriteFontSection(ini, "MenuBtn", font);
  ini.WriteString("MenuTextColor", "FunctionKey", ColorRefToIniText(FrFnKeyClr->Color()));
  ini.WriteInteger("MenuBtn", "BTN_WIDTH", SpinBtnWidth->value());
  ini.WriteInteger("MenuBtn", "BTN_HEIGHT", SpinBtnHeight->value());
  ini.WriteInteger("MenuBtn", "BTN_SPACING", SpinBtnSpacing->value());
  ini.WriteString("Hints", "Color", ColorRefToIniText(FrHintClr->Color()));
  Prefs.HintDelay = HintPauseMs;
  ini.WriteInteger("Hints", "Delay", HintPauseMs);
  Prefs.HintHideDelay = HintHidePauseMs;
  ini.WriteInteger("Hints", "Hide Delay", HintHidePauseMs);
  const bool shortLabelsBefore = IniStrToBool(ini.ReadString("MenuBtn", "ShortLabels", ""), false);
  for (const MenuKeyRow& r : kMenuKeyRows) ini.WriteString(r.section, r.key, BoolToIniStr(Check(r.control)->isChecked()));
  for (const MenuColorRow& r : kMenuColorRows)
    ini.WriteString("MenuTextColor", r.key, ColorRefToIniText(Frame(r.frame)->Color()));
  for (const MenuPrefRow& r : kMenuPrefRows) {
    const bool box = Check(r.control)->isChecked();
    Prefs.*r.field = r.boxInverse ? !box : box;
    ini.WriteString("General", r.key, BoolToIniStr(Prefs.*r.field));
  }
  Prefs.ScrollKeyMode = Prefs.NoScrollKeys ? 2 : 0;
  // The column takes its colours, font and sizes from the keys just written.
  gui_colors_default();
  gui_colors_load();
  if (ChkClassicLabel->isChecked() != shortLabelsBefore) {
    lbl_files_load();
    ++labelReloads_;
  }
  if (Shell().RebuildFunctionKeyColumn()) lblson(true);
}

}  // namespace krvn
