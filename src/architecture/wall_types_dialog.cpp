// The wall types file and dialog of the classic walls.
#include "architecture/wall_types_dialog.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "commands/function_labels.h"
#include "commands/status_readouts.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/key_queue.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/layers.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"
#include "controls/form_dpi_scaling.h"
#include "database/upcalls.h"
#include "style_tables/linetypes/line_type_list_file.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

using platform::Cp1252ToQString;
using platform::QStringToCp1252;

namespace {

constexpr int32_t kWallTypesFolder = 6;
constexpr int32_t kNameWidth = 9;

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool ParseInt(const std::string& text, int32_t& v) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(t.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return false;
  v = static_cast<int32_t>(n);
  return true;
}

// Reals are written with '.' and read with '.' or ','.
bool ParseReal(const std::string& text, double& v) {
  std::string t = Trim(text);
  std::replace(t.begin(), t.end(), ',', '.');
  if (t.empty()) return false;
  char* end = nullptr;
  const double d = std::strtod(t.c_str(), &end);
  if (*end != '\0' || !std::isfinite(d)) return false;
  v = d;
  return true;
}

std::string RealText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

std::string LineTypeName(int32_t n) {
  line_desc d;
  if (n >= 1 && GetLineTypeDesc(n, d) && !d.name.empty()) return d.name;
  return BuiltinLineTypeName(n >= 1 && n <= 4 ? n : 1);
}

// The file's lines, one after another.
class LineReader {
 public:
  explicit LineReader(const std::string& text) : text_(text) {}
  bool AtEnd() const { return at_ >= text_.size(); }
  bool Next(std::string& line) {
    if (AtEnd()) return false;
    size_t end = text_.find('\n', at_);
    if (end == std::string::npos) end = text_.size();
    line = text_.substr(at_, end - at_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at_ = end + 1;
    return true;
  }

 private:
  const std::string& text_;
  size_t at_ = 0;
};

// The names of the older line-type list, made on the first number that
// needs one and given back when the reading ends.
class OlderLineTypes {
 public:
  ~OlderLineTypes() {
    for (line_desc*& d : table_) delete d;
  }
  std::string Name(int32_t n) {
    if (!made_) {
      made_ = true;
      ConvertOldLineTypeFile("", false, table_, nullptr);
    }
    const line_desc* d = n >= 0 && n < kSlots ? table_[n] : nullptr;
    return d && !d->name.empty() ? d->name : LineTypeName(1);
  }

