// The picture of a copy: the entities of a selection set drawn through the
// ordinary drawing pipeline into an enhanced metafile measured in
// hundredths of a millimetre, and a bitmap drawn from that metafile, for
// other programs to paste. The renderer draws twice: a measuring pass that
// only collects the extents of every point the pipeline would draw, and a
// drawing pass that sizes the metafile from them (a margin of 2.5 % on all
// sides, no side above 32000 units) and draws into it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QtGui/QImage>

#include "core/point.h"
#include "platform/draw_device.h"

namespace krvn {

namespace platform {
class ClipboardWriter;
class EmfDevice;
}  // namespace platform

// The largest side of a clipboard metafile, in its units.
inline constexpr int32_t kMetafileClipMaxSide = 32000;

// What a render produced; empty when the selection drew nothing.
struct MetafileClipResult {
  std::string metafile;
  QImage bitmap;
  int32_t width = 0;   // 0.01 mm
  int32_t height = 0;
};

class TKVMetafileClip {
 public:
  TKVMetafileClip();
  ~TKVMetafileClip();

  // Draws the entities of the selection set and puts the metafile, and
  // with the bitmap option a bitmap of it, on the clipboard being written.
  void Render(int32_t selectionSet, bool inColour, bool withBitmap, bool multiStroke, double penWidthFactor,
              platform::ClipboardWriter& clipboard);
  // Both passes without the clipboard: what Render would put there.
  MetafileClipResult Draw(int32_t selectionSet, bool inColour, bool withBitmap, bool multiStroke,
                          double penWidthFactor);

  // A drawing point in device units; while measuring it only grows the
  // extents and gives (0, 0).
  platform::DevPoint MapPoint(point p);
  // A line of that stroke count and colour number; one pixel when both
  // ends map to the same device point.
  void DrawLine(point p1, point p2, int32_t strokes, int32_t colour);
  // The device colour of a colour number (0x00BBGGRR).
  uint32_t DeviceColor(int32_t colour, bool background) const;
  // The device of the drawing pass; null outside it.
  platform::DrawDevice* Handle() const;

  bool Active() const { return active_; }
  bool Measuring() const { return measuring_; }
  int32_t Margin() const { return margin_; }
  double Scale() const { return scale_; }
  bool Drawn() const { return drawn_; }

 private:
  void DrawSet(int32_t selectionSet, bool multiStroke);
  void GrowExtents(point p);

  int32_t margin_ = 0;
  double scale_ = 1.0;
  std::unique_ptr<platform::EmfDevice> canvas_;
  bool drawn_ = false;
  bool inColour_ = true;
  bool withBitmap_ = true;
  double penWidthFactor_ = 10.0;
  bool active_ = false;
  bool measuring_ = true;
  point min_{-1, -1, -1};
  point max_{1, 1, 1};
  bool extentsValid_ = false;
};

}  // namespace krvn
