// What the drawing code draws on for one drawing window: the window image
// (what the widget shows), the back buffer (the clean drawing, never a
// preview) and the preview device, each with its device of the platform
// layer; the window's client rectangle and split strip; the flags the line
// output obeys; and the counter of vectors drawn into the back buffer since
// it was last copied to the window image.
//
// The drawing window owns one surface and makes it the active one when it
// is activated; the drawing code draws on the active surface only. A
// surface needs no widget: headless, nobody is told to repaint.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <QtGui/QImage>

#include "display/view_window.h"
#include "platform/draw_device.h"

namespace krvn {

// display list
class KVDispList;
// end display list

// The window that shows a surface.
class SurfaceOwner {
 public:
  virtual ~SurfaceOwner() = default;
  // The window image changed inside the device rectangle.
  virtual void Repaint(const DevRect& /*part*/) {}
  // The window image changed outside any copy: the screen catches up once
  // the running event is done.
  virtual void ShowLater() {}
  // The cross-hair of a running drag is to be drawn again.
  virtual void RedrawCrossHair() {}
  // display list
  // The display list was cleared: the view must be drawn again.
  virtual void ViewInvalid() {}
  // end display list
};

// Draws the batch the drawing sink holds open between listed entities.
void dd_release_held();

class DrawingSurface {
 public:
  DrawingSurface(int32_t width, int32_t height, uint32_t background, SurfaceOwner* owner = nullptr);
  ~DrawingSurface();
  DrawingSurface(const DrawingSurface&) = delete;
  DrawingSurface& operator=(const DrawingSurface&) = delete;

  // New images of the size, cleared to the background; the client
  // rectangle and rectangle 1 follow when the surface is the active one.
  void Resize(int32_t width, int32_t height);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  uint32_t Background() const { return background_; }
  void SetBackground(uint32_t rgb) { background_ = rgb; }

  // The images are complete only after the devices painting on them are
  // flushed, which these do.
  const QImage& WindowImage();
  const QImage& BackBuffer();

  // The back buffer's pixels with its painter left open: for the copy to
  // the window, which reads between the painter's calls (each of them is
  // complete when it returns) and so needs no flush.
  QImage& BackPixels() {
    if (batch_held) dd_release_held();
    return back_;
  }
  // Every call on it adds the pixels it may change to the preview marks
  // while a PreviewMarking is alive.
  platform::DrawDevice& WindowDevice();
  // Every call on it adds the pixels it may change to the touched area.
  platform::DrawDevice& BackDevice();
  // Null while no preview is shown.
  platform::DrawDevice* PreviewDevice() { return previewDevice_.get(); }
  // Previews draw on target from now on (null ends them); not owned.
  void SetPreviewTarget(QPaintDevice* target);

  SurfaceOwner* Owner() const { return owner_; }

  DevRect client{0, 0, 0, 0};
  bool split = false;
  int32_t split_width = 0;

  bool has_back_buffer = true;
  bool mirror = false;           // drawing goes onto the window image too
  bool preview_drawing = false;  // a preview is being drawn
  bool drag_pan = false;         // the view is being dragged with the mouse
  bool fill_pick_off = false;    // fill pick is off during the edge search

  // From here on what drawing writes as it goes, on a cache line apart
  // from the settings above: a walk's second thread draws its lines while
  // the first reads those settings for every line it hands over, and a
  // line both wrote and read went back and forth between the two.
  //
  // The drawing sink holds entities' vectors for this window that are not
  // drawn yet (cached_drawing.h): whatever uses the images first has them
  // drawn, so nothing can come before them or miss them.
  alignas(64) bool batch_held = false;
  int32_t vector_count = 0;
  // While a whole view is drawn (LongDrawing), the back buffer reaches the
  // window past "Max Vectors" vectors only when the last copy is a while
  // ago: a copy of the whole view after every few thousand vectors of a
  // drawing of millions costs more than the drawing itself, and the user
  // sees the picture grow as well at a few copies a second.
  int32_t long_drawing = 0;
  int64_t last_copy_ns = 0;
  // While a list is made out of sight (the idle listing, display/redraw.h),
  // nothing drawn reaches the window: its pixels are put back after.
  int32_t quiet = 0;

