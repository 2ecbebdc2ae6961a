#include "core/math_constants.h"
#include "styles/hatch/hatch_pattern_manager.h"

#include <QtCore/QEvent>
#include <QtCore/QLocale>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/angles.h"
#include "core/drawing_state.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/undo_buffer.h"
#include "controls/small_controls.h"
#include "display/drawing_surface.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "styles/line_type_commands/style_preview.h"

namespace krvn {

namespace {

// The scale as the edits and labels show it: general format, 15 digits.
std::string FloatToStr(double v) { return FormatGeneral15(v); }

constexpr int32_t kHatchPatternManagerMsgGBInternal = 4463;
constexpr int32_t kHatchPatternManagerMsgGBExternal = 4464;
constexpr int32_t kHatchPatternManagerMsgReload = 4468;
constexpr int32_t kHatchPatternManagerMsgLoad = 4469;
constexpr int32_t kHatchPatternManagerMsgOk = 4467;
constexpr int32_t kHatchPatternManagerMsgApply = 4539;
constexpr int32_t kHatchPatternManagerMsgCancel = 4540;
constexpr int32_t kHatchPatternManagerMsgSave = 4466;
constexpr int32_t kHatchPatternManagerMsgSaveAs = 4518;
constexpr int32_t kMsgScale = 4471;
constexpr int32_t kMsgAngle = 4472;
constexpr int32_t kMsgDScale = 4473;
constexpr int32_t kHatchPatternManagerMsgExtract = 4516;
constexpr int32_t kHatchPatternManagerMsgPurge = 5217;
constexpr int32_t kHatchPatternManagerMsgReplaceTail = 4562;
constexpr int32_t kHatchPatternManagerMsgContinue = 4512;
constexpr int32_t kHatchPatternManagerMsgOverwriteTail = 4565;
constexpr int32_t kHatchPatternManagerMsgPurgeTail = 5205;
constexpr int32_t kHatchPatternManagerMsgSaveAsTitle = 4537;
constexpr int32_t kHatchPatternManagerMsgSaveAsFilter = 4536;
constexpr int32_t kHatchPatternManagerMsgExtractTitle = 4514;
constexpr int32_t kHatchPatternManagerMsgExtractFilter = 4513;

QString MsgHatchPatternManager(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }
QString QHatchPatternManager(const std::string& s) { return platform::Cp1252ToQString(s); }

// A caption and its hint from one message, split at the first "|".
template <typename W>
void CaptionHatchPatternManager(W* w, int32_t n) {
  const std::string text = msg_get(n);
  const size_t bar = text.find('|');
  w->setText(QHatchPatternManager(text.substr(0, bar)));
  if (bar != std::string::npos) w->setToolTip(QHatchPatternManager(text.substr(bar + 1)));
}

void CaptionTitleHatchPatternManager(QGroupBox* g, int32_t n) {
  const std::string text = msg_get(n);
  g->setTitle(QHatchPatternManager(text.substr(0, text.find('|'))));
}

bool SameNameHatchPatternManager(const std::string& a, const std::string& b) { return AnsiUpperCase(a) == AnsiUpperCase(b); }
bool NameLessHatchPatternManager(const std::string& a, const std::string& b) { return AnsiUpperCase(a) < AnsiUpperCase(b); }

bool AskHatchPatternManager(const std::string& text) {
  return platform::ShowMessageDialog(text, platform::kMtConfirmation, platform::kMbYesNo) == platform::kMrYes;
}

// The preview of a pattern, drawn through the drawing pipeline with the
// item's settings (from its file when it is not stored yet).
class PatternPreview : public QWidget {
 public:
  PatternPreview(QWidget* parent, std::function<bool(StylePreviewRequest&)> request)
      : QWidget(parent), request_(std::move(request)) {
    setMinimumSize(140, 110);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const uint32_t bg = window_background();
    p.fillRect(rect(), QColor(int(bg & 0xff), int((bg >> 8) & 0xff), int((bg >> 16) & 0xff)));
    StylePreviewRequest r;
    if (!isEnabled() || !request_(r)) return;
    r.mode = kPreviewHatch;
    r.width = width();
    r.height = height();
    QImage image;
    if (draw_style_preview(r, image)) p.drawImage(0, 0, image);
  }

