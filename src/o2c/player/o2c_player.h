// The scene player: the object viewer's 3D view, an OpenGL widget with the
// properties, methods and events the viewer drives (events as signals).
// It draws scenes of this program's own scene file (scene_file.md) with
// OpenGL 1.x, takes the user's mouse for orbiting, panning, zooming,
// walking and moving objects, picks materials from an id pass and writes
// pictures through the off-screen layer.
#pragma once

#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtOpenGLWidgets/QOpenGLWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "o2c/player/player_available.h"
#include "o2c/player/scene_file.h"
#include "o2c/player/scene_render.h"

class QScrollBar;

namespace krvn {

class TO2CPlayer : public QOpenGLWidget {
  Q_OBJECT

 public:
  explicit TO2CPlayer(QWidget* parent = nullptr);
  ~TO2CPlayer() override;

  // ---- properties -------------------------------------------------------------------
  uint32_t BackColor() const { return backColor_; }  // Windows RGB
  void SetBackColor(uint32_t rgb);
  // 0 wire, 1 flat, 3 textured, 5 hidden lines; 16 and 23 the same two with all edges.
  int32_t DisplayMode() const { return displayMode_; }
  void SetDisplayMode(int32_t mode);
  std::string ObjectURL() const { return objectURL_; }
  void SetObjectURL(const std::string& file);
  double Phi() const;
  void SetPhi(double degrees);
  double Psi() const;
  void SetPsi(double degrees);
  bool LoadObjectMenuEnabled() const { return loadObjectMenuEnabled_; }
  void SetLoadObjectMenuEnabled(bool on) { loadObjectMenuEnabled_ = on; }
  bool PopupMenuEnabled() const { return popupMenuEnabled_; }
  void SetPopupMenuEnabled(bool on) { popupMenuEnabled_ = on; }
  bool HideControls() const { return hideControls_; }
  void SetHideControls(bool hide);
  std::string BackPictureURL() const { return backPictureURL_; }
  void SetBackPictureURL(const std::string& file);
  double Zoom() const { return camera_.zoom; }
  void SetZoom(double zoom);
  double PanX() const { return camera_.panX; }
  void SetPanX(double metres);
  double PanY() const { return camera_.panY; }
  void SetPanY(double metres);
  bool LocalSaveAllowed() const { return localSaveAllowed_; }
  void SetLocalSaveAllowed(bool on) { localSaveAllowed_ = on; }
  bool Filter() const { return filter_; }
  void SetFilter(bool on);
  bool KeepSpinning() const { return keepSpinning_; }
  void SetKeepSpinning(bool on);
  int32_t BackPicMode() const { return backPicMode_; }
  void SetBackPicMode(int32_t mode);
  bool Walkthrough() const { return walkthrough_; }
  void SetWalkthrough(bool on) { walkthrough_ = on; }
  bool PreviewMode() const { return previewMode_; }
  void SetPreviewMode(bool on) { previewMode_ = on; }
  int32_t BackPicOffsetX() const { return backPicOffsetX_; }
  void SetBackPicOffsetX(int32_t pixels);
  int32_t BackPicOffsetY() const { return backPicOffsetY_; }
  void SetBackPicOffsetY(int32_t pixels);
  int32_t Lights() const { return lights_; }
  void SetLights(int32_t bits);
  int32_t LastPickedTexture() const { return lastPickedTexture_; }
  int32_t LastPickedMaterial() const { return lastPickedMaterial_; }
  int32_t CurrentObject() const { return currentObject_; }
  void SetCurrentObject(int32_t id) { currentObject_ = id; }

  // ---- scene ------------------------------------------------------------------------
  // Loads a scene in place of every object; ObjectLoaded follows success.
  bool LoadObject(const std::string& file);
  // Loads a scene from memory (as LoadObject).
  bool LoadScene(const Scene& scene);
  bool ObjectIsLoaded(int32_t id) const;
  void ObjectDelete(int32_t id);
  // Adds the scene of a file to the objects shown; its id, or -1.
  int32_t AddObject(const std::string& file);
  void ObjectShow(int32_t id, bool show);
  void ObjectMayMove(int32_t id, bool may);
  int32_t SubObjectCount() const;
  int32_t ObjectGetChildCount(int32_t id) const;
  // The extent of an object (all objects for -1): minimum and maximum.
  bool ObjectGetExtend(int32_t id, std::array<double, 3>& lo, std::array<double, 3>& hi) const;
  // Where the user moved an object to (its offset), and that plus the
  // scene origin.
  bool ObjectGetCurPos(int32_t id, std::array<double, 3>& pos) const;
  bool ObjectGetRealPos(int32_t id, std::array<double, 3>& pos) const;

