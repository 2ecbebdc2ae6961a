// Moving the object viewer's camera: the window's key handling (the
// application event filter), held movement buttons on 10 ms timers, the
// dolly, standard views, projection and walk-through switches, the
// read-outs with their edits and track bars, and the wheel.
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <cmath>
#include <cstdio>

#include "core/angles.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/numbers.h"
#include "core/preferences.h"
#include "o2c/player/o2c_player.h"
#include "o2c/viewer/object_viewer.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegPerRad = 180.0 / kPi;

struct Steps {
  double walk, rotate, pan;
};

// Steps by the modifiers held when a movement button is pressed.
Steps StepsFor(Qt::KeyboardModifiers mods) {
  const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
  if (shift && ctrl) return {4.572, 5.0, 0.5};
  if (ctrl) return {0.4572, 0.5, 0.05};
  if (shift) return {1.8288, 2.0, 0.2};
  return {0.9144, 1.0, 0.1};
}

// Seven significant digits shown with the drawing's decimal places.
QString ViewerFixedText(double v) {
  const int places = std::clamp(SavevarDecimalPlaces(), 0, 10);
  char rounded[64];
  std::snprintf(rounded, sizeof rounded, "%.7g", v);
  return QString::number(std::strtod(rounded, nullptr), 'f', places);
}

// A number as typed: '.' or ',' as separator; false for anything else.
bool NumberText(const QString& text, double& value) {
  QString t = text.trimmed();
  t.replace(',', '.');
  bool ok = false;
  value = t.toDouble(&ok);
  return ok && std::isfinite(value);
}

struct StandardView {
  const char* stem;
  int32_t code;
};
constexpr StandardView kStandardViews[] = {{"Plan", 0},       {"SouthEast", 1}, {"SouthWest", 97},
                                           {"NorthEast", 98}, {"NorthWest", 99}, {"Right", 5},
                                           {"Left", 6},       {"Front", 7},     {"Back", 8}};

constexpr const char* kMovementBars[] = {"TBParallel", "TBWalkThrough", "TBRotate", "TBPan"};

}  // namespace

// ---- the movement bars --------------------------------------------------------------------

void TfObjViewer::ConnectMovementBars() {
  // Their buttons act while held: the press starts, the release stops.
  for (const char* barName : kMovementBars) {
    auto* bar = findChild<QToolBar*>(QString::fromLatin1(barName));
    if (!bar) continue;
    for (QAction* a : bar->actions())
      if (QWidget* w = bar->widgetForAction(a)) FMovementButtons[w] = platform::QStringToCp1252(a->objectName());
  }
}

void TfObjViewer::StartTimer(QTimer& timer) {
  if (FPlayer) timer.start();
}

void TfObjViewer::StopMovement() {
  for (QTimer* t : {&TimerCone, &TimerRotationZ, &TimerRotationX, &TimerWalk, &TimerPan}) t->stop();
}

// The bars' buttons have no click handlers: each bar's mouse-down handler
// serves the button pressed, its mouse-up handler stops its timers.
void TfObjViewer::TBWalkThroughMouseDown(const std::string& name, Qt::KeyboardModifiers mods) {
  const Steps steps = StepsFor(mods);
  if (name == "BtnPerspective") {
    BtnPerspectiveClick();
    return;
  }
  if (name == "BtnWalkthrough") {
    if (FPlayer && !IsParallel()) {
      FPlayer->SetWalkthrough(!FPlayer->Walkthrough());
      UpdateViewModeToggles();
    }
    return;
  }
  if (IsParallel()) return;
  if (name == "BtnGoFwd" || name == "BtnGoBack") {
    const bool nearer = name == "BtnGoFwd";
    if (Checked("mFixedDistance")) FFixedZoomFactor = nearer ? 1 / 1.1 : 1.1;
    else FDollyPct = nearer ? -1.0 : 1.0;
    StartTimer(TimerCone);
    return;
  }
  constexpr std::pair<const char*, int32_t> kWalks[] = {
      {"BtnWalkLeft", 0},  {"BtnWalkFwdLft", 1}, {"BtnWalkFwd", 2},    {"BtnWalkFwdRht", 3}, {"BtnWalkRight", 4},
      {"BtnWalkBckRht", 5}, {"BtnWalkBack", 6},  {"BtnWalkBckLft", 7}, {"BtnWalkUp", 8},     {"BtnWalkDn", 9}};
  for (const auto& [walk, dir] : kWalks) {
    if (name != walk) continue;
    FWalkDir = dir;
    FWalkStep = dir >= 8 ? steps.walk / 3 : steps.walk;
    StartTimer(TimerWalk);
  }
}