 private:
  std::function<bool(StylePreviewRequest&)> request_;
};

bool DefaultSaveAsHatchPatternManager(std::string& fileName) {
  const QString chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), MsgHatchPatternManager(kHatchPatternManagerMsgSaveAsTitle),
                                                      QHatchPatternManager(platform::ToNativePath(fileName)), MsgHatchPatternManager(kHatchPatternManagerMsgSaveAsFilter));
  if (chosen.isEmpty()) return false;
  fileName = platform::FromNativePath(platform::QStringToCp1252(chosen));
  return true;
}

bool DefaultExtractHatchPatternManager(std::string& fileName) {
  const QString chosen = QFileDialog::getOpenFileName(QApplication::activeWindow(), MsgHatchPatternManager(kHatchPatternManagerMsgExtractTitle), QString(),
                                                      MsgHatchPatternManager(kHatchPatternManagerMsgExtractFilter));
  if (chosen.isEmpty()) return false;
  fileName = platform::FromNativePath(platform::QStringToCp1252(chosen));
  return true;
}

std::string Extension() { return msg_get(kMsgPatternExtension); }

}  // namespace

TFHatchPatternMgr::TFHatchPatternMgr(QWidget* parent) : TConfirmCancelDialog(parent) {
  setObjectName("FHatchPatternMgr");
  AskSaveAs = &DefaultSaveAsHatchPatternManager;
  AskExtract = &DefaultExtractHatchPatternManager;
  auto* top = new QVBoxLayout(this);
  auto* sides = new QHBoxLayout;

  GBInternal = new QGroupBox(this);
  auto* gi = new QGridLayout(GBInternal);
  LBInternal = new QListWidget(GBInternal);
  LBInternal->setObjectName("LBInternal");
  KVPanelInternal = new PatternPreview(GBInternal, [this](StylePreviewRequest& r) {
    const Item* it = CurrentInternal();
    if (!it || !it->data) return false;
    r.name = it->name;
    r.hatch = &*it->data;
    r.fileOnly = it->data->fromFile;
    return true;
  });
  KVPanelInternal->setObjectName("KVPanelInternal");
  LblIntScale = new QLabel(GBInternal);
  LblIntAngle = new QLabel(GBInternal);
  LblIntDScale = new QLabel(GBInternal);
  EIntScale = new QLineEdit("200", GBInternal);
  EIntScale->setObjectName("EIntScale");
  EIntAngle = new QLineEdit("0", GBInternal);
  EIntAngle->setObjectName("EIntAngle");
  CBIntDScale = new QComboBox(GBInternal);
  CBIntDScale->setObjectName("CBIntDScale");
  BtnReload = new QPushButton(GBInternal);
  BtnReload->setObjectName("BtnReload");
  BtnSave = new QPushButton(GBInternal);
  BtnSave->setObjectName("BtnSave");
  BtnSaveAs = new QPushButton(GBInternal);
  BtnSaveAs->setObjectName("BtnSaveAs");
  BtnPurge = new QPushButton(GBInternal);
  BtnPurge->setObjectName("BtnPurge");
  BtnPurge->setStyleSheet("color: rgb(200,0,0)");
  gi->addWidget(LBInternal, 0, 0, 1, 2);
  gi->addWidget(KVPanelInternal, 1, 0, 1, 2);
  gi->addWidget(LblIntScale, 2, 0);
  gi->addWidget(EIntScale, 2, 1);
  gi->addWidget(LblIntAngle, 3, 0);
  gi->addWidget(EIntAngle, 3, 1);
  gi->addWidget(LblIntDScale, 4, 0);
  gi->addWidget(CBIntDScale, 4, 1);
  gi->addWidget(BtnReload, 5, 0);
  gi->addWidget(BtnSave, 5, 1);
  gi->addWidget(BtnSaveAs, 6, 0);
  gi->addWidget(BtnPurge, 6, 1);
  sides->addWidget(GBInternal);

  GBExternal = new QGroupBox(this);
  auto* ge = new QGridLayout(GBExternal);
  LBExternal = new QListWidget(GBExternal);
  LBExternal->setObjectName("LBExternal");
  LBExternal->setSelectionMode(QAbstractItemView::ExtendedSelection);
  KVPanelExternal = new PatternPreview(GBExternal, [this](StylePreviewRequest& r) {
    const Item* it = CurrentExternal();
    if (!it || LBExternal->selectedItems().size() != 1) return false;
    r.name = it->name;
    r.hatch = it->data ? &*it->data : nullptr;
    r.fileOnly = true;
    return true;
  });
  KVPanelExternal->setObjectName("KVPanelExternal");
  LblExtScale = new QLabel(GBExternal);
  LblExtAngle = new QLabel(GBExternal);
  LblExtDScale = new QLabel(GBExternal);
  LblExtScaleIni = new QLabel(GBExternal);
  LblExtScaleIni->setObjectName("LblExtScaleIni");
  LblExtAngleIni = new QLabel(GBExternal);
  LblExtAngleIni->setObjectName("LblExtAngleIni");
  CBExtDScale = new QComboBox(GBExternal);
  CBExtDScale->setObjectName("CBExtDScale");
  BtnExtract = new QPushButton(GBExternal);
  BtnExtract->setObjectName("BtnExtract");
  BtnLoad = new QPushButton(GBExternal);
  BtnLoad->setObjectName("BtnLoad");
  ge->addWidget(LBExternal, 0, 0, 1, 2);
  ge->addWidget(KVPanelExternal, 1, 0, 1, 2);
  ge->addWidget(LblExtScale, 2, 0);
  ge->addWidget(LblExtScaleIni, 2, 1);
  ge->addWidget(LblExtAngle, 3, 0);
  ge->addWidget(LblExtAngleIni, 3, 1);
  ge->addWidget(LblExtDScale, 4, 0);
  ge->addWidget(CBExtDScale, 4, 1);
  ge->addWidget(BtnExtract, 5, 0);
  ge->addWidget(BtnLoad, 5, 1);
  sides->addWidget(GBExternal);
  top->addLayout(sides);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BtnOk = new QPushButton(this);
  BtnOk->setObjectName("BtnOk");
  BtnApply = new QPushButton(this);
  BtnApply->setObjectName("BtnApply");
  BtnCancel = new QPushButton(this);
  BtnCancel->setObjectName("BtnCancel");
  for (QPushButton* b : {BtnOk, BtnApply, BtnCancel}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  top->addLayout(buttons);

  CaptionTitleHatchPatternManager(GBInternal, kHatchPatternManagerMsgGBInternal);
  CaptionTitleHatchPatternManager(GBExternal, kHatchPatternManagerMsgGBExternal);
  CaptionHatchPatternManager(BtnReload, kHatchPatternManagerMsgReload);
  CaptionHatchPatternManager(BtnLoad, kHatchPatternManagerMsgLoad);
  CaptionHatchPatternManager(BtnOk, kHatchPatternManagerMsgOk);
  CaptionHatchPatternManager(BtnApply, kHatchPatternManagerMsgApply);
  CaptionHatchPatternManager(BtnCancel, kHatchPatternManagerMsgCancel);
  CaptionHatchPatternManager(BtnSave, kHatchPatternManagerMsgSave);
  CaptionHatchPatternManager(BtnSaveAs, kHatchPatternManagerMsgSaveAs);
  for (QLabel* l : {LblIntScale, LblExtScale}) CaptionHatchPatternManager(l, kMsgScale);
  for (QLabel* l : {LblIntAngle, LblExtAngle}) CaptionHatchPatternManager(l, kMsgAngle);
  for (QLabel* l : {LblIntDScale, LblExtDScale}) CaptionHatchPatternManager(l, kMsgDScale);
  CaptionHatchPatternManager(BtnExtract, kHatchPatternManagerMsgExtract);
  CaptionHatchPatternManager(BtnPurge, kHatchPatternManagerMsgPurge);
  setWindowTitle(MsgHatchPatternManager(kMsgManagerCaption));

  connect(LBInternal, &QListWidget::currentRowChanged, this, [this](int) { LBInternalClick(); });
  connect(LBExternal, &QListWidget::itemSelectionChanged, this, [this] { LBExternalClick(); });
  connect(EIntScale, &QLineEdit::editingFinished, this, [this] { EIntScaleExit(); });
  connect(EIntAngle, &QLineEdit::editingFinished, this, [this] { EIntAngleExit(); });
  connect(CBIntDScale, &QComboBox::activated, this, [this](int i) { CBIntDScaleSelect(i); });
  connect(CBExtDScale, &QComboBox::activated, this, [this](int i) { CBExtDScaleSelect(i); });
  connect(BtnLoad, &QPushButton::clicked, this, [this] { BtnLoadClick(); });
  connect(BtnReload, &QPushButton::clicked, this, [this] { BtnReloadClick(); });
  connect(BtnApply, &QPushButton::clicked, this, [this] { BtnApplyClick(); });
  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
  connect(BtnSaveAs, &QPushButton::clicked, this, [this] { BtnSaveAsClick(); });
  connect(BtnExtract, &QPushButton::clicked, this, [this] { BtnExtractClick(); });
  connect(BtnPurge, &QPushButton::clicked, this, [this] { BtnPurgeClick(); });
  FormShow();
}

TFHatchPatternMgr::~TFHatchPatternMgr() = default;

// While the manager is up, Enter and the middle button act as OK, Esc and
// the right button close it; in the two value edits Enter only leaves the
// edit.
bool TFHatchPatternMgr::OwnEvent(QWidget* target, QEvent* event) {
  if (event->type() != QEvent::KeyPress || (target != EIntScale && target != EIntAngle)) return false;
  return EScaleAngleKeyPress(static_cast<QLineEdit*>(target), *static_cast<QKeyEvent*>(event));
}

bool TFHatchPatternMgr::EScaleAngleKeyPress(QLineEdit* edit, const QKeyEvent& k) {
  const int key = k.key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (edit == EIntScale)
      EIntScaleExit();
    else
      EIntAngleExit();
    return true;
  }
  // Only what a number is made of gets into the edits.
  const QString t = k.text();
  if (t.isEmpty() || !t[0].isPrint()) return false;
  const QChar decimal = QLocale().decimalPoint().isEmpty() ? QChar('.') : QLocale().decimalPoint()[0];
  return !t[0].isDigit() && t != "," && t != "." && t[0] != decimal;
}

