// The object viewer's two render dialogs: the render image dialog that asks
// for the size, quality and ray tracing of one picture (made once and kept
// for the program's run), and the batch render dialog that renders marked
// saved views into a folder and keeps named batches in the view file.
#pragma once

#include <QtWidgets/QDialog>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/form_dpi.h"
#include "display/raster_images.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;

namespace krvn {

// The viewer's image dialogs call the file dialogs' image routines by these
// names: one routine each, kept where the file dialogs keep it.
inline bool ConvertImageFile(const std::string& source, const std::string& target, bool deleteSource, int32_t width,
                             int32_t height, bool keepAspect) {
  return ConvertRasterFile(source, target, deleteSource, width, height, keepAspect);
}
inline void FillImageTypeCombo(QComboBox* combo, int32_t kind) { FillImageFormatCombo(combo, kind); }
inline std::string ImageTypeExtension(const QComboBox* combo) { return ImageFormatExtension(combo); }

class TFViewMgr;
class TO2CPlayer;
struct BatchRenderSettings;

inline constexpr int32_t kMaxRenderWidth = 2048;

class Tfo2cRenderImage : public QDialog {
 public:
  explicit Tfo2cRenderImage(QWidget* owner = nullptr);
  ~Tfo2cRenderImage() override;

  QLabel *lblWidth, *lblHeight;
  QLineEdit *editWidth, *editHeight, *editRatio;
  QGroupBox* rgQuality;
  QRadioButton* quality[3];
  QCheckBox* chkRaytrace;
  QPushButton *BtnOK, *BtnCancel;
  bool ResultFlag = false;  // set by OK

  int32_t QualityIndex() const;
  void SetQualityIndex(int32_t index);
  // Leaving the width: clamps it and makes the height follow the ratio.
  void editXYExit();
  // OK takes the typed size, sets the result flag and closes; Cancel closes.
  void BtnOKClick();
  void BtnCancelClick();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  FormDpi dpi_;
  int oldHookMode_ = 0;
};

// The program's one render image dialog, made on first use.
Tfo2cRenderImage& RenderImageForm();
void FreeRenderImageForm();

class TFBatchRender : public QDialog {
 public:
  TFBatchRender(QWidget* owner, TFViewMgr& views);
  ~TFBatchRender() override;

  bool RunBatchRender(TO2CPlayer& player, QMenu* schemes, QMenu* views);
  void RenderBatch(TO2CPlayer& player, QMenu* schemes);

  QLabel *LblWd, *LblHt, *LblBName, *LblOutputFormat;
  QLineEdit *EBmpSizeX, *EBmpSizeY;
  QGroupBox* RGBmpQuality;
  QRadioButton* quality[3];
  QCheckBox* ChkRayTrace;
  QComboBox *ComboFiletype, *ComboBatchName;
  QListWidget* ChkLBRender;
  QPushButton *BtnOk, *BtnCancel, *BtnSelectAll, *BtnClearAll, *BtnAddUpdateBatchName, *BtnDeleteBatchName;

  // Mark or clear every view of the list.
  void BtnSelectAllClick();
  void BtnClearAllClick();
  void BtnAddUpdateBatchNameClick();
  void BtnDeleteBatchNameClick();
  void ComboBatchNameChange();
  const BatchRenderSettings& Settings() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  TFViewMgr& views_;
  FormDpi dpi_;
  int oldHookMode_ = 0;
  bool ok_ = false;
  struct Data;
  std::unique_ptr<Data> d_;
};

}  // namespace krvn
