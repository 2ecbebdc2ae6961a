#include "shell/symbol_browser_folders_dialog.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "core/messages.h"
#include "core/settings.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

QString Text(int32_t n, const char* fallback) {
  const std::string t = msg_get(n);
  return t.empty() ? QString::fromLatin1(fallback) : platform::Cp1252ToQString(t);
}

}  // namespace

TManageRecentFavs::TManageRecentFavs(const FolderListKeys& keys, QWidget* parent) : QDialog(parent), keys_(keys) {
  setObjectName(QStringLiteral("ManageRecentFavs"));
  setWindowTitle(Text(keys.captionMsg, "Folders"));
  auto* column = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("LB1"));
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  column->addWidget(list_, 1);
  auto* row = new QHBoxLayout;
  ok_ = new QPushButton(Text(6518, "OK"), this);
  ok_->setObjectName(QStringLiteral("BtnOk"));
  cancel_ = new QPushButton(Text(6519, "Cancel"), this);
  cancel_->setObjectName(QStringLiteral("BtnCancel"));
  apply_ = new QPushButton(Text(6520, "Apply"), this);
  apply_->setObjectName(QStringLiteral("BtnApply"));
  for (QPushButton* b : {ok_, cancel_, apply_}) {
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  column->addLayout(row);
  connect(ok_, &QPushButton::clicked, this, [this] {
    Apply();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });

  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenu"));
  sortedItem_ = popup_->addAction(Text(6579, "Sorted"));
  sortedItem_->setObjectName(QStringLiteral("pSorted"));
  sortedItem_->setCheckable(true);
  popup_->addSeparator();
  deleteItem_ = popup_->addAction(Text(6580, "Delete"));
  deleteItem_->setObjectName(QStringLiteral("pDelete"));
  popup_->addSeparator();
  QAction* setMax = popup_->addAction(Text(6581, "Maximum..."));
  setMax->setObjectName(QStringLiteral("pSetMax"));
  connect(sortedItem_, &QAction::triggered, this, [this] { SetSorted(!sorted_); });
  connect(deleteItem_, &QAction::triggered, this, [this] { DeleteSelected(); });
  connect(setMax, &QAction::triggered, this, [this] { AskMax(); });
  connect(list_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    deleteItem_->setVisible(!list_->selectedItems().isEmpty());
    popup_->popup(list_->viewport()->mapToGlobal(at));
  });

  max_ = std::clamp(Read_Ini_Integer(keys.section, keys.maxKey, 4), 1, kFolderListMaxLimit);
  FolderList entries(keys);
  entries.Load();
  for (const std::string& e : entries.entries) {
    const QString item = platform::Cp1252ToQString(e);
    if (list_->findItems(item, Qt::MatchExactly).isEmpty()) list_->addItem(item);
  }
  SetSorted(Read_Ini_Bool(keys.section, keys.sortKey, false));
  // Keys and clicks are the dialog's own: Enter and Escape anywhere in it,
  // middle and right clicks outside the list.
  installEventFilter(this);
  list_->installEventFilter(this);
  for (QPushButton* b : {ok_, cancel_, apply_}) b->installEventFilter(this);
}

std::vector<std::string> TManageRecentFavs::Items() const {
  std::vector<std::string> out;
  for (int i = 0; i < list_->count(); ++i) out.push_back(platform::QStringToCp1252(list_->item(i)->text()));
  return out;
}

void TManageRecentFavs::SetSorted(bool on) {
  sorted_ = on;
  sortedItem_->setChecked(on);
  list_->setSortingEnabled(on);
  if (on) list_->sortItems();
  // Reordering by hand means nothing while the list sorts itself.
  list_->setDragDropMode(on ? QAbstractItemView::NoDragDrop : QAbstractItemView::InternalMove);
}

void TManageRecentFavs::DeleteSelected() { qDeleteAll(list_->selectedItems()); }

void TManageRecentFavs::SetMaxEntries(int32_t max) {
  max_ = std::clamp(max, 1, kFolderListMaxLimit);
  while (list_->count() > max_) delete list_->takeItem(list_->count() - 1);
}

void TManageRecentFavs::AskMax() {
  for (;;) {
    bool ok = false;
    const QString text = QInputDialog::getText(this, Text(6582, "Maximum"), Text(6583, "Most folders kept:"),
                                               QLineEdit::Normal, QString::number(max_), &ok);
    if (!ok) return;
    int32_t value = 0;
    const int32_t refused = ParseFolderListMax(platform::QStringToCp1252(text), value);
    if (refused == 0) {
      SetMaxEntries(value);
      return;
    }
    QMessageBox::critical(this, windowTitle(), Text(refused, "Invalid maximum"));
  }
}

void TManageRecentFavs::Apply() { ApplyFolderList(keys_, Items(), max_, sorted_); }

bool TManageRecentFavs::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      // Enter is the OK button: what the user changed is written first,
      // not dropped.
      Apply();
      accept();
      return true;
    }
    if (k->key() == Qt::Key_Escape) {
      reject();
      return true;
    }
    if (k->key() == Qt::Key_Delete && watched == list_) {
      DeleteSelected();
      return true;
    }
  }
  if (event->type() == QEvent::MouseButtonRelease && watched != list_ && watched != list_->viewport()) {
    auto* m = static_cast<QMouseEvent*>(event);
    if (m->button() == Qt::MiddleButton) {
      Apply();
      accept();
      return true;
    }
    if (m->button() == Qt::RightButton) {
      reject();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void ShowFolderListManager(const FolderListKeys& keys, QWidget* parent) {
  TManageRecentFavs dialog(keys, parent);
  dialog.exec();
}

}  // namespace krvn