void TfObjViewer::TBRotateMouseDown(const std::string& name, Qt::KeyboardModifiers mods) {
  const Steps steps = StepsFor(mods);
  FRotStep = (name == "BtnRotRht" || name == "BtnRotBck") ? steps.rotate : -steps.rotate;
  StartTimer(name == "BtnRotRht" || name == "BtnRotLft" ? TimerRotationZ : TimerRotationX);
}

void TfObjViewer::TBPanMouseDown(const std::string& name, Qt::KeyboardModifiers mods) {
  const Steps steps = StepsFor(mods);
  if (name == "BtnShowAll") {
    mShowAllClick();
    return;
  }
  FPanVertical = name == "BtnPanUp" || name == "BtnPanDn";
  FPanStep = (name == "BtnPanLeft" || name == "BtnPanDn") ? steps.pan : -steps.pan;
  StartTimer(TimerPan);
}

void TfObjViewer::TBParallelMouseDown(const std::string& name) {
  if (name == "BtnParallel") {
    BtnParallelClick();
    return;
  }
  if (name == "BtnOrbit") {
    QAction* orbit = Item("BtnOrbit");
    if (orbit->isChecked() && IsParallel()) return;
    orbit->setChecked(!orbit->isChecked());
    if (FPlayer) FPlayer->SetWalkthrough(!orbit->isChecked());
  } else {
    constexpr std::pair<const char*, int32_t> kButtons[] = {{"BtnPlan", 0}, {"BtnLeft", 6}, {"BtnRight", 5},
                                                            {"BtnFront", 7}, {"BtnBack", 8}, {"BtnIso", 1}};
    for (const auto& [b, code] : kButtons)
      if (name == b) SetStandardView(code);
  }
  AfterViewChange();
}

void TfObjViewer::TBWalkThroughMouseUp() {
  TimerWalk.stop();
  TimerCone.stop();
}

void TfObjViewer::TBRotateMouseUp() {
  TimerRotationZ.stop();
  TimerRotationX.stop();
}

void TfObjViewer::TBPanMouseUp() { TimerPan.stop(); }

void TfObjViewer::MovementButtonEvent(QToolButton* button, bool press, Qt::KeyboardModifiers mods) {
  const std::string name = FMovementButtons[button];
  const std::string bar = button->parentWidget() ? platform::QStringToCp1252(button->parentWidget()->objectName()) : "";
  if (bar == "TBWalkThrough") press ? TBWalkThroughMouseDown(name, mods) : TBWalkThroughMouseUp();
  else if (bar == "TBRotate") press ? TBRotateMouseDown(name, mods) : TBRotateMouseUp();
  else if (bar == "TBPan") press ? TBPanMouseDown(name, mods) : TBPanMouseUp();
  else if (bar == "TBParallel" && press) TBParallelMouseDown(name);
}

// ---- timers -------------------------------------------------------------------------------

void TfObjViewer::TimerConeTimer() {
  if (!FPlayer) return;
  std::array<double, 3> focal{}, eye{};
  double tanHalf = 0;
  bool parallel = false;
  FPlayer->GetViewing3DEx(focal, eye, tanHalf, parallel);
  if (Checked("mFixedDistance")) {
    FPlayer->SetZoom(FPlayer->Zoom() * FFixedZoomFactor);
    UpdateViewStats();
    return;
  }
  if (parallel) return;
  const std::array<double, 3> v{eye[0] - focal[0], eye[1] - focal[1], eye[2] - focal[2]};
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  double d = length * (1 + FDollyPct / 100);
  if (d < 1e-6) d = 1.0;
  // An eye on the focal point has no direction of its own: it goes up.
  const std::array<double, 3> unit =
      length > 0 ? std::array<double, 3>{v[0] / length, v[1] / length, v[2] / length} : std::array<double, 3>{0, 0, 1};
  const double zoom = FPlayer->Zoom();
  FPlayer->SetViewing3D(focal, {focal[0] + unit[0] * d, focal[1] + unit[1] * d, focal[2] + unit[2] * d}, tanHalf);
  FPlayer->SetZoom(zoom);
  UpdateViewStats();
}