void TFHatchPatternMgr::LBInternalClick() { KVPanelInternalPaint(true); }

void TFHatchPatternMgr::LBExternalClick() { KVPanelExternalPaint(true); }

void TFHatchPatternMgr::FormShow() {
  folder_ = HatchPatternFolder();
  for (QComboBox* c : {CBIntDScale, CBExtDScale}) {
    c->clear();
    const int32_t n = std::clamp(SavevarScaleCount(), 1, kScaleEntries);
    for (int32_t i = 0; i < n; ++i) {
      std::string name(ScaleTable.names[i], kScaleNameWidth);
      c->addItem(QHatchPatternManager(TrimBlanks(name)));
    }
  }
  FillExternal(SvHatchPattern());
  FillInternal(SvHatchPattern());
}

TFHatchPatternMgr::Item* TFHatchPatternMgr::CurrentInternal() {
  const int row = LBInternal->currentRow();
  return row >= 0 && row < static_cast<int>(internal_.size()) ? &internal_[size_t(row)] : nullptr;
}

TFHatchPatternMgr::Item* TFHatchPatternMgr::CurrentExternal() {
  const int row = LBExternal->currentRow();
  return row >= 0 && row < static_cast<int>(external_.size()) ? &external_[size_t(row)] : nullptr;
}

