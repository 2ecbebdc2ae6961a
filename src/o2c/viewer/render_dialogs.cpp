// The render image dialog and the batch render dialog.
#include "o2c/viewer/render_dialogs.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <algorithm>
#include <cmath>

#include "core/global_state.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "controls/name_entry_dialog.h"
#include "display/raster_images.h"
#include "o2c/player/o2c_player.h"
#include "o2c/viewer/view_manager.h"
#include "o2c/viewer/viewer_settings.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "commands/key_input.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

constexpr int32_t kMsgRenderCaption = 7037, kMsgWidth = 6922, kMsgHeight = 6923, kMsgBatchName = 6924,
                  kMsgOutputType = 6925, kMsgQuality = 6926, kMsgLow = 6927, kMsgRayTrace = 6930,
                  kMsgOk = 3728, kMsgCancel = 3729, kMsgBatchCaption = 6848, kMsgSelectAll = 6931,
                  kMsgClearAll = 6932, kMsgAddBatch = 6933, kMsgDeleteBatch = 6934, kMsgFolderPrompt = 6953,
                  kMsgFolderCaption = 6954, kMsgOverwrite = 6955, kMsgOverwriteCaption = 6947;
constexpr int32_t kNameBatch = 7;

QString Msg(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }
std::string Text(const QString& s) { return platform::QStringToCp1252(s); }

// The setters: caption and hint.
template <typename W>
void SetText(W* w, int32_t n) {
  w->setText(Msg(n));
  w->setToolTip(Msg(n));
}

// Only digits (backspace and Enter pass as they are no text).
void DigitsOnly(QLineEdit* e, int maxLength) {
  e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
  if (maxLength > 0) e->setMaxLength(maxLength);
}

QGroupBox* QualityBox(QWidget* parent, QRadioButton* (&items)[3]) {
  auto* box = new QGroupBox(parent);
  auto* row = new QHBoxLayout(box);
  for (int i = 0; i < 3; ++i) {
    items[i] = new QRadioButton(box);
    items[i]->setObjectName(QString("Quality%1").arg(i));
    items[i]->setText(Msg(kMsgLow + i));
    row->addWidget(items[i]);
  }
  items[1]->setChecked(true);
  return box;
}

int32_t CheckedIndex(QRadioButton* const (&items)[3]) {
  for (int i = 0; i < 3; ++i)
    if (items[i]->isChecked()) return i;
  return 0;
}

// Half-way values go to the even neighbour.
int32_t RoundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

bool ReadNumber(const QLineEdit* e, double& v) {
  bool ok = false;
  v = e->text().trimmed().replace(',', '.').toDouble(&ok);
  return ok && std::isfinite(v);
}

QPointer<Tfo2cRenderImage>& RenderImageInstance() {
  static QPointer<Tfo2cRenderImage> form;
  return form;
}

}  // namespace

KRVN_GLOBAL_RESET(FreeRenderImageForm);

// ---- the render image dialog ------------------------------------------------------------------

Tfo2cRenderImage::Tfo2cRenderImage(QWidget* owner) : QDialog(owner) {
  setObjectName("fo2cRenderImage");
  setModal(true);
  auto* grid = new QGridLayout(this);
  lblWidth = new QLabel(this);
  lblHeight = new QLabel(this);
  editWidth = new QLineEdit("1920", this);
  editWidth->setObjectName("editWidth");
  DigitsOnly(editWidth, 0);
  editHeight = new QLineEdit("1080", this);
  editHeight->setObjectName("editHeight");
  editHeight->setEnabled(false);
  editRatio = new QLineEdit("2", this);
  editRatio->setObjectName("editRatio");
  editRatio->hide();
  rgQuality = QualityBox(this, quality);
  rgQuality->setObjectName("rgQuality");
  chkRaytrace = new QCheckBox(this);
  chkRaytrace->setObjectName("chkRaytrace");
  BtnOK = new QPushButton(this);
  BtnOK->setObjectName("BtnOK");
  BtnCancel = new QPushButton(this);
  BtnCancel->setObjectName("BtnCancel");
  grid->addWidget(lblWidth, 0, 0);
  grid->addWidget(editWidth, 0, 1);
  grid->addWidget(lblHeight, 1, 0);
  grid->addWidget(editHeight, 1, 1);
  grid->addWidget(rgQuality, 2, 0, 1, 2);
  grid->addWidget(chkRaytrace, 3, 0, 1, 2);
  grid->addWidget(BtnOK, 4, 0);
  grid->addWidget(BtnCancel, 4, 1);
  connect(editWidth, &QLineEdit::editingFinished, this, [this] { editXYExit(); });
  connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
  RestoreDialogPlacement(this, dpi_, "fObjViewer", 0, true);
  setWindowTitle(Msg(kMsgRenderCaption));
  SetText(lblWidth, kMsgWidth);
  SetText(lblHeight, kMsgHeight);
  rgQuality->setTitle(Msg(kMsgQuality));
  SetText(chkRaytrace, kMsgRayTrace);
  SetText(BtnOK, kMsgOk);
  SetText(BtnCancel, kMsgCancel);
  adjustSize();
}

