// How the drawing code reaches the active window's display list, which
// records the vectors of each entity in window coordinates and replays
// them. Every call of the pipeline and the line output into the list goes
// through this one interface; until the display list is installed, the
// do-nothing one answers that no list is active and stores nothing, so that
// every segment is drawn at once.
#pragma once

#include <cstdint>

#include "core/point.h"

namespace krvn {

struct ViewTransform;

class DisplayListPort {
 public:
  virtual ~DisplayListPort() = default;

  // The active window has a list and it is not suspended.
  virtual bool Active() { return false; }
  // An entity is being recorded into it.
  virtual bool Recording() { return false; }
  // dl_add_line: offers a segment in view coordinates; true when the list
  // stored it (it draws it when the entity ends).
  virtual bool AddLine(int32_t /*colour*/, int32_t /*width*/, int32_t /*mode*/, double /*x1*/, double /*y1*/,
                       double /*x2*/, double /*y2*/) {
    return false;
  }
  // Offers a marker; true when the list stored it.
  virtual bool AddMarker(point /*at*/, int32_t /*kind*/, int32_t /*mode*/, int32_t /*colour*/) { return false; }
  // dl_view_store: the view transform and the active rectangle number
  // changed.
  virtual void ViewStore(const ViewTransform& /*xform*/, int32_t /*rect*/) {}
};

DisplayListPort& DisplayList();
// Installs the list's implementation (not owned); nullptr puts the
// do-nothing one back. Returns the one replaced.
DisplayListPort* SetDisplayListPort(DisplayListPort* port);

}  // namespace krvn
