#include "plotting/batch/batch_run.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>

#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/layers.h"
#include "database/undo_scopes.h"
#include "database/views.h"
#include "layers_symbols/layer_delete.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "plotting/batch/batch_services.h"
#include "plotting/batch/batch_setup.h"
#include "plotting/layout/layout_view_edits.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/plotter/batch_source.h"
#include "plotting/plotter/plotter_command.h"
#include "plotting/plotter/plotter_settings.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/print_setup_dialog.h"
#include "plotting/setup/printer_bins.h"
#include "commands/key_input.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

constexpr int32_t kMsgColumnCommand = 2967;
constexpr int32_t kMsgColumnInfo = 2968;
constexpr int32_t kMsgColumnResult = 2969;
constexpr int32_t kMsgStatusWorking = 2917;
constexpr int32_t kMsgStatusCurrentView = 2907;
constexpr int32_t kMsgStatusNamedView = 2909;
constexpr int32_t kMsgStatusView = 2910;
constexpr int32_t kMsgStatus3DView = 2911;
constexpr int32_t kMsgStatusSheet = 2913;
constexpr int32_t kMsgStatusClosing = 2916;
constexpr int32_t kMsgViewSuffix = 2924;
constexpr int32_t kMsgNamedViewMissing = 2925;
constexpr int32_t kMsgSheetSuffix = 2932;
constexpr int32_t kMsgSheetMissing = 2933;
constexpr int32_t kMsgSheetMissingEnd = 2934;
constexpr int32_t kMsg3DViewMissing = 2935;
constexpr int32_t kMsg3DViewSuffix = 2937;
constexpr int32_t kMsg3DViewFailed = 2938;
constexpr int32_t kMsgSummaryOf = 2940;
constexpr int32_t kMsgSummaryPlots = 2941;
constexpr int32_t kMsgSummaryFailed = 2942;
constexpr int32_t kMsgLogEnd = 2943;
constexpr int32_t kMsgLogStart = 2944;
constexpr int32_t kMsgLogCopies = 2945;
constexpr int32_t kMsgLogCopiesEnd = 2946;
constexpr int32_t kMsgDetailsHide = 2948;
constexpr int32_t kMsgDetailsShow = 2949;
constexpr int32_t kMsgStopButton = 2964;
constexpr int32_t kMsgDetailsButton = 2965;
constexpr int32_t kMsgCloseButton = 2966;
constexpr int32_t kMsgDefaultPenTable = 2618;
constexpr const char* kSavedViewName = "-BATCHPL";
// A drawing that exists but will not open is tried this often.
constexpr int32_t kOpenTries = 3;
// The longest pause a project file may ask for, in seconds.
constexpr int32_t kPauseLimit = 3600;
constexpr int32_t kStartDelayMs = 200;
constexpr int32_t kStepMs = 100;

std::string Msg(int32_t n) { return msg_get(n); }

QString QtOf(const std::string& s) { return platform::Cp1252ToQString(s); }

TBatchPlotRun*& RunInstance() {
  static TBatchPlotRun* run = nullptr;
  return run;
}

void ResetRunInstance() {
  if (TBatchPlotRun* run = RunInstance()) {
    RunInstance() = nullptr;
    delete run;
  }
}
KRVN_GLOBAL_RESET(&ResetRunInstance);

// What the run tells TBatcher.
class RunSource : public BatchPlotRunSource {
 public:
  bool IsRunning() override { return BatchPlotRunning(); }
  int32_t PrinterIndex() override { return BatchPlotRun().PrinterIndex(); }
  std::string PrinterName() override { return BatchPlotRun().PrinterName(); }
  std::string BinName() override { return BatchPlotRun().BinName(); }
  std::string PenTableName() override { return BatchPlotRun().PenTable(); }
  int32_t OutputKind() override { return BatchPlotRun().OutputMode(); }
  bool StopAfterChecks() override { return BatchPlotRun().Preparing(); }
  void SetErrorText(const std::string& text) override { BatchPlotRun().SetErrorText(text); }
  void SetPlotFileName(const std::string& name) override { BatchPlotRun().SetPlotName(name); }
  std::string OutputFolder() override { return BatchPlotRun().OutputFolder(); }
  std::string NameSuffix() override { return BatchPlotRun().NameSuffix(); }
  uint8_t PdfLayering() override { return BatchPlotRun().PdfLayering(); }
  int32_t Copies() override { return BatchPlotRun().Copies(); }
};

