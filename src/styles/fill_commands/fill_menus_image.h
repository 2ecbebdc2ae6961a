// The image placement (menu 5013): a raster image goes into the drawing as
// a closed rectangular polyline carrying an image fill of the file. The
// user picks two opposite corners; with keep aspect on the rectangle keeps
// the image's proportions. Pages of a PDF file that the caller has already
// rendered to images are placed the same way and carry attributes naming
// the file, the page, the resolution and the rendering kind; such a page
// may replace the entity the context menu was opened on. No PDF is read
// here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "commands/image_rect_request.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/lgl_addr.h"
#include "core/point.h"

namespace krvn {

inline constexpr int32_t kDragImageRect = 200;

inline constexpr int32_t kMsgImageFirstCorner = 3483;
inline constexpr int32_t kMsgImageSecondCorner = 3484;
inline constexpr int32_t kMsgImageUnreadable = 5127;
inline constexpr int32_t kMsgImageFile = 401;
inline constexpr int32_t kMsgImageMissing = 402;
inline constexpr int32_t kMsgImagePathTooLong = 3731;

struct ImageRectState {
  int32_t step;
  point first;
  point second;
  uint8_t firstSet;
  double aspect;             // image width / height in pixels; 0 while unknown
  uint32_t width;
  uint32_t height;
  uint8_t imageName[256];
  uint8_t savedImageShown;
  uint8_t savedInputFlag;
  // A scaled page: its size in drawing units and the centre of its box.
  double pageWidth;
  double pageHeight;
  point centre;
  int32_t pendingKey;
  uint8_t plotScaleChanged;
  union {
    PointRequest point;
    PasteRequest paste;
    ValueRequest value;
    void* plotScale;
  } request;
};

// The rectangle's second corner for a pick p, fitted to the image's
// proportions from the first corner SetImageFit gave; false (c unchanged)
// when p lies on the first corner's X or Y while an aspect is kept.
bool FitAspectCorner(point p, point& c);
void SetImageFit(point first, double aspect);
// The rubber band of drag mode 200.
void DragImageRect(point cursor);
// The entity the drawing window's context menu was last opened on; a PDF
// page placed with replace takes its place.
lgl_addr& ContextMenuEntity();
// The size of an image file in pixels; false when it cannot be read.
bool ImageFileSize(const std::string& fileName, uint32_t& width, uint32_t& height);

int32_t ImageRectCommand(int32_t menu, uint8_t action, void** record, void** args);
void RegisterImageRectStates();

}  // namespace krvn
