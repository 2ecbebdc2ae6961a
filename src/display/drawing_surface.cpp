#include "display/drawing_surface.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "display/line_output.h"
#include "core/global_state.h"
#include "display/display_list.h"
#include "display/entity_visibility.h"
#include "display/pen_styles.h"

namespace krvn {

namespace {

DrawingSurface* g_active = nullptr;

KRVN_GLOBAL_RESET([] { g_active = nullptr; });

// A device rectangle cut to the surface: false when nothing is left.
bool CutToSurface(const DrawingSurface& s, DevRect& r) {
  const int32_t lo = std::min(r.top, r.bottom);
  const int32_t hi = std::max(r.top, r.bottom);
  r.left = std::max(r.left, 0);
  r.right = std::min(r.right, s.Width());
  r.top = std::max(lo, 0);
  r.bottom = std::min(hi, s.Height());
  return r.left < r.right && r.top < r.bottom;
}

// The back buffer's device: each call goes on to the painter and adds a
// rectangle holding every pixel it may change to the surface's touched
// area, so that the copies during a drawing take only that area. On the
// window image the same rectangles go to the preview marks instead.
class TouchingDevice final : public platform::DrawDevice {
 public:
  TouchingDevice(DrawingSurface& surface, platform::DrawDevice& to, bool window = false)
      : s_(surface), to_(to), window_(window) {}

  int32_t Width() const override { return to_.Width(); }
  int32_t Height() const override { return to_.Height(); }
  void SetPen(uint32_t rgb, int32_t width, platform::PenCap cap, const std::vector<int32_t>& dashes) override {
    // Wide pens reach half their width past the line and its ends, caps
    // included; one more pixel covers the rounding.
    reach_ = std::max<int32_t>(width, 0) / 2 + 1;
    to_.SetPen(rgb, width, cap, dashes);
  }
  void SetBrush(uint32_t rgb) override { to_.SetBrush(rgb); }
  void SetRop(platform::RasterOp op) override { to_.SetRop(op); }
  platform::RasterOp Rop() const override { return to_.Rop(); }
  void MoveTo(platform::DevPoint p) override {
    current_ = p;
    to_.MoveTo(p);
  }
  void PolylineTo(const platform::DevPoint* pts, int32_t n) override {
    if (pts && n > 0) {
      Box b(current_);
      for (int32_t i = 0; i < n; ++i) b.Add(pts[i]);
      Touch(b, reach_);
      current_ = pts[n - 1];
    }
    to_.PolylineTo(pts, n);
  }
  void PolyPolyline(const platform::DevPoint* pts, const int32_t* counts, int32_t runs) override {
    if (pts && counts && runs > 0) {
      // Run by run: the runs of a batch lie anywhere in the view.
      const platform::DevPoint* p = pts;
      for (int32_t r = 0; r < runs; ++r) {
        const int32_t n = counts[r];
        if (n <= 0) continue;
        Box b(p[0]);
        for (int32_t i = 1; i < n; ++i) b.Add(p[i]);
        Touch(b, reach_);
        current_ = p[n - 1];
        p += n;
      }
    }
    to_.PolyPolyline(pts, counts, runs);
  }
  void SetPixel(platform::DevPoint p, uint32_t rgb) override {
    Touch(Box(p), 0);
    to_.SetPixel(p, rgb);
  }
  void FillCircle(platform::DevPoint centre, int32_t radius) override {
    Touch(Box(centre), std::max<int32_t>(radius, 0) + 1);
    to_.FillCircle(centre, radius);
  }
  void FillRect(int32_t left, int32_t bottom, int32_t right, int32_t top, uint32_t rgb) override {
    Box b({left, bottom});
    b.Add({right, top});
    Touch(b, 0);
    to_.FillRect(left, bottom, right, top, rgb);
  }
  void FillPolyPolygon(const platform::DevPoint* pts, const int32_t* counts, int32_t polys, bool fill,
                       bool outline) override {
    if (pts && counts && polys > 0) {
      int32_t total = 0;
      for (int32_t k = 0; k < polys; ++k) total += std::max<int32_t>(counts[k], 0);
      if (total > 0) {
        Box b(pts[0]);
        for (int32_t i = 1; i < total; ++i) b.Add(pts[i]);
        Touch(b, reach_);
      }
    }
    to_.FillPolyPolygon(pts, counts, polys, fill, outline);
  }
  void CopyImage(const QImage& src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) override {
    if (w > 0 && h > 0) {
      Box b({dx, dy});
      b.Add({dx + w - 1, dy + h - 1});
      Touch(b, 0);
    }
    to_.CopyImage(src, sx, sy, w, h, dx, dy);
  }
  void SetClip(int32_t left, int32_t bottom, int32_t right, int32_t top) override {
    to_.SetClip(left, bottom, right, top);
  }
  void NoClip() override { to_.NoClip(); }
  bool PixelsToLogical(int32_t pixels, double& logical) const override {
    return to_.PixelsToLogical(pixels, logical);
  }
  void TextOpaque(platform::DevPoint topLeft, const std::string& text, uint32_t textRgb,
                  uint32_t backRgb) override {
    // Its extent depends on the font: the whole image.
    Add(0, 0, s_.Width() - 1, s_.Height() - 1);
    to_.TextOpaque(topLeft, text, textRgb, backRgb);
  }