bool DrawingIsOpen() { return Shell().HasActiveDrawing(); }

// The status line of a row.
std::string RowStatus(const BatchRow& row) {
  const std::string caption = BatchCmdCaption(row.cmd, row.projectForm);
  switch (row.cmd) {
    case BatchCmd::OpenDrawing: return Msg(kMsgRunOpening) + row.argument;
    case BatchCmd::UseCurrentView: return Msg(kMsgStatusCurrentView);
    case BatchCmd::SelectSheet: return Msg(kMsgStatusSheet) + row.argument + "\"";
    case BatchCmd::SelectNamedView: return Msg(kMsgStatusNamedView) + row.argument + "\"";
    case BatchCmd::SelectView: return Msg(kMsgStatusView) + row.argument;
    case BatchCmd::Select3DView: return Msg(kMsgStatus3DView) + row.argument + "\"";
    case BatchCmd::Plot: return Msg(kMsgRunPlotting);
    case BatchCmd::CloseDrawing: return Msg(kMsgStatusClosing);
    case BatchCmd::EndOfRun: return {};
    default: return Msg(kMsgStatusWorking) + caption;
  }
}

// A number argument; text that is no number counts as 0.
int32_t NumberOf(const std::string& text) {
  try {
    size_t used = 0;
    const long v = std::stol(TrimBlanks(text), &used);
    return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<int32_t>(v);
  } catch (...) {
    return 0;
  }
}

}  // namespace

// ---- the window ----

TBatchPlotRun::TBatchPlotRun(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("BatchPlotRun"));
  // No system menu: a run ends by finishing or by Stop.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QtOf(Msg(kMsgBatchSetupCaption)));
  auto* layout = new QVBoxLayout(this);
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("CommandList"));
  list_->setRootIsDecorated(false);
  list_->setColumnCount(3);
  list_->setHeaderLabels({QtOf(Msg(kMsgColumnCommand)), QtOf(Msg(kMsgColumnInfo)), QtOf(Msg(kMsgColumnResult))});
  list_->header()->resizeSection(2, 500);
  layout->addWidget(list_, 1);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("StatusLine"));
  layout->addWidget(status_);
  progress_ = new QProgressBar(this);
  layout->addWidget(progress_);
  auto* buttons = new QHBoxLayout;
  suppressRedraws_ = new QCheckBox(this);
  suppressRedraws_->setObjectName(QStringLiteral("SuppressRedraws"));
  buttons->addWidget(suppressRedraws_);
  buttons->addStretch(1);
  stop_ = new QPushButton(QtOf(Msg(kMsgStopButton)), this);
  stop_->setObjectName(QStringLiteral("StopButton"));
  details_ = new QPushButton(QtOf(Msg(kMsgDetailsButton)), this);
  details_->setObjectName(QStringLiteral("DetailsButton"));
  close_ = new QPushButton(QtOf(Msg(kMsgCloseButton)), this);
  close_->setObjectName(QStringLiteral("CloseButton"));
  buttons->addWidget(stop_);
  buttons->addWidget(details_);
  buttons->addWidget(close_);
  layout->addLayout(buttons);
  connect(stop_, &QPushButton::clicked, this, [this] { StopClicked(); });
  connect(details_, &QPushButton::clicked, this, [this] { DetailsClicked(); });
  connect(close_, &QPushButton::clicked, this, [this] { accept(); });
  startTimer_.setSingleShot(true);
  startTimer_.setInterval(kStartDelayMs);
  connect(&startTimer_, &QTimer::timeout, this, [this] { StartTimerFired(); });
  stepTimer_.setInterval(kStepMs);
  connect(&stepTimer_, &QTimer::timeout, this, [this] { Step(); });
  resize(760, 420);
}

