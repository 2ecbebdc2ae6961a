#include "shell/drawform.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QToolTip>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "exchange/clipboard/kv_clipboard.h"
#include "attributes/properties/object_properties_form.h"
#include "commands/cursor_ink.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/symbol_template_states.h"
#include "commands/command_state.h"
#include "commands/input_delivery.h"
#include "commands/shell_services.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/bits_dates.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/snap_settings.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/text_composers.h"
#include "database/address_space.h"
#include "database/db_errors.h"
#include "database/record_gather.h"
#include "database/undo_buffer.h"
#include "dialogs/symlayer_manager_dialog.h"
#include "dialogs/xref_manager_dialog.h"
#include "files/exchange_services.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "dialogs/kv_timer.h"
#include "display/line_output.h"
#include "display/display_list.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "display/view_routines.h"
#include "display/view_window.h"
#include "files/drawing_names.h"
#include "files/new_drawing.h"
#include "files/save_drawing.h"
#include "files/xref_instances.h"
#include "files/xref_spaces.h"
#include "platform/dialogs.h"
#include "platform/input_pump.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/virtual_keys.h"
#include "shell/drawing_windows.h"
#include "shading/quick/qs_settings.h"
#include "processing3d/tessellation/tess_contract.h"
#include "shell/snap_popup.h"
#include "shell/main_window.h"
#include "shell/view_menu_commands.h"
#include "shell/window_image.h"
#include "shell/toolbar_status.h"
#include "controls/desktop_open.h"
#include "shell/toolbars.h"
#include "shell/symbol_layer_menu.h"
#include "views3d/view_steps.h"

namespace krvn {

TWinView WinViews[kMultiViewCount];

namespace {

TDrawform* g_active = nullptr;
std::vector<TDrawform*> g_windows;
// A drawing window is painting: copies made meanwhile are shown by a later paint.
bool g_painting = false;
// The input field shows: the autosave timers wait.
bool g_autoSaveSuspended = false;

// Suspends the autosave timers while the main window's input field shows.
class InputFieldWatcher final : public QObject {
 public:
  void Watch(QObject* field) {
    if (!field || field == watched_) return;
    if (watched_) watched_->removeEventFilter(this);
    watched_ = field;
    field->installEventFilter(this);
    if (auto* w = qobject_cast<QWidget*>(field)) SuspendAutoSaveTimers(w->isVisible());
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) SuspendAutoSaveTimers(true);
    else if (event->type() == QEvent::Hide) SuspendAutoSaveTimers(false);
    return false;
  }

 private:
  QPointer<QObject> watched_;
};

void ResetDrawform() {
  g_active = nullptr;
  g_autoSaveSuspended = false;
  std::memset(WinViews, 0, sizeof WinViews);
}
KRVN_GLOBAL_RESET(&ResetDrawform);

}  // namespace

