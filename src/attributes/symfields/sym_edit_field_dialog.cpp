#include "attributes/symfields/sym_edit_field_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "core/messages.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

QString QSymEditFieldDialog(const std::string& s) { return platform::Cp1252ToQString(s); }
std::string SSymEditFieldDialog(const QString& s) { return platform::QStringToCp1252(s); }

// Rows sort by their texts without case.
class FieldItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override {
    const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
    return text(c).compare(other.text(c), Qt::CaseInsensitive) < 0;
  }
};

constexpr int kTypeRole = Qt::UserRole;

}  // namespace

TFSymEditField::TFSymEditField(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QSymEditFieldDialog(msg_get(kMsgFieldsCaption)));
  setSizeGripEnabled(true);
  LblItemName = new QLabel(this);
  ESymDesc = new QLineEdit(this);
  ESymDesc->setMaxLength(static_cast<int>(kFieldTextWidth));
  LVEFields = new QTreeWidget(this);
  LVEFields->setColumnCount(3);
  LVEFields->setHeaderLabels({QSymEditFieldDialog(msg_get(kMsgColName)), QSymEditFieldDialog(msg_get(kMsgColType)), QSymEditFieldDialog(msg_get(kMsgColValue))});
  LVEFields->setRootIsDecorated(false);
  LVEFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LVEFields->header()->setSectionsClickable(true);
  connect(LVEFields->header(), &QHeaderView::sectionClicked, this, &TFSymEditField::SortBy);
  connect(LVEFields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
    BeginEdit(LVEFields->indexOfTopLevelItem(item), column);
  });
  EBox = new QLineEdit(LVEFields->viewport());
  EBox->hide();
  EBox->installEventFilter(this);
  CBox = new QComboBox(LVEFields->viewport());
  CBox->addItems({QSymEditFieldDialog(FieldTypeName(0)), QSymEditFieldDialog(FieldTypeName(1)), QSymEditFieldDialog(FieldTypeName(2))});
  CBox->hide();
  CBox->installEventFilter(this);
  connect(CBox, &QComboBox::activated, this, [this](int index) { ChooseType(index); });

  BtnNew = new QPushButton(QSymEditFieldDialog(msg_get(kMsgBtnNew)), this);
  BtnDelete = new QPushButton(QSymEditFieldDialog(msg_get(kMsgBtnDelete)), this);
  BtnOk = new QPushButton(QSymEditFieldDialog(msg_get(4260)), this);
  BtnCancel = new QPushButton(QSymEditFieldDialog(msg_get(4261)), this);
  connect(BtnNew, &QPushButton::clicked, this, &TFSymEditField::NewRow);
  connect(BtnDelete, &QPushButton::clicked, this, &TFSymEditField::DeleteRow);
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // The item name and description above the table, the buttons below it.
  Panel3 = new QWidget(this);
  Panel3->setObjectName("Panel3");
  auto* top = new QHBoxLayout(Panel3);
  top->setContentsMargins(0, 0, 0, 0);
  LblItemName->setParent(Panel3);
  ESymDesc->setParent(Panel3);
  top->addWidget(LblItemName);
  top->addWidget(ESymDesc, 1);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto* buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addWidget(BtnNew);
  buttons->addWidget(BtnDelete);
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel3);
  layout->addWidget(LVEFields, 1);
  layout->addWidget(Panel1);
  resize(480, 360);
}

void TFSymEditField::AddRow(const SymField& f) {
  auto* item = new FieldItem(LVEFields);
  item->setText(0, QSymEditFieldDialog(f.name));
  item->setText(1, QSymEditFieldDialog(FieldTypeName(f.type)));
  item->setData(1, kTypeRole, f.type);
  item->setText(2, QSymEditFieldDialog(f.value));
}

void TFSymEditField::Fill(const SymRec& sym) {
  setWindowTitle(QSymEditFieldDialog(SymName(sym)));
  LVEFields->clear();
  const SymFields f = ReadSymbolFields(sym);
  key_ = f.key;
  LblItemName->setText(QSymEditFieldDialog(key_));
  ESymDesc->setText(QSymEditFieldDialog(f.description));
  for (const SymField& r : f.rows) AddRow(r);
  ESymDesc->setFocus();
}

bool TFSymEditField::Execute(SymRec& sym, const SymEditFieldRunner& runner) {
  Fill(sym);
  const bool ok = runner ? runner(*this) : exec() == QDialog::Accepted;
  if (!ok) return false;
  if (!EBox->isHidden() || !CBox->isHidden()) CommitEdit();
  WriteSymbolFields(sym, Fields());
  return true;
}

SymFields TFSymEditField::Fields() const {
  SymFields f;
  f.key = key_;
  f.description = SSymEditFieldDialog(ESymDesc->text());
  for (int i = 0; i < LVEFields->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = LVEFields->topLevelItem(i);
    f.rows.push_back({SSymEditFieldDialog(item->text(0)), RowType(i), SSymEditFieldDialog(item->text(2))});
  }
  return f;
}

int TFSymEditField::RowType(int row) const {
  const QTreeWidgetItem* item = LVEFields->topLevelItem(row);
  return item ? item->data(1, kTypeRole).toInt() : 2;
}

