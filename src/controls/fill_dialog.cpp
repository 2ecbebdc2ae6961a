#include "controls/fill_dialog.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "controls/colour_palette_dialog.h"
#include "controls/image_open_dialogs.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/palette.h"
#include "controls/small_controls.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

constexpr int32_t kMsgGrpFill = 3664;
constexpr int32_t kMsgFillColour = 3665;
constexpr int32_t kMsgPattern = 3666;
constexpr int32_t kMsgPatternColour = 3667;
constexpr int32_t kMsgGrpPreview = 3330;
constexpr int32_t kMsgOK = 2753;
constexpr int32_t kMsgCancel = 2754;
constexpr int32_t kMsgChkFill = 3673;
constexpr int32_t kMsgChkImg = 3674;
constexpr int32_t kMsgGrpImage = 3672;
constexpr int32_t kMsgKeepAspect = -911;
constexpr int32_t kMsgEntityColour = 3806;

QString Msg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }

QColor FromValue(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

Qt::BrushStyle SwatchStyle(int item) {
  switch (item) {
    case 1: return Qt::HorPattern;
    case 2: return Qt::VerPattern;
    case 3: return Qt::FDiagPattern;
    case 4: return Qt::BDiagPattern;
    case 5: return Qt::CrossPattern;
    case 6: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
  }
}


// Fill colours are palette colours or true colours.
bool DefaultPickColour(int32_t& colour) { return PickPaletteColor(kPickPaletteOrTrue, colour); }

std::function<bool(std::string&)> g_browser;

// Images are chosen in the image folder of the folder table.
constexpr int32_t kImageFolder = 33;

bool DefaultBrowseImage(std::string& fileName) { return img_open_dialog(kMsgFillImageTitle, kImageFolder, fileName); }

// The closed list shows the chosen item's swatch as its icon.
QPixmap Swatch(int item) {
  QPixmap pm(15, 15);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.fillRect(pm.rect(), QBrush(Qt::black, SwatchStyle(item)));
  return pm;
}

}  // namespace

// The preview panel's paint box: the dialog paints the fill into it.
class PreviewBox : public QWidget {
 public:
  PreviewBox(TFBmpFill* owner, QWidget* parent) : QWidget(parent), owner_(owner) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    owner_->PaintRefreshPaint(p);
  }

 private:
  TFBmpFill* owner_;
};

// The pattern list draws its items itself: a swatch and the name.
class PatternItemDelegate : public QStyledItemDelegate {
 public:
  PatternItemDelegate(TFBmpFill* owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    owner_->ComboPatternDrawItem(*painter, index.row(), option.rect);
    painter->restore();
  }

 private:
  TFBmpFill* owner_;
};

