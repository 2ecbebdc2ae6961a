// One frame of the view: background, the model by paint mode, lights,
// markers, diagrams and text; and the switches that choose what the frame
// draws (render options, edges, diagnostics, sun study, shadows).
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>

#include <GL/gl.h>
#include <GL/glu.h>

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QMenu>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <cmath>
#include <memory>

#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/gui/main_window_interface.h"
#include "lumbrix/sunstudy/misc_tab.h"
#include "lumbrix/sunstudy/shadow_study_panel.h"
#include "lumbrix/view/graphics_panel.h"
#include "lumbrix/view/view_matrix.h"

namespace lumbrix {

namespace {

QString messageText(int n) {
  const PluginConfig* config = state().config;
  return config && config->messageCount() > 0 ? config->message(n).text() : QString();
}

// Message numbers of the statistics' two labels.
constexpr int kFacesLabel = 361;
constexpr int kLinesLabel = 362;

}  // namespace

// A model with no extent (nothing imported, or one point) has no scale:
// only the background is drawn.
bool GraphicsPanel::modelDrawable() const {
  const MainWindowInterface* mw = mainWindowPtr();
  if (!mw || !mw->modelLoaded()) return false;
  const float d = model_.boundingBox().maxDim();
  return std::isfinite(d) && d > 0 && modelCentre().isFinite();
}

viewmatrix::Matrix GraphicsPanel::paintTransform() const {
  const float d = model_.boundingBox().maxDim();
  const double s = 400.0 / d;
  const LMX::Vector3Df c = modelCentre();
  viewmatrix::Matrix m = viewmatrix::rotation(90, -1, 0, 0);
  m = viewmatrix::multiply(m, viewmatrix::scale(s, s, s));
  return viewmatrix::multiply(m, viewmatrix::translation(-c.x, -c.y, -c.z));
}

void GraphicsPanel::loadMatrices() {
  // A tile's projection is the tile renderer's part of the full volume.
  if (!tiling_) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection_.data());
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(modelView_.data());
}

void GraphicsPanel::paintGL() {
  texts_.clear();
  const qreal dpr = devicePixelRatioF();
  if (!tiling_) glViewport(0, 0, static_cast<GLsizei>(viewport_[2] * dpr), static_cast<GLsizei>(viewport_[3] * dpr));
  // The text pass of the last frame may have left any state behind.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_NORMALIZE);
  glEnable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions()) {
    gl->glUseProgram(0);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl->glActiveTexture(GL_TEXTURE0);
    for (GLuint i = 0; i < 3; ++i) gl->glDisableVertexAttribArray(i);
  }
  loadMatrices();
  if (backgroundMode_ == 0)
    glClearColor(backgroundColor_.redF(), backgroundColor_.greenF(), backgroundColor_.blueF(), backgroundColor_.alphaF());
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawBackground();

  if (modelDrawable()) {
    glPushMatrix();
    glMultMatrixd(paintTransform().data());
    if (rubberBandActive_) drawRubberBand();
    placeLights();
    if (showBoundingBox_) model_.boundingBox().draw();
    if (showLightMarkers_) drawLightMarkers();
    switch (paintMode_) {
      case 0:
        model_.draw(orthographic_, true);
        break;
      case 1:
        if (showNorthIndicator_ || keyMode_ == 5) drawNorthIndicator();
        if (showSunPath_) drawSunPath();
        if (!shadowsOn_ || interacting_ || wheelActive_)
          model_.draw(orthographic_, true);
        else
          drawShadowedModel();
        if (showSunInfo_) drawSunInfo();
        break;
      case 2:
        drawDiagnostics();
        break;
    }
    if (showStatistics_) drawStatistics();
    glPopMatrix();
  }
  glFlush();
  flushTexts();
}

