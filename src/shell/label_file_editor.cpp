#include "shell/label_file_editor.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "commands/function_labels.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "controls/form_dpi.h"
#include "commands/key_input.h"
#include "shell/main_window.h"

namespace krvn {

using platform::Cp1252ToQString;
using platform::QStringToCp1252;

namespace {

// The folder-table entry of the message and label files.
constexpr int32_t kLabelFolder = 71;
// Messages of the editor: a label file that is not there, the column and
// field titles.
constexpr int32_t kMsgLabelFileMissing = 7289;
constexpr int32_t kMsgNumberTitle = 7290;
constexpr int32_t kMsgClassicTitle = 7291;
constexpr int32_t kMsgWideTitle = 7292;
constexpr int32_t kMsgHintTitle = 7293;
constexpr int32_t kMsgMenuTitle = 7294;
constexpr int32_t kMsgMaxCharsTitle = 7295;

constexpr const char* kCaption = "Label File Editor";
constexpr const char* kTrimQuestion = "Are you sure you want to trim the length of fields?";
constexpr const char* kUnsavedQuestion =
    "You made changes to the label file, but did not save the changes. Do you want to save the file now?";
// Texts compare by their first 255 characters, as short strings do.
constexpr size_t kCompareMax = 255;
constexpr int kFieldWidthMax = 255;

LabelEditorItem ItemOf(const LabelListRow& row) {
  LabelEditorItem item;
  item.number = row.number;
  item.classic = row.fields[0];
  item.wide = row.fields[1];
  item.hint = row.fields[2];
  item.menu = row.level;
  return item;
}

std::vector<LabelEditorItem> ItemsOf(const std::vector<LabelListRow>& rows) {
  std::vector<LabelEditorItem> items;
  items.reserve(rows.size());
  for (const LabelListRow& row : rows) items.push_back(ItemOf(row));
  return items;
}

bool Ask(const char* question) {
  return platform::ShowMessageDialog(question, platform::kMtConfirmation, platform::kMbYesNo) == platform::kMrYes;
}

// The columns of the label files are known only when the first file has
// its second line; without them nothing may be written into a line.
bool ColumnsKnown() { return lbl_field_width(0) > 0 && lbl_field_width(1) > 0; }

std::string LabelFilePath(int32_t message) { return GetPathFolder(kLabelFolder, false) + msg_get(message); }

std::unique_ptr<TKVLabelFileEditor>& Editor() {
  static std::unique_ptr<TKVLabelFileEditor> editor;
  return editor;
}

void ResetEditor() { Editor().reset(); }
GlobalResetRegistration g_reset(ResetEditor);

int32_t NumberOf(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toInt() : 0; }

}  // namespace

// ---- the model ----------------------------------------------------------------------------------

void LabelEditorModel::FillAll() {
  all_ = ItemsOf(lbl_list_fill(false));
  if (sortColumn_ >= 0) SortBy(sortColumn_);
}

void LabelEditorModel::FillInUse() { inUse_ = ItemsOf(lbl_list_fill(true)); }

int LabelEditorModel::Find(List list, int32_t number) const {
  const std::vector<LabelEditorItem>& items = Items(list);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].number == number) return static_cast<int>(i);
  return -1;
}

bool LabelEditorModel::Select(List list, int32_t number) {
  if (Find(list, number) < 0) {
    ClearSelection();
    return false;
  }
  selected_ = true;
  number_ = number;
  LoadSelected();
  return true;
}

void LabelEditorModel::ClearSelection() {
  selected_ = false;
  number_ = 0;
  classic.clear();
  wide.clear();
  hint.clear();
  updateEnabled_ = false;
}

void LabelEditorModel::LoadSelected() {
  int i = Find(kAll, number_);
  const LabelEditorItem& item = i >= 0 ? all_[static_cast<size_t>(i)] : inUse_[static_cast<size_t>(Find(kInUse, number_))];
  classic = item.classic;
  wide = item.wide;
  hint = item.hint;
  updateEnabled_ = false;
}

bool LabelEditorModel::Writable() const { return selected_ && ColumnsKnown() && lbl_exists(number_); }

