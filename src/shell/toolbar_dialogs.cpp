#include "shell/toolbar_dialogs.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "core/messages.h"
#include "core/settings.h"
#include "platform/qt_text.h"
#include "shell/function_key_column.h"
#include "shell/main_window.h"
#include "shell/toolbar_builtin.h"
#include "shell/toolbar_file.h"
#include "shell/toolbar_user.h"
#include "shell/toolbars.h"

namespace krvn {

using platform::Cp1252ToQString;
using platform::QStringToCp1252;

namespace {

QString M(int32_t n) { return Cp1252ToQString(msg_get(n)); }

// Return and a middle-button release confirm, Escape and a right-button
// release cancel, anywhere in the program while the dialog shows.
bool ConfirmOrCancel(QDialog& dialog, QEvent* event, const std::function<void()>& ok) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ok();
      return true;
    }
    if (key == Qt::Key_Escape) {
      dialog.reject();
      return true;
    }
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    const Qt::MouseButton b = static_cast<QMouseEvent*>(event)->button();
    if (b == Qt::MiddleButton) {
      ok();
      return true;
    }
    if (b == Qt::RightButton) {
      dialog.reject();
      return true;
    }
  }
  return false;
}

}  // namespace

// ---- visibility dialog ----

TFToolbarOnOff::TFToolbarOnOff(QWidget* parent, TMainToolbars& toolbars) : QDialog(parent), toolbars_(toolbars) {
  setObjectName(QStringLiteral("FToolbarOnOff"));
  setWindowTitle(M(4249));
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("CLBox"));
  layout->addWidget(list_, 1);
  windows_ = toolbars_.Windows();
  for (QWidget* w : windows_) {
    QString text = w->windowTitle();
    if (w->objectName() == QLatin1String("TBSwothludfb")) text += M(6259);
    if (w->objectName() == QLatin1String("TBSwothlud")) text += M(6260);
    auto* item = new QListWidgetItem(text, list_);
    item->setData(Qt::UserRole, w->objectName());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(w->isHidden() ? Qt::Unchecked : Qt::Checked);
  }
  QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) {
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  });
  auto* classic = new QGroupBox(M(4556), this);
  classic->setObjectName(QStringLiteral("GBClassic"));
  auto* cl = new QVBoxLayout(classic);
  navigation_ = new QCheckBox(M(4557), classic);
  projection_ = new QCheckBox(M(4558), classic);
  status_ = new QCheckBox(M(4559), classic);
  navigation_->setChecked(Read_Ini_Bool("Classic Interface", "Navigation", false));
  projection_->setChecked(Read_Ini_Bool("Classic Interface", "Projection", false));
  status_->setChecked(Read_Ini_Bool("Classic Interface", "Status", false));
  for (QCheckBox* c : {navigation_, projection_, status_}) cl->addWidget(c);
  layout->addWidget(classic);
  auto* configure = new QPushButton(M(4259), this);
  configure->setObjectName(QStringLiteral("BtnConfigure"));
  layout->addWidget(configure);
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(M(4246), this);
  ok->setObjectName(QStringLiteral("BtnOk"));
  auto* cancel = new QPushButton(M(4247), this);
  cancel->setObjectName(QStringLiteral("BtnCancel"));
  auto* apply = new QPushButton(M(4248), this);
  apply->setObjectName(QStringLiteral("BtnApply"));
  for (QPushButton* b : {ok, cancel, apply}) row->addWidget(b);
  layout->addLayout(row);
  QObject::connect(ok, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  QObject::connect(apply, &QPushButton::clicked, this, [this] { BtnApplyClick(); });
  QObject::connect(configure, &QPushButton::clicked, this, [this] { BtnConfigureClick(); });
  qApp->installEventFilter(this);
}

TFToolbarOnOff::~TFToolbarOnOff() { qApp->removeEventFilter(this); }

bool TFToolbarOnOff::eventFilter(QObject* watched, QEvent* event) {
  if (isVisible() && ConfirmOrCancel(*this, event, [this] { BtnOkClick(); })) return true;
  return QDialog::eventFilter(watched, event);
}

