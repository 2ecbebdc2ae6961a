// The shade run (ShadeModel), the hand-over of its image from the command
// loop to the main window, and the shade window that shows and saves it.
#include "shading/glshade/shade_window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTime>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "commands/function_labels.h"
#include "core/folders.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "controls/image_save_dialog.h"
#include "controls/preview_images.h"
#include "display/drawing_surface.h"
#include "platform/dialogs.h"
#include "platform/offscreen_gl.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "commands/key_input.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

// The renderer of the last run, until the main window has taken its image.
std::unique_ptr<TShadeGL> g_renderer;
std::vector<TShadeFrm*> g_shadeWindows;

std::string FileNamePart(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string TwoDigits(int32_t v) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", static_cast<int>(v % 100));
  return text;
}

void ClearCommandDisplay() {
  Lblsinit();
  lblson(true);
  wrtmsg("", true);
  wrterr("", true);
}

class ShadeImageHandoff : public ShadeHandoff {
 public:
  bool Exists() override { return g_renderer != nullptr; }
  void ShowAndFree() override {
    if (g_renderer && Shell().ActiveDrawingChild()) {
      OpenShadeWindow();
      Lblsinit();
      lblson(true);
    }
    FreeShadeRenderer();
  }
  void SaveActive(bool quiet) override {
    if (TShadeFrm* w = ActiveShadeWindow()) w->SaveImage(quiet);
  }
  void SaveAll() override {
    for (TShadeFrm* w : ShadeWindows()) w->SaveImage(true);
  }
};

// The picture, from the scroll position, at the top left of the client area.
class ShadeView : public QAbstractScrollArea {
 public:
  ShadeView(QWidget* parent, const QImage& image) : QAbstractScrollArea(parent), image_(image) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
  }
  void UpdateRanges() {
    horizontalScrollBar()->setRange(0, std::max(0, image_.width() - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, image_.height() - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), Qt::white);
    const int x = horizontalScrollBar()->isVisible() ? horizontalScrollBar()->value() : 0;
    const int y = verticalScrollBar()->isVisible() ? verticalScrollBar()->value() : 0;
    p.drawImage(QPoint(0, 0), image_, QRect(x, y, viewport()->width(), viewport()->height()));
  }
  void resizeEvent(QResizeEvent* event) override {
    QAbstractScrollArea::resizeEvent(event);
    UpdateRanges();
  }
  void scrollContentsBy(int, int) override { viewport()->update(); }

 private:
  const QImage& image_;
};

}  // namespace

void ShadeImageSize(int32_t areaWidth, int32_t areaHeight, int32_t scale, int32_t& width, int32_t& height) {
  width = std::max(1, static_cast<int32_t>(std::nearbyint(areaWidth * (scale / 100.0))));
  height = std::max(1, static_cast<int32_t>(std::nearbyint(areaHeight * (scale / 100.0))));
}

bool ShadeRendererExists() { return g_renderer != nullptr; }

void FreeShadeRenderer() { g_renderer.reset(); }

bool ShadeModel(const GLLights& lights, const GLShadeSettings& header) {
  g_renderer.reset();
  // In place of looking for the system's OpenGL libraries: the renderer
  // needs a context that draws off screen, and without one nothing shades.
  {
    platform::OffscreenGL probe;
    if (!probe.Create(1, 1)) {
      wrterri(kMsgShadeNoOpenGL, false);
      return false;
    }
  }
  DrawingSurface* surface = ActiveSurface();
  if (!surface) return false;
  int32_t width = 0, height = 0;
  ShadeImageSize(surface->Width(), surface->Height(), header.scale, width, height);
  auto renderer = std::make_unique<TShadeGL>(width, 2, height);
  if (!renderer->contextReady) return false;
  const int32_t start = QTime::currentTime().msecsSinceStartOfDay() / 1000;
  ShadeSubdivision = header.highlight;
  renderer->Gather(1);
  renderer->Render(lights, header);
  int32_t elapsed = QTime::currentTime().msecsSinceStartOfDay() / 1000 - start;
  if (elapsed < 0) elapsed += 86400;
  wrterr(msg_get(kMsgShadeElapsed) + TwoDigits(elapsed / 3600) + ":" + TwoDigits(elapsed / 60 % 60) + ":" +
             TwoDigits(elapsed % 60),
         false);
  keyqueue_clear();
  g_renderer = std::move(renderer);
  return true;
}

std::string UniqueShadeCaption(const std::string& drawingCaption) {
  std::string name = FileNamePart(drawingCaption);
  name.erase(name.size() >= 4 ? name.size() - 4 : 0);
  std::vector<std::string> taken;
  if (QMdiArea* area = Shell().ChildWindowArea())
    for (QMdiSubWindow* w : area->subWindowList()) {
      std::string caption;
      if (Shell().DrawingChildCaption(w, caption))
        taken.push_back(caption);
      else if (auto* s = dynamic_cast<TShadeFrm*>(w))
        taken.push_back(s->Caption());
      else
        taken.push_back(platform::QStringToCp1252(w->windowTitle()));
    }
  const std::string ext = PreviewImageExtension();
  for (int32_t n = 0;; ++n) {
    const std::string candidate = name + std::to_string(n) + ext;
    if (std::find(taken.begin(), taken.end(), candidate) == taken.end()) return candidate;
  }
}