void GraphicsPanel::drawBackground() {
  if (backgroundMode_ != 1 && backgroundMode_ != 3) return;
  GLboolean depthWrite = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
  const bool lit = glIsEnabled(GL_LIGHTING);
  glDepthMask(GL_FALSE);
  glDisable(GL_LIGHTING);
  glPushMatrix();
  glLoadIdentity();
  const ViewVolume& v = orthographic_ ? orthoVolume_ : perspVolume_;
  const double z = -(v.nearPlane + 0.0001);
  if (backgroundMode_ == 1) {
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glColor4f(gradientBottomColor_.redF(), gradientBottomColor_.greenF(), gradientBottomColor_.blueF(), 1);
    glVertex3d(v.left, v.bottom, z);
    glVertex3d(v.right, v.bottom, z);
    glColor4f(gradientTopColor_.redF(), gradientTopColor_.greenF(), gradientTopColor_.blueF(), 1);
    glVertex3d(v.right, v.top, z);
    glVertex3d(v.left, v.top, z);
    glEnd();
  } else {
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
    glEnable(GL_TEXTURE_2D);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, backgroundTexture_);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3d(v.left, v.bottom, z);
    glTexCoord2f(1, 0);
    glVertex3d(v.right, v.bottom, z);
    glTexCoord2f(1, 1);
    glVertex3d(v.right, v.top, z);
    glTexCoord2f(0, 1);
    glVertex3d(v.left, v.top, z);
    glEnd();
    glPopAttrib();
  }
  glPopMatrix();
  glDepthMask(depthWrite);
  if (lit) glEnable(GL_LIGHTING);
}

