// The view's construction, its first GL set-up and resize, and the
// properties that do more than store a value.
#include "lumbrix/view/graphics_panel.h"

// Qt's OpenGL header first: it brings gl.h and its own glext.h.
#include <QtGui/QOpenGLContext>
#include <QtGui/QSurface>

#include <GL/gl.h>

#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QSurfaceFormat>
#include <cmath>
#include <cstdio>

#include "lumbrix/core/host_api.h"
#include "lumbrix/core/material_file.h"
#include "lumbrix/core/pan_zoom_rotate_widget.h"
#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window_interface.h"
#include "lumbrix/sunstudy/sun_calculator.h"

namespace lumbrix {

MainWindowInterface* mainWindowPtr() { return state().mainWindow; }

SunStudySettings& GraphicsPanel::sunStudySettings() {
  if (!sunStudy_) sunStudy_ = std::make_unique<SunStudyState>();
  return sunStudy_->settings;
}
void GraphicsPanel::setSunStudySettings(const SunStudySettings& s) { sunStudySettings() = s; }
std::vector<SunPosition>& GraphicsPanel::sunPositions() {
  sunStudySettings();
  return sunStudy_->positions;
}
void GraphicsPanel::refreshSunPositions() { sunPositions() = computeDaySunPositions(sunStudySettings()); }

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

QString messageText(int n) {
  const PluginConfig* config = state().config;
  return config && config->messageCount() > 0 ? config->message(n).text() : QString();
}

// A cursor from a picture of the image folder, 32 x 32 with its hot spot
// in the centre; a missing picture gives a cursor that shows nothing.
QCursor pictureCursor(const QString& folder, const char* file) {
  const QPixmap p(folder + QString::fromLatin1(file));
  if (p.isNull()) return QCursor(Qt::BlankCursor);
  return QCursor(p.scaled(32, 32), 16, 16);
}

}  // namespace

GraphicsPanel::GraphicsPanel(QWidget* parent) : QOpenGLWidget(parent), overlayFont_(QStringLiteral("Courier"), 12) {
  overlayFont_.setWeight(QFont::Bold);
  const PluginConfig* config = state().config;
  const QString imageFolder =
      config ? config->pluginDir().canonicalPath() + QStringLiteral("/Support Files/Images/") : QString();

  // Double buffer, depth and alpha, with a stencil buffer for the shadow
  // volumes; fixed-function GL needs the compatibility profile.
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  format.setAlphaBufferSize(8);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  setFormat(format);
  arrowCursor_ = QCursor(Qt::ArrowCursor);
  setCursor(arrowCursor_);

  panCursor_ = pictureCursor(imageFolder, "pan.png");
  zoomCursor_ = pictureCursor(imageFolder, "zoom.png");
  rotateCursor_ = pictureCursor(imageFolder, "rotate.png");
  panDisabledCursor_ = pictureCursor(imageFolder, "panDisabled.png");
  zoomDisabledCursor_ = pictureCursor(imageFolder, "zoomDisabled.png");
  rotateDisabledCursor_ = pictureCursor(imageFolder, "rotateDisabled.png");
  zoomWindowCursor_ = pictureCursor(imageFolder, "zoomWindowCursor.png");

  backgroundImagePath_ = QCoreApplication::applicationDirPath() + QStringLiteral("/Textures/Backgrounds/BlueSkyWide.bmp");
  backgroundImage_.load(backgroundImagePath_);
  setFocusPolicy(Qt::StrongFocus);

  wheelTimer_ = new QTimer(this);
  connect(wheelTimer_, &QTimer::timeout, this, &GraphicsPanel::_wheelEventStoppedSlot);
  rotateTimer_ = new QTimer(this);
  rotateTimer_->setInterval(30);
  connect(rotateTimer_, &QTimer::timeout, this, &GraphicsPanel::rotateStep);

  // The sun at azimuth 0 and elevation 45 degrees, as a direction.
  const float elevation = 45 * kDegToRad;
  sunDirection_ = LMX::Vector4Df(0, sunDistance_ * std::cos(elevation), sunDistance_ * std::sin(elevation), 0);
  model_.groundPlane()->setVisible(false);

  pzrWidget_ = new PanZoomRotateWidget(this);
  pzrWidget_->move(width() - pzrWidget_->width() - 10, height() - pzrWidget_->height() - 10);
  connect(pzrWidget_, &PanZoomRotateWidget::pzrButtonPressEventSignal, this, &GraphicsPanel::pzrButtonPressEventSlot);
  connect(pzrWidget_, &PanZoomRotateWidget::pzrButtonReleaseEventSignal, this,
          &GraphicsPanel::pzrButtonReleaseEventSlot);
  pzrWidget_->hide();

  // The camera before the first GL set-up: the front view.
  frontViewSlot();
  // Background colour and lights as a drawing without settings has them,
  // made here: the settings files are read between the construction and
  // the first GL set-up, which only applies them.
  backgroundColor_ = defaultBackgroundColor_;
  setLights();
}

