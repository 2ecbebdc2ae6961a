// The free colour picker "Color Picker": a hue-saturation wheel, hue,
// saturation and value bars, red, green and blue bars, typed values, the
// starting and the new colour, and the eye dropper that takes a colour off
// the screen. Colours are 0x00BBGGRR values; nothing here touches the
// drawing.
#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QDialog>
#include <cstdint>
#include <functional>

#include "controls/small_controls.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;

namespace krvn {

inline constexpr int32_t kMsgNoHue = 6537;

class HueSaturationWheelView;
class TUpDown;

// The gradient bars under the six track bars.
enum class GradientBar : uint8_t { Hue, Saturation, Value, Red, Green, Blue };
// A bar's picture, every row the same: column i shows the colour the bar
// gives at position i of 255 (the hue bar at hue i x 360 / 255) with the
// other two HSV values at h, s and v; the red, green and blue bars show
// the pure channel.
QImage GradientBarImage(GradientBar bar, int32_t width, int32_t height, int32_t h, int32_t s, int32_t v);

class TFormHSV : public TConfirmCancelDialog {
 public:
  explicit TFormHSV(QWidget* parent = nullptr);
  ~TFormHSV() override;

  void SetStartColour(uint32_t colour);
  uint32_t NewColour() const { return newColour_; }
  // Sets the red, green and blue bars and runs the synchronisation, as the
  // eye dropper does.
  void SetColour(uint32_t colour);

  // The eye dropper; a test may set its own.
  std::function<bool(uint32_t& colour)> RunEyeDropper;

  // ---- handlers, as the controls call them ----
  void TrackBarHSVChange();
  void TrackBarRGBChange();
  void EditChange(QLineEdit* edit);
  void WheelPick(int32_t x, int32_t y);
  void PanelEyeDropperClick();

  QSlider* TrackBarHue = nullptr;
  QSlider* TrackBarSaturation = nullptr;
  QSlider* TrackBarValue = nullptr;
  QSlider* TrackBarRed = nullptr;
  QSlider* TrackBarGreen = nullptr;
  QSlider* TrackBarBlue = nullptr;
  QLineEdit* EditHue = nullptr;
  QLineEdit* EditSaturation = nullptr;
  QLineEdit* EditBrightness = nullptr;
  QLineEdit* EditRed = nullptr;
  QLineEdit* EditGreen = nullptr;
  QLineEdit* EditBlue = nullptr;
  QLabel* LabelHueValue = nullptr;
  QLabel* LabelSaturationValue = nullptr;
  QLabel* LabelValueValue = nullptr;
  QLabel* LabelRedValue = nullptr;
  QLabel* LabelGreenValue = nullptr;
  QLabel* LabelBlueValue = nullptr;
  // The minimum and maximum labels of the six bars, in bar order.
  QLabel* LabelMin[6] = {};
  QLabel* LabelMax[6] = {};
  // The gradient bars; the HSV ones follow every change, the RGB ones are
  // built once.
  QLabel* ImageHue = nullptr;
  QLabel* ImageSaturation = nullptr;
  QLabel* ImageValue = nullptr;
  QLabel* ImageRed = nullptr;
  QLabel* ImageGreen = nullptr;
  QLabel* ImageBlue = nullptr;
  TUpDown* UpDownHue = nullptr;
  TUpDown* UpDownSaturation = nullptr;
  TUpDown* UpDownBrightness = nullptr;
  TUpDown* UpDownRed = nullptr;
  TUpDown* UpDownGreen = nullptr;
  TUpDown* UpDownBlue = nullptr;
  QLabel* ImageRGB = nullptr;
  QLabel* OrigImageRGB = nullptr;
  HueSaturationWheelView* ImageHS = nullptr;
  QPushButton* PanelEyeDropper = nullptr;
  QPushButton* BtnOK = nullptr;
  QPushButton* BtnCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Refresh();
  void RefreshHsvBars();
  QSlider* BarOf(QLineEdit* edit) const;
  int32_t ShownPosition(QSlider* bar) const;

  uint32_t startColour_ = 0;
  uint32_t newColour_ = 0;
  int32_t shown_[6] = {};  // hue, saturation, value, red, green, blue when shown
  bool inHsv_ = false;
  bool inRgb_ = false;
  QTimer* timer_ = nullptr;
  bool wheelDirty_ = true;
};

// Up and down arrow buttons that step a value within its range.
class TUpDown : public QWidget {
 public:
  TUpDown(int32_t maximum, QWidget* parent);
  int32_t Position() const { return position_; }
  int32_t Maximum() const { return maximum_; }
  // Moves the position without reporting it.
  void SetPosition(int32_t v);
  // Steps by delta and reports the new position.
  void Step(int32_t delta);
  std::function<void(int32_t)> Changed;

 private:
  int32_t position_ = 0;
  int32_t maximum_;
};

// Runs the picker on the colour; true (and the colour replaced) on OK.
bool PickColorHSV(uint32_t& colour);

// The eye dropper's zoom form: a 128 x 128 window that follows the cursor
// over a grab of the screens and holds the colour the pick would take. In
// zoom mode it is centred on the cursor, holds the pixel under it and shows
// the 16 x 16 block around it six times enlarged; otherwise it sits with its
// bottom-right pixel on the cursor and holds the pixel beyond that corner.
// Releasing Ctrl switches the mode.
class TEyeDropperForm : public QWidget {
 public:
  static constexpr int kSize = 128;
  static constexpr int kBlock = kSize / 8;
  TEyeDropperForm(const QImage& shot, QWidget* parent);
  // The cursor at a point of the grab.
  void Follow(const QPoint& at);
  void ToggleZoom();
  bool Zoom() const { return zoom_; }
  // A Windows colour value (red in the low byte).
  uint32_t Colour() const { return colour_; }
  // What the enlarged block shows; null outside zoom mode.
  QImage ZoomImage() const;

 private:
  QImage shot_;
  class QLabel* zoomImage_ = nullptr;
  bool zoom_ = false;
  uint32_t colour_ = 0;
  QPoint at_;
};

// The eye dropper: a full-screen overlay over a grab of the screens; a click
// takes the pixel under it, Escape keeps the colour. The cursor is always
// restored. False when no screen could be grabbed (some Wayland sessions
// refuse it) or the pick was cancelled.
bool RunScreenEyeDropper(uint32_t& colour);

}  // namespace krvn
