// The file preview frame of the open dialogs that import objects: a square
// panel showing the selected file (a scene in the scene player, a drawing,
// symbol or SketchUp model drawn small, or a raster image fitted to the
// panel with a progress bar and a cancel button while it loads), and the
// check boxes that switch the preview, the isometric view and the quick
// viewer. Files it makes for a preview go to the "o2c" sub-folder of the
// temporary folder, emptied at every change.
#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QFrame>
#include <cstdint>
#include <memory>
#include <string>

class QCheckBox;
class QWheelEvent;
class QProgressBar;
class QPushButton;

namespace krvn {

class TO2CPlayer;
class TFo2cQuickForm;
class PreviewFileHold;

inline constexpr int32_t kMsgFilePreviewCheck = 2994;
inline constexpr int32_t kMsgFilePreviewIsometric = -939;
inline constexpr int32_t kMsgFilePreviewQuickView = 1195;
inline constexpr int32_t kMsgFilePreviewCancel = 2655;

// Preview states.
inline constexpr int32_t kFilePreviewNone = 0;
inline constexpr int32_t kFilePreviewSymbol = 1;
inline constexpr int32_t kFilePreviewScene = 2;
inline constexpr int32_t kFilePreviewImage = 3;

class TFrFilePreview : public QFrame {
 public:
  explicit TFrFilePreview(QWidget* parent = nullptr);
  ~TFrFilePreview() override;

  // Clears the previous preview and its temporary files, then shows the
  // file by its kind.
  void ShowFilePreview(const std::string& fileName);

  // The temporary folder of preview files, with its separator.
  static std::string TempFolder();

  int32_t State() const { return state_; }
  // The quick viewer of the frame (null without the player): shows the
  // drawing or symbol of the preview as a scene while Chko2cViewer is
  // checked. Closing it only hides it.
  TFo2cQuickForm* QuickViewer() const { return quick_; }
  const QImage& Picture() const { return picture_; }

  QFrame* PaintPanel;
  QProgressBar* ProgressBar;
  QPushButton* BitBtnCancelLoad;
  QCheckBox* ChkPreview;
  QCheckBox* ChkViewMode;
  QCheckBox* Chko2cViewer;
  TO2CPlayer* FO2c = nullptr;
  bool CancelLoad = false;

 protected:
  void wheelEvent(QWheelEvent* event) override;
  // The player's wheel turns are the frame's; closing the quick viewer
  // hides it and unchecks the box.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Clear();
  // Unloads the quick viewer, then shows the scene of the previewed drawing
  // or symbol there when the box asks for it, else hides it.
  void UpdateQuickView();
  void ShowImage(const std::string& imageFile);
  void ShowSketchUp(const std::string& fileName);
  int32_t Side() const;

  int32_t state_ = kFilePreviewNone;
  std::string fileName_;
  QImage picture_;
  QWidget* paintBox_;
  TFo2cQuickForm* quick_ = nullptr;
  // The drawing or symbol file of state 1, open for its scene.
  std::unique_ptr<PreviewFileHold> held_;
};

// The wheel's zoom factor for the modifiers held: 1.5 with Ctrl and Shift,
// 1.05 with Ctrl, 1.2 with Shift, else 1.1.
double FilePreviewZoomFactor(bool ctrl, bool shift);
// A wheel turn over a preview's player: its zoom multiplied by the factor
// when turned towards the user, divided when turned away (the other way
// round with the reversed wheel of the configuration).
void FilePreviewWheel(TO2CPlayer* player, const QWheelEvent* event);
// Empties and removes the temporary folder of preview files.
void FilePreviewClearTemp();
// A SketchUp model drawn small: imported beside the drawing (textures not
// extracted) and drawn into a side x side image. False when it gives none.
bool FilePreviewSketchUp(const std::string& fileName, int32_t side, bool isometric, QImage& image);

// The open dialogs' previews of drawings, SketchUp models and scenes come
// from here: installed once at start-up (tests install them in their
// fixture).
void InstallFilePreviews();

}  // namespace krvn
