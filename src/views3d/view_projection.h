// The projection half of a view record: plan, parallel, oblique and
// perspective set-ups, and the window (left and bottom edge, view scale) for
// an entry of the drawing's scale list. Nothing here draws or installs a
// view: callers make the record current with view_setcurr afterwards.
//
// The record's four matrices are used by position: viewMat is the viewing
// matrix, clipMat the perspective matrix (picture plane, divide and
// placement; the identity except in perspective), curMat the matrix in force
// and invMat its inverse. Every set-up starts from view_reset, which turns
// the clip cube off, so the viewing matrix is the one in force and the
// perspective matrix rides in the second slot, which view_apply installs as
// the current clip matrix.
//
// The centre of a view lands where view_apply reads it: the rotation centre
// of a plan, parallel or oblique view in eyePnt (the viewing point), the
// point a perspective looks at in targetPnt with its eye in eyePnt.
//
// A view scale is in pixels per drawing unit; W and H are the active drawing
// window's drawing area in pixels.
#pragma once

#include <cstdint>

#include "core/point.h"
#include "database/views.h"

namespace krvn {

// ---- the scale list ------------------------------------------------------------------------

// The view scale of an entry: entry 0, or one the list does not have in
// use or holds no usable scale for, gives the current view scale. Never 0:
// with no usable current scale either it is 1.
double view_entryscale(int32_t index);
// Whether the entry is one of the list's in use (ScaleEntriesInUse, which
// bounds a damaged drawing's count), with a usable scale.
bool view_entryvalid(int32_t index);
// The drawing area in pixels.
double view_areawidth();
double view_areaheight();

// ---- the window ----------------------------------------------------------------------------

void view_calcwin(point centre, int32_t index, double& xmin, double& scale, double& ymin);
void view_wincorners(point centre, int32_t index, point& low, point& high);
double view_azimuth(point from, point to);
// The list scale that shows the rectangle between the corners, and the
// window around its middle; false (nothing written) for a rectangle
// narrower or lower than 1e-6 or an empty list.
bool view_fitscale(point p, point q, int32_t& index, double& xmin, double& scale, double& ymin);

// ---- the set-ups -------------------------------------------------------------------------

void view_reset(ViewRecord& v, int32_t mode);
void view_calcorth(ViewRecord& v, point& centre, int32_t index);
void view_calcpara(ViewRecord& v, point& centre, double rotation, double tilt, int32_t index);
void view_calcoblq(ViewRecord& v, point& centre, double a, double b, double k, int32_t kind, int32_t index);
// Returns at once, the record untouched, when eye and centre meet in plan.
// The centre comes back moved onto the picture plane.
void view_calcpers(ViewRecord& v, point& eye, point& centre, double coneAngle, point& winCentre, int32_t index);
void view_calcpers2(ViewRecord& v, point target, point eye, bool extraRotation, int32_t index, point winCentre,
                    double tiltOffset, double zRotation);

// Registers the exported set-ups.
void RegisterViewProjectionExports();

}  // namespace krvn
