// The drawing device that records a print job as enhanced metafiles in
// printer device units instead of printing it: what the plot preview
// shows, prints again and saves as a metafile or a PDF file. Pens and
// brushes are written when a drawing first needs them; circles, rectangles
// and pixels become polygons, clip rectangles clip paths. Text is not
// recorded.
//
// A job may span several metafiles: NextMetafile completes the current one
// and starts another that carries the pen, the brush, the position and the
// clip on, so that the pages stacked on one sheet draw as one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw_device.h"
#include "platform/emf_records.h"

namespace krvn::platform {

class EmfRecorder final : public DrawDevice {
 public:
  // A page of width x height device units at dpiX x dpiY.
  EmfRecorder(int32_t width, int32_t height, double dpiX, double dpiY);
  ~EmfRecorder() override;

  // Called with the bytes of every image copied, after the copy.
  void SetImageHook(std::function<void(int64_t)> hook) { imageHook_ = std::move(hook); }
  // A comment record with these bytes.
  void Comment(std::string_view data);
  void NextMetafile();
  // Metafiles of the job, the current one included.
  size_t Count() const { return done_.size() + 1; }
  // Records of the current metafile so far, header and end not counted.
  uint32_t CurrentRecords() const { return builder_->Records(); }
  // Completes the current metafile and hands over all of them; the
  // recorder then starts afresh.
  std::vector<std::string> TakeMetafiles();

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
  void CopyImage(const QImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) override;
  void SetClip(int32_t left, int32_t bottom, int32_t right, int32_t top) override;
  void NoClip() override;
  bool PixelsToLogical(int32_t pixels, double& logical) const override;

 private:
  struct PenState {
    uint32_t rgb = 0;
    int32_t width = 0;
    PenCap cap = PenCap::Round;
    std::vector<int32_t> dashes;
  };
  EmfPt Pt(DevPoint p) const { return EmfPt{p.x, height_ - 1 - p.y}; }
  void Emit(const EmfOp& op) { builder_->Add(op); }
  void Select(uint32_t index);
  void EnsurePen();
  void EnsureBrush();
  // A poly record of the 16-bit form when every point fits, else 32-bit.
  void Poly(uint32_t type16, uint32_t type32, std::vector<EmfPt>&& pts, std::vector<uint32_t>&& counts);
  // An area in the brush or a colour of its own, without an outline.
  void FillArea(std::vector<EmfPt>&& pts, bool ownColour, uint32_t rgb);
  void WriteClip();
  void LiftClip();
  void Close();

  int32_t width_;
  int32_t height_;
  double dpiX_;
  double dpiY_;
  std::unique_ptr<EmfBuilder> builder_;
  std::vector<std::string> done_;
  std::function<void(int64_t)> imageHook_;
  PenState pen_;
  uint32_t brush_ = 0xFFFFFF;
  bool penWritten_ = false;
  bool brushWritten_ = false;
  uint32_t penSlot_ = 1;    // pens in slots 1 and 2, brushes 3 and 4
  uint32_t brushSlot_ = 3;
  RasterOp rop_ = RasterOp::Copy;
  DevPoint current_{0, 0};
  DevPoint emitted_{0, 0};      // the metafile's position, when known
  bool positionKnown_ = false;
  bool clipped_ = false;
  int32_t clip_[4] = {0, 0, 0, 0};
  EmfOp scratch_;
};

}  // namespace krvn::platform
