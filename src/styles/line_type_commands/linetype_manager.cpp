#include "styles/line_type_commands/linetype_manager.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/distances.h"
#include "core/folders.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "controls/small_controls.h"
#include "display/drawing_surface.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "style_tables/linetypes/line_type_list_file.h"
#include "styles/line_type_commands/style_preview.h"

namespace krvn {

namespace {

constexpr int32_t kLinetypeManagerMsgGBInternal = 4387;
constexpr int32_t kLinetypeManagerMsgGBExternal = 4388;
constexpr int32_t kLinetypeManagerMsgReload = 4384;
constexpr int32_t kLinetypeManagerMsgLoad = 4389;
constexpr int32_t kMsgEndCorr = 4461;
constexpr int32_t kMsgEndCorrOn = 4574;
constexpr int32_t kMsgEndCorrOff = 4575;
constexpr int32_t kMsgFactor = 4462;
constexpr int32_t kMsgExtEndCorr = 4552;
constexpr int32_t kLinetypeManagerMsgExtract = 4517;
constexpr int32_t kLinetypeManagerMsgOk = 4386;
constexpr int32_t kLinetypeManagerMsgApply = 4541;
constexpr int32_t kLinetypeManagerMsgCancel = 4542;
constexpr int32_t kLinetypeManagerMsgSave = 4543;
constexpr int32_t kLinetypeManagerMsgSaveAs = 4544;
constexpr int32_t kLinetypeManagerMsgPurge = 5214;
constexpr int32_t kMsgFileEndCorrOn = 4550;
constexpr int32_t kMsgFileEndCorrOff = 4551;
constexpr int32_t kLinetypeManagerMsgReplaceTail = 4562;
constexpr int32_t kLinetypeManagerMsgContinue = 4512;
constexpr int32_t kLinetypeManagerMsgOverwriteTail = 4565;
constexpr int32_t kLinetypeManagerMsgPurgeTail = 5205;
constexpr int32_t kLinetypeManagerMsgSaveAsTitle = 4547;
constexpr int32_t kLinetypeManagerMsgSaveAsFilter = 4549;
constexpr int32_t kLinetypeManagerMsgExtractTitle = 4510;
constexpr int32_t kLinetypeManagerMsgExtractFilter = 4511;
constexpr int kPreviewWidth = 240;
constexpr int kPreviewHeight = 48;

QString MsgLinetypeManager(int32_t n) { return platform::Cp1252ToQString(msg_get(n)); }
QString QLinetypeManager(const std::string& s) { return platform::Cp1252ToQString(s); }

// A caption and its hint from one message, split at the first "|".
template <typename W>
void CaptionLinetypeManager(W* w, int32_t n) {
  const std::string text = msg_get(n);
  const size_t bar = text.find('|');
  w->setText(QLinetypeManager(text.substr(0, bar)));
  if (bar != std::string::npos) w->setToolTip(QLinetypeManager(text.substr(bar + 1)));
}

void CaptionTitleLinetypeManager(QGroupBox* g, int32_t n) {
  const std::string text = msg_get(n);
  const size_t bar = text.find('|');
  g->setTitle(QLinetypeManager(text.substr(0, bar)));
  if (bar != std::string::npos) g->setToolTip(QLinetypeManager(text.substr(bar + 1)));
}

bool SameNameLinetypeManager(const std::string& a, const std::string& b) { return AnsiUpperCase(a) == AnsiUpperCase(b); }
bool NameLessLinetypeManager(const std::string& a, const std::string& b) { return AnsiUpperCase(a) < AnsiUpperCase(b); }

bool AskLinetypeManager(const std::string& text) {
  return platform::ShowMessageDialog(text, platform::kMtConfirmation, platform::kMbYesNo) == platform::kMrYes;
}

bool IsBuiltinName(const std::string& name) {
  for (int32_t n = 1; n < kFirstUserLineType; ++n)
    if (SameNameLinetypeManager(BuiltinLineTypeName(n), name)) return true;
  return false;
}

std::string FilePath(const std::string& folder, const std::string& name) { return folder + name + LineTypeFileExt(); }

bool DefaultSaveAsLinetypeManager(std::string& fileName) {
  QFileDialog d(QApplication::activeWindow(), MsgLinetypeManager(kLinetypeManagerMsgSaveAsTitle), QLinetypeManager(platform::ToNativePath(fileName)),
                MsgLinetypeManager(kLinetypeManagerMsgSaveAsFilter));
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.setDefaultSuffix(QLinetypeManager(TrimBlanks(LineTypeFileExt()).substr(LineTypeFileExt().rfind('.') + 1)));
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
  fileName = platform::FromNativePath(platform::QStringToCp1252(d.selectedFiles().front()));
  return true;
}

bool DefaultExtractLinetypeManager(std::string& fileName) {
  const QString chosen = QFileDialog::getOpenFileName(QApplication::activeWindow(), MsgLinetypeManager(kLinetypeManagerMsgExtractTitle),
                                                      QLinetypeManager(platform::ToNativePath(GetPathFolder(6, false))), MsgLinetypeManager(kLinetypeManagerMsgExtractFilter));
  if (chosen.isEmpty()) return false;
  fileName = platform::FromNativePath(platform::QStringToCp1252(chosen));
  return true;
}

QLabel* PreviewPanel(QWidget* parent, const char* name) {
  auto* p = new QLabel(parent);
  p->setObjectName(name);
  p->setFixedSize(kPreviewWidth, kPreviewHeight);
  p->setFrameShape(QFrame::Box);
  return p;
}

// Paints a panel with the drawing's background and, with a name, the
// line type's preview.
void PaintPanel(QLabel* panel, QImage& image, const std::string& name, const TLinePatternData* data, bool fileOnly) {
  const uint32_t bg = window_background();
  image = QImage(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
  image.fill(QColor(int(bg & 0xff), int((bg >> 8) & 0xff), int((bg >> 16) & 0xff)));
  if (!name.empty()) {
    StylePreviewRequest r;
    r.mode = kPreviewLineType;
    r.width = kPreviewWidth;
    r.height = kPreviewHeight;
    r.line = data;
    r.fileOnly = fileOnly;
    r.name = name;
    QImage drawn;
    if (draw_style_preview(r, drawn)) image = drawn;
  }
  panel->setPixmap(QPixmap::fromImage(image));
}

}  // namespace

TFLineMgr::TFLineMgr(QWidget* parent) : TConfirmCancelDialog(parent) {
  setObjectName("FLineMgr");
  AskSaveAs = &DefaultSaveAsLinetypeManager;
  AskExtract = &DefaultExtractLinetypeManager;
  auto* top = new QVBoxLayout(this);
  auto* sides = new QHBoxLayout;

  GBInternal = new QGroupBox(this);
  auto* gi = new QGridLayout(GBInternal);
  LBInternal = new QListWidget(GBInternal);
  LBInternal->setObjectName("LBInternal");
  KVPanelInternal = PreviewPanel(GBInternal, "KVPanelInternal");
  LblInternalFactor = new QLabel(GBInternal);
  EInternalFactor = new QLineEdit(GBInternal);
  EInternalFactor->setObjectName("EInternalFactor");
  RGIntEndCorr = new QGroupBox(GBInternal);
  RGIntEndCorr->setObjectName("RGIntEndCorr");
  auto* rg = new QVBoxLayout(RGIntEndCorr);
  RGIntEndCorrOn = new QRadioButton(RGIntEndCorr);
  RGIntEndCorrOff = new QRadioButton(RGIntEndCorr);
  rg->addWidget(RGIntEndCorrOn);
  rg->addWidget(RGIntEndCorrOff);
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
  gi->addWidget(LblInternalFactor, 2, 0);
  gi->addWidget(EInternalFactor, 2, 1);
  gi->addWidget(RGIntEndCorr, 3, 0, 1, 2);
  gi->addWidget(BtnReload, 4, 0);
  gi->addWidget(BtnSave, 4, 1);
  gi->addWidget(BtnSaveAs, 5, 0);
  gi->addWidget(BtnPurge, 5, 1);
  sides->addWidget(GBInternal);

  GBExternal = new QGroupBox(this);
  auto* ge = new QGridLayout(GBExternal);
  LBExternal = new QListWidget(GBExternal);
  LBExternal->setObjectName("LBExternal");
  LBExternal->setSelectionMode(QAbstractItemView::ExtendedSelection);
  KVPanelExternal = PreviewPanel(GBExternal, "KVPanelExternal");
  LblExternalFactor = new QLabel(GBExternal);
  LblExtFactorIni = new QLabel(GBExternal);
  LblExtFactorIni->setObjectName("LblExtFactorIni");
  LblExtEndCorr = new QLabel(GBExternal);
  LblExtEndCorrIni = new QLabel(GBExternal);
  LblExtEndCorrIni->setObjectName("LblExtEndCorrIni");
  BtnExtract = new QPushButton(GBExternal);
  BtnExtract->setObjectName("BtnExtract");
  BtnLoad = new QPushButton(GBExternal);
  BtnLoad->setObjectName("BtnLoad");
  ge->addWidget(LBExternal, 0, 0, 1, 2);
  ge->addWidget(KVPanelExternal, 1, 0, 1, 2);
  ge->addWidget(LblExternalFactor, 2, 0);
  ge->addWidget(LblExtFactorIni, 2, 1);
  ge->addWidget(LblExtEndCorr, 3, 0);
  ge->addWidget(LblExtEndCorrIni, 3, 1);
  ge->addWidget(BtnExtract, 4, 0);
  ge->addWidget(BtnLoad, 4, 1);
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

  setWindowTitle(QLinetypeManager(msg_get(kMsgLineMgrCaption).substr(0, msg_get(kMsgLineMgrCaption).find('|'))));
  CaptionTitleLinetypeManager(GBInternal, kLinetypeManagerMsgGBInternal);
  CaptionTitleLinetypeManager(GBExternal, kLinetypeManagerMsgGBExternal);
  CaptionTitleLinetypeManager(RGIntEndCorr, kMsgEndCorr);
  RGIntEndCorrOn->setText(MsgLinetypeManager(kMsgEndCorrOn));
  RGIntEndCorrOff->setText(MsgLinetypeManager(kMsgEndCorrOff));
  CaptionLinetypeManager(BtnReload, kLinetypeManagerMsgReload);
  CaptionLinetypeManager(BtnLoad, kLinetypeManagerMsgLoad);
  CaptionLinetypeManager(LblInternalFactor, kMsgFactor);
  CaptionLinetypeManager(LblExternalFactor, kMsgFactor);
  CaptionLinetypeManager(LblExtEndCorr, kMsgExtEndCorr);
  CaptionLinetypeManager(BtnExtract, kLinetypeManagerMsgExtract);
  CaptionLinetypeManager(BtnOk, kLinetypeManagerMsgOk);
  CaptionLinetypeManager(BtnApply, kLinetypeManagerMsgApply);
  CaptionLinetypeManager(BtnCancel, kLinetypeManagerMsgCancel);
  CaptionLinetypeManager(BtnSave, kLinetypeManagerMsgSave);
  CaptionLinetypeManager(BtnSaveAs, kLinetypeManagerMsgSaveAs);
  CaptionLinetypeManager(BtnPurge, kLinetypeManagerMsgPurge);

  connect(LBInternal, &QListWidget::currentRowChanged, this, [this](int) { KVPanelInternalPaint(true); });
  connect(LBExternal, &QListWidget::itemSelectionChanged, this, [this] { KVPanelExternalPaint(true); });
  connect(EInternalFactor, &QLineEdit::editingFinished, this, [this] { EInternalFactorExit(); });
  connect(RGIntEndCorrOn, &QRadioButton::clicked, this, [this] { RGIntEndCorrectionClick(0); });
  connect(RGIntEndCorrOff, &QRadioButton::clicked, this, [this] { RGIntEndCorrectionClick(1); });
  connect(BtnLoad, &QPushButton::clicked, this, [this] { BtnLoadClick(); });
  connect(BtnReload, &QPushButton::clicked, this, [this] { BtnReloadClick(); });
  connect(BtnApply, &QPushButton::clicked, this, [this] { BtnApplyClick(); });
  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
  connect(BtnSaveAs, &QPushButton::clicked, this, [this] { BtnSaveAsClick(); });
  connect(BtnPurge, &QPushButton::clicked, this, [this] { BtnPurgeClick(); });
  connect(BtnExtract, &QPushButton::clicked, this, [this] { BtnExtractClick(); });
  FormShow();
}

TFLineMgr::~TFLineMgr() = default;

// While the manager is up, Enter and the middle button act as OK, Esc and
// the right button close it; in the factor edit Enter takes the text and
// only what a number is made of gets in.
bool TFLineMgr::OwnEvent(QWidget* target, QEvent* event) {
  if (event->type() != QEvent::KeyPress || target != EInternalFactor) return false;
  auto* k = static_cast<QKeyEvent*>(event);
  if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
    EInternalFactorExit();
    return true;
  }
  const QString t = k->text();
  return !t.isEmpty() && t[0].isPrint() && !t[0].isDigit() && t != "." && t != "/" && t != ",";
}

void TFLineMgr::FormShow() {
  folder_ = LineTypeFolder();
  std::string current;
  if (StateRec.props.ltype >= kFirstUserLineType)
    if (const line_desc* d = LineTypeSlot(ActiveAddrSpace(), StateRec.props.ltype)) current = d->name;
  FillExternalList(current);
  FillInternalList(current);
}

TFLineMgr::Item* TFLineMgr::CurrentInternal() {
  const int row = LBInternal->currentRow();
  return row >= 0 && row < static_cast<int>(internal_.size()) ? &internal_[size_t(row)] : nullptr;
}

std::vector<std::string> TFLineMgr::SelectedExternal() const {
  std::vector<std::string> out;
  for (int row = 0; row < LBExternal->count() && row < static_cast<int>(external_.size()); ++row)
    if (LBExternal->item(row)->isSelected()) out.push_back(external_[size_t(row)]);
  return out;
}

void TFLineMgr::AddInternalItem(const std::string& name, const TLinePatternData& data) {
  auto at = std::find_if(internal_.begin(), internal_.end(), [&](const Item& i) { return SameNameLinetypeManager(i.name, name); });
  if (at != internal_.end()) {
    at->data = data;
  } else {
    Item item{name, data};
    at = internal_.insert(std::upper_bound(internal_.begin(), internal_.end(), item,
                                           [](const Item& a, const Item& b) { return NameLessLinetypeManager(a.name, b.name); }),
                          item);
    const QSignalBlocker block(LBInternal);
    LBInternal->insertItem(static_cast<int>(at - internal_.begin()), QLinetypeManager(name));
  }
  const QSignalBlocker block(LBInternal);
  LBInternal->setCurrentRow(static_cast<int>(at - internal_.begin()));
}

void TFLineMgr::FillInternalList(const std::string& select) {
  internal_.clear();
  {
    const QSignalBlocker block(LBInternal);
    LBInternal->clear();
  }
  TKVAddrSpace* space = ActiveAddrSpace();
  for (int32_t n = kFirstUserLineType; n <= kLastLineType; ++n)
    if (const line_desc* d = LineTypeSlot(space, n)) AddInternalItem(d->name, TLinePatternData(*d, false));
  const QSignalBlocker block(LBInternal);
  int current = -1;
  for (size_t i = 0; i < internal_.size(); ++i)
    if (SameNameLinetypeManager(internal_[i].name, select)) current = static_cast<int>(i);
  LBInternal->setCurrentRow(current);
  KVPanelInternalPaint(true);
}

void TFLineMgr::FillExternalList(const std::string& select) {
  external_.clear();
  const std::string ext = AnsiUpperCase(LineTypeFileExt());
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(platform::ToNativePath(folder_), ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string file = platform::FromNativePath(entry.path().filename().string());
    if (ext.empty() || file.size() <= ext.size() || AnsiUpperCase(file.substr(file.size() - ext.size())) != ext)
      continue;
    const std::string name = file.substr(0, file.size() - ext.size());
    if (!IsBuiltinName(name)) external_.push_back(name);
  }
  std::stable_sort(external_.begin(), external_.end(), NameLessLinetypeManager);
  const QSignalBlocker block(LBExternal);
  LBExternal->clear();
  for (size_t i = 0; i < external_.size(); ++i) {
    LBExternal->addItem(QLinetypeManager(external_[i]));
    if (SameNameLinetypeManager(external_[i], select)) {
      LBExternal->setCurrentRow(static_cast<int>(i));
      LBExternal->item(static_cast<int>(i))->setSelected(true);
    }
  }
  KVPanelExternalPaint(true);
}

std::vector<std::string> TFLineMgr::InternalNames() const {
  std::vector<std::string> out;
  for (const Item& i : internal_) out.push_back(i.name);
  return out;
}

std::vector<std::string> TFLineMgr::ExternalNames() const { return external_; }

const TLinePatternData* TFLineMgr::InternalData(const std::string& name) const {
  for (const Item& i : internal_)
    if (SameNameLinetypeManager(i.name, name) && i.data) return &*i.data;
  return nullptr;
}

void TFLineMgr::KVPanelInternalPaint(bool fromCode) {
  Item* it = CurrentInternal();
  const bool selected = it != nullptr && it->data.has_value();
  // A type loaded but not yet applied is drawn from its file.
  PaintPanel(KVPanelInternal, internalImage_, selected ? it->name : std::string(), selected ? &*it->data : nullptr,
             selected && it->data->loadPending);
  if (fromCode) {
    const QSignalBlocker b1(RGIntEndCorrOn), b2(RGIntEndCorrOff);
    if (selected) {
      (it->data->endCorrection ? RGIntEndCorrOn : RGIntEndCorrOff)->setChecked(true);
      EInternalFactor->setText(QLinetypeManager(tostr(it->data->factor)));
    } else {
      RGIntEndCorrOn->setAutoExclusive(false);
      RGIntEndCorrOn->setChecked(false);
      RGIntEndCorrOff->setChecked(false);
      RGIntEndCorrOn->setAutoExclusive(true);
      EInternalFactor->clear();
    }
  }
  BtnReload->setEnabled(selected);
  EInternalFactor->setEnabled(selected);
  RGIntEndCorr->setEnabled(selected);
  int32_t n = 0;
  const bool canSave = selected && FindLineType(ActiveAddrSpace(), it->name, n) && n >= kFirstUserLineType &&
                       !it->data->modified && !it->data->replaces && !it->data->loadPending;
  BtnSave->setEnabled(canSave);
  BtnSaveAs->setEnabled(canSave);
  BtnPurge->setEnabled(HasPurgeableLineTypes(ActiveAddrSpace()));
}

void TFLineMgr::KVPanelExternalPaint(bool fromCode) {
  const QList<QListWidgetItem*> selected = LBExternal->selectedItems();
  if (!selected.isEmpty() && (LBExternal->currentItem() == nullptr || !LBExternal->currentItem()->isSelected())) {
    const QSignalBlocker block(LBExternal);
    LBExternal->setCurrentItem(selected.back(), QItemSelectionModel::NoUpdate);
  }
  BtnLoad->setEnabled(!selected.isEmpty());
  std::string name;
  if (selected.size() == 1) name = platform::QStringToCp1252(selected.front()->text());
  PaintPanel(KVPanelExternal, externalImage_, name, nullptr, true);
  if (!fromCode) return;
  if (!name.empty()) {
    const TLinePatternData d(FilePath(folder_, name), false);
    LblExtEndCorrIni->setText(MsgLinetypeManager(d.endCorrection ? kMsgFileEndCorrOn : kMsgFileEndCorrOff));
    LblExtFactorIni->setText(QLinetypeManager(cvdisst(d.factor)));
  } else {
    LblExtEndCorrIni->clear();
    LblExtFactorIni->clear();
  }
}

void TFLineMgr::RGIntEndCorrectionClick(int item) {
  Item* it = CurrentInternal();
  if (!it || !it->data) return;
  it->data->endCorrection = item == 0 ? 1 : 0;
  it->data->modified = true;
  KVPanelInternalPaint(false);
}

void TFLineMgr::EInternalFactorExit() {
  Item* it = CurrentInternal();
  if (!it || !it->data) return;
  const bool fixed = SavevarFixedDecimals();
  SetSavevarFixedDecimals(false);
  std::string text = TrimBlanks(platform::QStringToCp1252(EInternalFactor->text()));
  if (text.size() > 80) text.resize(80);
  double v = 0.0;
  if (!todis(text, v) || !std::isfinite(v)) todis("1", v);
  EInternalFactor->setText(QLinetypeManager(tostr(v)));
  SetSavevarFixedDecimals(fixed);
  if (v != it->data->factor) {
    it->data->factor = v;
    it->data->modified = true;
  }
  KVPanelInternalPaint(false);
}

void TFLineMgr::BtnLoadClick() {
  std::string last;
  for (const std::string& name : SelectedExternal()) {
    TLinePatternData d(FilePath(folder_, name), true);
    const bool listed =
        std::any_of(internal_.begin(), internal_.end(), [&](const Item& i) { return SameNameLinetypeManager(i.name, name); });
    if (listed) {
      if (!AskLinetypeManager(msg_get(kMsgAskReplaceLineType) + name + msg_get(kLinetypeManagerMsgReplaceTail) + "\n" + msg_get(kLinetypeManagerMsgContinue)))
        continue;
      d.replaces = true;
    }
    AddInternalItem(name, d);
    last = name;
  }
  if (!last.empty()) KVPanelInternalPaint(true);
}

void TFLineMgr::BtnReloadClick() {
  Item* it = CurrentInternal();
  if (!it) return;
  const std::string name = it->name;
  const std::string file = FilePath(folder_, name);
  if (!LineTypeNameIsFileSafe(name) || !platform::FileExists(file)) {
    platform::ShowMessageDialog(name + msg_get(kMsgNoLineTypeFile), platform::kMtInformation, platform::kMbOK);
    return;
  }
  TLinePatternData d(file, true);
  d.replaces = true;
  AddInternalItem(name, d);
  KVPanelInternalPaint(true);
}

void TFLineMgr::BtnApplyClick() {
  TKVAddrSpace* space = ActiveAddrSpace();
  for (Item& it : internal_) {
    if (!it.data) continue;
    TLinePatternData& d = *it.data;
    if (d.loadPending) {
      // A file that gives no type (no segments, no free slot) leaves the
      // drawing's type as it was; the item keeps waiting and cannot be
      // saved over its file.
      if (LoadLineType(space, it.name, true) < kFirstUserLineType) continue;
      d.loadPending = false;
      d.modified = true;
    }
    if (d.modified) {
      d.modified = false;
      int32_t n = 0;
      if (FindLineType(space, it.name, n) && n >= kFirstUserLineType) {
        line_desc* def = space->lineTypes[n];
        def->factor = d.factor;
        def->endCorrection = d.endCorrection;
      }
    }
    d.replaces = false;
  }
  KVPanelInternalPaint(true);
  if (internal_.empty()) {
    BtnSave->setEnabled(false);
    BtnSaveAs->setEnabled(false);
  }
  BtnPurge->setEnabled(HasPurgeableLineTypes(space));
}

void TFLineMgr::BtnOkClick() {
  BtnApplyClick();
  accept();
}

void TFLineMgr::RefreshExternalItem(const std::string& path) {
  std::string base = path;
  const size_t slash = base.find_last_of("\\/");
  if (slash != std::string::npos) base = base.substr(slash + 1);
  const std::string ext = LineTypeFileExt();
  if (base.size() > ext.size() && SameNameLinetypeManager(base.substr(base.size() - ext.size()), ext))
    base.resize(base.size() - ext.size());
  if (std::none_of(external_.begin(), external_.end(), [&](const std::string& n) { return SameNameLinetypeManager(n, base); }))
    FillExternalList(base);
  else
    KVPanelExternalPaint(true);
}

void TFLineMgr::BtnSaveClick() {
  Item* it = CurrentInternal();
  if (!it) return;
  const std::string name = it->name;
  if (!LineTypeNameIsFileSafe(name)) return;
  const std::string file = FilePath(folder_, name);
  if (platform::FileExists(file) && !AskLinetypeManager(msg_get(kMsgAskOverwriteLineType) + " " + name + LineTypeFileExt() + " " +
                                         msg_get(kLinetypeManagerMsgOverwriteTail) + "\n" + msg_get(kLinetypeManagerMsgContinue)))
    return;
  if (SaveLineTypeToFile(name, file)) RefreshExternalItem(file);
}

void TFLineMgr::BtnSaveAsClick() {
  Item* it = CurrentInternal();
  if (!it) return;
  const std::string name = it->name;
  std::string file = folder_ + name;
  if (!AskSaveAs || !AskSaveAs(file)) return;
  const std::string ext = LineTypeFileExt();
  if (file.size() < ext.size() || !SameNameLinetypeManager(file.substr(file.size() - ext.size()), ext)) file += ext;
  if (SaveLineTypeToFile(name, file)) RefreshExternalItem(file);
}

void TFLineMgr::BtnPurgeClick() {
  if (!AskLinetypeManager(msg_get(kMsgAskPurgeLineTypes) + "\n\n" + msg_get(kLinetypeManagerMsgPurgeTail))) return;
  PurgeLineTypes(ActiveAddrSpace(), true);
  std::string current;
  if (const line_desc* d = LineTypeSlot(ActiveAddrSpace(), StateRec.props.ltype)) current = d->name;
  FillInternalList(current);
}

void TFLineMgr::BtnExtractClick() {
  std::string file;
  if (!AskExtract || !AskExtract(file)) return;
  ConvertOldLineTypeFile(file, true, nullptr, nullptr);
  const QListWidgetItem* focused = LBExternal->currentItem();
  FillExternalList(focused ? platform::QStringToCp1252(focused->text()) : std::string());
}

namespace {
std::function<void(TFLineMgr&)>& Runner() {
  static std::function<void(TFLineMgr&)> runner;
  return runner;
}
}  // namespace

void SetLineTypeManagerRunner(std::function<void(TFLineMgr&)> runner) { Runner() = std::move(runner); }

int32_t ShowLineTypeManager() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 2;
  const int32_t old = preview_mode_set(kPreviewOff);
  {
    TFLineMgr dialog(QApplication::activeWindow());
    if (Runner())
      Runner()(dialog);
    else
      dialog.exec();
  }
  preview_mode_set(old);
  return 2;
}

}  // namespace krvn