 private:
  static constexpr int32_t kSlots = 180;
  line_desc* table_[kSlots] = {};
  bool made_ = false;
};

// One line-type line: ">" and a name, or an older line-type number. false
// ends the entry: the line is missing or holds no number.
bool ReadWallTypeLineName(LineReader& in, OlderLineTypes& older, std::string& name) {
  std::string line;
  if (!in.Next(line)) {
    name = LineTypeName(1);
    return false;
  }
  const std::string t = Trim(line.substr(0, 255));
  if (t.empty()) {
    name = LineTypeName(1);
    return true;
  }
  if (t[0] == '>') {
    name = Trim(t.substr(1));
    return true;
  }
  int32_t n = 0;
  const bool number = ParseInt(t, n);
  if (!number || n < 1 || n > 179) n = 1;
  name = n <= 4 ? LineTypeName(n) : older.Name(n);
  return number;
}

// The values of one entry in file order; false at the first one that does
// not read.
bool ReadEntryValues(LineReader& in, OlderLineTypes& older, WallTypeEntry& e) {
  std::string line;
  auto integer = [&](int32_t& v) { return in.Next(line) && ParseInt(line, v); };
  auto real = [&](double& v) { return in.Next(line) && ParseReal(line, v); };
  auto boolean = [&](bool& v) {
    int32_t n = 0;
    if (!integer(n)) return false;
    v = (n & 1) != 0;
    return true;
  };
  auto ltype = [&](std::string& v) { return ReadWallTypeLineName(in, older, v); };
  auto hilite = [&] {
    return boolean(e.hiliteOn) && boolean(e.hiliteOutside) && integer(e.hiliteColour) && integer(e.hiliteWeight) &&
           ltype(e.hiliteLineType);
  };
  int32_t kind = 0;
  if (!integer(kind)) return false;
  e.kind = kind;
  if (!(real(e.lineSpacing) && integer(e.lineColour) && integer(e.lineWeight) && ltype(e.lineType))) return false;
  switch (kind) {
    case 1: return real(e.wallWidth) && hilite();
    case 2:
      return real(e.wallWidth) && integer(e.centreColour) && integer(e.centreWeight) && ltype(e.centreLineType) &&
             real(e.centreSpacing) && hilite();
    case 3:
      return real(e.outsideWidth) && real(e.insideWidth) && real(e.cavityWidth) && integer(e.cavityColour) &&
             integer(e.cavityWeight) && ltype(e.cavityLineType) && real(e.cavitySpacing) && hilite();
    default: return true;
  }
}

}  // namespace

std::string WallTypesFileName() { return GetPathFolder(kWallTypesFolder, true) + msg_get(kMsgWallTypesFile); }

std::vector<WallTypeEntry> ReadWallTypes(const std::string& text, const WallTypeEntry& current) {
  std::vector<WallTypeEntry> read;
  LineReader in(text);
  OlderLineTypes older;
  std::string line;
  while (!in.AtEnd() && static_cast<int32_t>(read.size()) < kMaxWallTypes) {
    if (!in.Next(line)) break;
    line = line.substr(0, 81);
    if (line.empty() || line[0] != '*') continue;
    WallTypeEntry e = current;
    e.name = line.substr(1, kNameWidth);
    ReadEntryValues(in, older, e);
    read.push_back(std::move(e));
  }
  // Only neighbours in file order are merged: the later one stays.
  for (size_t i = 0; i + 1 < read.size();) {
    if (SameTextIgnoringCase(read[i].name, read[i + 1].name))
      read.erase(read.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  std::stable_sort(read.begin(), read.end(), [](const WallTypeEntry& a, const WallTypeEntry& b) { return a.name < b.name; });
  return read;
}

std::string WriteWallTypes(const std::vector<WallTypeEntry>& entries) {
  std::string out;
  auto put = [&](const std::string& s) { out += s + "\r\n"; };
  auto integer = [&](int32_t v) { put(std::to_string(v)); };
  auto real = [&](double v) { put(RealText(v)); };
  auto boolean = [&](bool v) { put(v ? "1" : "0"); };
  auto ltype = [&](const std::string& v) { put(">" + v); };
  for (const WallTypeEntry& e : entries) {
    put("*" + e.name);
    integer(e.kind);
    real(e.lineSpacing);
    integer(e.lineColour);
    integer(e.lineWeight);
    ltype(e.lineType);
    if (e.kind == 1) {
      real(e.wallWidth);
    } else if (e.kind == 2) {
      real(e.wallWidth);
      integer(e.centreColour);
      integer(e.centreWeight);
      ltype(e.centreLineType);
      real(e.centreSpacing);
    } else if (e.kind == 3) {
      real(e.outsideWidth);
      real(e.insideWidth);
      real(e.cavityWidth);
      integer(e.cavityColour);
      integer(e.cavityWeight);
      ltype(e.cavityLineType);
      real(e.cavitySpacing);
    } else {
      continue;
    }
    boolean(e.hiliteOn);
    boolean(e.hiliteOutside);
    integer(e.hiliteColour);
    integer(e.hiliteWeight);
    ltype(e.hiliteLineType);
  }
  return out;
}

void WallTypeDefaults(WallTypeEntry& e) {
  const std::string name = e.name;
  const std::string type1 = LineTypeName(1);
  e = WallTypeEntry{};
  e.name = name;
  e.kind = 1;
  e.lineSpacing = 384.0;
  e.lineColour = 1;
  e.lineWeight = 1;
  e.lineType = e.centreLineType = type1;
  e.cavityLineType = e.hiliteLineType = type1;
  e.hiliteOn = false;
  e.hiliteOutside = true;
  e.hiliteColour = 15;
  e.hiliteWeight = 2;
  e.wallWidth = 144.0;
  e.centreColour = 2;
  e.centreWeight = 1;
  e.centreSpacing = 384.0;
  e.outsideWidth = 256.0;
  e.insideWidth = 128.0;
  e.cavityWidth = 32.0;
  e.cavityColour = 2;
  e.cavityWeight = 1;
  e.cavitySpacing = 384.0;
}

WallTypeEntry CurrentWallType() {
  WallTypeEntry e;
  const EntProps& props = CurrentState()->props;
  e.name = "*";
  e.kind = SavevarWallLineset();
  e.lineSpacing = props.spacing;
  e.lineColour = props.color;
  e.lineWeight = props.weight;
  e.lineType = LineTypeName(props.ltype);
  e.hiliteOn = SavevarFaceOverride();
  e.hiliteOutside = SavevarFaceOverrideSide() != 0;
  e.hiliteColour = SavevarFaceColour();
  e.hiliteWeight = SavevarFaceWeight();
  e.hiliteLineType = LineTypeName(SavevarFaceLineType());
  e.wallWidth = SavevarWallWidth();
  e.centreColour = SavevarCentreColour();
  e.centreWeight = SavevarCentreWeight();
  e.centreLineType = LineTypeName(SavevarCentreLineType());
  e.centreSpacing = SvCentreSpacing();
  e.outsideWidth = SavevarWallBandFirst();
  e.insideWidth = SavevarWallBandSecond();
  e.cavityWidth = SavevarWallBandMiddle();
  e.cavityColour = SavevarBandColour();
  e.cavityWeight = SavevarBandWeight();
  e.cavityLineType = LineTypeName(SavevarBandLineType());
  e.cavitySpacing = SvBandSpacing();
  return e;
}

void ApplyWallType(const WallTypeEntry& e) {
  TKVAddrSpace* space = ActiveAddrSpace();
  SetSavevarWallsOn(1);
  SetSavevarWallLineset(e.kind);
  EntProps& props = CurrentState()->props;
  props.spacing = e.lineSpacing;
  props.color = e.lineColour;
  LyrRecord layer;
  lyr_fetchcurr(layer);
  layer.color = e.lineColour;
  lyr_put(layer);
  wrtlyrrec(layer);
  props.weight = e.lineWeight;
  props.ltype = LoadLineType(space, e.lineType, false);
  SetSavevarFaceOverride(e.hiliteOn);
  SetSavevarFaceOverrideSide(e.hiliteOutside ? 1 : 0);
  SetSavevarFaceColour(e.hiliteColour);
  SetSavevarFaceWeight(e.hiliteWeight);
  SetSavevarFaceLineType(LoadLineType(space, e.hiliteLineType, false));
  if (e.kind == 1) {
    SetSavevarWallWidth(e.wallWidth);
  } else if (e.kind == 2) {
    SetSavevarWallWidth(e.wallWidth);
    SetSavevarCentreColour(e.centreColour);
    SetSavevarCentreWeight(e.centreWeight);
    SetSavevarCentreLineType(LoadLineType(space, e.centreLineType, false));
    SetSvCentreSpacing(e.centreSpacing);
  } else if (e.kind == 3) {
    SetSavevarWallBandFirst(e.outsideWidth);
    SetSavevarWallBandSecond(e.insideWidth);
    SetSavevarWallBandMiddle(e.cavityWidth);
    SetSavevarBandColour(e.cavityColour);
    SetSavevarBandWeight(e.cavityWeight);
    SetSavevarBandLineType(LoadLineType(space, e.cavityLineType, false));
    SetSvBandSpacing(e.cavitySpacing);
  }
  wrtstat();
  wrtltype();
}

// ---- the dialog --------------------------------------------------------------------------------

namespace {

QString Caption(int32_t n) {
  const std::string t = msg_get(n);
  return Cp1252ToQString(t.substr(0, t.find('|')));
}

QString DistanceText(double v) { return Cp1252ToQString(tostr(v, false)); }

double DistanceOf(const QLineEdit* e) {
  double v = 0.0;
  todis(QStringToCp1252(e->text()), v);
  return std::isfinite(v) ? v : 0.0;
}

int32_t IntegerOf(const QLineEdit* e) {
  int32_t v = 0;
  return ParseInt(QStringToCp1252(e->text()), v) ? v : 1;
}

}  // namespace

TFWallStyl::TFWallStyl(QWidget* parent) : QDialog(parent), dpi_(std::make_unique<FormDpi>()) {
  setObjectName("FWallStyl");
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 0, true);
  DialogCreateHook(this, *dpi_, "fTalvex");
  AskName = [this](std::string& answer) {
    bool ok = false;
    const QString text = QInputDialog::getText(this, windowTitle(), Caption(3047), QLineEdit::Normal, QString(), &ok);
    answer = QStringToCp1252(text.left(kNameWidth));
    return ok;
  };
  setWindowTitle(Caption(3048));
  auto* all = new QVBoxLayout(this);

  auto* types = new QGroupBox(Caption(3041), this);
  auto* typesRow = new QHBoxLayout(types);
  ComboBox1 = new QComboBox(types);
  ComboBox1->setEditable(true);
  BtnPrev = new QPushButton(QStringLiteral("<<"), types);
  BtnNext = new QPushButton(QStringLiteral(">>"), types);
  BtnDelete = new QPushButton(types);
  BtnSave = new QPushButton(types);
  BtnSaveAs = new QPushButton(Caption(2752), types);
  BtnDelete->setText(Cp1252ToQString(lbl_caption(352)));
  BtnSave->setText(Cp1252ToQString(lbl_caption(860)));
  for (QWidget* w : std::initializer_list<QWidget*>{ComboBox1, BtnPrev, BtnNext, BtnDelete, BtnSave, BtnSaveAs})
    typesRow->addWidget(w);
  all->addWidget(types);

  auto* kinds = new QGroupBox(Caption(2515), this);
  auto* kindRow = new QHBoxLayout(kinds);
  const int32_t kindMsgs[] = {917, 918, 919};
  for (int i = 0; i < 3; ++i) {
    KindButtons[i] = new QRadioButton(Caption(kindMsgs[i]), kinds);
    kindRow->addWidget(KindButtons[i]);
    connect(KindButtons[i], &QRadioButton::clicked, this, [this, i] { walltypeRadioGroupClick(i + 1); });
  }
  all->addWidget(kinds);

  // The four line groups: main, centre, hilite, cavity.
  auto* groups = new QGridLayout;
  const int32_t titles[] = {2516, 2526, 2531, 2527};
  QGroupBox* boxes[4];
  for (int g = 0; g < 4; ++g) {
    boxes[g] = new QGroupBox(Caption(titles[g]), this);
    auto* grid = new QGridLayout(boxes[g]);
    Line[g] = new QComboBox(boxes[g]);
    Line[g]->setEditable(true);
    Clr[g] = new QComboBox(boxes[g]);
    Clr[g]->setEditable(true);
    Weight[g] = new QLineEdit(boxes[g]);
    Weight[g]->setMaxLength(3);
    grid->addWidget(new QLabel(Caption(2520), boxes[g]), 0, 0);
    grid->addWidget(Line[g], 0, 1);
    grid->addWidget(new QLabel(Caption(2518), boxes[g]), 1, 0);
    grid->addWidget(Clr[g], 1, 1);
    grid->addWidget(new QLabel(Caption(2519), boxes[g]), 2, 0);
    grid->addWidget(Weight[g], 2, 1);
    if (g != 2) {
      QLineEdit*& s = Spacing[g == 3 ? 2 : g];
      s = new QLineEdit(boxes[g]);
      grid->addWidget(new QLabel(Caption(2517), boxes[g]), 3, 0);
      grid->addWidget(s, 3, 1);
    }
    groups->addWidget(boxes[g], g / 2, g % 2);
  }
  GroupBox2 = boxes[1];
  GroupBox6 = boxes[2];
  GroupBox5 = boxes[3];
  RadioButton1 = new QRadioButton(Caption(3042), GroupBox6);
  RadioButton2 = new QRadioButton(Caption(3043), GroupBox6);
  auto* hg = static_cast<QGridLayout*>(GroupBox6->layout());
  hg->addWidget(RadioButton1, 3, 0);
  hg->addWidget(RadioButton2, 3, 1);
  all->addLayout(groups);

  auto* widths = new QGridLayout;
  auto width = [&](QLineEdit*& e, int32_t msg, int row, int col) {
    e = new QLineEdit(this);
    widths->addWidget(new QLabel(Caption(msg), this), row, col * 2);
    widths->addWidget(e, row, col * 2 + 1);
    connect(e, &QLineEdit::editingFinished, this, [this, e] { VerifyDistanceExit(e); });
  };
  width(Edit4, 2522, 0, 0);
  width(Edit11, 2523, 0, 1);
  width(Edit5, 2524, 1, 0);
  width(Edit6, 2525, 1, 1);
  all->addLayout(widths);
  for (QLineEdit* s : Spacing) connect(s, &QLineEdit::editingFinished, this, [this, s] { VerifyDistanceExit(s); });
  for (QLineEdit* w : Weight) connect(w, &QLineEdit::editingFinished, this, [this, w] { VerifyInteger(w); });
  Line1 = Line[0], Line2 = Line[1], Line3 = Line[2], Line4 = Line[3];
  Clr1 = Clr[0], Clr2 = Clr[1], Clr3 = Clr[2], Clr4 = Clr[3];
  Edit2 = Weight[0], Edit1 = Weight[1], Edit9 = Weight[2], Edit8 = Weight[3];
  Edit3 = Spacing[0], Edit7 = Spacing[1], Edit10 = Spacing[2];
  // A chooser is checked when the focus leaves it.
  for (int g = 0; g < 4; ++g)
    for (QComboBox* c : {Line[g], Clr[g]}) c->installEventFilter(this);

  auto* bottom = new QHBoxLayout;
  HiliteCheckBox = new QCheckBox(Caption(2532), this);
  BtnDefault = new QPushButton(Caption(3045), this);
  BtnOk = new QPushButton(Caption(2654), this);
  BtnCancel = new QPushButton(Caption(2655), this);
  bottom->addWidget(HiliteCheckBox);
  bottom->addWidget(BtnDefault);
  bottom->addStretch(1);
  bottom->addWidget(BtnOk);
  bottom->addWidget(BtnCancel);
  all->addLayout(bottom);

  connect(HiliteCheckBox, &QCheckBox::clicked, this, [this] { HiliteCheckBoxClick(); });
  connect(BtnPrev, &QPushButton::clicked, this, [this] { BtnPrevClick(); });
  connect(BtnNext, &QPushButton::clicked, this, [this] { BtnNextClick(); });
  connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteClick(); });
  connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(false); });
  connect(BtnSaveAs, &QPushButton::clicked, this, [this] { BtnSaveClick(true); });
  connect(BtnDefault, &QPushButton::clicked, this, [this] { BtnDefaultClick(); });
  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Click(); });
  // A typed name selects a type; it never becomes an item of its own.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->lineEdit()->installEventFilter(this);
  ComboBox1->installEventFilter(this);
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
}

