#include "plotting/batch/batch_setup.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "commands/function_labels.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "plotting/preview/preview_save_as.h"
#include "database/upcalls.h"
#include "commands/active_drawing.h"

namespace krvn {

namespace {

constexpr int32_t kMsgCopies = 2846;
constexpr int32_t kMsgPlotToFile = 2884;
constexpr int32_t kMsgAdd = 2885;
constexpr int32_t kMsgClearAll = 2886;
constexpr int32_t kMsgLogToFile = 2887;
constexpr int32_t kMsgLogOpen = 2898;
constexpr int32_t kMsgLogClose = 2899;
constexpr int32_t kMsgIgnoreBusy = 2882;
constexpr int32_t kMsgSuppressRedraws = 2883;
constexpr int32_t kMsgSelectedItems = 2891;
constexpr int32_t kMsgSelectedDrawings = 2892;
constexpr int32_t kMsgPlotQuestion = 2893;
constexpr int32_t kMsgCopiesEach = 2894;
constexpr int32_t kMsgItemCurrentView = 2900;
constexpr int32_t kMsgItem2DViews = 2901;
constexpr int32_t kMsgItemSavedViews = 2902;
constexpr int32_t kMsgItemSheets = 2903;
constexpr int32_t kMsgRemove = 2970;
constexpr int32_t kMsgQuestionEnd = 2614;
constexpr int32_t kMsgSelectedEnd = 134;
constexpr int32_t kMsgLoad = 2751;
constexpr int32_t kMsgSaveAs = 2752;
constexpr int32_t kMsgOk = 2753;
constexpr int32_t kMsgCancel = 2754;
constexpr int32_t kMsgFormat = 3799;
constexpr int32_t kMsgFormatPlt = 3800;
constexpr int32_t kMsgFormatPdf = 3801;
constexpr int32_t kMsgPlotPath = 6525;
constexpr int32_t kMsgFolderTitle = 2991;
constexpr int32_t kMsgDrawingExt = 4068;
constexpr int32_t kLabelPlot = 143;
// A session file larger than this is no session file.
constexpr int64_t kSessionFileLimit = 16 << 20;

// The roles of a node: its state and what it stands for.
constexpr int kStateRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
enum NodeKind { kNodeFile = 0, kNodeCurrentView = 1, kNode2D = 2, kNodeSaved = 3, kNodeSheet = 4, kNodeGroup = 10 };

std::string Msg(int32_t n) { return msg_get(n); }
QString QtOf(const std::string& s) { return platform::Cp1252ToQString(s); }
std::string TextOf(const QString& s) { return platform::QStringToCp1252(s); }

TBatchPlotSetup*& SetupInstance() {
  static TBatchPlotSetup* setup = nullptr;
  return setup;
}

void ResetSetupInstance() {
  if (TBatchPlotSetup* setup = SetupInstance()) {
    SetupInstance() = nullptr;
    delete setup;
  }
}
KRVN_GLOBAL_RESET(&ResetSetupInstance);

// The records of the file nodes, by node.
std::map<const QTreeWidgetItem*, std::shared_ptr<TBPFileOverrides>>& Records() {
  static std::map<const QTreeWidgetItem*, std::shared_ptr<TBPFileOverrides>> records;
  return records;
}

bool IsLeaf(const QTreeWidgetItem* item) { return item->childCount() == 0; }

void DeleteNode(QTreeWidgetItem* item) {
  Records().erase(item);
  delete item;
}

std::string SessionFilter() {
  const std::string ext = TrimBlanks(Msg(kMsgBatchSessionExt));
  return Msg(kMsgBatchFilterText) + "|*." + ext + "|" + Msg(kMsgBatchFilterAll) + "|*.*";
}

}  // namespace

TBatchPlotSetup::TBatchPlotSetup(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("BatchPlotSetup"));
  setWindowTitle(QtOf(Msg(kMsgBatchSetupCaption)));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  copiesLabel_ = new QLabel(QtOf(Msg(kMsgCopies)), this);
  copies_spin_ = new QSpinBox(this);
  copies_spin_->setObjectName(QStringLiteral("SpinNumCopies"));
  copies_spin_->setRange(1, 1000);
  top->addWidget(copiesLabel_, 0, 0);
  top->addWidget(copies_spin_, 0, 1);
  plotToFileCheck_ = new QCheckBox(QtOf(Msg(kMsgPlotToFile)), this);
  plotToFileCheck_->setObjectName(QStringLiteral("PlotToFileCheck"));
  top->addWidget(plotToFileCheck_, 1, 0, 1, 2);
  formatGroup_ = new QGroupBox(QtOf(Msg(kMsgFormat)), this);
  formatGroup_->setObjectName(QStringLiteral("FormatGroup"));
  auto* formats = new QHBoxLayout(formatGroup_);
  formatPlt_ = new QRadioButton(QtOf(Msg(kMsgFormatPlt)), formatGroup_);
  formatPlt_->setObjectName(QStringLiteral("FormatPlt"));
  formatPdf_ = new QRadioButton(QtOf(Msg(kMsgFormatPdf)), formatGroup_);
  formatPdf_->setObjectName(QStringLiteral("FormatPdf"));
  formats->addWidget(formatPlt_);
  formats->addWidget(formatPdf_);
  top->addWidget(formatGroup_, 2, 0, 1, 2);
  folderButton_ = new QPushButton(QStringLiteral("..."), this);
  folderButton_->setObjectName(QStringLiteral("OutputFolderButton"));
  top->addWidget(folderButton_, 2, 2);
  logCheck_ = new QCheckBox(
      QtOf(Msg(kMsgLogToFile) + " " + Msg(kMsgLogOpen) + Msg(kMsgBatchLogFileName) + Msg(kMsgLogClose)), this);
  logCheck_->setObjectName(QStringLiteral("LogToFileCheck"));
  top->addWidget(logCheck_, 3, 0, 1, 3);
  pdfOptions_ = BuildPdfOptionsGroup(this, true);
  pdfOptions_->setObjectName(QStringLiteral("PDFLayerOptionsPanel"));
  top->addWidget(pdfOptions_, 0, 3, 4, 1);
  layout->addLayout(top);
  countLabel_ = new QLabel(this);
  countLabel_->setObjectName(QStringLiteral("NumSelectedLabel"));
  layout->addWidget(countLabel_);
  pathLabel_ = new QLabel(this);
  pathLabel_->setObjectName(QStringLiteral("PlotPathLabel"));
  layout->addWidget(pathLabel_);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("DrawingTree"));
  tree_->setHeaderHidden(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(tree_, 1);
  auto* row = new QHBoxLayout;
  addButton_ = new QPushButton(QtOf(Msg(kMsgAdd)), this);
  addButton_->setObjectName(QStringLiteral("AddButton"));
  removeButton_ = new QPushButton(QtOf(Msg(kMsgRemove)), this);
  removeButton_->setObjectName(QStringLiteral("RemoveButton"));
  clearButton_ = new QPushButton(QtOf(Msg(kMsgClearAll)), this);
  clearButton_->setObjectName(QStringLiteral("ClearAllButton"));
  plotButton_ = new QPushButton(QtOf(lbl_caption(kLabelPlot)), this);
  plotButton_->setObjectName(QStringLiteral("PlotButton"));
  row->addWidget(addButton_);
  row->addWidget(removeButton_);
  row->addWidget(clearButton_);
  row->addStretch(1);
  row->addWidget(plotButton_);
  layout->addLayout(row);
  auto* bottom = new QHBoxLayout;
  suppressCheck_ = new QCheckBox(QtOf(Msg(kMsgSuppressRedraws)), this);
  suppressCheck_->setObjectName(QStringLiteral("SuppressRedrawsCheck"));
  ignoreBusyCheck_ = new QCheckBox(QtOf(Msg(kMsgIgnoreBusy)), this);
  ignoreBusyCheck_->setObjectName(QStringLiteral("IgnoreBusyCheck"));
  loadButton_ = new QPushButton(QtOf(Msg(kMsgLoad)), this);
  loadButton_->setObjectName(QStringLiteral("LoadFromFileButton"));
  saveButton_ = new QPushButton(QtOf(Msg(kMsgSaveAs)), this);
  saveButton_->setObjectName(QStringLiteral("SaveToFileButton"));
  okButton_ = new QPushButton(QtOf(Msg(kMsgOk)), this);
  okButton_->setObjectName(QStringLiteral("OkButton"));
  cancelButton_ = new QPushButton(QtOf(Msg(kMsgCancel)), this);
  cancelButton_->setObjectName(QStringLiteral("CancelButton"));
  bottom->addWidget(suppressCheck_);
  bottom->addWidget(ignoreBusyCheck_);
  bottom->addStretch(1);
  bottom->addWidget(loadButton_);
  bottom->addWidget(saveButton_);
  bottom->addWidget(okButton_);
  bottom->addWidget(cancelButton_);
  layout->addLayout(bottom);
  for (QPushButton* b : {addButton_, removeButton_, clearButton_, plotButton_, loadButton_, saveButton_, okButton_,
                         cancelButton_, folderButton_})
    b->setAutoDefault(false);

  connect(plotToFileCheck_, &QCheckBox::toggled, this, [this] { ApplyOutputOptions(); });
  connect(formatPlt_, &QRadioButton::toggled, this, [this] { ApplyOutputOptions(); });
  connect(formatPdf_, &QRadioButton::toggled, this, [this] { ApplyOutputOptions(); });
  connect(folderButton_, &QPushButton::clicked, this, [this] { FolderClicked(); });
  connect(addButton_, &QPushButton::clicked, this, [this] { AddClicked(); });
  connect(removeButton_, &QPushButton::clicked, this, [this] { RemoveSelected(); });
  connect(clearButton_, &QPushButton::clicked, this, [this] { ClearAll(); });
  connect(plotButton_, &QPushButton::clicked, this, [this] { PlotClicked(); });
  connect(okButton_, &QPushButton::clicked, this, [this] {
    BuildSession();
    done(QDialog::Accepted);
  });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(loadButton_, &QPushButton::clicked, this, [this] { LoadClicked(); });
  connect(saveButton_, &QPushButton::clicked, this, [this] { SaveClicked(); });
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { Recount(); });
  connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    if (!drawingMode_ || !item->data(0, Qt::CheckStateRole).isValid()) return;
    const Qt::CheckState shown = item->checkState(0);
    const int32_t now = shown == Qt::Checked ? 3 : shown == Qt::PartiallyChecked ? 2 : 1;
    const int32_t was = NodeState(item);
    if (now == was) return;
    // A click decides from the state the node had: 1 and 2 become 3.
    SetNodeState(item, was == 3 ? 1 : 3);
  });
  connect(tree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (drawingMode_ || !tree_->itemAt(at)) return;
    QMenu menu(this);
    QAction* remove = menu.addAction(QtOf(Msg(kMsgRemove)));
    remove->setObjectName(QStringLiteral("mPopupRemove"));
    if (menu.exec(tree_->viewport()->mapToGlobal(at)) == remove) RemoveSelected();
  });
  // Enter and the middle button accept, the right button cancels, as in
  // the program's other plot dialogs.
  tree_->viewport()->installEventFilter(this);
  resize(620, 520);
}

