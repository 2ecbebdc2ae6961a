// The view's camera: the two viewing volumes, projections, the mouse,
// wheel and key handlers, zooms, standard views and the held rotations.
// The model-view matrix is the camera; every step multiplies it.
#include <QtGui/QOpenGLContext>

#include <GL/gl.h>
#include <GL/glu.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "lumbrix/core/pan_zoom_rotate_widget.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window_interface.h"
#include "lumbrix/view/graphics_panel.h"
#include "lumbrix/view/view_matrix.h"

namespace lumbrix {

using viewmatrix::Matrix;

namespace {

constexpr double kPi = 3.14159265358979323846;

bool finite(const Matrix& m) {
  return std::all_of(m.begin(), m.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

// ---- projection ------------------------------------------------------------------------------

void GraphicsPanel::readProjection(double& l, double& r, double& b, double& t, double& n, double& f,
                                   bool& ortho) const {
  viewmatrix::decodeProjection(projection_, l, r, b, t, n, f, ortho);
}

bool GraphicsPanel::setProjection(double l, double r, double b, double t, double n, double f, bool ortho, bool redraw,
                                  bool keepFov) {
  auto acceptable = [](double lo, double hi) {
    const double extent = std::fabs(hi - lo);
    return std::isfinite(lo) && std::isfinite(hi) && extent >= kSmallestExtent && extent <= kLargestExtent;
  };
  if (!acceptable(l, r) || !acceptable(b, t) || !std::isfinite(n) || !std::isfinite(f) || n == f || (!ortho && n <= 0))
    return false;
  const ViewVolume oldOrtho = orthoVolume_, oldPersp = perspVolume_;
  ViewVolume newOrtho = oldOrtho, newPersp = oldPersp;
  const Matrix loaded = ortho ? viewmatrix::ortho(l, r, b, t, n, f) : viewmatrix::frustum(l, r, b, t, n, f);
  // One volume carried along with the other, at the old ratio of their sizes.
  auto carry = [](const ViewVolume& to, const ViewVolume& fromOld, double l2, double r2, double b2, double t2) {
    ViewVolume v = to;
    const double w = std::fabs(r2 - l2), h = std::fabs(t2 - b2);
    const double pw = w / std::fabs(fromOld.right - fromOld.left) * std::fabs(to.right - to.left);
    const double ph = h / std::fabs(fromOld.top - fromOld.bottom) * std::fabs(to.top - to.bottom);
    const double cx = (r2 + l2) / 2 * (pw / w), cy = (t2 + b2) / 2 * (ph / h);
    v.left = cx - pw / 2, v.right = cx + pw / 2, v.bottom = cy - ph / 2, v.top = cy + ph / 2;
    return v;
  };
  if (ortho) {
    newOrtho = {l, r, b, t, n, f};
    newPersp = carry(oldPersp, oldOrtho, l, r, b, t);
  } else {
    newPersp = {l, r, b, t, n, f};
    if (fixedDistance_ || !keepFov) {
      newOrtho = carry(oldOrtho, oldPersp, l, r, b, t);
    } else {
      const double pw = std::fabs(r - l), ph = std::fabs(t - b);
      const double fov = 2 * std::atan((ph / 2) / n);
      const double h = 2 * std::tan(fov / 2) * cameraDistance_;
      const double w = h * pw / ph;
      const double cx = (w / pw) * (r + l) / 2, cy = (h / ph) * (t + b) / 2;
      newOrtho.left = cx - w / 2, newOrtho.right = cx + w / 2, newOrtho.bottom = cy - h / 2, newOrtho.top = cy + h / 2;
    }
  }
  newOrtho.nearPlane = newPersp.nearPlane = n;
  newOrtho.farPlane = newPersp.farPlane = f;
  // The derived volume must be as sound as the loaded one.
  const ViewVolume& derived = ortho ? newPersp : newOrtho;
  if (!finite(loaded) || !acceptable(derived.left, derived.right) || !acceptable(derived.bottom, derived.top))
    return false;
  orthoVolume_ = newOrtho;
  perspVolume_ = newPersp;
  projection_ = loaded;
  if (redraw) update();
  return true;
}

void GraphicsPanel::initialProjection() {
  const double w = viewport_[2] > 1 ? viewport_[2] : std::max(1, width());
  const double h = viewport_[3] > 1 ? viewport_[3] : std::max(1, height());
  viewport_ = {0, 0, static_cast<int>(w), static_cast<int>(h)};
  orthoVolume_ = {-w / 2, w / 2, -h / 2, h / 2, orthoVolume_.nearPlane, orthoVolume_.farPlane};
  const double fov = 2 * std::atan((h / 2) / cameraDistance_);
  const double n = perspVolume_.nearPlane, top = n * std::tan(fov / 2), right = top * w / h;
  perspVolume_ = {-right, right, -top, top, n, perspVolume_.farPlane};
  // The mode shown is loaded: the resize that follows keeps it.
  const ViewVolume& v = orthographic_ ? orthoVolume_ : perspVolume_;
  projection_ = orthographic_ ? viewmatrix::ortho(v.left, v.right, v.bottom, v.top, v.nearPlane, v.farPlane)
                              : viewmatrix::frustum(v.left, v.right, v.bottom, v.top, v.nearPlane, v.farPlane);
}

void GraphicsPanel::orthoPerspectiveSlot() {
  const MainWindowInterface* mw = mainWindowPtr();
  if (!mw) return;
  if (mw->orthoAct->isChecked()) {
    orthographic_ = true;
    const ViewVolume v = orthoVolume_;
    setProjection(v.left, v.right, v.bottom, v.top, v.nearPlane, v.farPlane, true, true, false);
  } else if (mw->perspectiveAct->isChecked()) {
    orthographic_ = false;
    const ViewVolume v = perspVolume_;
    setProjection(v.left, v.right, v.bottom, v.top, v.nearPlane, v.farPlane, false, true, false);
  }
}

void GraphicsPanel::incrementFOVSlot() {
  if (orthographic_ && !fixedDistance_) return;
  const ViewVolume p = perspVolume_;
  const double fov = 2 * std::atan((std::fabs(p.top - p.bottom) / 2) / p.nearPlane) * 180 / kPi;
  const double next = (fov + fovStep_) * kPi / 180;
  // A field of view of 180 degrees or more has no projection.
  if (!(next > 0 && next < kPi)) return;
  const float oldDistance = cameraDistance_;
  if (!orthographic_ && !fixedDistance_) {
    const double d = (std::fabs(orthoVolume_.top - orthoVolume_.bottom) / 2) / std::tan(next / 2);
    if (!std::isfinite(d) || d <= 0 || d > kLargestExtent) return;
    cameraDistance_ = static_cast<float>(d);
  }
  const double k = std::tan(next / 2) * 2 * orthoVolume_.nearPlane / std::fabs(p.top - p.bottom);
  double l, r, b, t, n, f;
  bool ortho;
  readProjection(l, r, b, t, n, f, ortho);
  if (!setProjection(k * l, k * r, k * b, k * t, n, f, ortho, true, true)) {
    cameraDistance_ = oldDistance;
    return;
  }
  if (cameraDistance_ != oldDistance) {
    Matrix m = modelView_;
    m[14] = -cameraDistance_;
    setModelView(m, true);
  }
}

void GraphicsPanel::decrementFOVSlot() {
  fovStep_ = -fovStep_;
  incrementFOVSlot();
  fovStep_ = -fovStep_;
}

void GraphicsPanel::fixedDistanceToggleSlot(bool on) {
  fixedDistance_ = on;
  update();
}

// ---- model-view steps ------------------------------------------------------------------------

void GraphicsPanel::setModelView(const Matrix& m, bool redraw) {
  if (!finite(m)) return;
  modelView_ = m;
  savedModelView_ = m;
  if (redraw) update();
}

void GraphicsPanel::standardView(double angleX, double angleY, double angleYFirst) {
  Matrix m = viewmatrix::translation(0, 0, -cameraDistance_);
  if (angleYFirst != 0) m = viewmatrix::multiply(m, viewmatrix::rotation(angleYFirst, 0, 1, 0));
  if (angleX != 0) m = viewmatrix::multiply(m, viewmatrix::rotation(angleX, 1, 0, 0));
  if (angleY != 0) m = viewmatrix::multiply(m, viewmatrix::rotation(angleY, 0, 1, 0));
  setModelView(m, true);
}

void GraphicsPanel::isometricViewSlot() { standardView(35.264, 45, 0); }
void GraphicsPanel::frontViewSlot() { standardView(0, 0, 0); }
void GraphicsPanel::backViewSlot() { standardView(0, 0, 180); }
void GraphicsPanel::topViewSlot() { standardView(90, 0, 0); }
void GraphicsPanel::bottomViewSlot() { standardView(-90, 0, 0); }
void GraphicsPanel::rHandViewSlot() { standardView(0, 0, -90); }
void GraphicsPanel::lHandViewSlot() { standardView(0, 0, 90); }

void GraphicsPanel::customViewSlot(std::vector<float> modelViewMatrix) {
  if (modelViewMatrix.size() != 16) {
    isometricViewSlot();
    return;
  }
  Matrix m;
  for (size_t i = 0; i < 16; ++i) m[i] = modelViewMatrix[i];
  setModelView(m, true);
}

void GraphicsPanel::applyView(const SavedView& view) {
  MainWindowInterface* mw = mainWindowPtr();
  fixedDistance_ = view.fixedDistance();
  if (mw) mw->fixedDistanceAct->setChecked(fixedDistance_);
  if (!fixedDistance_) cameraDistance_ = static_cast<float>(view.cameraDistance());
  double m[16];
  view.modelViewMatrix(m);
  Matrix mv;
  std::copy(m, m + 16, mv.begin());
  setModelView(mv, false);

  // The record's volume fitted to the view's shape: both of its extents
  // are kept and the other grows.
  double l, r, b, t, n, f;
  bool ortho;
  view.projection(l, r, b, t, n, f, ortho);
  const double w = std::fabs(r - l), h = std::fabs(t - b);
  const double ow = std::fabs(orthoVolume_.right - orthoVolume_.left), oh = std::fabs(orthoVolume_.top - orthoVolume_.bottom);
  const double aspect = oh > 0 ? ow / oh : 0;
  double width = w, height = h;
  if (w > 0 && h > 0 && std::isfinite(aspect) && aspect > 0) {
    if (w / h >= 1) {
      height = w / aspect;
      if (height < h) {
        width = h * aspect;
        height = width / aspect;
      }
    } else {
      width = h * aspect;
      if (width < w) {
        height = w / aspect;
        width = height * aspect;
      }
    }
  }
  const double cx = (l + r) / 2, cy = (b + t) / 2;
  orthographic_ = ortho;
  if (mw) (ortho ? mw->orthoAct : mw->perspectiveAct)->setChecked(true);
  setProjection(cx - width / 2, cx + width / 2, cy - height / 2, cy + height / 2, n, f, ortho, true, true);
}

void GraphicsPanel::rotateAboutVertical(double degrees) {
  setModelView(viewmatrix::multiply(modelView_, viewmatrix::rotation(degrees, 0, 1, 0)), false);
}

void GraphicsPanel::rotateAboutScreenX(double degrees) {
  const double d = cameraDistance_;
  Matrix m = viewmatrix::multiply(viewmatrix::translation(0, 0, -d), viewmatrix::rotation(degrees, 1, 0, 0));
  m = viewmatrix::multiply(m, viewmatrix::translation(0, 0, d));
  setModelView(viewmatrix::multiply(m, modelView_), false);
}

void GraphicsPanel::panBy(double dx, double dy) {
  setModelView(viewmatrix::multiply(viewmatrix::translation(dx, dy, 0), modelView_), false);
}

QPointF GraphicsPanel::toViewCoordinates(double x, double y) const {
  const ViewVolume& v = orthoVolume_;
  const double vw = std::max(1, viewport_[2]), vh = std::max(1, viewport_[3]);
  return {v.left + (v.right - v.left) * (x - viewport_[0]) / vw, v.top + (v.bottom - v.top) * (y - viewport_[1]) / vh};
}

void GraphicsPanel::useWireframe() {
  for (LMX::Part& p : *model_.getPartsPtr()) p.setRenderOptions(LMX::Wireframe);
}

void GraphicsPanel::restoreRenderMode() { setRenderModeSlot(); }

// ---- mouse, wheel and keys -------------------------------------------------------------------

void GraphicsPanel::mousePressEvent(QMouseEvent* e) {
  const QPointF pos = e->position();
  mousePos_ = {pos.x(), pos.y()};
  if (MainWindowInterface* mw = mainWindowPtr()) mw->statusBar()->clearMessage();
  if (zoomWindowArmed_) {
    pressPos_ = releasePos_ = mousePos_;
    rubberBandActive_ = true;
    update();
    return;
  }
  interacting_ = true;
  if (pzrRenderMode_ == 1) useWireframe();
  if (e->button() == Qt::LeftButton) {
    leftDown_ = true;
    setCursor(modifierMode_ == 3 ? (pzrFlags_ & 1 ? panCursor_ : panDisabledCursor_)
                                 : (pzrFlags_ & 2 ? rotateCursor_ : rotateDisabledCursor_));
  } else if (e->button() == Qt::MiddleButton) {
    middleDown_ = true;
  } else if (e->button() == Qt::RightButton) {
    rightDown_ = true;
    setCursor(pzrFlags_ & 1 ? zoomCursor_ : zoomDisabledCursor_);
  }
  lastMouse_ = {static_cast<int>(pos.x()), static_cast<int>(pos.y())};
  const QPointF p = toViewCoordinates(pos.x(), pos.y());
  lastPanPoint_ = {p.x(), p.y(), orthoVolume_.nearPlane};
  update();
}

void GraphicsPanel::mouseMoveEvent(QMouseEvent* e) { moveOrWheel(e->position().x(), e->position().y(), 0); }

void GraphicsPanel::moveOrWheel(double x, double y, int delta) {
  if (!wheelActive_) interacting_ = true;
  bool changed = false;
  if (zoomWindowArmed_) {
    mousePos_ = {x, y};
    changed = rubberBandActive_;
  }
  const double dx = x - lastMouse_[0], dy = y - lastMouse_[1];
  if (keyMode_ == 5 && sunStudyOn_) {
    constexpr float kTurn = 2 * static_cast<float>(kPi);
    userNorth_ += static_cast<float>(delta) / 12.0f * static_cast<float>(kPi) / 180.0f;
    if (userNorth_ >= kTurn) userNorth_ -= kTurn;
    if (userNorth_ <= -kTurn) userNorth_ += kTurn;
    if (delta != 0) {
      updateSunPositionSlot();
      changed = true;
    }
  }
  if (dx == 0 && dy == 0 && delta == 0) {
    if (changed) update();
    return;
  }
  if (!zoomWindowArmed_) {
    if ((pzrFlags_ & 1) && (rightDown_ || wheelActive_) && keyMode_ != 5) {
      if (wheelActive_) {
        const double factor = (delta > 0) != invertWheel_ ? 1.1 : 0.9;
        zoomAtPoint(x, y, factor);
      } else {
        const double factor = dy > 0 ? 0.9 : 1.1;
        double l, r, b, t, n, f;
        bool ortho;
        readProjection(l, r, b, t, n, f, ortho);
        setProjection(l * factor, r * factor, b * factor, t * factor, n, f, ortho, false, false);
      }
      changed = true;
    } else if (modifierMode_ == 3 && leftDown_) {
      // Panning goes with zooming: a view that only pans and zooms (the
      // picture overlay's) still pans.
      if (pzrFlags_ & 1) {
        const QPointF p = toViewCoordinates(x, y);
        panBy(p.x() - lastPanPoint_[0], p.y() - lastPanPoint_[1]);
        lastPanPoint_ = {p.x(), p.y(), orthoVolume_.nearPlane};
        changed = true;
      }
    } else if ((pzrFlags_ & 2) && leftDown_ && keyMode_ != 5) {
      const double angle = std::sqrt(dx * dx + dy * dy) / (viewport_[2] + 1) * 180 * 10;
      auto dominantSign = [&] { return std::fabs(dy) > std::fabs(dx) ? (dy <= 0 ? -1 : 1) : (dx <= 0 ? -1 : 1); };
      if (modifierMode_ == 2 && keyMode_ == 1)
        rotateAboutScreenX(dominantSign() * angle);
      else if (modifierMode_ == 2 && keyMode_ == 4)
        rotateAboutVertical(dominantSign() * angle);
      else if (std::fabs(dx) < std::fabs(dy))
        rotateAboutScreenX((dy < 0 ? -1 : 1) * angle);
      else
        rotateAboutVertical((dx > 0 ? 1 : -1) * angle);
      changed = true;
    }
  }
  lastMouse_ = {static_cast<int>(x), static_cast<int>(y)};
  if (changed) {
    savedModelView_ = modelView_;
    update();
  }
}

void GraphicsPanel::mouseReleaseEvent(QMouseEvent* e) {
  leftDown_ = middleDown_ = rightDown_ = false;
  interacting_ = false;
  if (pzrRenderMode_ == 1) restoreRenderMode();
  if (zoomWindowArmed_) {
    releasePos_ = {e->position().x(), e->position().y()};
    const double x0 = std::min(pressPos_[0], releasePos_[0]), x1 = std::max(pressPos_[0], releasePos_[0]);
    const double h = height();
    const double y0 = std::min(h - pressPos_[1], h - releasePos_[1]), y1 = std::max(h - pressPos_[1], h - releasePos_[1]);
    if (rubberBandActive_ && x1 - x0 > 5 && y1 - y0 > 5) zoomWindow(x0, y0, x1 - x0, y1 - y0);
    rubberBandActive_ = false;
  } else {
    setCursor(arrowCursor_);
  }
  update();
}

void GraphicsPanel::wheelEvent(QWheelEvent* e) {
  wheelActive_ = true;
  if (pzrRenderMode_ == 1) useWireframe();
  moveOrWheel(e->position().x(), e->position().y(), e->angleDelta().y());
  wheelActive_ = false;
  wheelTime_.start();
  wheelTimer_->start(100);
  setCursor(zoomCursor_);
  e->accept();
}

void GraphicsPanel::_wheelEventStoppedSlot() {
  if (wheelTime_.isValid() && wheelTime_.elapsed() <= 200) return;
  wheelTimer_->stop();
  if (pzrRenderMode_ == 1) restoreRenderMode();
  setCursor(zoomWindowArmed_ ? zoomWindowCursor_ : arrowCursor_);
  update();
}

void GraphicsPanel::keyPressEvent(QKeyEvent* e) {
  // A modifier key's own press counts as held, whatever the event's
  // modifiers say of the moment before it.
  Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (e->key() == Qt::Key_Shift) mods |= Qt::ShiftModifier;
  if (e->key() == Qt::Key_Control) mods |= Qt::ControlModifier;
  if (e->key() == Qt::Key_Alt) mods |= Qt::AltModifier;
  modifierMode_ = mods == Qt::ShiftModifier ? 3 : mods == Qt::ControlModifier ? 1 : mods == Qt::AltModifier ? 2 : 0;
  if (modifierMode_ == 3) setCursor(pzrFlags_ & 1 ? panCursor_ : panDisabledCursor_);
  switch (e->key()) {
    case Qt::Key_X:
      keyMode_ = 1;
      break;
    case Qt::Key_Z:
      keyMode_ = 4;
      break;
    case Qt::Key_F5:
      keyMode_ = 5;
      update();
      break;
    case Qt::Key_Escape:
      keyMode_ = 6;
      QCoreApplication::processEvents();
      break;
    default:
      keyMode_ = 0;
  }
  e->accept();
}

void GraphicsPanel::keyReleaseEvent(QKeyEvent* e) {
  keyMode_ = 0;
  modifierMode_ = 0;
  e->accept();
}

// A key released while another window has the focus never reaches the
// view: the modes end with the focus.
void GraphicsPanel::focusOutEvent(QFocusEvent* e) {
  keyMode_ = 0;
  modifierMode_ = 0;
  QOpenGLWidget::focusOutEvent(e);
}

// ---- zooms -----------------------------------------------------------------------------------

void GraphicsPanel::zoomAtPoint(double x, double y, double f) {
  double l, r, b, t, n, fa;
  bool ortho;
  readProjection(l, r, b, t, n, fa, ortho);
  const double w = std::max(1, viewport_[2]), h = std::max(1, viewport_[3]);
  const double px = l + std::fabs(r - l) * x / w, py = b + std::fabs(t - b) * (h - y) / h;
  setProjection(px - f * (px - l), px + f * (r - px), py - f * (py - b), py + f * (t - py), orthoVolume_.nearPlane,
                orthoVolume_.farPlane, orthographic_, true, false);
}

void GraphicsPanel::zoomWindow(double x, double y, double w, double h) {
  double l, r, b, t, n, f;
  bool ortho;
  readProjection(l, r, b, t, n, f, ortho);
  const double W = std::max(1, viewport_[2]), H = std::max(1, viewport_[3]);
  const double x0 = l + std::fabs(r - l) * x / W, x1 = l + std::fabs(r - l) * (x + w) / W;
  const double y0 = b + std::fabs(t - b) * y / H, y1 = b + std::fabs(t - b) * (y + h) / H;
  const double bw = 1.05 * std::fabs(x1 - x0), bh = 1.05 * std::fabs(y1 - y0);
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, a = W / H;
  double nl, nr, nb, nt;
  if ((bw >= bh && bw / a >= bh) || (bw < bh && bh * a < bw)) {
    nl = cx - bw / 2, nr = cx + bw / 2, nb = cy - bw / (2 * a), nt = cy + bw / (2 * a);
  } else {
    nb = cy - bh / 2, nt = cy + bh / 2, nl = cx - a * bh / 2, nr = cx + a * bh / 2;
  }
  setProjection(nl, nr, nb, nt, orthoVolume_.nearPlane, orthoVolume_.farPlane, orthographic_, true, false);
}

void GraphicsPanel::zoomWindowSlot(bool on) {
  zoomWindowArmed_ = on;
  if (!on) rubberBandActive_ = false;
  setCursor(on ? zoomWindowCursor_ : arrowCursor_);
}

void GraphicsPanel::zoomExtentsSlot() {
  if (!modelDrawable()) return;
  const LMX::BoundingBox& box = model_.boundingBox();
  const LMX::Vector3Df lo = box.minExtent;
  const LMX::Vector3Df base[4] = {lo, lo + LMX::Vector3Df(box.dimX(), 0, 0), lo + LMX::Vector3Df(box.dimX(), box.dimY(), 0),
                                  lo + LMX::Vector3Df(0, box.dimY(), 0)};
  const Matrix mv = viewmatrix::multiply(modelView_, paintTransform());
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (int up = 0; up < 2; ++up)
    for (const LMX::Vector3Df& c : base) {
      double wx, wy, wz;
      if (gluProject(c.x, c.y, c.z + (up ? box.dimZ() : 0.0f), mv.data(), projection_.data(), viewport_.data(), &wx, &wy,
                     &wz) != GL_TRUE)
        return;
      minX = std::min(minX, wx), maxX = std::max(maxX, wx), minY = std::min(minY, wy), maxY = std::max(maxY, wy);
    }
  zoomWindow(minX, minY, maxX - minX, maxY - minY);
}

bool GraphicsPanel::windowToModel(const std::array<double, 3>& windowPoint, std::array<double, 3>& modelPoint) const {
  if (!modelDrawable()) return false;
  const Matrix mv = viewmatrix::multiply(modelView_, paintTransform());
  return gluUnProject(windowPoint[0], windowPoint[1], windowPoint[2], mv.data(), projection_.data(), viewport_.data(),
                      &modelPoint[0], &modelPoint[1], &modelPoint[2]) == GL_TRUE;
}

// ---- held rotate buttons and the pan/zoom/rotate control ---------------------------------

void GraphicsPanel::rotateHeld(int which) {
  if (!(pzrFlags_ & 2)) return;
  if (pzrRenderMode_ == 1) useWireframe();
  heldRotation_ = which;
  rotateStep();
  rotateTimer_->start();
}

// One degree per step while the main window's button stays down; the
// timer keeps the event loop in charge, so a release is never missed.
void GraphicsPanel::rotateStep() {
  const MainWindowInterface* mw = mainWindowPtr();
  const QToolButton* button = mw ? mw->rotateButton(heldRotation_) : nullptr;
  if (heldRotation_ < 0 || (rotateTimer_->isActive() && !(button && button->isDown()))) {
    rotateTimer_->stop();
    heldRotation_ = -1;
    if (pzrRenderMode_ == 1) restoreRenderMode();
    update();
    return;
  }
  switch (heldRotation_) {
    case 0:
      rotateAboutVertical(1);
      break;
    case 1:
      rotateAboutVertical(-1);
      break;
    case 2:
      rotateAboutScreenX(1);
      break;
    case 3:
      rotateAboutScreenX(-1);
      break;
  }
  update();
  if (!button) {
    // Without a button to watch, a press turns once.
    rotateTimer_->stop();
    heldRotation_ = -1;
    if (pzrRenderMode_ == 1) restoreRenderMode();
  }
}

void GraphicsPanel::rotate_Z_CCWSlot() { rotateHeld(0); }
void GraphicsPanel::rotate_Z_CWSlot() { rotateHeld(1); }
void GraphicsPanel::rotate_X_CCWSlot() { rotateHeld(2); }
void GraphicsPanel::rotate_X_CWSlot() { rotateHeld(3); }

void GraphicsPanel::pzrButtonPressEventSlot(int pzrButton, int pzrKey, int pzrZoomStripRotationCode) {
  interacting_ = true;
  if (pzrRenderMode_ == 1) useWireframe();
  savedModelView_ = modelView_;
  const bool rotating = pzrFlags_ & 2;
  const bool panning = pzrKey == 3;
  switch (pzrButton) {
    case 1:
      if (panning) panBy(-10, 0);
      else if (rotating) rotateAboutVertical(2.5);
      break;
    case 2:
      if (panning) panBy(10, 0);
      else if (rotating) rotateAboutVertical(-2.5);
      break;
    case 3:
      if (panning) panBy(0, 10);
      else if (rotating) rotateAboutScreenX(-2.5);
      break;
    case 4:
      if (panning) panBy(0, -10);
      else if (rotating) rotateAboutScreenX(2.5);
      break;
    case 5:
      if (rotating) isometricViewSlot();
      break;
    case 6:
      if (pzrZoomStripRotationCode == 1 || pzrZoomStripRotationCode == 2) {
        const double s = std::exp(pzrZoomStripRotationCode == 1 ? 0.1 : -0.1);
        const auto& p = zoomPivot_;
        Matrix m = viewmatrix::multiply(modelView_, viewmatrix::translation(p[0], p[1], p[2]));
        m = viewmatrix::multiply(m, viewmatrix::scale(s, s, s));
        m = viewmatrix::multiply(m, viewmatrix::translation(-p[0], -p[1], -p[2]));
        setModelView(m, false);
      }
      break;
  }
  keyMode_ = 0;
  update();
}

void GraphicsPanel::pzrButtonReleaseEventSlot() {
  interacting_ = false;
  if (pzrRenderMode_ == 1) restoreRenderMode();
  update();
}

void GraphicsPanel::showPanZoomRotateWidgetSlot(bool on) {
  if (pzrWidget_) pzrWidget_->setVisible(on);
}

}  // namespace lumbrix
