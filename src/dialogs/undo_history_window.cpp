#include "dialogs/undo_history_window.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "core/messages.h"
#include "database/address_space.h"
#include "dialogs/command_aliases.h"
#include "dialogs/door_style_dialog.h"
#include "controls/file_name_input.h"
#include "controls/fill_dialog.h"
#include "dialogs/key_macros.h"
#include "dialogs/layer_manager_dialog.h"
#include "controls/preview_open_dialog.h"
#include "dialogs/undo_address_changes_window.h"
#include "dialogs/wall_style_dialog.h"
#include "architecture/wall_types_dialog.h"
#include "dialogs/window_style_dialog.h"
#include "dialogs/xref_manager_dialog.h"
#include "styles/arch/style_objects.h"
#include "text/styles/font_dialog.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

// The caption of the question before the buffer is emptied.
constexpr int32_t kMsgClearBufferCaption = 1390;

// What the dispatcher does for the two commands when the command loop has
// not installed itself.
void RunDirectly(int32_t menuNumber) {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  if (!buf) return;
  if (menuNumber == kMenuUndo)
    buf->UndoStep();
  else if (menuNumber == kMenuRedo)
    buf->RedoStep();
}

UndoMenuCommandRunner& Runner() {
  static UndoMenuCommandRunner runner = nullptr;
  return runner;
}

void RunMenu(int32_t menuNumber) {
  if (Runner())
    Runner()(menuNumber);
  else
    RunDirectly(menuNumber);
}

// The one history window while it exists.
TfUndoHistory* gHistoryWindow = nullptr;

class WindowDialogHooks : public DialogHooks {
 public:
  UndoHistorySink* UndoHistoryList() override { return gHistoryWindow; }
  bool StyleManager(uint8_t kind) override {
    if (!ActiveAddrSpace()) return false;
    if (kind == kStyleWall)
      ShowWallStyleDialog();
    else if (kind == kStyleDoor)
      ShowDoorStyleDialog();
    else if (kind == kStyleWindow)
      ShowWindowStyleDialog();
    else
      return false;
    return true;
  }
  bool WallTypes() override {
    ShowWallTypesDialog();
    return true;
  }
  void OpenLayerManager() override { ShowLayerManager(); }
  void SwitchLayerManager() override { ToggleLayerManager(); }
  void ReloadLayerManager() override { RefreshLayerMgr(true); }
  void ShowXrefManagerFor(lgl_addr instance) override { XrefManagerWindow().ShowFor(instance); }
  void RunAliasList() override { RunAliasFromList(); }
  void PlayLetterMacro(int32_t letter) override { LetterMacroPlay(letter); }
  std::string PreviewOpenFile(QWidget* owner, const std::string& title, const std::string& folder,
                              const std::string& filter) override {
    const QString chosen = PreviewOpenFileName(owner, platform::Cp1252ToQString(title),
                                               platform::Cp1252ToQString(folder), NameFilters(filter));
    return chosen.isEmpty() ? std::string() : platform::QStringToCp1252(chosen);
  }
  bool EditTextStyle(TextAttrRec& style, TTFFillRec& fill) override {
    return FontDlg().Execute(kFontDlgChange, style, fill);
  }
  bool EditFill(FillSettings& settings) override { return EditFillSettings(settings); }
};

}  // namespace

void SetUndoMenuCommandRunner(UndoMenuCommandRunner runner) { Runner() = runner; }

void InstallDialogHooks() {
  static WindowDialogHooks hooks;
  SetDialogHooks(&hooks);
}

