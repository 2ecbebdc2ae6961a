#include "text/choosers/font_chooser.h"

#include <algorithm>

#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"
#include "fonts/font_cache.h"
#include "fonts/font_name_lists.h"
#include "text/styles/font_sample.h"

namespace krvn {

namespace {

constexpr const char* kSuffixVector = "*SHX";
constexpr const char* kSuffixTrueType = "*TTF";
constexpr int32_t kKeyEnterCode = 13;

QString Q(std::string_view s) { return platform::Cp1252ToQString(s); }
QString Msg(int32_t n) { return Q(msg_get(n)); }

std::string KeyOf(const std::string& name, uint8_t kind) {
  return name + (kind == kFontKindTrueType ? kSuffixTrueType : kSuffixVector);
}

bool KeyLess(const std::string& a, const std::string& b) { return AnsiUpperCase(a) < AnsiUpperCase(b); }

}  // namespace

QIcon TrueTypeIcon() {
  static const QIcon icon = [] {
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRect(0, 0, 10, 12), Qt::AlignCenter, "T");
    p.setPen(QColor(0, 0, 160));
    p.drawText(QRect(4, 2, 10, 12), Qt::AlignCenter, "T");
    return QIcon(pm);
  }();
  return icon;
}

// ---- the combo ------------------------------------------------------------------------------

TFrCBFonts::TFrCBFonts(QWidget* parent) : QWidget(parent) {
  setObjectName("FrCBFonts");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  box_ = new QComboBox(this);
  box_->setObjectName("CBox");
  box_->setEditable(true);
  box_->setInsertPolicy(QComboBox::NoInsert);
  box_->setCompleter(nullptr);  // the frame completes by itself
  box_->setMaxVisibleItems(20);
  layout->addWidget(box_);
  box_->installEventFilter(this);
  box_->lineEdit()->installEventFilter(this);
  connect(box_, qOverload<int>(&QComboBox::activated), this, [this](int) { CBoxSelectChange(); });
  connect(box_->lineEdit(), &QLineEdit::textEdited, this, &TFrCBFonts::CBoxChange);
}

void TFrCBFonts::Fire() {
  if (OnFontChange) OnFontChange(name_, kind_);
}

bool TFrCBFonts::SetFont(const std::string& name, uint8_t kind) {
  updating_ = true;
  box_->setEditText(Q(name));
  name_ = name;
  kind_ = kind == kFontKindTrueType ? kFontKindTrueType : kFontKindVector;
  Fill(showVector_ || kind_ == kFontKindVector, showTrueType_ || kind_ == kFontKindTrueType);
  box_->setEditText(Q(name));
  updating_ = false;
  Fire();
  return box_->currentIndex() >= 0;
}

void TFrCBFonts::Fill(bool showVector, bool showTrueType) {
  const bool was = updating_;
  updating_ = true;
  const QString text = box_->currentText();
  showVector_ = showVector;
  showTrueType_ = showTrueType;
  keys_.clear();
  box_->clear();
  for (const uint8_t kind : {kFontKindVector, kFontKindTrueType}) {
    if (!(kind == kFontKindVector ? showVector : showTrueType)) continue;
    for (const std::string& name : LoadableFontNames(kind)) {
      const std::string key = KeyOf(name, kind);
      const auto at = std::lower_bound(keys_.begin(), keys_.end(), key, KeyLess);
      const int index = static_cast<int>(at - keys_.begin());
      keys_.insert(at, key);
      if (kind == kFontKindTrueType)
        box_->insertItem(index, TrueTypeIcon(), Q(capwords(name)));
      else
        box_->insertItem(index, Q(capwords(name)));
    }
  }
  const std::string want = AnsiUpperCase(KeyOf(name_, kind_));
  int selected = -1;
  for (size_t i = 0; i < keys_.size(); ++i)
    if (AnsiUpperCase(keys_[i]) == want) selected = static_cast<int>(i);
  box_->setCurrentIndex(selected);
  if (selected < 0) box_->setEditText(text);
  // The drop-down is as wide as its widest item and a scroll bar.
  int widest = 0;
  const QFontMetrics fm(box_->font());
  for (int i = 0; i < box_->count(); ++i) widest = std::max(widest, fm.horizontalAdvance(box_->itemText(i)));
  box_->view()->setMinimumWidth(widest + box_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 26);
  updating_ = was;
}

uint8_t TFrCBFonts::KeyToFont(int index, std::string& name) const {
  name.clear();
  if (index < 0 || static_cast<size_t>(index) >= keys_.size()) return kFontKindVector;
  const std::string& key = keys_[static_cast<size_t>(index)];
  name = key.substr(0, key.size() - 4);
  return key.compare(key.size() - 4, 4, kSuffixTrueType) == 0 ? kFontKindTrueType : kFontKindVector;
}

void TFrCBFonts::CBoxSelectChange() {
  if (updating_) return;
  kind_ = KeyToFont(box_->currentIndex(), name_);
  if (name_.empty()) return;
  updating_ = true;
  box_->setEditText(Q(name_));
  updating_ = false;
  Fire();
}

void TFrCBFonts::CBoxChange(const QString& typed) {
  if (updating_) return;
  int found = -1;
  if (!typed.isEmpty()) {
    for (int i = 0; i < box_->count() && found < 0; ++i) {
      const QString item = box_->itemText(i);
      if (exactSearch_ ? item.compare(typed, Qt::CaseInsensitive) == 0 : item.startsWith(typed, Qt::CaseInsensitive))
        found = i;
    }
  }
  updating_ = true;
  if (found >= 0) {
    box_->setCurrentIndex(found);
    kind_ = KeyToFont(found, name_);
    const QString item = box_->itemText(found);
    box_->setEditText(item);
    // What was typed stays; the completion is selected.
    box_->lineEdit()->setSelection(static_cast<int>(item.size()), static_cast<int>(typed.size() - item.size()));
  } else {
    name_ = platform::QStringToCp1252(typed);
    kind_ = kFontKindVector;
  }
  updating_ = false;
  Fire();
}

