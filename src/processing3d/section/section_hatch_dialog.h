// The hatch settings of cut faces: pattern, scale and angle, with a
// preview of the pattern drawn by a worker thread so that a slow pattern
// never holds up the dialog. The worker gets everything by value (the
// pattern's families are read on the main thread before it starts), draws
// into an image of its own and hands it to the dialog by a queued call; at
// most one runs, and a new preview or closing the dialog stops and joins
// the one running.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "controls/small_controls.h"
#include "display/hatch_records.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace krvn {

class FormDpi;
class TFHatchSettings;

// An angle text: ' and " and a - after the first character stand for the
// point of degrees-minutes (a second in a row is dropped); any other
// character beeps and ends the scan. 0 when the text is no angle.
double HatchAngleParse(const std::string& text);

// What one preview draws, all by value.
struct HatchPreviewJob {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<HatchLine> families;
  double angle = 0;
  double scale = 1;
  uint32_t rgb = 0;         // 0x00BBGGRR
  uint32_t background = 0;  // 0x00BBGGRR
};

// Draws the job into the image; stops between lines when asked. False
// when it was stopped.
bool HatchPreviewDraw(const HatchPreviewJob& job, QImage& image, std::stop_token stop);

// The worker: starts at once, draws, and hands its image to the dialog.
class THatchPreview {
 public:
  THatchPreview(TFHatchSettings* dialog, HatchPreviewJob job, int32_t generation);
  ~THatchPreview();  // stops and joins
  THatchPreview(const THatchPreview&) = delete;
  THatchPreview& operator=(const THatchPreview&) = delete;

  void Stop();
  // Workers whose thread has not finished, over the whole program.
  static int32_t Running();

 private:
  void Execute(std::stop_token stop, TFHatchSettings* dialog, HatchPreviewJob job, int32_t generation);
  static std::atomic<int32_t> running_;
  std::jthread thread_;
};

class TFHatchSettings;

// The preview surface: it only shows the last image a worker made.
class THatchPreviewBox : public QWidget {
 public:
  explicit THatchPreviewBox(TFHatchSettings* owner);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TFHatchSettings* owner_;
};

class TFHatchSettings : public TConfirmCancelDialog {
 public:
  explicit TFHatchSettings(QWidget* parent = nullptr);
  ~TFHatchSettings() override;

  void Load(const std::string& pattern, double scale, uint32_t colour, double angle);
  // The three values as OK gives them; the scale stays when its text is
  // no number (with a beep).
  void Store(std::string& pattern, int32_t maxLength, double& scale, double& angle) const;

  // A change of one of the three fields: a new preview unless the scale
  // is empty or no number.
  void CBPatternChange();
  // The worker's image arrived (the dialog's message 1032).
  void PreviewDone(int32_t generation, const QImage& image);
  bool PreviewRunning() const { return previewRunning_; }
  const QImage& PreviewImage() const { return image_; }

  QLabel *lblPattern, *lblScale, *lblAngle;
  QComboBox *CBPattern, *CBScale, *CBAngle;
  QFrame* PPreview;
  THatchPreviewBox* PntBPreview;
  QPushButton *BtnOk, *BtnCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetCaptions();
  uint32_t colour_ = 0;
  bool previewRunning_ = false;
  int32_t generation_ = 0;
  QImage image_;
  std::unique_ptr<THatchPreview> preview_;
  std::unique_ptr<FormDpi> dpi_;
};

// Shows the dialog modally; OK writes the three values back.
void HatchSettingsDialog(std::string& pattern, int32_t maxLength, double& scale, uint32_t colour, double& angle);

}  // namespace krvn
