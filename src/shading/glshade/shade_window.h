// The shade run and its window: ShadeModel renders the active drawing
// window's view into an image off screen and keeps the renderer until the
// command loop hands it over; the main window then opens a shade window, a
// child window of its own beside the drawing windows, that holds only the
// finished picture: saved as an image file, or left for the drawing window
// it came from.
#pragma once

#include <QtWidgets/QMdiSubWindow>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shading/glshade/shade_gl.h"
#include "database/shade_settings.h"

class QAbstractScrollArea;
class QMenu;

namespace krvn {

inline constexpr int32_t kMsgShadeNoOpenGL = -920;
inline constexpr int32_t kMsgShadeElapsed = -907;
inline constexpr int32_t kMsgShadeSaveQuestion = 2987;
inline constexpr int32_t kMsgShadeSaveBmp = -951;
inline constexpr int32_t kMsgShadeSaveAsBmp = -952;
inline constexpr int32_t kMsgShadeBackSave = -953;
inline constexpr int32_t kMsgShadeNext = -954;
inline constexpr int32_t kMsgShadePrevious = -955;
inline constexpr int32_t kMsgShadeBackDiscard = -964;
inline constexpr int32_t kMsgShadeMeetingViewer = 3599;
inline constexpr int32_t kLabelShadeClose = 257;

// The command body: renders the active drawing window's view with the lights
// and settings; true when an image was made. The renderer stays until the
// hand-over (ShadeRendererExists) opens its window.
bool ShadeModel(const GLLights& lights, const GLShadeSettings& header);
// The size of the image for a drawing area and a glScale percentage.
void ShadeImageSize(int32_t areaWidth, int32_t areaHeight, int32_t scale, int32_t& width, int32_t& height);
bool ShadeRendererExists();
void FreeShadeRenderer();

class TShadeFrm;
// The shade window of the renderer's image; null without a renderer or a
// main window.
TShadeFrm* OpenShadeWindow();
// The file-name part of the caption less its extension, then the first
// number that makes a caption no child window of the main window has, and
// the default picture extension.
std::string UniqueShadeCaption(const std::string& drawingCaption);
// The open shade windows, oldest first.
std::vector<TShadeFrm*> ShadeWindows();
// The shade window the main window shows as active; null when a drawing
// window (or nothing) is.
TShadeFrm* ActiveShadeWindow();

// The hand-over of the command loop and the main window's file items.
void InstallShadeHandoff();

class TShadeFrm : public QMdiSubWindow {
 public:
  TShadeFrm(QWidget* parent, const QImage& image, const std::string& drawingCaption, int32_t scale);
  ~TShadeFrm() override;

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // quiet: written once under the caption's name in the shader folder,
  // nothing when saved already; else through the image save dialog.
  bool SaveImage(bool quiet);

  // The shade window became the active child window: no drawing window is
  // active, the menus are the shade window's, and keys go to no drawing.
  void FormActivate();
  void sBackSaveClick();
  void sBackDiscardClick();
  void sNextClick();
  void sPreviousClick();

  const QImage& Image() const { return image_; }
  bool Saved() const { return saved_; }
  bool NoSavePrompt() const { return noSavePrompt_; }
  const std::string& DrawingCaption() const { return drawingCaption_; }
  QMenu* PopupMenu() const { return popup_; }
  double Zoom() const { return zoom_; }
  // The scroll bars show (maximised with a zoom above 1).
  bool ScrollBarsShown() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void UpdateScrollBars();

  QImage image_;
  std::string drawingCaption_;
  double zoom_ = 1;
  bool noSavePrompt_ = false;
  bool saved_ = false;
  bool closing_ = false;
  QAbstractScrollArea* view_ = nullptr;
  QMenu* popup_ = nullptr;
};

}  // namespace krvn
