#include "database/view_relink.h"

#include "database/views.h"

namespace krvn {

namespace {

// Rewrites one neighbour's link; the neighbour was read just before.
bool SetNext(lgl_addr at, lgl_addr next) {
  ViewRecord n;
  if (!view_get(n, at)) return false;
  n.next = next;
  return view_update(n, false);
}

bool SetPrev(lgl_addr at, lgl_addr prev) {
  ViewRecord n;
  if (!view_get(n, at)) return false;
  n.prev = prev;
  return view_update(n, false);
}

}  // namespace

bool view_relink(lgl_addr view, lgl_addr before, lgl_addr& first, lgl_addr& last) {
  if (eq_lgl_addr(view, before)) return false;
  ViewRecord v, b;
  if (!view_get(v, view) || !view_get(b, before)) return false;
  // Every neighbour must be readable before anything is written.
  ViewRecord probe;
  if (!isnil(v.prev) && !view_get(probe, v.prev)) return false;
  if (!isnil(v.next) && !view_get(probe, v.next)) return false;
  if (eq_lgl_addr(b.prev, view)) return true;  // already in place

  // Unlink.
  if (isnil(v.prev))
    first = v.next;
  else
    SetNext(v.prev, v.next);
  if (isnil(v.next))
    last = v.prev;
  else
    SetPrev(v.next, v.prev);

  // The target's link before may have been the moved view's neighbour.
  if (!view_get(b, before)) return false;
  v.prev = b.prev;
  v.next = before;
  if (isnil(b.prev))
    first = view;
  else
    SetNext(b.prev, view);
  b.prev = view;
  view_update(b, false);
  return view_update(v, true);
}

}  // namespace krvn
