// The print setup dialog: the printer and its paper, the orientation at the
// device and of the layout, the custom paper size, the copies and the check
// plot. It edits PrintSetup and stores it into the drawing on OK.
#pragma once

#include <QtWidgets/QDialog>
#include <memory>

#include "plotting/setup/print_setup.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace krvn {

class FormDpi;

// Message numbers.
inline constexpr int32_t kMsgPrintSetupCaption = 2710;
inline constexpr int32_t kMsgCustomPaperEntry = 2740;
inline constexpr int32_t kMsgCustomPaperBad1 = 2741;
inline constexpr int32_t kMsgCustomPaperBad2 = 2742;
inline constexpr int32_t kMsgEffectiveSize = 2743;
inline constexpr int32_t kMsgInches = 2744;
inline constexpr int32_t kMsgMillimetres = 2745;
inline constexpr int32_t kMsgBy = 2746;
inline constexpr int32_t kMsgPrinterUnusable1 = 4076;
inline constexpr int32_t kMsgPrinterUnusable2 = 4077;
inline constexpr int32_t kMsgPrinterUnusable3 = 4078;

class TFPrintSetup : public QDialog, public CheckPlotFactorField {
 public:
  explicit TFPrintSetup(QWidget* parent = nullptr);
  ~TFPrintSetup() override;

  // Fills the dialog from the drawing's record (falling back to the default
  // printer).
  void LoadControls();
  // Applies and stores the dialog's choices (OK without closing).
  void AcceptSetup();
  // Set while an automated plot shows the dialog: it confirms itself.
  bool batch = false;

  int32_t FactorValue() override;
  void ShowFactor(int32_t percent) override;
  int32_t FitToPaperItem() override;

  int exec() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  void Build();
  void FillPrinterList(const std::string& name, QComboBox* list);
  void FillPaperList(const std::string& printer, QComboBox* list, bool custom, int32_t& count);
  void EnableCustomEdits();
  void ShowEffectiveSize();
  void ShowCustomSize();
  void ResetScalingControls();
  void SetCheckPlotEnables(int32_t mode);
  bool FitToPrinterUsable();
  void FallBackFitTo();
  void UnusableWarning();
  void StoreControls();

  void OnPrinterChanged(int index);
  void OnFitToPrinterChanged(int index);
  void OnPaperChanged(int index);
  void OnFitToPaperChanged(int index);
  void OnNone();
  void OnFitTo();
  void OnFactor();
  void OnDeviceOrientation(bool rotated);
  void OnUnits();
  void OnCustomEdited(bool leaving);
  void OnProperties();
  void OnOk();

  bool filling_ = false;
  int32_t lastFitToIndex_ = -1;
  std::unique_ptr<FormDpi> dpi_;

  QComboBox* comboPrinters_ = nullptr;
  QLabel* labelPort_ = nullptr;
  QComboBox* comboSizes_ = nullptr;
  QLabel* labelEffectiveSize_ = nullptr;
  QLineEdit* editWidth_ = nullptr;
  QLineEdit* editLength_ = nullptr;
  QRadioButton* radioEnglish_ = nullptr;
  QRadioButton* radioMetric_ = nullptr;
  QRadioButton* radioDeviceNormal_ = nullptr;
  QRadioButton* radioDeviceRotated_ = nullptr;
  QRadioButton* radioLayoutNormal_ = nullptr;
  QRadioButton* radioLayoutRotated_ = nullptr;
  QRadioButton* radioNoScale_ = nullptr;
  QRadioButton* radioFitTo_ = nullptr;
  QRadioButton* radioFactor_ = nullptr;
  QComboBox* comboSizesTo_ = nullptr;
  QSpinBox* spinFactor_ = nullptr;
  QLabel* labelToPrinter_ = nullptr;
  QComboBox* comboPrintersTo_ = nullptr;
  QRadioButton* radioFitToNormal_ = nullptr;
  QRadioButton* radioFitToRotated_ = nullptr;
  QSpinBox* spinCopies_ = nullptr;
  QPushButton* buttonOk_ = nullptr;
  QPushButton* buttonCancel_ = nullptr;
};

// The dialog, made on first use and kept for the run.
TFPrintSetup& PrintSetupDialog();
// File > Print Setup: with a printer installed, shows the dialog; true when
// it was closed with OK.
bool ShowPrintSetup();

}  // namespace krvn