bool TFWallStyl::LoadWallTypes() {
  const std::string file = WallTypesFileName();
  if (!platform::FileExists(file)) {
    const std::string question = msg_get(kMsgWallTypesMissing1) + "\r" + msg_get(kMsgWallTypesMissing2);
    if (platform::ShowMessageDialog(question, platform::kMtInformation, platform::kMbYesNo) == platform::kMrNo)
      return false;
    platform::WriteWholeFile(file, "");
  }
  const WallTypeEntry now = CurrentWallType();
  std::string text;
  if (platform::ReadWholeFile(file, text) != 0) text.clear();
  entries = ReadWallTypes(text, now);
  entries.insert(entries.begin(), now);
  current = 0;
  FillChoosers();
  return true;
}

void TFWallStyl::SaveWallTypes() {
  const std::vector<WallTypeEntry> file(entries.begin() + 1, entries.end());
  // Written whole under another name first, so a failed write leaves the
  // types that were there.
  const std::string target = WallTypesFileName();
  const std::string temp = target + ".tmp";
  if (platform::WriteWholeFile(temp, WriteWallTypes(file)) == 0) platform::RenameFile(temp, target);
}

void TFWallStyl::FillChoosers() {
  std::vector<std::string> names;
  for (int32_t n = 1; n <= 179; ++n) {
    line_desc d;
    if ((n <= 4 || GetLineTypeDesc(n, d)) && !LineTypeName(n).empty()) names.push_back(LineTypeName(n));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (int g = 0; g < 4; ++g) {
    Line[g]->clear();
    for (const std::string& n : names) Line[g]->addItem(Cp1252ToQString(n));
    Clr[g]->clear();
    for (int32_t c = 1; c <= 255; ++c) Clr[g]->addItem(Cp1252ToQString(PaletteColorNameStr(c)));
  }
  ComboBox1->clear();
  for (const WallTypeEntry& e : entries) ComboBox1->addItem(Cp1252ToQString(e.name));
  ComboBox1->setCurrentIndex(current);
}

void TFWallStyl::UpdateButtons() {
  BtnPrev->setEnabled(current != 0);
  BtnNext->setEnabled(current != Count());
  BtnDelete->setEnabled(current != 0);
}

void TFWallStyl::ShowWallType(bool all, int32_t index) {
  if (index < 0 || index > Count()) index = 0;
  const WallTypeEntry& e = entries[static_cast<size_t>(index)];
  auto colour = [](QComboBox* c, int32_t n) { c->setCurrentText(Cp1252ToQString(PaletteColorNameStr(n))); };
  ComboBox1->setCurrentText(Cp1252ToQString(e.name));
  Line[0]->setCurrentText(Cp1252ToQString(e.lineType));
  colour(Clr[0], e.lineColour);
  Weight[0]->setText(QString::number(e.lineWeight));
  Spacing[0]->setText(DistanceText(e.lineSpacing));
  HiliteCheckBox->setChecked(e.hiliteOn);
  HiliteCheckBoxClick();
  Line[2]->setCurrentText(Cp1252ToQString(e.hiliteLineType));
  Weight[2]->setText(QString::number(e.hiliteWeight));
  colour(Clr[2], e.hiliteColour);
  RadioButton2->setChecked(e.hiliteOutside);
  RadioButton1->setChecked(!e.hiliteOutside);
  if (e.kind >= 1 && e.kind <= 3) KindButtons[e.kind - 1]->setChecked(true);
  walltypeRadioGroupClick(e.kind);
  if (all || e.kind == 1 || e.kind == 2) Edit4->setText(DistanceText(e.wallWidth));
  if (all || e.kind == 2) {
    Line[1]->setCurrentText(Cp1252ToQString(e.centreLineType));
    colour(Clr[1], e.centreColour);
    Weight[1]->setText(QString::number(e.centreWeight));
    Spacing[1]->setText(DistanceText(e.centreSpacing));
  }
  if (all || e.kind == 3) {
    Edit11->setText(DistanceText(e.outsideWidth));
    Edit5->setText(DistanceText(e.insideWidth));
    Edit6->setText(DistanceText(e.cavityWidth));
    Line[3]->setCurrentText(Cp1252ToQString(e.cavityLineType));
    colour(Clr[3], e.cavityColour);
    Weight[3]->setText(QString::number(e.cavityWeight));
    Spacing[2]->setText(DistanceText(e.cavitySpacing));
  }
  current = index;
  UpdateButtons();
}

void TFWallStyl::CollectWallType() {
  WallTypeEntry& e = entries[static_cast<size_t>(current)];
  auto colour = [](const QComboBox* c) {
    const int i = c->findText(c->currentText(), Qt::MatchFixedString);
    return i + 1;
  };
  e.lineType = QStringToCp1252(Line[0]->currentText());
  e.lineColour = colour(Clr[0]);
  e.lineWeight = IntegerOf(Weight[0]);
  e.lineSpacing = DistanceOf(Spacing[0]);
  e.hiliteOn = HiliteCheckBox->isChecked();
  e.hiliteLineType = QStringToCp1252(Line[2]->currentText());
  e.hiliteWeight = IntegerOf(Weight[2]);
  e.hiliteColour = colour(Clr[2]);
  e.hiliteOutside = RadioButton2->isChecked();
  int32_t kind = 1;
  for (int i = 0; i < 3; ++i)
    if (KindButtons[i]->isChecked()) kind = i + 1;
  e.kind = kind;
  if (kind == 1) {
    e.wallWidth = DistanceOf(Edit4);
  } else if (kind == 2) {
    e.wallWidth = DistanceOf(Edit4);
    e.centreLineType = QStringToCp1252(Line[1]->currentText());
    e.centreColour = colour(Clr[1]);
    e.centreWeight = IntegerOf(Weight[1]);
    e.centreSpacing = DistanceOf(Spacing[1]);
  } else {
    e.outsideWidth = DistanceOf(Edit11);
    e.insideWidth = DistanceOf(Edit5);
    e.cavityWidth = DistanceOf(Edit6);
    e.cavityLineType = QStringToCp1252(Line[3]->currentText());
    e.cavityColour = colour(Clr[3]);
    e.cavityWeight = IntegerOf(Weight[3]);
    e.cavitySpacing = DistanceOf(Spacing[2]);
  }
}

void TFWallStyl::walltypeRadioGroupClick(int32_t kind) {
  if (kind < 1 || kind > 3) return;
  auto group = [](QGroupBox* g, bool on) {
    for (QWidget* w : g->findChildren<QWidget*>()) w->setEnabled(on);
    g->setEnabled(on);
  };
  group(GroupBox2, kind == 2);
  group(GroupBox5, kind == 3);
  Edit4->setEnabled(kind != 3);
  for (QLineEdit* e : {Edit5, Edit6, Edit11}) e->setEnabled(kind == 3);
}

void TFWallStyl::HiliteCheckBoxClick() {
  const bool on = HiliteCheckBox->isChecked();
  for (QWidget* w : GroupBox6->findChildren<QWidget*>()) w->setEnabled(on);
  GroupBox6->setEnabled(on);
}

void TFWallStyl::BtnPrevClick() {
  CollectWallType();
  --current;
  ShowWallType(current == 0, current);
}

void TFWallStyl::BtnNextClick() {
  CollectWallType();
  ShowWallType(false, current + 1);
}

void TFWallStyl::ComboBox1Click() {
  CollectWallType();
  const int i = ComboBox1->findText(ComboBox1->currentText(), Qt::MatchFixedString);
  if (i < 0) {
    ComboBox1->setFocus();
    return;
  }
  ShowWallType(i == 0, i);
}

bool TFWallStyl::ComboBox1KeyPress(int key) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  ComboBox1Click();
  return true;
}

