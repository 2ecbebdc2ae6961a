#include "dialogs/config/config_routines.h"
#include "dialogs/config/misc_page.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "core/drawing_state.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "dialogs/config/config_dialog.h"
#include "dialogs/config/paths_page.h"
#include "controls/folder_browser.h"
#include "files/drawing_names.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "plotting/stamps/plot_stamper.h"
#include "database/upcalls.h"
#include "fonts/font_name_lists.h"
#include "fonts/default_fonts.h"

namespace krvn {

namespace {

// Keys read where they are used: the page only shows and writes them.
using MiscBoolRow = IniCheckRow;
constexpr MiscBoolRow kMiscAtUseRows[] = {
    {"ChkClpBdColor", 2879, "Clipboard", "CopyInColor", true, true},
    {"ChkMultistroke", 2880, "Clipboard", "MultiStroke", true, true},
    {"ChkNoScreenSaver", 6164, "General", "Prevent Windows Screen Saver", false, false},
    {"ChkNoSleep", 6163, "General", "Prevent Windows Sleep", false, false},
    {"ChkCopyKeepsGroups", 6180, "General", "Copy Keeps Groups", false, false},
    {"ChkAllCapsLnk", 6162, "General", "AllCaps Linked", false, false},
    {"ChkSingleLnTxt", 6366, "Single Line Text", "Line Feed Distance Equals Text Height", true, true},
    {"ChkPText", 6367, "Paragraph Text", "Line Feed Distance Equals Text Height", true, true},
    {"ChkSaveAs2Curr", 6166, "General", "SaveAs Uses Current Drawing Folder", false, false},
    {"ChkHatchSingleClick", 6312, "HatchPatterns", "SingleClick", true, true},
};

// Switches of the running program that the store sets with their keys.
using MiscRunningRow = PrefCheckRow;
constexpr MiscRunningRow kMiscRunningRows[] = {
    {"ChkNoTimerPause", 6165, "No Timer Pause", &Preferences::NoTimerPause, false},
    {"ChkCapsLock", 6161, "CapsLock", &Preferences::CapsLock, false},
    {"PltScaleWithView", 4437, "Save Current Plot Scale With View", &Preferences::SaveCurrentPlotScaleWithView, true},
    {"ChkShiftImpMatch", 6178, "Shift For Implied Match", &Preferences::ShiftForImpliedMatch, false},
    {"ChkShiftImpDeSel", 6179, "Shift For Implied Deselect", &Preferences::ShiftForImpliedDeselect, false},
};

constexpr int kAutosaveDefault = 15;
constexpr int kSessionsReset = 3;
constexpr size_t kMiscFontNameMax = 80;

QString MiscText(int32_t message) { return platform::Cp1252ToQString(msg_get(message)); }
std::string MiscStd(const QString& s) { return platform::QStringToCp1252(s); }

bool MiscBool(const TKVIniFile& ini, const char* section, const char* key, bool def) {
  return IniStrToBool(ini.ReadString(section, key, ""), def);
}

int PrintChoiceOf(const std::string& text) {
  const std::string up = AnsiUpperCase(text);
  if (up == "TRUE") return kPrintAlways;
  if (up.empty() || up == "DEFAULT") return kPrintAsDisplayed;
  return kPrintNever;
}

const char* PrintChoiceText(int choice) {
  switch (choice) {
    case kPrintAlways: return "TRUE";
    case kPrintNever: return "FALSE";
    default: return "DEFAULT";
  }
}

std::string MiscNameNoExt(const std::string& name) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

// The name in the combo; when the list does not hold it, its first entry.
void MiscShowFont(QComboBox& combo, const QString& name) {
  const int at = combo.findText(name, Qt::MatchFixedString);
  if (at >= 0) combo.setCurrentIndex(at);
  else if (combo.count() > 0) combo.setCurrentIndex(0);
  else combo.setEditText(name);
}

}  // namespace

TMiscPage::TMiscPage(TfConfig& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
  QWidget* body = nullptr;
  QGridLayout* grid = ScrollingPageGrid(this, body);
  const auto group = [&](int32_t caption, int row, int col, int span = 1) {
    return PageGroup(body, grid, MiscText(caption), row, col, span);
  };

  QGroupBox* dwg = group(2646, 0, 0);
  ChkDefaultDwg = AddCheck(dwg, "ChkDefaultDwg", 3116);
  CDefaultDrawing = new QComboBox(dwg);
  CDefaultDrawing->setObjectName(QStringLiteral("CDefaultDrawing"));
  CDefaultDrawing->setEditable(true);
  dwg->layout()->addWidget(CDefaultDrawing);

  QGroupBox* autosave = group(4501, 0, 1);
  auto* autosaveRow = new QHBoxLayout;
  AutosaveSpin = new QSpinBox(autosave);
  AutosaveSpin->setObjectName(QStringLiteral("AutosaveSpin"));
  AutosaveSpin->setRange(0, 9999);
  autosaveRow->addWidget(AutosaveSpin);
  autosaveRow->addWidget(new QLabel(MiscText(4502), autosave));
  static_cast<QVBoxLayout*>(autosave->layout())->addLayout(autosaveRow);

  QGroupBox* sessions = group(4119, 1, 0, 2);
  SessionsCheckBox = AddCheck(sessions, "SessionsCheckBox", 4130);
  SessionsSpin = new QSpinBox(sessions);
  SessionsSpin->setObjectName(QStringLiteral("SessionsSpin"));
  SessionsSpin->setRange(1, 10);
  sessions->layout()->addWidget(SessionsSpin);
  SessionBaseCheck = AddCheck(sessions, "SessionBaseCheck", 4131);
  auto* pathRow = new QHBoxLayout;
  SessionPathEdit = new QLineEdit(sessions);
  SessionPathEdit->setObjectName(QStringLiteral("SessionPathEdit"));
  SessionPathBtn = new QPushButton(QStringLiteral("..."), sessions);
  SessionPathBtn->setObjectName(QStringLiteral("SessionPathBtn"));
  pathRow->addWidget(SessionPathEdit, 1);
  pathRow->addWidget(SessionPathBtn);
  static_cast<QVBoxLayout*>(sessions->layout())->addLayout(pathRow);

  QGroupBox* clip = group(2878, 2, 0);
  QGroupBox* timer = group(6253, 2, 1);
  QGroupBox* trim = group(6252, 3, 0);
  RG1LnTrim = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(MiscText(6480 + i), trim);
    b->setObjectName(QStringLiteral("RG1LnTrim%1").arg(i));
    RG1LnTrim->addButton(b, i);
    trim->layout()->addWidget(b);
  }
  QGroupBox* copy = group(6251, 3, 1);
  QGroupBox* caps = group(6250, 4, 0);
  QGroupBox* fonts = group(2650, 4, 1);
  for (auto [combo, name, label] : {std::tuple{&CDefaultChr, "CDefaultChr", 3986},
                                    std::tuple{&CDefaultTTF, "CDefaultTTF", 3987}}) {
    fonts->layout()->addWidget(new QLabel(MiscText(label), fonts));
    *combo = new QComboBox(fonts);
    (*combo)->setObjectName(QString::fromLatin1(name));
    (*combo)->setEditable(true);
    fonts->layout()->addWidget(*combo);
  }

