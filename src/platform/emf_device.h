// The drawing device that records into an enhanced metafile measured in
// hundredths of a millimetre (MM_HIMETRIC): what the clipboard copy draws
// the selection on. Logical units are device units here, y pointing up as
// the mapping mode has it, so points go into the records as they come.
// Pens and brushes are made when a drawing first needs them and deleted
// when they are replaced; images, clipping and raster operations have no
// place in a clipboard picture and are left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw_device.h"
#include "platform/emf_file.h"

namespace krvn::platform {

class EmfDevice final : public DrawDevice {
 public:
  // A picture of width x height hundredths of a millimetre.
  EmfDevice(int32_t width, int32_t height);

  // The finished metafile; the device draws nothing afterwards.
  std::string Finish();
  uint32_t Records() const { return emf_.Records(); }

  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  void SetPen(uint32_t rgb, int32_t width, PenCap cap, const std::vector<int32_t>& dashes) override;
  void SetBrush(uint32_t rgb) override;
  void SetRop(RasterOp op) override { rop_ = op; }
  RasterOp Rop() const override { return rop_; }
  void MoveTo(DevPoint p) override { current_ = p; }
  void PolylineTo(const DevPoint* pts, int32_t n) override;
  void PolyPolyline(const DevPoint* pts, const int32_t* counts, int32_t runs) override;
  void SetPixel(DevPoint p, uint32_t rgb) override;
  void FillCircle(DevPoint centre, int32_t radius) override;
  void FillRect(int32_t left, int32_t bottom, int32_t right, int32_t top, uint32_t rgb) override;
  void FillPolyPolygon(const DevPoint* pts, const int32_t* counts, int32_t polys, bool fill, bool outline) override;
  void CopyImage(const QImage&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
  void SetClip(int32_t, int32_t, int32_t, int32_t) override {}
  void NoClip() override {}
  bool PixelsToLogical(int32_t pixels, double& logical) const override;

 private:
  void EnsurePen();
  void EnsureBrush(uint32_t rgb);
  void Polygons(const std::vector<EmfPoint>& pts, const std::vector<uint32_t>& counts, bool fill, bool outline);

  EmfWriter emf_;
  int32_t width_;
  int32_t height_;
  bool finished_ = false;
  RasterOp rop_ = RasterOp::Copy;
  uint32_t penRgb_ = 0;
  int32_t penWidth_ = 0;
  uint32_t penHandle_ = 0;     // 0: the stock pen is selected
  uint32_t penWrittenRgb_ = 0;
  int32_t penWrittenWidth_ = -1;
  uint32_t brushRgb_ = 0xFFFFFF;
  uint32_t brushHandle_ = 0;
  uint32_t brushWrittenRgb_ = 0;
  DevPoint current_{0, 0};
  DevPoint emitted_{0, 0};
  bool positionKnown_ = false;
};

}  // namespace krvn::platform