bool TFSymEditField::NameTaken(const std::string& name, int exceptRow) const {
  const QString q = QSymEditFieldDialog(name);
  if (q.compare(QSymEditFieldDialog(key_), Qt::CaseInsensitive) == 0) return true;
  for (int i = 0; i < LVEFields->topLevelItemCount(); ++i)
    if (i != exceptRow && LVEFields->topLevelItem(i)->text(0).compare(q, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void TFSymEditField::BeginEdit(int row, int column) {
  QTreeWidgetItem* item = LVEFields->topLevelItem(row);
  if (!item || column < 0 || column > 2) return;
  editRow_ = row;
  editColumn_ = column;
  QRect cell = LVEFields->visualItemRect(item);
  cell.setLeft(LVEFields->header()->sectionPosition(column));
  cell.setWidth(LVEFields->header()->sectionSize(column));
  cell.setHeight(cell.height() + 1);
  if (column == 1) {
    CBox->setCurrentIndex(RowType(row));
    CBox->setGeometry(cell);
    CBox->show();
    CBox->setFocus();
    return;
  }
  EBox->setMaxLength(static_cast<int>(column == 0 ? kFieldNameWidth : FieldValueWidth(RowType(row))));
  EBox->setText(item->text(column));
  EBox->setGeometry(cell);
  EBox->show();
  EBox->setFocus();
}

bool TFSymEditField::CommitEdit() {
  QTreeWidgetItem* item = LVEFields->topLevelItem(editRow_);
  if (!CBox->isHidden()) {
    ChooseType(CBox->currentIndex());
    return true;
  }
  if (EBox->isHidden() || !item) return true;
  const std::string text = SSymEditFieldDialog(EBox->text());
  if (editColumn_ == 0) {
    if (item->text(0).compare(QSymEditFieldDialog(text), Qt::CaseInsensitive) != 0) {
      if (text.empty() || NameTaken(text, editRow_)) {
        EBox->setFocus();
        return false;
      }
      item->setText(0, QSymEditFieldDialog(text));
    }
  } else if (editColumn_ == 2) {
    item->setText(2, QSymEditFieldDialog(FieldValueStored(RowType(editRow_), text)));
  }
  EBox->hide();
  LVEFields->setFocus();
  return true;
}

void TFSymEditField::CancelEdit() {
  EBox->hide();
  CBox->hide();
  LVEFields->setFocus();
}

void TFSymEditField::ChooseType(int type) {
  QTreeWidgetItem* item = LVEFields->topLevelItem(editRow_);
  CBox->hide();
  if (!item || type < 0 || type > 2) return;
  if (type != RowType(editRow_)) {
    item->setData(1, kTypeRole, type);
    item->setText(1, QSymEditFieldDialog(FieldTypeName(type)));
    item->setText(2, type == 2 ? QString() : QStringLiteral("0"));
  }
  LVEFields->setFocus();
}

void TFSymEditField::NewRow() {
  const std::string base = msg_get(kMsgNewFieldName);
  std::string name;
  for (int n = 1; n < 1000; ++n) {
    char digits[12];  // room for any int, which the compiler cannot rule out
    std::snprintf(digits, sizeof digits, "%.3d", n);
    name = base + digits;
    if (!NameTaken(name, -1)) break;
  }
  AddRow({name, 2, std::string()});
  QTreeWidgetItem* item = LVEFields->topLevelItem(LVEFields->topLevelItemCount() - 1);
  LVEFields->setFocus();
  LVEFields->setCurrentItem(item);
}

void TFSymEditField::DeleteRow() {
  QTreeWidgetItem* item = LVEFields->currentItem();
  if (item) delete item;
  LVEFields->setFocus();
}

void TFSymEditField::SortBy(int column) {
  descending_ = column == sortColumn_ ? !descending_ : false;
  sortColumn_ = column;
  LVEFields->sortItems(column, descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool TFSymEditField::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // Leaving an open editor confirms it.
    if ((watched == EBox && !EBox->isHidden()) || (watched == CBox && !CBox->isHidden() && !CBox->view()->isVisible()))
      CommitEdit();
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == CBox) {
    if (key->key() == Qt::Key_Escape) {
      CancelEdit();
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      ChooseType(CBox->currentIndex());
      return true;
    }
    return false;
  }
  if (watched != EBox) return false;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
      CommitEdit();
      return true;
    case Qt::Key_Escape:
      CancelEdit();
      return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
      return false;
    default:
      break;
  }
  const int type = RowType(editRow_);
  if (editColumn_ != 2 || type == 2 || key->text().isEmpty()) return false;
  // Numbers take digits, a leading minus and, for reals, a decimal point.
  QString after = EBox->text();
  const int at = EBox->hasSelectedText() ? EBox->selectionStart() : EBox->cursorPosition();
  if (EBox->hasSelectedText()) after.remove(at, EBox->selectedText().size());
  after.insert(at, key->text());
  return !FieldValueAccepts(type, SSymEditFieldDialog(after));
}

void TFSymEditField::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    BtnOk->click();
    return;
  }
  if (event->key() == Qt::Key_Escape && !ESymDesc->hasFocus()) {
    BtnCancel->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace krvn
