// The shading settings dialog and the light files it loads and saves.
#include "shading/settings/gl_setting_dialog.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>
#include <vector>

#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "controls/colour_palette_dialog.h"
#include "controls/image_open_dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "commands/function_labels.h"
#include "shading/settings/light_markers.h"
#include "core/expressions.h"

namespace krvn {

namespace {

constexpr double kUnitsPerFoot = 384;
constexpr double kUnitsPerInch = 32;
constexpr int32_t kLightFileDefaultColour = 25;

QString Text(int32_t message) { return platform::Cp1252ToQString(msg_get(message)); }

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// The groups of digits of the written form: "-" then 1, 2 or 4 groups.
bool ReadDottedDistance(const std::string& text, double& value) {
  std::string t = text;
  bool negative = false;
  if (!t.empty() && t[0] == '-') {
    negative = true;
    t.erase(0, 1);
  }
  std::vector<long long> groups;
  std::string digits;
  for (size_t k = 0; k <= t.size(); ++k) {
    if (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k]))) {
      digits += t[k];
      if (digits.size() > 9) return false;
      continue;
    }
    if (k < t.size() && t[k] != '.' && t[k] != ',') return false;
    if (digits.empty()) return false;
    groups.push_back(std::stoll(digits));
    digits.clear();
  }
  if (groups.size() != 1 && groups.size() != 2 && groups.size() != 4) return false;
  double units = groups[0] * kUnitsPerFoot;
  if (groups.size() >= 2) units += groups[1] * kUnitsPerInch;
  if (groups.size() == 4) {
    if (groups[3] == 0) return false;
    units += static_cast<double>(groups[2]) / static_cast<double>(groups[3]) * kUnitsPerInch;
  }
  value = negative ? -units : units;
  return true;
}

int32_t ClampedInt(const TKVIniFile& ini, const char* section, const char* key, int32_t def, int32_t lo,
                   int32_t hi) {
  return std::clamp(ini.ReadInteger(section, key, def), lo, hi);
}

QString QtFilter(const std::string& filter) {
  // The program's "name|patterns|name|patterns" as Qt's "name (patterns)".
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t bar; (bar = filter.find('|', start)) != std::string::npos; start = bar + 1)
    parts.push_back(filter.substr(start, bar - start));
  parts.push_back(filter.substr(start));
  QStringList out;
  for (size_t k = 0; k + 1 < parts.size(); k += 2) {
    std::string patterns = parts[k + 1];
    std::replace(patterns.begin(), patterns.end(), ';', ' ');
    out << platform::Cp1252ToQString(parts[k] + " (" + patterns + ")");
  }
  return out.join(QStringLiteral(";;"));
}

std::string AskLightFile(QWidget* parent, bool save) {
  QFileDialog dialog(parent, Text(save ? kMsgLightFileSaveTitle : kMsgLightFileOpenTitle),
                     platform::Cp1252ToQString(platform::ToNativePath(GetPathFolder(PATH_SHADER, false))),
                     QtFilter(msg_get(kMsgLightFileFilter)));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  std::string ext = msg_get(kMsgLightFileExt);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  dialog.setDefaultSuffix(platform::Cp1252ToQString(ext));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
  return platform::FromNativePath(platform::QStringToCp1252(dialog.selectedFiles().first()));
}

std::string LightSection(int32_t n) { return "LIGHT_" + std::to_string(n); }

}  // namespace

std::string LightFileDistToText(double distance) {
  const double rounded = std::nearbyint(distance);
  long long units = static_cast<long long>(std::fabs(rounded));
  std::string text = rounded < 0 ? "-" : "";
  const long long feet = units / 384;
  units %= 384;
  const long long inches = units / 32;
  const long long fraction = units % 32;
  // The separator is a point whatever the locale, so that a file written
  // under one reads back under any other.
  text += std::to_string(feet);
  if (inches != 0 || fraction != 0) text += "." + std::to_string(inches);
  if (fraction != 0) {
    const long long g = std::gcd(fraction, 32LL);
    text += "." + std::to_string(fraction / g) + "." + std::to_string(32 / g);
  }
  return text;
}