GraphicsPanel::~GraphicsPanel() = default;

void GraphicsPanel::initializeGL() {
  std::printf("\n OpenGL Version:  %s\n Vender:  %s\n Renderer:  %s", LMX::HardwareSupport::openGLVersion(),
              LMX::HardwareSupport::openGLVender(), LMX::HardwareSupport::openGLRenderer());
  std::fflush(stdout);
  hasDepthClamp_ = LMX::HardwareSupport::checkGLExtensionSupport("GL_NV_depth_clamp");
  hasStencilWrap_ = LMX::HardwareSupport::checkGLExtensionSupport("GL_EXT_stencil_wrap");
  hasStencilTwoSide_ = LMX::HardwareSupport::checkGLExtensionSupport("GL_EXT_stencil_two_side");
  if (!hasDepthClamp_)
    if (PluginConfig* config = state().config)
      config->writeLog(
          std::string("Depth clampimg is not supported on this Grpaphics card. This might result in incorrect "
                      "shadows. Updating graphic cards driver might fix this problem. If not, a graphics card "
                      "supporting OpenGL Version 1.6 or higher is required. OpenGL version on this computer is ") +
              LMX::HardwareSupport::openGLVersion(),
          false, true);

  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_TEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_NORMALIZE);
  glClearDepth(1.0);
  glClearStencil(0);
  glClearColor(backgroundColor_.redF(), backgroundColor_.greenF(), backgroundColor_.blueF(), backgroundColor_.alphaF());

  initialProjection();

  // The import runs against a bound host only: the launch binds it and
  // refuses a host that lacks an entry the import calls.
  PluginState& s = state();
  if (s.hostModule) {
    try {
      importer_.setParameters(s.nxParameters);
      bindHostApi(s.hostModule);
      const int mode = s.launchMode >= 0 && s.launchMode <= 2 ? s.launchMode : 0;
      importer_.importModel(model_, savedViews_, mode, s.symbolFileName);
    } catch (...) {
      importError_ = std::current_exception();
    }
  }
  // A model the read left half made is never drawn: the view shows its
  // background until the launch ends the run.
  modelImported_ = !importError_;
  if (importError_ && importFailed_) importFailed_();
  // The window was set up before its view first showed, so before the
  // import brought the drawing's saved views: they are listed now.
  if (MainWindowInterface* mw = mainWindowPtr(); mw && mw->isInitialized()) mw->fillSavedViewsCombo();

  applyLights();
  glEnable(GL_LIGHTING);

  if (backgroundList_ == 0) rebuildBackground();
  if (circleList_ == 0) {
    circleList_ = glGenLists(1);
    glNewList(circleList_, GL_COMPILE);
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 100; ++i) {
      const double a = 2 * 3.14159265358979323846 * i / 100;
      glVertex3d(std::cos(a), std::sin(a), 0);
    }
    glEnd();
    glEndList();
  }

  updateGroundPlane(true, false);
}

void GraphicsPanel::resizeGL(int w, int h) {
  // No side counts as less than a pixel: the scale per pixel stays finite.
  if (h <= 0) h = 1;
  if (w <= 0) w = 1;
  if (backgroundList_) glDeleteLists(backgroundList_, 1);
  backgroundList_ = 0;
  rebuildBackground();
  if (MainWindowInterface* mw = mainWindowPtr()) mw->viewResized(w, h);

  const int w0 = viewport_[2] > 0 ? viewport_[2] : 1, h0 = viewport_[3] > 0 ? viewport_[3] : 1;
  viewport_ = {0, 0, w, h};
  double l, r, b, t, n, f;
  bool ortho;
  readProjection(l, r, b, t, n, f, ortho);
  const double cx = (l + r) / 2, cy = (b + t) / 2;
  const double hw = (r - l) / 2 * w / w0, hh = (t - b) / 2 * h / h0;
  setProjection(cx - hw, cx + hw, cy - hh, cy + hh, n, f, ortho, true, false);

  if (pzrWidget_) pzrWidget_->move(w - pzrWidget_->width() - 10, h - pzrWidget_->height() - 10);
}

