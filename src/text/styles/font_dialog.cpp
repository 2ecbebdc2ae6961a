#include "text/styles/font_dialog.h"

#include <algorithm>
#include <cmath>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "core/angles.h"
#include "core/distances.h"
#include "core/expressions.h"
#include "core/folders.h"
#include "core/key_queue.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/palette.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/entity_text.h"
#include "display/view_window.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"
#include "controls/message_dialogs.h"
#include "text/choosers/font_chooser.h"
#include "fonts/font_cache.h"
#include "fonts/font_name_lists.h"
#include "database/font_properties.h"
#include "text/styles/font_sample.h"
#include "text/styles/text_style_files.h"

namespace krvn {

namespace {

namespace tsFontDialog = text_settings;

constexpr int32_t kFontDialogKeyEnterCode = 13;
constexpr int kUnchanged = 4;          // CBStyle's extra item in mode 2
constexpr int kPropUnchanged = 3;      // CBTTFProp's extra item in mode 2
constexpr int32_t kMsgErrorsHead = 3661;
constexpr int32_t kMsgNoStyle = 4777;

QString QFontDialog(std::string_view s) { return platform::Cp1252ToQString(s); }
QString MsgFontDialog(int32_t n) { return QFontDialog(msg_get(n)); }
std::string S(const QString& s) { return platform::QStringToCp1252(s); }
std::string Trimmed(const QLineEdit* e) { return TrimBlanks(S(e->text())); }
QString Number(double v) { return QString::number(v, 'g', 15); }

// A distance as typed or as the field shows it; false when it does not read.
bool ReadDistance(const std::string& text, double& v) {
  if (text.empty()) return false;
  if (todis(text, v) && std::isfinite(v)) return true;
  std::string t = text;
  bool expression = false;
  return Str2ParserDis(t, v, expression) && std::isfinite(v);
}

QGroupBox* Group(QWidget* parent, const char* name, int32_t caption) {
  auto* g = new QGroupBox(MsgFontDialog(caption), parent);
  g->setObjectName(name);
  return g;
}

template <typename W>
W* NamedFontDialog(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

QLineEdit* EditIn(QGroupBox* g, const char* name) {
  auto* l = new QHBoxLayout(g);
  auto* e = NamedFontDialog(new QLineEdit(g), name);
  l->addWidget(e);
  return e;
}

bool NoTextScaleFontDialog() { return Read_Ini_Bool("General", "No Text Scale", false); }

void SwatchColour(QPushButton* b, int32_t colour) {
  const uint32_t rgb = ClrDisplayRGB(std::abs(colour));
  b->setStyleSheet(QString("background-color: rgb(%1,%2,%3)").arg(rgb & 0xff).arg((rgb >> 8) & 0xff).arg((rgb >> 16) & 0xff));
}

bool DefaultPickColour(int /*mode*/, int32_t& colour) {
  const uint32_t rgb = ClrDisplayRGB(std::abs(colour));
  const QColor c = QColorDialog::getColor(platform::ToQColor(rgb),
                                          QApplication::activeWindow());
  if (!c.isValid()) return false;
  const int32_t index = ColorToPaletteIndex(static_cast<uint32_t>(c.red() | (c.green() << 8) | (c.blue() << 16)), false);
  colour = colour < 0 ? -index : index;
  return true;
}

bool DefaultAskStyleName(std::string& name) { return InputQueryDialog(msg_get(4781), msg_get(4781), name); }

}  // namespace

TFFontDlg::TFFontDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("FFontDlg");
  setWindowTitle(MsgFontDialog(3479));
  AskStyleName = &DefaultAskStyleName;
  PickColour = &DefaultPickColour;
  auto* grid = new QGridLayout(this);

  auto* gbName = Group(this, "GBFName", 3640);
  auto* nameLayout = new QVBoxLayout(gbName);
  FrFonts = NamedFontDialog(new TFrCBFonts(gbName), "FrFonts");
  nameLayout->addWidget(FrFonts);
  grid->addWidget(gbName, 0, 0, 1, 2);

  auto* gbType = Group(this, "GBFontType", 3644);
  auto* typeLayout = new QHBoxLayout(gbType);
  ChkFontAll = NamedFontDialog(new QCheckBox(MsgFontDialog(3647), gbType), "ChkFontAll");
  ChkFontTTF = NamedFontDialog(new QCheckBox(MsgFontDialog(3645), gbType), "ChkFontTTF");
  ChkFontShx = NamedFontDialog(new QCheckBox(MsgFontDialog(4775), gbType), "ChkFontShx");
  typeLayout->addWidget(ChkFontAll);
  typeLayout->addWidget(ChkFontTTF);
  typeLayout->addWidget(ChkFontShx);
  grid->addWidget(gbType, 0, 2, 1, 2);

  auto* gbHeight = Group(this, "GBHeight", 3270);
  CBHeight = EditIn(gbHeight, "CBHeight");
  auto* gbAspect = Group(this, "GBAspect", 3267);
  CBAspect = EditIn(gbAspect, "CBAspect");
  GBSlant = Group(this, "GBSlant", 3641);
  CBSlant = EditIn(GBSlant, "CBSlant");
  GBWeight = Group(this, "GBWeight", 3642);
  CBWeight = EditIn(GBWeight, "CBWeight");
  grid->addWidget(gbHeight, 1, 0);
  grid->addWidget(gbAspect, 1, 1);
  grid->addWidget(GBSlant, 1, 2);
  grid->addWidget(GBWeight, 1, 3);