double LightFileTextToDist(const std::string& text) {
  const std::string t = Trim(text);
  if (t.empty()) return 0;
  double value = 0;
  if (ReadDottedDistance(t, value)) return value;
  if (todis_unit(t, 0, value) && std::isfinite(value)) return value;
  return 0;
}

void ReadLightFile(const std::string& fileName, GLLights& lights, GLShadeSettings& settings) {
  TKVIniFile ini(fileName);
  settings.ambient = static_cast<int16_t>(ClampedInt(ini, "AMBIENT", "Intensity", 50, 0, 100));
  const int32_t sun = ini.ReadInteger("SUN", "Position", 0);
  settings.sunPos = static_cast<uint8_t>(sun >= 0 && sun <= 7 ? sun : 0);
  settings.sunIntensity = static_cast<int16_t>(ClampedInt(ini, "SUN", "Intensity", 10, 0, 100));
  settings.sunOn = ini.ReadBool("SUN", "ON", false) ? 1 : 0;
  settings.edgeType = 0;
  settings.highlight = 0;
  settings.scale = 100;
  settings.showLights = 1;
  for (int32_t n = 1; n <= kGLLightCount; ++n) {
    const std::string section = LightSection(n);
    GLLightRec& l = lights[static_cast<size_t>(n - 1)];
    std::string name = ini.ReadString(section, "Name", section);
    SetGLLightRecName(l, name.substr(0, kGLLightNameWidth));
    l.position = point{LightFileTextToDist(ini.ReadString(section, "PositionX", "0")),
                       LightFileTextToDist(ini.ReadString(section, "PositionY", "0")),
                       LightFileTextToDist(ini.ReadString(section, "PositionZ", "0"))};
    const int32_t colour = ini.ReadInteger(section, "Intensity", kLightFileDefaultColour);
    l.colour = colour >= 0 && colour <= 0xFFFFFF ? colour : kLightFileDefaultColour;
    l.on = ini.ReadBool(section, "IsOn", false) ? 1 : 0;
    l.castsShadow = ini.ReadBool(section, "CastShadow", n == 1) ? 1 : 0;
  }
}

bool WriteLightFile(const std::string& fileName, const GLLights& lights, const GLShadeSettings& settings) {
  try {
    TKVIniFile ini(fileName);
    ini.WriteInteger("AMBIENT", "Intensity", settings.ambient);
    ini.WriteInteger("SUN", "Position", settings.sunPos);
    ini.WriteInteger("SUN", "Intensity", settings.sunIntensity);
    ini.WriteString("SUN", "ON", settings.sunOn ? "1" : "0");
    for (int32_t n = 1; n <= kGLLightCount; ++n) {
      const std::string section = LightSection(n);
      const GLLightRec& l = lights[static_cast<size_t>(n - 1)];
      ini.WriteString(section, "Name", GLLightRecName(l));
      ini.WriteString(section, "PositionX", LightFileDistToText(l.position.x));
      ini.WriteString(section, "PositionY", LightFileDistToText(l.position.y));
      ini.WriteString(section, "PositionZ", LightFileDistToText(l.position.z));
      ini.WriteInteger(section, "Intensity", l.colour);
      ini.WriteString(section, "IsOn", l.on ? "1" : "0");
      ini.WriteString(section, "CastShadow", l.castsShadow ? "1" : "0");
    }
    ini.UpdateFile();
  } catch (const EIniFileError&) {
    return false;
  }
  return true;
}

// ---- the dialog ----

TFGlSetting::TFGlSetting(QWidget* parent) : TConfirmCancelDialog(parent) {
  setObjectName(QStringLiteral("FGlSetting"));
  BuildControls();
}

TFGlSetting::~TFGlSetting() = default;

