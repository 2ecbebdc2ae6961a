// The quick viewer window.
#include "o2c/viewer/quick_viewer.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <filesystem>

#include "core/preferences.h"
#include "core/settings.h"
#include "o2c/player/o2c_player.h"
#include "o2c/viewer/viewer_settings.h"
#include "platform/paths.h"
#include "controls/form_dpi.h"
#include "commands/key_input.h"
#include "database/upcalls.h"
#include "commands/active_drawing.h"

namespace krvn {

namespace {
TFo2cQuickForm* g_quickForm = nullptr;
}

TFo2cQuickForm* TFo2cQuickForm::Registered() { return g_quickForm; }
void TFo2cQuickForm::Register(TFo2cQuickForm* form) { g_quickForm = form; }

TFo2cQuickForm::TFo2cQuickForm(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName("Fo2cQuickForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  player_ = new TO2CPlayer(this);
  player_->setObjectName("ObjViewer");
  layout->addWidget(player_);
  resize(262, 264);
  connect(player_, &TO2CPlayer::ObjectLoaded, this, [this] { ObjViewerObjectLoaded(); });
  // The wheel over the player zooms as over the window.
  player_->installEventFilter(this);
}

void TFo2cQuickForm::LoadFile(const std::string& file) {
  try {
    if (player_->ObjectIsLoaded(0)) {
      player_->ObjectDelete(0);
      saved_.valid = false;
    }
    if (platform::FileExists(file)) {
      player_->SetObjectURL(platform::ToNativePath(file));
      if (TFo2cQuickForm* quick = Registered(); quick && quick->windowTitle().isEmpty())
        quick->setWindowTitle(QString::fromStdString(DwgFileTitle()));
    }
  } catch (...) {
    // A failing load leaves the window empty; nothing to report here.
  }
}

void TFo2cQuickForm::ObjViewerObjectLoaded() {
  if (Read_Ini_Bool("o2cViewer", "LoadKorvaneView", false)) {
    StartViewRecord view;
    GetStartView(view);
    if (view.perspective == 0) {
      const double half = view.halfAngle;
      player_->SetViewing3DEx({view.target[0], view.target[1], view.target[2]},
                              {view.eye[0], view.eye[1], view.eye[2]}, std::tan(half), false);
    }
  }
  SaveViewing();
}

void TFo2cQuickForm::SaveViewing() {
  player_->GetViewing3DEx(saved_.focal, saved_.eye, saved_.tanHalf, saved_.parallel);
  saved_.valid = true;
}

void TFo2cQuickForm::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (player_->ObjectIsLoaded(0) && saved_.valid)
    player_->SetViewing3DEx(saved_.focal, saved_.eye, saved_.tanHalf, saved_.parallel);
}

void TFo2cQuickForm::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() != QEvent::ActivationChange) return;
  if (isActiveWindow()) {
    // The main window's keys rest while the quick window is active.
    if (Shell().DrawingWindowCount() > 0) {
      savedHook_ = AppMessageHookMode();
      hookSaved_ = true;
      RemoveAppMessageHook();
    }
    player_->setFocus();
  } else if (hookSaved_) {
    hookSaved_ = false;
    SetAppMessageHook(true);
    if (QWidget* main = FindFormByName("fTalvex")) main->setFocus();
  }
}

void TFo2cQuickForm::wheelEvent(QWheelEvent* e) {
  const Qt::KeyboardModifiers m = e->modifiers();
  const bool shift = m & Qt::ShiftModifier, ctrl = m & Qt::ControlModifier;
  const double factor = shift && ctrl ? 1.5 : shift ? 1.2 : ctrl ? 1.05 : 1.1;
  const int delta = e->angleDelta().y();
  if (delta != 0) {
    const bool forward = (delta > 0) == (Prefs.WheelDirection >= 0);
    player_->SetZoom(forward ? player_->Zoom() / factor : player_->Zoom() * factor);
  }
  e->accept();
}

bool TFo2cQuickForm::eventFilter(QObject* watched, QEvent* e) {
  if (watched == player_ && e->type() == QEvent::Wheel) {
    wheelEvent(static_cast<QWheelEvent*>(e));
    return true;
  }
  return QWidget::eventFilter(watched, e);
}

void TFo2cQuickForm::closeEvent(QCloseEvent* e) {
  if (Registered() == this) Register(nullptr);
  QWidget::closeEvent(e);
}

void TFo2cQuickForm::dragEnterEvent(QDragEnterEvent* e) { e->ignore(); }

}  // namespace krvn