void TFHatchPatternMgr::FillInternal(const std::string& select) {
  internal_.clear();
  std::vector<std::string> names;
  ListHatchPatterns(names, false, false);
  TKVAddrSpace* space = ActiveAddrSpace();
  for (const std::string& name : names) {
    THatchHeader h;
    if (!FindHatchHeader(space, name, h)) continue;
    Item item{h.name, THatchPatternData(h.displayIndex, h.scale, h.angle)};
    auto at = std::find_if(internal_.begin(), internal_.end(), [&](const Item& i) { return SameNameHatchPatternManager(i.name, name); });
    if (at != internal_.end()) {
      *at = item;
      continue;
    }
    internal_.insert(std::upper_bound(internal_.begin(), internal_.end(), item,
                                      [](const Item& a, const Item& b) { return NameLessHatchPatternManager(a.name, b.name); }),
                     item);
  }
  const QSignalBlocker block(LBInternal);
  LBInternal->clear();
  int current = -1;
  for (size_t i = 0; i < internal_.size(); ++i) {
    LBInternal->addItem(QHatchPatternManager(internal_[i].name));
    if (SameNameHatchPatternManager(internal_[i].name, select)) current = static_cast<int>(i);
  }
  LBInternal->setCurrentRow(current);
  KVPanelInternalPaint(true);
}