void LabelEditorModel::Update() {
  if (!Writable()) return;
  // A text wider than its field would push the later fields out of their
  // columns and so change other texts of the line: the edits never hold
  // more, and neither does the line.
  classic.resize(std::min(classic.size(), static_cast<size_t>(lbl_field_width(0))));
  wide.resize(std::min(wide.size(), static_cast<size_t>(lbl_field_width(1))));
  lbl_text_set(number_, classic, wide, hint);
  for (std::vector<LabelEditorItem>* list : {&all_, &inUse_})
    for (LabelEditorItem& item : *list)
      if (item.number == number_) {
        item.classic = classic;
        item.wide = wide;
        item.hint = hint;
      }
  updateEnabled_ = false;
  saveEnabled_ = true;
}

bool LabelEditorModel::Save() {
  const bool saved = lbl_files_save(true);
  saveEnabled_ = !saved;
  return saved;
}

bool LabelEditorModel::SetFieldWidth(int k, int32_t width) {
  if ((k != 0 && k != 1) || width < 1 || width > kFieldWidthMax) return false;
  const int32_t old = lbl_field_width(k);
  if (width < old && !Ask(kTrimQuestion)) return false;
  const bool changed = lbl_field_width_set(k, width);
  if (!changed) return false;
  std::string& text = k == 0 ? classic : wide;
  text.resize(std::min(text.size(), static_cast<size_t>(width)));
  FillAll();
  FillInUse();
  updateEnabled_ = true;
  return true;
}

void LabelEditorModel::SortBy(int column) {
  sortColumn_ = column;
  if (column < 0) return;
  std::stable_sort(all_.begin(), all_.end(),
                   [column](const LabelEditorItem& a, const LabelEditorItem& b) { return Less(a, b, column); });
}

bool LabelEditorModel::Less(const LabelEditorItem& a, const LabelEditorItem& b, int column) {
  switch (column) {
    case 0: {
      if ((a.number > 0) != (b.number > 0)) return a.number > 0;
      return std::abs(int64_t{a.number}) < std::abs(int64_t{b.number});
    }
    case 1: return a.classic.substr(0, kCompareMax) < b.classic.substr(0, kCompareMax);
    case 2: return a.wide.substr(0, kCompareMax) < b.wide.substr(0, kCompareMax);
    case 3: return a.hint.substr(0, kCompareMax) < b.hint.substr(0, kCompareMax);
    default: return false;
  }
}

bool LabelEditorModel::CloseQuery() {
  if (!saveEnabled_) return true;
  if (Ask(kUnsavedQuestion)) return Save();
  // Asked once: the answer holds for the rest of the run.
  saveEnabled_ = false;
  return true;
}

// ---- the window ---------------------------------------------------------------------------------

