// Finding the entity under the cursor from the display list's cached
// vectors: the nearest-entity pick and the drawing window's hover
// highlight. Both walk the listed entities, skip each by its extents, and
// hand every cached segment near the cursor to a callback that decides.
//
// The hover's highlights, its hint and the inference and dynamic-snap
// switches belong to the drawing window: it installs a HoverHighlighter.
// Until it does, the default draws each highlight in XOR through the
// pipeline, counts its outputs and keeps no hint.
#pragma once

#include <cstdint>
#include <string>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "display/display_list.h"
#include "display/pipeline.h"

namespace krvn {

// The request that travels through a walk; zero-filled before use.
struct DLPickReq {
  point cursor;  // the point, in view coordinates
  double aperture;
  lgl_addr fill_hit;
  lgl_addr best;
  uint8_t hit;
  uint8_t want_fill;
  ModeRecord mode;
  double best_dist;
  double half_pixel;
  PipeCtx context;
  int32_t drawn;
  uint8_t xref_check;
};

// type 1 at the start, 2 for each segment a-b of the (top-level) entity d,
// 3 at the end; nonzero from type 2 ends the walk.
using DLWalkFn = int32_t (*)(int32_t type, const DLEntity* d, const point& a, const point& b, DLPickReq& req);

void dl_walk(KVDispList& l, DLWalkFn callback, DLPickReq& req);

// True with the nearest acceptable entity within the aperture, else true
// with the first acceptable entity whose fill holds the point, else false
// with nil.
bool dl_pick_near(KVDispList& l, const ModeRecord& mode, point p, double aperture, lgl_addr& addr);

// True when an entity was highlighted; drawn counts the highlight outputs.
bool dl_hover(KVDispList& l, const ModeRecord& mode, point p, double aperture, int32_t& drawn, const PipeCtx& c,
              bool xrefCheck);

// The highlight families of the hover.
enum class HoverFamily { Entity, Object, Polyline, Symbol, XRef, Clip };

class HoverHighlighter {
 public:
  virtual ~HoverHighlighter() = default;

  // Draws the highlight of an entity (its record and its cached vectors)
  // and adds its outputs to drawn.
  virtual void Highlight(HoverFamily family, const EntRecord& e, const DLEntity& cached, PipeCtx& c,
                         DLPickReq& req, int32_t& drawn);
  // One segment of a fill outline at height z.
  virtual void Segment(point a, point b, double z, int32_t& drawn, double aperture, PipeCtx& c);
  // A 3D entity in a plan view: its hint text (attribute lines) and its
  // highlight through the hint's callbacks.
  virtual void Hint(const std::string& text, const EntRecord& e, const DLEntity& cached, PipeCtx& c,
                    DLPickReq& req, int32_t& drawn);
  virtual void HideHint() {}

  // The switches of the drawing window that let Shift pass over an
  // instance.
  virtual bool InferenceOn() { return false; }
  // Dynamic snap or its hints.
  virtual bool DynamicSnapOn() { return false; }
  virtual bool DynamicSnapIntoRefs() { return false; }
  virtual bool ShiftHeld() { return false; }
  // The instance carries a clip boundary.
  virtual bool InstanceClipped(const EntRecord& /*e*/) { return false; }
};

HoverHighlighter& Hover();
// Not owned; nullptr puts the default back. Returns the one replaced.
HoverHighlighter* SetHoverHighlighter(HoverHighlighter* h);

}  // namespace krvn