TBatchPlotSetup::~TBatchPlotSetup() {
  for (QTreeWidgetItem* item : tree_->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
    Records().erase(item);
}

int32_t TBatchPlotSetup::NodeState(const QTreeWidgetItem* item) {
  const QVariant v = item->data(0, kStateRole);
  return v.isValid() ? v.toInt() : 1;
}

void TBatchPlotSetup::SetNodeState(QTreeWidgetItem* item, int32_t state) {
  const QSignalBlocker block(tree_);
  const std::function<void(QTreeWidgetItem*)> set = [&](QTreeWidgetItem* node) {
    node->setData(0, kStateRole, state);
    if (drawingMode_) node->setCheckState(0, state == 3 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    for (int i = 0; i < node->childCount(); ++i) set(node->child(i));
  };
  set(item);
  DeriveParents(item);
  Recount();
}

void TBatchPlotSetup::DeriveParents(QTreeWidgetItem* item) {
  for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent()) {
    bool all1 = true, all3 = true;
    for (int i = 0; i < parent->childCount(); ++i) {
      const int32_t s = NodeState(parent->child(i));
      all1 = all1 && s == 1;
      all3 = all3 && s == 3;
    }
    const int32_t state = all1 ? 1 : all3 ? 3 : 2;
    parent->setData(0, kStateRole, state);
    if (drawingMode_)
      parent->setCheckState(0, state == 3 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
  }
}

void TBatchPlotSetup::Recount() {
  int32_t count = 0;
  const std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
    if (IsLeaf(node)) {
      if (NodeState(node) == 3) ++count;
      return;
    }
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
  };
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) walk(tree_->topLevelItem(i));
  selected_ = count;
  countLabel_->setText(QtOf(std::to_string(count) + " " +
                            Msg(drawingMode_ ? kMsgSelectedItems : kMsgSelectedDrawings) + Msg(kMsgSelectedEnd)));
  plotButton_->setEnabled(count > 0);
  saveButton_->setEnabled(count > 0);
  removeButton_->setEnabled(!tree_->selectedItems().isEmpty());
  clearButton_->setEnabled(drawingMode_ ? count > 0 : tree_->topLevelItemCount() > 0);
}

