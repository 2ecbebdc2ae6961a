// The viewer's background dialog.
#include "o2c/viewer/background_dialog.h"

#include <QtGui/QColor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "core/folders.h"
#include "core/messages.h"
#include "core/message_lines.h"
#include "controls/colour_palette_dialog.h"
#include "controls/image_open_dialogs.h"
#include "controls/form_dpi.h"

namespace krvn {

namespace {

// Captions of the dialog and its controls.
enum : int32_t {
  kMsgBgCaption = 5452,
  kMsgBgGroup = 5453,
  kMsgBgColor = 5454,
  kMsgBgColorButton = 5455,
  kMsgBgBitmap = 5456,
  kMsgBgBitmapButton = 5457,
  kMsgBgTiled = 5458,
  kMsgBgOffset = 5459,
  kMsgBgX = 5460,
  kMsgBgY = 5461,
  kMsgBgOK = 3728,
  kMsgBgCancel = 3729,
};
// The number conversion error of a text that is no integer.
constexpr int32_t kMsgBgNotInteger = 5466;

QString MsgText(int32_t n) { return QString::fromLocal8Bit(msg_get(n).c_str()); }

std::string TrimmedText(const QLineEdit* e) { return e->text().trimmed().toLocal8Bit().toStdString(); }

}  // namespace

TfO2cBackground::TfO2cBackground(QWidget* owner) : QDialog(owner), dpi_(std::make_unique<FormDpi>()) {
  setObjectName("fO2cBackground");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(MsgText(kMsgBgCaption));
  auto* box = new QGroupBox(MsgText(kMsgBgGroup), this);
  box->setObjectName("GroupBoxOptions");
  RadioColor = new QRadioButton(MsgText(kMsgBgColor), box);
  RadioBitmap = new QRadioButton(MsgText(kMsgBgBitmap), box);
  RadioTiled = new QRadioButton(MsgText(kMsgBgTiled), box);
  BtnColor = new QPushButton(MsgText(kMsgBgColorButton), box);
  EditBitmapName = new QLineEdit(box);
  BtnBitmap = new QPushButton(MsgText(kMsgBgBitmapButton), box);
  LabelOffset = new QLabel(MsgText(kMsgBgOffset), box);
  EditX = new QLineEdit("0", box);
  EditY = new QLineEdit("0", box);
  BtnOK = new QPushButton(MsgText(kMsgBgOK), this);
  BtnCancel = new QPushButton(MsgText(kMsgBgCancel), this);
  auto* grid = new QGridLayout(box);
  grid->addWidget(RadioColor, 0, 0);
  grid->addWidget(BtnColor, 0, 1, 1, 3);
  grid->addWidget(RadioBitmap, 1, 0);
  grid->addWidget(RadioTiled, 2, 0);
  grid->addWidget(EditBitmapName, 1, 1, 1, 2);
  grid->addWidget(BtnBitmap, 1, 3);
  grid->addWidget(LabelOffset, 2, 1);
  auto* offsets = new QHBoxLayout;
  offsets->addWidget(new QLabel(MsgText(kMsgBgX), box));
  offsets->addWidget(EditX);
  offsets->addWidget(new QLabel(MsgText(kMsgBgY), box));
  offsets->addWidget(EditY);
  grid->addLayout(offsets, 2, 2, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  auto* main = new QVBoxLayout(this);
  main->addWidget(box);
  main->addLayout(buttons);
  EditBitmapName->setMaxLength(255);
  RadioColor->setChecked(true);
  for (QRadioButton* r : {RadioColor, RadioBitmap, RadioTiled})
    connect(r, &QRadioButton::clicked, this, [this] { RadioClick(); });
  connect(BtnColor, &QPushButton::clicked, this, [this] { BtnColorClick(); });
  connect(BtnBitmap, &QPushButton::clicked, this, [this] { BtnBitmapClick(); });
  connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });
  BtnOK->setDefault(true);
  RestoreDialogPlacement(this, *dpi_, "fObjViewer", 1, false);
  FormDpiAfterConstruction(this, *dpi_, owner, false);
}

TfO2cBackground::~TfO2cBackground() { SaveFormPlacement(this, *dpi_); }

void TfO2cBackground::SetButtonColour(uint32_t rgb) {
  buttonColour_ = rgb & 0xFFFFFF;
  const QColor c(static_cast<int>(buttonColour_ & 0xFF), static_cast<int>((buttonColour_ >> 8) & 0xFF),
                 static_cast<int>((buttonColour_ >> 16) & 0xFF));
  BtnColor->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
}

void TfO2cBackground::RadioClick() {
  const bool colourOn = RadioColor->isChecked();
  const bool tiled = RadioTiled->isChecked();
  BtnColor->setEnabled(colourOn);
  BtnBitmap->setEnabled(!colourOn);
  EditBitmapName->setEnabled(!colourOn);
  for (QWidget* w : {static_cast<QWidget*>(LabelOffset), static_cast<QWidget*>(EditX), static_cast<QWidget*>(EditY)})
    w->setEnabled(tiled);
  if (!colourOn && TrimmedText(EditBitmapName).empty()) BtnBitmapClick();
}

void TfO2cBackground::BtnColorClick() {
  auto value = static_cast<int32_t>(buttonColour_);
  if (PickPaletteColor(kPickFreeColour, value)) SetButtonColour(static_cast<uint32_t>(value));
}

void TfO2cBackground::BtnBitmapClick() {
  std::string name = TrimmedText(EditBitmapName);
  if (!img_open_jpg_bmp(PATH_O2C_TEX, name)) return;
  std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (ext != ".JPG" && ext != ".BMP") return;
  EditBitmapName->setText(QString::fromLocal8Bit(name.c_str()));
  bitmap = name;
}

void TfO2cBackground::BtnOKClick() {
  bool okX = false, okY = false;
  const int32_t x = EditX->text().trimmed().toInt(&okX), y = EditY->text().trimmed().toInt(&okY);
  if (!okX || !okY) {
    // The dialog stays open on a number that cannot be read.
    wrterr(msg_get(kMsgBgNotInteger), false);
    (okX ? EditY : EditX)->setFocus();
    return;
  }
  if (RadioColor->isChecked()) {
    mode = 0;
    bitmap.clear();
  } else {
    mode = RadioBitmap->isChecked() ? 1 : 2;
    bitmap = TrimmedText(EditBitmapName);
  }
  if (mode != 0 && bitmap.empty()) mode = 0;
  colour = buttonColour_;
  offsetX = x;
  offsetY = y;
  accept();
}

void TfO2cBackground::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) reject();
  QDialog::mouseReleaseEvent(e);
}

}  // namespace krvn
