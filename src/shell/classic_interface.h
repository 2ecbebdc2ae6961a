// The classic interface under the function keys: a navigation pad, the
// projection buttons and a status panel, each present when its
// "Classic Interface" setting is on. Buttons deliver key codes or run
// numbered dialog commands; a control whose target the program does not
// have yet is shown disabled.
#pragma once

#include <QtCore/QRect>
#include <QtWidgets/QLabel>
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace krvn {

struct LyrRecord;
class TBKorvaneMenu;
class TColorSpeedButton;

class TClassicInterface {
 public:
  // Builds the sections inside the column's client area from top down;
  // clientWidth is the column's width, margin the side margin.
  TClassicInterface(TBKorvaneMenu& column, int clientWidth, bool flat, int margin, int top);
  ~TClassicInterface();
  TClassicInterface(const TClassicInterface&) = delete;
  TClassicInterface& operator=(const TClassicInterface&) = delete;

  // The bottom of the last section.
  int Height() const { return height_; }

  void ShowLayer(const LyrRecord& layer);
  void ShowLayerSearch();
  void ShowScale(const std::string& text);
  void ShowLineType(const std::string& text);
  void ShowSelSet(const std::string& text);
  void ShowStatus();
  void ClearLabels();
  // Releases every projection button, then presses the one of the type:
  // 0 plan, 1 parallel, 3 perspective, 5 right, 6 left, 7 front, 8 rear.
  void ShowProjection(int32_t type);

  TColorSpeedButton* ProjectionButton(int32_t type) const;
  const std::vector<TColorSpeedButton*>& NavigationButtons() const { return navigation_; }
  QLabel* LayerLabel() const { return layer_; }
  QLabel* ScaleLabel() const { return scale_; }
  QLabel* LineTypeLabel() const { return lineType_; }
  QLabel* SelSetLabel() const { return selSet_; }
  QLabel* StatusLetters() const { return status_; }
  TColorSpeedButton* ColorButton() const { return colorButton_; }
  TColorSpeedButton* LayerSearchButton() const { return layerSearch_; }

 private:
  TColorSpeedButton* MakeButton(QWidget* parent, int32_t tag, int32_t group, int32_t captionLabel,
                                const char* glyph, int32_t hint, const QRect& place);
  QLabel* MakeLabel(QWidget* parent, int32_t tag, int left, int top);

  TBKorvaneMenu& column_;
  bool flat_;
  int height_ = 0;
  std::vector<QWidget*> controls_;
  std::vector<TColorSpeedButton*> navigation_;
  std::vector<TColorSpeedButton*> projection_;  // plan, parallel, perspective, front, rear, left, right, paging
  QWidget* statusPanel_ = nullptr;
  TColorSpeedButton* colorButton_ = nullptr;
  TColorSpeedButton* layerSearch_ = nullptr;
  QLabel* layer_ = nullptr;
  QLabel* scale_ = nullptr;
  QLabel* lineType_ = nullptr;
  QLabel* selSet_ = nullptr;
  QLabel* status_ = nullptr;
  bool layerFlag_ = false;  // byte 179 of the layer last shown
};

// A click on an ungrouped classic button or a clickable label: the key queue
// is emptied, then a negative tag runs the dialog command -tag and a positive
// one is delivered as a key code.
void classic_click(int32_t tag);

}  // namespace krvn