QTreeWidgetItem* TBatchPlotSetup::AddDrawingFile(const std::string& path, std::shared_ptr<TBPFileOverrides> record) {
  auto* item = new QTreeWidgetItem(tree_);
  item->setText(0, QtOf(path));
  item->setData(0, kKindRole, kNodeFile);
  item->setData(0, kStateRole, 3);
  if (!record) {
    record = std::make_shared<TBPFileOverrides>();
    record->kind = 1;
    record->drawingFile = path;
  }
  Records()[item] = std::move(record);
  Recount();
  return item;
}

int32_t TBatchPlotSetup::GetCopies() const { return copies_spin_->isEnabled() ? copies_spin_->value() : 1; }

int32_t TBatchPlotSetup::GetOutputKind() const {
  if (!plotToFileCheck_->isChecked()) return 0;
  return formatPdf_->isChecked() ? 3 : 1;
}

BatchRunOptions TBatchPlotSetup::RunOptions() const {
  BatchRunOptions o;
  o.outputKind = GetOutputKind();
  o.copies = GetCopies();
  o.log = logCheck_->isChecked();
  o.skipRedraws = suppressCheck_->isChecked();
  o.skipRedrawsCaption = TextOf(suppressCheck_->text());
  o.pdfLayering = plotToFileCheck_->isChecked() ? PdfOptionMode(pdfOptions_) : 1;
  return o;
}