Tfo2cRenderImage::~Tfo2cRenderImage() = default;

int32_t Tfo2cRenderImage::QualityIndex() const { return CheckedIndex(quality); }
void Tfo2cRenderImage::SetQualityIndex(int32_t index) { quality[std::clamp(index, 0, 2)]->setChecked(true); }

void Tfo2cRenderImage::BtnOKClick() {
  editXYExit();
  ResultFlag = true;
  accept();
}

void Tfo2cRenderImage::BtnCancelClick() { reject(); }

void Tfo2cRenderImage::editXYExit() {
  double ratio = 0, h = 0, w = 0;
  if (!ReadNumber(editRatio, ratio) || ratio <= 0) ratio = 1;
  if (!ReadNumber(editHeight, h)) h = 1;
  if (editWidth->text().isEmpty() || !ReadNumber(editWidth, w)) w = h * ratio;
  w = std::clamp(w, 1.0, static_cast<double>(kMaxRenderWidth));
  editWidth->setText(QString::number(RoundEven(w)));
  editHeight->setText(QString::number(RoundEven(std::max(1.0, w / ratio))));
}

void Tfo2cRenderImage::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  oldHookMode_ = AppMessageHookMode();
  RemoveAppMessageHook();
  dpi_.Activated = true;
}

void Tfo2cRenderImage::closeEvent(QCloseEvent* e) {
  if (oldHookMode_ != 0) SetAppMessageHook(oldHookMode_ == 1);
  oldHookMode_ = 0;
  QDialog::closeEvent(e);
}

Tfo2cRenderImage& RenderImageForm() {
  QPointer<Tfo2cRenderImage>& form = RenderImageInstance();
  if (!form) form = new Tfo2cRenderImage(Shell().MainWidget());
  return *form;
}

void FreeRenderImageForm() {
  QPointer<Tfo2cRenderImage>& form = RenderImageInstance();
  delete form.data();
  form = nullptr;
}

// ---- the batch render dialog ------------------------------------------------------------------

struct TFBatchRender::Data {
  BatchRenderSettings settings;
};

