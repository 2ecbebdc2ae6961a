// The program's own PDF writer: one page whose drawing is vector data made
// from the plot preview's page images, raster images as image objects and,
// on request, one optional-content group per drawing layer or layout view.
//
// The constructor writes everything from the header to the resources
// object (converting the page images on the way); Finish writes the
// catalog, the cross-reference table and the trailer. Write errors throw
// PdfWriteError; the caller reports them.
//
// The drawing operations keep a small state (colours, width, dash, last
// point, path state, saved graphic states) so that each operator is written
// only when something changes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/lgl_addr.h"

namespace krvn {

class TLayerObjectsList;

struct PdfWriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Numbers as the content streams write them: plain decimals with a point,
// `digits` significant digits, no trailing zeros or point, never an
// exponent.
std::string PdfNum(double v, int digits = 7);

// Path states.
enum : uint8_t { kPathNone = 0, kPathMoved = 1, kPathStroke = 2, kPathPolygon = 101, kPathClip = 102 };

struct PdfStreamDesc {
  uint8_t kind = 0;  // 0 content stream, 1 image, 2 other data (a palette)
  double x = 0, y = 0;
  int32_t width = 0, height = 0;
  uint32_t palette = 0;
  uint8_t components = 3;
  uint8_t bits = 8;
};

struct PdfPageSetup {
  int32_t flipHeight = 0;   // device units
  int32_t refUnits = 1;     // a reference length in device units
  double refInches = 1;     // the same length in inches
  double yOffsetInches = 0;
  double xOffsetInches = 0;
  double pageHeightInches = 0;
  double pageWidthInches = 0;
};

class TPDFfile {
 public:
  // Writes up to the resources; out stays the caller's.
  TPDFfile(std::FILE* out, TLayerObjectsList& layers, const std::vector<std::string>& pages, const PdfPageSetup& s);
  ~TPDFfile();
  TPDFfile(const TPDFfile&) = delete;
  TPDFfile& operator=(const TPDFfile&) = delete;
  // Catalog, cross-reference table and trailer, then the file is complete.
  void Finish();

  // Writing primitives.
  void WriteLine(const std::string& text);
  void WriteRaw(const std::string& text);
  void BeginObject();
  void BeginFixedObject(uint32_t number);
  void BeginStreamObject(const PdfStreamDesc& d, bool continuation);
  void EndStreamData();
  void AddProcSet(const std::string& name);
  uint32_t NextObjectNumber() const { return next_; }
  static std::string ObjRef(uint32_t n) { return std::to_string(n) + " 0 R"; }

  // Drawing operations, in points.
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void StrokePending(bool force);
  void SetPathState(uint8_t s);
  void EndPathNoPaint();
  void PaintPolygon();
  void BeginClipPath();
  void EndClipPath();
  void SetColor(int64_t colour, int which, bool force);
  void SetLineWidth(bool force, double w);
  void SetPen(const std::string& dash, int64_t colour, double deviceWidth);
  void ResetGraphicState();
  void SaveState(bool keepPoint);
  void RestoreState();
  void CloseContentStream(bool save, bool keepPoint);
  void BeginLayerSection(lgl_addr addr);
  void EndLayerSection();
  // A point with its operator: "x y op".
  void PointOp(double x, double y, const char* op);

  uint8_t PathState() const { return pathState_; }
  void ForcePathState(uint8_t s) { pathState_ = s; }
  int64_t StrokeColour() const { return stroke_; }
  int64_t FillColour() const { return fill_; }
  double Scale() const { return scale_; }
  int32_t FlipHeight() const { return flipHeight_; }
  double XOffset() const { return xOffset_; }
  double YOffset() const { return yOffset_; }
  double LastX() const { return lastX_; }
  double LastY() const { return lastY_; }
  void SetLastPoint(double x, double y) { lastX_ = x, lastY_ = y; }
  size_t StackDepth() const { return stack_.size(); }
  TLayerObjectsList& Layers() { return layers_; }
  const std::vector<std::string>& Pages() const { return pages_; }
  size_t ImageCount() const { return images_.size(); }
  // Bytes of the current stream's data so far.
  size_t BufferBytes() const { return buffer_.size(); }

 private:
  struct SavedState {
    bool restorePoint;
    double x, y;
  };
  int64_t Offset() const { return flushed_ + static_cast<int64_t>(out_.size()); }
  void Flush();
  void Xref(uint32_t number, int64_t offset);
  std::string Hex(const std::string& text) const;

  std::FILE* file_;
  TLayerObjectsList& layers_;
  const std::vector<std::string>& pages_;
  std::string out_;        // output not yet flushed to the file
  int64_t flushed_ = 0;
  bool inStream_ = false;
  std::string buffer_;     // the stream object being written
  int64_t streamStart_ = 0;
  std::vector<std::string> contents_;
  std::vector<std::string> groups_;
  std::vector<std::string> procSets_{"PDF"};
  std::vector<std::string> images_;
  std::vector<int64_t> xref_;  // offsets; -1 free
  uint32_t next_ = 3;
  int32_t flipHeight_;
  double scale_;
  int32_t pageWidth_, pageHeight_;
  double xOffset_, yOffset_;
  int64_t stroke_ = 0, fill_ = 0;
  double width_ = 1;
  double lastX_ = 0, lastY_ = 0;
  uint8_t pathState_ = kPathNone;
  std::vector<SavedState> stack_;
  std::string dash_;
  bool sectionOpen_ = false;
  bool finished_ = false;
};

// PDF numbers objects in 23 bits; a file needing more cannot be written.
inline constexpr uint32_t kPdfMaxObjects = 8'388'607;

}  // namespace krvn