TBatchPlotRun::~TBatchPlotRun() { RemoveQuietHook(); }

bool TBatchPlotRun::StopRequested() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return (flags_ & kStopRequested) != 0;
}

bool TBatchPlotRun::SkipRedraws() const { return IsRunning() && suppressRedraws_->isChecked(); }

std::string TBatchPlotRun::OutputFolder() const {
  std::string folder = outputFolder_.empty() ? GetPathFolder(PATH_OUTPUT, true) : outputFolder_;
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

std::string TBatchPlotRun::NameSuffix() const {
  if (!nameSuffixOn_ || viewSuffix_.empty()) return {};
  return TrimBlanks("-" + viewSuffix_);
}

std::string TBatchPlotRun::StatusText() const {
  std::string text = std::to_string(plotsDone_) + Msg(kMsgSummaryOf) + std::to_string(commands_.PlannedPlots()) +
                     Msg(kMsgSummaryPlots);
  if (failedDrawings_ > 0) text += " " + std::to_string(failedDrawings_) + Msg(kMsgSummaryFailed);
  return text;
}

void TBatchPlotRun::InstallQuietHook() {
  if (quiet_) return;
  qApp->installEventFilter(this);
  quiet_ = true;
}

void TBatchPlotRun::RemoveQuietHook() {
  if (!quiet_) return;
  qApp->removeEventFilter(this);
  quiet_ = false;
}

bool TBatchPlotRun::eventFilter(QObject* watched, QEvent* e) {
  // Keys and clicks meant for the drawing windows would start commands in
  // the middle of the run; the run's own window and the dialogs it shows
  // keep theirs.
  if (!IsRunning()) return QDialog::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (!widget) break;
      QWidget* top = widget->window();
      if (top == this || qobject_cast<QDialog*>(top)) break;
      return true;
    }
    default: break;
  }
  return QDialog::eventFilter(watched, e);
}

void TBatchPlotRun::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  StartShown();
}

void TBatchPlotRun::StartShown() {
  finished_ = false;
  if (options_.log && BatchLog().Open()) {
    BatchLog().WriteLine(std::string());
    BatchLog().WriteStamped(Msg(kMsgLogStart));
    if (options_.copies > 1)
      BatchLog().WriteLine(Msg(kMsgLogCopies) + std::to_string(options_.copies) + Msg(kMsgLogCopiesEnd));
    BatchLog().WriteLine(std::string());
  }
  InstallQuietHook();
  startedWithDrawing_ = Shell().HasActiveDrawing();
  drawingPath_ = Shell().ActiveDrawingName();
  savedView_ = NilAddr();
  viewChanged_ = false;
  if (startedWithDrawing_) {
    // The view the user had comes back when the run ends.
    ViewRecord current;
    view_getcurr(current);
    ViewRecord v = view_unlinked_copy(current);
    v.isSheet = 0;
    SetViewName(v, kSavedViewName);
    QuietUndo quiet;
    if (view_add(v)) {
      const lgl_addr at = v.addr;
      savedView_ = at;
    }
  }
  suppressRedraws_->setChecked(options_.skipRedraws);
  suppressRedraws_->setText(QtOf(options_.skipRedrawsCaption));
  ResetDrawingSettings();
  viewSuffix_.clear();
  details_->setText(QtOf(Msg(list_->isVisible() ? kMsgDetailsHide : kMsgDetailsShow)));
  list_->clear();
  for (const BatchRow& row : commands_.Rows()) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, QtOf(BatchCmdCaption(row.cmd, row.projectForm)));
    item->setText(1, QtOf(row.argument));
  }
  progress_->setRange(0, std::max<int>(1, static_cast<int>(commands_.Rows().size())));
  progress_->setValue(0);
  close_->setEnabled(false);
  stop_->setEnabled(true);
  startTimer_.start();
}