  GBStyle = Group(this, "GBStyle", 3643);
  CBStyle = NamedFontDialog(new QComboBox(GBStyle), "CBStyle");
  (new QHBoxLayout(GBStyle))->addWidget(CBStyle);
  GBFactor = Group(this, "GBFactor", 4783);
  CBFactor = EditIn(GBFactor, "CBFactor");
  grid->addWidget(GBStyle, 2, 0);
  grid->addWidget(GBFactor, 2, 1);

  GTTFProp = Group(this, "GTTFProp", 3649);
  auto* propLayout = new QGridLayout(GTTFProp);
  CBTTFProp = NamedFontDialog(new QComboBox(GTTFProp), "CBTTFProp");
  BFillClr = NamedFontDialog(new QPushButton(GTTFProp), "BFillClr");
  BOutlineClr = NamedFontDialog(new QPushButton(GTTFProp), "BOutlineClr");
  BFillClr->setFixedSize(24, 18);
  BOutlineClr->setFixedSize(24, 18);
  ChkFillLyrClr = NamedFontDialog(new QCheckBox(MsgFontDialog(3655), GTTFProp), "ChkFillLyrClr");
  ChkOutlineLyrClr = NamedFontDialog(new QCheckBox(MsgFontDialog(3656), GTTFProp), "ChkOutlineLyrClr");
  propLayout->addWidget(CBTTFProp, 0, 0, 1, 2);
  propLayout->addWidget(BFillClr, 1, 0);
  propLayout->addWidget(ChkFillLyrClr, 1, 1);
  propLayout->addWidget(BOutlineClr, 2, 0);
  propLayout->addWidget(ChkOutlineLyrClr, 2, 1);
  grid->addWidget(GTTFProp, 2, 2, 1, 2);

  auto* gbMisc = Group(this, "GBMisc", 4788);
  auto* miscLayout = new QVBoxLayout(gbMisc);
  ChkAllCaps = NamedFontDialog(new QCheckBox(MsgFontDialog(1193), gbMisc), "ChkAllCaps");
  ChkTextScale = NamedFontDialog(new QCheckBox(MsgFontDialog(1194), gbMisc), "ChkTextScale");
  ckUnderline = NamedFontDialog(new QCheckBox(MsgFontDialog(5746), gbMisc), "ckUnderline");
  ckOverline = NamedFontDialog(new QCheckBox(MsgFontDialog(5747), gbMisc), "ckOverline");
  for (QCheckBox* c : {ChkAllCaps, ChkTextScale, ckUnderline, ckOverline}) miscLayout->addWidget(c);
  grid->addWidget(gbMisc, 3, 0);

  KnockOutGroup = Group(this, "KnockOutGroup", 5656);
  auto* koLayout = new QVBoxLayout(KnockOutGroup);
  chkknockout = NamedFontDialog(new QCheckBox(MsgFontDialog(5657), KnockOutGroup), "chkknockout");
  chkknockoutborder = NamedFontDialog(new QCheckBox(MsgFontDialog(5658), KnockOutGroup), "chkknockoutborder");
  koLayout->addWidget(chkknockout);
  koLayout->addWidget(chkknockoutborder);
  grid->addWidget(KnockOutGroup, 3, 1);

  GBHAlignment = Group(this, "GBHAlignment", 5776);
  CBHAlignment = NamedFontDialog(new QComboBox(GBHAlignment), "CBHAlignment");
  (new QHBoxLayout(GBHAlignment))->addWidget(CBHAlignment);
  GBVAlignment = Group(this, "GBVAlignment", 5777);
  CBVAlignment = NamedFontDialog(new QComboBox(GBVAlignment), "CBVAlignment");
  (new QHBoxLayout(GBVAlignment))->addWidget(CBVAlignment);
  grid->addWidget(GBHAlignment, 3, 2);
  grid->addWidget(GBVAlignment, 3, 3);

  auto* gbStyles = Group(this, "GBTextStyles", 4784);
  auto* stylesLayout = new QHBoxLayout(gbStyles);
  CBTextStyles = NamedFontDialog(new QComboBox(gbStyles), "CBTextStyles");
  stylesLayout->addWidget(CBTextStyles, 1);
  const struct {
    QToolButton** button;
    const char* name;
    const char* glyph;
    int32_t hint;
  } buttons[] = {{&BtnAddTextStyle, "BtnAddTextStyle", "+", 3442},
                 {&BtnDeleteTextStyle, "BtnDeleteTextStyle", "-", 3443},
                 {&BtnUpdateTextStyle, "BtnUpdateTextStyle", "=", 3444},
                 {&BtnCopyTextStyle, "BtnCopyTextStyle", "C", 3445},
                 {&BtnPasteTextStyle, "BtnPasteTextStyle", "P", 3446}};
  for (const auto& b : buttons) {
    *b.button = NamedFontDialog(new QToolButton(gbStyles), b.name);
    (*b.button)->setText(b.glyph);
    (*b.button)->setToolTip(MsgFontDialog(b.hint));
    stylesLayout->addWidget(*b.button);
  }
  grid->addWidget(gbStyles, 4, 0, 1, 4);

  auto* gbPreview = Group(this, "GBPreview", 3648);
  auto* previewLayout = new QVBoxLayout(gbPreview);
  PPreview = NamedFontDialog(new QLabel(gbPreview), "PPreview");
  PPreview->setFixedSize(360, 72);
  EditPreview = NamedFontDialog(new QLineEdit("Korvane", gbPreview), "EditPreview");
  previewLayout->addWidget(PPreview);
  previewLayout->addWidget(EditPreview);
  grid->addWidget(gbPreview, 5, 0, 1, 4);