void TfObjViewer::TimerRotationZTimer() {
  if (!FPlayer) return;
  FPlayer->SetPhi(FPlayer->Phi() + FRotStep);
  UpdateViewStats();
}

void TfObjViewer::TimerRotationXTimer() {
  if (!FPlayer) return;
  FPlayer->SetPsi(FPlayer->Psi() + FRotStep);
  UpdateViewStats();
}

void TfObjViewer::TimerWalkTimer() {
  if (!FPlayer) return;
  FPlayer->WalkThroughStep(FWalkDir, FWalkStep);
  UpdateViewStats();
}

void TfObjViewer::TimerPanTimer() {
  if (!FPlayer) return;
  if (FPanVertical) FPlayer->SetPanY(FPlayer->PanY() + FPanStep);
  else FPlayer->SetPanX(FPlayer->PanX() + FPanStep);
  UpdateViewStats();
}

// ---- standard views and switches ----------------------------------------------------------

void TfObjViewer::SetStandardView(int32_t code) {
  if (!FPlayer) return;
  double psi = 0, phi = 0;
  switch (code) {
    case 0: psi = 89.9999; phi = 180; break;
    case 1: psi = 35.26439; phi = 225; break;
    case 97: psi = 35.26439; phi = 135; break;
    case 98: psi = 35.26439; phi = 315; break;
    case 99: psi = 35.26439; phi = 45; break;
    case 5: psi = 0; phi = 90; break;
    case 6: psi = 0; phi = 270; break;
    case 7: psi = 0; phi = 180; break;
    case 8: psi = 0; phi = 0.0001; break;
    default: return;
  }
  std::array<double, 3> focal{}, eye{};
  double tanHalf = 0;
  FPlayer->GetViewing3D(focal, eye, tanHalf);
  FPlayer->SetViewing3DEx(focal, eye, tanHalf, true);
  FPlayer->SetPhi(phi);
  FPlayer->SetPsi(psi);
}

void TfObjViewer::AfterViewChange() {
  UpdateViewStats();
  UpdateViewModeToggles();
  if (FPlayer && Checked("mAutoRaytrace")) FPlayer->OneTimeRaytrace();
}

void TfObjViewer::ParallelViewClick(QAction* item) {
  std::string name = platform::QStringToCp1252(item->objectName());
  name = name.substr(name.rfind("mp", 0) == 0 ? 2 : 1);
  if (name == "Perspective") {
    const bool on = item->isChecked();
    SetChecked("mPerspective", on);
    if (QAction* b = Item("BtnPerspective")) b->setChecked(on);
    if (FPlayer) {
      std::array<double, 3> focal{}, eye{};
      double tanHalf = 0;
      FPlayer->GetViewing3D(focal, eye, tanHalf);
      FPlayer->SetViewing3DEx(focal, eye, tanHalf, !on);
    }
  } else {
    for (const StandardView& v : kStandardViews)
      if (name == v.stem) SetStandardView(v.code);
  }
  AfterViewChange();
}

void TfObjViewer::BtnParallelClick() {
  QAction* b = Item("BtnParallel");
  b->setChecked(!b->isChecked());
  if (FPlayer) {
    std::array<double, 3> focal{}, eye{};
    double tanHalf = 0;
    FPlayer->GetViewing3D(focal, eye, tanHalf);
    FPlayer->SetViewing3DEx(focal, eye, tanHalf, b->isChecked());
  }
  AfterViewChange();
}

void TfObjViewer::BtnPerspectiveClick() {
  QAction* b = Item("BtnPerspective");
  b->setChecked(!b->isChecked());
  if (FPlayer) {
    std::array<double, 3> focal{}, eye{};
    double tanHalf = 0;
    FPlayer->GetViewing3D(focal, eye, tanHalf);
    FPlayer->SetViewing3DEx(focal, eye, tanHalf, !b->isChecked());
  }
  AfterViewChange();
}

void TfObjViewer::mWalkthroughClick() {
  if (FPlayer) FPlayer->SetWalkthrough(IsParallel() ? false : !FPlayer->Walkthrough());
  UpdateViewModeToggles();
}