bool TFrCBFonts::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    exactSearch_ = key == Qt::Key_Backspace || key == Qt::Key_Delete ? 1 : 0;
  } else if (event->type() == QEvent::Wheel && watched == box_) {
    const int i = box_->currentIndex();
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    if (delta > 0 && i >= 1) box_->setCurrentIndex(i - 1);
    if (delta < 0 && i + 1 < box_->count()) box_->setCurrentIndex(i + 1);
    CBoxSelectChange();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// ---- the dialog -----------------------------------------------------------------------------

TFontNameDlg::TFontNameDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("FontNameDlg");
  setWindowTitle(Msg(3479));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(Msg(3640), this);
  group->setObjectName("GBFName");
  auto* gl = new QVBoxLayout(group);
  FrFonts = new TFrCBFonts(group);
  FrFonts->setObjectName("FrFonts");
  gl->addWidget(FrFonts);
  auto* kinds = new QHBoxLayout;
  ChkFontShx = new QCheckBox(Msg(4775), group);
  ChkFontShx->setObjectName("ChkFontShx");
  ChkFontTTF = new QCheckBox(Msg(3645), group);
  ChkFontTTF->setObjectName("ChkFontTTF");
  ChkFontShx->setChecked(true);
  ChkFontTTF->setChecked(true);
  kinds->addWidget(ChkFontShx);
  kinds->addWidget(ChkFontTTF);
  gl->addLayout(kinds);
  layout->addWidget(group);
  PPreview = new QLabel(this);
  PPreview->setObjectName("PPreview");
  PPreview->setFixedSize(320, 80);
  layout->addWidget(PPreview);
  auto* buttons = new QHBoxLayout;
  BtnOk = new QPushButton(Msg(2654), this);
  BtnOk->setObjectName("BtnOk");
  BtnOk->setDefault(true);
  BtnCancel = new QPushButton(Msg(2655), this);
  BtnCancel->setObjectName("BtnCancel");
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  layout->addLayout(buttons);
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ChkFontShx, &QCheckBox::clicked, this, [this] { ChkFontShxClick(); });
  connect(ChkFontTTF, &QCheckBox::clicked, this, [this] { ChkFontShxClick(); });
  FrFonts->OnFontChange = [this](const std::string& name, uint8_t kind) { Preview(name, kind); };
  dpi_ = std::make_unique<FormDpi>();
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 1, false);
  FormDpiAfterConstruction(this, *dpi_, parent, false);
}

TFontNameDlg::~TFontNameDlg() = default;

void TFontNameDlg::showEvent(QShowEvent* event) {
  // Where the user left it, or centred on its owner the first time.
  FormDpiAfterConstruction(this, *dpi_, parentWidget(), true);
  QDialog::showEvent(event);
}

void TFontNameDlg::done(int result) {
  if (isVisible()) SaveFormPlacement(this, *dpi_);
  QDialog::done(result);
}

void TFontNameDlg::Preview(const std::string& name, uint8_t kind) {
  updating_ = true;
  if (kind == kFontKindTrueType)
    ChkFontTTF->setChecked(true);
  else
    ChkFontShx->setChecked(true);
  updating_ = false;
  PPreview->setPixmap(QPixmap::fromImage(
      DrawFontSample(PPreview->size(), "AaBbCc123", name, TextFontProps, false, false, kind)));
}

void TFontNameDlg::ChkFontShxClick() {
  if (updating_) return;
  if (!ChkFontShx->isChecked() && !ChkFontTTF->isChecked()) ChkFontShx->setChecked(true);
  FrFonts->Fill(ChkFontShx->isChecked(), ChkFontTTF->isChecked());
}

bool TFontNameDlg::Execute(std::string& name, size_t maxLength, uint8_t& kind) {
  uint8_t comment = 0;
  keyqueue_showcomment(comment);
  bool ok = true;
  if (MacroKeyBuffer.CommentShowing || keyqueue_empty()) {
    FrFonts->SetFont(name, kind);
    ok = exec() == QDialog::Accepted;
    if (ok) {
      name = FrFonts->FontName().substr(0, maxLength);
      kind = FrFonts->FontKind();
    }
  } else {
    FontNameFromKeys(name, maxLength, kind);
  }
  keyqueue_endcomment(comment);
  return ok;
}

void FontNameFromKeys(std::string& name, size_t maxLength, uint8_t& kind) {
  name.clear();
  while (!keyqueue_empty()) {
    const int32_t key = keyqueue_get();
    if (key == kKeyExit || key == kKeyEnterCode) break;
    if (key > 0 && key < 256 && name.size() < maxLength) name.push_back(static_cast<char>(key));
  }
  const size_t slash = name.find_last_of("\\/:");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  std::string ext;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    ext = name.substr(dot);
    name.erase(dot);
  }
  if (SameTextIgnoringCase(ext, ".ttf"))
    kind = kFontKindTrueType;
  else if (SameTextIgnoringCase(ext, ".shx"))
    kind = kFontKindVector;
  else
    kind = FontKnown(LoadableFontNames(kFontKindTrueType), name) ? kFontKindTrueType : kFontKindVector;
}

bool FontNameDialog(std::string& name, size_t maxLength, uint8_t& kind) {
  TFontNameDlg dlg(QApplication::activeWindow());
  return dlg.Execute(name, maxLength, kind);
}

}  // namespace krvn