void TBatchPlotRun::StartTimerFired() {
  close_->setEnabled(false);
  stop_->setEnabled(true);
  flags_ &= static_cast<uint8_t>(~kStopRequested);
  status_->clear();
  errorText_.clear();
  if (commands_.Rows().empty()) {
    FinishRun();
    return;
  }
  list_->clearSelection();
  plotsDone_ = 0;
  failedDrawings_ = 0;
  current_ = -1;
  retry_ = false;
  openTries_ = 0;
  flags_ = kRunning | (DrawingIsOpen() ? kDrawingOpen : 0);
  stepTimer_.start();
}

void TBatchPlotRun::ResetDrawingSettings() {
  dateTimeStamp_ = false;
  projectOpened_ = false;
  outputMode_ = options_.outputKind;
  nameSuffixOn_ = outputMode_ != 2;
  macroKey_ = 0;
  printerIndex_ = -1;
  printerName_.clear();
  bin_.clear();
  penTable_.clear();
  outputFolder_.clear();
  layerFileLayers_.clear();
}

void TBatchPlotRun::ShowRow(int32_t index) {
  if (QTreeWidgetItem* item = list_->topLevelItem(index)) list_->scrollToItem(item);
  progress_->setValue(index + 1);
  status_->setText(QtOf(RowStatus(commands_.Rows()[static_cast<size_t>(index)])));
}

void TBatchPlotRun::FinishRow(int32_t index) {
  std::vector<BatchRow>& rows = commands_.Rows();
  if (index < 0 || index >= static_cast<int32_t>(rows.size())) return;
  BatchRow& row = rows[static_cast<size_t>(index)];
  if (row.image >= 0) return;  // already recorded (the extra step of a stop)
  if (flags_ & kStopRequested) {
    row.result = Msg(kMsgRunStopped);
    row.image = 2;
  } else if (!errorText_.empty()) {
    row.result = (flags_ & kPlotterError) ? errorText_ : Msg(kMsgRunErrorPrefix) + errorText_;
    row.image = 1;
  } else {
    row.image = 0;
    if (row.cmd == BatchCmd::Plot) {
      row.result = Msg(kMsgRunPlotDone);
      if (outputMode_ != 0) row.result += Msg(kMsgRunPlotTo) + plotName_;
      ++plotsDone_;
    }
  }
  if (QTreeWidgetItem* item = list_->topLevelItem(index)) {
    item->setText(2, QtOf(row.result));
    item->setData(0, Qt::UserRole, row.image);
  }
  BatchLog().LogRow(BatchCmdCaption(row.cmd, row.projectForm), row.argument, row.result);
}

void TBatchPlotRun::Step() {
  stepTimer_.stop();
  if (!IsRunning()) return;
  std::vector<BatchRow>& rows = commands_.Rows();
  bool ended = false;
  for (;;) {
    if (current_ >= 0 && !retry_) FinishRow(current_);
    errorText_.clear();
    const int32_t last = static_cast<int32_t>(rows.size()) - 1;
    if (rows.empty() || (current_ >= last && !retry_) || (flags_ & kStopRequested)) {
      ended = true;
      break;
    }
    if (!retry_) ++current_;
    retry_ = false;
    ShowRow(current_);
    BatchRow& row = rows[static_cast<size_t>(current_)];
    const bool drawingOpen = (flags_ & kDrawingOpen) != 0;
    if ((row.cmd == BatchCmd::CloseDrawing && drawingOpen) || row.cmd == BatchCmd::EndOfRun) {
      Execute(row);
    } else if (drawingOpen && (flags_ & (kDrawingError | kPlotterError))) {
      errorText_ = Msg(kMsgRunSkipped);
    } else {
      // The row may add rows: its reference is not used afterwards.
      BatchRow copy = row;
      Execute(copy);
    }
    if (errorText_.empty() && !(flags_ & kDrawingError)) break;
    if (retry_) break;
    QCoreApplication::processEvents();
  }
  if (ended) {
    if ((flags_ & kStopRequested) && (flags_ & kDrawingOpen) && !startedWithDrawing_) {
      // One more step records the stop on the row and ends.
      CloseDrawing();
    } else {
      flags_ = 0;
    }
  }
  if (IsRunning()) stepTimer_.start();
  else FinishRun();
}