void TFHatchPatternMgr::FillExternal(const std::string& select) {
  external_.clear();
  for (const std::string& name : ListHatchPatternFiles(true)) external_.push_back(Item{name, std::nullopt});
  const QSignalBlocker block(LBExternal);
  LBExternal->clear();
  for (size_t i = 0; i < external_.size(); ++i) {
    LBExternal->addItem(QHatchPatternManager(external_[i].name));
    if (SameNameHatchPatternManager(external_[i].name, select)) {
      LBExternal->setCurrentRow(static_cast<int>(i));
      LBExternal->item(static_cast<int>(i))->setSelected(true);
    }
  }
  KVPanelExternalPaint(true);
}

std::vector<std::string> TFHatchPatternMgr::InternalNames() const {
  std::vector<std::string> out;
  for (const Item& i : internal_) out.push_back(i.name);
  return out;
}

std::vector<std::string> TFHatchPatternMgr::ExternalNames() const {
  std::vector<std::string> out;
  for (const Item& i : external_) out.push_back(i.name);
  return out;
}

const THatchPatternData* TFHatchPatternMgr::InternalData(const std::string& name) const {
  for (const Item& i : internal_)
    if (SameNameHatchPatternManager(i.name, name) && i.data) return &*i.data;
  return nullptr;
}