TfUndoHistory::TfUndoHistory(TfUndoAddressChanges* addressChanges, QWidget* parent)
    : QDialog(parent), addressChanges_(addressChanges) {
  setObjectName("fUndoHistory");
  setWindowTitle(QStringLiteral("Undo History"));
  setModal(false);

  UndoHistory = new QListWidget(this);
  UndoHistory->setObjectName("UndoHistory");
  UndoHistory->setSelectionMode(QAbstractItemView::SingleSelection);
  bRefreshHistory = new QPushButton(QStringLiteral("Refresh History"), this);
  bRefreshHistory->setObjectName("bRefreshHistory");
  bClearHistory = new QPushButton(QStringLiteral("ClearHistory"), this);
  bClearHistory->setObjectName("bClearHistory");

  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  bBack = new QPushButton(QStringLiteral("Back"), Panel1);
  bBack->setObjectName("bBack");
  bForward = new QPushButton(QStringLiteral("Forward"), Panel1);
  bForward->setObjectName("bForward");
  bAddressChanges = new QPushButton(QStringLiteral("Address Changes"), Panel1);
  bAddressChanges->setObjectName("bAddressChanges");
  CloseButton = new QPushButton(QStringLiteral("Close"), Panel1);
  CloseButton->setObjectName("CloseButton");
  ClearBufferButton = new QPushButton(QStringLiteral("Clear Undo Buffer"), Panel1);
  ClearBufferButton->setObjectName("ClearBufferButton");
  // A tool window: Enter in the list must not press a button.
  for (QPushButton* b : {bRefreshHistory, bClearHistory, bBack, bForward, bAddressChanges, CloseButton,
                         ClearBufferButton})
    b->setAutoDefault(false);

  auto* top = new QHBoxLayout;
  top->addWidget(bRefreshHistory);
  top->addWidget(bClearHistory);
  top->addStretch(1);
  auto* panel = new QHBoxLayout(Panel1);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->addWidget(bBack);
  panel->addWidget(bForward);
  panel->addWidget(bAddressChanges);
  panel->addStretch(1);
  panel->addWidget(ClearBufferButton);
  panel->addWidget(CloseButton);
  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addWidget(UndoHistory, 1);
  main->addWidget(Panel1);
  resize(480, 360);

  connect(bRefreshHistory, &QPushButton::clicked, this, &TfUndoHistory::bRefreshHistoryClick);
  connect(bClearHistory, &QPushButton::clicked, this, &TfUndoHistory::bClearHistoryClick);
  connect(bBack, &QPushButton::clicked, this, &TfUndoHistory::bBackClick);
  connect(bForward, &QPushButton::clicked, this, &TfUndoHistory::bForwardClick);
  connect(bAddressChanges, &QPushButton::clicked, this, &TfUndoHistory::bAddressChangesClick);
  connect(CloseButton, &QPushButton::clicked, this, &TfUndoHistory::CloseButtonClick);
  connect(ClearBufferButton, &QPushButton::clicked, this, &TfUndoHistory::ClearBufferButtonClick);

  shownBuffer = nullptr;
  gHistoryWindow = this;
}

TfUndoHistory::~TfUndoHistory() {
  if (gHistoryWindow == this) gHistoryWindow = nullptr;
}

bool TfUndoHistory::IsShown() const { return isVisible(); }

int TfUndoHistory::LineCount() const { return UndoHistory->count(); }

void TfUndoHistory::Clear() { UndoHistory->clear(); }

void TfUndoHistory::SetLine(int index, const std::string& text) {
  if (index < 0) return;
  while (UndoHistory->count() <= index) UndoHistory->addItem(QString());
  UndoHistory->item(index)->setText(platform::Cp1252ToQString(text));
}

void TfUndoHistory::RemoveLine(int index) {
  if (index < 0 || index >= UndoHistory->count()) return;
  delete UndoHistory->takeItem(index);
}

void TfUndoHistory::Select(int index) {
  if (index < 0 || index >= UndoHistory->count()) return;
  UndoHistory->setCurrentRow(index);
  UndoHistory->scrollToItem(UndoHistory->item(index));
}

void TfUndoHistory::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (TKVUndoBuf* buf = GetCurrentUndoBuf()) buf->FillHistory();
}

void TfUndoHistory::bRefreshHistoryClick() {
  if (TKVUndoBuf* buf = GetCurrentUndoBuf()) buf->FillHistory();
}

void TfUndoHistory::bBackClick() { RunMenu(kMenuUndo); }

void TfUndoHistory::bForwardClick() { RunMenu(kMenuRedo); }

void TfUndoHistory::bClearHistoryClick() {
  if (TKVUndoBuf* buf = GetCurrentUndoBuf()) buf->Reset();
}

void TfUndoHistory::ClearBufferButtonClick() {
  if (TKVUndoBuf* buf = GetCurrentUndoBuf()) buf->ConfirmClear(kMsgClearBufferCaption, true);
}

void TfUndoHistory::bAddressChangesClick() {
  if (!addressChanges_) return;
  addressChanges_->show();
  addressChanges_->raise();
}

void TfUndoHistory::CloseButtonClick() { hide(); }

}  // namespace krvn