void TBatchPlotRun::FinishRun() {
  flags_ = 0;
  close_->setEnabled(true);
  stop_->setEnabled(false);
  const std::string summary = StatusText();
  status_->setText(QtOf(summary));
  if (BatchLog().IsOpen()) {
    BatchLog().WriteLine(std::string());
    BatchLog().WriteLine(summary);
    BatchLog().WriteLine(std::string());
    BatchLog().WriteStamped(Msg(kMsgLogEnd));
    BatchLog().WriteLine(std::string());
  }
  BatchLog().Close();
  if (!isnil(savedView_) && DrawingIsOpen()) {
    ViewRecord v;
    if (view_get(v, savedView_)) {
      if (viewChanged_) view_apply(v, true);
      QuietUndo quiet;
      view_del(v);
    }
  }
  savedView_ = NilAddr();
  finished_ = true;
}

void TBatchPlotRun::StopClicked() {
  if (!IsRunning()) return;
  const bool wasActive = stepTimer_.isActive();
  stepTimer_.stop();
  if (QMessageBox::question(this, windowTitle(), QtOf(Msg(kMsgRunStopQuestion))) == QMessageBox::Yes)
    flags_ |= kStopRequested;
  if (wasActive || IsRunning()) stepTimer_.start();
}

void TBatchPlotRun::DetailsClicked() {
  list_->setVisible(!list_->isVisible());
  details_->setText(QtOf(Msg(list_->isVisible() ? kMsgDetailsHide : kMsgDetailsShow)));
  adjustSize();
}

void TBatchPlotRun::reject() {
  // Escape closes nothing while the run works.
  if (IsRunning()) return;
  QDialog::reject();
}

void TBatchPlotRun::done(int r) {
  if (IsRunning()) return;
  startTimer_.stop();
  stepTimer_.stop();
  RemoveQuietHook();
  QDialog::done(r);
}

// ---- the commands ----

void TBatchPlotRun::Fail(const std::string& text) {
  errorText_ = text;
  flags_ |= kDrawingError;
}

void TBatchPlotRun::CloseDrawing() {
  // Closed without saving; its working files go with it, so the next open
  // of the drawing finds nothing to recover.
  Shell().CloseActiveDrawing(true);
  flags_ &= static_cast<uint8_t>(~(kDrawingOpen | kDrawingError | kPlotterError));
}

void TBatchPlotRun::OpenDrawingRow(const BatchRow& row) {
  drawingPath_ = row.argument;
  if (flags_ & kDrawingOpen) CloseDrawing();
  if (platform::FileExists(row.argument)) {
    errorText_.clear();
    if (Shell().OpenDrawingWindow(row.argument, row.argument, false, true) && DrawingIsOpen()) {
      openTries_ = 0;
      flags_ |= kDrawingOpen;
      const std::string left = errorText_;
      ResetDrawingSettings();
      projectOpened_ = row.projectForm;
      viewSuffix_ = row.projectForm ? Msg(kMsgRunViewSuffixCurrent) : std::string();
      if (!left.empty()) {
        errorText_ = left;
        flags_ |= kDrawingError;
      }
      return;
    }
    // A drawing that exists but does not open is tried again, a few times.
    if (++openTries_ < kOpenTries) {
      errorText_.clear();
      retry_ = true;
      return;
    }
  }
  openTries_ = 0;
  errorText_ = Msg(kMsgRunOpenFailed);
  flags_ &= static_cast<uint8_t>(~kDrawingOpen);
  ++failedDrawings_;
}

