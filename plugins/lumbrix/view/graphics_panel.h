// The plug-in's 3D view: the imported model, the camera, the eight lights,
// the background, the ground plane and the sun and shadow state, drawn in
// fixed-function OpenGL on a compatibility context.
//
// The camera's two matrices are kept here as well as in the context: mouse,
// wheel and key events arrive while no context is current, and the text
// overlay's QPainter pass leaves the fixed-function state as it likes, so
// each frame loads both matrices again from these copies.
#pragma once

#include <QColor>
#include <QCursor>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QOpenGLWidget>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "lumbrix/corelib/hardware_support.h"
#include "lumbrix/corelib/model.h"
#include "lumbrix/import/model_importer.h"
#include "lumbrix/import/saved_view.h"

namespace lumbrix {

class PanZoomRotateWidget;
class MainWindowInterface;
class SunStudySettings;
class SunPosition;
struct SunStudyState;

// A viewing volume: left, right, bottom, top, near, far.
struct ViewVolume {
  double left = 0, right = 0, bottom = 0, top = 0, nearPlane = 1, farPlane = 50000;
};

class GraphicsPanel : public QOpenGLWidget {
  Q_OBJECT

 public:
  static constexpr int kLightCount = 8;
  static constexpr int kFirstUserLight = 3;
  // Widths and heights of a projection outside these bounds, or not
  // finite, are never loaded: the step that would make them is dropped.
  static constexpr double kLargestExtent = 1e12;
  static constexpr double kSmallestExtent = 1e-9;

  explicit GraphicsPanel(QWidget* parent = nullptr);
  ~GraphicsPanel() override;

  QSize sizeHint() const override { return {800, 600}; }
  QSize minimumSizeHint() const override { return {800, 600}; }

  // ---- camera ----
  // False (and nothing loaded) when the volume is not finite or its width
  // or height lies outside kSmallestExtent..kLargestExtent.
  bool setProjection(double l, double r, double b, double t, double n, double f, bool ortho, bool redraw,
                     bool keepFov);
  void readProjection(double& l, double& r, double& b, double& t, double& n, double& f, bool& ortho) const;
  void zoomWindow(double x, double y, double w, double h);
  void zoomAtPoint(double x, double y, double factor);
  // Window point (x, y from the bottom, depth 0 the near plane) to drawing
  // units; false when the matrices cannot be inverted.
  bool windowToModel(const std::array<double, 3>& windowPoint, std::array<double, 3>& modelPoint) const;
  // The current model-view matrix, in OpenGL's column order.
  std::array<double, 16> modelViewMatrix() const { return modelView_; }
  std::array<double, 16> projectionMatrix() const { return projection_; }
  const ViewVolume& orthoVolume() const { return orthoVolume_; }
  const ViewVolume& perspVolume() const { return perspVolume_; }
  void applyView(const SavedView& view);

  // ---- saved views (the main window's views combo holds their names) ----
  // Index of the first saved view named `name` in any letter case, or -1.
  int findView(const QString& name) const;
  QString defaultViewName() const;
  void sortViewCombo();

  // ---- image output ----
  // The view at exactly w x h pixels: the frame buffer at the view's size,
  // tiles of 512 x 512 when larger in either direction, else the frame
  // buffer scaled. Empty when the picture cannot be had (the memory box
  // has then been shown).
  void generateImage(int w, int h, QImage& image);
  void renderToImage(int w, int h, QImage& image) { generateImage(w, h, image); }
  // The tiled rendering with tiles of the given size; false (and an empty
  // image) when it could not run.
  bool renderTiles(int w, int h, int tileWidth, int tileHeight, QImage& image);
  bool tiling() const { return tiling_; }
  // A four-cornered picture rectangle in the host drawing (drawing units).
  bool addPictureToDrawing(const QString& fileName, float x, float y, float width, float height, float z);

