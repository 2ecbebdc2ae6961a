// The sun study in the view: the sun light placed from the results
// window's positions, the model seen from the sun, the animation through
// the day's instances, and paint mode 1's north indicator, sun path and
// sun-information overlay.
#include <QtGui/QOpenGLContext>

#include <GL/gl.h>
#include <GL/glu.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QTimeEdit>
#include <cmath>

#include "lumbrix/core/angle_time.h"
#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window_interface.h"
#include "lumbrix/sunstudy/date_time_tab.h"
#include "lumbrix/sunstudy/location_tab.h"
#include "lumbrix/sunstudy/manage_locations_dlg.h"
#include "lumbrix/sunstudy/results_dlg.h"
#include "lumbrix/sunstudy/shadow_study_panel.h"
#include "lumbrix/view/graphics_panel.h"
#include "lumbrix/view/view_matrix.h"

namespace lumbrix {
namespace {

QString messageText(int n) {
  const PluginConfig* config = state().config;
  return config && config->messageCount() > 0 ? config->message(n).text() : QString();
}

ShadowStudyResultsDlg* resultsWindow() {
  MainWindowInterface* mw = mainWindowPtr();
  return mw ? mw->shadowStudyResultsDialog() : nullptr;
}

// A solid sphere of the path: freeglut's solid sphere ends the process
// when freeglut was never initialised, so the quadric draws it.
void solidSphere(double radius) {
  GLUquadric* q = gluNewQuadric();
  if (!q) return;
  gluQuadricDrawStyle(q, GLU_FILL);
  gluSphere(q, radius, 16, 16);
  gluDeleteQuadric(q);
}

}  // namespace

double GraphicsPanel::northDegrees() const { return radToDeg(useDrawingNorth_ ? drawingNorth_ : userNorth_); }

void GraphicsPanel::updateSunPositionSlot() {
  const ShadowStudyResultsDlg* results = resultsWindow();
  if (!results) return;
  const int i = animating_ ? animationStep_ : results->currentInstance();
  const std::vector<SunPosition>& positions = results->instancePositions();
  // Before the first list, or an index the list does not hold: the sun
  // stays where it is.
  if (i < 0 || static_cast<size_t>(i) >= positions.size()) return;
  const SunPosition& p = positions[static_cast<size_t>(i)];
  const double phi = northDegrees() + 90.0 - p.azimuth();
  const LMX::Vector3Df v = sphericalToVector(sunDistance_, phi, p.elevation());
  sunDirection_ = LMX::Vector4Df(v.x, v.y, v.z, 0);
  shadowsDirty_ = true;
  if (radToDeg(minSunElevation_) > p.elevation()) shadowsOn_ = false;
}

void GraphicsPanel::sunsEyeViewSlot() {
  const ShadowStudyResultsDlg* results = resultsWindow();
  if (!results) return;
  const int i = results->currentInstance();
  const std::vector<SunPosition>& positions = results->instancePositions();
  if (i < 0 || static_cast<size_t>(i) >= positions.size()) return;
  const SunPosition& p = positions[static_cast<size_t>(i)];
  Matrix m = viewmatrix::translation(0, 0, -cameraDistance_);
  m = viewmatrix::multiply(m, viewmatrix::rotation(p.elevation(), 1, 0, 0));
  m = viewmatrix::multiply(m, viewmatrix::rotation(p.azimuth() - northDegrees(), 0, 1, 0));
  setModelView(m, false);
  const bool shadows = shadowsOn_;
  shadowsOn_ = false;
  repaint();
  shadowsOn_ = shadows;
}

void GraphicsPanel::animateSlot() {
  ShadowStudyResultsDlg* results = resultsWindow();
  const int count = results ? results->instanceCount() : 0;
  const std::vector<SunPosition> positions = results ? results->instancePositions() : std::vector<SunPosition>();
  const double lowest = radToDeg(minSunElevation_);
  int first = -1, above = 0;
  for (int i = 0; i < count && static_cast<size_t>(i) < positions.size(); ++i)
    if (positions[static_cast<size_t>(i)].elevation() > lowest) {
      if (first < 0) first = i;
      ++above;
    }
  if (first < 0) return;
  auto stopped = [this] {
    if (keyMode_ != 6 && animating_) return false;
    animating_ = false;
    updateSunPositionSlot();
    update();
    return true;
  };
  for (int k = first + animationResume_; k < first + above; ++k) {
    QCoreApplication::processEvents();
    if (stopped()) return;
    const int delay = animationSpeed_ == 1 ? animationDelay_ / 2 : animationSpeed_ == 2 ? animationDelay_ / 10 : animationDelay_;
    if (delay > 0) QThread::msleep(static_cast<unsigned long>(delay));
    animationStep_ = k;
    animationResume_ = 0;
    // The instance played becomes the chosen one, so the read-out of its
    // time, altitude and azimuth follows the shadows.
    if (MainWindowInterface* mw = mainWindowPtr()) mw->selectInstance(k);
    updateSunPositionSlot();
    update();
    while (animationPaused_) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (stopped()) return;
      animationResume_ = animationStep_ - first;
      updateSunPositionSlot();
      update();
      QThread::msleep(10);
    }
  }
}