void TFHatchPatternMgr::KVPanelInternalPaint(bool fromCode) {
  Item* it = CurrentInternal();
  const bool selected = it != nullptr && it->data.has_value();
  for (QWidget* w : std::initializer_list<QWidget*>{EIntScale, EIntAngle, CBIntDScale}) w->setEnabled(selected);
  bool canSave = false;
  if (selected) {
    THatchHeader h;
    const THatchPatternData& d = *it->data;
    canSave = FindHatchHeader(ActiveAddrSpace(), it->name, h) && !d.modified && !d.replaces && !d.fromFile;
    if (fromCode) {
      EIntScale->setText(QHatchPatternManager(FloatToStr(d.scale)));
      EIntAngle->setText(QHatchPatternManager(ang2str(d.angle, false)));
      const QSignalBlocker block(CBIntDScale);
      CBIntDScale->setCurrentIndex(d.displayIndex - 1);
    }
  } else {
    EIntScale->clear();
    EIntAngle->clear();
    const QSignalBlocker block(CBIntDScale);
    CBIntDScale->setCurrentIndex(-1);
  }
  BtnReload->setEnabled(selected);
  BtnSave->setEnabled(canSave);
  BtnSaveAs->setEnabled(canSave);
  BtnPurge->setEnabled(HasUnusedHatchPatterns(ActiveAddrSpace()));
  KVPanelInternal->update();
}

void TFHatchPatternMgr::KVPanelExternalPaint(bool fromCode) {
  const QList<QListWidgetItem*> selected = LBExternal->selectedItems();
  if (!selected.isEmpty() && (LBExternal->currentItem() == nullptr || !LBExternal->currentItem()->isSelected())) {
    const QSignalBlocker block(LBExternal);
    LBExternal->setCurrentItem(selected.back(), QItemSelectionModel::NoUpdate);
  }
  Item* it = CurrentExternal();
  const bool valid = it != nullptr;
  CBExtDScale->setEnabled(valid);
  BtnLoad->setEnabled(valid && !selected.isEmpty());
  if (valid && !it->data) it->data = THatchPatternData::FromFile(HatchPatternFile(folder_, it->name), true);
  if (fromCode && valid && selected.size() == 1) {
    LblExtScaleIni->setText(QHatchPatternManager(FloatToStr(it->data->scale)));
    LblExtAngleIni->setText(QHatchPatternManager(ang2str(it->data->angle, false)));
    const QSignalBlocker block(CBExtDScale);
    CBExtDScale->setCurrentIndex(it->data->displayIndex - 1);
  } else if (fromCode) {
    LblExtScaleIni->clear();
    LblExtAngleIni->clear();
    CBExtDScale->setEnabled(false);
  }
  KVPanelExternal->update();
}

void TFHatchPatternMgr::EIntScaleExit() {
  Item* it = CurrentInternal();
  if (!it || !it->data) return;
  double v = 0.0;
  const std::string text = TrimBlanks(platform::QStringToCp1252(EIntScale->text()));
  if (text.empty() || strtorl(text, v) || !(v > 0.0) || !std::isfinite(v)) v = kDefaultPatternScale;
  it->data->scale = v;
  it->data->modified = true;
  KVPanelInternalPaint(true);
}

void TFHatchPatternMgr::EIntAngleExit() {
  Item* it = CurrentInternal();
  if (!it || !it->data) return;
  std::string text = TrimBlanks(platform::QStringToCp1252(EIntAngle->text()));
  if (text.empty()) text = "0";
  double a = 0.0;
  if (!Str2Ang(text, false, a)) a = 0.0;
  it->data->angle = a;
  it->data->modified = true;
  KVPanelInternalPaint(true);
}

void TFHatchPatternMgr::CBIntDScaleSelect(int index) {
  Item* it = CurrentInternal();
  if (!it || !it->data || index < 0) return;
  it->data->displayIndex = index + 1;
  it->data->modified = true;
  KVPanelInternalPaint(false);
}

void TFHatchPatternMgr::CBExtDScaleSelect(int index) {
  Item* it = CurrentExternal();
  if (!it || !it->data || index < 0) return;
  it->data->displayIndex = index + 1;
  KVPanelExternalPaint(false);
}

