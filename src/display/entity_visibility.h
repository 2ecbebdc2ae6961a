// Which entities a window shows by their layer's view kind ("*Show2DOnly",
// "*Show3DOnly") and display scale ("*MinScale", "*MaxScale"), and the small
// tests of the entity dispatcher. The entity tests keep per-window caches of
// their answers per layer, so that a redraw reads each layer's attributes
// once; the caches are bypassed while printing or plotting.
#pragma once

#include <cstdint>

#include "database/entity_record.h"
#include "database/layers.h"

namespace krvn {

class DrawingSurface;

// Set while a plot or plot preview is produced.
extern bool plot_output;
// The active drawing's view filter: layers follow the 2D/3D toggles of the
// window rather than the view kind.
extern bool view_filter_on;

// The window's toggles for layers shown only in 2D or only in 3D views
// (both on for a new window).
void lyr_vis_toggles_set(DrawingSurface* window, bool show2d, bool show3d);

bool lyr_vis_view(const LyrRecord& r);
bool ent_vis_check(const EntRecord& e, int32_t viewMode, int32_t extra, bool noList, bool print);
bool ent_vis_attr(const EntRecord& e, int32_t viewMode);
bool ent_vis_kind(const EntRecord& e, int32_t viewMode);
bool ent_vis_scale(const EntRecord& e, int32_t viewMode);

// Forgets what the active window's caches know of a layer (its attributes
// changed), or everything a window's caches know (the window goes away, or
// a new drawing is shown in it).
void ent_vis_cache_drop(lgl_addr layer);
void ent_vis_cache_clear(const DrawingSurface* window);
// The window's caches and toggles go with the window.
void ent_vis_window_gone(const DrawingSurface* window);

bool ent_printable(const EntRecord& e, bool colourSwitch);
// Whether an entity of that pen prints in the single pass: any pen but 0,
// and whatever pen for dimensions, symbols, references, arrows with a head,
// text objects, walls, doors, windows and cut-outs.
bool ent_penadmits(const EntRecord& e, int32_t pen);
bool ent_is_boxed_obj(const EntRecord& e);
bool ent_is_text_like(const EntRecord& e, bool withDimensions);

}  // namespace krvn