// The client area: paints the window image, and hands the mouse to the form.
class DrawformCanvas : public QWidget {
 public:
  explicit DrawformCanvas(TDrawform* form) : QWidget(form), form_(form) {
    setObjectName(QStringLiteral("DrawingCanvas"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // The window draws its own cross-hair.
    setCursor(Qt::BlankCursor);
  }

 protected:
  void paintEvent(QPaintEvent* event) override { form_->CanvasPaint(event); }
  void resizeEvent(QResizeEvent*) override { form_->CanvasResized(); }
  void mousePressEvent(QMouseEvent* e) override { form_->MouseDown(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { form_->MouseUp(e); }
  void mouseMoveEvent(QMouseEvent* e) override { form_->MouseMove(e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { form_->MouseDoubleClick(e); }
  void wheelEvent(QWheelEvent* e) override { form_->MouseWheel(e); }
  void leaveEvent(QEvent*) override { form_->MouseLeave(); }

 private:
  TDrawform* form_;
};

// What the mouse input asks of its drawing window, answered from what the
// window and the main window have.
class DrawformMouseWindow final : public DrawingMouseWindow {
 public:
  explicit DrawformMouseWindow(TDrawform* form) : form_(form) {}
  bool IsActiveForm() override { return form_->IsActive(); }
  void SetScreenCursor(ScreenCursor cursor) override {
    if (form_->canvas_) form_->canvas_->setCursor(cursor == ScreenCursor::SizeAll ? Qt::SizeAllCursor : Qt::BlankCursor);
  }
  void XorCrossHair(const point& at) override { cursor_toggle(at); }
  void RedrawDrawing() override { RedrawWholeDrawing(); }
  bool InputFieldVisible() override { return platform::CurrentMessageSink().inputFieldVisible(); }
  int32_t RunningCommand() override { return MState().cmd_active ? MState().cur_menu : 0; }
  int32_t HyperViewFlags() override { return form_->HyperViewFlags(); }
  void XorSnapMarker(const point& at) override {
    DrawHoverMarker(at);
    if (form_->canvas_) form_->canvas_->update();
  }
  void OpenSnapPopup(int32_t x, int32_t y) override { form_->OpenSnapMenu(x, y); }
  // The cursor's offset from the reference point in the coordinate boxes:
  // X and Y as signed distances, the angle in the drawing's angle format,
  // the distance.
  void ShowReadouts(double dx, double dy, double angle, double distance) override {
    TMainToolbars* t = MainToolbars();
    TCoordinateToolbar* c = t ? t->Coordinates() : nullptr;
    if (!c) return;
    const auto signedDistance = [](double v) { return (v < 0 ? "-" : "") + cvdisst(v); };
    std::string a;
    strcat_ang(a, 255, false, angle);
    c->ShowField(1, signedDistance(dx), false);
    c->ShowField(2, signedDistance(dy), false);
    c->ShowField(3, a, false);
    c->ShowField(4, cvdisst(distance), false);
  }
  void ClearReadouts() override { coord_fields_clear(false); }
  void ShowHoverHint(const point& at, const std::string& text) override { form_->DoShowHint(at, text); }
  bool PlotLayoutHover() override { return Plotting().LayoutHoverMode(); }
  bool FindPlotDetail(const point& at, point* corners4, int64_t& address, std::string& hint) override {
    return Plotting().LayoutDetailAt(at, corners4, address, hint);
  }
  // The highlight is drawn in XOR on the window image: drawn again, it goes.
  void DrawHighlightBox(const point* corners4, const std::string& hint) override {
    XorHighlightBox(corners4);
    const point mid{(corners4[0].x + corners4[2].x) / 2, (corners4[0].y + corners4[2].y) / 2, 0.0};
    form_->ShowHintBelow(mid, hint);
  }
  void EraseHighlightBox() override {
    if (form_->mouse_->HighlightShown()) XorHighlightBox(form_->mouse_->HighlightCorners());
  }
  void HideHint() override { QToolTip::hideText(); }
  void ShowEntityProperties(lgl_addr entity, const point& pick) override {
    ShowObjectProperties(MainWindow(), entity, &pick);
  }
  void OpenReferenceFile(const EntRecord& instance) override {
    std::string file;
    if (!xref_refname(instance, file) || !xref_findfile(file, 259)) return;
    const size_t dot = file.rfind('.'), slash = file.find_last_of("/\\");
    const std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : file.substr(dot);
    if (IsAecFileExt(ext, true)) {
      OpenIfExists(file, true);
      return;
    }
    ShellOpenFile(file, false, true, true);
  }
  void ShowReferenceManager(lgl_addr instance) override { XrefManagerWindow().ShowFor(instance); }
  void ShowSymbolLayers(lgl_addr instance) override { ShowSymbolLayerManager(instance); }

 private:
  TDrawform* form_;
};

namespace {

MouseButton ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return MouseButton::Left;
    case Qt::RightButton:
      return MouseButton::Right;
    case Qt::MiddleButton:
      return MouseButton::Middle;
    default:
      return MouseButton::None;
  }
}

MouseInput InputOf(const QWidget* canvas, const QMouseEvent* e) {
  return CanvasMouseInput(canvas, e->position().toPoint(), ButtonOf(e->button()),
                          platform::ModifiersOfQt(static_cast<int>(e->modifiers())));
}

}  // namespace

MouseInput CanvasMouseInput(const QWidget* canvas, const QPoint& at, MouseButton button, int32_t modifiers) {
  // Qt counts rows down from the top; the device counts them up from the
  // bottom row, as the view's transform does.
  const int32_t height = canvas ? std::max(1, canvas->height()) : 1;
  return MouseInput{at.x(), height - 1 - at.y(), button, modifiers};
}

void InitWinViews() {
  const std::string base = msg_get(kMsgMultiViewName);
  for (int i = 0; i < kMultiViewCount; ++i) {
    TWinView v{};
    std::string name = base + std::to_string(i);
    if (name.size() < 80) name.append(80 - name.size(), ' ');
    name.resize(std::min<size_t>(name.size(), 81));
    v.viewName[0] = static_cast<uint8_t>(name.size());
    std::memcpy(v.viewName + 1, name.data(), name.size());
    std::memcpy(&WinViews[i], &v, sizeof v);
  }
}

namespace {

// Each window's reference list, made with the window and freed with it.
std::map<const TDrawform*, std::unique_ptr<TXRefAddrSpcList>> g_xrefLists;

TXRefAddrSpcList* XrefListOf(const TDrawform* w) {
  auto it = g_xrefLists.find(w);
  return it == g_xrefLists.end() ? nullptr : it->second.get();
}

}  // namespace

TDrawform::TDrawform(QMdiArea* area) {
  setAttribute(Qt::WA_DeleteOnClose);
  canvas_ = new DrawformCanvas(this);
  setWidget(canvas_);
  mouseWindow_ = std::make_unique<DrawformMouseWindow>(this);
  mouse_ = std::make_unique<DrawingMouse>(*mouseWindow_);
  autoSaveTimer_ = new TKVTimer(this);
  autoSaveTimer_->setObjectName(QStringLiteral("AutoSaveTimer"));
  autoSaveTimer_->SetOnTimer([this](TKVTimer*) { AutoSaveTimerTimer(); });
  commitTimer_ = new QTimer(this);
  commitTimer_->setObjectName(QStringLiteral("CommitTimer"));
  commitTimer_->setInterval(kCommitIntervalMs);
  connect(commitTimer_, &QTimer::timeout, this, [this] { CommitTimerTimer(); });
  idleListTimer_ = new QTimer(this);
  idleListTimer_->setObjectName(QStringLiteral("IdleListTimer"));
  idleListTimer_->setInterval(kIdleListCheckMs);
  connect(idleListTimer_, &QTimer::timeout, this, [this] { IdleListTimerTimer(); });
  if (TfTalvex* main = MainWindow()) {
    static InputFieldWatcher watcher;
    watcher.Watch(main->inputField());
  }
  FormCreate();
  area->addSubWindow(this);
  connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    if (w == this) FormActivate();
  });
  showMaximized();
  ApplyWindowTransparency(this);
}

TDrawform::~TDrawform() { FormDestroy(); }

// The drawing's name as the program keeps it rides on the window; the
// title shows it the way the user's system writes paths.
std::string TDrawform::Caption() const {
  const QByteArray b = property("drawingName").toByteArray();
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}
void TDrawform::SetCaption(const std::string& name) {
  setProperty("drawingName", QByteArray(name.data(), static_cast<qsizetype>(name.size())));
  setWindowTitle(platform::PathToQString(name));
  // References beside the drawing are looked for in its folder.
  if (TXRefAddrSpcList* list = XrefListOf(this)) list->SetDrawingName(name);
}

bool TDrawform::IsActive() const { return g_active == this; }

void TDrawform::FormCreate() {
  if (g_active) {
    TrackInactiveTime(false);
    g_active->Deactivate(true);
  }
  // This drawing's clock has not been paused yet.
  StateRec.paused = 0;
  StateRec.pausedMinutes = 0;
  StateRec.pauseStamp = 0;
  g_windows.push_back(this);
  g_active = this;
  state_ = kWindowCreated;
  g_xrefLists[this] = std::make_unique<TXRefAddrSpcList>();
  SetCurrentXRefList(XrefListOf(this));
  SetCaption("New");
  int32_t templateWidth = Read_Ini_Integer("TemplateWindow", "WIDTH", 0);
  if (templateWidth < 1) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    templateWidth = screen ? screen->geometry().width() / 7 : 0;
  }
  setMinimumSize(static_cast<int>(std::lround(1.5 * templateWidth)), 100);
  // HyperView clicks are on; Shift joins Alt when the setting asks for both.
  const QString hyper = QString::fromStdString(Read_Ini_String("General", "HYPERVIEW")).toUpper();
  hyperView_ = 2 | ((hyper == QStringLiteral("SHIFT+ALT") || hyper == QStringLiteral("ALT+SHIFT")) ? 1 : 0);
  closeMode_ = kCloseNone;
  SetAutoSaveTimer(false);
  autoSaveTimer_->SetInterval(0);
  // The back buffer: the display's surface of the client size.
  surface_ = std::make_unique<DrawingSurface>(std::max(1, canvas_->width()), std::max(1, canvas_->height()),
                                              window_background(), this);
  surface_->ready_state = kWindowCreated;
  surface_->split_width = templateWidth;
  SetActiveSurface(surface_.get());
  // The drawing this window opens becomes the active space; until then
  // there is none, never the previous window's.
  SetActiveAddrSpace(nullptr);
  SetKeyInputTarget(nullptr);
  SetActiveDrawingLogs(&logs_);
  InitWinViews();
  keyqueue_clear();
  mstate_clear();
  // The previous window kept its cursor and preview state with its context:
  // this drawing starts with none of it, neither its reference point and
  // marker nor a preview of its command.
  Cursor() = CursorGlobals{};
  drag_mode = 0;
  // Nor its view: a new drawing makes its view slots from the matrices in
  // force and draws through them while it says plan, so the previous
  // window's projection would become this drawing's plan.
  view_reset_current();
}

void TDrawform::AdoptActiveSpace() { space_ = ActiveAddrSpace(); }

void TDrawform::SetLockFile(platform::FileDescriptor fd) {
  if (lock_.valid()) {
    lock_.close();
    platform::DeleteFile(LockFileName(Caption()));
  }
  lock_ = std::move(fd);
}

void TDrawform::CreateDrawingLog() {
  if (Read_Ini_Integer("General", "Logging", 1) != 1 || !space_) return;
  logName_ = ChangeFileExt(space_->fileName, ".log");
  logs_.session = std::fopen(platform::ToNativePath(logName_).c_str(), "w");
}

void TDrawform::CreateXRefLog(const std::string& drawingName) {
  if (!LogOpeningXRefs() || logs_.xref) return;
  const std::string file = DrawingXRefsFileName(drawingName);
  logs_.xref = std::fopen(platform::ToNativePath(file).c_str(), "wb");
  logs_.xrefActive = false;
}

void TDrawform::MakeCurrent() {
  g_active = this;
  RestoreContext(vars_);
  SetActiveAddrSpace(space_);
  SetCurrentXRefList(XrefListOf(this));
  SetActiveSurface(surface_.get());
  SetActiveDrawingLogs(&logs_);
  SetKeyInputTarget(this);
}

void TDrawform::MakeReady() {
  if (TfTalvex* main = MainWindow()) {
    main->SetMenuMode(kMenuModeDrawing);
    main->EnableMenuItems(true);
  }
  state_ = kWindowReady;
  surface_->ready_state = kWindowReady;
  Deactivate(false);
  FormResize();
  ReadAutoSaveInterval();
  setcallflag(1);
  menu_enter(0);
  try {
    // While the working file is still being copied, what opening wrote
    // waits for the commit timer: the flush would settle the copy, and the
    // window, its picture already drawn, would wait for the gigabytes of a
    // large drawing to reach the disk before it showed its readouts.
    if (space_ && !addrSpcCopying(space_)) addrSpcFlush(space_);
  } catch (const EKorvaneInvalidOperation&) {
    // Reported by the database; the pages stay dirty for the next flush.
  }
  // What opening wrote is not the user's change.
  addrSpcMarkSaved(space_);
  SetKeyInputTarget(this);
  DrawAreaEvent(kCodeRefresh, kEvCommand);
  if (platform::CurrentMessageSink().inputFieldVisible()) platform::CurrentMessageSink().hideInputField();
  SetAutoSaveTimer(true);
  commitTimer_->start();
  // The first look comes as soon as the window waits: a zoom or pan away
  // from the first picture waits for what the listing has not done yet.
  // Every look sets the interval of the next.
  idleListTimer_->start(0);
  wrtall();
}

void TDrawform::Deactivate(bool disconnect) {
  platform::MessageSink& sink = platform::CurrentMessageSink();
  messageText_ = sink.panelText(platform::Panel::Message);
  inputFieldWasVisible_ = sink.inputFieldVisible();
  if (TfTalvex* main = MainWindow()) inputFieldText_ = main->inputFieldText();
  if (inputFieldWasVisible_) sink.hideInputField();
  // Keys reach the drawings again through the main window (a file dialog
  // may have taken the filter away).
  SetAppMessageHook(true);
  SaveContext(vars_);
  if (disconnect) {
    SetKeyInputTarget(nullptr);
    mouse_->SnapTimer().stop();
    SetAutoSaveTimer(false);
  }
}

void TrackInactiveTime(bool active) {
  int32_t now = 0;
  timestamp_now(now);
  if (!active) {
    if (StateRec.paused) return;
    StateRec.pauseStamp = now;
    StateRec.paused = 1;
    return;
  }
  if (!StateRec.paused) return;
  const int32_t since = StateRec.pauseStamp;
  if (!Read_Ini_Bool("General", "No Timer Pause", false))
    StateRec.pausedMinutes = StateRec.pausedMinutes + std::max(0, timestamp_diff(now, since));
  StateRec.paused = 0;
}

void TDrawform::FormActivate() {
  if (state_ != kWindowReady || g_active == this) return;
  if (g_active) {
    TrackInactiveTime(false);
    g_active->Deactivate(true);
  }
  MakeCurrent();
  mouse_->SetActivating(true);
  TrackInactiveTime(true);
  if (TfTalvex* main = MainWindow()) {
    main->SetMenuMode(kMenuModeDrawing);
    main->EnableMenuItems(true);
    SyncViewMenuWithDrawing();
  }
  SyncSymLayerMenu();
  GetKVClipBoard().UpdateMenus();
  surface_->vector_count = 1;
  platform::MessageSink& sink = platform::CurrentMessageSink();
  sink.setPanelText(platform::Panel::Message, messageText_, 0);
  if (inputFieldWasVisible_) {
    if (TfTalvex* main = MainWindow()) {
      main->SetInputFieldMode(true);
      if (auto* field = qobject_cast<QLineEdit*>(main->inputField()))
        field->setText(platform::Cp1252ToQString(inputFieldText_));
    }
    SetAppMessageHook(false);
  } else {
    SetAppMessageHook(true);
  }
  keyqueue_clear();
  SetAutoSaveTimer(true);
  ReadAutoSaveInterval();
  // The resumed command draws its feedback again.
  DrawAreaEvent(kCodeRefresh, kEvCommand);
  wrtall();
  ApplyWindowTransparency(this);
}

int32_t TDrawform::SaveInContext(bool save, bool autosave) {
  // The countdown waits while this drawing saves.
  const bool wasSuspended = autoSaveTimer_->Suspended();
  autoSaveTimer_->SetSuspended(true);
  QPointer<TDrawform> self(this);
  TDrawform* previous = g_active;
  if (previous != this) {
    if (previous) previous->Deactivate(false);
    MakeCurrent();
  }
  int32_t result = 0;
  if (save) result = SaveDrawing(false);
  if (self && autosave && space_) {
    int32_t error = 0;
    if (AutosaveDrawing(Caption(), space_->fileName, &error)) {
      result = result ? result : 1;
      autosaveFailing_ = false;
    } else if (error != 0 && !autosaveFailing_) {
      // Said once: an autosave failing at every interval would otherwise
      // hide every other message; the next one that writes says so again.
      autosaveFailing_ = true;
      wrterr(AutosaveFailureText(Caption(), error), true);
    }
  }
  if (self && previous != this) {
    SaveContext(vars_);
    if (previous) {
      previous->MakeCurrent();
    } else {
      g_active = nullptr;
      SetKeyInputTarget(nullptr);
    }
  }
  if (self) autoSaveTimer_->SetSuspended(wasSuspended);
  return result;
}

bool TDrawform::CommitWork() {
  if (!space_ || g_active != this || ActiveAddrSpace() != space_ || !space_->journal) return false;
  // The header a commit writes is no change of the user's: a drawing that
  // matched its file still does. Otherwise the first commit after an open
  // (or after Save As, which opens the file written) marked the drawing
  // changed, and Close asked to save a drawing just saved.
  const bool unchanged = !addrSpcModified(space_);
  try {
    const bool committed = CommitDrawing() && !addrSpcCommitDue(space_);
    if (unchanged) {
      const uint64_t before = space_->savedClock;
      addrSpcMarkSaved(space_);
      // The commit wrote the working file alone: a walk that reads the
      // drawing's own file on threads of its own reads on (the commit
      // timer runs in a long walk's input pump).
      RecordGather::FileUnchanged(space_, before, space_->savedClock);
    }
    return committed;
  } catch (const EKorvaneInvalidOperation&) {
    return false;  // reported by the database; the last commit stands
  }
}

void TDrawform::CommitTimerTimer() {
  // Only between commands' steps as the event loop runs them, never inside
  // a dialog a command waits on, nor while contexts are swapped.
  // Nor while the working file is still being copied: the commit would
  // wait for the copy; the first tick after it commits.
  if (state_ != kWindowReady || g_active != this || QApplication::activeModalWidget() ||
      !addrSpcCommitDue(space_) || addrSpcCopying(space_))
    return;
  CommitWork();
}

void TDrawform::IdleListTimerTimer() {
  // As the commit: only between commands' steps, in no dialog, no walk's
  // input pump and no drag.
  bool more = false;
  if (state_ == kWindowReady && g_active == this && !QApplication::activeModalWidget() && !platform::PumpRunning() &&
      QGuiApplication::mouseButtons() == Qt::NoButton && dwg_idle_listing_due())
    more = dwg_list_while_idle(kIdleListSliceMs);
  // The slices follow one another while nothing else waits; the lay-out
  // on its own thread is looked at now and then.
  idleListTimer_->setInterval(!more ? kIdleListCheckMs : dwg_idle_listing_laying_out() ? kIdleListLayOutMs : 0);
}

void TDrawform::HoldUnsavedWork() {
  if (!space_) return;
  // No write brings the clock there: changed until a save marks it saved.
  space_->savedClock = UINT64_MAX;
  CommitWork();
}

void TDrawform::SetAutoSaveTimer(bool enabled) {
  if (!(enabled && autoSaveTimer_->Interval() > 0)) {
    // A suspended timer ignores being disabled: released first.
    autoSaveTimer_->SetSuspended(false);
    autoSaveTimer_->SetEnabled(false);
    return;
  }
  if (autoSaveTimer_->Enabled()) return;  // its countdown goes on
  autoSaveTimer_->SetEnabled(true);
  if (g_autoSaveSuspended) autoSaveTimer_->SetSuspended(true);
}

int TDrawform::AutoSaveIntervalMs() const { return static_cast<int>(autoSaveTimer_->Interval()); }
bool TDrawform::AutoSaveEnabled() const { return autoSaveTimer_->Enabled() && autoSaveTimer_->Interval() > 0; }

void SuspendAutoSaveTimers(bool suspend) {
  g_autoSaveSuspended = suspend;
  for (TDrawform* w : g_windows) w->AutoSaveTimer().SetSuspended(suspend);
}

bool AutoSaveTimersSuspended() { return g_autoSaveSuspended; }

void SetAutoSaveIntervals(int32_t minutes) {
  const int64_t ms = std::clamp<int64_t>(static_cast<int64_t>(minutes) * 60000, 0, INT32_MAX);
  for (TDrawform* w : g_windows) w->SetAutoSaveInterval(static_cast<uint32_t>(ms));
}

void TDrawform::SetAutoSaveInterval(uint32_t ms) {
  autoSaveTimer_->SetInterval(ms);
  SetAutoSaveTimer(ms > 0 && state_ == kWindowReady);
}

void TDrawform::ReadAutoSaveInterval() {
  // The drawing's own value is the default; read while this window's
  // settings are in the globals.
  if (g_active != this) return;
  const int32_t minutes = std::max(0, Read_Ini_Integer("General", "Autosave Interval", SavevarAutosaveInterval()));
  SetSavevarAutosaveInterval(minutes);
  const int ms = minutes * 60000;
  if (ms != AutoSaveIntervalMs()) {
    const bool on = AutoSaveEnabled() || state_ == kWindowReady;
    autoSaveTimer_->SetInterval(static_cast<uint32_t>(ms));
    SetAutoSaveTimer(on && ms > 0);
  }
}

void TDrawform::AutoSaveTimerTimer() {
  if (autoSaveTimer_->Interval() == 0 || state_ != kWindowReady || CommandShell().SunShadingLoaded()) return;
  // No key or mouse input is processed while contexts are swapped.
  const int hook = AppMessageHookMode();
  RemoveAppMessageHook();
  SaveInContext(false, true);
  if (hook == 1) SetAppMessageHook(true);
  else if (hook == 2) SetAppMessageHook(false);
  // An inactive window saves once, then waits for its next activation.
  SetAutoSaveTimer(g_active == this);
}

namespace {
// Another kind of child window (a shade window) is the current one: a
// drawing window's paint or resize leaves the activation with it.
bool OtherChildCurrent(const TDrawform* w) {
  QMdiArea* area = w->mdiArea();
  QMdiSubWindow* current = area ? area->currentSubWindow() : nullptr;
  return current && !dynamic_cast<TDrawform*>(current);
}
}  // namespace

void TDrawform::mousePressEvent(QMouseEvent* event) {
  framePressed_ = event->button() == Qt::LeftButton;
  QMdiSubWindow::mousePressEvent(event);
}

void TDrawform::mouseReleaseEvent(QMouseEvent* event) {
  QMdiSubWindow::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  framePressed_ = false;
  EndSizing();
}

void TDrawform::CanvasResized() {
  if (framePressed_ && (state_ == kWindowReady || state_ == kWindowSizing)) {
    if (state_ == kWindowReady) {
      state_ = kWindowSizing;
      surface_->ready_state = kWindowSizing;
    }
    canvas_->update();
    return;
  }
  FormResize();
}

void TDrawform::EndSizing() {
  if (state_ != kWindowSizing) return;
  state_ = kWindowReady;
  surface_->ready_state = kWindowReady;
  FormResize();
}

void TDrawform::FormResize() {
  if (state_ != kWindowReady) return;
  if (!g_active && !OtherChildCurrent(this)) FormActivate();
  const int32_t w = std::max(1, canvas_->width()), h = std::max(1, canvas_->height());
  if (g_active != this) {
    // Rebuilt in its own context; the active window's context is untouched.
    TDrawform* previous = g_active;
    SaveContext(previous->vars_);
    MakeCurrent();
    RebuildView();
    SaveContext(vars_);
    previous->MakeCurrent();
    return;
  }
  if (w == clientWidth_ && h == clientHeight_ && surface_->Width() == w && surface_->Height() == h) {
    canvas_->update();
    return;
  }
  RebuildView();
}

void TDrawform::RebuildView() {
  const int32_t w = std::max(1, canvas_->width()), h = std::max(1, canvas_->height());
  surface_->Resize(w, h);
  surface_->SetBackground(window_background());
  surface_layout_changed(*surface_);
  clientWidth_ = w;
  clientHeight_ = h;
  FillViewRect(0, 0, w, h);
  // The stored view is put in force before anything is drawn: the drawing
  // and every mouse position are mapped through it.
  view_clip_select(1);
  ApplyScaleTableView();
  if (!(IsCtrlAltDown() || KeyDown(0x2E))) SetDrawingChanged(0x50, false);
  view_clip_select(1);
  SaveContext(vars_);
  MyBitBlast();
  // The copy reaches the screen only where the picture was touched, and a
  // canvas that grew (tiled from a maximized window) was asked to paint no
  // more than its old size: the new surface is shown whole.
  canvas_->update();
}

void TDrawform::RedrawCrossHair() {
  cursor_restored(mouse_->LastCursor());
  // The copy wiped the hover's XOR marker or highlight too.
  if (mouse_->HighlightShown()) XorHighlightBox(mouse_->HighlightCorners());
  else if (mouse_->HoverShown()) DrawHoverMarker(mouse_->HoverPoint());
  // The cross-hair went back at its point in drawing units: a copy that
  // shows a new view (a plotter's sheet, a zoom) puts it where the resting
  // mouse no longer is. It follows the mouse once the command that drew is
  // done: a copy in the middle of a drawing may show a view's mapping that
  // the end of the drawing replaces.
  if (followViewPosted_ || !mouse_->MarkerShown()) return;
  followViewPosted_ = true;
  QTimer::singleShot(0, this, [this] {
    followViewPosted_ = false;
    if (state_ == kWindowReady && g_active == this)
      mouse_->FollowView(CanvasMouseInput(canvas_, mouseAt_, MouseButton::None, 0));
  });
}

void TDrawform::OpenSnapMenu(int32_t x, int32_t y) {
  if (!snapPopup_) {
    TfTalvex* main = MainWindow();
    const int32_t textHeight = QFontMetrics(main ? main->font() : font()).height();
    snapPopup_ = new SnapPopup(this, textHeight);
    snapPopup_->SetOnPick([this](int32_t type) {
      SnapMenuPick(type, [this] { mouse_->ToggleCrossHair(); }, mouse_->MarkerShown());
    });
  }
  mouse_->SnapCursorRefresh();
  const int32_t height = std::max(1, canvas_->height());
  snapPopup_->Open(cursor_point_raw, canvas_->mapToGlobal(QPoint(x, height - 1 - y)));
}

void TDrawform::DoShowHint(const point& at, const std::string& text) {
  if (!Prefs.DynamicSnapHint) return;
  ShowHintBelow(at, text);
}

void TDrawform::ShowHintBelow(const point& at, const std::string& text) {
  if (text.empty() || !canvas_) return;
  double px = 0.0, py = 0.0;
  view_dwg_to_pix(px, py, at.x, at.y);
  const int32_t height = std::max(1, canvas_->height());
  // The hint sits 12 pixels below the hovered point, wherever the mouse is.
  const QPoint below(static_cast<int>(std::lround(px)), height - 1 - static_cast<int>(std::lround(py)) + 12);
  std::string shown = text;
  for (char& c : shown)
    if (c == '\r') c = '\n';
  QToolTip::showText(canvas_->mapToGlobal(below), platform::Cp1252ToQString(shown), canvas_);
}

void XorHighlightBox(const point* corners4) { ShowSnapOutline(corners4, nullptr); }

void DrawHoverMarker(const point& at) {
  const double h = kHoverMarkerPixels * std::fabs(ScreenBox.pixel);
  const point corners[4] = {{at.x - h, at.y - h, at.z}, {at.x + h, at.y - h, at.z}, {at.x + h, at.y + h, at.z},
                            {at.x - h, at.y + h, at.z}};
  ShowSnapOutline(corners, nullptr);
}

void TDrawform::Repaint(const DevRect& part) {
  // Long drawing runs on the GUI thread: the copy reaches the screen now.
  const QRect r(part.left, part.top, part.right - part.left, part.bottom - part.top);
  if (g_painting) canvas_->update(r);
  else if (canvas_->isVisible()) canvas_->repaint(r);
}

void TDrawform::ShowLater() {
  if (canvas_) canvas_->update();
}

void TDrawform::CanvasPaint(QPaintEvent* event) {
  // Activation writes to the main window's panels, which repaint at once:
  // it runs right after this paint, not inside it.
  if (state_ == kWindowReady && !g_active)
    QTimer::singleShot(0, this, [this] {
      if (!OtherChildCurrent(this)) FormActivate();
    });
  g_painting = true;
  QPainter p(canvas_);
  if (state_ != kWindowReady || event->rect().isEmpty() || !surface_) {
    p.fillRect(event->rect(), canvas_->palette().window());
  } else {
    p.drawImage(event->rect().topLeft(), surface_->WindowImage(), event->rect());
  }
  p.end();
  g_painting = false;
}

bool TDrawform::readyForInput() { return state_ == kWindowReady && !CommandShell().SunShadingLoaded(); }
void TDrawform::deliverKey(int32_t code) { input_cmd(code); }
int32_t TDrawform::currentMenuNumber() { return MState().cur_menu; }

void TDrawform::redrawCursorAndDrag(bool show) {
  if (state_ == kWindowReady && mouse_) mouse_->RedrawCursorAndDrag(show);
}

bool TDrawform::cursorMarkerShown() { return state_ == kWindowReady && mouse_ && mouse_->MarkerShown(); }

// The mouse is connected only while the window is ready.
void TDrawform::MouseDown(QMouseEvent* event) {
  if (state_ == kWindowReady) mouse_->FormMouseDown(InputOf(canvas_, event));
}
void TDrawform::MouseUp(QMouseEvent* event) {
  if (state_ == kWindowReady) mouse_->FormMouseUp(InputOf(canvas_, event));
}
void TDrawform::MouseMove(QMouseEvent* event) {
  mouseAt_ = event->position().toPoint();
  if (state_ == kWindowReady) mouse_->FormMouseMove(InputOf(canvas_, event));
}
void TDrawform::MouseWheel(QWheelEvent* event) {
  const bool handled = state_ == kWindowReady &&
                       mouse_->FormMouseWheel(event->angleDelta().y(),
                                              platform::ModifiersOfQt(static_cast<int>(event->modifiers())), true);
  event->setAccepted(handled);
}
void TDrawform::MouseDoubleClick(QMouseEvent* event) {
  if (state_ == kWindowReady) mouse_->FormDblClick(platform::ModifiersOfQt(static_cast<int>(event->modifiers())));
}
void TDrawform::MouseLeave() {
  if (state_ != kWindowReady) return;
  mouse_->CMMouseLeave();
  // The pointer is over the rest of the main window now, whose child
  // widgets take its moves: the cross-hair goes as the main window's own
  // mouse moves would take it.
  mouse_->SnapCursorRefresh();
}

void TDrawform::changeEvent(QEvent* event) {
  // Minimising a drawing window does nothing.
  if (event->type() == QEvent::WindowStateChange && isMinimized()) {
    const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState() & ~Qt::WindowMinimized;
    QTimer::singleShot(0, this, [this, old] { setWindowState(old); });
  }
  QMdiSubWindow::changeEvent(event);
}

void TDrawform::closeEvent(QCloseEvent* event) {
  if (closeMode_ == kCloseNone) {
    // Only the active, ready window closes on request.
    if (g_active != this || state_ != kWindowReady) {
      event->ignore();
      return;
    }
    int32_t code = 0;
    input_unwind(code);
    mstate_clear();
    menu_enter(0);
    if (SaveChangesQuestion(true) == 2) {
      event->ignore();
      return;
    }
    closeMode_ = kCloseNormal;
  }
  QMdiSubWindow::closeEvent(event);
  if (!event->isAccepted()) return;
  // Neither an edited symbol nor the drawing it came from is remembered
  // once its window is gone.
  Exchange().SymbolEditForget(Caption());
  const bool last = DrawingWindows().size() == 1;
  // Torn down now, not when the deferred delete comes: the drawing's files
  // go and the next window may be activated at once.
  FormDestroy();
  if (QMdiArea* area = mdiArea(); area && area->subWindowList().contains(this)) area->removeSubWindow(this);
  if (TfTalvex* main = MainWindow(); main && last) {
    main->SetMenuMode(kMenuModeStartup);
    main->EnableMenuItems(false);
  }
  ActivateNextWindow();
}

void TDrawform::CloseSpace() {
  if (!space_) return;
  bool keep = closeMode_ == kCloseAbandon;
  try {
    addrSpcFlush(space_);
  } catch (const EKorvaneInvalidOperation& e) {
    // The working file holds the only copy of what could not be written:
    // it stays for recovery, and the window closes as abandoned.
    wrterr(e.Text(), true);
    keep = true;
    closeMode_ = kCloseAbandon;
  }
  // The window's macro goes with its drawing; the machine's registers are
  // this window's only while it is the current one.
  if (g_active == this) Macros().MacroCloseAll();
  addrSpcClose(space_, false, !keep);
  if (ActiveAddrSpace() == space_) FreeDrawingSpace();
  else delete space_;
  space_ = nullptr;
}

void TDrawform::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  SetAutoSaveTimer(false);
  mouse_->SnapTimer().stop();
  TDrawform* previous = g_active == this ? nullptr : g_active;
  if (g_active != this && state_ != kWindowCreated) {
    if (previous) previous->Deactivate(true);
    MakeCurrent();
  }
  SetKeyInputTarget(nullptr);
  const std::string caption = Caption();
  // The referenced drawings and their swap files go with the window.
  if (TXRefAddrSpcList* list = XrefListOf(this)) {
    if (CurrentXRefList() == list) SetCurrentXRefList(nullptr);
    g_xrefLists.erase(this);
  }
  CloseSpace();
  if (closeMode_ != kCloseAbandon) DeleteAutosaves(caption);
  SetLockFile(platform::FileDescriptor());
  if (logs_.session) {
    std::fclose(logs_.session);
    logs_.session = nullptr;
    if (closeMode_ != kCloseAbandon && !IsCtrlAltDown() && !logName_.empty()) platform::DeleteFile(logName_);
  }
  if (logs_.audit) {
    std::fclose(logs_.audit);
    logs_.audit = nullptr;
  }
  if (logs_.xref) {
    std::fclose(logs_.xref);
    logs_.xref = nullptr;
  }
  if (ActiveDrawingLogs() == &logs_) SetActiveDrawingLogs(nullptr);
  if (ActiveSurface() == surface_.get()) SetActiveSurface(nullptr);
  cursor_forget(surface_.get());
  surface_.reset();
  state_ = kWindowTornDown;
  std::erase(g_windows, this);
  g_active = nullptr;
  // A window closed while another was active gives that one back its context.
  if (previous && std::count(g_windows.begin(), g_windows.end(), previous)) previous->FormActivate();
  // With no drawing the keys have nothing to run and the readouts nothing to
  // show: all of them go blank, as they stand before the first drawing opens.
  if (g_windows.empty()) display_clear_all();
}