void TFHatchPatternMgr::PutInternal(const std::string& name, const THatchPatternData& data) {
  auto at = std::find_if(internal_.begin(), internal_.end(), [&](const Item& i) { return SameNameHatchPatternManager(i.name, name); });
  if (at != internal_.end()) {
    at->data = data;
  } else {
    Item item{name, data};
    at = internal_.insert(std::upper_bound(internal_.begin(), internal_.end(), item,
                                           [](const Item& a, const Item& b) { return NameLessHatchPatternManager(a.name, b.name); }),
                          item);
    LBInternal->insertItem(static_cast<int>(at - internal_.begin()), QHatchPatternManager(name));
  }
  const QSignalBlocker block(LBInternal);
  LBInternal->setCurrentRow(static_cast<int>(at - internal_.begin()));
}

void TFHatchPatternMgr::BtnLoadClick() {
  std::string last;
  for (int row = 0; row < LBExternal->count(); ++row) {
    if (!LBExternal->item(row)->isSelected() || row >= static_cast<int>(external_.size())) continue;
    const std::string name = external_[size_t(row)].name;
    THatchPatternData d = THatchPatternData::FromFile(HatchPatternFile(folder_, name), true);
    if (const Item* it = external_[size_t(row)].data ? &external_[size_t(row)] : nullptr)
      d.displayIndex = it->data->displayIndex;
    const bool stored = std::any_of(internal_.begin(), internal_.end(),
                                    [&](const Item& i) { return SameNameHatchPatternManager(i.name, name); });
    if (stored) {
      if (!AskHatchPatternManager(msg_get(kMsgAskReplaceStored) + name + msg_get(kHatchPatternManagerMsgReplaceTail) + "\n" + msg_get(kHatchPatternManagerMsgContinue)))
        continue;
      d.replaces = true;
    }
    PutInternal(name, d);
    last = name;
  }
  if (!last.empty()) KVPanelInternalPaint(true);
}

void TFHatchPatternMgr::BtnReloadClick() {
  Item* it = CurrentInternal();
  if (!it) return;
  const std::string name = it->name;
  const std::string file = HatchPatternFile(folder_, name);
  if (!platform::FileExists(file)) {
    platform::ShowMessageDialog(name + msg_get(kMsgNoPatternFile), platform::kMtInformation, platform::kMbOK);
    return;
  }
  THatchPatternData d = THatchPatternData::FromFile(file, true);
  d.replaces = true;
  PutInternal(name, d);
  KVPanelInternalPaint(true);
}

// Every pending load and edit reaches the drawing, as one undo step.
void TFHatchPatternMgr::BtnApplyClick() {
  TKVAddrSpace* space = ActiveAddrSpace();
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  bool changed = false;
  UndoBeginNested(undo, token);
  for (Item& it : internal_) {
    if (!it.data) continue;
    THatchPatternData& d = *it.data;
    if (d.fromFile) {
      // A pattern that cannot be loaded stays as it was.
      changed = LoadHatchPattern(space, folder_, it.name, &d) || changed;
    } else if (d.modified) {
      THatchHeader h;
      if (FindHatchHeader(space, it.name, h)) {
        h.scale = d.scale;
        h.angle = d.angle;
        h.displayIndex = static_cast<uint8_t>(std::clamp(d.displayIndex, 1, 255));
        WriteHatchHeader(h, false);
        changed = true;
      }
    }
    d.modified = d.fromFile = d.replaces = false;
  }
  UndoEndNested(undo, token);
  if (changed) UndoSetStopPoint(undo);
  KVPanelInternalPaint(true);
  BtnSave->setEnabled(!internal_.empty() && BtnSave->isEnabled());
  BtnPurge->setEnabled(HasUnusedHatchPatterns(space));
}

void TFHatchPatternMgr::BtnOkClick() {
  BtnApplyClick();
  if (Item* it = CurrentInternal()) {
    THatchHeader h;
    if (FindHatchHeader(ActiveAddrSpace(), it->name, h)) {
      SetSvHatchPattern(h.name);
      SetSavevarHatchScale(h.scale);
      SetSavevarHatchAngle(h.angle);
    }
  }
  accept();
}

