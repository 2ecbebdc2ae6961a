#include "edit2d/search_replace_dialog.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <algorithm>

#include "core/messages.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

using platform::Cp1252ToQString;
using platform::QStringToCp1252;

QString Msg(int32_t n) { return Cp1252ToQString(msg_get(n)); }

int32_t ItemOfKind(int32_t kind) {
  switch (kind) {
    case kReplaceWallStyles: return 0;
    case kReplaceDoorStyles: return 1;
    case kReplaceWindowStyles: return 2;
    case kReplaceMaterials: return 3;
    default: return -1;
  }
}

constexpr int32_t kKindOfItem[] = {kReplaceWallStyles, kReplaceDoorStyles, kReplaceWindowStyles, kReplaceMaterials};

}  // namespace

TFSearchReplace::TFSearchReplace(ReplaceNamesFn names, QWidget* parent) : QDialog(parent), names_(std::move(names)) {
  setObjectName("FSearchReplace");
  setWindowTitle(Msg(-1623));
  Label1 = new QLabel(Msg(3447), this);
  Label2 = new QLabel(Msg(3448), this);
  Label3 = new QLabel(Msg(3449), this);
  CBType = new QComboBox(this);
  CBFind = new QComboBox(this);
  CBReplace = new QComboBox(this);
  CBType->setObjectName("CBType");
  CBFind->setObjectName("CBFind");
  CBReplace->setObjectName("CBReplace");
  for (int32_t n : {-1617, -1618, -1619, -1626}) CBType->addItem(Msg(n));
  CBFind->setMaxVisibleItems(24);
  CBReplace->setMaxVisibleItems(24);
  BtnOk = new QPushButton(Msg(-1503), this);
  BtnCancel = new QPushButton(Msg(-1504), this);
  BtnOk->setObjectName("BtnOk");
  BtnCancel->setObjectName("BtnCancel");
  BtnOk->setAutoDefault(false);
  BtnCancel->setAutoDefault(false);

  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(CBType, 0, 1);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(CBFind, 1, 1);
  grid->addWidget(Label3, 2, 0);
  grid->addWidget(CBReplace, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  buttons->addStretch();
  grid->addLayout(buttons, 3, 0, 1, 2);

  connect(CBType, &QComboBox::currentIndexChanged, this, [this] { CBTypeChange(); });
  connect(CBFind, &QComboBox::currentIndexChanged, this, [this] { CBFindReplaceChange(); });
  connect(CBReplace, &QComboBox::currentIndexChanged, this, [this] { CBFindReplaceChange(); });
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  RestoreDialogPlacement(this, dpi_, "fTalvex", 0, false);
}

TFSearchReplace::~TFSearchReplace() = default;

void TFSearchReplace::SelectItem(QComboBox* box, const std::string& text) {
  const int i = box->findText(Cp1252ToQString(text), Qt::MatchFixedString);
  box->setCurrentIndex(i < 0 ? 0 : i);
}

bool TFSearchReplace::CanApply() const {
  return CBReplace->currentIndex() > 0 && CBReplace->currentIndex() != CBFind->currentIndex();
}

void TFSearchReplace::CBTypeChange() {
  const int item = CBType->currentIndex();
  std::vector<std::string> list = item >= 0 && item <= 3 && names_ ? names_(item) : std::vector<std::string>{};
  if (item <= 2) std::sort(list.begin(), list.end());
  QStringList items{Msg(kMsgReplaceAny)};
  for (const std::string& s : list) items << Cp1252ToQString(s);
  for (QComboBox* box : {CBFind, CBReplace}) {
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(0);
  }
  CBFindReplaceChange();
}

void TFSearchReplace::CBFindReplaceChange() { BtnOk->setEnabled(CanApply()); }

bool TFSearchReplace::Execute(int32_t& kind, std::string& find, std::string& replace) {
  const int item = ItemOfKind(kind);
  {
    const QSignalBlocker block(CBType);
    CBType->setCurrentIndex(item < 0 ? 0 : item);
  }
  CBType->setEnabled(item < 0);
  if (item < 0) kind = kReplaceWallStyles;
  CBTypeChange();
  {
    const QSignalBlocker a(CBFind), b(CBReplace);
    SelectItem(CBFind, find);
    SelectItem(CBReplace, replace);
  }
  CBFindReplaceChange();
  const bool validBefore = CBReplace->currentIndex() > 0;
  if (exec() != QDialog::Accepted) return validBefore;
  kind = kKindOfItem[std::clamp(CBType->currentIndex(), 0, 3)];
  find = QStringToCp1252(CBFind->currentText());
  replace = QStringToCp1252(CBReplace->currentText());
  return true;
}

void TFSearchReplace::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter confirms only what OK would.
    if (BtnOk->isEnabled()) accept();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    reject();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFSearchReplace::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton && BtnOk->isEnabled()) {
    accept();
    return;
  }
  if (event->button() == Qt::RightButton) {
    reject();
    return;
  }
  QDialog::mouseReleaseEvent(event);
}

void TFSearchReplace::closeEvent(QCloseEvent* event) {
  SaveFormPlacement(this, dpi_);
  QDialog::closeEvent(event);
}

}  // namespace krvn
