#include "shell/toolbar_dialogs.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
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
#include "dialogs/config/config_dialog.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"
#include "controls/form_dpi_scaling.h"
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
  dpi_ = std::make_unique<FormDpi>();
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 0, false);
  DialogCreateHook(this, *dpi_, "fTalvex");
  CLBox = new QListWidget(this);
  CLBox->setObjectName(QStringLiteral("CLBox"));
  layout->addWidget(CLBox, 1);
  windows_ = toolbars_.Windows();
  for (QWidget* w : windows_) {
    QString text = w->windowTitle();
    if (w->objectName() == QLatin1String("TBSwothludfb")) text += M(6259);
    if (w->objectName() == QLatin1String("TBSwothlud")) text += M(6260);
    auto* item = new QListWidgetItem(text, CLBox);
    item->setData(Qt::UserRole, w->objectName());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(w->isHidden() ? Qt::Unchecked : Qt::Checked);
  }
  QObject::connect(CLBox, &QListWidget::itemDoubleClicked, this, [this] { CLBoxDblClick(); });
  auto* classic = new QGroupBox(M(4556), this);
  classic->setObjectName(QStringLiteral("GBClassic"));
  auto* cl = new QVBoxLayout(classic);
  ChkNavigation = new QCheckBox(M(4557), classic);
  ChkNavigation->setObjectName(QStringLiteral("ChkNavigation"));
  ChkProjection = new QCheckBox(M(4558), classic);
  ChkProjection->setObjectName(QStringLiteral("ChkProjection"));
  ChkStatus = new QCheckBox(M(4559), classic);
  ChkStatus->setObjectName(QStringLiteral("ChkStatus"));
  ChkNavigation->setChecked(Read_Ini_Bool("Classic Interface", "Navigation", false));
  ChkProjection->setChecked(Read_Ini_Bool("Classic Interface", "Projection", false));
  ChkStatus->setChecked(Read_Ini_Bool("Classic Interface", "Status", false));
  for (QCheckBox* c : {ChkNavigation, ChkProjection, ChkStatus}) cl->addWidget(c);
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

void TFToolbarOnOff::CLBoxDblClick() {
  if (QListWidgetItem* item = CLBox->currentItem())
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TFToolbarOnOff::AfterConstruction() { FormDpiAfterConstruction(this, *dpi_, MainWindow(), true); }

void TFToolbarOnOff::FormDpiChanged() { krvn::FormDpiChanged(this, DpiOfWindow(this), *dpi_); }

void TFToolbarOnOff::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  AfterConstruction();
  FormDpiFollowScreen(this, *dpi_);
}

void TFToolbarOnOff::done(int result) {
  SaveFormPlacement(this, *dpi_);
  QDialog::done(result);
}

void TFToolbarOnOff::BtnApplyClick() {
  for (int i = 0; i < CLBox->count() && i < static_cast<int>(windows_.size()); ++i)
    windows_[static_cast<size_t>(i)]->setVisible(CLBox->item(i)->checkState() == Qt::Checked);
  const bool changed = ChkNavigation->isChecked() != Read_Ini_Bool("Classic Interface", "Navigation", false) ||
                       ChkProjection->isChecked() != Read_Ini_Bool("Classic Interface", "Projection", false) ||
                       ChkStatus->isChecked() != Read_Ini_Bool("Classic Interface", "Status", false);
  if (!changed) return;
  Write_Ini_Bool("Classic Interface", "Navigation", ChkNavigation->isChecked());
  Write_Ini_Bool("Classic Interface", "Projection", ChkProjection->isChecked());
  Write_Ini_Bool("Classic Interface", "Status", ChkStatus->isChecked());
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

bool ContextToolbarConfigure() {
  TfConfigureCST dialog(MainWindow());
  return dialog.EditContexts(ContextList()) && ContextListSave();
}

void context_toolbar_configure() {
  ContextToolbarConfigure();
  context_toolbar_refresh();
}

MenuHandler ToolbarCommandHandler(TfTalvex* owner, const std::string& name) {
  if (name == "mManageToolbars") return [owner](QAction*) { ToolbarVisibilityDialog(owner); };
  if (name == "mLockToolbarsToggle")
    return [](QAction*) {
      const int32_t locked = Read_Ini_Integer("Toolbars", "Locked", 0);
      Write_Ini_Integer("Toolbars", "Locked", LockValueAfter(locked, locked <= 0));
      if (TMainToolbars* t = MainToolbars()) t->dock_drag_set();
    };
  // Options opens the configuration dialog on the page last shown; the tool
  // box's item opens it on its Toolbox page.
  if (name == "mPrefOptions" || name == "mStartupPrefOptions") return [](QAction*) { ShowConfigDialog(); };
  if (name == "mToolBoxConfigure") return [](QAction*) { ShowConfigDialog(kTabToolbox); };
  return nullptr;
}

}  // namespace krvn