void TBatchPlotSetup::GetPathLabel() {
  const std::string text = Msg(kMsgPlotPath) + GetPathFolder(PATH_OUTPUT, false);
  const QFontMetrics metrics(pathLabel_->font());
  pathLabel_->setText(metrics.elidedText(QtOf(text), Qt::ElideMiddle, std::max(200, tree_->width())));
}

void TBatchPlotSetup::ApplyOutputOptions() {
  const bool toFile = plotToFileCheck_->isChecked();
  const bool pdf = toFile && formatPdf_->isChecked();
  formatGroup_->setEnabled(toFile);
  folderButton_->setEnabled(toFile);
  copies_spin_->setEnabled(!pdf);
  copiesLabel_->setEnabled(!pdf);
  if (pdf) copies_spin_->setValue(1);
  pdfOptions_->setEnabled(pdf);
  pathLabel_->setVisible(toFile);
  GetPathLabel();
}

void TBatchPlotSetup::BuildDrawingTree() {
  const QSignalBlocker block(tree_);
  batchstates states;
  LoadBatchStates(states);
  const std::vector<std::string> items = ListPlotItems();
  const auto make = [&](QTreeWidgetItem* parent, const std::string& text, int kind, bool checked) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    node->setText(0, QtOf(text));
    node->setData(0, kKindRole, kind);
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
    node->setData(0, kStateRole, checked ? 3 : 1);
    node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    return node;
  };
  make(nullptr, Msg(kMsgItemCurrentView), kNodeCurrentView, (states.flags & 1) != 0);
  QTreeWidgetItem* groups[3] = {};
  int32_t k2d = 0;
  const auto has = [&](const std::string& item) {
    return std::find(states.items.begin(), states.items.end(), item) != states.items.end();
  };
  for (const std::string& item : items) {
    QTreeWidgetItem* child = nullptr;
    if (item.rfind("2DV-", 0) == 0) {
      if (!groups[0]) groups[0] = make(nullptr, Msg(kMsgItem2DViews), kNodeGroup, false);
      ++k2d;
      child = make(groups[0], item.substr(4), kNode2D, (states.flags & (1 << (k2d + 1))) != 0);
    } else if (item.rfind("3DV-", 0) == 0) {
      if (!groups[1]) groups[1] = make(nullptr, Msg(kMsgItemSavedViews), kNodeGroup, false);
      child = make(groups[1], item.substr(4), kNodeSaved, has(item));
    } else if (item.rfind("Sheet-", 0) == 0) {
      if (!groups[2]) groups[2] = make(nullptr, Msg(kMsgItemSheets), kNodeGroup, false);
      child = make(groups[2], item.substr(6), kNodeSheet, has(item));
    }
    if (child) DeriveParents(child);
  }
  tree_->expandAll();
}

