// What the store asks of the undo buffer without knowing its records: which
// buffer is current, steps, transactions and suspension, the records that
// bring a whole symbol definition back, and the buffer's end of a space's
// life. The buffer itself (database/undo_buffer.h) sits above the store it
// records; the store reaches it through these and through the recorder of
// database/undo_hooks.h.
#pragma once

#include <cstdint>

namespace krvn {

class TKVUndoBuf;
class UndoRecorder;
struct TKVAddrSpace;
struct SymRec;

// The active drawing's buffer: the one a window made current, otherwise the
// active address space's own buffer (made on first use). nullptr when no
// drawing is active.
TKVUndoBuf* GetCurrentUndoBuf();
// The drawing window makes its buffer current on activation (nullptr: the
// active space's own buffer again). Not owned.
void SetCurrentUndoBuf(TKVUndoBuf* buf);
// The buffer kept for a space with no window (made on first use).
TKVUndoBuf* UndoBufForSpace(TKVAddrSpace* space);
// A space closing takes its windowless buffer with it: the buffer's records
// name addresses of that space only.
void ReleaseSpaceUndoBuffer(TKVAddrSpace& space);

// The recorder that forwards every database report to GetCurrentUndoBuf
// (the recorder in force unless another is installed, database/undo_hooks.h).
UndoRecorder& UndoBufferRecorder();

// Exported.
bool UndoStartTransaction();
void UndoEndTransaction();
void UndoSetStopPoint(TKVUndoBuf* buf);
// A bracket whose changes undo as one step: it opens a transaction only
// when none is in effect, and the token says whether the matching end
// closes it (the end clears the token). The next stop closes the step.
void UndoBeginNested(TKVUndoBuf* buf, int32_t& token);
void UndoEndNested(TKVUndoBuf* buf, int32_t& token);
void UndoSuspend(TKVUndoBuf* buf, int32_t& token);
void UndoResume(TKVUndoBuf* buf, int32_t& token);
void UndoSetStepFlag(TKVUndoBuf* buf, int8_t n);

// Records the deletion of r (a definition of the active drawing) in the
// current undo buffer, when it records; sym_delete calls it before it
// changes anything. One record brings the whole definition back.
void RecordSymDelete(const SymRec& r);
// Records that r was just added to the active drawing, complete.
void RecordSymAdd(const SymRec& r);

// Set while an undo or redo re-adds a plain entity: the new-entity writer
// leaves the font-name attributes of texts alone, the attribute records
// restore them.
extern bool UndoReAdding;

}  // namespace krvn