void TFWallStyl::VerifyComboExit(QComboBox* chooser) {
  if (chooser->findText(chooser->currentText(), Qt::MatchFixedString) < 0) chooser->setFocus();
}

void TFWallStyl::VerifyInteger(QLineEdit* edit) {
  int32_t v = 0;
  if (!ParseInt(QStringToCp1252(edit->text()), v)) edit->setText(QStringLiteral("1"));
}

void TFWallStyl::VerifyDistanceExit(QLineEdit* edit) { edit->setText(DistanceText(DistanceOf(edit))); }

bool TFWallStyl::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == ComboBox1->lineEdit() || watched == ComboBox1) && event->type() == QEvent::KeyPress)
    return ComboBox1KeyPress(static_cast<QKeyEvent*>(event)->key());
  // A chooser's own drop-down list takes the focus without leaving it.
  const bool left = event->type() == QEvent::FocusOut &&
                    static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
  if (watched == ComboBox1 && left) {
    ComboBox1Click();
    return false;
  }
  if (left)
    if (auto* c = qobject_cast<QComboBox*>(watched); c && c != ComboBox1) VerifyComboExit(c);
  return QDialog::eventFilter(watched, event);
}

void TFWallStyl::BtnDefaultClick() {
  WallTypeDefaults(entries[static_cast<size_t>(current)]);
  ShowWallType(true, current);
}

