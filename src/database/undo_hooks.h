// The one way the drawing database reports its changes to the undo buffer of
// the active drawing. Every write of an entity, a layer or an attribute calls
// the matching recorder here, before or right after the write.
//
// The recorder in force forwards to the active drawing's undo buffer
// (database/undo_buffer.h). A recorder that records nothing, such as the
// defaults here, behaves as a buffer does while recording is not allowed:
// the change-recorders answer true ("the record differs"), and nothing is
// being applied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/lgl_addr.h"

namespace krvn {

// The records are only named here: the recorder sits below the units that
// read and write them.
struct TKVAddrSpace;  // database/address_space.h
struct EntRecord;     // database/entity_record.h
struct PvertRecord;   // database/poly_vertices.h
struct LyrRecord;     // database/layers.h
struct AtrRecord;     // database/attributes.h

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
  virtual void XrefDataAdded(const EntRecord& /*e*/) {}
  // mode 1 draw, 0 erase.
  virtual void AddDrawEnt(const EntRecord& /*e*/, int32_t /*mode*/, bool /*toDisplayList*/) {}
  virtual void EntHighlighted(bool /*on*/, const EntRecord& /*e*/, bool /*white*/, bool /*black*/,
                              bool /*updateSet*/) {}
  virtual void SymAttributesEdited(const EntRecord& /*e*/, const std::string& /*oldText*/,
                                   const std::string& /*newText*/) {}

  // ---- voids (parent: the owning entity's address) ----
  virtual bool PlineVoidChanged(const EntRecord& /*v*/) { return true; }
  virtual void VoidAdded(const EntRecord& /*v*/, lgl_addr /*parent*/) {}
  virtual void VoidDeleted(const EntRecord& /*v*/, lgl_addr /*parent*/) {}
  virtual void PlineVoidAdded(const EntRecord& /*v*/, lgl_addr /*parent*/) {}
  virtual void PlineVoidDeleted(const EntRecord& /*v*/, lgl_addr /*parent*/) {}

  // ---- polyline vertices ----
  virtual void PvertChanged(const PvertRecord& /*v*/) {}
  virtual void PvertAdded(const PvertRecord& /*v*/) {}
  virtual void PvertDeleted(const PvertRecord& /*v*/) {}

  // ---- layers ----
  virtual void LyrChanged(const LyrRecord& /*r*/) {}
  // LyrChanged by a writer that has just read the stored record itself and
  // hands it over (it must be what the space holds), saving the recorder
  // the read.
  virtual void LyrChangedFrom(const LyrRecord& r, const LyrRecord& /*stored*/) { LyrChanged(r); }
  virtual void LyrCreated(const LyrRecord& /*r*/) {}
  virtual void LyrDestroyed(const LyrRecord& /*r*/) {}
  virtual void LyrLinked(const LyrRecord& /*r*/) {}
  virtual void LyrUnlinked(const LyrRecord& /*r*/) {}
  virtual void LyrMadeCurrent(lgl_addr /*oldCurrent*/, lgl_addr /*newCurrent*/) {}
  virtual void LyrsRearranged(std::vector<lgl_addr> /*newOrder*/) {}

  // ---- attributes ----
  virtual void AtrAdded(const AtrRecord& /*a*/, int32_t /*ownerKind*/, lgl_addr /*owner*/) {}
  virtual void AtrDeleted(const AtrRecord& /*a*/, int32_t /*ownerKind*/, lgl_addr /*owner*/) {}
  virtual void AtrChanged(const AtrRecord& /*a*/) {}

  // ---- the history and the layout ----
  virtual void AddLayoutRedraw(uint16_t /*flags*/) {}
  virtual void AddPlaceMarker(const std::string& /*text*/) {}
};

// The recorder in force (never null).
UndoRecorder& UndoHooks();
// Installs a recorder (not owned; nullptr puts the undo buffer's back) and
// returns the one it replaces. The global reset puts the undo buffer's back.
UndoRecorder* SetUndoRecorder(UndoRecorder* recorder);

}  // namespace krvn