TShadeFrm* OpenShadeWindow() {
  QMdiArea* area = Shell().ChildWindowArea();
  if (!g_renderer || !area) return nullptr;
  QMdiSubWindow* drawing = Shell().ActiveDrawingChild();
  const bool maximized = drawing && drawing->isMaximized();
  const std::string caption = drawing ? Shell().ActiveDrawingName() : std::string();
  if (drawing) drawing->showNormal();
  auto* frm = new TShadeFrm(area, g_renderer->Image(), caption, g_renderer->shadingHeader.scale);
  if (maximized) {
    frm->showMaximized();
  } else {
    frm->show();
    const double zoom = frm->Zoom();
    const QSize client(static_cast<int>(std::nearbyint(frm->Image().width() / zoom)),
                       static_cast<int>(std::nearbyint(frm->Image().height() / zoom)));
    const QSize frame = frm->size() - frm->widget()->size();
    frm->resize(client + frame);
    const QRect room = area->viewport()->rect();
    frm->move(std::max(0, (room.width() - frm->width()) / 2), std::max(0, (room.height() - frm->height()) / 2));
  }
  area->setActiveSubWindow(frm);
  if (ActiveShadeWindow() == frm) frm->FormActivate();
  // The window owns the picture now; the renderer's context and scene go.
  g_renderer->ReleaseContext();
  return frm;
}

std::vector<TShadeFrm*> ShadeWindows() { return g_shadeWindows; }

TShadeFrm* ActiveShadeWindow() {
  QMdiArea* area = Shell().ChildWindowArea();
  return area ? dynamic_cast<TShadeFrm*>(area->currentSubWindow()) : nullptr;
}

void InstallShadeHandoff() {
  static ShadeImageHandoff handoff;
  SetShadeHandoff(&handoff);
}

// ---- the window ----

TShadeFrm::TShadeFrm(QWidget* parent, const QImage& image, const std::string& drawingCaption, int32_t scale)
    : image_(image), drawingCaption_(drawingCaption), zoom_(std::max(1, scale) / 100.0) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("ShadeFrm"));
  // No minimise: neither a button nor an item of the system menu.
  setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  if (QMenu* system = systemMenu())
    for (QAction* a : system->actions())
      if (a->text().contains(QStringLiteral("Min"), Qt::CaseInsensitive)) system->removeAction(a);
  view_ = new ShadeView(this, image_);
  setWidget(view_);
  view_->viewport()->installEventFilter(this);
  g_shadeWindows.push_back(this);
  FormCreate();
  if (!GetShaderSavePrompt()) {
    // Right-click-to-close: no popup menu, and closing never asks.
    delete popup_;
    popup_ = nullptr;
    noSavePrompt_ = true;
  }
  SetCaption(UniqueShadeCaption(drawingCaption));
  if (auto* area = qobject_cast<QMdiArea*>(parent)) {
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
      if (w == this) FormActivate();
    });
    area->addSubWindow(this);
  }
}

TShadeFrm::~TShadeFrm() { g_shadeWindows.erase(std::remove(g_shadeWindows.begin(), g_shadeWindows.end(), this), g_shadeWindows.end()); }

void TShadeFrm::FormCreate() {
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopUpShadeMenu"));
  auto item = [this](const char* name, const std::string& caption, void (TShadeFrm::*slot)()) {
    QAction* a = popup_->addAction(platform::Cp1252ToQString(caption));
    a->setObjectName(QString::fromLatin1(name));
    if (slot) connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    return a;
  };
  auto separator = [this](const char* name) { popup_->addSeparator()->setObjectName(QString::fromLatin1(name)); };
  QAction* save = item("sSaveBmp", msg_get(kMsgShadeSaveBmp), nullptr);
  connect(save, &QAction::triggered, this, [this] { SaveImage(true); });
  QAction* saveAs = item("sSaveAsBmp", msg_get(kMsgShadeSaveAsBmp), nullptr);
  connect(saveAs, &QAction::triggered, this, [this] { SaveImage(false); });
  separator("N1");
  item("sBackSave", msg_get(kMsgShadeBackSave), &TShadeFrm::sBackSaveClick);
  item("sBackDiscard", msg_get(kMsgShadeBackDiscard), &TShadeFrm::sBackDiscardClick);
  separator("N2");
  item("sNext", msg_get(kMsgShadeNext), &TShadeFrm::sNextClick);
  item("sPrevious", msg_get(kMsgShadePrevious), &TShadeFrm::sPreviousClick);
  separator("N3");
  // The meeting-sharing viewer has no form on this system.
  item("sEZ", msg_get(kMsgShadeMeetingViewer), nullptr)->setEnabled(false);
  separator("N4");
  QAction* exit = item("sExit", lbl_caption(kLabelShadeClose), nullptr);
  connect(exit, &QAction::triggered, this, [this] { close(); });
}

