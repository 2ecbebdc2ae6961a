// Looking at a layer, or at the layer in a layer file, without changing the
// drawing: its entities are drawn through the drawing pipeline onto a
// surface of their own (a QImage), the view fitted to the layer's extents
// widened by the fill percentage. A layer file is opened only when its
// length, signature and head hold together.
#pragma once

#include <QtGui/QImage>
#include <cstdint>
#include <string>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "display/view_window.h"

namespace krvn {

inline constexpr int32_t kMsgPreviewEmptyLayer = 1610;
inline constexpr int32_t kMsgPreviewEmptyFile = 1609;
inline constexpr int32_t kMsgPreviewNotOpened = -27;

// The box widened for a fill percentage q: with q >= 1 each side moves out
// by (1 - q/100) times the width (height); q = 100 keeps it, q = 50 doubles it.
void WidenForFill(point& lo, point& hi, double q);

inline constexpr int32_t kMsgNoScaleFits = 294;

// What ZoomToBox changes, to be put back after the preview.
struct SavedViewValues {
  int32_t scaleIndex = 0;
  double scale = 1.0;
  PixelWindowRec pixels{};
  ViewWindowRec window{};
};

// Makes the drawing window's view show the box: with free zoom exactly,
// otherwise at the first entry of the drawing's scale list at which the box
// fits, centred on the box. The view's values go into saved first; false
// (message 294, the view unchanged) when no entry of the list fits.
bool ZoomToBox(point lo, point hi, SavedViewValues& saved, int32_t& scaleIndex);
// Puts the values ZoomToBox saved back and sets the view up again.
void RestoreViewValues(const SavedViewValues& saved);

// Draw the layer of the active drawing (or the layer file) into image
// (width x height, the background of the drawing window). 0 when drawn,
// else the message written: 1610 the layer holds nothing, -27 the file
// cannot be opened as a layer file, 1609 the file holds no entities.
int32_t LyrPreview(lgl_addr layer, double q, int32_t width, int32_t height, QImage& image);
int32_t LyrFilePreview(const std::string& fileName, double q, int32_t width, int32_t height, QImage& image);

// The same into the active drawing window, as the show commands draw: the
// window erased first when asked, the view fitted to the layer for the
// drawing when asked and put back afterwards. The next redraw takes the
// picture away; the drawing is not changed.
int32_t LyrPreviewInWindow(lgl_addr layer, bool zoom, bool erase, double q);
int32_t LyrFilePreviewInWindow(const std::string& fileName, bool zoom, bool erase, double q);

inline constexpr int32_t kMenuShowLayer = 580;
inline constexpr int32_t kMenuShowLayerFile = 556;
inline constexpr int32_t kMenuShowLayerFileMacro = 559;

// The request of menu 559.
struct ShowLayerFileRequest {
  char fileName[81];
  uint8_t zoom;
  uint8_t erase;
  double fill;
};

int32_t ShowLayerState(int32_t menu, uint8_t action, void** record, void** args);
void RegisterLayerPreviewStates();

}  // namespace krvn