TSupFileEditorForm::TSupFileEditorForm(QWidget* parent) : QWidget(parent, Qt::Window), dpi_(std::make_unique<FormDpi>()) {
  setObjectName(QStringLiteral("SupFileEditorForm"));
  // Closing the main window ends the program even while the editor shows.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(QString::fromLatin1(kCaption));
  const auto title = [](int32_t message) { return Cp1252ToQString(msg_get(message)); };
  const QStringList columns = {title(kMsgNumberTitle), title(kMsgClassicTitle), title(kMsgWideTitle),
                               title(kMsgHintTitle)};

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  InUseSheet = new QWidget;
  InUseSheet->setObjectName(QStringLiteral("InUseSheet"));
  LBLListInUse = new QTreeWidget(InUseSheet);
  LBLListInUse->setObjectName(QStringLiteral("LBLListInUse"));
  LBLListInUse->setHeaderLabels(QStringList(columns) << title(kMsgMenuTitle));
  (new QVBoxLayout(InUseSheet))->addWidget(LBLListInUse);
  AllSheet = new QWidget;
  AllSheet->setObjectName(QStringLiteral("AllSheet"));
  LBLList = new QTreeWidget(AllSheet);
  LBLList->setObjectName(QStringLiteral("LBLList"));
  LBLList->setHeaderLabels(columns);
  LBLList->header()->setSectionsClickable(true);
  (new QVBoxLayout(AllSheet))->addWidget(LBLList);
  PageControl1->addTab(InUseSheet, QStringLiteral("Labels Used on Current Menu Only"));
  PageControl1->addTab(AllSheet, QStringLiteral("All Labels"));
  for (QTreeWidget* tree : {LBLListInUse, LBLList}) {
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
  }

  Panel2 = new QWidget(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  auto* fields = new QFormLayout(Panel2);
  const auto edit = [this](const char* name, bool readOnly) {
    auto* e = new QLineEdit(Panel2);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
  };
  LBLNumText = edit("LBLNumText", true);
  ClassicTextEdit = edit("ClassicTextEdit", false);
  TextEdit = edit("TextEdit", false);
  HintEdit = edit("HintEdit", false);
  const auto spin = [this](const char* name) {
    auto* s = new QSpinBox(Panel2);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(1, kFieldWidthMax);
    s->setKeyboardTracking(false);
    return s;
  };
  SpinClassic = spin("SpinClassic");
  SpinWide = spin("SpinWide");
  const auto withSpin = [this](QLineEdit* e, QSpinBox* s) {
    auto* row = new QWidget(Panel2);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(e, 1);
    layout->addWidget(new QLabel(Cp1252ToQString(msg_get(kMsgMaxCharsTitle)), row));
    layout->addWidget(s);
    return row;
  };
  UpdateButton = new QPushButton(QStringLiteral("Update"), Panel2);
  UpdateButton->setObjectName(QStringLiteral("UpdateButton"));
  fields->addRow(title(kMsgNumberTitle), LBLNumText);
  fields->addRow(title(kMsgClassicTitle), withSpin(ClassicTextEdit, SpinClassic));
  fields->addRow(title(kMsgWideTitle), withSpin(TextEdit, SpinWide));
  fields->addRow(title(kMsgHintTitle), HintEdit);
  fields->addRow(QString(), UpdateButton);

  auto* lower = new QWidget(this);
  lower->setObjectName(QStringLiteral("Panel1"));
  auto* lowerLayout = new QHBoxLayout(lower);
  SaveButton = new QPushButton(QStringLiteral("Save To LBL File"), lower);
  SaveButton->setObjectName(QStringLiteral("SaveButton"));
  lowerLayout->addStretch();
  lowerLayout->addWidget(SaveButton);

  auto* main = new QVBoxLayout(this);
  main->addWidget(PageControl1, 1);
  main->addWidget(Panel2);
  main->addWidget(lower);

  connect(LBLListInUse, &QTreeWidget::currentItemChanged, this, [this] { ListChange(); });
  connect(LBLList, &QTreeWidget::currentItemChanged, this, [this] { ListChange(); });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { ListChange(); });
  for (QLineEdit* e : {ClassicTextEdit, TextEdit, HintEdit})
    connect(e, &QLineEdit::textEdited, this, [this] { TextEditChange(); });
  connect(UpdateButton, &QPushButton::clicked, this, [this] { UpdateButtonClick(); });
  connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
  connect(SpinClassic, &QSpinBox::editingFinished, this, [this] { SpinClassicChange(); });
  connect(SpinWide, &QSpinBox::editingFinished, this, [this] { SpinWideChange(); });
  connect(LBLList->header(), &QHeaderView::sectionClicked, this, [this](int column) { LBLListColumnClick(column); });
  FormCreate();
}

TSupFileEditorForm::~TSupFileEditorForm() {
  // Deactivation may not come before the window goes: the filter goes back.
  FormDeactivate();
}

void TSupFileEditorForm::FormCreate() {
  RestoreDialogPlacement(this, *dpi_, "fTalvex", 0, false);
  if (!dpi_->Restored) resize(720, 560);
  model_.FillAll();
  FillList(LBLList, LabelEditorModel::kAll);
  ShowSelection();
  ShowButtons();
  FormDpiAfterConstruction(this, *dpi_, MainWindow(), false);
}

void TSupFileEditorForm::showEvent(QShowEvent* event) {
  FormShow();
  QWidget::showEvent(event);
}

void TSupFileEditorForm::FormShow() {
  for (int k = 0; k < 2; ++k) {
    const int32_t width = lbl_field_width(k);
    QSpinBox* s = k == 0 ? SpinClassic : SpinWide;
    const QSignalBlocker block(s);
    s->setValue(width);
    (k == 0 ? ClassicTextEdit : TextEdit)->setMaxLength(std::max(width, 1));
  }
  FormDpiAfterConstruction(this, *dpi_, MainWindow(), true);
}