std::string TShadeFrm::Caption() const {
  const QByteArray b = property("shadeCaption").toByteArray();
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}

void TShadeFrm::SetCaption(const std::string& caption) {
  setProperty("shadeCaption", QByteArray(caption.data(), static_cast<qsizetype>(caption.size())));
  setWindowTitle(platform::Cp1252ToQString(caption));
}

bool TShadeFrm::ScrollBarsShown() const {
  return view_->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

void TShadeFrm::UpdateScrollBars() {
  const Qt::ScrollBarPolicy policy = isMaximized() && zoom_ > 1 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  view_->setHorizontalScrollBarPolicy(policy);
  view_->setVerticalScrollBarPolicy(policy);
  static_cast<ShadeView*>(view_)->UpdateRanges();
}

void TShadeFrm::changeEvent(QEvent* event) {
  QMdiSubWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  // The window cannot be minimised; shown again, it is the active one.
  if (isMinimized()) {
    showNormal();
    FormActivate();
  }
  UpdateScrollBars();
}

bool TShadeFrm::eventFilter(QObject* watched, QEvent* event) {
  if (view_ && watched == view_->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      if (!popup_) {
        close();
      } else {
        popup_->popup(mouse->globalPosition().toPoint());
      }
      return true;
    }
  }
  return QMdiSubWindow::eventFilter(watched, event);
}

void TShadeFrm::FormActivate() {
  Shell().PictureChildActivated();
  if (!Shell().MainWidget()) return;
  Shell().StandardButtonEnable(2, true);
  RemoveAppMessageHook();
  if (!image_.isNull()) ClearCommandDisplay();
}

bool TShadeFrm::SaveImage(bool quiet) {
  if (quiet && saved_) return false;
  TImageSaveDialog dialog(Shell().MainWidget(), image_);
  const std::string name = FileNamePart(Caption());
  dialog.SetFileName(name);
  std::string written;
  if (quiet) {
    // The dialog's first folder, made when it is missing.
    std::string folder = GetPathFolder(PATH_SHADER, true);
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    written = folder + name;
    dialog.SaveFileName = written;
    if (!dialog.SaveImage(false, false)) return false;
  } else {
    if (!dialog.Execute() || !dialog.SaveImage(true, true)) return false;
    written = dialog.SaveFileName;
    SetPathFolder(written, PATH_SHADER, false);
  }
  saved_ = true;
  SetCaption(written);
  return true;
}

void TShadeFrm::closeEvent(QCloseEvent* event) {
  QMdiArea* area = mdiArea();
  if (area && area->currentSubWindow() != this) area->setActiveSubWindow(this);
  if (!saved_ && !noSavePrompt_) {
    const int hook = AppMessageHookMode();
    RemoveAppMessageHook();
    const int answer = platform::ShowMessageDialog(msg_get(kMsgShadeSaveQuestion), platform::kMtConfirmation,
                                                   platform::kMbYesNoCancel);
    if (hook != 0) SetAppMessageHook(hook == 1);
    if (answer == platform::kMrCancel || answer == platform::kMrNone) {
      event->ignore();
      return;
    }
    if (answer == platform::kMrYes) SaveImage(false);
  }
  event->accept();
  const bool last = area && area->subWindowList().size() == 1;
  QMdiSubWindow::closeEvent(event);
  // Gone from the list at once; the object itself goes with the next
  // deferred deletion.
  g_shadeWindows.erase(std::remove(g_shadeWindows.begin(), g_shadeWindows.end(), this), g_shadeWindows.end());
  if (area && area->subWindowList().contains(this)) area->removeSubWindow(this);
  if (Shell().MainWidget() && last) {
    Shell().LastChildClosed();
    QCoreApplication::processEvents();
    ClearCommandDisplay();
  } else if (area) {
    if (QMdiSubWindow* next = Shell().LastDrawingChild()) {
      area->setActiveSubWindow(next);
    } else if (!area->subWindowList().isEmpty()) {
      area->setActiveSubWindow(area->subWindowList().back());
    }
  }
}

void TShadeFrm::sBackSaveClick() {
  QMdiSubWindow* w = Shell().DrawingChildOf(drawingCaption_);
  if (!w) return;
  if (QMdiArea* area = mdiArea()) area->setActiveSubWindow(w);
  w->raise();
}

void TShadeFrm::sBackDiscardClick() {
  QMdiSubWindow* w = Shell().DrawingChildOf(drawingCaption_);
  if (!w) return;
  noSavePrompt_ = true;
  QMdiArea* area = mdiArea();
  close();
  if (area) area->setActiveSubWindow(w);
  w->raise();
}

void TShadeFrm::sNextClick() {
  if (QMdiArea* area = mdiArea()) area->activateNextSubWindow();
}

void TShadeFrm::sPreviousClick() {
  if (QMdiArea* area = mdiArea()) area->activatePreviousSubWindow();
}

}  // namespace krvn