void TBatchPlotSetup::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  drawingMode_ = Shell().DrawingWindowCount() > 0;
  for (int i = tree_->topLevelItemCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* item = tree_->takeTopLevelItem(i);
    Records().erase(item);
    delete item;
  }
  copies_spin_->setValue(copies_);
  plotToFileCheck_->setChecked(plotToFile_);
  (fileFormat_ == 0 ? formatPlt_ : formatPdf_)->setChecked(true);
  logCheck_->setChecked(logToFile_);
  suppressCheck_->setChecked(skipRedraws_);
  ignoreBusyCheck_->setChecked(ignoreBusy_);
  ApplyOutputOptions();
  for (QWidget* w : {static_cast<QWidget*>(addButton_), static_cast<QWidget*>(removeButton_),
                     static_cast<QWidget*>(ignoreBusyCheck_), static_cast<QWidget*>(saveButton_),
                     static_cast<QWidget*>(loadButton_)})
    w->setVisible(!drawingMode_);
  if (drawingMode_) {
    BuildDrawingTree();
  } else {
    for (const FileNode& node : fileList_) {
      QTreeWidgetItem* item = AddDrawingFile(node.path, node.record);
      item->setData(0, kStateRole, node.state);
    }
  }
  Recount();
  plotButton_->setFocus();
}

void TBatchPlotSetup::ControlsToState() {
  copies_ = copies_spin_->value();
  plotToFile_ = plotToFileCheck_->isChecked();
  fileFormat_ = formatPdf_->isChecked() ? 1 : 0;
  logToFile_ = logCheck_->isChecked();
  skipRedraws_ = suppressCheck_->isChecked();
  ignoreBusy_ = ignoreBusyCheck_->isChecked();
  if (!drawingMode_) {
    fileList_.clear();
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = tree_->topLevelItem(i);
      FileNode node;
      node.path = TextOf(item->text(0));
      node.state = NodeState(item);
      const auto found = Records().find(item);
      if (found != Records().end()) node.record = found->second;
      fileList_.push_back(std::move(node));
    }
  }
}

void TBatchPlotSetup::done(int r) {
  if (r != QDialog::Rejected) ControlsToState();
  QDialog::done(r);
}