  auto* okRow = new QHBoxLayout;
  BtnOk = NamedFontDialog(new QPushButton(MsgFontDialog(2654), this), "BtnOk");
  BtnCancel = NamedFontDialog(new QPushButton(MsgFontDialog(2655), this), "BtnCancel");
  BtnOk->setDefault(true);
  okRow->addStretch();
  okRow->addWidget(BtnOk);
  okRow->addWidget(BtnCancel);
  grid->addLayout(okRow, 6, 0, 1, 4);

  FrFonts->OnFontChange = [this](const std::string& name, uint8_t kind) { FontChanged(name, kind); };
  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(CBStyle, qOverload<int>(&QComboBox::activated), this, [this](int) { CBStyleSelect(); });
  connect(CBSlant, &QLineEdit::editingFinished, this, [this] { SetStyleExit(); });
  connect(CBWeight, &QLineEdit::editingFinished, this, [this] { SetStyleExit(); });
  connect(CBTTFProp, qOverload<int>(&QComboBox::activated), this, [this](int) { CBTTFPropSelect(); });
  connect(BFillClr, &QPushButton::clicked, this, [this] { BtnFillClrClick(); });
  connect(BOutlineClr, &QPushButton::clicked, this, [this] { BtnOutlineClrClick(); });
  connect(ChkFillLyrClr, &QCheckBox::clicked, this, [this] { ChkFillLyrClrClick(); });
  connect(ChkOutlineLyrClr, &QCheckBox::clicked, this, [this] { ChkOutlineLyrClrClick(); });
  connect(ChkFontAll, &QCheckBox::clicked, this, [this] { ChkFontAllClick(); });
  connect(ChkFontTTF, &QCheckBox::clicked, this, [this] { ChkFontTypeClick(); });
  connect(ChkFontShx, &QCheckBox::clicked, this, [this] { ChkFontTypeClick(); });
  connect(chkknockout, &QCheckBox::clicked, this, [this] { chkknockoutClick(); });
  connect(ChkTextScale, &QCheckBox::clicked, this, [this] { ChkTextScaleClick(); });
  connect(CBHAlignment, qOverload<int>(&QComboBox::activated), this, [this](int) { CBHAlignmentChange(); });
  connect(CBVAlignment, qOverload<int>(&QComboBox::activated), this, [this](int) { CBVAlignmentChange(); });
  connect(CBTextStyles, qOverload<int>(&QComboBox::activated), this, [this](int) { CBTextStylesSelect(); });
  connect(BtnAddTextStyle, &QToolButton::clicked, this, [this] { BtnAddTextStyleClick(); });
  connect(BtnUpdateTextStyle, &QToolButton::clicked, this, [this] { BtnUpdateTextStyleClick(); });
  connect(BtnDeleteTextStyle, &QToolButton::clicked, this, [this] { BtnDeleteTextStyleClick(); });
  connect(BtnCopyTextStyle, &QToolButton::clicked, this, [this] { BtnCopyTextStyleClick(); });
  connect(BtnPasteTextStyle, &QToolButton::clicked, this, [this] { BtnPasteTextStyleClick(); });
  connect(EditPreview, &QLineEdit::textChanged, this, [this] { EditPreviewChange(); });
  dpi_ = std::make_unique<FormDpi>();
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  FormDpiAfterConstruction(this, *dpi_, parent, false);
}

bool TFFontDlg::HeightField(double& h) const {
  // An untouched field gives the value it shows exactly, not its rounded text.
  if (!heightText_.isEmpty() && CBHeight->text() == heightText_) {
    h = heightValue_;
    return true;
  }
  return ReadDistance(Trimmed(CBHeight), h);
}

bool TFFontDlg::IsTrueType() const { return FrFonts->FontKind() == kFontKindTrueType; }

// ---- filling ---------------------------------------------------------------------------------

void TFFontDlg::FillControls() {
  filling_ = true;
  const bool change = mode_ == kFontDlgChange;
  CBHAlignment->clear();
  for (int32_t m : {5770, 5771, 5772}) CBHAlignment->addItem(MsgFontDialog(m));
  CBVAlignment->clear();
  for (int32_t m : {5773, 5774, 5775}) CBVAlignment->addItem(MsgFontDialog(m));
  CBTTFProp->clear();
  for (int32_t m : {3651, 3652, 3653}) CBTTFProp->addItem(MsgFontDialog(m));
  CBStyle->clear();
  for (int32_t m : {3657, 3658, 3659, 3660}) CBStyle->addItem(MsgFontDialog(m));
  if (change) {
    CBTTFProp->addItem(MsgFontDialog(4787));
    CBStyle->addItem(MsgFontDialog(4787));
  }

  // 1. The values of the mode.
  TextAttrRec& r = rec_;
  if (mode_ == kFontDlgDimension) {
    r.height = Savevar.Get<double>(tsFontDialog::kDimTextSize);
    r.slant = Savevar.Get<double>(tsFontDialog::kDimTextSlant);
    r.aspect = Savevar.Get<double>(tsFontDialog::kDimTextAspect);
    r.weight = Savevar.Get<int32_t>(tsFontDialog::kDimTextWeight);
    uint8_t kind = Savevar.Get<uint8_t>(tsFontDialog::kDimFontKind);
    NormFontKind(kind);
    r.fontKind = kind;
    r.fontName.set(SavevarFontName2());
    r.lineFactor = 1.0;
    r.lineFactorFlag = 0;
    r.justify = CurrentTextJustify();
    r.textScale = SavevarTextScale() ? 1 : 0;
    r.knockOut = SavevarTextKnockOut() ? 1 : 0;
    r.knockOutBorder = SavevarTextKnockBorder() ? 1 : 0;
    r.allCaps = TextAllCaps() ? 1 : 0;
  } else if (mode_ == kFontDlgText) {
    const uint8_t valid = r.underlineValid;
    InitTextAttr(r, 1, 1, valid != 0);
  }
  const auto shown = [&](uint8_t flag) { return !change || flag != 0; };

  // 2. All caps and text scale.
  ChkAllCaps->setChecked(r.allCaps != 0);
  ChkTextScale->setEnabled(!change && !NoTextScaleFontDialog());
  ChkTextScale->setChecked((change || ChkTextScale->isEnabled()) && r.textScale != 0);
  // 3. Knock-out.
  chkknockout->setChecked(r.knockOut != 0);
  chkknockoutborder->setChecked(r.knockOutBorder != 0);
  KnockOutGroup->setEnabled(!change);
  chkknockout->setEnabled(!change);
  chkknockoutborder->setEnabled(!change && r.knockOut != 0);
  // 4. Underline and overline.
  ckUnderline->setVisible(r.underlineValid != 0);
  ckOverline->setVisible(r.underlineValid != 0);
  ckUnderline->setChecked(SavevarTextUnderline() != 0);
  ckOverline->setChecked(SavevarTextOverline() != 0);
  // 5. Height (a paper height while text scale is on), aspect, slant, weight.
  const double h = r.height;
  heightValue_ = r.textScale ? cvpaperdis(false, true, h) : h;
  heightText_ = shown(r.heightFlag) ? QFontDialog(cvdisst(heightValue_)) : QString();
  CBHeight->setText(heightText_);
  CBAspect->setText(shown(r.aspectFlag) ? Number(r.aspect) : QString());
  CBSlant->setText(shown(r.slantFlag) ? QFontDialog(ang2str(r.slant, true)) : QString());
  CBWeight->setText(shown(r.weightFlag) ? QString::number(r.weight) : QString());
  // 6. The TrueType fill.
  int prop = 0;
  if (shown(r.fillFlag)) {
    if (TTFOutlineFlag(work_) && TTFFillFlag(work_))
      prop = 2;
    else if (TTFOutlineFlag(work_))
      prop = 1;
  } else {
    prop = kPropUnchanged;
  }
  int32_t fillColour = TTFFillColour(work_), outlineColour = TTFOutlineColour(work_);
  if (fillColour == 0) fillColour = 1;
  if (outlineColour == 0) outlineColour = 1;
  if (fillColour < 0) fillColour = -std::abs(StateRec.props.color);
  if (outlineColour < 0) outlineColour = -std::abs(StateRec.props.color);
  SetTTFFill(work_, TTFOutlineFlag(work_), TTFFillFlag(work_), outlineColour, fillColour);
  CBTTFProp->setCurrentIndex(prop);
  CBTTFPropSelect();
  // 7. Line factor.
  GBFactor->setEnabled(mode_ == kFontDlgText || mode_ == kFontDlgRecord);
  if (change || !r.lineFactorFlag) {
    CBFactor->setText("1");
    CBFactor->setEnabled(false);
  } else {
    CBFactor->setText(Number(r.lineFactor));
    CBFactor->setEnabled(true);
  }
  // 8. Swatches.
  ShowSwatches();
  // 9. Font kind and font.
  kindGuard_ = true;
  ChkFontShx->setChecked(ChkFontShx->isChecked() || r.fontKind == kFontKindVector);
  ChkFontTTF->setChecked(ChkFontTTF->isChecked() || r.fontKind == kFontKindTrueType);
  kindGuard_ = false;
  FrFonts->Fill(ChkFontShx->isChecked(), ChkFontTTF->isChecked());
  FrFonts->SetFont(change && !r.fontFlag ? std::string() : r.fontName.str(), r.fontKind);
  // 10. Justification.
  const TextJustifyRec j = r.justify;
  CBVAlignment->setCurrentIndex(j.valign == 3 ? 0 : j.valign == 2 ? 1 : 2);
  CBHAlignment->setCurrentIndex(j.halign == 1 ? 1 : j.halign == 2 ? 2 : 0);
  GBHAlignment->setVisible(mode_ == kFontDlgText);
  GBVAlignment->setVisible(mode_ == kFontDlgText);
  filling_ = false;
  // 11. The TrueType style follows weight and slant.
  SetStyleExit();
  Redraw();
}

void TFFontDlg::ShowSwatches() {
  const int32_t fill = TTFFillColour(work_), outline = TTFOutlineColour(work_);
  ChkFillLyrClr->setChecked(fill < 0);
  ChkOutlineLyrClr->setChecked(outline < 0);
  BFillClr->setVisible(fill >= 0);
  BOutlineClr->setVisible(outline >= 0);
  SwatchColour(BFillClr, fill);
  SwatchColour(BOutlineClr, outline);
}

// ---- handlers --------------------------------------------------------------------------------

void TFFontDlg::FontChanged(const std::string& /*name*/, uint8_t kind) {
  const bool tt = kind == kFontKindTrueType;
  GBWeight->setEnabled(!tt);
  GBSlant->setEnabled(!tt);
  GBStyle->setEnabled(tt);
  GTTFProp->setEnabled(tt);
  if (tt && !filling_) CBTTFPropSelect();
  Redraw();
}

void TFFontDlg::CBStyleSelect() {
  const int i = CBStyle->currentIndex();
  if (i >= 0 && i < 4) {
    CBSlant->setText(QFontDialog(ang2str(kTTFStyleSlant[i], true)));
    CBWeight->setText(QString::number(kTTFStyleWeight[i]));
  }
  Redraw();
}

void TFFontDlg::SetStyleExit() {
  double slant = -1;
  int32_t weight = -1;
  if (!Trimmed(CBWeight).empty()) weight = cvstintdef(Trimmed(CBWeight), 1);
  if (!Trimmed(CBSlant).empty()) {
    double a = 0;
    std::string text = Trimmed(CBSlant);
    slant = Str2Ang(text, true, a, false) ? a : 0;
  }
  int style = 0;
  if (mode_ == kFontDlgChange && weight < 0 && slant < 0)
    style = kUnchanged;
  else if (weight >= 3 && slant > 0)
    style = 3;
  else if (weight >= 3 && slant == 0)
    style = 2;
  else if (slant > 0)
    style = 1;
  CBStyle->setCurrentIndex(style);
  Redraw();
}

void TFFontDlg::CBTTFPropSelect() {
  const int i = CBTTFProp->currentIndex();
  bool fill = i == 0 || i == 2, outline = i == 1 || i == 2;
  rec_.fillFlag = i == kPropUnchanged ? 0 : 1;
  if (!rec_.fillFlag) fill = true;
  SetTTFFill(work_, outline ? 1 : 0, fill ? 1 : 0, TTFOutlineColour(work_), TTFFillColour(work_));
  BFillClr->setEnabled(fill);
  ChkFillLyrClr->setEnabled(fill);
  BOutlineClr->setEnabled(outline);
  ChkOutlineLyrClr->setEnabled(outline);
  Redraw();
}

void TFFontDlg::PickClr(bool fill) {
  int32_t colour = fill ? TTFFillColour(work_) : TTFOutlineColour(work_);
  if (!PickColour || !PickColour(fill ? 2 : 1, colour)) return;
  if (fill)
    SetTTFFill(work_, TTFOutlineFlag(work_), TTFFillFlag(work_), TTFOutlineColour(work_), colour);
  else
    SetTTFFill(work_, TTFOutlineFlag(work_), TTFFillFlag(work_), colour, TTFFillColour(work_));
  ShowSwatches();
  Redraw();
}

void TFFontDlg::LyrClrClick(bool fill) {
  QCheckBox* box = fill ? ChkFillLyrClr : ChkOutlineLyrClr;
  int32_t colour = fill ? TTFFillColour(work_) : TTFOutlineColour(work_);
  if (colour == INT32_MIN) colour = -1;
  colour = box->isChecked() ? -std::abs(colour) : std::abs(colour);
  if (fill)
    SetTTFFill(work_, TTFOutlineFlag(work_), TTFFillFlag(work_), TTFOutlineColour(work_), colour);
  else
    SetTTFFill(work_, TTFOutlineFlag(work_), TTFFillFlag(work_), colour, TTFFillColour(work_));
  ShowSwatches();
  Redraw();
}

void TFFontDlg::ChkFontAllClick() {
  if (ChkFontAll->isChecked()) {
    kindGuard_ = true;
    ChkFontShx->setChecked(true);
    ChkFontTTF->setChecked(true);
    kindGuard_ = false;
    FrFonts->Fill(true, true);
    ChkFontAll->setEnabled(false);
  } else {
    ChkFontAll->setEnabled(true);
  }
}

void TFFontDlg::ChkFontTypeClick() {
  if (kindGuard_) return;
  kindGuard_ = true;
  const bool both = ChkFontShx->isChecked() == ChkFontTTF->isChecked();
  if (both) {
    ChkFontAll->setChecked(true);
    kindGuard_ = false;
    ChkFontAllClick();
    return;
  }
  ChkFontAll->setChecked(false);
  ChkFontAll->setEnabled(true);
  FrFonts->Fill(ChkFontShx->isChecked(), ChkFontTTF->isChecked());
  kindGuard_ = false;
}

void TFFontDlg::ChkTextScaleClick() {
  rec_.textScale = rec_.textScale ? 0 : 1;
  if (mode_ == kFontDlgText) SetSavevarTextScale(rec_.textScale != 0);
  if (!rec_.textScale) {
    // The typed paper height keeps its physical size.
    double h = 0;
    if (HeightField(h)) rec_.height = cvpaperdis(false, false, h);
  }
  const bool was = filling_;
  const uint8_t keepMode = mode_;
  // Refill from the record without reloading the mode's values.
  mode_ = keepMode == kFontDlgText ? kFontDlgRecord : keepMode;
  FillControls();
  mode_ = keepMode;
  GBHAlignment->setVisible(mode_ == kFontDlgText);
  GBVAlignment->setVisible(mode_ == kFontDlgText);
  GBFactor->setEnabled(mode_ == kFontDlgText || mode_ == kFontDlgRecord);
  filling_ = was;
}

void TFFontDlg::BtnFillClrClick() { PickClr(true); }
void TFFontDlg::BtnOutlineClrClick() { PickClr(false); }
void TFFontDlg::ChkFillLyrClrClick() { LyrClrClick(true); }
void TFFontDlg::ChkOutlineLyrClrClick() { LyrClrClick(false); }
void TFFontDlg::chkknockoutClick() {
  chkknockoutborder->setEnabled(chkknockout->isChecked() && chkknockout->isEnabled());
}
void TFFontDlg::CBHAlignmentChange() { AlignmentChange(); }
void TFFontDlg::CBVAlignmentChange() { AlignmentChange(); }
void TFFontDlg::EditPreviewChange() { Redraw(); }
void TFFontDlg::FrFontsCBoxSelect() { FrFonts->CBoxSelectChange(); }

void TFFontDlg::AlignmentChange() {
  TextJustifyRec j = rec_.justify;
  const int h = CBHAlignment->currentIndex(), v = CBVAlignment->currentIndex();
  j.halign = static_cast<uint8_t>(h < 0 ? 0 : h);
  j.valign = static_cast<uint8_t>(v == 0 ? 3 : v == 1 ? 2 : 1);
  rec_.justify = j;
}

QImage TFFontDlg::PreviewImage() const {
  std::string text = S(EditPreview->text());
  if (text.empty()) text = "AaBbCc123";
  const int style = CBStyle->currentIndex();
  return DrawFontSample(PPreview->size(), text, FrFonts->FontName(), work_, style == 2 || style == 3,
                        style == 1 || style == 3, FrFonts->FontKind());
}

void TFFontDlg::Redraw() {
  if (filling_) return;
  PPreview->setPixmap(QPixmap::fromImage(PreviewImage()));
}

void TFFontDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    BtnOkClick();
    return;
  }
  if (event->button() == Qt::RightButton) {
    reject();
    return;
  }
  QDialog::mouseReleaseEvent(event);
}