void TFToolbarOnOff::BtnApplyClick() {
  for (int i = 0; i < list_->count() && i < static_cast<int>(windows_.size()); ++i)
    windows_[static_cast<size_t>(i)]->setVisible(list_->item(i)->checkState() == Qt::Checked);
  const bool changed = navigation_->isChecked() != Read_Ini_Bool("Classic Interface", "Navigation", false) ||
                       projection_->isChecked() != Read_Ini_Bool("Classic Interface", "Projection", false) ||
                       status_->isChecked() != Read_Ini_Bool("Classic Interface", "Status", false);
  if (!changed) return;
  Write_Ini_Bool("Classic Interface", "Navigation", navigation_->isChecked());
  Write_Ini_Bool("Classic Interface", "Projection", projection_->isChecked());
  Write_Ini_Bool("Classic Interface", "Status", status_->isChecked());
  if (TfTalvex* main = MainWindow(); main && main->FunctionKeys()) main->FunctionKeys()->fkey_column_build();
}

void TFToolbarOnOff::BtnOkClick() {
  BtnApplyClick();
  accept();
}

void TFToolbarOnOff::BtnConfigureClick() {
  // The configuration dialog confirms and cancels with the same keys.
  qApp->removeEventFilter(this);
  context_toolbar_configure();
  qApp->installEventFilter(this);
}

void ToolbarVisibilityDialog(QWidget* parent) {
  if (TMainToolbars* t = MainToolbars()) {
    TFToolbarOnOff dialog(parent, *t);
    dialog.exec();
  }
}

// ---- context configuration ----

