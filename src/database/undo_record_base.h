// The roots of the undo record classes and the records that cut the undo
// list into steps. A record describes one change of the drawing database and
// knows how to make it again (redo) or take it back (undo); the undo buffer
// (database/undo_buffer.h) asks each new record whether it is to be
// appended, and walks the records of a step calling Apply.
//
// Records hold logical addresses only, never pointers into pages or to other
// records: FetchTarget maps the stored address through the buffer's
// address-change log (database/address_changes.h) at every use, so a record
// still reaches an object that an undo re-created at a new address.
#pragma once

#include <cstdint>
#include <string>

#include "core/lgl_addr.h"
#include "database/entity_record.h"

namespace krvn {

class TKVUndoBuf;

// Answers of CheckAppend.
inline constexpr int kUndoAppend = 1;     // append the new record
inline constexpr int kUndoDrop = 2;       // drop the new record
inline constexpr int kUndoCancelOut = 3;  // drop it and delete the current record

// The "(page, offset)" text of an address, in decimal.
std::string AddrText(lgl_addr a);

class TKVUndoRecBase {
 public:
  explicit TKVUndoRecBase(TKVUndoBuf* owner) : buf(owner) {}
  virtual ~TKVUndoRecBase() = default;
  TKVUndoRecBase(const TKVUndoRecBase&) = delete;
  TKVUndoRecBase& operator=(const TKVUndoRecBase&) = delete;

  // prev is the record at the buffer's position (nullptr for an empty list).
  virtual int CheckAppend(TKVUndoRecBase* prev);
  // redo true makes the change again, false takes it back.
  virtual void Apply(bool redo);
  // One line for the history window and the drawing's log.
  virtual std::string Describe() const;
  virtual const char* ClassName() const { return "TKVUndoRecBase"; }

  // What the buffer needs to know of a record without knowing its class.
  virtual bool IsStop() const { return false; }
  virtual bool IsFalseStop() const { return false; }
  // A group-end record (TKVUndoEntStopLinkRec): a step holding only these
  // is merged into the next one.
  virtual bool IsGroupMark() const { return false; }
  virtual bool IsLayoutRedraw() const { return false; }

  TKVUndoBuf* buf;
};

// A record about one object named by its address.
class TKVUndoAddrRec : public TKVUndoRecBase {
 public:
  TKVUndoAddrRec(TKVUndoBuf* owner, lgl_addr target) : TKVUndoRecBase(owner), addr(target) {}
  const char* ClassName() const override { return "TKVUndoAddrRec"; }

  // Reads the target, at addr mapped through the buffer, from the active
  // drawing into the record buffer of the class (EntRecord for the entity
  // records, LyrRecord, AtrRecord, PvertRecord for the others). False when
  // it cannot be found.
  virtual bool FetchTarget(void* target) = 0;
  // addr as the buffer maps it at its current position.
  lgl_addr MappedAddr() const;

  lgl_addr addr;  // the address the target had when the record was made
};

// A record about an entity or a void. The void class decides how the
// target is read: 0 ent_get, 1 void_read (polygon voids, kind 28),
// 2 plvoid_read (polyline voids).
class TKVUndoRecEnt : public TKVUndoAddrRec {
 public:
  TKVUndoRecEnt(TKVUndoBuf* owner, const EntRecord& e) : TKVUndoAddrRec(owner, e.addr), kind(e.kind) {}
  TKVUndoRecEnt(TKVUndoBuf* owner, lgl_addr target, uint8_t entKind)
      : TKVUndoAddrRec(owner, target), kind(entKind) {}
  const char* ClassName() const override { return "TKVUndoRecEnt"; }

  // target is an EntRecord.
  bool FetchTarget(void* target) override;
  bool FetchEnt(EntRecord& e) { return FetchTarget(&e); }

  // Subclasses of the polyline-void records answer 2; the others 1 for
  // kind 28 and 0 otherwise.
  virtual int VoidClass() const { return kind == 28 ? 1 : 0; }
  // " (" + kind name + " at address: " + address text + ")".
  std::string DescribeTail() const;

  uint8_t kind;
};

// Ends a step; carries the step's name.
class TKVUndoRecStop : public TKVUndoRecBase {
 public:
  // The name is the buffer's pending step name.
  explicit TKVUndoRecStop(TKVUndoBuf* owner);
  int CheckAppend(TKVUndoRecBase* prev) override;
  std::string Describe() const override;
  const char* ClassName() const override { return "TKVUndoRecStop"; }
  bool IsStop() const override { return true; }

  uint32_t setMask = 0;  // tracked selection sets when the stop was flagged
  std::string name;
  int32_t prevStop = 0;  // index of the previous stop, 0 for none
  int32_t nextStop = 0;  // index of the next stop, 0 for none
};

// The stop a command places inside a transaction: it closes nothing, so the
// transaction undoes as one step.
class TKVUndoRecFalseStop : public TKVUndoRecBase {
 public:
  using TKVUndoRecBase::TKVUndoRecBase;
  int CheckAppend(TKVUndoRecBase* prev) override;
  std::string Describe() const override { return "'False' Stop Point"; }
  const char* ClassName() const override { return "TKVUndoRecFalseStop"; }
  bool IsFalseStop() const override { return true; }
};

// A label in the history; applies nothing.
class TKVUndoRecPlaceMarker : public TKVUndoRecBase {
 public:
  // The text is cut to 81 characters.
  TKVUndoRecPlaceMarker(TKVUndoBuf* owner, const std::string& label);
  std::string Describe() const override { return text; }
  const char* ClassName() const override { return "TKVUndoRecPlaceMarker"; }

  std::string text;
};

// A total redraw of the layout. In an undo walk it is applied once, after
// the walk.
class TKVUndoRecLayoutRedrawTotal : public TKVUndoRecBase {
 public:
  TKVUndoRecLayoutRedrawTotal(TKVUndoBuf* owner, uint16_t redrawFlags)
      : TKVUndoRecBase(owner), flags(redrawFlags) {}
  void Apply(bool redo) override;
  std::string Describe() const override;
  const char* ClassName() const override { return "TKVUndoRecLayoutRedrawTotal"; }
  bool IsLayoutRedraw() const override { return true; }

  uint16_t flags;
};

}  // namespace krvn