void TBatchPlotRun::EnterPlotter(bool prepare) {
  prepare_ = prepare;
  if (!prepare) {
    for (lgl_addr a : layerFileLayers_) {
      LyrRecord l;
      if (!lyr_get(a, l) || l.on) continue;
      l.on = 1;
      lyr_put(l);
    }
  }
  if (RegisteredStateProc(kMenuPlotter)) {
    menu_enter(kMenuPlotter);
    setcallflag(1);
  }
  prepare_ = false;
  if (!errorText_.empty()) flags_ |= kPlotterError;
}

void TBatchPlotRun::SelectView(int32_t n, const std::string& suffix) {
  SetSavevarLayoutMode(false);
  view_setmode(0);
  int32_t next = 0;
  viewRequest_ = ValueRequest{};
  callView(n, &viewRequest_, &next);
  if (next != 0 && RegisteredStateProc(next)) {
    menu_enter(next);
    setcallflag(1);
  }
  viewChanged_ = true;
  viewSuffix_ = suffix;
}

void TBatchPlotRun::Execute(BatchRow& row) {
  const std::string& arg = row.argument;
  const bool open = (flags_ & kDrawingOpen) != 0;
  switch (row.cmd) {
    case BatchCmd::OpenDrawing: OpenDrawingRow(row); break;
    case BatchCmd::PreparePlot:
      // Nothing to prepare after a failed open.
      if (!open) errorText_ = Msg(kMsgRunNoDrawing);
      else EnterPlotter(true);
      break;
    case BatchCmd::UseCurrentView:
      if (open) SetSavevarLayoutMode(false);
      viewSuffix_ = Msg(kMsgRunViewSuffixCurrent);
      break;
    case BatchCmd::SelectSheet: {
      int32_t sheet = 0;
      if (!open) {
        errorText_ = Msg(kMsgRunNoDrawing);
      } else if (FindSheetByName(arg, sheet)) {
        SetSavevarLayoutSheet(sheet);
        SetSavevarLayoutMode(true);
        viewSuffix_ = Msg(kMsgSheetSuffix) + arg;
      } else {
        Fail(Msg(kMsgSheetMissing) + arg + Msg(kMsgSheetMissingEnd));
      }
      break;
    }
    case BatchCmd::AddLayerFile: {
      if (!open) {
        errorText_ = Msg(kMsgRunNoDrawing);
        break;
      }
      BatchLayerFileRequest& r = BatchLayerFile();
      r.fileName = arg.substr(0, 255);
      r.layer = NilAddr();
      r.requested = 1;
      if (RegisteredStateProc(kMenuBatchLayerFile)) {
        menu_enter(kMenuBatchLayerFile);
        setcallflag(1);
      }
      r.requested = 0;
      if (!errorText_.empty()) flags_ |= kDrawingError;
      if (!isnil(r.layer)) AddLayerFileLayer(r.layer);
      break;
    }
    case BatchCmd::SelectNamedView: {
      if (!open) {
        errorText_ = Msg(kMsgRunNoDrawing);
        break;
      }
      int32_t found = 0;
      for (int32_t k = 1; k <= 10 && found == 0; ++k)
        if (SameTextIgnoringCase(TrimBlanks(ViewSlotName(SavevarViewSlot(k))), TrimBlanks(arg))) found = k;
      if (found > 0) SelectView(found, Msg(kMsgViewSuffix) + arg);
      else Fail(Msg(kMsgNamedViewMissing) + arg + Msg(kMsgSheetMissingEnd));
      break;
    }
    case BatchCmd::SelectView: {
      if (!open) {
        errorText_ = Msg(kMsgRunNoDrawing);
        break;
      }
      const int32_t n = std::clamp(NumberOf(arg), 1, 10);
      SelectView(n, Msg(kMsgViewSuffix) + std::to_string(n));
      break;
    }
    case BatchCmd::Select3DView: {
      if (!open) {
        errorText_ = Msg(kMsgRunNoDrawing);
        break;
      }
      ViewRecord v;
      if (!view_findbyname(arg, v)) {
        Fail(Msg(kMsg3DViewMissing) + arg + Msg(kMsgSheetMissingEnd));
        break;
      }
      ViewRecord stored;
      const lgl_addr at = v.addr;
      if (!view_get(stored, at)) {
        Fail(Msg(kMsg3DViewFailed) + arg + "\"");
        break;
      }
      view_apply(stored, true);
      SetSavevarLayoutMode(false);
      viewChanged_ = true;
      viewSuffix_ = Msg(kMsg3DViewSuffix) + arg;
      break;
    }
    case BatchCmd::Plot:
      if (!open) {
        errorText_ = Msg(kMsgRunNoDrawing);
        break;
      }
      if (macroKey_ > 0) DispatchKey(macroKey_);
      // A project drawing plots without a check plot.
      if (projectOpened_ && PrintSetup.checkPlotMode != 0) PrintSetup.checkPlotMode = 0;
      EnterPlotter(false);
      flags_ &= static_cast<uint8_t>(~kDrawingError);
      break;
    case BatchCmd::CloseDrawing:
      if (open) CloseDrawing();
      else errorText_ = Msg(kMsgRunNoDrawingToClose);
      break;
    case BatchCmd::EndOfRun: break;
    case BatchCmd::BeginDOSCommands: systemLines_.clear(); break;
    case BatchCmd::DOSCommand: systemLines_.push_back(arg); break;
    case BatchCmd::EndDOSCommands: {
      std::string file;
      if (!systemLines_.empty() && RunCommandFile(systemLines_, true, &file)) {
        for (const std::string& line : systemLines_) BatchLog().WriteLine("  " + file + ": " + line);
      }
      systemLines_.clear();
      break;
    }
    case BatchCmd::SetPlotToFile:
      outputMode_ = 2;
      nameSuffixOn_ = false;
      break;
    case BatchCmd::SetPlotToPLTFile:
      outputMode_ = 1;
      nameSuffixOn_ = true;
      break;
    case BatchCmd::SetPlotToPDFFile:
      outputMode_ = 3;
      nameSuffixOn_ = true;
      break;
    case BatchCmd::SetPenWidth:
      if (open) SetSavevarPlotPenWidth(std::max(1, NumberOf(arg)));
      break;
    case BatchCmd::SetOvershoot:
      if (open) SetSavevarOvershootsShown(NumberOf(arg) == 1);
      break;
    case BatchCmd::ShowLineWeight:
      if (open) SetSavevarLineWeightsShown(NumberOf(arg) == 1);
      break;
    case BatchCmd::ShowHatch:
      if (open) SetSavevarHatchShown(NumberOf(arg) == 1);
      break;
    case BatchCmd::DateTimeStamp: dateTimeStamp_ = true; break;
    case BatchCmd::Pause: {
      const int32_t seconds = std::clamp(NumberOf(arg), 0, kPauseLimit);
      QElapsedTimer clock;
      clock.start();
      while (clock.elapsed() < seconds * 1000LL && !(flags_ & kStopRequested)) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      break;
    }
    case BatchCmd::KeyboardMacro:
      if (!arg.empty()) macroKey_ = static_cast<uint8_t>(arg[0]) + 1000;
      break;
    case BatchCmd::LoadPenTable: {
      std::string table = TrimBlanks(arg);
      if (!table.empty() && table.find('.', table.find_last_of("\\/") + 1) == std::string::npos) {
        const std::string def = Msg(kMsgDefaultPenTable);
        const size_t dot = def.rfind('.');
        if (dot != std::string::npos) table += def.substr(dot);
      }
      if (!table.empty() && !platform::FileExists(table)) {
        const size_t slash = table.find_last_of("\\/");
        const std::string inSupport =
            PathInFolder(PATH_SUPPORT, slash == std::string::npos ? table : table.substr(slash + 1));
        if (platform::FileExists(inSupport)) table = inSupport;
        else table.clear();
      }
      if (table.empty()) {
        Fail("Pen table file not found: " + arg);
        penTable_.clear();
      } else {
        penTable_ = table;
      }
      break;
    }
    case BatchCmd::SetPrinter: {
      const int32_t index = PrinterIndexByName(arg);
      if (index < 0) {
        Fail("Printer not found : " + arg);
        break;
      }
      printerIndex_ = index;
      printerName_ = arg;
      ShowPrintSetup();
      break;
    }
    case BatchCmd::SetPrinterBin:
      bin_ = arg;
      if (!SelectPrinterBin(arg)) {
        Fail("Printer bin not found : " + arg);
        bin_.clear();
      }
      break;
    case BatchCmd::SetOutputFolder: {
      outputFolder_ = arg;
      ForceFolder(arg);
      if (!platform::FolderExists(arg)) {
        Fail("Unable to create output directory: " + arg);
        outputFolder_.clear();
      }
      break;
    }
    case BatchCmd::GetViewsToPlot: {
      if (!open) {
        errorText_ = Msg(kMsgRunNoDrawing);
        break;
      }
      batchstates states;
      LoadBatchStates(states);
      commands_.InsertMode(current_ + 1);
      for (const std::string& file : states.layerFiles) commands_.Add(BatchCmd::AddLayerFile, file);
      if (states.flags & 1) {
        commands_.Add(BatchCmd::UseCurrentView);
        commands_.Add(BatchCmd::Plot);
      }
      for (int32_t k = 2; k <= 11; ++k)
        if (states.flags & (1 << k)) {
          commands_.Add(BatchCmd::SelectNamedView, TrimBlanks(ViewSlotName(SavevarViewSlot(k - 1))));
          commands_.Add(BatchCmd::Plot);
        }
      for (const std::string& item : states.items) {
        if (item.rfind("3DV-", 0) == 0 && item.size() > 4) {
          commands_.Add(BatchCmd::Select3DView, item.substr(4));
          commands_.Add(BatchCmd::Plot);
        } else if (item.rfind("Sheet-", 0) == 0 && item.size() > 6) {
          commands_.Add(BatchCmd::SelectSheet, item.substr(6));
          commands_.Add(BatchCmd::Plot);
        }
      }
      commands_.AppendMode();
      // The list view follows the rows.
      for (int32_t i = list_->topLevelItemCount(); i < static_cast<int32_t>(commands_.Rows().size()); ++i) {
        auto* item = new QTreeWidgetItem;
        list_->insertTopLevelItem(i, item);
      }
      for (int32_t i = current_ + 1; i < static_cast<int32_t>(commands_.Rows().size()); ++i) {
        const BatchRow& r = commands_.Rows()[static_cast<size_t>(i)];
        QTreeWidgetItem* item = list_->topLevelItem(i);
        item->setText(0, QtOf(BatchCmdCaption(r.cmd, r.projectForm)));
        item->setText(1, QtOf(r.argument));
        item->setText(2, QtOf(r.result));
      }
      progress_->setRange(0, static_cast<int>(commands_.Rows().size()));
      break;
    }
  }
}

// ---- services ----

TBatchPlotRun& BatchPlotRun() {
  if (!RunInstance()) RunInstance() = new TBatchPlotRun(nullptr);
  return *RunInstance();
}

bool BatchPlotRunning() { return RunInstance() && RunInstance()->IsRunning(); }

bool FindSheetByName(const std::string& name, int32_t& number) {
  const std::string wanted = TrimBlanks(name);
  if (wanted.empty() || !DrawingIsOpen()) return false;
  for (int32_t s = 0; s < 256; ++s)
    if (SameTextIgnoringCase(SheetDisplayName(s), wanted)) {
      number = s;
      return true;
    }
  return false;
}

void MenuBatchPlot() {
  TBatchPlotSetup& setup = BatchPlotSetup();
  if (setup.isVisible() || BatchPlotRunning()) return;
  const int result = setup.exec();
  if (result != kBatchPlotResult) return;
  TBatchPlotRun& run = BatchPlotRun();
  run.Options() = setup.RunOptions();
  run.exec();
}

void RegisterBatchPlotting() {
  static RunSource source;
  SetBatchPlotRunSource(&source);
  RegisterBatchLayerFileState();
}

}  // namespace krvn
