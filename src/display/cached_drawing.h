// Drawing what the display list cached: the drawing sink, which clips
// view-coordinate segments to a box, maps them to device units and batches
// them into polylines and dots handed to the back buffer a batch at a time;
// the walk that draws one cached entity in its fixed order with its box
// substitutes; cached fills; and the segment joiner, which draws an entity's
// pending segments directly (transient entities, windows without a back
// buffer, printing).
//
// The sink and the joiner are single global objects: drawing passes never
// overlap, and every pass ends with dd_flush.
#pragma once

#include <cstdint>
#include <vector>

#include "core/point.h"
#include "display/display_list.h"
#include "display/pipeline.h"
#include "display/span_lines.h"
#include "platform/draw_device.h"

namespace krvn {

class Tgpc_polygon;

// ---- settings --------------------------------------------------------------------

struct CachedDrawingSettings {
  // Display List "UseSetPixel": the last pixel of a thin run is set by
  // itself rather than reached by lengthening the run.
  bool use_set_pixel = true;
  // Printer "Optimized Draw": the joiner sends one polyline to the printer.
  bool optimized_draw = true;
  // Thin solid lines go straight into the back buffer's pixels rather than
  // through the painter (the same pixels, see span_lines.h).
  bool direct_spans = true;
  // A thin solid line whose ends fall in one pixel is that pixel, set
  // straight into the back buffer (see dl_ent_draw).
  bool dot_lines = true;
  // A replay draws its listed plain lines in a loop of its own
  // (dl_replay_pass), the same pixels as dl_ent_draw draws them; off, each
  // entity goes through dl_ent_draw (what a benchmark compares with).
  bool replay_lines = true;
};
// Read on first use after start-up (or the global reset).
CachedDrawingSettings& cached_drawing_settings();

// Display "Max Vectors" and "Max Entities"; values below 1 count as their
// defaults (15000 and 1000).
int32_t max_vectors();
int32_t max_entities();

// ---- the print job ---------------------------------------------------------------------

// What a printing context draws on: printing, plotting and PDF output
// provide it while a job runs.
class PrintJobPort {
 public:
  virtual ~PrintJobPort() = default;
  virtual platform::DrawDevice* Device() = 0;
  // The printed area in view coordinates.
  virtual void Area(point& min, point& max) = 0;
  // The plan transform from view coordinates to printer units.
  virtual mat4 PlotMatrix() = 0;
  // The pen-width factor.
  virtual double PenWidthFactor() = 0;
  virtual int32_t Resolution() = 0;  // dots per inch
  // Selects the printer pen for a colour number through the pen table.
  virtual void PenSetup(int32_t colour, int32_t width, const PenStyle* rec, int32_t patternLen) = 0;
  // One segment, started at the end nearer the current position.
  virtual void Segment(platform::DevPoint a, platform::DevPoint b) = 0;
};
// Null while no job runs.
PrintJobPort* PrintJob();
PrintJobPort* SetPrintJob(PrintJobPort* job);
// The printer's dots per inch; 100 without a job.
double PrintResolution();

// ---- the sink -----------------------------------------------------------------------------

inline constexpr int32_t kDDMaxPoints = 100;
inline constexpr int32_t kDDMaxRuns = 50;
inline constexpr int32_t kDDMaxDots = 100;

struct TDrawData {
  KVDispList* list = nullptr;
  point clip_min{0, 0, 0};
  point clip_max{0, 0, 0};
  platform::DevPoint dots[kDDMaxDots] = {};
  platform::DevPoint pts[kDDMaxPoints] = {};
  int32_t run_ends[kDDMaxRuns] = {};
  void (*flush)(TDrawData& sink) = nullptr;
  int32_t poll_count = 0;
  int32_t dot_count = 0;
  int32_t run_len = 0;
  int32_t pt_count = 0;
  int32_t run_count = 0;
  int32_t rop = 13;
  int32_t break_code = 0;
  uint8_t pen_hint = 0;
  uint8_t poll_on = 0;
  platform::DevPoint (*xform)(const TDrawData& sink, double x, double y) = nullptr;
  // The mapping xform applies on screen.
  ViewTransform view{1, 1, 0, 0};
  // The entity pen last selected while pen_hint is 1: its colour number,
  // drawing mode, width and pattern length (plain pens only).
  int32_t hint_colour = 0;
  int32_t hint_mode = 0;
  int32_t hint_width = 0;
  int32_t hint_pattern = 0;
  // Small entities are drawn as boxes in this pass (a drag-pan with
  // "UseBoxOnScroll").
  uint8_t boxing = 0;
  // A walk lists entity after entity, most of them a line or two in the
  // pen of the one before: drawing each on its own cost the walk more than
  // its points did. While a scan allows it (hold_allowed), the batch of a
  // listed entity stays open for the next one (held) and is drawn when it
  // is full, when the pen changes, or when anything else uses the sink or
  // the window's images (DrawingSurface::batch_held), in the same order.
  uint8_t hold_allowed = 0;
  uint8_t held = 0;
  DrawingSurface* held_on = nullptr;
  // Listed lines within one pixel whose pixel went into the back buffer at
  // once (dl_ent_draw): the batch counts their points and runs as if they
  // were in it, so that it is drawn when it would have been. dot_state:
  // 0 not known yet for this batch's pen, 1 the pixels can be written
  // (dot_writer ready), 2 they cannot.
  int32_t phantom_pts = 0;
  int32_t phantom_runs = 0;
  uint8_t dot_state = 0;
  SpanWriter dot_writer;
  DrawingSurface* dot_surface = nullptr;  // whose back buffer dot_writer writes
  // Display "Max Entities", read when the pass begins.
  int32_t poll_limit = 1000;
};
extern TDrawData draw_data;

void dd_begin(TDrawData& sink, KVDispList* list);
// Clip box and transform from a context, or from the view when null.
void dd_setup(TDrawData& sink, const PipeCtx* c);
void dd_line(TDrawData& sink, double x1, double y1, double x2, double y2);
// A ready polyline of device points; longer ones than a batch holds are
// sent in pieces that share their joints.
void dd_polyline(TDrawData& sink, int32_t n, const platform::DevPoint* pts);
void dd_flush(TDrawData& sink);
// Keeps the batch of a listed entity open for the next one (see held);
// false when it was drawn instead.
bool dd_hold(TDrawData& sink);
// When the entity about to be listed can join the held batch (the same
// list, drawn the same way), the batch is its own from now on, no longer
// held; false when it cannot, the batch left as it was.
bool dd_take_held(TDrawData& sink, const KVDispList* list);
// Allows holding or not (a scan's lifetime); returns what was allowed. A
// held batch is drawn when holding ends.
bool dd_hold_allow(TDrawData& sink, bool on);
bool dd_poll(TDrawData& sink);
bool dd_pen(TDrawData& sink, uint32_t rgb, int32_t width, int32_t penIndex, int32_t patternLen);
// 0 disjoint, 1 overlapping, 2 inside the sink's clip box.
int32_t dd_box_test(const TDrawData& sink, Point2D min, Point2D max);

// ---- cached entities and fills --------------------------------------------------------------

void dl_ent_draw(const DLEntity& d, KVDispList& l, int32_t visibility, int32_t mode);
// A replay's pass over listed entities in order, between dd_begin and
// dd_flush: what dl_ent_draw(*d, l, dl_visibility(*d), 1) draws for each,
// construction lines left out, the sink polled after every entry; empty
// entries are counted in empty. True when the user broke off (an abort).
bool dl_replay_pass(KVDispList& l, const DLEntity* const* slots, int32_t n, int32_t& empty);
// The same over the entries an index query found.
bool dl_replay_pass(KVDispList& l, const DLSpatialHit* hits, size_t n, int32_t& empty);
// What dl_ent_draw(*records[k], l, dl_visibility(*records[k]), 1) draws for
// each record in turn, between dd_begin and dd_flush, rows[k] being the
// record's row (dl_row_of): a walk's records drawn as a replay of their
// rows draws them, the lean ones a run of one pen at a time.
void dl_draw_rows(KVDispList& l, const DLLineRow* rows, const DLEntity* const* records, size_t n);
void dl_fill_draw(const TDLRasterFillData& f, bool inside, int32_t mode, bool knockOut);

// ---- the joiner -------------------------------------------------------------------------------

inline constexpr int32_t kJoinerPoints = 200;

struct TFreeOnDoneDrawing {
  void (*flush)(TFreeOnDoneDrawing& j) = nullptr;
  uint8_t thin = 1;
  uint8_t optimized = 1;
  int32_t colour = 0;
  int32_t rop = 13;
  int32_t count = 0;
  platform::DevPoint pts[kJoinerPoints] = {};
  // Where flush draws.
  platform::DrawDevice* devices[2] = {nullptr, nullptr};
  int32_t device_count = 0;
  bool counts_vectors = false;
  // The back buffer, when its pen is one the span writer reproduces: the
  // joined lines go straight into its pixels, as the display list's do.
  platform::DrawDevice* direct_device = nullptr;
  SpanWriter writer;
};
extern TFreeOnDoneDrawing joiner;

void joiner_setup(TFreeOnDoneDrawing& j, const DLEntity& d, int32_t mode, const PenStyle* pen, const PipeCtx& c);
// A segment in view coordinates, mapped with the sink's transform.
void joiner_add(TFreeOnDoneDrawing& j, double x1, double y1, double x2, double y2);
void joiner_flush(TFreeOnDoneDrawing& j);

// Draws the pending segments of an entity through the joiner; with
// release they are emptied afterwards, otherwise they stay as they were.
void dd_draw_pending(const DLEntity& d, std::vector<DLSeg>& pending, const PenStyle* pen, const PipeCtx& c,
                     int32_t mode, bool release);

// ---- polygon sets on the device -----------------------------------------------------------------

// The drawing operation of a polygon set: clips it to the view window; in
// the fill form (device given) hands every contour to the display list's
// open fill while an entity is recorded and fills the contours on the
// device with its brush (when fill) and outlines them with its pen (when
// outline). False when nothing is left.
bool gpc_draw(Tgpc_polygon& set, platform::DrawDevice* device, bool fill, bool outline);

}  // namespace krvn