TFBatchRender::TFBatchRender(QWidget* owner, TFViewMgr& views)
    : QDialog(owner), views_(views), d_(std::make_unique<Data>()) {
  setObjectName("FBatchRender");
  setModal(true);
  auto* grid = new QGridLayout(this);
  LblWd = new QLabel(this);
  LblHt = new QLabel(this);
  LblBName = new QLabel(this);
  LblOutputFormat = new QLabel(this);
  EBmpSizeX = new QLineEdit(this);
  EBmpSizeX->setObjectName("EBmpSizeX");
  DigitsOnly(EBmpSizeX, 4);
  EBmpSizeY = new QLineEdit(this);
  EBmpSizeY->setObjectName("EBmpSizeY");
  DigitsOnly(EBmpSizeY, 4);
  RGBmpQuality = QualityBox(this, quality);
  RGBmpQuality->setObjectName("RGBmpQuality");
  ChkRayTrace = new QCheckBox(this);
  ChkRayTrace->setObjectName("ChkRayTrace");
  ComboFiletype = new QComboBox(this);
  ComboFiletype->setObjectName("ComboFiletype");
  FillImageTypeCombo(ComboFiletype, 0);
  ComboBatchName = new QComboBox(this);
  ComboBatchName->setObjectName("ComboBatchName");
  ChkLBRender = new QListWidget(this);
  ChkLBRender->setObjectName("ChkLBRender");
  auto button = [this](const char* name, int32_t msg) {
    auto* b = new QPushButton(this);
    b->setObjectName(name);
    SetText(b, msg);
    return b;
  };
  BtnOk = button("BtnOk", kMsgOk);
  BtnCancel = button("BtnCancel", kMsgCancel);
  BtnSelectAll = button("BtnSelectAll", kMsgSelectAll);
  BtnClearAll = button("BtnClearAll", kMsgClearAll);
  BtnAddUpdateBatchName = button("BtnAddUpdateBatchName", kMsgAddBatch);
  BtnDeleteBatchName = button("BtnDeleteBatchName", kMsgDeleteBatch);
  grid->addWidget(ChkLBRender, 0, 0, 8, 1);
  grid->addWidget(LblWd, 0, 1);
  grid->addWidget(EBmpSizeX, 0, 2);
  grid->addWidget(LblHt, 1, 1);
  grid->addWidget(EBmpSizeY, 1, 2);
  grid->addWidget(RGBmpQuality, 2, 1, 1, 2);
  grid->addWidget(ChkRayTrace, 3, 1, 1, 2);
  grid->addWidget(LblOutputFormat, 4, 1);
  grid->addWidget(ComboFiletype, 4, 2);
  grid->addWidget(LblBName, 5, 1);
  grid->addWidget(ComboBatchName, 5, 2);
  grid->addWidget(BtnAddUpdateBatchName, 6, 1);
  grid->addWidget(BtnDeleteBatchName, 6, 2);
  grid->addWidget(BtnSelectAll, 7, 1);
  grid->addWidget(BtnClearAll, 7, 2);
  grid->addWidget(BtnOk, 8, 1);
  grid->addWidget(BtnCancel, 8, 2);
  setWindowTitle(Msg(kMsgBatchCaption));
  SetText(LblWd, kMsgWidth);
  SetText(LblHt, kMsgHeight);
  SetText(LblBName, kMsgBatchName);
  SetText(LblOutputFormat, kMsgOutputType);
  RGBmpQuality->setTitle(Msg(kMsgQuality));
  SetText(ChkRayTrace, kMsgRayTrace);
  connect(BtnSelectAll, &QPushButton::clicked, this, [this] { BtnSelectAllClick(); });
  connect(BtnClearAll, &QPushButton::clicked, this, [this] { BtnClearAllClick(); });
  connect(BtnAddUpdateBatchName, &QPushButton::clicked, this, [this] { BtnAddUpdateBatchNameClick(); });
  connect(BtnDeleteBatchName, &QPushButton::clicked, this, [this] { BtnDeleteBatchNameClick(); });
  connect(ComboBatchName, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { ComboBatchNameChange(); });
  connect(BtnOk, &QPushButton::clicked, this, [this] {
    ok_ = true;
    accept();
  });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  RestoreDialogPlacement(this, dpi_, "fTalvex", 0, true);
}

TFBatchRender::~TFBatchRender() = default;

const BatchRenderSettings& TFBatchRender::Settings() const { return d_->settings; }

void TFBatchRender::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  BtnDeleteBatchName->setEnabled(views_.CanWriteViews());
  BtnAddUpdateBatchName->setEnabled(views_.CanWriteViews());
  oldHookMode_ = AppMessageHookMode();
  RemoveAppMessageHook();
}

void TFBatchRender::closeEvent(QCloseEvent* e) {
  if (oldHookMode_ != 0) SetAppMessageHook(oldHookMode_ == 1);
  oldHookMode_ = 0;
  QDialog::closeEvent(e);
}

bool TFBatchRender::RunBatchRender(TO2CPlayer& player, QMenu* schemes, QMenu* views) {
  BatchRenderSettings& s = d_->settings;
  views_.ReadBatchSettings(s);
  std::vector<std::string> names;
  views_.ReadBatchNames(names);
  {
    const QSignalBlocker block(ComboBatchName);
    ComboBatchName->clear();
    for (const std::string& n : names) ComboBatchName->addItem(platform::Cp1252ToQString(n));
    ComboBatchName->setCurrentIndex(0);
  }
  EBmpSizeX->setText(QString::number(s.width));
  EBmpSizeY->setText(QString::number(s.height));
  quality[std::clamp(s.quality, 0, 2)]->setChecked(true);
  ChkRayTrace->setChecked(s.rayTrace);
  ChkLBRender->clear();
  if (views)
    for (QAction* a : views->actions()) {
      auto* item = new QListWidgetItem(a->text(), ChkLBRender);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Checked);
    }
  ComboFiletype->setCurrentIndex(s.imageType >= 0 && s.imageType < ComboFiletype->count() ? s.imageType : 0);
  ok_ = false;
  exec();
  if (!ok_) return false;
  bool ok = false;
  const int w = EBmpSizeX->text().toInt(&ok);
  s.width = ok ? std::clamp(w, 1, kMaxRenderWidth) : std::clamp(player.width(), 1, kMaxRenderWidth);
  const int h = EBmpSizeY->text().toInt(&ok);
  // Clamped like the width: a height beyond it is only a huge allocation.
  s.height = ok ? std::clamp(h, 1, kMaxRenderWidth) : std::clamp(player.height(), 1, kMaxRenderWidth);
  s.quality = CheckedIndex(quality);
  s.rayTrace = ChkRayTrace->isChecked();
  s.imageType = ComboFiletype->currentIndex();
  views_.WriteBatchSettings(s);
  RenderBatch(player, schemes);
  return true;
}

