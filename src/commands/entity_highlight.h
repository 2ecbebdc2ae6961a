// Entity highlighting: commands show which entities they work on by drawing
// them in the pipeline's highlight style, optionally keeping them in
// selection set 10 so that everything highlighted can be switched back in
// one call. Highlighting changes only the picture and the set membership,
// never the stored entity record; each single-entity change is recorded for
// undo so that undo and redo restore the picture as well.
#pragma once

#include <cstdint>

#include "database/entity_record.h"
#include "display/pipeline.h"

namespace krvn {

// Erases and draws one entity for a change of its highlight: switching on
// erases the normal picture (eraseFirst) and draws the highlighted one
// (draw); switching off the other way round. An entity on a layer that is
// off is left alone.
void HiliteRedraw(PipeCtx& c, const EntRecord& e, bool on, bool multiView, bool draw, bool eraseFirst);

// One entity on or off: recorded for undo, joined to (on) or taken from
// (off) set 10 when keepInSet, then redrawn. The record's membership bits
// follow the change.
void hiliteEnt(bool on, EntRecord& e, bool keepInSet, bool multiView, bool draw, bool eraseFirst);

// Exported: draws the highlight on always; switching off draws the normal
// picture again only with redrawOff.
void hi_lite(bool on, EntRecord& e, bool keepInSet, bool redrawOff);
// Exported: every entity of set 10 back to normal.
void unhilite_all(bool removeFromSet, bool redraw, bool undoBracket);
// Un-highlights and empties set 10.
void ClearHighlights();

// Every member of the set on or off; the membership and the undo records of
// the entities are left alone.
void ssHilite(int32_t set, bool on, bool eraseFirst, bool undoBracket, bool draw);
// Every member of the set off, optionally leaving the set; with redraw
// false nothing is drawn.
void ssUnhilite(int32_t set, bool removeFromSet, bool redraw, bool undoBracket);

void RegisterHighlightExports();

}  // namespace krvn