 private:
  struct Box {
    explicit Box(platform::DevPoint p) : x0(p.x), y0(p.y), x1(p.x), y1(p.y) {}
    void Add(platform::DevPoint p) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
    int32_t x0, y0, x1, y1;
  };
  void Touch(const Box& b, int32_t reach) {
    // Widened in 64 bits: device points may lie anywhere in 32 bits.
    auto cut = [](int64_t v) {
      return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
    };
    Add(cut(int64_t{b.x0} - reach), cut(int64_t{b.y0} - reach), cut(int64_t{b.x1} + reach),
        cut(int64_t{b.y1} + reach));
  }
  void Add(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (window_) s_.MarkPreview(x0, y0, x1, y1);
    else s_.Touch(x0, y0, x1, y1);
  }

  DrawingSurface& s_;
  platform::DrawDevice& to_;
  const bool window_;
  platform::DevPoint current_{0, 0};
  int32_t reach_ = 1;
};

void ReleaseObjects() {
  // The held vectors are drawn with the pens about to go.
  dd_release_held();
  dwg_objs_flush(dwg_objs_window);
  dwg_objs_flush(dwg_objs_back);
  dwg_objs_flush(dwg_objs_preview);
}

}  // namespace

DrawingSurface::DrawingSurface(int32_t width, int32_t height, uint32_t background, SurfaceOwner* owner)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), background_(background), owner_(owner) {
  MakeImages();
  display_list = std::make_unique<KVDispList>(this);
}

DrawingSurface::~DrawingSurface() {
  ent_vis_window_gone(this);
  dwg_idle_listing_gone(this);
  if (g_active == this) SetActiveSurface(nullptr);
  display_list.reset();
}

void DrawingSurface::MakeImages() {
  windowTracked_.reset();
  windowDevice_.reset();
  backTracked_.reset();
  backDevice_.reset();
  window_ = platform::MakeDeviceImage(width_, height_, background_);
  back_ = platform::MakeDeviceImage(width_, height_, background_);
  windowDevice_ = std::make_unique<platform::PainterDevice>(&window_);
  backDevice_ = std::make_unique<platform::PainterDevice>(&back_);
  backTracked_ = std::make_unique<TouchingDevice>(*this, *backDevice_);
  windowTracked_ = std::make_unique<TouchingDevice>(*this, *windowDevice_, true);
  preview_marks_set = false;
  client = DevRect{0, 0, width_, height_};
  vector_count = 0;
  tiles_x = (width_ + kTouchTile - 1) / kTouchTile;
  tiles_y = (height_ + kTouchTile - 1) / kTouchTile;
  touched_tiles.assign(static_cast<size_t>(tiles_x) * static_cast<size_t>(tiles_y), 0);
  touched_count = 0;
}

void DrawingSurface::Touch(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (static_cast<size_t>(touched_count) >= touched_tiles.size()) return;  // all of them already
  // Pixels outside the image are never written.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_ - 1);
  y1 = std::min(y1, height_ - 1);
  if (x0 > x1 || y0 > y1) return;
  const int32_t tx0 = x0 / kTouchTile, tx1 = x1 / kTouchTile;
  for (int32_t ty = y0 / kTouchTile; ty <= y1 / kTouchTile; ++ty) {
    uint8_t* row = touched_tiles.data() + static_cast<size_t>(ty) * static_cast<size_t>(tiles_x);
    for (int32_t tx = tx0; tx <= tx1; ++tx) {
      touched_count += row[tx] ^ 1;
      row[tx] = 1;
    }
  }
}

void DrawingSurface::MarkPreview(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (preview_marking <= 0) return;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_ - 1);
  y1 = std::min(y1, height_ - 1);
  if (x0 > x1 || y0 > y1) return;
  if (!preview_marks_set) {
    preview_marks = DevRect{x0, y0, x1 + 1, y1 + 1};
    preview_marks_set = true;
    return;
  }
  DevRect& m = preview_marks;
  m.left = std::min(m.left, x0);
  m.top = std::min(m.top, y0);
  m.right = std::max(m.right, x1 + 1);
  m.bottom = std::max(m.bottom, y1 + 1);
}