void TfObjViewer::mpAutoRotClick() {
  if (FPlayer) FPlayer->SetKeepSpinning(Checked("mAutoRot"));
}

void TfObjViewer::ChkFixDistClick() { SetHeaderSwitch("KV_o2cFixDis", Checked("mFixedDistance")); }

void TfObjViewer::mLimitRotAngClick() { SetHeaderSwitch("KV_o2cLimAng", Checked("mLimitRotAng")); }

void TfObjViewer::mShowAllClick() {
  if (FPlayer) FPlayer->ShowAll();
  UpdateViewStats();
  UpdateViewModeToggles();
}

void TfObjViewer::UpdateViewModeToggles() {
  const bool parallel = IsParallel();
  if (FPlayer && parallel) FPlayer->SetWalkthrough(false);
  const bool walking = FPlayer && FPlayer->Walkthrough();
  if (auto* bar = findChild<QToolBar*>("TBWalkThrough")) {
    const QList<QAction*> items = bar->actions();
    for (int i = 1; i < items.size(); ++i) items[i]->setEnabled(!parallel);
  }
  SetChecked("mPerspective", !parallel);
  if (QAction* a = Item("BtnPerspective")) a->setChecked(!parallel);
  if (QAction* a = Item("BtnParallel")) a->setChecked(parallel);
  if (QAction* a = Item("BtnWalkthrough")) a->setChecked(walking);
  SetChecked("mWalkthrough", walking);
  if (QAction* a = Item("BtnOrbit")) a->setChecked(!walking);
}

// ---- read-outs ----------------------------------------------------------------------------

bool TfObjViewer::ReadOutsVisible() const {
  for (const char* n : {"TBViewStatsEye", "TBViewStatsRot", "TBViewStatsPan", "TBViewStatsZoom", "TBTrackXRot",
                        "TBTrackZRot"})
    if (QWidget* w = Bar(n); w && !w->isHidden()) return true;
  return false;
}

void TfObjViewer::UpdateViewStats() {
  if (!FPlayer) return;
  // The view a resize gives back is the last one shown.
  FPlayer->GetViewing3DEx(FSavedViewing.focal, FSavedViewing.eye, FSavedViewing.tanHalf, FSavedViewing.parallel);
  FViewingSaved = FObjectLoaded;
  if (!ReadOutsVisible()) return;
  const SceneOptions& scene = FPlayer->sceneOptions();
  auto set = [this](const char* name, const QString& text) {
    if (auto* e = Control<QLineEdit>(name); e && !e->hasFocus()) e->setText(text);
  };
  auto distance = [](double metres, double origin) {
    return platform::Cp1252ToQString(tostr(metres * kUnitsPerMetre + origin));
  };
  auto angle = [](double radians) { return platform::Cp1252ToQString(ang2str(radians, false)); };
  const char* eyeEdits[] = {"EditEyeX", "EditEyeY", "EditEyeZ"};
  const char* focalEdits[] = {"EditVRPx", "EditVRPy", "EditVRPz"};
  for (int i = 0; i < 3; ++i) {
    set(eyeEdits[i], distance(FSavedViewing.eye[i], scene.origin[i]));
    set(focalEdits[i], distance(FSavedViewing.focal[i], scene.origin[i]));
  }
  set("EditPanX", ViewerFixedText(FPlayer->PanX()));
  set("EditPanY", ViewerFixedText(FPlayer->PanY()));
  set("EditXRot", angle(FPlayer->Psi() / kDegPerRad));
  set("EditZRot", angle(FPlayer->Phi() / kDegPerRad));
  set("EditConeAngle", angle(2 * FSavedViewing.tanHalf));
  set("EditZoom", ViewerFixedText(FPlayer->Zoom()));
  for (auto [name, value] : {std::pair{"TrackXRot", FPlayer->Psi()}, std::pair{"TrackZRot", FPlayer->Phi()}}) {
    if (auto* t = Control<QSlider>(name)) {
      const QSignalBlocker quiet(t);
      t->setValue(static_cast<int>(std::lround(value * 10000)));
    }
  }
}