TfConfigureCST::TfConfigureCST(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fConfigureCST"));
  setWindowTitle(M(4262));
  auto* layout = new QVBoxLayout(this);
  table_ = new QTableWidget(0, 2, this);
  table_->setObjectName(QStringLiteral("ToolbarEditor"));
  table_->setHorizontalHeaderLabels({M(-1747), M(-1748)});
  table_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(table_, 1);
  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(M(4260), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("BtnOk"));
  buttons->addButton(M(4261), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("BtnCancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  files_ = ListKeyFiles("");
  resize(480, 400);
  qApp->installEventFilter(this);
}

bool TfConfigureCST::eventFilter(QObject* watched, QEvent* event) {
  if (isVisible() && ConfirmOrCancel(*this, event, [this] { accept(); })) return true;
  return QDialog::eventFilter(watched, event);
}

void TfConfigureCST::Fill(const std::vector<std::string>& lines) {
  table_->setRowCount(0);
  indices_.clear();
  for (const auto& [entry, index] : CstSortedEntries(lines)) {
    const size_t eq = entry.find('=');
    const int row = table_->rowCount();
    table_->insertRow(row);
    auto* name = new QTableWidgetItem(Cp1252ToQString(entry.substr(0, eq)));
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    table_->setItem(row, 0, name);
    auto* file = new QComboBox(table_);
    file->setEditable(true);
    for (const std::string& f : files_) file->addItem(Cp1252ToQString(f));
    file->setCurrentText(Cp1252ToQString(eq == std::string::npos ? std::string() : entry.substr(eq + 1)));
    table_->setCellWidget(row, 1, file);
    indices_.push_back(index);
  }
}

void TfConfigureCST::Store(std::vector<std::string>& lines) const {
  for (int row = 0; row < table_->rowCount(); ++row) {
    const size_t index = static_cast<size_t>(indices_[static_cast<size_t>(row)]);
    if (index >= lines.size()) continue;
    const auto* file = static_cast<QComboBox*>(table_->cellWidget(row, 1));
    const std::string entry = QStringToCp1252(table_->item(row, 0)->text()) + "=" +
                              QStringToCp1252(file->currentText().trimmed());
    lines[index] = CstLine(static_cast<int32_t>(index), entry);
  }
}

bool TfConfigureCST::EditContexts(std::vector<std::string>& lines) {
  Fill(lines);
  if (exec() != QDialog::Accepted) return false;
  Store(lines);
  return true;
}

void context_toolbar_configure() {
  TfConfigureCST dialog(MainWindow());
  if (dialog.EditContexts(ContextList())) ContextListSave();
  context_toolbar_refresh();
}

// ---- the Toolbars page ----

namespace {

struct StdRow {
  const char* key;
  int32_t caption;
};
constexpr StdRow kStdRows[16] = {
    {"STD_NewFile", 6208},  {"STD_OpenFile", 6209},        {"STD_Save", 6210},       {"STD_Print", 6211},
    {"STD_SpellCheck", 6212}, {"STD_ClipboardSelect", 6213}, {"STD_Cut", 6214},        {"STD_Copy", 6215},
    {"STD_Paste", 6216},    {"STD_Undo", 6217},            {"STD_Redo", 6218},       {"STD_InsertXREF", 6219},
    {"STD_InsertBMP", 6220}, {"STD_Hyperlink", 6221},      {"STD_Order", 6222},      {"STD_Help", 6223},
};
constexpr const char* kKeyFileKeys[4] = {"KeyFileName", "KeyFileName2", "KeyFileName3", "KeyFileName4"};
constexpr const char* kKeyFileDefaults[4] = {"Draw", "Edit", "Model", "Notate"};
constexpr const char* kIconBars[4] = {"TBIconA", "TBIconB", "TBIconC", "TBIconD"};

int IconSizeIndex(int size) { return size == 24 ? 1 : size == 32 ? 2 : size == 48 ? 3 : 0; }

}  // namespace

TToolbarsPage::TToolbarsPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TabSheet9"));
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* bars = new QGroupBox(M(2652), this);
  auto* barsForm = new QFormLayout(bars);
  const int32_t labels[4] = {4354, 4355, 6283, 6284};
  const std::vector<std::string> files = ListKeyFiles("");
  for (int i = 0; i < 4; ++i) {
    auto* row = new QHBoxLayout;
    visible_[i] = new QCheckBox(M(3949), bars);
    keyFiles_[i] = new QComboBox(bars);
    keyFiles_[i]->setEditable(true);
    for (const std::string& f : files) keyFiles_[i]->addItem(Cp1252ToQString(f));
    row->addWidget(keyFiles_[i], 1);
    row->addWidget(visible_[i]);
    barsForm->addRow(M(labels[i]), row);
  }
  left->addWidget(bars);
  auto* settings = new QGroupBox(M(6445), this);
  auto* sf = new QFormLayout(settings);
  iconSize_ = new QComboBox(settings);
  iconSize_->setObjectName(QStringLiteral("RGIconSize"));
  iconSize_->addItems({QStringLiteral("16"), QStringLiteral("24"), QStringLiteral("32"), QStringLiteral("48")});
  sf->addRow(M(4353), iconSize_);
  extIcons_ = new QCheckBox(M(6205), settings);
  stretched_ = new QCheckBox(M(6289), settings);
  closeButton_ = new QCheckBox(M(6290), settings);
  lock_ = new QCheckBox(M(6291), settings);
  noHintBar_ = new QCheckBox(M(6292), settings);
  hideInactive_ = new QCheckBox(M(3989), settings);
  resizable_ = new QCheckBox(M(6293), settings);
  for (QCheckBox* c : {extIcons_, stretched_, closeButton_, lock_, noHintBar_, hideInactive_, resizable_})
    sf->addRow(c);
  dropWidth_ = new QSpinBox(settings);
  dropWidth_->setRange(8, 200);
  sf->addRow(M(6186), dropWidth_);
  left->addWidget(settings);
  layout->addLayout(left, 1);
  auto* icons = new QGroupBox(M(6226), this);
  auto* il = new QVBoxLayout(icons);
  for (const StdRow& r : kStdRows) {
    auto* c = new QCheckBox(M(r.caption), icons);
    c->setObjectName(QString::fromLatin1(r.key));
    c->setIcon(QIcon(QPixmap::fromImage(img_png_load(r.key, ToolbarFolder(), false, ExternalIconsFirst()))));
    il->addWidget(c);
    standard_.push_back(c);
  }
  layout->addWidget(icons);
  LoadToolbarsPage();
}

void TToolbarsPage::LoadToolbarsPage() {
  TMainToolbars* t = MainToolbars();
  for (int i = 0; i < 4; ++i) {
    QToolBar* bar = t ? t->Bar(kIconBars[i]) : nullptr;
    visible_[i]->setChecked(bar && !bar->isHidden());
    TUserDefinedToolbar* tb = t ? t->Icon(i) : nullptr;
    keyFiles_[i]->setCurrentText(Cp1252ToQString(tb ? tb->FileBaseName() : kKeyFileDefaults[i]));
  }
  iconSize_->setCurrentIndex(IconSizeIndex(icon_size_get()));
  extIcons_->setChecked(Read_Ini_Bool("KeyFile", "Use External Icons", false));
  stretched_->setChecked(Read_Ini_Bool("Toolbars", "Stretched", true));
  closeButton_->setChecked(Read_Ini_Bool("Toolbars", "DockedCloseButton", true));
  openingLock_ = Read_Ini_Integer("Toolbars", "Locked", 0) > 0;
  lock_->setChecked(openingLock_);
  noHintBar_->setChecked(Read_Ini_Bool("Toolbars", "Suppress Macro Hint Toolbar", false));
  hideInactive_->setChecked(Read_Ini_Bool("Toolbars", "HideWhenInactive", true));
  resizable_->setChecked(Read_Ini_Bool("Toolbars", "Resizable", false));
  dropWidth_->setValue(Read_Ini_Integer("StatusArea", "DropDownWidth", 24));
  for (size_t i = 0; i < standard_.size(); ++i)
    standard_[i]->setChecked(Read_Ini_Bool("Standard Toolbar", kStdRows[i].key, true));
}

bool TToolbarsPage::StandardToolbarChanged() const {
  for (size_t i = 0; i < standard_.size(); ++i)
    if (standard_[i]->isChecked() != Read_Ini_Bool("Standard Toolbar", kStdRows[i].key, true)) return true;
  return false;
}

void TToolbarsPage::StoreToolbarsPage(bool reset) {
  if (reset) {
    for (int i = 0; i < 4; ++i) {
      keyFiles_[i]->setCurrentText(QString::fromLatin1(kKeyFileDefaults[i]));
      visible_[i]->setChecked(i < 2);
    }
    iconSize_->setCurrentIndex(0);
    extIcons_->setChecked(false);
    stretched_->setChecked(true);
    closeButton_->setChecked(true);
    lock_->setChecked(false);
    noHintBar_->setChecked(false);
    hideInactive_->setChecked(true);
    resizable_->setChecked(false);
    dropWidth_->setValue(24);
    for (QCheckBox* c : standard_) c->setChecked(true);
    return;
  }
  TMainToolbars* t = MainToolbars();
  for (int i = 0; i < 4; ++i) {
    const std::string file = QStringToCp1252(keyFiles_[i]->currentText().trimmed());
    if (TUserDefinedToolbar* tb = t ? t->Icon(i) : nullptr) tb->SelectFile(file);
    else Write_Ini_String("KeyFile", kKeyFileKeys[i], file);
    if (QToolBar* bar = t ? t->Bar(kIconBars[i]) : nullptr) bar->setVisible(visible_[i]->isChecked());
  }
  static constexpr int kSizes[4] = {16, 24, 32, 48};
  Write_Ini_Integer("KeyFile", "IconSize", kSizes[std::clamp(iconSize_->currentIndex(), 0, 3)]);
  Write_Ini_Bool("KeyFile", "Use External Icons", extIcons_->isChecked());
  Write_Ini_Bool("Toolbars", "Stretched", stretched_->isChecked());
  Write_Ini_Bool("Toolbars", "DockedCloseButton", closeButton_->isChecked());
  // A bit set of locked docks survives unless the box itself changed.
  if (lock_->isChecked() != openingLock_) Write_Ini_Integer("Toolbars", "Locked", lock_->isChecked() ? 1 : 0);
  Write_Ini_Bool("Toolbars", "Suppress Macro Hint Toolbar", noHintBar_->isChecked());
  Write_Ini_Bool("Toolbars", "HideWhenInactive", hideInactive_->isChecked());
  Write_Ini_Bool("Toolbars", "Resizable", resizable_->isChecked());
  Write_Ini_Integer("StatusArea", "DropDownWidth", dropWidth_->value());
  const bool standardChanged = StandardToolbarChanged();
  for (size_t i = 0; i < standard_.size(); ++i)
    Write_Ini_Bool("Standard Toolbar", kStdRows[i].key, standard_[i]->isChecked());
  if (t) {
    // The standard toolbar's rows in button order, by tag.
    static constexpr int32_t kRowTag[16] = {0, 1, 2, 3, 4, 8, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15};
    if (standardChanged && t->Standard())
      for (size_t i = 0; i < standard_.size(); ++i)
        if (QAction* b = t->Standard()->ButtonOfTag(kRowTag[i])) b->setVisible(standard_[i]->isChecked());
    t->dock_drag_set();
  }
}

void ToolbarsPageDialog(QWidget* parent) {
  QDialog dialog(parent);
  dialog.setWindowTitle(M(2652));
  auto* layout = new QVBoxLayout(&dialog);
  auto* page = new TToolbarsPage(&dialog);
  layout->addWidget(page);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() == QDialog::Accepted) page->StoreToolbarsPage(false);
}

MenuHandler ToolbarCommandHandler(TfTalvex* owner, const std::string& name) {
  if (name == "mManageToolbars") return [owner](QAction*) { ToolbarVisibilityDialog(owner); };
  if (name == "mLockToolbarsToggle")
    return [](QAction*) {
      Write_Ini_Integer("Toolbars", "Locked", Read_Ini_Integer("Toolbars", "Locked", 0) > 0 ? 0 : 1);
      if (TMainToolbars* t = MainToolbars()) t->dock_drag_set();
    };
  if (name == "mPrefOptions") return [owner](QAction*) { ToolbarsPageDialog(owner); };
  return nullptr;
}

}  // namespace krvn