// ---- validation and OK -----------------------------------------------------------------------

bool TFFontDlg::Validate(TextAttrRec& t, bool asChange, bool showErrors) {
  t = rec_;
  t.allCaps = ChkAllCaps->isChecked() ? 1 : 0;
  const uint8_t kind = FrFonts->FontKind();
  const std::string name = FrFonts->FontName();
  t.fontKind = kind;
  t.fontName.set(name);
  t.fontFlag = FontKnown(LoadableFontNames(kind), name) ? 1 : 0;
  const bool fontError = !t.fontFlag && !(asChange && name.empty());
  const auto filled = [&](const QLineEdit* e) { return !Trimmed(e).empty() || !asChange; };

  double h = 0;
  const bool heightRead = HeightField(h);
  t.height = heightRead ? h : 0.0;
  t.heightFlag = heightRead && std::isfinite(h) && h > 0 ? 1 : 0;
  t.textScaleAvailable = ChkTextScale->isEnabled() ? 1 : 0;
  if (ChkTextScale->isEnabled())
    t.textScale = ChkTextScale->isChecked() ? 1 : 0;
  else if (mode_ == kFontDlgChange)
    t.textScale = SavevarTextScale() ? 1 : 0;

  const double aspect = cvstrlldef(Trimmed(CBAspect), 0);
  t.aspect = aspect;
  t.aspectFlag = !Trimmed(CBAspect).empty() && std::isfinite(aspect) && aspect > 0 ? 1 : 0;

  bool slantError = false, weightError = false;
  if (kind == kFontKindTrueType) {
    const int style = CBStyle->currentIndex();
    const bool set = style >= 0 && style < 4;
    if (set) {
      t.slant = kTTFStyleSlant[style];
      t.weight = kTTFStyleWeight[style];
    }
    t.slantFlag = set ? 1 : 0;
    t.weightFlag = set ? 1 : 0;
    t.fillFlag = CBTTFProp->currentIndex() != kPropUnchanged || mode_ != kFontDlgChange ? 1 : 0;
  } else {
    t.fillFlag = 0;
    double slant = 0;
    std::string text = Trimmed(CBSlant);
    const bool slantRead = !text.empty() && Str2Ang(text, true, slant, false) && std::isfinite(slant);
    t.slant = slantRead ? slant : 0.0;
    t.slantFlag = slantRead ? 1 : 0;
    const int32_t weight = cvstintdef(Trimmed(CBWeight), 0);
    t.weight = weight;
    t.weightFlag = !Trimmed(CBWeight).empty() && weight > 0 ? 1 : 0;
    slantError = filled(CBSlant) && !t.slantFlag;
    weightError = filled(CBWeight) && !t.weightFlag;
  }

  const double factor = cvstrlldef(Trimmed(CBFactor), 0);
  t.lineFactor = factor;
  t.lineFactorFlag = CBFactor->isEnabled() && !Trimmed(CBFactor).empty() && std::isfinite(factor) && factor > 0 ? 1 : 0;

  t.knockOut = chkknockout->isChecked() ? 1 : 0;
  t.knockOutBorder = chkknockoutborder->isChecked() ? 1 : 0;
  t.underline = ckUnderline->isChecked() ? 1 : 0;
  t.overline = ckOverline->isChecked() ? 1 : 0;
  TextJustifyRec j;
  InitTextJustify(j);
  const int hi = CBHAlignment->currentIndex(), vi = CBVAlignment->currentIndex();
  j.halign = static_cast<uint8_t>(hi < 0 ? 0 : hi);
  j.valign = static_cast<uint8_t>(vi == 0 ? 3 : vi == 1 ? 2 : 1);
  t.justify = j;

  std::string lines;
  if (fontError) lines += "\r" + msg_get(3640);
  if (filled(CBHeight) && !t.heightFlag) lines += "\r" + msg_get(3270);
  if (filled(CBAspect) && !t.aspectFlag) lines += "\r" + msg_get(3267);
  if (slantError) lines += "\r" + msg_get(3266);
  if (weightError) lines += "\r" + msg_get(3265);
  if (CBFactor->isEnabled() && filled(CBFactor) && !t.lineFactorFlag) lines += "\r" + msg_get(4778);
  lastErrors_.clear();
  if (lines.empty()) return true;
  lastErrors_ = msg_get(kMsgErrorsHead) + lines;
  if (showErrors) platform::ShowMessageDialog(lastErrors_, platform::kMtInformation, platform::kMbOK);
  return false;
}