// ---- paint mode 1 ----------------------------------------------------------------------------

void GraphicsPanel::drawNorthIndicator() {
  const float d = model_.boundingBox().maxDim();
  const double north = northDegrees();
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
  glPushMatrix();
  const LMX::Vector3Df base = basePoint();
  glTranslatef(base.x, base.y, base.z + 100);
  glScalef(2 * d, 2 * d, 2 * d);

  glColor3f(0.4f, 0.4f, 0.4f);
  glEnable(GL_LINE_STIPPLE);
  glLineStipple(4, 0xAAAA);
  glBegin(GL_LINES);
  glVertex3f(0, 1, 0);
  glVertex3f(0, 0.8f, 0);
  glEnd();
  glDisable(GL_LINE_STIPPLE);
  glBegin(GL_TRIANGLES);
  glVertex3f(0, 1.1f, 0);
  glVertex3f(-0.025f, 0.95f, 0);
  glVertex3f(0.025f, 0.95f, 0);
  glEnd();

  glRotated(north, 0, 0, 1);
  glColor3f(0, 1, 0);
  glBegin(GL_TRIANGLES);
  glVertex3f(0, 1, 0);
  glVertex3f(-0.025f, 0.95f, 0);
  glVertex3f(0.025f, 0.95f, 0);
  glEnd();
  if (circleList_) {
    glCallList(circleList_);
    glPushMatrix();
    glScalef(0.8f, 0.8f, 0.8f);
    glCallList(circleList_);
    glPopMatrix();
  }
  glBegin(GL_LINES);
  for (int i = 0; i < 8; ++i) {
    const double a = i * 3.14159265358979323846 / 4;
    const double inner = i % 2 == 0 ? 0.8 : 0.9;
    glVertex3d(std::cos(a), std::sin(a), 0);
    glVertex3d(inner * std::cos(a), inner * std::sin(a), 0);
  }
  glEnd();
  const PluginConfig* config = state().config;
  const double factor = config ? config->angleFactor() : 1.0;
  const QString unit = config ? config->angleUnitLabel() : QString();
  QFont font(QStringLiteral("Courier"), 12);
  font.setWeight(QFont::Bold);
  drawText3D(0, 0.9, 0, messageText(134), font);
  drawText3D(0, 0.9, 0,
             QStringLiteral("  [") + QString::number(degToRad(north) / factor, 'g', 6) + QStringLiteral(" ") + unit +
                 QStringLiteral("]"),
             font);
  glPopMatrix();
  glPopAttrib();
}