  // ---- properties ----
  QColor defaultBackgroundColor() const { return defaultBackgroundColor_; }
  QColor backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const QColor& c) { backgroundColor_ = c; }
  QColor gradientTopColor() const { return gradientTopColor_; }
  void setGradientTopColor(const QColor& c) { gradientTopColor_ = c; }
  QColor gradientBottomColor() const { return gradientBottomColor_; }
  void setGradientBottomColor(const QColor& c) { gradientBottomColor_ = c; }
  QString backgroundImagePath() const { return backgroundImagePath_; }
  void setBackgroundImagePath(const QString& p) { backgroundImagePath_ = p; }
  QImage backgroundImage() const { return backgroundImage_; }
  void setBackgroundImage(const QImage& image);
  int backgroundMode() const { return backgroundMode_; }
  void setBackgroundMode(int m) { backgroundMode_ = m; }
  // Colour dialogs (with alpha, the main window as parent); the plain
  // colour also becomes the clear colour.
  void chooseBackgroundColor();
  void chooseGradientTopColor();
  void chooseGradientBottomColor();

  static int lightCount() { return kLightCount; }
  static int firstUserLight() { return kFirstUserLight; }
  LMX::Light light(int i) const { return lights_[static_cast<size_t>(i & 7)]; }
  void setLight(int i, const LMX::Light& l) { lights_[static_cast<size_t>(i & 7)] = l; }
  bool showLightMarkers() const { return showLightMarkers_; }
  void setShowLightMarkers(bool b) { showLightMarkers_ = b; }
  int ambientIntensity() const { return ambientIntensity_; }
  void setAmbientIntensity(int v) { ambientIntensity_ = v; }
  int fillerIntensity() const { return fillerIntensity_; }
  void setFillerIntensity(int v) { fillerIntensity_ = v; }
  int keyIntensity() const { return keyIntensity_; }
  // Values above 100, compared as unsigned (so negative ones too), become 100.
  void setKeyIntensity(int v) { keyIntensity_ = static_cast<unsigned>(v) > 100u ? 100 : v; }
  int keyPreset() const { return keyPreset_; }
  void setKeyPreset(int v) { keyPreset_ = v; }
  int sunIntensity() const { return sunIntensity_; }
  void setSunIntensity(int v) { sunIntensity_ = static_cast<unsigned>(v) > 100u ? 100 : v; }

  bool orthographic() const { return orthographic_; }
  bool fixedDistance() const { return fixedDistance_; }
  float cameraDistance() const { return cameraDistance_; }
  SavedView currentView() const { return currentView_; }
  void setCurrentView(const SavedView& v) { currentView_ = v; }
  bool restoreViewAtLaunch() const { return restoreViewAtLaunch_; }
  void setRestoreViewAtLaunch(bool b) { restoreViewAtLaunch_ = b; }

  QColor edgeColor() const { return edgeColor_; }
  void setEdgeColor(const QColor& c) { edgeColor_ = c; }
  float edgeWidth() const { return edgeWidth_; }
  void setEdgeWidth(float w) { edgeWidth_ = w; }
  bool edgeColorFromEntity() const { return edgeColorFromEntity_; }
  void setEdgeColorFromEntity(bool b) { edgeColorFromEntity_ = b; }

  bool groundAtBase() const { return groundAtBase_; }
  void setGroundAtBase(bool b) { groundAtBase_ = b; }
  float groundElevation() const { return groundElevation_; }
  void setGroundElevation(float v) { groundElevation_ = v; }
  float groundEnlargement() const { return groundEnlargement_; }
  void setGroundEnlargement(float v) { groundEnlargement_ = v; }
  QString groundMaterial() const { return groundMaterial_; }
  void setGroundMaterial(const QString& m) { groundMaterial_ = m; }

  int pzrRenderMode() const { return pzrRenderMode_; }
  void setPzrRenderMode(int m) { pzrRenderMode_ = m; }
  // Bit value 1: zooming and panning; 2: rotating.
  int pzrFlags() const { return pzrFlags_; }
  void setPzrFlags(int f) { pzrFlags_ = f; }
  bool invertWheel() const { return invertWheel_; }
  void setInvertWheel(bool b) { invertWheel_ = b; }