TDrawform* ActiveDrawingWindow() { return g_active; }

std::vector<TDrawform*> DrawingWindows() { return g_windows; }

void DeactivateDrawingWindows() {
  if (!g_active) return;
  TrackInactiveTime(false);
  g_active->Deactivate(true);
  g_active = nullptr;
}

TDrawform* FindDrawingWindow(const std::string& name) {
  const QString n = platform::Cp1252ToQString(name);
  for (TDrawform* w : g_windows)
    if (platform::Cp1252ToQString(w->Caption()).compare(n, Qt::CaseInsensitive) == 0) return w;
  return nullptr;
}

void CloseDrawingWindow(TDrawform* window, bool normal) {
  if (!window) return;
  window->SetCloseMode(normal ? kCloseNormal : kCloseAbandon);
  const bool last = DrawingWindows().size() == 1;
  delete window;
  if (TfTalvex* main = MainWindow(); main && last) {
    main->SetMenuMode(kMenuModeStartup);
    main->EnableMenuItems(false);
  }
  ActivateNextWindow();
}

void ActivateNextWindow() {
  if (g_active || g_windows.empty()) return;
  TDrawform* next = g_windows.back();
  if (QMdiArea* area = next->mdiArea())
    if (auto* current = dynamic_cast<TDrawform*>(area->activeSubWindow()); current && current != next &&
                                                                             std::count(g_windows.begin(), g_windows.end(), current))
      next = current;
  next->FormActivate();
}

