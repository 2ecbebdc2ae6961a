// "Publish to Web": a web page that shows the viewer's object in the O2C
// control with a script function per chosen saved view and material scheme
// and a table of links calling them, and an image slide show of chosen
// pictures. Every file the page refers to goes into a folder beside it.
// No browser on Linux runs the O2C control; the slide show runs anywhere.
#pragma once

#include <QtWidgets/QDialog>

#include <string>

#include "controls/form_dpi.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace krvn {

class TfObjViewer;

class TFSlideShow : public QDialog {
 public:
  explicit TFSlideShow(TfObjViewer* viewer);
  ~TFSlideShow() override;

  void BtnGenerateHTMLClick();
  // Writes the page and its folder; false when there was nothing to write.
  bool PublishHtml(const std::string& page, bool open = true);
  void BtnCloseClick();
  void CSBImageAddClick();
  void AddSlide(const std::string& file);
  void CSBImageRemoveClick();
  void CSBImageMoveClick(int step);
  void CSBImageMoveUpClick() { CSBImageMoveClick(-1); }
  void CSBImageMoveDownClick() { CSBImageMoveClick(1); }
  void RGPublishClick();
  void ChkResizeAllClick();
  void RBResizeWidthHeightClick();
  const std::string& ObjectPath() const { return objectPath_; }

  QLabel *LblView, *LblScheme, *Lblo2cWd, *Lblo2cht, *LblImgWd, *LblImgHt, *LblOutputFormat, *LblDelay;
  QListWidget *ChkLBView, *ChkLBSchemes;
  QLineEdit *Eo2cWd, *Eo2cHt, *EImgWd, *EImgHt;
  QGroupBox* RGPublish;
  QRadioButton* publish[3];
  QTableWidget* VLEditor;
  QSpinBox* SpinDelay;
  QComboBox* ComboFiletype;
  QCheckBox* ChkResizeAll;
  QGroupBox* GrpImageResize;
  QRadioButton *RBSameWidth, *RBSameHeight, *RBWidthHeight;
  QPushButton *BtnGenerateHTML, *BtnClose;
  QToolButton *CSBImageAdd, *CSBImageUp, *CSBImageDown, *CSBImageRemove;
  QWidget *PanelViews, *PanelImages;

 private:
  int PublishItem() const;
  TfObjViewer* viewer_;
  std::string objectPath_;
  FormDpi dpi_;
};

// The slide-show dialog's fixed texts.
void SetSlideShowTexts(TFSlideShow& dialog);

}  // namespace krvn