void TSupFileEditorForm::closeEvent(QCloseEvent* event) {
  SaveFormPlacement(this, *dpi_);
  QWidget::closeEvent(event);
}

bool TSupFileEditorForm::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  else if (e->type() == QEvent::WindowDeactivate || e->type() == QEvent::Hide) FormDeactivate();
  return QWidget::event(e);
}

void TSupFileEditorForm::FormActivate() {
  // The drawing's key filter would take the keys typed into the editor.
  if (filterRemoved_) return;
  filterMode_ = AppMessageHookMode();
  if (filterMode_ == 0) return;
  RemoveAppMessageHook();
  filterRemoved_ = true;
}

void TSupFileEditorForm::FormDeactivate() {
  if (!filterRemoved_) return;
  filterRemoved_ = false;
  // Someone who set a filter meanwhile keeps theirs.
  if (AppMessageHookMode() == 0) SetAppMessageHook(filterMode_ == 1);
}

void TSupFileEditorForm::FillList(QTreeWidget* tree, LabelEditorModel::List list) {
  loading_ = true;
  tree->clear();
  QList<QTreeWidgetItem*> items;
  const std::vector<LabelEditorItem>& source = model_.Items(list);
  items.reserve(static_cast<qsizetype>(source.size()));
  QTreeWidgetItem* current = nullptr;
  for (const LabelEditorItem& item : source) {
    QStringList texts = {QString::number(item.number), Cp1252ToQString(item.classic), Cp1252ToQString(item.wide),
                         Cp1252ToQString(item.hint)};
    if (list == LabelEditorModel::kInUse) texts << Cp1252ToQString(item.menu);
    auto* row = new QTreeWidgetItem(texts);
    row->setData(0, Qt::UserRole, item.number);
    if (!current && model_.HasSelection() && item.number == model_.SelectedNumber()) current = row;
    items.push_back(row);
  }
  tree->addTopLevelItems(items);
  if (current) tree->setCurrentItem(current);
  loading_ = false;
}

void TSupFileEditorForm::RefillInUse() {
  model_.FillInUse();
  FillList(LBLListInUse, LabelEditorModel::kInUse);
}

void TSupFileEditorForm::SelectLabel(int32_t number) {
  // The sheet shown keeps showing unless its list lacks the label.
  const bool onAll = PageControl1->currentWidget() == AllSheet;
  const LabelEditorModel::List shown = onAll ? LabelEditorModel::kAll : LabelEditorModel::kInUse;
  if (model_.Find(shown, number) < 0 && model_.Find(LabelEditorModel::kAll, number) >= 0) {
    loading_ = true;
    PageControl1->setCurrentWidget(AllSheet);
    loading_ = false;
  }
  loading_ = true;
  for (QTreeWidget* tree : {LBLListInUse, LBLList}) {
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = tree->topLevelItem(i);
      if (NumberOf(item) != number) continue;
      tree->setCurrentItem(item);
      tree->scrollToItem(item);
      break;
    }
  }
  loading_ = false;
  ListChange();
}

void TSupFileEditorForm::ListChange() {
  if (loading_) return;
  const bool onAll = PageControl1->currentWidget() == AllSheet;
  QTreeWidget* tree = onAll ? LBLList : LBLListInUse;
  QTreeWidgetItem* item = tree->currentItem();
  if (item && item->isSelected())
    model_.Select(onAll ? LabelEditorModel::kAll : LabelEditorModel::kInUse, NumberOf(item));
  else
    model_.ClearSelection();
  ShowSelection();
  ShowButtons();
}

void TSupFileEditorForm::ShowSelection() {
  loading_ = true;
  LBLNumText->setText(model_.HasSelection() ? QString::number(model_.SelectedNumber()) : QString());
  ClassicTextEdit->setText(Cp1252ToQString(model_.classic));
  TextEdit->setText(Cp1252ToQString(model_.wide));
  HintEdit->setText(Cp1252ToQString(model_.hint));
  Panel2->setEnabled(model_.HasSelection());
  loading_ = false;
}