void TFWallStyl::BtnDeleteClick() {
  if (current <= 0) return;
  const std::string question = msg_get(kMsgWallTypeDelete) + entries[static_cast<size_t>(current)].name;
  if (platform::ShowMessageDialog(question, platform::kMtInformation, platform::kMbYesNo) != platform::kMrYes) return;
  const int32_t at = current;
  entries.erase(entries.begin() + at);
  ComboBox1->removeItem(at);
  if (Count() > 0 && at <= Count())
    ShowWallType(false, at);
  else
    ShowWallType(true, 0);
}

bool TFWallStyl::AcceptName(const std::string& typed) {
  const std::string key = Upper(Trim(typed));
  std::string problem;
  if (key.empty()) {
    problem = msg_get(kMsgWallTypeEmpty);
  } else if (key == "*") {
    problem = msg_get(kMsgWallTypeStar);
  } else {
    for (int32_t i = 1; i <= Count(); ++i)
      if (Upper(entries[static_cast<size_t>(i)].name) == key)
        problem = msg_get(kMsgWallTypeInUse1) + typed + msg_get(kMsgWallTypeInUse2);
  }
  if (!problem.empty()) {
    platform::ShowMessageDialog(problem, platform::kMtInformation, platform::kMbOK);
    return false;
  }
  WallTypeEntry e = entries[static_cast<size_t>(current)];
  e.name = typed.substr(0, kNameWidth);
  int32_t place = Count() + 1;
  for (int32_t j = 1; j <= Count(); ++j)
    if (entries[static_cast<size_t>(j)].name > e.name) {
      place = j;
      break;
    }
  entries.insert(entries.begin() + place, e);
  ComboBox1->insertItem(place, Cp1252ToQString(e.name));
  current = place;
  CollectWallType();
  SaveWallTypes();
  ShowWallType(false, place);
  return true;
}

