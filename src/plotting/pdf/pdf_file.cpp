#include "plotting/pdf/pdf_file.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <ctime>

#include "plotting/pdf/emf_to_pdf.h"
#include "plotting/preview/layer_objects.h"
#include "core/version_info.h"

namespace krvn {

namespace {

constexpr size_t kCutBytes = 2'097'152;
constexpr size_t kFlushBytes = 1 << 20;

std::string Fixed(double v, int decimals) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  std::string s(buf, r.ptr);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string Pad(int64_t v, int width) {
  std::string s = std::to_string(v);
  return std::string(s.size() < static_cast<size_t>(width) ? width - s.size() : 0, '0') + s;
}

}  // namespace

std::string PdfNum(double v, int digits) {
  if (!std::isfinite(v) || v == 0) return "0";
  const int e = static_cast<int>(std::floor(std::log10(std::fabs(v))));
  const int decimals = digits - 1 - e;
  if (decimals >= 0) return Fixed(v, std::min(decimals, 30));
  const double unit = std::pow(10.0, -decimals);
  return Fixed(std::round(v / unit) * unit, 0);
}

TPDFfile::TPDFfile(std::FILE* out, TLayerObjectsList& layers, const std::vector<std::string>& pages,
                   const PdfPageSetup& s)
    : file_(out), layers_(layers), pages_(pages), flipHeight_(s.flipHeight),
      scale_(s.refUnits != 0 ? 72.0 * s.refInches / s.refUnits : 1.0),
      pageWidth_(static_cast<int32_t>(std::nearbyint(72.0 * s.pageWidthInches))),
      pageHeight_(static_cast<int32_t>(std::nearbyint(72.0 * s.pageHeightInches))),
      xOffset_(std::nearbyint(72.0 * s.xOffsetInches)), yOffset_(std::nearbyint(72.0 * s.yOffsetInches)) {
  for (pdf_layers::TLyrDataObject& e : layers_.items) e.used = false;
  xref_ = {-1, -1, -1};
  // 1. Header.
  WriteLine(layers_.mode != kLayeringNone ? "%PDF-1.5" : "%PDF-1.2");
  WriteLine(std::string("%\xE2\xE3\xCF\xD3"));
  WriteLine(" ");
  // 2. Information dictionary.
  BeginObject();
  WriteLine("<<");
  WriteLine("/Creator " + Hex("Korvane PDF Generator V1.31"));
  std::string version = VersionText();
  while (!version.empty() && version.back() == ' ') version.pop_back();
  WriteLine("/Producer " + Hex("Korvane " + version));
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char date[80];
  std::snprintf(date, sizeof date, "D:%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec);
  WriteLine(std::string("/CreationDate (") + date + ")");
  WriteLine(">>");
  WriteLine("endobj");
  // 3.-7. Outline, pages node, page, open action, graphics state.
  BeginObject();
  for (const char* l : {"<<", "/Type /Outlines", "/Count 0", ">>", "endobj"}) WriteLine(l);
  BeginObject();
  for (const char* l : {"<<", "/Type /Pages", "/Count 1"}) WriteLine(l);
  WriteLine("/Kids [ " + ObjRef(6) + " ]");
  WriteLine(">>");
  WriteLine("endobj");
  BeginObject();
  WriteLine("<<");
  WriteLine("/Type /Page");
  WriteLine("/Parent " + ObjRef(5));
  WriteLine("/Resources " + ObjRef(2));
  WriteLine("/MediaBox [ 0 0 " + std::to_string(pageWidth_) + " " + std::to_string(pageHeight_) + " ]");
  WriteLine("/Contents " + ObjRef(1));
  WriteLine(">>");
  WriteLine("endobj");
  BeginObject();
  WriteLine("<<");
  WriteLine("/S /GoTo");
  WriteLine("/D [ " + ObjRef(6) + " /Fit ]");
  WriteLine(">>");
  WriteLine("endobj");
  BeginObject();
  for (const char* l : {"<<", "/Type /ExtGState", "/SA true", ">>", "endobj"}) WriteLine(l);
  // 8. Page content.
  WritePageImages(*this);
  // 9. Optional-content groups of the entries met.
  for (pdf_layers::TLyrDataObject& e : layers_.items) {
    if (!e.used) continue;
    e.reference = ObjRef(next_);
    groups_.push_back(e.reference);
    BeginObject();
    WriteLine("<<");
    WriteLine("/Type /OCG");
    // A name is a literal string: its backslashes and parentheses escaped.
    std::string name;
    for (char c : e.name) {
      if (c == '\\' || c == '(' || c == ')') name.push_back('\\');
      name.push_back(c);
    }
    WriteLine("/Name (" + name + ")");
    WriteLine(">>");
    WriteLine("endobj");
  }
  // 10. Contents array.
  BeginFixedObject(1);
  WriteLine("[ ");
  for (const std::string& r : contents_) WriteLine(r);
  WriteLine(" ]");
  WriteLine("endobj");
  // 11. Resources.
  BeginFixedObject(2);
  WriteLine("<<");
  if (!images_.empty()) {
    WriteRaw("/XObject ");
    WriteLine("<<");
    for (size_t k = 0; k < images_.size(); ++k) WriteLine("/im" + std::to_string(k + 1) + " " + images_[k]);
    WriteLine(">>");
  }
  if (!groups_.empty()) {
    WriteRaw("/Properties");
    WriteLine("<<");
    for (size_t i = 0; i < layers_.items.size(); ++i)
      if (layers_.items[i].used) WriteLine("/lyr" + std::to_string(i) + " " + layers_.items[i].reference);
    WriteLine(">>");
  }
  WriteRaw("/ProcSet [ ");
  for (const std::string& p : procSets_) WriteRaw("/" + p + " ");
  WriteLine("]");
  WriteLine(">>");
  WriteLine("endobj");
  Flush();
}

TPDFfile::~TPDFfile() = default;

void TPDFfile::Finish() {
  if (finished_) return;
  finished_ = true;
  // 12. Catalog.
  const uint32_t catalog = next_;
  BeginObject();
  WriteLine("<<");
  WriteLine("/Type /Catalog");
  WriteLine("/Pages " + ObjRef(5));
  WriteLine("/Outlines " + ObjRef(4));
  WriteLine("/OpenAction " + ObjRef(7));
  if (!groups_.empty()) {
    WriteLine("/OCProperties");
    WriteLine("<<");
    WriteLine("/D");
    WriteLine("<<");
    WriteLine("/Order[[(Korvane\xAE Drawing File) ");
    for (const std::string& g : groups_) WriteLine(g);
    WriteLine("]]");
    WriteLine(">>");
    WriteLine("/OCGs[");
    for (const std::string& g : groups_) WriteLine(g);
    WriteLine("]");
    WriteLine(">>");
  }
  WriteLine(">>");
  WriteLine("endobj");
  // 13. Cross-reference table.
  const int64_t xrefAt = Offset();
  WriteLine("xref");
  WriteLine("0 " + std::to_string(xref_.size()));
  for (size_t i = 0; i < xref_.size(); ++i) {
    if (i == 0) WriteLine("0000000000 65535 f");
    else if (xref_[i] < 0) WriteLine("0000000000 00000 f");
    else WriteLine(Pad(xref_[i], 10) + " 00000 n");
  }
  // 14. Trailer.
  WriteLine("trailer");
  WriteLine("<<");
  WriteLine("/Size " + std::to_string(xref_.size()));
  WriteLine("/Info " + ObjRef(3));
  WriteLine("/Root " + ObjRef(catalog));
  WriteLine(">>");
  WriteLine("startxref");
  WriteLine(std::to_string(xrefAt));
  WriteLine("%%EOF");
  Flush();
}

void TPDFfile::Flush() {
  if (out_.empty()) return;
  if (std::fwrite(out_.data(), 1, out_.size(), file_) != out_.size()) throw PdfWriteError("write failed");
  flushed_ += static_cast<int64_t>(out_.size());
  out_.clear();
}

void TPDFfile::WriteRaw(const std::string& text) {
  if (inStream_) {
    buffer_ += text;
    return;
  }
  out_ += text;
  if (out_.size() >= kFlushBytes) Flush();
}

void TPDFfile::WriteLine(const std::string& text) {
  WriteRaw(text);
  WriteRaw(inStream_ ? "\r" : "\r\n");
}

std::string TPDFfile::Hex(const std::string& text) const {
  static const char* digits = "0123456789ABCDEF";
  std::string s = "<";
  for (unsigned char c : text) {
    s.push_back(digits[c >> 4]);
    s.push_back(digits[c & 15]);
  }
  return s + ">";
}

void TPDFfile::Xref(uint32_t number, int64_t offset) {
  if (xref_.size() <= number) xref_.resize(number + 1, -1);
  xref_[number] = offset;
}

void TPDFfile::BeginObject() {
  if (next_ > kPdfMaxObjects) throw PdfWriteError("too many objects");
  Xref(next_, Offset());
  WriteLine(std::to_string(next_) + " 0 obj");
  ++next_;
}

void TPDFfile::BeginFixedObject(uint32_t number) {
  Xref(number, Offset());
  WriteLine(std::to_string(number) + " 0 obj");
}

void TPDFfile::AddProcSet(const std::string& name) {
  for (const std::string& p : procSets_)
    if (p == name) return;
  procSets_.push_back(name);
}

void TPDFfile::BeginStreamObject(const PdfStreamDesc& d, bool continuation) {
  continuation = continuation && !stack_.empty();
  if (d.kind == 0 && !continuation) ResetGraphicState();
  const uint32_t number = next_;
  if (d.kind == 0) contents_.push_back(ObjRef(number));
  else if (d.kind == 1) images_.push_back(ObjRef(number));
  BeginObject();
  WriteLine("<<");
  if (d.kind == 1) {
    WriteLine("/Type /XObject");
    WriteLine("/Subtype /Image");
    WriteLine("/Name /im" + std::to_string(images_.size()));
    WriteLine("/Width " + std::to_string(d.width));
    WriteLine("/Height " + std::to_string(d.height));
    WriteLine("/BitsPerComponent " + std::to_string(d.bits));
    WriteRaw("/ColorSpace ");
    WriteLine(d.components < 3 ? ObjRef(d.palette) : std::string("/DeviceRGB"));
  }
  WriteLine("/Filter /FlateDecode");
  WriteLine("/Length " + ObjRef(number + 1));
  WriteLine(">>");
  WriteLine("stream");
  streamStart_ = Offset();
  inStream_ = true;
  buffer_.clear();
  if (d.kind != 0) return;
  if (continuation) {
    RestoreState();
  } else {
    WriteLine("1 J");
    WriteLine("1 j");
    MoveTo(d.x, d.y);
  }
}

void TPDFfile::EndStreamData() {
  inStream_ = false;
  uLongf size = compressBound(static_cast<uLong>(buffer_.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(buffer_.data()),
                static_cast<uLong>(buffer_.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw PdfWriteError("compression failed");
  packed.resize(size);
  std::string().swap(buffer_);
  WriteRaw(packed);
  const int64_t length = Offset() - streamStart_;
  WriteLine("endstream");
  WriteLine("endobj");
  BeginObject();
  WriteLine(std::to_string(length));
  WriteLine("endobj");
}

// ---- Drawing state -----------------------------------------------------------

void TPDFfile::PointOp(double x, double y, const char* op) {
  WriteRaw(PdfNum(x) + " " + PdfNum(y) + " ");
  WriteLine(op);
}

void TPDFfile::StrokePending(bool force) {
  if (force || pathState_ == kPathStroke) {
    WriteLine("S");
    pathState_ = kPathNone;
  }
}

void TPDFfile::SetPathState(uint8_t s) {
  if (s == pathState_) return;
  StrokePending(false);
  pathState_ = s;
}

void TPDFfile::MoveTo(double x, double y) {
  StrokePending(false);
  PointOp(x, y, "m");
  lastX_ = x, lastY_ = y;
  if (pathState_ < 100) SetPathState(kPathMoved);
}

void TPDFfile::LineTo(double x, double y) {
  if (pathState_ == kPathNone) MoveTo(lastX_, lastY_);
  PointOp(x, y, stroke_ != -1 || pathState_ == kPathClip ? "l" : "m");
  lastX_ = x, lastY_ = y;
  if (pathState_ >= 100) return;
  // Inside a saved state the segments are stroked before its "Q"; only
  // outside one may the stream be cut.
  if (stroke_ != -1) pathState_ = kPathStroke;
  if (stack_.empty() && buffer_.size() > kCutBytes) {
    CloseContentStream(true, false);
    PdfStreamDesc d;
    d.x = lastX_, d.y = lastY_;
    BeginStreamObject(d, true);
  }
}

void TPDFfile::EndPathNoPaint() {
  StrokePending(false);
  WriteLine("n");
}

void TPDFfile::PaintPolygon() {
  if (pathState_ != kPathPolygon) return;
  const bool noFill = fill_ == -1, noStroke = stroke_ == -1;
  WriteLine(noFill && noStroke ? "n" : noFill ? "S" : noStroke ? "f*" : "B*");
  pathState_ = kPathNone;
}

void TPDFfile::BeginClipPath() {
  if (pathState_ == kPathClip) return;
  SetPathState(kPathClip);
  SaveState(false);
}

void TPDFfile::EndClipPath() {
  if (pathState_ != kPathClip) return;
  pathState_ = kPathNone;
  WriteLine("W* n");
}

void TPDFfile::SetColor(int64_t colour, int which, bool force) {
  int64_t& current = which == 0 ? stroke_ : fill_;
  if (!force && colour == current) return;
  StrokePending(false);
  if (colour != -1) {
    const auto c = [&](int shift) { return PdfNum(((colour >> shift) & 0xFF) / 255.0, 2); };
    WriteLine(c(0) + " " + c(8) + " " + c(16) + (which == 0 ? " RG" : " rg"));
  }
  current = colour;
}

void TPDFfile::SetLineWidth(bool force, double w) {
  if (!force && std::fabs(width_ - w) <= 0.001) return;
  StrokePending(false);
  WriteLine(PdfNum(w) + " w");
  width_ = w;
}

void TPDFfile::SetPen(const std::string& dash, int64_t colour, double deviceWidth) {
  if (dash != dash_) {
    StrokePending(pathState_ == kPathStroke);
    WriteLine("[" + dash + "] 0 d");
    dash_ = dash;
  }
  SetColor(colour, 0, false);
  SetLineWidth(false, deviceWidth * scale_);
}

void TPDFfile::ResetGraphicState() {
  stroke_ = fill_ = 0;
  width_ = 1;
  lastX_ = lastY_ = 0;
  dash_.clear();
}

void TPDFfile::SaveState(bool keepPoint) {
  WriteLine("q");
  stack_.push_back({keepPoint, lastX_, lastY_});
}

void TPDFfile::RestoreState() {
  if (stack_.empty()) return;
  // What was drawn inside the saved state is painted before it ends.
  if (pathState_ < 100) StrokePending(false);
  WriteLine("Q");
  const SavedState s = stack_.back();
  stack_.pop_back();
  if (s.restorePoint) MoveTo(s.x, s.y);
}

void TPDFfile::CloseContentStream(bool save, bool keepPoint) {
  StrokePending(false);
  if (save) SaveState(keepPoint);
  EndStreamData();
}

void TPDFfile::BeginLayerSection(lgl_addr addr) {
  EndLayerSection();
  const int32_t i = layers_.IndexOfAddress(addr);
  // An address the list does not hold names no group: no section then.
  if (i < 0) return;
  WriteRaw("/OC /lyr" + std::to_string(i) + " BDC ");
  sectionOpen_ = true;
}

void TPDFfile::EndLayerSection() {
  if (!sectionOpen_) return;
  StrokePending(false);
  WriteRaw(" EMC ");
  sectionOpen_ = false;
}

}  // namespace krvn