void TSupFileEditorForm::ShowButtons() {
  UpdateButton->setEnabled(model_.UpdateEnabled());
  SaveButton->setEnabled(model_.SaveEnabled());
}

void TSupFileEditorForm::TextEditChange() {
  if (loading_) return;
  model_.classic = QStringToCp1252(ClassicTextEdit->text());
  model_.wide = QStringToCp1252(TextEdit->text());
  model_.hint = QStringToCp1252(HintEdit->text());
  model_.EditsChanged();
  ShowButtons();
}

void TSupFileEditorForm::UpdateButtonClick() {
  TextEditChange();
  const int32_t number = model_.SelectedNumber();
  model_.Update();
  for (QTreeWidget* tree : {LBLListInUse, LBLList})
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = tree->topLevelItem(i);
      if (NumberOf(item) != number) continue;
      item->setText(1, Cp1252ToQString(model_.classic));
      item->setText(2, Cp1252ToQString(model_.wide));
      item->setText(3, Cp1252ToQString(model_.hint));
    }
  ShowButtons();
}

void TSupFileEditorForm::SaveButtonClick() {
  model_.Save();
  ShowButtons();
}

void TSupFileEditorForm::SpinChange(int k) {
  QSpinBox* s = k == 0 ? SpinClassic : SpinWide;
  if (model_.SetFieldWidth(k, s->value())) {
    (k == 0 ? ClassicTextEdit : TextEdit)->setMaxLength(s->value());
    FillList(LBLList, LabelEditorModel::kAll);
    FillList(LBLListInUse, LabelEditorModel::kInUse);
    ShowSelection();
  } else {
    const QSignalBlocker block(s);
    s->setValue(lbl_field_width(k));
  }
  ShowButtons();
}

void TSupFileEditorForm::LBLListColumnClick(int column) {
  model_.SortBy(column);
  FillList(LBLList, LabelEditorModel::kAll);
}

void TSupFileEditorForm::ReportMissingFiles() {
  // The editor stays usable: an absent file only has no labels to list.
  for (int32_t message : {kMsgFirstLabelFile, kMsgSecondLabelFile}) {
    const std::string path = LabelFilePath(message);
    if (!platform::FileExists(path))
      platform::ShowMessageDialog(msg_get(kMsgLabelFileMissing) + " " + path, platform::kMtWarning,
                                  platform::kMbOK);
  }
}

// ---- the program-wide object --------------------------------------------------------------------

TKVLabelFileEditor::TKVLabelFileEditor()
    : enabled_(Read_Debug_Bool("InHouseTesting", false) || Read_Debug_Bool("LabelFileEditor", false)) {}

TKVLabelFileEditor::~TKVLabelFileEditor() {
  QObject::disconnect(quit_);
  // Without the application the window's toolkit is gone with it.
  if (!QCoreApplication::instance()) (void)form_.release();
}

TSupFileEditorForm* TKVLabelFileEditor::Form() {
  if (!form_) {
    form_ = std::make_unique<TSupFileEditorForm>();
    // The window belongs to the application and goes before it does.
    quit_ = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                             [this] { form_.reset(); });
  }
  return form_.get();
}

void TKVLabelFileEditor::RefreshInUse() {
  if (enabled_ && form_) form_->RefillInUse();
}

void TKVLabelFileEditor::Open() {
  if (!enabled_) return;
  TSupFileEditorForm* form = Form();
  form->show();
  form->raise();
  form->activateWindow();
  form->RefillInUse();
  form->ReportMissingFiles();
}

void TKVLabelFileEditor::EditLabel(int32_t number) {
  if (!enabled_) return;
  Open();
  form_->SelectLabel(number);
}

bool TKVLabelFileEditor::CloseQuery() { return !enabled_ || !form_ || form_->Model().CloseQuery(); }

TKVLabelFileEditor& GetLabelFileEditor() {
  if (!Editor()) Editor() = std::make_unique<TKVLabelFileEditor>();
  return *Editor();
}

MenuHandler LabelEditorCommandHandler(TfTalvex* /*owner*/, const std::string& name) {
  if (name != "mLabelFileEditor" || !GetLabelFileEditor().Enabled()) return nullptr;
  return [](QAction*) { GetLabelFileEditor().Open(); };
}

}  // namespace krvn