bool TFFontDlg::BtnOkClick() {
  TextAttrRec t{};
  if (!Validate(t, mode_ == kFontDlgChange, true)) return false;
  rec_ = t;
  const double height = t.textScale ? cvpaperdis(false, false, t.height) : t.height;
  if (mode_ == kFontDlgText) {
    Savevar.Set<double>(tsFontDialog::kTextSize, height);
    Savevar.Set<double>(tsFontDialog::kTextSlant, t.slant);
    Savevar.Set<double>(tsFontDialog::kTextAspect, t.aspect);
    Savevar.Set<int32_t>(tsFontDialog::kTextWeight, t.weight);
    Savevar.Set<uint8_t>(tsFontDialog::kTextFontKind, t.fontKind);
    SetSavevarFontName(t.fontName.str());
    TextFontProps = work_;
    if (t.lineFactorFlag) SetSavevarTextLineSpacing(t.lineFactor);
    SetCurrentTextJustify(t.justify);
    SetSavevarTextScale(t.textScale != 0);
    SetSavevarTextKnockOut(t.knockOut != 0);
    SetSavevarTextKnockBorder(t.knockOutBorder != 0);
    SetTextAllCaps(t.allCaps != 0);
    if (t.underlineValid) {
      SetSavevarTextUnderline(t.underline);
      SetSavevarTextOverline(t.overline);
    }
  } else if (mode_ == kFontDlgDimension) {
    Savevar.Set<double>(tsFontDialog::kDimTextSize, height);
    Savevar.Set<double>(tsFontDialog::kDimTextSlant, t.slant);
    Savevar.Set<double>(tsFontDialog::kDimTextAspect, t.aspect);
    Savevar.Set<int32_t>(tsFontDialog::kDimTextWeight, t.weight);
    Savevar.Set<uint8_t>(tsFontDialog::kDimFontKind, t.fontKind);
    SetSavevarFontName2(t.fontName.str());
    TextFontProps = work_;
    SetSavevarTextKnockOut(t.knockOut != 0);
    SetSavevarTextKnockBorder(t.knockOutBorder != 0);
    SetSavevarTextScale(t.textScale != 0);
  } else {
    rec_.accepted = 1;
  }
  if (callerRec_) *callerRec_ = rec_;
  if (callerFill_ && (rec_.fillFlag || mode_ == kFontDlgText || mode_ == kFontDlgDimension)) *callerFill_ = work_;
  ok_ = true;
  if (isVisible()) accept();
  return true;
}