void GraphicsPanel::placeLights() {
  if (lights_.size() != kLightCount) return;
  static const float kKey[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
  glPushMatrix();
  glLoadIdentity();
  const float head[4] = {0, 0, 1000, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, head);
  const int preset = keyPreset_ >= 0 && keyPreset_ < 8 ? keyPreset_ : 1;
  const LMX::Vector4Df key(kKey[preset][0], kKey[preset][1], 0, 0);
  lights_[2].setPosition(key);
  const float keyPos[4] = {key.x, key.y, key.z, key.w};
  glLightfv(GL_LIGHT2, GL_POSITION, keyPos);
  glPopMatrix();

  glPushMatrix();
  const LMX::Vector3Df base = basePoint();
  glTranslatef(base.x, base.y, base.z);
  const float sun[4] = {sunDirection_.x, sunDirection_.y, sunDirection_.z, 0};
  glLightfv(GL_LIGHT1, GL_POSITION, sun);
  glPopMatrix();

  for (int i = kFirstUserLight; i < kLightCount; ++i) {
    const LMX::Light& l = lights_[static_cast<size_t>(i)];
    if (!l.isOn()) continue;
    const LMX::Vector4Df p = l.position();
    const float pos[4] = {p.x, p.y, p.z, p.w};
    glLightfv(GL_LIGHT0 + static_cast<GLenum>(i), GL_POSITION, pos);
  }
}

void GraphicsPanel::drawLightMarkers() {
  QFont big(QStringLiteral("Times"), 24);
  big.setWeight(QFont::Bold);
  const QFont small(QStringLiteral("Times"), 12);
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glColor3f(1, 1, 0);
  for (int i = kFirstUserLight; i < kLightCount; ++i) {
    const LMX::Light& l = lights_[static_cast<size_t>(i)];
    if (!l.isOn()) continue;
    const LMX::Vector4Df p = l.position();
    drawText3D(p.x, p.y, p.z, tr("\u00a4"), big);
    drawText3D(p.x, p.y, p.z, QStringLiteral("    ") + QString::number(i - 2), small);
  }
  glPopAttrib();
}

void GraphicsPanel::drawRubberBand() {
  glPushMatrix();
  glLoadIdentity();
  glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  const QPointF a = toViewCoordinates(pressPos_[0], pressPos_[1]);
  const QPointF b = toViewCoordinates(mousePos_[0], mousePos_[1]);
  // Corners in the loaded volume's units.
  const ViewVolume& v = orthographic_ ? orthoVolume_ : perspVolume_;
  const double kx = (v.right - v.left) / (orthoVolume_.right - orthoVolume_.left);
  const double ky = (v.top - v.bottom) / (orthoVolume_.top - orthoVolume_.bottom);
  auto map = [&](const QPointF& p) {
    return QPointF(v.left + (p.x() - orthoVolume_.left) * kx, v.bottom + (p.y() - orthoVolume_.bottom) * ky);
  };
  const QPointF p = map(a), q = map(b);
  const double z = -v.nearPlane;
  glLineWidth(2);
  glColor3f(1, 0.85f, 0);
  glBegin(GL_LINE_LOOP);
  glVertex3d(p.x(), p.y(), z);
  glVertex3d(q.x(), p.y(), z);
  glVertex3d(q.x(), q.y(), z);
  glVertex3d(p.x(), q.y(), z);
  glEnd();
  glPointSize(4);
  glBegin(GL_POINTS);
  glVertex3d(p.x(), p.y(), z);
  glVertex3d(q.x(), q.y(), z);
  glEnd();
  glPopAttrib();
  glPopMatrix();
}

void GraphicsPanel::drawShadowedModel() {
  const float k = model_.boundingBox().maxDim() * 10000000.0f;
  const LMX::Vector3Df base = basePoint();
  const LMX::Vector3Df p = base + LMX::Vector3Df(sunDirection_.x, sunDirection_.y, sunDirection_.z) * k;
  const std::vector<LMX::Vector4Df> points{LMX::Vector4Df(p.x, p.y, p.z, 0)};
  model_.shadowHandler()->draw(points, shadowsDirty_ || layersChanged_, orthographic_, hasDepthClamp_, hasStencilWrap_,
                               false, false);
  if (showShadowDiagrams_) {
    const MainWindowInterface* mw = mainWindowPtr();
    for (size_t i = 0; i < shadowDiagrams_.size(); ++i) {
      model_.shadowHandler()->draw2DShadowDiagram(shadowDiagrams_[i]);
      // Colours, label places and texts come from the shadow diagram
      // dialog; without it, red and no text.
      LMX::Color colour(1, 0, 0, 1);
      LMX::Vector3Df at;
      QString label;
      if (mw) mw->shadowDiagramLabel(i, colour, at, label);
      glColor3fv(colour.data());
      drawText3D(at.x, at.y, at.z, label, QFont());
    }
  }
  shadowsDirty_ = false;
  layersChanged_ = false;
}

void GraphicsPanel::drawDiagnostics() {
  const MainWindowInterface* mw = mainWindowPtr();
  const bool faceNormals = mw && mw->faceNormalsAct->isChecked();
  const bool vertexNormals = mw && mw->vertexNormalsAct->isChecked();
  const float length = model_.boundingBox().maxDim() / 50;
  for (const LMX::Part& p : model_.parts()) {
    if (!model_.isPartVisible(p)) continue;
    if (faceNormals) p.drawFaceNormals(length);
    if (vertexNormals) p.drawVertexNormals(length);
    if (faceWinding_) p.drawFaceWindings();
  }
  for (const LMX::LineWork& lw : model_.lineWorks()) {
    const LMX::Layer* l = model_.layerPtr(lw.layerID());
    if (l && l->isOn()) lw.draw(false);
  }
  if (!faceWinding_) {
    LMX::GroundPlane* ground = model_.groundPlane();
    const bool visible = ground->isVisible();
    ground->setVisible(false);
    model_.draw(orthographic_, true);
    ground->setVisible(visible);
  }
}

void GraphicsPanel::drawStatistics() {
  fps_.update();
  textColor_ = QColor::fromRgbF(overlayTextColor_.r, overlayTextColor_.g, overlayTextColor_.b, overlayTextColor_.a);
  const QFont courier(QStringLiteral("Courier"), 12);
  drawTextAt(20, 20, messageText(304) + QStringLiteral(": ") + QString::number(fps_.fps(), 'g', 6), courier, 1);
  size_t faces = 0, lines = 0;
  for (const LMX::Part& p : model_.parts()) faces += p.faces().size();
  for (const LMX::LineWork& lw : model_.lineWorks()) lines += lw.getLinesPtr()->size();
  drawTextAt(20, 40, messageText(kFacesLabel) + QStringLiteral(": ") + QString::number(faces), courier, 0);
  drawTextAt(20, 60, messageText(kLinesLabel) + QStringLiteral(": ") + QString::number(lines), courier, 0);
  textColor_ = Qt::black;
}

// ---- text ------------------------------------------------------------------------------------

void GraphicsPanel::drawText3D(double x, double y, double z, const QString& text, const QFont& font) {
  if (text.isEmpty() || !QOpenGLContext::currentContext()) return;
  double mv[16], proj[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, proj);
  double wx, wy, wz;
  if (gluProject(x, y, z, mv, proj, viewport_.data(), &wx, &wy, &wz) != GL_TRUE || wz < 0 || wz > 1) return;
  float c[4];
  glGetFloatv(GL_CURRENT_COLOR, c);
  QFont f = font;
  if (tiling_ && f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * tileScale_ * 0.75);
  texts_.push_back({wx, viewport_[3] - wy, text, f, QColor::fromRgbF(c[0], c[1], c[2], 1)});
}

void GraphicsPanel::drawTextAt(int x, int y, const QString& text, const QFont& font, int corner) {
  if (text.isEmpty()) return;
  const double px = corner == 1 ? viewport_[2] - 250 + x : x;
  QFont f = font;
  if (tiling_ && f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * tileScale_ * 0.75);
  texts_.push_back({px, static_cast<double>(y), text, f, textColor_});
}

void GraphicsPanel::flushTexts() {
  if (texts_.empty()) return;
  // A tile goes into the image output's own frame buffer, which a painter
  // on the widget would leave for the widget's.
  std::unique_ptr<QOpenGLPaintDevice> tileDevice;
  if (tiling_) tileDevice = std::make_unique<QOpenGLPaintDevice>(viewport_[2], viewport_[3]);
  QPainter painter;
  if (tileDevice)
    painter.begin(tileDevice.get());
  else
    painter.begin(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  for (const PendingText& t : texts_) {
    painter.setPen(t.color);
    painter.setFont(t.font);
    painter.drawText(QPointF(t.x, t.y), t.text);
  }
  painter.end();
  texts_.clear();
}

// ---- render options and edges ----------------------------------------------------------------

void GraphicsPanel::setRenderModeSlot() {
  int option = LMX::Shaded;
  if (const MainWindowInterface* mw = mainWindowPtr()) {
    if (mw->shadedAct->isChecked())
      option = LMX::Shaded;
    else if (mw->shadedEdgesAct->isChecked())
      option = LMX::ShadedWithEdges;
    else if (mw->wireframeAct->isChecked())
      option = LMX::Wireframe;
  }
  for (LMX::Part& p : *model_.getPartsPtr()) p.setRenderOptions(option);
  update();
}

void GraphicsPanel::enableSmoothingSlot(bool on) {
  for (LMX::Part& p : *model_.getPartsPtr()) p.setSmoothingOn(on);
  update();
}

// After an edge setting: edges only show shaded with edges, so a shaded
// view switches to it; the edge menu shows the edge-colour action's icon.
void GraphicsPanel::applyEdgeChange() {
  MainWindowInterface* mw = mainWindowPtr();
  if (!mw) {
    update();
    return;
  }
  if (mw->shadedAct->isChecked()) {
    mw->shadedEdgesAct->setChecked(true);
    setRenderModeSlot();
  }
  mw->edgeMenu->setIcon(mw->useEdgeColorAct->icon());
  mw->refreshSunStudyPanel();
  update();
}

void GraphicsPanel::edge_useEdgeColorSlot() {
  edgeColorFromEntity_ = false;
  const LMX::Color c(edgeColor_.redF(), edgeColor_.greenF(), edgeColor_.blueF(), edgeColor_.alphaF());
  for (LMX::Part& p : *model_.getPartsPtr()) p.setEdgeColor(c);
  applyEdgeChange();
}

void GraphicsPanel::edge_useEntityColorSlot() {
  edgeColorFromEntity_ = true;
  for (LMX::Part& p : *model_.getPartsPtr()) {
    const LMX::Material* m = model_.materialPtr(p.materialID());
    p.setEdgeColor(m ? m->diffuse() : LMX::Color(0, 0, 0, 1));
  }
  applyEdgeChange();
}

void GraphicsPanel::setEdgeColorSlot() {
  QWidget* parent = mainWindowPtr() ? static_cast<QWidget*>(mainWindowPtr()) : this;
  const QColor c = QColorDialog::getColor(edgeColor_, parent, QString(), QColorDialog::ShowAlphaChannel);
  if (c.isValid()) edgeColor_ = c;
  if (MainWindowInterface* mw = mainWindowPtr()) mw->useEdgeColorAct->setChecked(true);
  edge_useEdgeColorSlot();
}

void GraphicsPanel::setEdgeWidthSlot() {
  if (const MainWindowInterface* mw = mainWindowPtr()) {
    const std::pair<QAction*, float> widths[] = {{mw->edgeWidth1Act, 1}, {mw->edgeWidth2Act, 2}, {mw->edgeWidth3Act, 3},
                                                 {mw->edgeWidth5Act, 5}, {mw->edgeWidth8Act, 8}};
    for (const auto& [action, w] : widths)
      if (action->isChecked()) edgeWidth_ = w;
  }
  for (LMX::Part& p : *model_.getPartsPtr()) p.setEdgeWidth(edgeWidth_);
  applyEdgeChange();
}

// ---- diagnostics and switches ----------------------------------------------------------------

void GraphicsPanel::setDiagnosticsMode() {
  if (diagnosticsNeeded()) {
    paintMode_ = 2;
    sunStudyOn_ = false;
    if (MainWindowInterface* mw = mainWindowPtr()) mw->updateShadowStudyControls();
  } else {
    paintMode_ = sunStudyOn_ ? 1 : 0;
  }
}

void GraphicsPanel::drawFaceNormalsSlot(bool on) {
  setDiagnosticsMode();
  for (LMX::Part& p : *model_.getPartsPtr()) p.setDrawFaceNormals(on);
  update();
}

void GraphicsPanel::drawVertexNormalsSlot(bool on) {
  setDiagnosticsMode();
  for (LMX::Part& p : *model_.getPartsPtr()) p.setDrawVertexNormals(on);
  update();
}

void GraphicsPanel::drawPositiveNormalsSlot(bool on) {
  setDiagnosticsMode();
  for (LMX::Part& p : *model_.getPartsPtr()) p.setDrawPositiveNormals(on);
  update();
}

void GraphicsPanel::drawNegativeNormalsSlot(bool on) {
  setDiagnosticsMode();
  for (LMX::Part& p : *model_.getPartsPtr()) p.setDrawNegativeNormals(on);
  update();
}

void GraphicsPanel::checkFaceWindingSlot(bool on) {
  setDiagnosticsMode();
  faceWinding_ = on;
  if (MainWindowInterface* mw = mainWindowPtr()) mw->updateShadowStudyControls();
  update();
}

void GraphicsPanel::enableShadowStudySlot(bool on) {
  sunStudyOn_ = on;
  MainWindowInterface* mw = mainWindowPtr();
  if (mw) {
    if (syncStudyAction_) mw->followSunStudy(on);
    mw->updateShadowStudyControls();
  }
  if (on) {
    paintMode_ = 1;
  } else {
    paintMode_ = diagnosticsNeeded() ? 2 : 0;
    animating_ = false;
    if (mw)
      for (QAction* a : {mw->playAct, mw->playFastAct, mw->playFastestAct}) {
        const bool blocked = a->blockSignals(true);
        a->setChecked(false);
        a->blockSignals(blocked);
      }
  }
  update();
}

void GraphicsPanel::enableShadowsSlot(bool on) {
  if (MainWindowInterface* mw = mainWindowPtr()) {
    const bool blocked = mw->shadowsAct->blockSignals(true);
    mw->shadowsAct->setChecked(on);
    mw->shadowsAct->blockSignals(blocked);
  }
  if (ShadowStudySettingsPanel* panel = shadowStudyPanel()) {
    QCheckBox* box = panel->miscTab()->castShadowsBox();
    const bool blocked = box->blockSignals(true);
    box->setChecked(on);
    box->blockSignals(blocked);
  }
  shadowsOn_ = on;
  if (context()) {
    makeCurrent();
    applyLights();
    doneCurrent();
  }
  update();
}

void GraphicsPanel::drawModelBoundingBoxSlot() {
  showBoundingBox_ = !showBoundingBox_;
  update();
}

void GraphicsPanel::toggleFPSDisplaySlot() {
  showStatistics_ = !showStatistics_;
  update();
}

}  // namespace lumbrix
