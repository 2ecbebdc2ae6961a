// The state a drawing starts from. Every open and every new drawing first
// gets a fresh address-space record and the global drawing state in a known
// condition; a new drawing then gets its paged working file and its first
// layer, an opened one overwrites the starting state from its header.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

struct TKVAddrSpace;

// A fresh, empty address-space record made the active drawing's, then the
// palette, the view and the drawing state reset; false when no record can be
// had.
bool NewDrawingSpace();
void ResetNewDrawingState();
// The active space on a new working file, with the header blocks of page 0
// reserved; 0, or -1 when the file cannot be created.
int32_t CreateDrawingFile(const std::string& workFile);
// Page 0 is the header whole: every slot of it is marked used, also in an
// opened drawing whose page bitmap calls some free (damage), which the next
// allocation would hand out for the save to write the header over.
void ReserveHeaderPage(TKVAddrSpace* space);
// The first layer ("Layer001"), on and current; false when none can be made.
bool CreateFirstLayer();
// Closes the running macro and frees the active address-space record
// (closed by its owner before).
void FreeDrawingSpace();

bool HasPaperSpaceEntities();
bool HasPaperSpaceViews();

}  // namespace krvn