  // The print rows: a header, then one row of three buttons per kind.
  QGroupBox* print = group(6167, 5, 0, 2);
  auto* table = new QGridLayout;
  for (int c = 0; c < 4; ++c) {
    auto* header = new QLabel(MiscText(6369 + c), print);
    header->setAlignment(Qt::AlignCenter);
    table->addWidget(header, 0, c);
  }
  for (int r = 0; r < kPrintRows; ++r) {
    auto* label = new QLabel(MiscText(6168 + r), print);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table->addWidget(label, r + 1, 0);
    PrintRows[r] = new QButtonGroup(this);
    for (int c = 0; c < 3; ++c) {
      auto* b = new QRadioButton(print);
      b->setObjectName(QStringLiteral("PrintRow%1_%2").arg(r).arg(c));
      PrintRows[r]->addButton(b, c);
      table->addWidget(b, r + 1, c + 1, Qt::AlignCenter);
    }
  }
  static_cast<QVBoxLayout*>(print->layout())->addLayout(table);

  QGroupBox* lineFeed = group(6365, 6, 0);
  QGroupBox* plotScale = group(4436, 6, 1);
  QGroupBox* saveAs = group(6249, 7, 0);
  QGroupBox* implied = group(6248, 7, 1);
  QGroupBox* deselect = group(6247, 8, 0);
  QGroupBox* hatching = group(6311, 8, 1);
  const std::map<std::string, QGroupBox*> homes = {
      {"ChkClpBdColor", clip},        {"ChkMultistroke", clip},       {"ChkNoScreenSaver", timer},
      {"ChkNoSleep", timer},          {"ChkNoTimerPause", timer},     {"ChkCopyKeepsGroups", copy},
      {"ChkCapsLock", caps},          {"ChkAllCapsLnk", caps},        {"ChkSingleLnTxt", lineFeed},
      {"ChkPText", lineFeed},         {"PltScaleWithView", plotScale}, {"ChkSaveAs2Curr", saveAs},
      {"ChkShiftImpMatch", implied},  {"ChkShiftImpDeSel", deselect}, {"ChkHatchSingleClick", hatching}};
  for (const MiscBoolRow& r : kMiscAtUseRows) AddCheck(homes.at(r.control), r.control, r.caption);
  for (const MiscRunningRow& r : kMiscRunningRows) AddCheck(homes.at(r.control), r.control, r.caption);
  ChkClipbrdExpandStamps = AddCheck(clip, "ChkClipbrdExpandStamps", 3844);
  ChkNoTimerPause = Check("ChkNoTimerPause");
  ChkCapsLock = Check("ChkCapsLock");
  PltScaleWithView = Check("PltScaleWithView");
  ChkShiftImpMatch = Check("ChkShiftImpMatch");
  ChkShiftImpDeSel = Check("ChkShiftImpDeSel");
  ScrollDownOnly(body);