void TFWallStyl::BtnSaveClick(bool saveAs) {
  if (!saveAs && current > 0) {
    CollectWallType();
    SaveWallTypes();
    return;
  }
  if (Count() >= kMaxWallTypes) {
    platform::ShowMessageDialog(msg_get(kMsgWallTypesFull), platform::kMtInformation, platform::kMbOK);
    return;
  }
  for (;;) {
    std::string typed;
    if (!AskName || !AskName(typed)) return;
    if (AcceptName(typed)) return;
  }
}

void TFWallStyl::BtnSetCurrentClick() {
  if (current >= 0 && current <= Count()) ApplyWallType(entries[static_cast<size_t>(current)]);
}

TFWallStyl::~TFWallStyl() = default;

void TFWallStyl::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormDpiAfterConstruction(this, *dpi_, Shell().MainWidget(), true);
  if (QWindow* w = windowHandle())
    connect(w, &QWindow::screenChanged, this, [this] {
      FormDpiEnterSizeMove();
      FormDpiExitSizeMove();
    }, Qt::UniqueConnection);
}

void TFWallStyl::done(int result) {
  SaveFormPlacement(this, *dpi_);
  QDialog::done(result);
}

void TFWallStyl::FormDpiEnterSizeMove() { krvn::FormDpiEnterSizeMove(this, *dpi_); }