void TfObjViewer::SBSetViewClick(QLineEdit* edit) {
  if (!FPlayer || !edit) {
    UpdateViewStats();
    return;
  }
  const std::string name = platform::QStringToCp1252(edit->objectName());
  const std::string text = platform::QStringToCp1252(edit->text());
  std::array<double, 3> focal{}, eye{};
  double tanHalf = 0;
  bool parallel = false;
  FPlayer->GetViewing3DEx(focal, eye, tanHalf, parallel);
  const SceneOptions& scene = FPlayer->sceneOptions();
  const char* eyeEdits[] = {"EditEyeX", "EditEyeY", "EditEyeZ"};
  const char* focalEdits[] = {"EditVRPx", "EditVRPy", "EditVRPz"};
  double value = 0;
  // A text that is no value shows the value again (UpdateViewStats below).
  for (int i = 0; i < 3; ++i) {
    if (name == eyeEdits[i] || name == focalEdits[i]) {
      if (todis(text, value) && std::isfinite(value)) {
        (name == eyeEdits[i] ? eye : focal)[i] = (value - scene.origin[i]) / kUnitsPerMetre;
        FPlayer->SetViewing3DEx(focal, eye, tanHalf, parallel);
      }
    }
  }
  if (name == "EditConeAngle" && Str2Ang(text, false, value, false) && std::isfinite(value) && value > 0)
    FPlayer->SetViewing3DEx(focal, eye, value / 2, parallel);
  if ((name == "EditXRot" || name == "EditZRot") && Str2Ang(text, false, value, false) && std::isfinite(value))
    (name == "EditXRot") ? FPlayer->SetPsi(value * kDegPerRad) : FPlayer->SetPhi(value * kDegPerRad);
  if ((name == "EditPanX" || name == "EditPanY" || name == "EditZoom") && NumberText(edit->text(), value)) {
    if (name == "EditPanX") FPlayer->SetPanX(value);
    else if (name == "EditPanY") FPlayer->SetPanY(value);
    else FPlayer->SetZoom(value);
  }
  edit->clearFocus();
  UpdateViewStats();
  UpdateViewModeToggles();
}

void TfObjViewer::TrackXRotChange() { TrackRotChange(Control<QSlider>("TrackXRot")); }
void TfObjViewer::TrackZRotChange() { TrackRotChange(Control<QSlider>("TrackZRot")); }

void TfObjViewer::TrackRotChange(QSlider* track) {
  if (!FPlayer || !track || !track->hasFocus()) return;
  const double degrees = track->value() / 10000.0;
  const bool x = track->objectName() == QLatin1String("TrackXRot");
  if (x) FPlayer->SetPsi(degrees);
  else FPlayer->SetPhi(degrees);
  if (auto* e = Control<QLineEdit>(x ? "EditXRot" : "EditZRot"))
    e->setText(platform::Cp1252ToQString(ang2str(degrees / kDegPerRad, false)));
}

// ---- wheel --------------------------------------------------------------------------------

void TfObjViewer::o2cObjMouseWheel(int delta, Qt::KeyboardModifiers mods) {
  if (!FPlayer || delta == 0) return;
  const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
  const double factor = shift && ctrl ? 1.5 : shift ? 1.2 : ctrl ? 1.05 : 1.1;
  const bool forward = (delta > 0) == (Prefs.WheelDirection >= 0);
  FPlayer->SetZoom(forward ? FPlayer->Zoom() / factor : FPlayer->Zoom() * factor);
  UpdateViewStats();
}

void TfObjViewer::wheelEvent(QWheelEvent* e) {
  o2cObjMouseWheel(e->angleDelta().y(), e->modifiers());
  e->accept();
}

// ---- the key handler ----------------------------------------------------------------------

bool TfObjViewer::eventFilter(QObject* watched, QEvent* e) {
  const QEvent::Type type = e->type();
  if (MaterialControlEvent(watched, e)) return true;
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease) {
    auto it = FMovementButtons.find(watched);
    if (it != FMovementButtons.end()) {
      auto* me = static_cast<QMouseEvent*>(e);
      if (me->button() == Qt::LeftButton) {
        auto* button = static_cast<QToolButton*>(watched);
        if (!button->isEnabled() && type != QEvent::MouseButtonRelease) return true;
        MovementButtonEvent(button, type != QEvent::MouseButtonRelease, me->modifiers());
      }
      return true;
    }
  }
  if (type == QEvent::KeyPress && watched->isWidgetType()) {
    const QString n = watched->objectName();
    if (n == QLatin1String("EditZoom") || n == QLatin1String("EditPanX") || n == QLatin1String("EditPanY"))
      if (EditDistanceKeyPress(static_cast<QLineEdit*>(watched), static_cast<QKeyEvent*>(e))) return true;
  }
  return ViewerKeyHook(watched, e);
}