TFBmpFill::TFBmpFill(QWidget* parent) : TConfirmCancelDialog(parent) {
  setObjectName("FBmpFill");
  PickColour = &DefaultPickColour;
  BrowseImage = &BrowseImageFile;
  FillSettingsDefaults(rec_);

  auto* top = new QVBoxLayout(this);
  auto* checks = new QHBoxLayout;
  ChkFill = new QCheckBox(this);
  ChkFill->setObjectName("ChkFill");
  ChkImg = new QCheckBox(this);
  ChkImg->setObjectName("ChkImg");
  checks->addWidget(ChkFill);
  checks->addWidget(ChkImg);
  top->addLayout(checks);

  auto* middle = new QHBoxLayout;
  GrpFill = new QGroupBox(this);
  GrpFill->setObjectName("GrpFill");
  auto* fillGrid = new QGridLayout(GrpFill);
  Label1 = new QLabel(GrpFill);
  Label2 = new QLabel(GrpFill);
  Label3 = new QLabel(GrpFill);
  PSolidClr = new QPushButton(GrpFill);
  PSolidClr->setObjectName("PSolidClr");
  PPatternClr = new QPushButton(GrpFill);
  PPatternClr->setObjectName("PPatternClr");
  for (QPushButton* b : {PSolidClr, PPatternClr}) {
    b->setFlat(true);
    b->setAutoFillBackground(true);
    b->setMinimumSize(40, 20);
  }
  ChkFillEntColor = new QCheckBox(GrpFill);
  ChkFillEntColor->setObjectName("ChkFillEntColor");
  ChkPatternEntColor = new QCheckBox(GrpFill);
  ChkPatternEntColor->setObjectName("ChkPatternEntColor");
  ComboPattern = new QComboBox(GrpFill);
  ComboPattern->setObjectName("ComboPattern");
  fillGrid->addWidget(Label1, 0, 0);
  fillGrid->addWidget(PSolidClr, 0, 1);
  fillGrid->addWidget(ChkFillEntColor, 0, 2);
  fillGrid->addWidget(Label2, 1, 0);
  fillGrid->addWidget(ComboPattern, 1, 1, 1, 2);
  fillGrid->addWidget(Label3, 2, 0);
  fillGrid->addWidget(PPatternClr, 2, 1);
  fillGrid->addWidget(ChkPatternEntColor, 2, 2);
  middle->addWidget(GrpFill);

  GrpPreview = new QGroupBox(this);
  GrpPreview->setObjectName("GrpPreview");
  auto* previewLayout = new QVBoxLayout(GrpPreview);
  PanelFill = new QFrame(GrpPreview);
  PanelFill->setObjectName("PanelFill");
  PanelFill->setMinimumSize(100, 80);
  auto* panelLayout = new QVBoxLayout(PanelFill);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  PaintRefresh = new PreviewBox(this, PanelFill);
  PaintRefresh->setObjectName("PaintRefresh");
  panelLayout->addWidget(PaintRefresh);
  previewLayout->addWidget(PanelFill);
  middle->addWidget(GrpPreview);
  top->addLayout(middle);

  GrpImage = new QGroupBox(this);
  GrpImage->setObjectName("GrpImage");
  auto* imageLayout = new QHBoxLayout(GrpImage);
  EImage = new QLineEdit(GrpImage);
  EImage->setObjectName("EImage");
  EImage->setMaxLength(255);
  BtnBrowse = new QToolButton(GrpImage);
  BtnBrowse->setObjectName("BtnBrowse");
  BtnBrowse->setText("...");
  ChkImgAspect = new QCheckBox(GrpImage);
  ChkImgAspect->setObjectName("ChkImgAspect");
  imageLayout->addWidget(EImage, 1);
  imageLayout->addWidget(BtnBrowse);
  imageLayout->addWidget(ChkImgAspect);
  top->addWidget(GrpImage);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BtnOK = new QPushButton(this);
  BtnOK->setObjectName("BtnOK");
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(this);
  BtnCancel->setObjectName("BtnCancel");
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  top->addLayout(buttons);

  for (int i = 0; i < 7; ++i) ComboPattern->addItem(QIcon(Swatch(i)), QString());
  ComboPattern->setItemDelegate(new PatternItemDelegate(this, ComboPattern));

  connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(ComboPattern, &QComboBox::currentIndexChanged, this, [this](int) { ComboPatternChange(); });
  connect(PSolidClr, &QPushButton::clicked, this, [this] { PSolidClrClick(); });
  connect(PPatternClr, &QPushButton::clicked, this, [this] { PPatternClrClick(); });
  connect(ChkFillEntColor, &QCheckBox::clicked, this, [this] { ChkFillEntColorClick(); });
  connect(ChkPatternEntColor, &QCheckBox::clicked, this, [this] { ChkPatternEntColorClick(); });
  connect(BtnBrowse, &QToolButton::clicked, this, [this] { BtnBrowseClick(); });
  connect(ChkFill, &QCheckBox::clicked, this, [this] { ChkFillClick(); });
  connect(ChkImg, &QCheckBox::clicked, this, [this] { ChkImgClick(); });
  Load(rec_);
}

TFBmpFill::~TFBmpFill() = default;