void TFHatchPatternMgr::WritePatternFile(const std::string& fileName) {
  Item* it = CurrentInternal();
  THatchHeader h;
  if (!it || !FindHatchHeader(ActiveAddrSpace(), it->name, h)) return;
  try {
    TKVIniFile ini(fileName);
    ini.WriteFloat("Header", "Scale", h.scale);
    ini.WriteFloat("Header", "Angle", h.angle * 180.0 / kPi);
    ini.WriteInteger("Header", "Display Scale", h.displayIndex);
    ini.EraseSection("Segments");
    const std::vector<HatchLine> lines = StoredHatchLines(h);
    char key[8];
    for (size_t i = 0; i < lines.size(); ++i) {
      std::snprintf(key, sizeof key, "%.3d", static_cast<int>(i + 1));
      ini.WriteString("Segments", key, FormatHatchLine(lines[i]));
    }
    ini.WriteInteger("Header", "Segments", static_cast<int32_t>(lines.size()));
    ini.UpdateFile();
  } catch (const EIniFileError& e) {
    // A file name the file system refuses (too long, a folder that is not
    // there) or a folder that takes no files: said, and the dialog stays.
    platform::ShowMessageDialog(e.what(), platform::kMtError, platform::kMbOK);
    return;
  }
  // The external list shows the file; its settings are read again.
  std::string base = fileName;
  const size_t slash = base.find_last_of("\\/");
  if (slash != std::string::npos) base = base.substr(slash + 1);
  const std::string ext = Extension();
  if (base.size() > ext.size() && SameNameHatchPatternManager(base.substr(base.size() - ext.size()), ext))
    base.resize(base.size() - ext.size());
  auto at = std::find_if(external_.begin(), external_.end(), [&](const Item& i) { return SameNameHatchPatternManager(i.name, base); });
  if (at == external_.end())
    FillExternal(base);
  else
    at->data.reset();
  KVPanelExternalPaint(true);
}

void TFHatchPatternMgr::BtnSaveClick() {
  Item* it = CurrentInternal();
  if (!it) return;
  const std::string name = it->name;
  const std::string file = HatchPatternFile(folder_, name);
  if (platform::FileExists(file) &&
      !AskHatchPatternManager(msg_get(kMsgAskOverwriteFile) + name + Extension() + msg_get(kHatchPatternManagerMsgOverwriteTail) + "\n" +
           msg_get(kHatchPatternManagerMsgContinue)))
    return;
  WritePatternFile(file);
}

void TFHatchPatternMgr::BtnSaveAsClick() {
  Item* it = CurrentInternal();
  if (!it) return;
  std::string file = folder_ + it->name;
  if (!AskSaveAs || !AskSaveAs(file)) return;
  const std::string ext = Extension();
  if (file.size() < ext.size() || !SameNameHatchPatternManager(file.substr(file.size() - ext.size()), ext)) file += ext;
  WritePatternFile(file);
}

void TFHatchPatternMgr::BtnExtractClick() {
  std::string file;
  if (!AskExtract || !AskExtract(file)) return;
  ConvertPatternFile(file);
  const Item* it = CurrentExternal();
  FillExternal(it ? it->name : std::string());
}

void TFHatchPatternMgr::BtnPurgeClick() {
  if (!AskHatchPatternManager(msg_get(kMsgAskPurge) + "\n\n" + msg_get(kHatchPatternManagerMsgPurgeTail))) return;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  PurgeHatchPatterns(ActiveAddrSpace(), true);
  UndoEndNested(undo, token);
  UndoSetStopPoint(undo);
  FillInternal(SvHatchPattern());
}

void TFHatchPatternMgr::Refresh() {
  KVPanelInternalPaint(true);
  KVPanelExternalPaint(true);
}

void RunHatchPatternManager() {
  TFHatchPatternMgr dialog(QApplication::activeWindow());
  dialog.exec();
}

}  // namespace krvn