void AbandonActiveDrawingWindow() {
  if (TDrawform* w = ActiveDrawingWindow()) CloseDrawingWindow(w, false);
}

bool SaveDrawingPreview(const std::string& drawingName) {
  DrawingSurface* s = ActiveSurface();
  if (!s) return false;
  wrtmsgi(kMsgPreviewWriting, true);
  const int32_t width = std::clamp(Read_Ini_Integer("File Dialog", "Preview Width", 152), 16, 4096);
  const int32_t height = width * 3 / 4;
  // The picture is the drawing as the window shows it, scaled into the
  // preview's 4:3 frame.
  const QImage image = s->BackBuffer().scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QImage framed(width, height, QImage::Format_RGB32);
  framed.fill(s->BackBuffer().pixel(0, 0));
  QPainter p(&framed);
  p.drawImage((width - image.width()) / 2, (height - image.height()) / 2, image);
  p.end();
  const std::string target = ChangeFileExt(drawingName, PreviewExtension());
  const QString native = QString::fromStdString(platform::ToNativePath(target));
  const QByteArray format = QByteArray::fromStdString(PreviewExtension().substr(1)).toUpper();
  const QString temp = native + QStringLiteral(".tmp");
  if (!framed.save(temp, format.constData())) return false;
  return platform::RenameFile(platform::FromNativePath(temp.toStdString()), target) == 0;
}