void TFWallStyl::FormDpiExitSizeMove() { krvn::FormDpiExitSizeMove(this, *dpi_); }

void TFWallStyl::BtnOkClick() {
  CollectWallType();
  BtnSetCurrentClick();
  SaveWallTypes();
  accept();
}

void TFWallStyl::RunWallTypes() {
  if (!LoadWallTypes()) return;
  uint8_t comment = 0;
  keyqueue_showcomment(comment);
  if (comment || keyqueue_empty()) {
    ShowWallType(true, 0);
    exec();
  } else {
    std::string name;
    bool exit = false;
    while (keyqueue_haskeys() && name.size() < 255) {
      const int32_t key = keyqueue_get();
      if (key == kKeyExit) {
        exit = true;
        break;
      }
      if (key == 13) break;
      if (key > 0 && key < 256) name += static_cast<char>(key);
    }
    if (!exit) {
      const std::string wanted = Trim(name);
      for (int32_t i = 0; i <= Count(); ++i)
        if (SameTextIgnoringCase(entries[static_cast<size_t>(i)].name, wanted)) {
          current = i;
          BtnSetCurrentClick();
          break;
        }
    }
  }
  keyqueue_endcomment(comment);
}

void ShowWallTypesDialog() {
  TFWallStyl dialog;
  dialog.RunWallTypes();
  wrtstat();
}

}  // namespace krvn
