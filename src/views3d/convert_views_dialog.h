// The "Converting 2D Views" dialog: converts the quick views chosen in the
// views menu into saved views when it shows, reporting each in its memo and
// stepping its progress bar, and closes on its button.
#pragma once

#include <QtWidgets/QDialog>
#include <cstdint>
#include <memory>

#include "core/drawing_state.h"

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace krvn {

class FormDpi;

class TFConvert : public QDialog {
 public:
  TFConvert(const uint8_t chosen[kViewSlotCount], int32_t chosenCount, bool inOrder, QWidget* parent = nullptr);
  ~TFConvert() override;

  QPlainTextEdit* Memo1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* BitBtn1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormShow();
  void RestoreHook();

  std::unique_ptr<FormDpi> dpi_;
  uint8_t chosen_[kViewSlotCount] = {};
  bool inOrder_ = true;
  bool ran_ = false;
  int hookMode_ = 0;
};

// Creates the dialog, shows it modally and frees it.
void RunConvertViewsDialog(const uint8_t chosen[kViewSlotCount], int32_t chosenCount, bool inOrder);

}  // namespace krvn