bool TfObjViewer::EditDistanceKeyPress(QLineEdit* edit, QKeyEvent* key) {
  // The number fields take digits, one separator and a leading minus.
  const QString t = key->text();
  if (t.size() != 1 || !t[0].isPrint()) return false;
  const QChar c = t[0];
  const QString current = edit->text();
  const bool ok = c.isDigit() || (c == '.' && !current.contains('.')) ||
                  (c == '-' && !current.contains('-') && edit->cursorPosition() == 0);
  return !ok;
}

bool TfObjViewer::ViewerKeyHook(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseMove:
      // A held movement lasts only while the mouse stays still.
      StopMovement();
      if (FObjectLoaded) UpdateViewStats();
      return false;
    case QEvent::KeyPress: {
      if (!FPlayer || watched != FPlayer) return false;
      auto* k = static_cast<QKeyEvent*>(e);
      const int key = k->key();
      const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
      auto dolly = [this](double pct) {
        FDollyPct = pct;
        FFixedZoomFactor = pct < 0 ? 1 / 1.1 : 1.1;
        TimerConeTimer();
      };
      if (key == Qt::Key_PageUp || key == Qt::Key_Comma || key == Qt::Key_Minus) {
        dolly(1.0);
      } else if (key == Qt::Key_PageDown || key == Qt::Key_Plus || key == Qt::Key_Equal || key == Qt::Key_Period) {
        dolly(-1.0);
      } else if (key == Qt::Key_Left || key == Qt::Key_Right) {
        FPlayer->SetPhi(FPlayer->Phi() + (key == Qt::Key_Left ? -1 : 1));
      } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
        FPlayer->SetPsi(FPlayer->Psi() + (key == Qt::Key_Up ? -1 : 1));
      } else if (key == Qt::Key_0) {
        SBLtAllToggleClick(false);
      } else if (key >= Qt::Key_1 && key <= Qt::Key_5) {
        const int bit = key - Qt::Key_1;
        FLights ^= 1 << bit;
        const char* names[] = {"BtnLt1", "BtnLt2", "BtnLt3", "BtnLt4", "BtnLt5"};
        if (QAction* a = Item(names[bit])) a->setChecked((FLights >> bit) & 1);
      } else if ((mods & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QKeySequence wanted(Qt::CTRL | static_cast<Qt::Key>(key));
        for (QAction* a : findChildren<QAction*>()) {
          if (a->shortcut() == wanted && a->isEnabled() && a->property("clickHandler").toBool()) {
            a->trigger();
            return true;
          }
        }
      } else if (key == Qt::Key_S && !(mods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))) {
        if (QAction* a = Item("BtnSelection")) {
          a->setChecked(!a->isChecked());
          BtnSelectionClick();
        }
      }
      return false;
    }
    case QEvent::KeyRelease: {
      // Served by the first widget the key reaches; taken there, so that
      // it is not served again as it passes to the parents.
      if (!watched->isWidgetType()) return false;
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->isAutoRepeat()) return false;
      if (k->key() == Qt::Key_F2) {
        if (FPlayer && (IsParallel() || Checked("BtnSelection"))) FPlayer->SetWalkthrough(false);
        UpdateViewModeToggles();
        return true;
      }
      if (k->key() == Qt::Key_F11) {
        ToggleFullScreenMode();
        return true;
      }
      return false;
    }
    case QEvent::Wheel:
      // The scene's wheel is the window's: it zooms.
      if (watched != FPlayer) return false;
      o2cObjMouseWheel(static_cast<QWheelEvent*>(e)->angleDelta().y(), static_cast<QWheelEvent*>(e)->modifiers());
      return true;
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (watched == FPlayer && (m->button() == Qt::LeftButton || m->button() == Qt::RightButton)) UpdateViewStats();
      return false;
    }
    default:
      return false;
  }
}

}  // namespace krvn