  connect(SessionsCheckBox, &QCheckBox::clicked, this, [this] { SessionsCheckBoxClick(); });
  connect(SessionBaseCheck, &QCheckBox::clicked, this, [this] { SessionBaseCheckClick(); });
  connect(SessionPathBtn, &QPushButton::clicked, this, [this] { SessionPathBtnClick(); });
  // Checked when the edit is left: typing passes through folders that do not
  // exist yet on the way to one that does.
  connect(SessionPathEdit, &QLineEdit::editingFinished, this, [this] { SessionPathEditChange(); });
}

QCheckBox* TMiscPage::AddCheck(QWidget* parent, const char* name, int32_t caption) {
  auto* box = new QCheckBox(MiscText(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  parent->layout()->addWidget(box);
  checks_[name] = box;
  return box;
}

QCheckBox* TMiscPage::Check(const std::string& name) const {
  const auto it = checks_.find(name);
  return it == checks_.end() ? nullptr : it->second;
}

int TMiscPage::PrintRow(int row) const { return PrintRows[row]->checkedId(); }
void TMiscPage::SetPrintRow(int row, int choice) { PrintRows[row]->button(choice)->setChecked(true); }
int TMiscPage::TrimItem() const { return RG1LnTrim->checkedId(); }
void TMiscPage::SetTrimItem(int item) { RG1LnTrim->button(item)->setChecked(true); }

void TMiscPage::LoadMiscPage() {
  const TKVIniFile& ini = owner_.IniFile();
  // The default drawing: the drawings of the default-drawings folder.
  std::vector<std::string> names;
  const std::string folder = owner_.ReadPathSetting(PATH_DEFAULT_DWG);
  if (!folder.empty() && platform::FolderExists(folder))
    FindFileNames(names, folder + "*." + msg_get(kMsgDrawingExtension), false, false, true);
  CDefaultDrawing->clear();
  for (const std::string& n : names) CDefaultDrawing->addItem(platform::Cp1252ToQString(n));
  CDefaultDrawing->setEditText(platform::Cp1252ToQString(
      MiscNameNoExt(ini.ReadString("General", "DEFAULT_DRAWING_NAME", ""))));
  // Only the exact text counts here, unlike the boolean rule.
  ChkDefaultDwg->setChecked(ini.ReadString("General", "USE_DFLT_DWG", "FALSE") == "TRUE");
  CDefaultDrawing->setEnabled(ChkDefaultDwg->isChecked());
  connect(ChkDefaultDwg, &QCheckBox::clicked, this, [this] { ChkDefaultDwgClick(); });

  AutosaveSpin->setValue(ini.ReadInteger("General", "Autosave Interval", kAutosaveDefault));
  SessionsCheckBox->setChecked(Prefs.CreateSessionFiles);
  SessionsSpin->setToolTip(QString());
  SessionsSpin->setValue(ini.ReadInteger("General", "Drawing Sessions", 0));  // 0 shows as 1
  SessionBaseCheck->setChecked(!Prefs.SessionFilesLiveWithDrawing);
  SessionPathEdit->setText(platform::Cp1252ToQString(owner_.ToAbsolutePath(GetPathFolder(PATH_SESSIONS, true))));
  SessionsCheckBoxClick();

  for (const MiscBoolRow& r : kMiscAtUseRows) Check(r.control)->setChecked(MiscBool(ini, r.section, r.key, r.def));
  for (const MiscRunningRow& r : kMiscRunningRows) Check(r.control)->setChecked(Prefs.*r.field);
  ChkClipbrdExpandStamps->setChecked(GetPlotStamper().ClipboardExpand());

  const std::string trim = ini.ReadString("General", "1LineTrim By Entity", "True");
  SetTrimItem(trim.size() < 2 ? kTrimLastUsed : IniStrToBool(trim, true) ? kTrimByEntity : kTrimTwoPoints);

  CDefaultChr->clear();
  for (const std::string& n : LoadableFontNames(0)) CDefaultChr->addItem(platform::Cp1252ToQString(n));
  CDefaultTTF->clear();
  for (const std::string& n : LoadableFontNames(1)) CDefaultTTF->addItem(platform::Cp1252ToQString(n));
  CDefaultChr->setEditText(platform::Cp1252ToQString(DefaultFonts.vectorFont));
  CDefaultTTF->setEditText(platform::Cp1252ToQString(DefaultFonts.trueTypeFont));

  for (int r = 0; r < kPrintRows; ++r) {
    const std::string& key = r < static_cast<int>(owner_.PrintKeyNames.size()) ? owner_.PrintKeyNames[r] : "";
    SetPrintRow(r, key.empty() ? kPrintAsDisplayed : PrintChoiceOf(ini.ReadString("Printer", key, "")));
  }
}

void TMiscPage::StoreMiscPage() {
  TKVIniFile& ini = owner_.IniFile();
  ini.WriteString("General", "USE_DFLT_DWG", BoolToIniStr(ChkDefaultDwg->isChecked()));
  ini.WriteString("General", "DEFAULT_DRAWING_NAME",
                  MiscStd(CDefaultDrawing->currentText()) + "." + AnsiUpperCase(msg_get(kMsgDrawingExtension)));
  const int minutes = AutosaveSpin->value();
  ini.WriteInteger("General", "Autosave Interval", minutes);
  SetSavevarAutosaveInterval(minutes);
  Shell().SetAutoSaveIntervals(minutes);
  Prefs.CreateSessionFiles = SessionsCheckBox->isChecked();
  ini.WriteInteger("General", "Drawing Sessions", SessionsSpin->value());
  Prefs.SessionFilesLiveWithDrawing = !SessionBaseCheck->isChecked();
  ini.WriteString("Paths", "Session Files Live With Drawing", BoolToIniStr(Prefs.SessionFilesLiveWithDrawing));
  if (SessionBaseCheck->isChecked()) {
    SessionPathEditChange();
    ini.WriteString("Paths", "PATH_SESSIONS", MiscStd(SessionPathEdit->text()));
  }
  ini.WriteString("General", "Create Session Files", BoolToIniStr(SessionsCheckBox->isChecked()));
  for (const MiscBoolRow& r : kMiscAtUseRows) {
    ini.WriteString(r.section, r.key, BoolToIniStr(Check(r.control)->isChecked()));
    if (std::string_view(r.control) == "ChkMultistroke")
      GetPlotStamper().SetClipboardExpand(ChkClipbrdExpandStamps->isChecked(), &ini);
  }
  for (const MiscRunningRow& r : kMiscRunningRows) {
    Prefs.*r.field = Check(r.control)->isChecked();
    ini.WriteString("General", r.key, BoolToIniStr(Prefs.*r.field));
  }
  static constexpr const char* kTrimText[3] = {"", "TRUE", "FALSE"};
  ini.WriteString("General", "1LineTrim By Entity", kTrimText[std::clamp(TrimItem(), 0, 2)]);
  DefaultFonts.vectorFont = MiscStd(CDefaultChr->currentText()).substr(0, kMiscFontNameMax);
  ini.WriteString("General", "FONTNAME", DefaultFonts.vectorFont);
  DefaultFonts.trueTypeFont = MiscStd(CDefaultTTF->currentText()).substr(0, kMiscFontNameMax);
  ini.WriteString("General", "FONTNAME_TTF", DefaultFonts.trueTypeFont);
  for (int r = 0; r < kPrintRows && r < static_cast<int>(owner_.PrintKeyNames.size()); ++r)
    if (!owner_.PrintKeyNames[r].empty())
      ini.WriteString("Printer", owner_.PrintKeyNames[r], PrintChoiceText(PrintRow(r)));
}

void TMiscPage::ResetMiscPage() {
  ChkDefaultDwg->setChecked(false);
  CDefaultDrawing->setEditText(QString());
  CDefaultDrawing->setEnabled(false);
  AutosaveSpin->setValue(kAutosaveDefault);
  SessionsCheckBox->setChecked(false);
  SessionsSpin->setValue(kSessionsReset);
  SessionBaseCheck->setChecked(false);
  SessionPathEdit->setText(platform::Cp1252ToQString(owner_.InstallDir() + "Drawings\\"));
  SessionsCheckBoxClick();
  for (const MiscBoolRow& r : kMiscAtUseRows) Check(r.control)->setChecked(r.reset);
  for (const MiscRunningRow& r : kMiscRunningRows) Check(r.control)->setChecked(r.reset);
  ChkClipbrdExpandStamps->setChecked(TPlotStamper::DefaultClipboardExpand());
  SetTrimItem(kTrimByEntity);
  MiscShowFont(*CDefaultChr, QStringLiteral("ROMANS"));
  MiscShowFont(*CDefaultTTF, QStringLiteral("ARIAL"));
  for (int r = 0; r < kPrintRows; ++r) SetPrintRow(r, kPrintAsDisplayed);
}

void TMiscPage::ChkDefaultDwgClick() {
  CDefaultDrawing->setEnabled(ChkDefaultDwg->isChecked());
  if (ChkDefaultDwg->isChecked() && CDefaultDrawing->count() > 0 && isVisible()) CDefaultDrawing->showPopup();
}

void TMiscPage::SessionsCheckBoxClick() {
  const bool on = SessionsCheckBox->isChecked();
  SessionsSpin->setEnabled(on);
  SessionBaseCheck->setEnabled(on);
  if (on) SessionBaseCheckClick();
  else {
    SessionPathBtn->setEnabled(false);
    SessionPathEdit->setEnabled(false);
  }
}

void TMiscPage::SessionBaseCheckClick() {
  SessionPathBtn->setEnabled(SessionBaseCheck->isChecked());
  SessionPathEdit->setEnabled(SessionBaseCheck->isChecked());
}

void TMiscPage::SessionPathBtnClick() {
  std::string folder = owner_.ToAbsolutePath(MiscStd(SessionPathEdit->text()));
  if (!FolderBrowseMsg(4160, 4171, folder)) return;
  SessionPathEdit->setText(platform::Cp1252ToQString(AnsiUpperCase(folder)));
  SessionPathEditChange();
}

void TMiscPage::SessionPathEditChange() {
  if (owner_.Closing()) return;  // the focus leaves the edit as the dialog closes
  const std::string typed = MiscStd(SessionPathEdit->text());
  if (typed.empty() || !platform::FolderExists(owner_.ToAbsolutePath(typed))) {
    SessionPathEdit->setText(platform::Cp1252ToQString(owner_.ToAbsolutePath(GetPathFolder(PATH_SESSIONS, true))));
    SessionPathEdit->selectAll();
    if (SessionPathEdit->isVisible()) SessionPathEdit->setFocus();
  }
  if (TPathsPage* paths = owner_.PathsPage) {
    const int row = paths->RowOfEntry(PATH_SESSIONS);
    if (row >= 0) paths->SetRowValue(row, MiscStd(SessionPathEdit->text()));
  }
}

void TMiscPage::SessionRowFollows(const std::string& value) {
  SessionPathEdit->setText(platform::Cp1252ToQString(owner_.ToAbsolutePath(value)));
}

}  // namespace krvn