// ---- properties -------------------------------------------------------------------------------

void GraphicsPanel::setMinSunElevation(float v) {
  constexpr float kMost = 0.2617994f;
  minSunElevation_ = v > kMost ? kMost : (v < 0 ? 0 : v);
}

void GraphicsPanel::setBackgroundImage(const QImage& image) {
  backgroundImage_ = image;
  if (context()) {
    makeCurrent();
    if (backgroundList_) glDeleteLists(backgroundList_, 1);
    backgroundList_ = 0;
    rebuildBackground();
    doneCurrent();
  }
  update();
}

void GraphicsPanel::chooseBackgroundColor() {
  QWidget* parent = mainWindowPtr() ? static_cast<QWidget*>(mainWindowPtr()) : this;
  const QColor c = QColorDialog::getColor(backgroundColor_, parent, QString(), QColorDialog::ShowAlphaChannel);
  if (c.isValid()) backgroundColor_ = c;
  if (context()) {
    makeCurrent();
    glClearColor(backgroundColor_.redF(), backgroundColor_.greenF(), backgroundColor_.blueF(), backgroundColor_.alphaF());
    doneCurrent();
  }
}

void GraphicsPanel::chooseGradientTopColor() {
  QWidget* parent = mainWindowPtr() ? static_cast<QWidget*>(mainWindowPtr()) : this;
  const QColor c = QColorDialog::getColor(gradientTopColor_, parent, QString(), QColorDialog::ShowAlphaChannel);
  if (c.isValid()) gradientTopColor_ = c;
}

void GraphicsPanel::chooseGradientBottomColor() {
  QWidget* parent = mainWindowPtr() ? static_cast<QWidget*>(mainWindowPtr()) : this;
  const QColor c = QColorDialog::getColor(gradientBottomColor_, parent, QString(), QColorDialog::ShowAlphaChannel);
  if (c.isValid()) gradientBottomColor_ = c;
}

bool GraphicsPanel::diagnosticsNeeded() const {
  const MainWindowInterface* mw = mainWindowPtr();
  if (!mw) return false;
  const bool normals = mw->faceNormalsAct->isChecked() || mw->vertexNormalsAct->isChecked();
  const bool sides = mw->positiveNormalsAct->isChecked() || mw->negativeNormalsAct->isChecked();
  return mw->checkFaceWindingAct->isChecked() || (normals && sides);
}

void GraphicsPanel::refreshPanZoomRotateWidget() {
  if (pzrWidget_) pzrWidget_->update();
}

// ---- lights, ground plane, background --------------------------------------------------------