  LMX::Vector4Df sunDirection() const { return sunDirection_; }
  bool sunStudyOn() const { return sunStudyOn_; }
  bool shadowsOn() const { return shadowsOn_; }
  void setShadowsOn(bool b) { shadowsOn_ = b; }
  void setShadowsEnabled(bool b) { shadowsOn_ = b; }
  void setSunStudyChanged(bool b) { sunInfoDirty_ = b; }
  int animationStep() const { return animationStep_; }
  float minSunElevation() const { return minSunElevation_; }
  // Clamped to 0..15 degrees (in radians).
  void setMinSunElevation(float v);
  bool showSunPath() const { return showSunPath_; }
  void setShowSunPath(bool b) { showSunPath_ = b; }
  float sunPathParameter() const { return sunPathParameter_; }
  void setSunPathParameter(float v) { sunPathParameter_ = v; }
  float sunDistance() const { return sunDistance_; }
  void setSunDistance(float v) { sunDistance_ = v; }
  float drawingNorth() const { return drawingNorth_; }
  void setDrawingNorth(float v) { drawingNorth_ = v; }
  float userNorth() const { return userNorth_; }
  void setUserNorth(float v) { userNorth_ = v; }
  bool useDrawingNorth() const { return useDrawingNorth_; }
  void setUseDrawingNorth(bool b) { useDrawingNorth_ = b; }
  bool showNorthIndicator() const { return showNorthIndicator_; }
  void setShowNorthIndicator(bool b) { showNorthIndicator_ = b; }
  bool animating() const { return animating_; }
  void setAnimating(bool b) { animating_ = b; }
  bool animationPaused() const { return animationPaused_; }
  void setAnimationPaused(bool b) { animationPaused_ = b; }
  int animationSpeed() const { return animationSpeed_; }
  void setAnimationSpeed(int v) { animationSpeed_ = v; }
  int animationDelay() const { return animationDelay_; }
  void setAnimationDelay(int v) { animationDelay_ = v; }
  bool showSunInfo() const { return showSunInfo_; }
  void setShowSunInfo(bool b) { showSunInfo_ = b; }
  bool sunInfoDirty() const { return sunInfoDirty_; }
  void setSunInfoDirty(bool b) { sunInfoDirty_ = b; }
  bool showShadowDiagrams() const { return showShadowDiagrams_; }
  void setShowShadowDiagrams(bool b) { showShadowDiagrams_ = b; }
  std::vector<LMX::LineWork>& shadowDiagrams() { return shadowDiagrams_; }
  QFont overlayFont() const { return overlayFont_; }
  void setOverlayFont(const QFont& f) { overlayFont_ = f; }
  bool syncStudyAction() const { return syncStudyAction_; }
  void setSyncStudyAction(bool b) { syncStudyAction_ = b; }
  bool layersChanged() const { return layersChanged_; }
  void setLayersChanged(bool b) { layersChanged_ = b; }
  LMX::Model& model() { return model_; }
  ModelImporter& importer() { return importer_; }
  std::vector<SavedView>& savedViews() { return savedViews_; }

  int paintMode() const { return paintMode_; }
  bool showBoundingBox() const { return showBoundingBox_; }
  bool showStatistics() const { return showStatistics_; }
  bool hasDepthClamp() const { return hasDepthClamp_; }
  bool zoomWindowArmed() const { return zoomWindowArmed_; }
  // Whether the import of the first GL set-up has run and read the drawing.
  bool modelImported() const { return modelImported_; }
  // The error the import raised, if it did. The import runs inside one of
  // the widget's own events, which no error may leave: the launch takes it
  // from here, told by the handler as it happens.
  std::exception_ptr importError() const { return importError_; }
  void setImportFailureHandler(std::function<void()> handler) { importFailed_ = std::move(handler); }
  PanZoomRotateWidget* pzrWidget() const { return pzrWidget_; }

  bool diagnosticsNeeded() const;
  void refreshPanZoomRotateWidget();

