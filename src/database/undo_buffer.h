// The undo buffer of a drawing. The database reports every change it makes
// to the active drawing through the buffer's recorders (installed as the
// UndoRecorder of database/undo_hooks.h); each recorder builds a typed undo
// record and offers it. The records form one list cut into steps by stop
// records; one Undo walks back from the current stop to the previous one,
// one Redo forward to the next. Transactions make many steps one; a suspend
// depth switches recording off while derived data is rebuilt.
//
// Every drawing window owns one buffer and makes it current while it is
// active. A drawing that has no window (the headless program, tests) gets a
// buffer of its own, kept per address space and released when the space is
// closed, so GetCurrentUndoBuf answers whenever a drawing is active.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "database/address_changes.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/undo_control.h"
#include "database/undo_record_base.h"
#include "database/upcalls.h"

namespace krvn {

// What the Undo and Redo items show now (the last state the current buffer
// wrote; the shell shows it through ShellHooks::ShowUndoItems).
const UndoItemsState& UndoItemsShown();
// The base captions the item captions start with. Until set, messages 2978
// (Undo) and 2979 (Redo). The shell sets them from its menu items.
void SetUndoBaseCaptions(const std::string& undoCaption, const std::string& redoCaption);

class TKVUndoBuf {
 public:
  TKVUndoBuf();
  ~TKVUndoBuf();
  TKVUndoBuf(const TKVUndoBuf&) = delete;
  TKVUndoBuf& operator=(const TKVUndoBuf&) = delete;

  bool RecordingAllowed() const;
  bool IsApplying() const { return applying != 0; }

  // ---- steps, transactions, suspension ----
  void AddStop();
  void SetStepName(const std::string& name);
  bool StartTransaction();
  bool EndTransaction();
  void CancelTransaction();
  // A transaction is in effect (one started, or a macro runs while macros
  // are transactions; testing the latter names the step after the macro).
  bool TransactionInEffect();

  // ---- tracked selection sets ----
  void ResetFlags() { trackedSets = 255; }
  bool TracksSet(int n) const { return n >= 0 && n < 32 && ((trackedSets >> n) & 1u) != 0; }

  // ---- undo and redo ----
  void UndoStep();
  void RedoStep();
  void ApplyStep(bool redo);

  // ---- the list ----
  // Offers a record: true when the buffer took it; otherwise the caller
  // frees it (a unique_ptr handed in is released to the buffer only when
  // taken).
  bool AddRecord(TKVUndoRecBase* rec);
  bool Offer(std::unique_ptr<TKVUndoRecBase> rec);
  int32_t Count() const { return static_cast<int32_t>(records.size()); }
  TKVUndoRecBase* At(int32_t i) const { return records[static_cast<size_t>(i)].get(); }
  // The record at position, nullptr for an empty list.
  TKVUndoRecBase* Current() const { return records.empty() ? nullptr : At(position); }
  void Reset() { Clear(false); }
  void Clear(bool noStop);
  // Asks before emptying (Yes empties); see the history window's button.
  bool ConfirmClear(int32_t captionMsg, bool force);

  // ---- menus and windows ----
  // Computes the items' state (kept in items) and, for the current buffer,
  // shows it.
  void UpdateMenus();
  void Refresh();
  // Fills the history window from this buffer (nothing above 32000 records).
  void FillHistory();
  // Logs the record's line ("Action: ...") when logging is on, and sets
  // line i of the shown history window.
  void WriteHistoryLine(const TKVUndoRecBase& rec, int32_t i);
  // Moves the position, selecting its history line at a stop or an end.
  void SetPosition(int32_t i);

  // ---- addresses ----
  lgl_addr MapAddr(lgl_addr a) const;
  void LogAddrChange(lgl_addr oldAddr, lgl_addr newAddr, bool redo);

  // ---- recorders (each records only when allowed and the object belongs
  // to the active drawing) ----
  void EntAdded(const EntRecord& e);
  void EntDeleted(const EntRecord& e);
  bool EntChanged(const EntRecord& e);
  bool EntHdrChanged(const EntRecord& e);
  bool PlineVoidChanged(const EntRecord& v);
  void VoidAdded(const EntRecord& v, lgl_addr parent);
  void VoidDeleted(const EntRecord& v, lgl_addr parent);
  void PlineVoidAdded(const EntRecord& v, lgl_addr parent);
  void PlineVoidDeleted(const EntRecord& v, lgl_addr parent);
  void EntLayerChanged(const EntRecord& e, lgl_addr oldLayer, lgl_addr newPrev, lgl_addr oldPrev,
                       lgl_addr newLayer);
  void EntsLinked(const EntRecord& moved, const EntRecord& after);
  void EntGroupEndSet(TKVAddrSpace* space, lgl_addr addr, bool value);
  void AddDrawEnt(const EntRecord& e, int32_t mode, bool toDisplayList);
  void EntHighlighted(bool on, const EntRecord& e, bool white, bool black, bool updateSet);
  void SymAttributesEdited(const EntRecord& e, const std::string& oldText, const std::string& newText);
  void XrefDataAdded(const EntRecord& e);
  void XrefDataDeleted(const EntRecord& e);
  void AtrAdded(const AtrRecord& a, int32_t ownerKind, lgl_addr owner);
  void AtrDeleted(const AtrRecord& a, int32_t ownerKind, lgl_addr owner);
  void AtrChanged(const AtrRecord& a);
  void LyrCreated(const LyrRecord& r);
  void LyrDestroyed(const LyrRecord& r);
  void LyrLinked(const LyrRecord& r);
  void LyrUnlinked(const LyrRecord& r);
  void LyrChanged(const LyrRecord& r);
  void LyrChangedFrom(const LyrRecord& r, const LyrRecord& stored);
  void LyrMadeCurrent(lgl_addr oldCurrent, lgl_addr newCurrent);
  void LyrsRearranged(std::vector<lgl_addr> newOrder);
  void PvertChanged(const PvertRecord& v);
  void PvertAdded(const PvertRecord& v);
  void PvertDeleted(const PvertRecord& v);
  void AddLayoutRedraw(uint16_t flags);
  void AddPlaceMarker(const std::string& text);

  // ---- state (read by the records and the windows) ----
  bool started = false;
  std::vector<std::unique_ptr<TKVUndoRecBase>> records;
  uint32_t trackedSets = 255;
  int32_t position = 0;
  bool recordingOn = true;
  bool disabled = false;
  int32_t suspendDepth = 0;
  TAddressChanges addrChanges;
  TFirstLastChanges firstLastChanges;
  uint8_t applying = 0;  // 0 idle, 1 undo, 2 redo
  bool forceStop = false;
  bool inTransaction = false;
  bool macroIsTransaction = false;
  bool stepNamed = false;
  std::string stepName;
  int32_t lastStop = 0;
  bool quiet = false;
  UndoItemsState items;  // the state UpdateMenus computed last

 private:
  void Append(std::unique_ptr<TKVUndoRecBase> rec);
  void Delete(int32_t i);
  void TruncateRedo();
  // The record belongs to the active drawing and may be recorded.
  bool Accepts(AddrSpaceId space) const;
  void NoteDeleted(lgl_addr a);
  bool IsCurrent() const;
  UndoItemsState ComputeItems() const;
};

}  // namespace krvn