void TFBatchRender::RenderBatch(TO2CPlayer& player, QMenu* schemes) {
  const BatchRenderSettings& s = d_->settings;
  std::string folder = ViewerIniPath("Paths", "BatchRender", "");
  const int32_t awareness = DpiSetAwareness(0);
  const bool chosen = ViewerFolderDialog(msg_get(kMsgFolderPrompt), msg_get(kMsgFolderCaption), folder);
  DpiSetAwareness(awareness);
  if (!chosen) return;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  const std::string extension = ImageTypeExtension(ComboFiletype);
  std::vector<std::pair<std::string, std::string>> targets;  // view name, file
  for (int i = 0; i < ChkLBRender->count(); ++i) {
    if (ChkLBRender->item(i)->checkState() != Qt::Checked) continue;
    const std::string name = Text(ChkLBRender->item(i)->text());
    targets.emplace_back(name, folder + ViewFileNamePart(name) + extension);
  }
  if (targets.empty()) return;
  std::string existing;
  for (const auto& [name, file] : targets)
    if (platform::FileExists(file)) existing += file + "\r";
  if (!existing.empty() && !AskYesNo(msg_get(kMsgOverwrite) + "\r" + existing, msg_get(kMsgOverwriteCaption))) return;
  QCoreApplication::processEvents();
  for (const auto& [name, file] : targets) {
    if (!views_.ApplyViewByName(player, name, schemes)) continue;
    if (platform::FileExists(file)) platform::DeleteFile(file);
    const std::string bitmap = file.substr(0, file.size() - extension.size()) + ".bmp";
    if (!player.SaveBitmap(s.quality, s.rayTrace, s.width, s.height, platform::ToNativePath(bitmap))) {
      // A failed render leaves no file; the batch goes on.
      if (platform::FileExists(bitmap)) platform::DeleteFile(bitmap);
      continue;
    }
    if (SameTextIgnoringCase(extension, ".bmp")) continue;
    if (!ConvertImageFile(bitmap, file, true, 0, 0, false) && platform::FileExists(bitmap))
      platform::DeleteFile(bitmap);
  }
  QCoreApplication::processEvents();
}

void TFBatchRender::BtnSelectAllClick() {
  for (int i = 0; i < ChkLBRender->count(); ++i) ChkLBRender->item(i)->setCheckState(Qt::Checked);
}

void TFBatchRender::BtnClearAllClick() {
  for (int i = 0; i < ChkLBRender->count(); ++i) ChkLBRender->item(i)->setCheckState(Qt::Unchecked);
}

void TFBatchRender::BtnAddUpdateBatchNameClick() {
  if (ComboBatchName->currentIndex() > 0) {
    views_.SaveBatchSelection(Text(ComboBatchName->currentText()), ChkLBRender);
    return;
  }
  std::vector<std::string> taken;
  for (int i = 0; i < ComboBatchName->count(); ++i) taken.push_back(Text(ComboBatchName->itemText(i)));
  std::string name;
  if (!GetName(kNameBatch, taken, name)) return;
  const QSignalBlocker block(ComboBatchName);
  ComboBatchName->addItem(platform::Cp1252ToQString(name));
  views_.SaveBatchSelection(name, ChkLBRender);
  ComboBatchName->setCurrentIndex(ComboBatchName->count() - 1);
}

void TFBatchRender::BtnDeleteBatchNameClick() {
  const int i = ComboBatchName->currentIndex();
  if (i <= 0) return;
  views_.DeleteBatch(Text(ComboBatchName->currentText()));
  const QSignalBlocker block(ComboBatchName);
  ComboBatchName->removeItem(i);
  ComboBatchName->setCurrentIndex(0);
}

void TFBatchRender::ComboBatchNameChange() {
  if (ComboBatchName->currentIndex() <= 0) return;
  views_.LoadBatchSelection(Text(ComboBatchName->currentText()), ChkLBRender);
}

}  // namespace krvn