void GraphicsPanel::setLights() {
  if (lights_.size() != kLightCount) lights_.assign(kLightCount, LMX::Light());
  const bool current = QOpenGLContext::currentContext() != nullptr;
  const float a = static_cast<float>(ambientIntensity_) / 100.0f;
  if (current) {
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    const float ambient[4] = {a, a, a, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  }
  const LMX::Color black(0, 0, 0, 1), white(1, 1, 1, 1);
  for (int i = 0; i < kLightCount; ++i) {
    LMX::Light& l = lights_[static_cast<size_t>(i)];
    l.setOn(false);
    l.setName((messageText(48) + QString::number(i - 2)).toStdString());
    l.setAmbient(black);
    l.setDiffuse(black);
    l.setSpecular(black);
    l.setPosition(LMX::Vector4Df(0, 0, 0, 1));
  }
  LMX::Light& filler = lights_[0];
  filler.setName(messageText(242).toStdString());
  filler.setAmbient(white);
  filler.setDiffuse(white);
  filler.setSpecular(white);
  filler.setPosition(LMX::Vector4Df(0, 0, 1000, 0));
  filler.setOn(true);
  LMX::Light& sun = lights_[1];
  sun.setName(messageText(241).toStdString());
  sun.setDiffuse(white);
  sun.setSpecular(white);
  LMX::Light& key = lights_[2];
  key.setName(messageText(240).toStdString());
  key.setAmbient(black);
  key.setDiffuse(white);
  key.setSpecular(white);
  key.setOn(true);
}

void GraphicsPanel::applyLights() {
  QOpenGLContext* own = context();
  if (!own) return;
  // The pages and panels call in while another context of the window may
  // be current (a panel's, the compass's): the lights go into the view's
  // own, and the caller's context is current again afterwards.
  QOpenGLContext* previous = QOpenGLContext::currentContext();
  QSurface* previousSurface = previous ? previous->surface() : nullptr;
  const bool switched = previous != own;
  if (switched) makeCurrent();
  applyLightsHere();
  if (!switched) return;
  if (previous && previousSurface) previous->makeCurrent(previousSurface);
  else doneCurrent();
  update();
}

void GraphicsPanel::applyLightsHere() {
  if (lights_.size() != kLightCount) setLights();
  const float a = static_cast<float>(ambientIntensity_) / 100.0f;
  const float ambient[4] = {a, a, a, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  auto scaled = [](const LMX::Color& c, float k) {
    return std::array<float, 4>{c.r * k, c.g * k, c.b * k, c.a};
  };
  for (int i = 0; i < kLightCount; ++i) {
    const LMX::Light& l = lights_[static_cast<size_t>(i)];
    const GLenum id = GL_LIGHT0 + static_cast<GLenum>(i);
    if (!l.isOn()) {
      glDisable(id);
      continue;
    }
    float k = 1, kAmbient = 1;
    if (i == 0) k = static_cast<float>(fillerIntensity_) / 100.0f, kAmbient = k * 0.5f;
    if (i == 1) k = static_cast<float>(sunIntensity_) / 100.0f;
    if (i == 2) k = static_cast<float>(keyIntensity_) / 100.0f;
    glLightfv(id, GL_AMBIENT, scaled(l.ambient(), kAmbient).data());
    glLightfv(id, GL_DIFFUSE, scaled(l.diffuse(), k).data());
    glLightfv(id, GL_SPECULAR, scaled(l.specular(), k).data());
    if (i >= kFirstUserLight) {
      glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
      glLightf(id, GL_LINEAR_ATTENUATION, 0.0001f);
      glLightf(id, GL_QUADRATIC_ATTENUATION, 1e-8f);
    }
    glEnable(id);
  }
}

LMX::Vector3Df GraphicsPanel::modelCentre() const {
  const LMX::BoundingBox& box = model_.boundingBox();
  return box.center() + box.minExtent;
}

LMX::Vector3Df GraphicsPanel::basePoint() const {
  const LMX::BoundingBox& box = model_.boundingBox();
  LMX::Vector3Df c = modelCentre();
  c.z = groundAtBase_ ? box.minExtent.z : c.z + box.dimZ() / 2 - box.maxExtent.z + groundElevation_;
  return c;
}

void GraphicsPanel::updateGroundPlane(bool loadMaterial, bool redraw) {
  LMX::GroundPlane* ground = model_.groundPlane();
  ground->setSide(model_.boundingBox().maxDim() * groundEnlargement_);
  ground->setTransformation(basePoint());
  if (loadMaterial) {
    const std::string file = groundMaterial_.toStdString();
    if (!loadMaterialFile(file, ground->material()))
      if (PluginConfig* config = state().config) config->writeLog("Error in reading material file : " + file, false, true);
    if (QOpenGLContext::currentContext()) loadMaterialTexture(ground->material());
  }
  ground->material().setRenderBothFaces(false);
  if (redraw) update();
}

void GraphicsPanel::rebuildBackground() {
  if (!QOpenGLContext::currentContext()) return;
  QImage image;
  if (!backgroundImage_.isNull())
    image = backgroundImage_.scaled(1024, 1024, Qt::IgnoreAspectRatio).convertToFormat(QImage::Format_RGBA8888).mirrored();
  if (backgroundTexture_ == 0) glGenTextures(1, &backgroundTexture_);
  backgroundList_ = glGenLists(1);
  glNewList(backgroundList_, GL_COMPILE_AND_EXECUTE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, backgroundTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.isNull() ? nullptr : image.constBits());
  glEndList();
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace lumbrix