void GraphicsPanel::drawSunPath() {
  const std::vector<SunPosition>& positions = sunPositions();
  if (positions.size() < 3) return;
  const float d = 2 * model_.boundingBox().maxDim();
  const double north = northDegrees();
  auto along = [&](double azimuth, double elevation) { return sphericalToVector(d, north + 90.0 - azimuth, elevation); };
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glPushMatrix();
  const LMX::Vector3Df base = basePoint();
  glTranslatef(base.x, base.y, base.z);

  // The path runs through the instances; the three events after them are
  // marked on their own.
  const size_t instances = positions.size() - 3;
  glColor3f(0.7f, 0.7f, 0.7f);
  glBegin(GL_LINE_STRIP);
  for (size_t i = 0; i < instances; ++i) {
    const LMX::Vector3Df p = along(positions[i].azimuth(), positions[i].elevation());
    glVertex3f(p.x, p.y, p.z);
  }
  glEnd();
  const int labels[3] = {125, 123, 126};
  const QFont font(QStringLiteral("Courier"), 12);
  for (size_t k = 0; k < 3; ++k) {
    const SunPosition& s = positions[instances + k];
    const LMX::Vector3Df p = along(s.azimuth(), s.elevation());
    glPushMatrix();
    glTranslatef(p.x, p.y, p.z);
    if (k == 0)
      glColor3f(1, 0.65f, 0);
    else
      glColor3f(0, 0, 1);
    solidSphere(10);
    glPopMatrix();
    glColor3f(0.7f, 0.7f, 0.7f);
    drawText3D(p.x, p.y, p.z, messageText(labels[k]), font);
  }
  // The current sun, as large as the study's sun symbol.
  const LMX::Vector3Df dir(sunDirection_.x, sunDirection_.y, sunDirection_.z);
  const float len = dir.length();
  if (len > 0 && std::isfinite(len)) {
    const LMX::Vector3Df p = dir * (d / len);
    glPushMatrix();
    glTranslatef(p.x, p.y, p.z);
    glColor3f(1, 1, 0);
    solidSphere(sunPathParameter_ > 0 ? sunPathParameter_ : 12);
    glPopMatrix();
  }
  glPopMatrix();
  glPopAttrib();
}

void GraphicsPanel::drawSunInfo() {
  const MainWindowInterface* mw = mainWindowPtr();
  ShadowStudySettingsPanel* panel = shadowStudyPanel();
  const ShadowStudyResultsDlg* results = mw ? mw->shadowStudyResultsDialog() : nullptr;
  if (!panel || !results) return;
  const LocationTab* place = panel->locationTab();
  const DateAndTimeTab* when = panel->dateAndTimeTab();
  const ResultsTab* r = results->resultsTab();
  const QString values[] = {panel->locationText(),
                            place->longitudeField()->displayText(),
                            place->latitudeField()->displayText(),
                            place->timeZoneField()->displayText(),
                            panel->dateText(),
                            r->dstTime->text() + r->dstStateLabel->text(),
                            when->frequencyList()->currentText(),
                            r->sunriseTime->text(),
                            r->sunsetTime->text(),
                            r->noonTime->text(),
                            results->currentInstanceText(),
                            r->altitudeField->displayText(),
                            r->azimuthField->displayText()};
  // The frequency line is labelled "Frequency" (141): 143 is the unit the
  // frequency list appends ("1 hour") and read " hour: 15 minutes" here.
  const int labels[] = {63, 64, 65, 66, 138, 148, 141, 125, 126, 123, 127, 128, 129};
  textColor_ = QColor::fromRgbF(overlayTextColor_.r, overlayTextColor_.g, overlayTextColor_.b, overlayTextColor_.a);
  const int line = QFontMetrics(overlayFont_).height() + 2;
  for (size_t i = 0; i < std::size(labels); ++i)
    drawTextAt(10, 10 + line * static_cast<int>(i + 1), messageText(labels[i]) + QStringLiteral(": ") + values[i],
               overlayFont_, 0);
  textColor_ = Qt::black;
  sunInfoDirty_ = false;
}

}  // namespace lumbrix