// ---- styles ----------------------------------------------------------------------------------

void TFFontDlg::FillTextStyles() {
  CBTextStyles->clear();
  CBTextStyles->addItem(MsgFontDialog(kMsgNoStyle));
  for (const std::string& name : TextStyleNames()) CBTextStyles->addItem(QFontDialog(name));
  CBTextStyles->setCurrentIndex(0);
}

void TFFontDlg::UpdateStyleButtons() {
  const bool add = stylesWritable_ && mode_ != kFontDlgChange;
  BtnAddTextStyle->setEnabled(add);
  BtnUpdateTextStyle->setEnabled(add && CBTextStyles->currentIndex() > 0);
  BtnDeleteTextStyle->setEnabled(BtnUpdateTextStyle->isEnabled());
  BtnPasteTextStyle->setEnabled(TextStyleCopyBuffer() != nullptr);
}

void TFFontDlg::ReadFontValue(const std::string& value, bool playback) {
  const FontValue fv = ParseFontValue(value, playback);
  if (fv.what == FontValue::kStyle) {
    ReadTextStyle(TextStyleFileName(fv.name), ChkTextScale->isEnabled(), rec_, work_);
    const uint8_t keep = mode_;
    mode_ = keep == kFontDlgText || keep == kFontDlgDimension ? kFontDlgRecord : keep;
    FillControls();
    mode_ = keep;
    return;
  }
  if (fv.what != FontValue::kFont) return;
  (fv.kind == kFontKindTrueType ? ChkFontTTF : ChkFontShx)->setChecked(true);
  rec_.fontFlag = FrFonts->SetFont(fv.name, fv.kind) ? 1 : 0;
  rec_.fontName.set(fv.name);
  rec_.fontKind = fv.kind;
}

