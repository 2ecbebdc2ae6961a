// The device every entity reaches paper or screen through: pens, solid
// brushes, copy and XOR raster operations, polylines with a current
// position, pixels, filled circles and rectangles, image copies. Device units
// have y pointing up with (0, 0) the bottom-left pixel, as the drawing code
// counts them; the implementation turns them into its own.
//
// One implementation paints with QPainter on any QPaintDevice, so the
// drawing window's images, the printer and the PDF writer share it. On an
// image made by MakeDeviceImage one device unit is one pixel and one
// hundredth of an inch, and nothing is antialiased, so that XOR drawing
// undoes itself pixel for pixel.
//
// Colours are 0x00BBGGRR. Nothing else in the program paints entities with
// QPainter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QtGui/QBrush>
#include <QtGui/QImage>
#include <QtGui/QPen>
#include <QtGui/QPolygon>

class QPaintDevice;
class QPainter;

namespace krvn::platform {

enum class PenCap { Round, Flat, Square };

// The two raster operations of the drawing code, numbered as the drawing
// modes name them.
enum class RasterOp : int32_t { Xor = 7, Copy = 13 };

struct DevPoint {
  int32_t x;
  int32_t y;
};

class DrawDevice {
 public:
  virtual ~DrawDevice() = default;

  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;

  // A pen of width pixels (0 and 1 are the thin pen) in the colour. dashes
  // alternate drawn and skipped lengths in device units, starting with a
  // drawn one; none draws solid. A drawn length of 0 leaves a dot shaped
  // by the cap.
  virtual void SetPen(uint32_t rgb, int32_t width, PenCap cap, const std::vector<int32_t>& dashes) = 0;
  virtual void SetBrush(uint32_t rgb) = 0;
  virtual void SetRop(RasterOp op) = 0;
  virtual RasterOp Rop() const = 0;

  // Lines include both end pixels.
  virtual void MoveTo(DevPoint p) = 0;
  virtual void PolylineTo(const DevPoint* pts, int32_t n) = 0;
  // counts[i] points per run, each run drawn from its first point on.
  virtual void PolyPolyline(const DevPoint* pts, const int32_t* counts, int32_t runs) = 0;
  virtual void SetPixel(DevPoint p, uint32_t rgb) = 0;
  // Filled with the brush, no outline.
  virtual void FillCircle(DevPoint centre, int32_t radius) = 0;
  // The pixels from (left, bottom) to (right, top) inclusive.
  virtual void FillRect(int32_t left, int32_t bottom, int32_t right, int32_t top, uint32_t rgb) = 0;
  // Polygons of counts[i] points each, one area by the even-odd rule:
  // filled with the brush when fill, outlined with the pen when outline.
  virtual void FillPolyPolygon(const DevPoint* pts, const int32_t* counts, int32_t polys, bool fill,
                               bool outline) = 0;
  // Copies the part of src whose bottom-left pixel is (sx, sy), w x h
  // pixels, to (dx, dy) here; both in device units, always as a plain copy.
  virtual void CopyImage(const QImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx,
                         int32_t dy) = 0;
  // Limits every later drawing to the pixels from (left, bottom) to
  // (right, top); NoClip lifts it.
  virtual void SetClip(int32_t left, int32_t bottom, int32_t right, int32_t top) = 0;
  virtual void NoClip() = 0;
  // A length of pixels on the device in the units of its logical
  // coordinates; false when it cannot be converted.
  virtual bool PixelsToLogical(int32_t pixels, double& logical) const = 0;
  // Windows-1252 text in the device's font with its top-left corner at the
  // point, on a solid background of the text's size. The pen, brush and
  // raster operation in force stay as they were. A device without text
  // draws nothing.
  virtual void TextOpaque(DevPoint /*topLeft*/, const std::string& /*text*/, uint32_t /*textRgb*/,
                          uint32_t /*backRgb*/) {}
};

// The one implementation: QPainter on a paint device it does not own, kept
// active for the device's life. pixelsPerUnit scales device units onto the
// paint device (1 on the drawing window's images).
class PainterDevice final : public DrawDevice {
 public:
  explicit PainterDevice(QPaintDevice* target, double pixelsPerUnit = 1.0);
  ~PainterDevice() override;
  PainterDevice(const PainterDevice&) = delete;
  PainterDevice& operator=(const PainterDevice&) = delete;

  int32_t Width() const override;
  int32_t Height() const override;
  void SetPen(uint32_t rgb, int32_t width, PenCap cap, const std::vector<int32_t>& dashes) override;
  void SetBrush(uint32_t rgb) override;
  void SetRop(RasterOp op) override;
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
  void TextOpaque(DevPoint topLeft, const std::string& text, uint32_t textRgb, uint32_t backRgb) override;

  // Ends painting so that the target may be read or painted by others;
  // the next drawing call begins again.
  void Flush();

 private:
  QPainter& Painter();
  // Device units (y up) to the paint device's pixels (rows down); with a
  // scale the painter's transform does it.
  QPoint Map(DevPoint p) const;
  void LineTo(DevPoint to);
  // A thin solid XOR line straight into an image target, in its pixels;
  // false when the target is no such image.
  bool XorLine(QPoint a, QPoint b);

  QPaintDevice* target_;
  std::unique_ptr<QPainter> painter_;
  double scale_;
  int32_t width_;   // device units
  int32_t height_;  // rows of the paint device
  QPen pen_;
  QBrush brush_;
  DevPoint current_{0, 0};
  RasterOp rop_ = RasterOp::Copy;
  bool penThin_ = true;
  bool clipped_ = false;
  int32_t clip_[4] = {0, 0, 0, 0};
  QPolygon polyline_;
};

// An image for drawing windows, back buffers and previews: RGB32, 100 dots
// per inch, filled with the colour.
QImage MakeDeviceImage(int32_t width, int32_t height, uint32_t rgb);

// 0x00BBGGRR of an image pixel, addressed in device units.
uint32_t DevicePixel(const QImage& image, int32_t x, int32_t y);

}  // namespace krvn::platform
