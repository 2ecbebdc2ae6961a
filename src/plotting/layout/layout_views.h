// Layout views on a sheet: saved views marked as layouts of a numbered
// sheet (kind byte 1, the sheet in the sheet byte), each showing the
// drawing at its own place, plot scale, rotation, layers and clip cube.
// The routines here build the sheet display from them, draw one into its
// frame, switch a layer inside one, and place the drawing or a layout view
// at a picked point; a layout view keeps its placement in attributes.
#pragma once

#include <cstdint>
#include <string>

#include "core/point.h"
#include "database/layers.h"
#include "database/views.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"

namespace krvn {

struct PlotLayoutState;
struct Sub346Request;

inline constexpr const char* kAtrPlotAngle = "KV-PLOT_ANG";
inline constexpr const char* kAtrPlotCentre = "KV-PLOT_CENT";
inline constexpr const char* kAtrPlotWidth = "KV-PLOT_RHT";
inline constexpr const char* kAtrPlotHeight = "KV-PLOT_TOP";
inline constexpr const char* kAtrPlotInsertion = "KV-PLOT_INS";
inline constexpr const char* kAtrPlotUseX = "KV-PLOTUSEX";
inline constexpr const char* kXrefKeyInsertion = "*TEMP4INSPT*";
inline constexpr const char* kXrefKeyModelSpace = "**TEMP4MSP**";
inline constexpr int32_t kMsgViewStoredBefore = -587;
inline constexpr int32_t kMsgViewStoredAfter = -588;
inline constexpr uint8_t kLayoutViewKind = 1;

// A layout view of that sheet (the sheet byte compared as a 16-bit value).
bool IsLayoutViewOf(const ViewRecord& v, int32_t sheet);

// Placement attributes of a view. A value of the wrong type or not finite
// is treated as absent.
bool view_real_attr(const ViewRecord& v, const char* name, double& value);
bool view_point_attr(const ViewRecord& v, const char* name, point& value);
void view_put_real_attr(ViewRecord& v, const char* name, double value);
void view_put_point_attr(ViewRecord& v, const char* name, const point& value);
void view_delete_attrs(ViewRecord& v, const char* name);

// "KV-PLOT_ANG" (else 0) and "KV-PLOT_CENT" (else the origin); true when
// the angle is there.
bool view_plotrot_get(const ViewRecord& v, double& angle, point& centre);

// The sheet's pipeline context: drawing onto the window with the layout's
// model matrix turned by the plot rotation when plotMatrix is set.
struct LayoutDrawContext {
  PipeCtx c;
  mat4 model;
  bool plotMatrix = false;
  bool defer = true;
};
void layout_ctx_prepare(LayoutDrawContext& ctx, bool clipCube);
// Draws the entities of one layer; knock-out fills are held back in set 13
// while the context defers. True when the user broke off.
bool lyr_draw_deferred(LayoutDrawContext& ctx, const LyrRecord& layer, int32_t mode);
// The current layer, the other layers that are on, then the held-back set;
// true on a break.
bool layout_draw_layers(LayoutDrawContext& ctx, int32_t mode);

void layout_view_frame(const ViewRecord& v, bool add);
bool layout_view_draw(const ViewRecord& v, double& halfWidth, double& halfHeight, point& centre, double percent,
                      bool useX, double windowHeight, double windowWidth, int32_t mode);
void layout_view_layer_toggle(ViewRecord& v, lgl_addr layer, double percent, bool useX, double windowHeight,
                              double windowWidth);

// The request of the state is the record of menuSub346.
void layout_setup(PlotLayoutState& s, Sub346Request& q);
void layout_place(const point& p, PlotLayoutState& s, Sub346Request& q);
// The sheet at the scale index fills the window, centred on the origin.
void layout_sheet_view(PlotLayoutState& s, int32_t scaleIndex);

// The saved current view of a bracket put back: view, layers, clip cube.
void layout_restore_view(const ViewRecord& v);

}  // namespace krvn