void DrawingSurface::Resize(int32_t width, int32_t height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  if (g_active == this) ReleaseObjects();
  MakeImages();
  if (g_active == this) surface_layout_changed(*this);
}

platform::DrawDevice& DrawingSurface::BackDevice() {
  if (batch_held) dd_release_held();
  return *backTracked_;
}
platform::DrawDevice& DrawingSurface::WindowDevice() {
  if (batch_held) dd_release_held();
  return *windowTracked_;
}

PreviewMarking::PreviewMarking() : s_(g_active) {
  if (s_) ++s_->preview_marking;
}

PreviewMarking::~PreviewMarking() {
  // The surface may have stopped being the active one, never gone: the
  // drawing window outlives the drag that draws on it.
  if (s_) --s_->preview_marking;
}

const QImage& DrawingSurface::WindowImage() {
  if (batch_held) dd_release_held();
  windowDevice_->Flush();
  return window_;
}

const QImage& DrawingSurface::BackBuffer() {
  if (batch_held) dd_release_held();
  backDevice_->Flush();
  return back_;
}

void DrawingSurface::SetPreviewTarget(QPaintDevice* target) {
  previewDevice_.reset();
  if (g_active == this) dwg_objs_flush(dwg_objs_preview);
  if (target) previewDevice_ = std::make_unique<platform::PainterDevice>(target);
}

DrawingSurface* ActiveSurface() { return g_active; }

void SetActiveSurface(DrawingSurface* surface) {
  ReleaseObjects();
  g_active = surface;
  if (surface) surface_layout_changed(*surface);
}

void surface_layout_changed(DrawingSurface& surface) {
  if (g_active != &surface) return;
  DrawRects& d = draw_rects;
  d.rect[0] = surface.client;
  d.rect[1] = surface.client;
  for (int i = 4; i < 8; ++i) d.rect[i] = surface.client;
}

namespace {

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void BlastRect(DrawingSurface* s, DevRect r) {
  s->vector_count = 0;
  if (s->quiet > 0) return;
  if (s->long_drawing > 0) s->last_copy_ns = NowNs();
  if (!CutToSurface(*s, r)) return;
  // The copy and the cross-hair drawn again after it are no preview, even
  // when a preview routine asks for the copy.
  const int32_t marking = s->preview_marking;
  s->preview_marking = 0;
  if (s->preview_marks_set) {
    const DevRect& m = s->preview_marks;
    if (r.left <= m.left && r.top <= m.top && r.right >= m.right && r.bottom >= m.bottom) s->preview_marks_set = false;
  }
  // The tiles the copy covers whole are the same on both images now (a
  // tile's part outside the image counts as covered).
  if (s->touched_count > 0) {
    const int32_t t = DrawingSurface::kTouchTile;
    const int32_t tx0 = (r.left + t - 1) / t;
    const int32_t ty0 = (r.top + t - 1) / t;
    const int32_t tx1 = r.right >= s->Width() ? s->tiles_x : r.right / t;  // exclusive
    const int32_t ty1 = r.bottom >= s->Height() ? s->tiles_y : r.bottom / t;
    for (int32_t ty = ty0; ty < ty1; ++ty) {
      uint8_t* row = s->touched_tiles.data() + static_cast<size_t>(ty) * static_cast<size_t>(s->tiles_x);
      for (int32_t tx = tx0; tx < tx1; ++tx) {
        s->touched_count -= row[tx];
        row[tx] = 0;
      }
    }
  }
  // Ending the back buffer's painter here would set it up again for the
  // next batch, every "Max Vectors" vectors of a redraw.
  const QImage& back = s->BackPixels();
  s->WindowDevice().CopyImage(back, r.left, r.top, r.right - r.left, r.bottom - r.top, r.left, r.top);
  if (SurfaceOwner* owner = s->Owner()) {
    // The cross-hair lives on the window image, which the copy just wiped
    // inside r: drawn again there alone, it stays whole and in step with its
    // shown flag, so the next XOR takes it off instead of leaving a copy.
    const DevRect whole = s->client;
    const bool part = r.left != whole.left || r.top != whole.top || r.right != whole.right || r.bottom != whole.bottom;
    if (part) s->WindowDevice().SetClip(r.left, r.top, r.right - 1, r.bottom - 1);
    owner->RedrawCrossHair();
    window_overlay_redraw();
    if (part) s->WindowDevice().NoClip();
    owner->Repaint(r);
  } else {
    window_overlay_redraw();
  }
  s->preview_marking = marking;
}

}  // namespace

void MyBitBlast(const DevRect* part) {
  DrawingSurface* s = g_active;
  if (!s) return;
  BlastRect(s, part ? *part : (s->blast_rect_set ? s->blast_rect : s->client));
}