  // The names the windows around the view use for the same members.
  float minShadowAltitude() const { return minSunElevation_; }
  void setMinShadowAltitude(float v) { setMinSunElevation(v); }
  bool showSunTrajectory() const { return showSunPath_; }
  void setShowSunTrajectory(bool b) { showSunPath_ = b; }
  float sunSymbolRadius() const { return sunPathParameter_; }
  void setSunSymbolRadius(float v) { sunPathParameter_ = v; }
  float sunSymbolDistance() const { return sunDistance_; }
  void setSunSymbolDistance(float v) { sunDistance_ = v; }
  float hostNorthAngle() const { return drawingNorth_; }
  void setHostNorthAngle(float v) { drawingNorth_ = v; }
  float northAngle() const { return userNorth_; }
  void setNorthAngle(float v) { userNorth_ = v; }
  bool useHostNorth() const { return useDrawingNorth_; }
  void setUseHostNorth(bool b) { useDrawingNorth_ = b; }
  bool showCompass() const { return showNorthIndicator_; }
  void setShowCompass(bool b) { showNorthIndicator_ = b; }
  int frameDelay() const { return animationDelay_; }
  void setFrameDelay(int v) { animationDelay_ = v; }
  bool showResults() const { return showSunInfo_; }
  void setShowResults(bool b) { showSunInfo_ = b; }
  QFont resultsFont() const { return overlayFont_; }
  void setResultsFont(const QFont& f) { overlayFont_ = f; }
  int wireframeWhileMoving() const { return pzrRenderMode_; }
  void setWireframeWhileMoving(int m) { pzrRenderMode_ = m; }
  void setNavigationMode(int mask) { pzrFlags_ = mask; }
  float groundPlaneHeight() const { return groundElevation_; }
  void setGroundPlaneHeight(float v) { groundElevation_ = v; }
  bool groundPlaneAtBase() const { return groundAtBase_; }
  void setGroundPlaneAtBase(bool b) { groundAtBase_ = b; }
  float groundPlaneEnlargement() const { return groundEnlargement_; }
  void setGroundPlaneEnlargement(float v) { groundEnlargement_ = v; }
  QString groundPlaneMaterialFile() const { return groundMaterial_; }
  void setGroundPlaneMaterialFile(const QString& m) { groundMaterial_ = m; }
  int keyLightIntensity() const { return keyIntensity_; }
  void setKeyLightIntensity(int v) { setKeyIntensity(v); }
  int keyLightPosition() const { return keyPreset_; }
  void setKeyLightPosition(int v) { keyPreset_ = v; }
  QColor defaultBackgroundColour() const { return defaultBackgroundColor_; }
  QColor backgroundColour() const { return backgroundColor_; }
  QColor gradientTopColour() const { return gradientTopColor_; }
  QColor gradientBottomColour() const { return gradientBottomColor_; }
  void chooseBackgroundColour() { chooseBackgroundColor(); }
  void chooseGradientTopColour() { chooseGradientTopColor(); }
  void chooseGradientBottomColour() { chooseGradientBottomColor(); }
  QString backgroundImageFile() const { return backgroundImagePath_; }
  void setBackgroundImageFile(const QString& p) { backgroundImagePath_ = p; }
  void setModelChanged(bool b) { layersChanged_ = b; }
  void setAnimationRunning(bool b) { animating_ = b; }
  bool isFixedDistance() const { return fixedDistance_; }
  bool isOrthographic() const { return orthographic_; }
  bool isShadowStudyOn() const { return sunStudyOn_; }
  void updateLights() { applyLights(); }
  void restoreDefaultLights() { setLights(); }
  void projectionBox(double& l, double& r, double& b, double& t, double& n, double& f, bool& ortho) const {
    readProjection(l, r, b, t, n, f, ortho);
  }
  LMX::Vector4Df sunVector() const { return sunDirection_; }

  // ---- sun study ----
  // The settings the study's tabs edit, and the positions of their day.
  SunStudySettings& sunStudySettings();
  void setSunStudySettings(const SunStudySettings& s);
  std::vector<SunPosition>& sunPositions();
  void refreshSunPositions();
  void updateDaySunPositions() { refreshSunPositions(); }

  // ---- lights, ground, background ----
  void setLights();
  void applyLights();
  // The same with the view's context already current.
  void applyLightsHere();
  void updateGroundPlane(bool loadMaterial, bool redraw);
  void rebuildBackground();

  // Text at a model point or a window corner; drawn over the frame once
  // the GL pass is done.
  void drawText3D(double x, double y, double z, const QString& text, const QFont& font);
  void drawTextAt(int x, int y, const QString& text, const QFont& font, int corner);

