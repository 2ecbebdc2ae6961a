// The entry points through which the program gets entities and whole
// drawings onto the screen: the redraw of the active drawing (a replay of
// the display list while it still fits the view, otherwise a walk over the
// layers with the current layer first or last and the knock-outs after
// everything else), drawing an entity again after its record changed, the
// regeneration of smart objects, switching the view mode, and the busy
// cursor shown during long operations.
//
// Redraws are not reentrant: the one-shot flags, the scan state and
// scratch selection set 13 are program-wide.
#pragma once

#include <cstdint>

#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "display/pipeline.h"
// The single-entity draw and erase entries, which most callers of the
// redraw use as well.
#include "display/single_entity_draw.h"

namespace krvn {

struct TKVAddrSpace;

// The one-shot flags of the next redraw; every redraw clears them at its end.
struct RedrawFlags {
  bool skip_full = false;  // a replay that fails does not fall back to the walk
  bool scrolling = false;  // no grids while the view scrolls
  bool flag3 = false;
  bool flag4 = false;
};
extern RedrawFlags redraw_flags;

// Set when a reference drew the drawing it belongs to while smart objects
// are generated the new way: those objects were not rebuilt for it, so the
// smart redraw rebuilds them all.
extern bool self_xref_drawn;

// A walk that lasts longer than walk_progress_after_ms shows on the error
// line how much of the drawing it has drawn, anew every
// walk_progress_every_ms, and puts back what the line held when it ends.
// Tests shorten them.
extern int32_t walk_progress_after_ms;
extern int32_t walk_progress_every_ms;

// After the first picture of a large plan the display list holds the box
// around the view alone; the rest of the drawing is listed while the
// window waits for input, a slice of about budgetMs at a time, and takes
// the box's list's place once whole, so that the first pan or zoom out of
// the box replays. True while more is to come. The window calls it only
// between commands' steps, with no dialog open and no button held; a
// redraw that leaves the box first finishes what was begun. The lay-out a
// walk that listed the whole drawing left to the wait is made here too.
bool dwg_list_while_idle(int32_t budgetMs);
// Whether there is such a listing to begin or go on with for the active
// window, or such a lay-out to make.
bool dwg_idle_listing_due();
// Whether all it waits for is its list's lay-out, on a thread of its own.
bool dwg_idle_listing_laying_out();
// Only records that hold no entity were written, moving the store's clock
// from before to after (the display hooks' LayerExtentsStored): the
// listing holds on.
void dwg_idle_no_entity_written(const TKVAddrSpace* space, uint64_t before, uint64_t after);
// Records a slice lists before it looks at the clock; tests lower it.
extern int32_t idle_listing_chunk;
// Listings that took the place of a box's list since start-up.
int64_t IdleListingsHandedOver();

// Mode 1 draws; 0 only resets the device clip. drag: the clip-cube outline
// uses the drag set-up. showLayers: each layer is named on the status line
// as its turn comes.
void dwg_redraw(int32_t mode, bool drag, bool showLayers);
void pipe_redraw_all(bool drag);
// Redraws with a cleared display list. Every smart object is rebuilt first
// when they are generated the old way (INI General "New Smart Object
// Generation" off) or a reference drew its own drawing.
void dwg_redraw_smart();
// Clears the window and its display list and draws the drawing anew.
void dwg_regen_all();

// Draws every entity the mode yields; the break code.
int32_t ent_pipe_scan(PipeCtx& c, ModeRecord& m, bool reset, int32_t drawMode, bool list, bool count);
// One entity of the scan running with c; nonzero stops the scan.
int32_t ent_pipe_one(PipeCtx& c, EntRecord& e);

// Draws an entity again after its record changed, without erasing the old
// picture.
void ent_redraw(const EntRecord& e);
// Regenerates what an entity derives without drawing it.
void pipe_draw_ent(const EntRecord& e);
void dim_regen(const EntRecord& e);

// Regenerates the walls, doors and windows and draws them again.
void smart_regen();

// 0 plan, 1 and 5-8 parallel, 2 and 3 the other projections; 4 returns
// from those to the last plan or parallel mode, redrawn, and says why on
// the error line (a command that picks in flat views asked for it).
void view_mode_set(int32_t mode);

// Busy cursor: -11 the system's wait cursor (no cursor files on this
// platform), 1 a loaded one.
int32_t LoadBusyCursor();
void ShowBusyCursor(bool on);
bool IsDefaultCursor();

// Registers the exports of the redraw, the grids and the view routines.
void RegisterDisplayExports();

// The operating system code of the old version table; 0 here.
int32_t win_version();
void do_sleep(uint16_t milliseconds);

}  // namespace krvn