void RegisterDrawingContext() {
  // The cursor points and the input flags of the commands.
  RegisterContextGlobal(cursor_point_raw);
  RegisterContextGlobal(cursor_point);
  RegisterContextGlobal(InputState());
  RegisterContextGlobal(drag_mode);
  // The command-state stack: the record and the whole arena it points into.
  RegisterContextGlobal(MState());
  RegisterContextBlock(MStateArena(), kMStateArenaSize);
  // The drawing's settings records.
  RegisterContextGlobal(Savevar);
  RegisterContextGlobal(Sv);
  RegisterContextGlobal(ValueList1);
  RegisterContextGlobal(ValueList2);
  RegisterContextGlobal(ValueList3);
  // The window's view history.
  RegisterContextGlobal(ViewHistory());
  // The tessellation switches kept with the window's view state.
  RegisterContextGlobal(ViewDependentTess);
  RegisterContextGlobal(SilhouetteEdges);
  // The quick shader's driver flags, likewise.
  RegisterContextGlobal(QsCanSmooth);
  RegisterContextGlobal(QsCanSmoothB);
}

void RegisterDrawingWindowContext() {
  RegisterContextGlobal(StateRec);
  RegisterContextGlobal(ScaleTable);
  RegisterContextGlobal(SelSetTable);
  RegisterContextGlobal(EraseLayer);
  RegisterContextGlobal(ObjEntDefaults);
  RegisterContextGlobal(ColorPens);
  RegisterContextGlobal(TextFontProps);
  RegisterContextGlobal(FillOptions);
  RegisterContextGlobal(SnapSwitches);
  RegisterContextGlobal(Palette);
  RegisterContextGlobal(view_window);
  RegisterContextGlobal(pixel_window);
  RegisterContextGlobal(view_xform);
  RegisterContextGlobal(draw_rects);
  RegisterContextGlobal(ScreenBox);
  RegisterContextGlobal(WinViews);
  // Each window's view: the current matrices and the ones the pipeline
  // draws through, or a second window would be drawn in the first's view.
  RegisterContextGlobal(CurViewMat);
  RegisterContextGlobal(CurClipMat);
  RegisterContextGlobal(CurMat);
  RegisterContextGlobal(CurInvMat);
  RegisterContextGlobal(CurAuxMat);
  RegisterContextGlobal(view_matrix);
  RegisterContextGlobal(view_matrix2);
  RegisterContextGlobal(proj_matrix);
}


}  // namespace krvn
