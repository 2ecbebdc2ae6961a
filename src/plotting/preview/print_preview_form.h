// The plot preview: the recorded pages of a preview job as page images on
// a white paper the size of the printer's page (turned a quarter only where
// the printer recorded them turned against its paper), with
// zoom and pan, copy to the clipboard, save as PDF or metafile, and Plot,
// which prints the recorded job unchanged.
#pragma once

#include <QtCore/QRect>
#include <QtWidgets/QDialog>

#include <memory>
#include <string>
#include <vector>

#include "plotting/preview/krvn_printer.h"
#include "plotting/preview/layer_objects.h"

class QLabel;
class QPushButton;
class QAction;
class QCursor;
class QWidget;

namespace krvn {

class TPlotPreviewSaveAs;

// The factor of a zoom level: z + 1 from 0 up, 1 / (1 - z) below.
double ZoomFactor(int32_t level);

class TPrintPreviewForm : public QDialog {
 public:
  // recorded: the job's metafiles as recorded (unturned).
  TPrintPreviewForm(const std::vector<std::string>& recorded, const PreviewPaper& paper, QWidget* parent = nullptr);
  ~TPrintPreviewForm() override;

  int32_t zoomlevel() const { return zoomlevel_; }
  void SetZoomLevel(int32_t z);
  // Lays the page out at zoom level 0.
  void BuildForm();
  // Zoom by step about a point given relative to the paper's corner.
  void ZoomAbout(double a, double b, int32_t step);
  void MouseZoom(QPoint atPaper, Qt::KeyboardModifiers mods);
  void ClipCopyButtonClick();
  void SaveButtonClick();
  void PlotButtonClick();
  // The batch run's save: the page as PDF under the run's name for the
  // drawing; a failure becomes the run's error text.
  bool SaveForBatch();

  const std::vector<std::string>& PageImages() const { return pages_; }
  TLayerObjectsList& LayerList() { return layers_; }
  QRect PaperRect() const;
  QRect ImageRect(size_t i) const;
  double Aspect() const { return aspect_; }
  // The page images drawn onto one metafile of the first image's zoomed
  // size in screen pixels, each scaled to its image's size.
  std::string CombinedMetafile() const;
  void SetStatus(const std::string& text);
  // The paper's cursor: zoom out while Shift or Ctrl is held, else zoom in.
  void ShowZoomCursor(bool out);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  class ViewArea;
  class Paper;
  void LayOut(QRect paper, const std::vector<QRect>& images);
  void WritePdf(const std::string& file, uint8_t mode);

  std::vector<std::string> recorded_;
  std::vector<std::string> pages_;
  PreviewPaper printer_;
  int32_t firstWidth_ = 0;   // of the first recorded metafile
  int32_t firstHeight_ = 0;
  double aspect_ = -1;  // the paper's height over its width
  // The printer recorded the pages turned against its paper.
  bool turned_ = false;
  // The paper as the page images lie on it, in device units: its size,
  // the printable area's offsets and the first page image's size.
  int32_t paperAcross_ = 0, paperDown_ = 0, offAcross_ = 0, offDown_ = 0;
  int32_t imageWidth_ = 0, imageHeight_ = 0;
  // Inches for the PDF writer.
  double refInches_ = 0, yOffInches_ = 0, xOffInches_ = 0, pageHInches_ = 0, pageWInches_ = 0;
  QRect paper0_, shadow0_;
  std::vector<QRect> images0_;
  QRect paperNow_;
  std::vector<QRect> imagesNow_;
  int32_t zoomlevel_ = 0;
  bool noSpacebar_ = false;
  bool hooked_ = false;
  int32_t savedAutosave_ = 0;
  TLayerObjectsList layers_;
  std::unique_ptr<TPlotPreviewSaveAs> saveDialog_;

  ViewArea* view_ = nullptr;
  Paper* paper_ = nullptr;
  QWidget* shadow_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* zoomIn_ = nullptr;
  QPushButton* zoomOut_ = nullptr;
  QPushButton* plot_ = nullptr;
  QAction* mZoomIn_ = nullptr;
  QAction* mZoomOut_ = nullptr;
};

// Shows the recorded job in the preview, modally.
// The preview's cursors over the paper: zoom out or zoom in.
QCursor ZoomCursor(bool out);

void ShowPlotPreview(const std::vector<std::string>& recorded, const PreviewPaper& paper);

}  // namespace krvn
