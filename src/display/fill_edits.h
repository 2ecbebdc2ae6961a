// An entity's fill attribute changed with its picture: erased before the
// change and drawn again after it. The attributes themselves are
// style_tables/fills/fill_attributes.h.
#pragma once

#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"

namespace krvn {

// Replaces (add) or removes the entity's fill. False, with nothing changed,
// when the entity lies on a layer that may not be written.
bool UpdateFillBmpEntityAttribute(EntRecord& e, bool add, AtrRecord atr, bool eraseFirst, bool drawAfterwards);
void DeleteFillBmpAttribute(EntRecord& e);
// Every entity the selection mode yields on unlocked layers gets the fill
// (add) or loses its own; the number of entities changed.
int32_t ApplyFillToSelection(ModeRecord mode, bool add, const AtrRecord& atr);
// The fill functions a macro may call.
void RegisterFillExports();

}  // namespace krvn