  // ---- view -------------------------------------------------------------------------
  void GetViewing3D(std::array<double, 3>& focal, std::array<double, 3>& eye, double& tanHalf) const;
  void SetViewing3D(const std::array<double, 3>& focal, const std::array<double, 3>& eye, double tanHalf);
  void GetViewing3DEx(std::array<double, 3>& focal, std::array<double, 3>& eye, double& tanHalf,
                      bool& parallel) const;
  void SetViewing3DEx(const std::array<double, 3>& focal, const std::array<double, 3>& eye, double tanHalf,
                      bool parallel);
  void ShowAll();
  void SetPhiPsiRanges(double phiMin, double phiMax, double psiMin, double psiMax);
  void WalkThroughStep(int32_t direction, double distance);
  void SetCursorMode(int32_t mode);
  void DisableUserMovements(int32_t bits);

  // ---- materials --------------------------------------------------------------------
  int32_t GetMaterialCount() const;
  bool GetMaterial(int32_t index, uint32_t& diffuse, uint32_t& specular, double& alpha, double& diffuseCoef,
                   double& ambientCoef, double& specularCoef, int32_t& flags) const;
  // Alpha 0 is opaque, as the viewer sends it.
  bool ReplaceMaterial(int32_t index, uint32_t diffuse, uint32_t specular, double alpha, double diffuseCoef,
                       double ambientCoef, double specularCoef, int32_t flags);
  bool LoadMaterial(int32_t index, const std::string& file);
  int32_t GetTextureCount() const;
  std::string GetTexture(int32_t index) const;
  bool ReplaceTexture(int32_t index, const std::string& imageFile);

  // ---- output -----------------------------------------------------------------------
  // A picture of the current view of that size (quality 0, 1, 2 as 1, 4, 8
  // samples); false when no context or framebuffer of that size exists.
  bool SaveBitmap(int32_t quality, bool raytrace, int32_t width, int32_t height, const std::string& file);
  bool SaveBitmapToClipboard(int32_t quality, bool raytrace, int32_t width, int32_t height);
  bool SaveObject(const std::string& file);
  std::string CopyHtmlCode(int32_t style) const;
  void OneTimeRaytrace();
  void Refresh();
  void EnableUpdate(bool on);

  // The picture SaveBitmap would write; null on failure.
  QImage RenderImage(int32_t quality, int32_t width, int32_t height);
  // The material under a pixel of the widget, -1 for none.
  int32_t MaterialAt(int x, int y);
  const PlayerCamera& camera() const { return camera_; }
  const SceneOptions& sceneOptions() const { return options_; }

 Q_SIGNALS:
  void ObjectLoaded();
  void SubObjectPicked(int32_t index);
  void MouseDown(int32_t button, int32_t shift, int32_t x, int32_t y);
  void MouseReleased(int32_t button, int32_t shift, int32_t x, int32_t y);
  void Click();

 protected:
  void initializeGL() override;
  void paintGL() override;
  void resizeGL(int w, int h) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  struct LoadedObject {
    int32_t id = 0;
    Scene scene;
    int32_t materialBase = 0;
    int32_t textureBase = 0;
    bool shown = true;
    bool mayMove = false;
    std::array<float, 16> offset = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  };

  void Rebuild();
  void Changed();
  void MaterialsChanged();
  void SetPhiPsi(double phi, double psi);
  PlayerRenderOptions RenderOptions(bool moving) const;
  double MetresPerPixel() const;
  void SyncScrollBars();
  LoadedObject* Find(int32_t id);
  const LoadedObject* Find(int32_t id) const;
  bool IdImage();

  std::vector<LoadedObject> objects_;
  int32_t nextId_ = 1;
  SceneOptions options_;
  PlayerDrawData data_;
  PlayerCamera camera_;
  std::unique_ptr<PlayerRenderer> renderer_;
  QImage backPicture_;
  std::vector<int32_t> idBuffer_;  // material per pixel of the last id pass
  int32_t idWidth_ = 0, idHeight_ = 0;
  bool idDirty_ = true;
  QImage raytraced_;

  uint32_t backColor_ = 0xFFFFFF;
  int32_t displayMode_ = 3;
  std::string objectURL_;
  bool loadObjectMenuEnabled_ = true;
  bool popupMenuEnabled_ = true;
  bool hideControls_ = true;
  std::string backPictureURL_;
  bool localSaveAllowed_ = true;
  bool filter_ = false;
  bool keepSpinning_ = false;
  int32_t backPicMode_ = 0;
  bool walkthrough_ = false;
  bool previewMode_ = false;
  int32_t backPicOffsetX_ = 0, backPicOffsetY_ = 0;
  int32_t lights_ = 31;
  int32_t lastPickedTexture_ = -1;
  int32_t lastPickedMaterial_ = -1;
  int32_t currentObject_ = 0;
  double phiMin_ = -1e9, phiMax_ = 1e9, psiMin_ = -90, psiMax_ = 90;
  int32_t disabledMovements_ = 0;
  bool updatesOn_ = true;

  // Mouse drag.
  Qt::MouseButton dragButton_ = Qt::NoButton;
  Qt::KeyboardModifiers dragModifiers_;
  QPoint dragLast_;
  QPoint pressAt_;
  bool moving_ = false;
  double spinStep_ = 0;
  QTimer spinTimer_;
  QScrollBar* phiBar_ = nullptr;
  QScrollBar* psiBar_ = nullptr;
  bool syncingBars_ = false;
};

}  // namespace krvn