void TBatchPlotSetup::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    BuildSession();
    done(QDialog::Accepted);
    return;
  }
  if (e->key() == Qt::Key_Delete && !drawingMode_) {
    RemoveSelected();
    return;
  }
  QDialog::keyPressEvent(e);
}

bool TBatchPlotSetup::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    const auto* m = static_cast<QMouseEvent*>(e);
    if (m->button() == Qt::MiddleButton) {
      BuildSession();
      done(QDialog::Accepted);
      return true;
    }
    if (m->button() == Qt::RightButton && drawingMode_) {
      done(QDialog::Rejected);
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void TBatchPlotSetup::BuildSession() {
  TBatchPlotRun& run = BatchPlotRun();
  BatchCommandList& list = run.Commands();
  list.Clear();
  run.Options() = RunOptions();
  logplotsvar selection;
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* node = tree_->topLevelItem(i);
    if (NodeState(node) == 1) continue;
    if (!drawingMode_) {
      const auto found = Records().find(node);
      const std::shared_ptr<TBPFileOverrides> record =
          found != Records().end() ? found->second : std::shared_ptr<TBPFileOverrides>();
      if (record && record->HasLines()) {
        AppendOverrideCommands(*record, list);
      } else {
        list.Add(BatchCmd::OpenDrawing, TextOf(node->text(0)));
        list.Add(BatchCmd::PreparePlot);
        list.Add(BatchCmd::GetViewsToPlot);
        list.Add(BatchCmd::CloseDrawing);
      }
      continue;
    }
    const std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* leaf) {
      if (!IsLeaf(leaf)) {
        for (int c = 0; c < leaf->childCount(); ++c) walk(leaf->child(c));
        return;
      }
      const bool checked = NodeState(leaf) == 3;
      const std::string text = TextOf(leaf->text(0));
      switch (leaf->data(0, kKindRole).toInt()) {
        case kNode2D:
          ++selection.count2d;
          if (checked && selection.count2d <= 10) selection.states.flags |= 1 << (selection.count2d + 1);
          break;
        case kNodeCurrentView:
          if (checked) selection.states.flags |= 1;
          break;
        case kNodeSaved:
          if (checked) selection.states.items.push_back("3DV-" + text);
          break;
        case kNodeSheet:
          if (checked) selection.states.items.push_back("Sheet-" + text);
          break;
        default: break;
      }
    };
    walk(node);
  }
  if (drawingMode_) {
    list.Add(BatchCmd::PreparePlot);
    list.Add(BatchCmd::GetViewsToPlot);
  }
  list.Add(BatchCmd::EndOfRun);
  if (drawingMode_ && Shell().HasActiveDrawing()) SaveBatchStates(selection.states);
}

void TBatchPlotSetup::PlotClicked() {
  std::string text = Msg(kMsgPlotQuestion);
  if (GetCopies() > 1) text += " " + std::to_string(GetCopies()) + " " + Msg(kMsgCopiesEach);
  text += " " + std::to_string(selected_) + " " + Msg(drawingMode_ ? kMsgSelectedItems : kMsgSelectedDrawings) +
          Msg(kMsgQuestionEnd);
  if (QMessageBox::question(this, windowTitle(), QtOf(text)) != QMessageBox::Yes) return;
  BuildSession();
  done(kBatchPlotResult);
}

void TBatchPlotSetup::AddClicked() {
  DrawingFileDialog d;
  d.multiSelect = true;
  d.folder = GetPathFolder(PATH_DRAWING, false);
  std::string filter = Msg(kMsgDrawingFilter);
  for (size_t at = filter.find("??"); at != std::string::npos; at = filter.find("??", at + 2))
    filter.replace(at, 2, "21");
  d.filter = filter;
  std::string ext = Msg(kMsgDrawingExt);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  if (ext.size() > 3) ext = ext.substr(ext.size() - 3);
  d.defaultExt = ext;
  std::vector<std::string> names;
  int filterIndex = 1;
  if (!RunDrawingFileDialog(d, names, filterIndex)) return;
  for (const std::string& name : names)
    if (platform::FileExists(name)) AddDrawingFile(name);
}