void BlastAll() {
  DrawingSurface* s = ActiveSurface();
  if (!s) return;
  const DevRect whole{0, 0, s->Width(), s->Height()};
  MyBitBlast(&whole);
}

void blast_touched() {
  DrawingSurface* s = g_active;
  if (!s) return;
  s->vector_count = 0;
  if (s->touched_count == 0) return;
  DevRect limit = s->blast_rect_set ? s->blast_rect : s->client;
  if (!CutToSurface(*s, limit)) return;
  const int32_t t = DrawingSurface::kTouchTile;
  // Most of the view touched: one copy costs less than many.
  if (static_cast<size_t>(s->touched_count) * 4 >= s->touched_tiles.size() * 3) {
    BlastRect(s, limit);
    return;
  }
  // Each row of tiles copied in runs of touched tiles, gathered first:
  // BlastRect forgets the tiles it covers.
  std::vector<DevRect> runs;
  for (int32_t ty = 0; ty < s->tiles_y; ++ty) {
    const uint8_t* row = s->touched_tiles.data() + static_cast<size_t>(ty) * static_cast<size_t>(s->tiles_x);
    for (int32_t tx = 0; tx < s->tiles_x;) {
      if (!row[tx]) {
        ++tx;
        continue;
      }
      const int32_t from = tx;
      while (tx < s->tiles_x && row[tx]) ++tx;
      DevRect r{std::max(from * t, limit.left), std::max(ty * t, limit.top), std::min(tx * t, limit.right),
                std::min((ty + 1) * t, limit.bottom)};
      if (r.left < r.right && r.top < r.bottom) runs.push_back(r);
    }
  }
  for (const DevRect& r : runs) BlastRect(s, r);
}

namespace {
thread_local std::atomic<bool>* t_copiesWanted = nullptr;
}  // namespace

void set_copies_wanted_on_thread(std::atomic<bool>* wanted) { t_copiesWanted = wanted; }

void vectors_drawn(DrawingSurface& s, int32_t n, int32_t limit) {
  s.vector_count += n;
  if (s.vector_count <= limit) return;
  if (s.quiet > 0) {
    s.vector_count = 0;
    return;
  }
  if (s.long_drawing > 0 && NowNs() - s.last_copy_ns < int64_t{kLongDrawingCopyMs} * 1000000) {
    s.vector_count = 0;
    return;
  }
  if (g_active != &s) return;
  // The counter stays past the limit: the copy resets it when it is made.
  if (t_copiesWanted) {
    t_copiesWanted->store(true, std::memory_order_relaxed);
    return;
  }
  blast_touched();
}

LongDrawing::LongDrawing() : s_(g_active) {
  if (!s_) return;
  // The first copy comes a while after the drawing began, as the later ones.
  if (s_->long_drawing++ == 0) s_->last_copy_ns = NowNs();
}

LongDrawing::~LongDrawing() {
  if (s_) --s_->long_drawing;
}

void dwg_restore_image() {
  DrawingSurface* s = g_active;
  if (!s) return;
  const DevRect whole{0, 0, s->Width(), s->Height()};
  MyBitBlast(&whole);
}

void dwg_restore_marks() {
  DrawingSurface* s = g_active;
  if (!s) return;
  if (s->preview_marks_set) {
    // Grown by two pixels: rounding of wide and anti-aliased pens.
    const DevRect m = s->preview_marks;
    const DevRect r{m.left - 2, m.top - 2, m.right + 2, m.bottom + 2};
    s->preview_marks_set = false;
    MyBitBlast(&r);
  }
  // What a command drew on the back buffer meanwhile (a freehand stroke)
  // shows now too, as the copy of the whole image showed it.
  blast_touched();
}

void draw25(bool dragRunning) {
  // The copy back draws the cross-hair again itself.
  (void)dragRunning;
  dwg_restore_image();
}

void FillViewRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  DrawingSurface* s = g_active;
  if (!s) return;
  DevRect r{left, top, right, bottom};
  if (!CutToSurface(*s, r)) return;
  const uint32_t bg = s->Background();
  s->BackDevice().FillRect(r.left, r.top, r.right - 1, r.bottom - 1, bg);
  s->WindowDevice().FillRect(r.left, r.top, r.right - 1, r.bottom - 1, bg);
  if (s->Owner()) s->Owner()->Repaint(r);
}

void SetBlastRect(DrawingSurface& surface, const DevRect& corners) {
  surface.blast_rect = corners;
  surface.blast_rect_set = true;
}

uint32_t window_background() {
  if (g_active) return g_active->Background();
  const int32_t c = SessionBackgroundColor();
  return c >= 0 ? static_cast<uint32_t>(c) & 0xffffff : 0xffffff;
}

}  // namespace krvn