 public Q_SLOTS:
  void _wheelEventStoppedSlot();
  void isometricViewSlot();
  void frontViewSlot();
  void backViewSlot();
  void topViewSlot();
  void bottomViewSlot();
  void rHandViewSlot();
  void lHandViewSlot();
  void customViewSlot(std::vector<float> modelViewMatrix);
  void sunsEyeViewSlot();
  void orthoPerspectiveSlot();
  void incrementFOVSlot();
  void decrementFOVSlot();
  void fixedDistanceToggleSlot(bool on);
  void drawModelBoundingBoxSlot();
  void checkFaceWindingSlot(bool on);
  void drawFaceNormalsSlot(bool on);
  void drawVertexNormalsSlot(bool on);
  void drawPositiveNormalsSlot(bool on);
  void drawNegativeNormalsSlot(bool on);
  void rotate_Z_CCWSlot();
  void rotate_Z_CWSlot();
  void rotate_X_CCWSlot();
  void rotate_X_CWSlot();
  void setRenderModeSlot();
  void enableSmoothingSlot(bool on);
  void edge_useEdgeColorSlot();
  void edge_useEntityColorSlot();
  void setEdgeColorSlot();
  void setEdgeWidthSlot();
  void pzrButtonPressEventSlot(int pzrButton, int pzrKey, int pzrZoomStripRotationCode);
  void pzrButtonReleaseEventSlot();
  void showPanZoomRotateWidgetSlot(bool on);
  void animateSlot();
  void updateSunPositionSlot();
  void enableShadowStudySlot(bool on);
  void enableShadowsSlot(bool on);
  void toggleFPSDisplaySlot();
  void zoomExtentsSlot();
  void zoomWindowSlot(bool on);
  void addViewSlot();
  void addView_OKSlot();
  void addView_CancelSlot();
  void updateViewSlot();
  void deleteViewSlot();
  void displayViewSlot();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 public:
  // Public so that a benchmark can time one frame in the widget's context.
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;

 private:
  using Matrix = std::array<double, 16>;
  struct PendingText {
    double x, y;
    QString text;
    QFont font;
    QColor color;
  };

  // Camera steps on the CPU copy of the model-view matrix.
  void setModelView(const Matrix& m, bool redraw);
  void standardView(double angleX, double angleY, double angleYFirst);
  void rotateAboutVertical(double degrees);
  void rotateAboutScreenX(double degrees);
  void panBy(double dx, double dy);
  void moveOrWheel(double x, double y, int delta);
  void rotateHeld(int which);
  void rotateStep();
  void useWireframe();
  void restoreRenderMode();
  // The paint transform as a matrix, and its use for projections.
  Matrix paintTransform() const;
  bool modelDrawable() const;
  QPointF toViewCoordinates(double x, double y) const;
  void setDiagnosticsMode();
  void applyEdgeChange();

  void initialProjection();
  void loadMatrices();
  void drawBackground();
  void placeLights();
  void drawLightMarkers();
  void drawRubberBand();
  void drawShadowedModel();
  void drawDiagnostics();
  void drawStatistics();
  // The sun study's drawings of paint mode 1.
  void drawNorthIndicator();
  void drawSunPath();
  void drawSunInfo();
  double northDegrees() const;
  void flushTexts();
  LMX::Vector3Df modelCentre() const;
  LMX::Vector3Df basePoint() const;
  QColor textColor_ = Qt::black;

