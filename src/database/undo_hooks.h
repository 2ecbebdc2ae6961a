// The one way the drawing database reports its changes to the undo buffer of
// the active drawing. Every write of an entity, a layer or an attribute calls
// the matching recorder here, before or right after the write.
//
// Until an undo buffer installs itself, the recorder in force records
// nothing, exactly as a buffer does while recording is not allowed: the
// change-recorders then answer true ("the record differs"), and nothing is
// being applied.
#pragma once

#include <cstdint>

#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/layers.h"
#include "database/lgl_addr.h"

namespace krvn {

class UndoRecorder {
 public:
  virtual ~UndoRecorder() = default;

  // An undo or redo is being applied: side effects that the undo records
  // restore by themselves are skipped.
  virtual bool IsApplying() const { return false; }
  // Whether anything offered now would be recorded.
  virtual bool RecordingAllowed() const { return false; }

  // ---- entities ----
  virtual void EntAdded(const EntRecord& /*e*/) {}
  virtual void EntDeleted(const EntRecord& /*e*/) {}
  // True when the new image differs from the stored one, and whenever
  // nothing is recorded.
  virtual bool EntChanged(const EntRecord& /*e*/) { return true; }
  virtual bool EntHdrChanged(const EntRecord& /*e*/) { return true; }
  virtual void EntLayerChanged(const EntRecord& /*e*/, lgl_addr /*oldLayer*/, lgl_addr /*newPrev*/,
                               lgl_addr /*oldPrev*/, lgl_addr /*newLayer*/) {}
  virtual void EntsLinked(const EntRecord& /*moved*/, const EntRecord& /*after*/) {}
  virtual void EntGroupEndSet(TKVAddrSpace* /*space*/, lgl_addr /*addr*/, bool /*value*/) {}
  virtual void XrefDataDeleted(const EntRecord& /*e*/) {}

  // ---- layers ----
  virtual void LyrChanged(const LyrRecord& /*r*/) {}

  // ---- attributes ----
  virtual void AtrAdded(const AtrRecord& /*a*/, int32_t /*ownerKind*/, lgl_addr /*owner*/) {}
  virtual void AtrDeleted(const AtrRecord& /*a*/, int32_t /*ownerKind*/, lgl_addr /*owner*/) {}
  virtual void AtrChanged(const AtrRecord& /*a*/) {}
};

// The recorder in force (never null: a no-op one while none is installed).
UndoRecorder& UndoHooks();
// Installs a recorder (not owned; nullptr puts the no-op one back) and
// returns the one it replaces. The global reset puts the no-op one back.
UndoRecorder* SetUndoRecorder(UndoRecorder* recorder);

}  // namespace krvn
