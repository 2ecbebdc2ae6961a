#include "display/drawing_surface.h"

#include <algorithm>

#include "core/drawing_state.h"
#include "display/line_output.h"
#include "core/global_state.h"
#include "display/display_list.h"
#include "display/entity_visibility.h"
#include "display/pen_styles.h"

namespace krvn {

namespace {

DrawingSurface* g_active = nullptr;

const GlobalResetRegistration kReset([] { g_active = nullptr; });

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

void ReleaseObjects() {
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
  if (g_active == this) SetActiveSurface(nullptr);
  display_list.reset();
}

void DrawingSurface::MakeImages() {
  windowDevice_.reset();
  backDevice_.reset();
  window_ = platform::MakeDeviceImage(width_, height_, background_);
  back_ = platform::MakeDeviceImage(width_, height_, background_);
  windowDevice_ = std::make_unique<platform::PainterDevice>(&window_);
  backDevice_ = std::make_unique<platform::PainterDevice>(&back_);
  client = DevRect{0, 0, width_, height_};
  vector_count = 0;
}

void DrawingSurface::Resize(int32_t width, int32_t height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  if (g_active == this) ReleaseObjects();
  MakeImages();
  if (g_active == this) surface_layout_changed(*this);
}

const QImage& DrawingSurface::WindowImage() {
  windowDevice_->Flush();
  return window_;
}

const QImage& DrawingSurface::BackBuffer() {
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

void MyBitBlast(const DevRect* part) {
  DrawingSurface* s = g_active;
  if (!s) return;
  DevRect r = part ? *part : (s->blast_rect_set ? s->blast_rect : s->client);
  s->vector_count = 0;
  if (!CutToSurface(*s, r)) return;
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
}

void dwg_restore_image() {
  DrawingSurface* s = g_active;
  if (!s) return;
  const DevRect whole{0, 0, s->Width(), s->Height()};
  MyBitBlast(&whole);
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