  // Camera.
  ViewVolume orthoVolume_;
  ViewVolume perspVolume_;
  bool orthographic_ = true;
  float fovStep_ = 1.0f;
  bool fixedDistance_ = false;
  float cameraDistance_ = 1500;
  Matrix modelView_{};
  Matrix projection_{};
  std::array<int, 4> viewport_{0, 0, 1, 1};
  bool leftDown_ = false, middleDown_ = false, rightDown_ = false, wheelActive_ = false, interacting_ = false;
  std::array<double, 3> lastPanPoint_{};
  std::array<double, 2> mousePos_{};
  std::array<int, 2> lastMouse_{};
  bool zoomWindowArmed_ = false, rubberBandActive_ = false;
  std::array<double, 2> pressPos_{}, releasePos_{};
  int keyMode_ = 0, modifierMode_ = 0;
  std::array<float, 3> zoomPivot_{0, 0, 0};
  Matrix savedModelView_{};
  QElapsedTimer wheelTime_;
  QTimer* wheelTimer_ = nullptr;
  // The held rotate button's steps: one every 30 ms while it stays down.
  QTimer* rotateTimer_ = nullptr;
  int heldRotation_ = -1;
  int pzrFlags_ = 3;
  int pzrRenderMode_ = 1;
  bool invertWheel_ = false;
  QCursor arrowCursor_, panCursor_, zoomCursor_, rotateCursor_, zoomWindowCursor_, panDisabledCursor_,
      zoomDisabledCursor_, rotateDisabledCursor_;

  // Background.
  QColor defaultBackgroundColor_ = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);
  QColor backgroundColor_;
  QColor gradientTopColor_{255, 255, 255};
  QColor gradientBottomColor_{0, 0, 100};
  QImage backgroundImage_;
  QString backgroundImagePath_;
  uint32_t backgroundList_ = 0;
  uint32_t backgroundTexture_ = 0;
  int backgroundMode_ = 1;

  // Lights.
  std::vector<LMX::Light> lights_;
  bool showLightMarkers_ = true;
  int sunIntensity_ = 20, keyIntensity_ = 20, ambientIntensity_ = 20, fillerIntensity_ = 80;
  int keyPreset_ = 1;

  bool tiling_ = false;
  double tileScale_ = 1.0;
  struct TileRenderer* tileContext_ = nullptr;

  LMX::Model model_;
  ModelImporter importer_;
  std::vector<SavedView> savedViews_;
  SavedView currentView_;
  bool modelImported_ = false;
  std::exception_ptr importError_;
  std::function<void()> importFailed_;

  // Sun and shadows.
  LMX::Vector4Df sunDirection_;
  bool shadowsDirty_ = true;
  bool sunStudyOn_ = false, shadowsOn_ = false;
  float minSunElevation_ = 0.0872665f;
  bool showSunPath_ = true;
  float sunPathParameter_ = 960;
  float sunDistance_ = 38400;
  float drawingNorth_ = 0, userNorth_ = 0;
  uint32_t circleList_ = 0;
  bool useDrawingNorth_ = true, showNorthIndicator_ = true;
  bool animating_ = false, animationPaused_ = false;
  int animationStep_ = 0, animationSpeed_ = 0, animationDelay_ = 100;
  // Where a paused animation goes on, from its first step; one value for
  // every run.
  int animationResume_ = 0;
  bool showSunInfo_ = true, sunInfoDirty_ = true;
  std::vector<LMX::LineWork> shadowDiagrams_;
  bool showShadowDiagrams_ = true;
  QFont overlayFont_;
  LMX::Color overlayTextColor_{0.2f, 0.4f, 0.6f, 1};
  bool syncStudyAction_ = true;
  bool layersChanged_ = false;

  // Display options.
  bool hasDepthClamp_ = false, hasStencilWrap_ = false, hasStencilTwoSide_ = false;
  bool faceWinding_ = false, showBoundingBox_ = false;
  QColor edgeColor_ = Qt::black;
  float edgeWidth_ = 1.0f;
  bool edgeColorFromEntity_ = false;
  bool showStatistics_ = false;
  int paintMode_ = 0;
  LMX::FPSCalculator fps_;

  bool groundAtBase_ = true;
  float groundElevation_ = 0, groundEnlargement_ = 4.0f;
  QString groundMaterial_ = QStringLiteral("Matte/Brown/Dark_Brown_Matte.ini");

  PanZoomRotateWidget* pzrWidget_ = nullptr;
  bool restoreViewAtLaunch_ = false;

  std::vector<PendingText> texts_;
  std::unique_ptr<SunStudyState> sunStudy_;  // made on first use
};

// The plug-in's main window when it exists (the launch's).
MainWindowInterface* mainWindowPtr();

}  // namespace lumbrix