  // The back buffer's pixels that may differ from the window image since
  // they were last copied, kept as tiles of kTouchTile pixels square: a
  // drawing spread over the view touches few pixels of most tiles, and
  // one rectangle round all of them would be the whole view. Corners in
  // device units, y up, inclusive. Whoever writes into BackPixels()
  // itself adds what it wrote.
  static constexpr int32_t kTouchTile = 32;
  void Touch(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  int32_t touched_count = 0;  // tiles touched
  int32_t tiles_x = 0;
  int32_t tiles_y = 0;
  std::vector<uint8_t> touched_tiles;  // row by row from device y 0

  // The window-image pixels drawn by previews since they were last erased
  // (device units, y up, right and bottom exclusive): erasing a preview
  // copies back this much alone, so that graphics drawn on the window
  // image outside any preview (a macro's text buttons) stay until the
  // display area is really restored.
  void MarkPreview(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  int32_t preview_marking = 0;  // PreviewMarking scopes alive
  bool preview_marks_set = false;
  DevRect preview_marks{0, 0, 0, 0};

  // The part MyBitBlast copies; the whole window when not set.
  bool blast_rect_set = false;
  DevRect blast_rect{0, 0, 0, 0};

  // ---- What the command input keeps per drawing window ----
  // 2 once the window is ready for input; the drawing window lowers it
  // while it opens. A surface without a window is ready at once.
  int32_t ready_state = 2;
  // The request the next event fills; null while nothing waits.
  void* pending_request = nullptr;
  // The drawing rectangle selected before each delivery (1, 2 or 3).
  int32_t rect_selector = 1;
  // The last mouse position in drawing units; (-1, -1) while there is none.
  point last_mouse{-1.0, -1.0, 0.0};
  // The Ctrl anchor of typed coordinates, in its two copies.
  point ctrl_anchor{0.0, 0.0, 0.0};
  point ctrl_anchor2{0.0, 0.0, 0.0};
  uint8_t input_happened = 0;  // an event reached the drawing since last cleared
  uint8_t point_entered = 0;   // a pick ended with a point
  bool view_lock = false;      // armed requests keep the current view window
  // ---- end of the command input's part ----
  // display list
  // The window's display list, made and freed with the surface.
  std::unique_ptr<KVDispList> display_list;
  // end display list

 private:
  void MakeImages();

  int32_t width_;
  int32_t height_;
  uint32_t background_;
  SurfaceOwner* owner_;
  QImage window_;
  QImage back_;
  std::unique_ptr<platform::PainterDevice> windowDevice_;
  std::unique_ptr<platform::DrawDevice> windowTracked_;  // windowDevice_ reporting to MarkPreview
  std::unique_ptr<platform::PainterDevice> backDevice_;
  std::unique_ptr<platform::DrawDevice> backTracked_;  // backDevice_ reporting to Touch
  std::unique_ptr<platform::PainterDevice> previewDevice_;
};

// While alive, what is drawn on the active surface's window image counts
// as preview, which dwg_restore_marks erases.
class PreviewMarking {
 public:
  PreviewMarking();
  ~PreviewMarking();
  PreviewMarking(const PreviewMarking&) = delete;
  PreviewMarking& operator=(const PreviewMarking&) = delete;

 private:
  DrawingSurface* s_;
};

// The active surface (null when no drawing window is active). Activating a
// surface releases the pens and brushes selected on the previous one and
// takes over its client rectangle as the drawing rectangles.
DrawingSurface* ActiveSurface();
void SetActiveSurface(DrawingSurface* surface);
// The surface is going: the idle listing made for it (display/redraw.h) is
// dropped.
void dwg_idle_listing_gone(const DrawingSurface* s);

// The window's client rectangle changed: rectangle 1 becomes a copy of it.
void surface_layout_changed(DrawingSurface& surface);

// Copies the back buffer (or the part given, else the blast rectangle) to
// the window image, resets the vector counter and asks the owner to
// repaint.
void MyBitBlast(const DevRect* part = nullptr);
// Copies the whole back buffer to the window image and the screen at once.
void BlastAll();
// The copy every "Max Vectors" vectors of a drawing: like MyBitBlast, but
// only the part of the back buffer touched since the last copy.
void blast_touched();
// The drawing's vector counter has grown by n: copies the touched part to
// the window once it passes limit ("Max Vectors"), inside a LongDrawing
// only when the last copy is kLongDrawingCopyMs ago (the counter then
// starts again, so that the clock is read once every limit vectors).
void vectors_drawn(DrawingSurface& s, int32_t n, int32_t limit);
// On a thread that draws into the back buffer for the window's thread
// (DLListAside), the copy vectors_drawn would make is only wanted: it sets
// *wanted, and the window's thread makes the copy once that thread is done.
// Null (the default) makes the copies here.
void set_copies_wanted_on_thread(std::atomic<bool>* wanted);
inline constexpr int32_t kLongDrawingCopyMs = 200;
// While alive, the active surface is drawn whole (a redraw, a replay of
// its list): vectors_drawn spaces its copies in time.
class LongDrawing {
 public:
  LongDrawing();
  ~LongDrawing();
  LongDrawing(const LongDrawing&) = delete;
  LongDrawing& operator=(const LongDrawing&) = delete;

 private:
  DrawingSurface* s_;
};
// Copies the whole back buffer to the window image, erasing previews and
// everything else drawn on the window image alone.
void dwg_restore_image();
// Erases the previews alone: copies back the part of the window image
// they drew on since they were last erased, the cross-hair kept.
void dwg_restore_marks();
// The erase step of restore-mode drags: dwg_restore_image, then the
// cross-hair when a drag runs.
void draw25(bool dragRunning);
// Paints left..right-1 by top..bottom-1 with the background colour on the
// back buffer and the window image.
void FillViewRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void SetBlastRect(DrawingSurface& surface, const DevRect& corners);

// The background colour of drawing windows (0x00BBGGRR).
uint32_t window_background();

}  // namespace krvn