void TFFontDlg::CBTextStylesSelect() {
  const int i = CBTextStyles->currentIndex();
  if (i > 0) {
    ReadTextStyle(TextStyleFileName(S(CBTextStyles->itemText(i))), ChkTextScale->isEnabled(), rec_, work_);
    // The record's values are shown as they are (no mode reload).
    const uint8_t keep = mode_;
    mode_ = keep == kFontDlgText || keep == kFontDlgDimension ? kFontDlgRecord : keep;
    FillControls();
    mode_ = keep;
    GBHAlignment->setVisible(mode_ == kFontDlgText);
    GBVAlignment->setVisible(mode_ == kFontDlgText);
    GBFactor->setEnabled(mode_ == kFontDlgText || mode_ == kFontDlgRecord);
  }
  UpdateStyleButtons();
}

void TFFontDlg::BtnAddTextStyleClick() {
  std::string name;
  if (!AskStyleName || !AskStyleName(name)) return;
  name = TrimBlanks(name);
  if (!ValidStyleName(name)) {
    platform::ShowMessageDialog(msg_get(kMsgInvalidStyleName), platform::kMtError, platform::kMbOK);
    return;
  }
  for (int i = 1; i < CBTextStyles->count(); ++i) {
    if (SameTextIgnoringCase(S(CBTextStyles->itemText(i)), name)) {
      platform::ShowMessageDialog(msg_get(kMsgStyleExists), platform::kMtError, platform::kMbOK);
      return;
    }
  }
  TextAttrRec t{};
  if (!Validate(t, false, true)) return;
  if (!WriteTextStyle(t, work_, name)) return;
  CBTextStyles->addItem(QFontDialog(name));
  CBTextStyles->setCurrentIndex(CBTextStyles->count() - 1);
  UpdateStyleButtons();
}