void TFBmpFill::Load(const FillSettings& settings) {
  rec_ = settings;
  setWindowTitle(Msg(kMsgFillDialogCaption));
  GrpFill->setTitle(Msg(kMsgGrpFill));
  Label1->setText(Msg(kMsgFillColour));
  Label2->setText(Msg(kMsgPattern));
  Label3->setText(Msg(kMsgPatternColour));
  GrpPreview->setTitle(Msg(kMsgGrpPreview));
  BtnOK->setText(Msg(kMsgOK));
  BtnCancel->setText(Msg(kMsgCancel));
  ChkFill->setText(Msg(kMsgChkFill));
  ChkImg->setText(Msg(kMsgChkImg));
  GrpImage->setTitle(Msg(kMsgGrpImage));
  ChkImgAspect->setText(Msg(kMsgKeepAspect));
  ChkFillEntColor->setText(Msg(kMsgEntityColour));
  ChkPatternEntColor->setText(Msg(kMsgEntityColour));

  ChkFillEntColor->setChecked(rec_.fillInEntityColour != 0);
  ChkPatternEntColor->setChecked(rec_.patternInEntityColour != 0);
  PSolidClr->setVisible(!ChkFillEntColor->isChecked());
  PPatternClr->setVisible(!ChkPatternEntColor->isChecked());
  ChkImg->setChecked(rec_.bitmapFill != 0);
  ChkFill->setChecked(rec_.bitmapFill == 0);
  ChkImgAspect->setChecked(rec_.keepAspect != 0);
  EImage->setText(platform::Cp1252ToQString(FillImageName(rec_)));
  {
    const QSignalBlocker block(ComboPattern);
    for (int i = 0; i < 7; ++i) ComboPattern->setItemText(i, Msg(kMsgFirstPatternName + i));
    const int style = rec_.patternStyle;
    ComboPattern->setCurrentIndex(style >= 0 && style <= 6 ? style : 0);
  }
  UpdateGroups();
  PaintPreview();
}

void TFBmpFill::showEvent(QShowEvent* event) {
  TConfirmCancelDialog::showEvent(event);
  PaintPreview();
}

// What only the controls hold goes into the record when it is confirmed:
// keep aspect, the pattern, and the image name as typed (a name typed
// without browsing counts as much as a chosen one).
void TFBmpFill::TakeControls() {
  rec_.keepAspect = ChkImgAspect->isChecked() ? 1 : 0;
  rec_.patternStyle = static_cast<int16_t>(std::max(0, ComboPattern->currentIndex()));
  SetFillImageName(rec_, platform::QStringToCp1252(EImage->text().trimmed()));
}

void TFBmpFill::BtnOKClick() {
  TakeControls();
  accept();
}

void TFBmpFill::ComboPatternChange() {
  UpdatePatternControls();
  PaintPreview();
}

void TFBmpFill::PSolidClrClick() {
  int32_t colour = rec_.fillColour;
  if (PickColour && PickColour(colour)) rec_.fillColour = colour;
  PaintPreview();
}

void TFBmpFill::PPatternClrClick() {
  int32_t colour = rec_.patternColour;
  if (PickColour && PickColour(colour)) rec_.patternColour = colour;
  PaintPreview();
}

void TFBmpFill::ChkFillEntColorClick() {
  PSolidClr->setVisible(!ChkFillEntColor->isChecked());
  rec_.fillInEntityColour = ChkFillEntColor->isChecked() ? 1 : 0;
  PaintPreview();
}

void TFBmpFill::ChkPatternEntColorClick() {
  PPatternClr->setVisible(!ChkPatternEntColor->isChecked());
  rec_.patternInEntityColour = ChkPatternEntColor->isChecked() ? 1 : 0;
  PaintPreview();
}

void TFBmpFill::BtnBrowseClick() {
  std::string name = platform::QStringToCp1252(EImage->text());
  if (!BrowseImage || !BrowseImage(name)) return;
  if (name.size() > 255) name.resize(255);
  EImage->setText(platform::Cp1252ToQString(name));
  SetFillImageName(rec_, name);
}