void TFGlSetting::BuildControls() {
  setWindowTitle(Text(-959));
  auto* root = new QVBoxLayout(this);
  auto named = [](QWidget* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
  };
  auto check = [&](const char* name, int32_t message) {
    auto* c = new QCheckBox(Text(message), this);
    named(c, name);
    return c;
  };
  auto spin = [&](const char* name, int lo, int hi) {
    auto* s = new QSpinBox(this);
    s->setRange(lo, hi);
    named(s, name);
    return s;
  };
  auto edit = [&](const char* name) {
    auto* e = new QLineEdit(this);
    named(e, name);
    return e;
  };
  auto button = [&](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    named(b, name);
    return b;
  };

  // Lights.
  auto* lights = new QGroupBox(Text(-1310), this);
  auto* lg = new QGridLayout(lights);
  CLtInfo = new QComboBox(this);
  named(CLtInfo, "CLtInfo");
  for (int n = 1; n <= kGLLightCount; ++n) CLtInfo->addItem(QString::number(n));
  LtName = edit("LtName");
  LtName->setMaxLength(8);
  SBtnLightColor = button("SBtnLightColor", QString());
  LtOn = check("LtOn", -1684);
  LtShdw = check("LtShdw", -1685);
  lg->addWidget(CLtInfo, 0, 0);
  lg->addWidget(new QLabel(Text(-908), this), 0, 1);
  lg->addWidget(LtName, 0, 2);
  lg->addWidget(new QLabel(QStringLiteral("Light Color:"), this), 1, 0);
  lg->addWidget(SBtnLightColor, 1, 1);
  lg->addWidget(LtOn, 1, 2);
  lg->addWidget(LtShdw, 1, 3);
  auto* position = new QGroupBox(Text(-909), this);
  position->setObjectName(QStringLiteral("GrpPosition"));
  auto* pg = new QGridLayout(position);
  PosX = edit("PosX");
  PosY = edit("PosY");
  PosZ = edit("PosZ");
  pg->addWidget(new QLabel(Text(-1688), this), 0, 0);
  pg->addWidget(PosX, 0, 1);
  pg->addWidget(new QLabel(Text(-1689), this), 1, 0);
  pg->addWidget(PosY, 1, 1);
  pg->addWidget(new QLabel(Text(-1690), this), 2, 0);
  pg->addWidget(PosZ, 2, 1);
  lg->addWidget(position, 2, 0, 1, 4);
  root->addWidget(lights);

  // Ambient and sun.
  auto* amb = new QGroupBox(Text(-912), this);
  auto* ag = new QGridLayout(amb);
  AmbInt = spin("AmbInt", 0, 100);
  ag->addWidget(new QLabel(platform::Cp1252ToQString(lbl_caption(-347)), this), 0, 0);
  ag->addWidget(AmbInt, 0, 1);
  auto* sunBox = new QGroupBox(Text(-1263), this);
  auto* sg = new QGridLayout(sunBox);
  SunAmbInt = spin("SunAmbInt", 0, 100);
  ChkSunOn = check("ChkSunOn", -1684);
  sg->addWidget(new QLabel(platform::Cp1252ToQString(lbl_caption(-347)), this), 0, 0);
  sg->addWidget(SunAmbInt, 0, 1);
  sg->addWidget(ChkSunOn, 0, 2);
  static const char* const kSunNames[8] = {"RGTL", "RGT", "RGTR", "RGL", "RGR", "RGBL", "RGB", "RGBR"};
  static const int kSunCells[8][2] = {{1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 2}, {3, 0}, {3, 1}, {3, 2}};
  auto* sunGroup = new QButtonGroup(this);
  for (int k = 0; k < 8; ++k) {
    SunButtons[k] = new QRadioButton(this);
    named(SunButtons[k], kSunNames[k]);
    sunGroup->addButton(SunButtons[k], k);
    sg->addWidget(SunButtons[k], kSunCells[k][0], kSunCells[k][1]);
  }
  ag->addWidget(sunBox, 1, 0, 1, 2);
  root->addWidget(amb);

  // Settings: lights shown, background, output size, closing.
  auto* settings = new QGroupBox(Text(-1247), this);
  auto* stg = new QGridLayout(settings);
  ChkLt = check("ChkLt", -915);
  BackGColor = button("BackGColor", QString());
  auto* image = new QGroupBox(Text(-910), this);
  auto* ig = new QHBoxLayout(image);
  EImage = edit("EImage");
  BtnBrowse = button("BtnBrowse", QStringLiteral("..."));
  ChkShaderImgAspect = check("ChkShaderImgAspect", -911);
  ig->addWidget(EImage);
  ig->addWidget(BtnBrowse);
  ig->addWidget(ChkShaderImgAspect);
  auto* percent = new QGroupBox(Text(-1264), this);
  auto* pcg = new QHBoxLayout(percent);
  BmpSize = spin("BmpSize", 10, 1000);
  pcg->addWidget(new QLabel(Text(-1683), this));
  pcg->addWidget(BmpSize);
  pcg->addWidget(new QLabel(Text(-1691), this));
  ShaderExitCheckBox = check("ShaderExitCheckBox", 3118);
  stg->addWidget(ChkLt, 0, 0);
  stg->addWidget(BackGColor, 0, 1);
  stg->addWidget(image, 1, 0, 1, 2);
  stg->addWidget(percent, 2, 0);
  stg->addWidget(ShaderExitCheckBox, 2, 1);
  root->addWidget(settings);

  // Edges and highlights.
  auto* edges = new QGroupBox(Text(-914), this);
  auto* eg = new QGridLayout(edges);
  RBNoEdge = new QRadioButton(Text(-960), this);
  named(RBNoEdge, "RBNoEdge");
  RBShowEdge = new QRadioButton(Text(-961), this);
  named(RBShowEdge, "RBShowEdge");
  RBEdgeOnly = new QRadioButton(Text(-962), this);
  named(RBEdgeOnly, "RBEdgeOnly");
  eg->addWidget(RBNoEdge, 0, 0);
  eg->addWidget(RBShowEdge, 1, 0);
  eg->addWidget(RBEdgeOnly, 2, 0);
  GrpOvershoot = new QGroupBox(Text(-1243), this);
  named(GrpOvershoot, "GrpOvershoot");
  auto* og = new QGridLayout(GrpOvershoot);
  OSLength = edit("OSLength");
  OSWidth = spin("OSWidth", 1, 20);
  OSEntColor = check("OSEntColor", -1246);
  OSColor = button("OSColor", QString());
  og->addWidget(new QLabel(Text(-1244), this), 0, 0);
  og->addWidget(OSLength, 0, 1);
  og->addWidget(new QLabel(Text(-1245), this), 1, 0);
  og->addWidget(OSWidth, 1, 1);
  og->addWidget(OSEntColor, 2, 0);
  og->addWidget(OSColor, 2, 1);
  eg->addWidget(GrpOvershoot, 0, 1, 3, 1);
  auto* high = new QGroupBox(platform::Cp1252ToQString(lbl_caption(-348)), this);
  high->setObjectName(QStringLiteral("GrpHighLite"));
  auto* hg = new QVBoxLayout(high);
  for (int k = 0; k < 4; ++k) {
    HighLite[k] = new QRadioButton(platform::Cp1252ToQString(lbl_caption(-350 - k)), this);
    hg->addWidget(HighLite[k]);
  }
  HighLite[0]->setChecked(true);
  eg->addWidget(high, 0, 2, 3, 1);
  root->addWidget(edges);

  auto* options = new QGroupBox(Text(-1687), this);
  auto* opg = new QHBoxLayout(options);
  ChkBothFace = check("ChkBothFace", -1240);
  ChkNormals = check("ChkNormals", -1241);
  ChkShadow = check("ChkShadow", -1242);
  chkAntialiasing = check("chkAntialiasing", -1802);
  for (QCheckBox* c : {ChkBothFace, ChkNormals, ChkShadow, chkAntialiasing}) opg->addWidget(c);
  root->addWidget(options);

  auto* buttons = new QHBoxLayout();
  BtnLoad = button("BtnLoad", Text(2751));
  BtnSave = button("BtnSave", Text(2752));
  BtnOk = button("BtnOk", Text(2753));
  BtnCancel = button("BtnCancel", Text(2754));
  BtnShade = button("BtnShade", Text(-1686));
  for (QPushButton* b : {BtnLoad, BtnSave, BtnOk, BtnCancel, BtnShade}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  root->addLayout(buttons);

  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(BtnShade, &QPushButton::clicked, this, [this] { BtnShadeClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
  connect(BtnLoad, &QPushButton::clicked, this, [this] { BtnLoadClick(); });
  connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
  connect(BtnBrowse, &QPushButton::clicked, this, [this] { BtnBrowseClick(); });
  connect(CLtInfo, &QComboBox::currentIndexChanged, this, [this](int) { CLtInfoChange(); });
  connect(LtName, &QLineEdit::editingFinished, this, [this] { LtNameExit(); });
  connect(LtOn, &QCheckBox::clicked, this, [this] {
    lights_[static_cast<size_t>(shown_ - 1)].on = LtOn->isChecked() ? 1 : 0;
    EnableLightControls();
  });
  connect(LtShdw, &QCheckBox::clicked, this,
          [this] { lights_[static_cast<size_t>(shown_ - 1)].castsShadow = LtShdw->isChecked() ? 1 : 0; });
  for (QLineEdit* e : {PosX, PosY, PosZ})
    connect(e, &QLineEdit::editingFinished, this, [this] { PositionExit(); });
  connect(OSLength, &QLineEdit::editingFinished, this, [this] { ValidateDistanceEdit(OSLength, true); });
  connect(SBtnLightColor, &QPushButton::clicked, this, [this] { SBtnLightColorClick(); });
  auto pickInto = [this](QPushButton* b, int32_t& colour) {
    connect(b, &QPushButton::clicked, this, [this, b, &colour] {
      int32_t value = colour;
      if (PickPaletteColor(kPickFreeColour, value)) {
        colour = value;
        ShowColour(b, value);
      }
    });
  };
  pickInto(BackGColor, backColour_);
  pickInto(OSColor, edgeColour_);
  connect(OSEntColor, &QCheckBox::toggled, this, [this](bool on) { OSColor->setVisible(!on); });
  for (QRadioButton* r : {RBNoEdge, RBShowEdge, RBEdgeOnly})
    connect(r, &QRadioButton::toggled, this, [this](bool) { EdgeTypeClick(); });
}

void TFGlSetting::ShowColour(QPushButton* button, int32_t colour) {
  const uint32_t c = static_cast<uint32_t>(colour);
  button->setStyleSheet(QStringLiteral("background-color: rgb(%1, %2, %3)")
                            .arg(c & 0xFF)
                            .arg((c >> 8) & 0xFF)
                            .arg((c >> 16) & 0xFF));
}

int32_t TFGlSetting::ShownLight() const { return std::clamp(CLtInfo->currentIndex() + 1, 1, kGLLightCount); }

void TFGlSetting::ShowLight(int32_t n) {
  shown_ = n;
  const GLLightRec& l = lights_[static_cast<size_t>(n - 1)];
  LtName->setText(platform::Cp1252ToQString(GLLightRecName(l)));
  ShowColour(SBtnLightColor, l.colour);
  PosX->setText(platform::Cp1252ToQString(tostr(l.position.x)));
  PosY->setText(platform::Cp1252ToQString(tostr(l.position.y)));
  PosZ->setText(platform::Cp1252ToQString(tostr(l.position.z)));
  LtShdw->setChecked(l.castsShadow != 0);
  LtOn->setChecked(l.on != 0);
  EnableLightControls();
}

void TFGlSetting::EnableLightControls() {
  const bool on = LtOn->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{SBtnLightColor, LtShdw, PosX, PosY, PosZ}) w->setEnabled(on);
}

void TFGlSetting::CLtInfoChange() {
  if (CLtInfo->currentIndex() < 0) CLtInfo->setCurrentIndex(0);
  ShowLight(ShownLight());
}

void TFGlSetting::LtNameExit() {
  const std::string name = platform::QStringToCp1252(LtName->text()).substr(0, kGLLightNameWidth);
  SetGLLightRecName(lights_[static_cast<size_t>(shown_ - 1)], name);
}

void TFGlSetting::PositionExit() {
  for (QLineEdit* e : {PosX, PosY, PosZ}) ValidateDistanceEdit(e);
  double x = 0, y = 0, z = 0;
  todis(platform::QStringToCp1252(PosX->text()), x);
  todis(platform::QStringToCp1252(PosY->text()), y);
  todis(platform::QStringToCp1252(PosZ->text()), z);
  lights_[static_cast<size_t>(shown_ - 1)].position = point{x, y, z};
}

void TFGlSetting::SBtnLightColorClick() {
  GLLightRec& l = lights_[static_cast<size_t>(shown_ - 1)];
  int32_t value = l.colour;
  if (!PickPaletteColor(kPickFreeColour, value)) return;
  l.colour = value;
  ShowColour(SBtnLightColor, value);
}

void TFGlSetting::EdgeTypeClick() { GrpOvershoot->setEnabled(RBShowEdge->isChecked()); }

void TFGlSetting::ValidateDistanceEdit(QLineEdit* edit, bool notNegative) {
  std::string text = platform::QStringToCp1252(edit->text());
  const std::string before = text;
  double value = 0;
  bool expression = false;
  if (!Str2ParserDis(text, value, expression) || !std::isfinite(value)) value = 0;
  if (notNegative && value < 0) value = 0;
  double typed = 0;
  const bool plain = !expression && todis(before, typed) && typed == value;
  if (!plain) edit->setText(platform::Cp1252ToQString(tostr(value)));
}

void TFGlSetting::LoadSettings(const GLLights& lights, const GLShadeSettings& settings) {
  lights_ = lights;
  CLtInfo->setCurrentIndex(0);
  ShowLight(1);
  AmbInt->setValue(settings.ambient);
  SunAmbInt->setValue(settings.sunIntensity);
  ChkSunOn->setChecked(settings.sunOn != 0);
  SunButtons[std::clamp<int>(settings.sunPos, 0, 7)]->setChecked(true);
  BmpSize->setValue(settings.scale);
  ChkLt->setChecked(settings.showLights != 0);
  HighLite[std::clamp<int>(settings.highlight, 0, 3)]->setChecked(true);
  (settings.edgeType == 0 ? RBNoEdge : settings.edgeType == 1 ? RBShowEdge : RBEdgeOnly)->setChecked(true);
  EdgeTypeClick();
  ShaderExitCheckBox->setChecked(!GetShaderSavePrompt());
  GLMiscRec m{};
  ReadGLMisc(m);
  const int32_t background = m.background, edgeColour = m.edgeColour;
  const float overshoot = m.overshoot;
  const int16_t edgeWidth = m.edgeWidth;
  ChkShaderImgAspect->setChecked(m.lockAspect != 0);
  backColour_ = background;
  ShowColour(BackGColor, background);
  ChkBothFace->setChecked(m.bothFaces != 0);
  ChkNormals->setChecked(m.orientNormals != 0);
  ChkShadow->setChecked(m.shadows != 0);
  chkAntialiasing->setChecked(m.antiAlias != 0);
  OSWidth->setValue(std::clamp<int>(edgeWidth, 1, 20));
  OSEntColor->setChecked(edgeColour < 0);
  OSColor->setVisible(edgeColour >= 0);
  edgeColour_ = edgeColour < 0 ? 0 : edgeColour;
  ShowColour(OSColor, edgeColour_);
  OSLength->setText(platform::Cp1252ToQString(tostr(overshoot)));
  EImage->setText(platform::Cp1252ToQString(GetGLImage()));
}

void TFGlSetting::ReadSettings(GLShadeSettings& settings) const {
  settings.ambient = static_cast<int16_t>(AmbInt->value());
  settings.scale = static_cast<int16_t>(BmpSize->value());
  settings.highlight = 0;
  for (int k = 0; k < 4; ++k)
    if (HighLite[k]->isChecked()) settings.highlight = static_cast<int16_t>(k);
  settings.edgeType = RBNoEdge->isChecked() ? 0 : RBShowEdge->isChecked() ? 1 : 2;
  settings.showLights = ChkLt->isChecked() ? 1 : 0;
  settings.sunIntensity = static_cast<int16_t>(SunAmbInt->value());
  settings.sunOn = ChkSunOn->isChecked() ? 1 : 0;
  settings.sunPos = 7;
  for (int k = 0; k < 7; ++k)
    if (SunButtons[k]->isChecked()) {
      settings.sunPos = static_cast<uint8_t>(k);
      break;
    }
}

void TFGlSetting::Apply() {
  // A field being edited counts as left.
  LtNameExit();
  PositionExit();
  ValidateDistanceEdit(OSLength, true);
  GLShadeSettings s;
  ReadSettings(s);
  SetGLShadeInt("glAmbInt", s.ambient);
  SetGLShadeInt("glEdgTyp", s.edgeType);
  SetGLShadeInt("glSmooth", s.highlight);
  SetGLShadeInt("glScale", s.scale);
  SetGLShadeInt("glShowLts", s.showLights);
  SetGLShadeInt("glSunInt", s.sunIntensity);
  SetGLShadeInt("glSunOn", s.sunOn);
  SetGLShadeInt("glSunPos", s.sunPos);
  SetSavevarXRefLightsShown(s.showLights != 0);
  const bool redraw = s.showLights != 0;
  for (int32_t n = 1; n <= kGLLightCount; ++n) {
    const GLLightRec& l = lights_[static_cast<size_t>(n - 1)];
    SetGLLightName(n, GLLightRecName(l));
    SetGLLightColor(n, l.colour);
    SetGLLightPos(n, l.position, redraw);
    SetGLLightOn(n, l.on != 0, redraw);
    SetGLLightShadow(n, l.castsShadow != 0);
  }
  SetShaderSavePrompt(!ShaderExitCheckBox->isChecked());
  AtrRecord attr;
  GLMiscRec m{};
  ReadGLMiscAttr(attr, m);
  m.background = backColour_;
  double overshoot = 0;
  todis(platform::QStringToCp1252(OSLength->text()), overshoot);
  m.overshoot = static_cast<float>(std::max(0.0, overshoot));
  m.edgeWidth = static_cast<int16_t>(OSWidth->value());
  m.edgeColour = OSEntColor->isChecked() ? -1 : edgeColour_;
  m.bothFaces = ChkBothFace->isChecked() ? 1 : 0;
  m.orientNormals = ChkNormals->isChecked() ? 1 : 0;
  m.shadows = ChkShadow->isChecked() ? 1 : 0;
  m.antiAlias = chkAntialiasing->isChecked() ? 1 : 0;
  m.lockAspect = ChkShaderImgAspect->isChecked() ? 1 : 0;
  WriteGLMisc(attr, m);
  SetGLImage(platform::QStringToCp1252(EImage->text()));
}

void TFGlSetting::BtnOkClick() {
  Apply();
  result_ = GlSettingResult::Ok;
  accept();
}

void TFGlSetting::BtnShadeClick() {
  Apply();
  result_ = GlSettingResult::Shade;
  accept();
}

void TFGlSetting::BtnCancelClick() {
  result_ = GlSettingResult::Cancel;
  reject();
}

void TFGlSetting::ConfirmAction() { BtnOkClick(); }

bool TFGlSetting::OwnEvent(QWidget* target, QEvent* event) {
  if (event->type() != QEvent::MouseButtonRelease) return false;
  if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) return false;
  // A right click in a field that takes typing is the field's own.
  for (QWidget* field : std::initializer_list<QWidget*>{LtName, PosX, PosY, PosZ, AmbInt, SunAmbInt, BmpSize, OSWidth,
                                                       OSLength, EImage})
    if (target == field || field->isAncestorOf(target)) return true;
  return false;
}

void TFGlSetting::BtnLoadClick(const std::string& fileName) {
  const std::string name = fileName.empty() ? AskLightFile(this, false) : fileName;
  if (name.empty()) return;
  GLLights lights = lights_;
  GLShadeSettings settings;
  ReadLightFile(name, lights, settings);
  LoadSettings(lights, settings);
}

void TFGlSetting::BtnSaveClick(const std::string& fileName) {
  const std::string name = fileName.empty() ? AskLightFile(this, true) : fileName;
  if (name.empty()) return;
  LtNameExit();
  PositionExit();
  GLShadeSettings settings;
  ReadSettings(settings);
  WriteLightFile(name, lights_, settings);
}

void TFGlSetting::BtnBrowseClick() {
  std::string name = platform::QStringToCp1252(EImage->text());
  if (img_open_dialog(kMsgGLImagePathTooLong, PATH_SHADER, name)) EImage->setText(platform::Cp1252ToQString(name));
}

GlSettingResult RunGlSettingDialog(const GLLights& lights, const GLShadeSettings& settings) {
  TFGlSetting dialog(nullptr);
  dialog.LoadSettings(lights, settings);
  dialog.exec();
  return dialog.Result();
}

}  // namespace krvn