void TFFontDlg::BtnUpdateTextStyleClick() {
  const int i = CBTextStyles->currentIndex();
  if (i <= 0) return;
  TextAttrRec t{};
  if (Validate(t, false, true)) WriteTextStyle(t, work_, S(CBTextStyles->itemText(i)));
  UpdateStyleButtons();
}

void TFFontDlg::BtnDeleteTextStyleClick() {
  const int i = CBTextStyles->currentIndex();
  if (i <= 0) return;
  const std::string file = TextStyleFileName(S(CBTextStyles->itemText(i)));
  if (platform::ShowMessageDialog(msg_get(3411) + file + msg_get(2614), platform::kMtConfirmation,
                                  platform::kMbYesNo) != platform::kMrYes)
    return;
  if (platform::DeleteFile(file) == 0) {
    CBTextStyles->blockSignals(true);
    CBTextStyles->removeItem(i);
    CBTextStyles->setCurrentIndex(0);
    CBTextStyles->blockSignals(false);
  }
  UpdateStyleButtons();
}

void TFFontDlg::BtnCopyTextStyleClick() {
  TextAttrRec t{};
  if (!Validate(t, false, true)) return;
  SetTextStyleCopyBuffer(t);
  BtnPasteTextStyle->setEnabled(true);
}

void TFFontDlg::BtnPasteTextStyleClick() {
  const TextAttrRec* buffer = TextStyleCopyBuffer();
  if (!buffer) return;
  rec_ = *buffer;
  const uint8_t keep = mode_;
  mode_ = keep == kFontDlgText || keep == kFontDlgDimension ? kFontDlgRecord : keep;
  FillControls();
  mode_ = keep;
  GBHAlignment->setVisible(mode_ == kFontDlgText);
  GBVAlignment->setVisible(mode_ == kFontDlgText);
  GBFactor->setEnabled(mode_ == kFontDlgText || mode_ == kFontDlgRecord);
}

// ---- running ---------------------------------------------------------------------------------

void TFFontDlg::Prepare(uint8_t mode, TextAttrRec& rec, TTFFillRec& fill) {
  callerRec_ = &rec;
  callerFill_ = &fill;
  rec_ = rec;
  work_ = fill;
  mode_ = mode > kFontDlgRecord ? kFontDlgText : mode;
  ok_ = false;
  ChkTextScale->blockSignals(true);
  FillControls();
  ChkTextScale->blockSignals(false);
  const std::string probe = TextStylesFolder() + "Krvnwin" + TextStyleExtension() + "$";
  stylesWritable_ = FileWritable(probe, false);
  FillTextStyles();
  UpdateStyleButtons();
}

TFFontDlg::~TFFontDlg() = default;

void TFFontDlg::showEvent(QShowEvent* event) {
  // Where the user left it, or centred on its owner the first time.
  FormDpiAfterConstruction(this, *dpi_, parentWidget(), true);
  QDialog::showEvent(event);
}

void TFFontDlg::done(int result) {
  if (isVisible()) SaveFormPlacement(this, *dpi_);
  // The preview drew through the drawing's transform: the view's own comes back.
  view_setup();
  QDialog::done(result);
}

bool TFFontDlg::Execute(uint8_t mode, TextAttrRec& rec, TTFFillRec& fill) {
  Prepare(mode, rec, fill);
  uint8_t comment = 0;
  keyqueue_showcomment(comment);
  if (MacroKeyBuffer.CommentShowing || keyqueue_empty()) {
    ok_ = false;
    exec();
  } else {
    std::string value;
    while (!keyqueue_empty()) {
      const int32_t key = keyqueue_get();
      if (key == kKeyExit || key == kFontDialogKeyEnterCode) break;
      if (key > 0 && key < 256 && value.size() < 255) value.push_back(static_cast<char>(key));
    }
    ReadFontValue(value, true);
    BtnOkClick();
  }
  keyqueue_endcomment(comment);
  return ok_;
}

TFFontDlg& FontDlg() {
  // Lives until the program ends, as the start-up forms do.
  static TFFontDlg* dialog = new TFFontDlg(nullptr);
  return *dialog;
}

}  // namespace krvn