void TFBmpFill::ChkFillClick() {
  ChkImg->setChecked(!ChkFill->isChecked());
  UpdateGroups();
}

void TFBmpFill::ChkImgClick() {
  ChkFill->setChecked(!ChkImg->isChecked());
  UpdateGroups();
}

void TFBmpFill::UpdateGroups() {
  rec_.bitmapFill = ChkImg->isChecked() ? 1 : 0;
  const bool fill = ChkFill->isChecked();
  for (QGroupBox* g : {GrpFill, GrpPreview})
    for (QWidget* w : g->findChildren<QWidget*>()) w->setEnabled(fill);
  UpdatePatternControls();
  for (QWidget* w : GrpImage->findChildren<QWidget*>()) w->setEnabled(ChkImg->isChecked());
}

void TFBmpFill::UpdatePatternControls() {
  if (!ChkFill->isChecked()) return;
  const bool pattern = ComboPattern->currentIndex() > 0;
  Label3->setEnabled(pattern);
  ChkPatternEntColor->setEnabled(pattern);
  PPatternClr->setEnabled(pattern);
}

void TFBmpFill::ShowColour(QPushButton* panel, uint32_t colour) {
  const QColor c = FromValue(colour);
  panel->setStyleSheet(QString("background-color: rgb(%1,%2,%3); border: 1px solid gray")
                           .arg(c.red())
                           .arg(c.green())
                           .arg(c.blue()));
}

void TFBmpFill::PaintPreview() {
  int32_t fill = rec_.fillInEntityColour ? StateRec.props.color : rec_.fillColour;
  int32_t pattern = rec_.patternInEntityColour ? StateRec.props.color : rec_.patternColour;
  MakeFillBrush(true, ComboPattern->currentIndex(), fill, pattern, false, false, false);
  shownFill_ = static_cast<uint32_t>(fill);
  shownPattern_ = static_cast<uint32_t>(pattern);
  ShowColour(PSolidClr, shownFill_);
  ShowColour(PPatternClr, shownPattern_);
  previewRect_ = PaintRefresh->rect().adjusted(2, 2, -2, -2);
  PaintRefresh->update();
}

void TFBmpFill::ComboPatternDrawItem(QPainter& p, int index, const QRect& rect) {
  p.fillRect(rect, Qt::white);
  const QRect r = rect.adjusted(2, 2, -2, -2);
  const QRect swatch(r.left(), r.top() + (r.height() - 15) / 2, 15, 15);
  p.fillRect(swatch, QBrush(Qt::black, SwatchStyle(index)));
  p.setPen(Qt::black);
  const QRect text(swatch.right() + 1 + 5, r.top(), std::max(0, r.right() - swatch.right() - 5), r.height());
  p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, ComboPattern->itemText(index));
}

void TFBmpFill::PaintRefreshPaint(QPainter& p) {
  p.fillRect(PaintRefresh->rect(), palette().window());
  int32_t fill = rec_.fillInEntityColour ? StateRec.props.color : rec_.fillColour;
  int32_t pattern = rec_.patternInEntityColour ? StateRec.props.color : rec_.patternColour;
  const QBrush brush = MakeFillBrush(true, ComboPattern->currentIndex(), fill, pattern, false, false, false);
  const QRect r = PaintRefresh->rect().adjusted(2, 2, -2, -2);
  // The gaps of a pattern show the fill colour.
  p.fillRect(r, FromValue(static_cast<uint32_t>(fill)));
  if (brush.style() != Qt::SolidPattern) p.fillRect(r, brush);
}

bool EditFillSettings(FillSettings& settings) {
  TFBmpFill dialog(QApplication::activeWindow());
  dialog.Load(settings);
  if (dialog.exec() != QDialog::Accepted) return false;
  settings = dialog.Settings();
  return true;
}

bool BrowseImageFile(std::string& fileName) {
  return g_browser ? g_browser(fileName) : DefaultBrowseImage(fileName);
}

void SetImageBrowser(std::function<bool(std::string& fileName)> browser) { g_browser = std::move(browser); }

}  // namespace krvn