void TBatchPlotSetup::RemoveSelected() {
  const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
  for (QTreeWidgetItem* item : selected) {
    if (item->parent()) continue;
    SetNodeState(item, 1);
    DeleteNode(item);
  }
  Recount();
}

void TBatchPlotSetup::ClearAll() {
  for (int i = tree_->topLevelItemCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* item = tree_->topLevelItem(i);
    SetNodeState(item, 1);
    if (!drawingMode_) DeleteNode(item);
  }
  Recount();
}

std::string TBatchPlotSetup::SessionFolder() const {
  const std::string folder = TrimBlanks(Read_Ini_String("BatchPlot", "SessionFilesFolder"));
  if (!folder.empty() && platform::FolderExists(folder)) return folder;
  return GetPathFolder(PATH_OUTPUT, true);
}

bool TBatchPlotSetup::LoadSessionFile(const std::string& file) {
  std::string data;
  if (platform::ReadWholeFile(file, data, kSessionFileLimit) != 0) return false;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= data.size()) {
    size_t end = data.find_first_of("\r\n", start);
    if (end == std::string::npos) end = data.size();
    lines.push_back(data.substr(start, end - start));
    if (end < data.size() && data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n') ++end;
    start = end + 1;
  }
  const int32_t kind = lines.empty() ? 0 : SessionFileKind(lines[0]);
  if (kind == 0) {
    QMessageBox::critical(this, windowTitle(), QtOf(file + " " + Msg(kMsgBatchBadHeader)));
    return false;
  }
  auto current = std::make_shared<TBPFileOverrides>();
  current->kind = kind;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (TrimBlanks(line).empty() || line[0] == ';') continue;
    std::string drawing;
    if (ParseSessionLine(kind, line, drawing, current)) AddDrawingFile(drawing, current);
  }
  return true;
}

bool TBatchPlotSetup::SaveSessionFile(const std::string& file) {
  std::string text = Msg(kMsgBatchSessionHeader) + "\r\n";
  const std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
    if (IsLeaf(node)) {
      if (NodeState(node) == 3) text += TextOf(node->text(0)) + "\r\n";
      return;
    }
    for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
  };
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) walk(tree_->topLevelItem(i));
  return platform::WriteWholeFile(file, text) == 0;
}

namespace {

// The session file the user picks to load or save; the folder it lies in is
// where the next pick starts.
bool AskSessionFile(bool save, const std::string& folder, std::string& file) {
  DrawingFileDialog d;
  d.save = save;
  d.folder = folder;
  d.filter = SessionFilter();
  d.defaultExt = TrimBlanks(Msg(kMsgBatchSessionExt));
  std::vector<std::string> names;
  int filterIndex = 1;
  if (!RunDrawingFileDialog(d, names, filterIndex) || names.empty()) return false;
  file = names.front();
  Write_Ini_String("BatchPlot", "SessionFilesFolder",
                   std::filesystem::path(platform::ToNativePath(file)).parent_path().string());
  return true;
}

}  // namespace

void TBatchPlotSetup::LoadClicked() {
  std::string file;
  if (AskSessionFile(false, SessionFolder(), file)) LoadSessionFile(file);
}

void TBatchPlotSetup::SaveClicked() {
  std::string file;
  if (AskSessionFile(true, SessionFolder(), file)) SaveSessionFile(file);
}

void TBatchPlotSetup::FolderClicked() {
  const QString folder = QFileDialog::getExistingDirectory(
      this, QtOf(Msg(kMsgFolderTitle)), QString::fromStdString(platform::ToNativePath(GetPathFolder(PATH_OUTPUT, true))));
  if (folder.isEmpty()) return;
  SetPathFolder(platform::FromNativePath(folder.toStdString()), PATH_OUTPUT, true);
  GetPathLabel();
}

TBatchPlotSetup& BatchPlotSetup() {
  if (!SetupInstance()) SetupInstance() = new TBatchPlotSetup(nullptr);
  return *SetupInstance();
}

}  // namespace krvn
