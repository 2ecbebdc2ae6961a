#include "database/undo_buffer.h"

#include <cctype>
#include <map>
#include <utility>

#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/entity_store.h"
#include "database/entity_voids.h"
#include "database/undo_hooks.h"
#include "database/undo_records.h"
#include "database/undo_records_layers.h"
#include "database/upcalls.h"
#include "platform/dialogs.h"
#include "platform/message_sink.h"

namespace krvn {

namespace {

struct ModuleState {
  UndoItemsState shown;
  std::string baseUndo;
  std::string baseRedo;
  TKVUndoBuf* current = nullptr;  // set by a drawing window
  // The buffers of spaces that have no window, by space handle.
  std::map<AddrSpaceId, std::unique_ptr<TKVUndoBuf>> spaceBuffers;
  // The entry of spaceBuffers found last: every recorded change asks for
  // its buffer, mostly for the same space, and a search of the map cost
  // more than the recording in a space without undo.
  AddrSpaceId lastId = 0;
  TKVUndoBuf* lastBuffer = nullptr;
};

// Never destroyed: a drawing held in a static object made before this
// state closes at exit after the state's turn would have come, and its
// buffer is released here then.
ModuleState& M() {
  static ModuleState* m = new ModuleState;
  return *m;
}

KRVN_GLOBAL_RESET([] {
  ModuleState& m = M();
  m.current = nullptr;
  m.spaceBuffers.clear();
  m.lastId = 0;
  m.lastBuffer = nullptr;
  m.shown = UndoItemsState{};
  m.baseUndo.clear();
  m.baseRedo.clear();
});

const std::string& BaseUndo() {
  if (M().baseUndo.empty()) M().baseUndo = msg_get(2978);
  return M().baseUndo;
}
const std::string& BaseRedo() {
  if (M().baseRedo.empty()) M().baseRedo = msg_get(2979);
  return M().baseRedo;
}

// The history window's list while the window exists.
UndoHistorySink* History() { return Dialogs().UndoHistoryList(); }

bool MacroRunning() { return Macros().MacroRunning(); }

bool InputFieldShown() { return platform::CurrentMessageSink().inputFieldVisible(); }

TKVUndoRecStop* AsStop(TKVUndoRecBase* r) { return r && r->IsStop() ? static_cast<TKVUndoRecStop*>(r) : nullptr; }

// Offers a record made by a recorder; the buffer frees what it refuses.
bool OfferTo(TKVUndoBuf& buf, std::unique_ptr<TKVUndoRecBase> rec) { return buf.Offer(std::move(rec)); }

}  // namespace

// ---- module-wide ----

const UndoItemsState& UndoItemsShown() { return M().shown; }
void SetUndoBaseCaptions(const std::string& undoCaption, const std::string& redoCaption) {
  M().baseUndo = undoCaption;
  M().baseRedo = redoCaption;
  // Until a drawing's buffer tells more, the items keep their own captions:
  // an item (and the toolbar button named after it) is never blank.
  if (M().shown.undoCaption.empty()) M().shown.undoCaption = undoCaption;
  if (M().shown.redoCaption.empty()) M().shown.redoCaption = redoCaption;
}

void ReleaseSpaceUndoBuffer(TKVAddrSpace& space) {
  if (space.id == 0) return;
  auto it = M().spaceBuffers.find(space.id);
  if (it == M().spaceBuffers.end()) return;
  if (M().current == it->second.get()) M().current = nullptr;
  if (M().lastBuffer == it->second.get()) {
    M().lastId = 0;
    M().lastBuffer = nullptr;
  }
  M().spaceBuffers.erase(it);
}

TKVUndoBuf* UndoBufForSpace(TKVAddrSpace* space) {
  if (!space || space->id == 0) return nullptr;
  ModuleState& m = M();
  if (m.lastBuffer && m.lastId == space->id) return m.lastBuffer;
  auto& slot = m.spaceBuffers[space->id];
  if (!slot) slot = std::make_unique<TKVUndoBuf>();
  m.lastId = space->id;
  m.lastBuffer = slot.get();
  return slot.get();
}

TKVUndoBuf* GetCurrentUndoBuf() {
  if (M().current) return M().current;
  return UndoBufForSpace(ActiveAddrSpace());
}

void SetCurrentUndoBuf(TKVUndoBuf* buf) { M().current = buf; }

// ---- life ----

TKVUndoBuf::TKVUndoBuf() {
  macroIsTransaction = Read_Ini_Bool("Undo", "TreatMacroAsTransaction", false);
  disabled = Read_Ini_Bool("Undo", "Disabled", false);
  UpdateMenus();
}

TKVUndoBuf::~TKVUndoBuf() {
  if (M().current == this) M().current = nullptr;
  if (History() && History()->shownBuffer == this) History()->shownBuffer = nullptr;
  // Emptied without a stop; the records free themselves.
  while (!records.empty()) records.pop_back();
  addrChanges.Clear();
  firstLastChanges.Clear();
}

bool TKVUndoBuf::IsCurrent() const {
  if (M().current) return M().current == this;
  TKVAddrSpace* s = ActiveAddrSpace();
  if (!s || s->id == 0) return false;
  auto it = M().spaceBuffers.find(s->id);
  return it != M().spaceBuffers.end() && it->second.get() == this;
}

bool TKVUndoBuf::RecordingAllowed() const {
  return started && !disabled && recordingOn && (suspendDepth == 0 || forceStop);
}

bool TKVUndoBuf::Accepts(AddrSpaceId space) const {
  return RecordingAllowed() && space != 0 && space == ActiveAddrSpaceId();
}

// ---- the list ----

bool TKVUndoBuf::Offer(std::unique_ptr<TKVUndoRecBase> rec) {
  if (!rec) return false;
  if (!AddRecord(rec.get())) return false;
  rec.release();  // the list owns it now
  return true;
}

bool TKVUndoBuf::AddRecord(TKVUndoRecBase* rec) {
  if (!RecordingAllowed()) return false;
  if (records.empty()) Append(std::make_unique<TKVUndoRecStop>(this));
  TKVUndoRecBase* prev = Current();
  const int answer = rec->CheckAppend(prev);
  if (answer == kUndoDrop) return false;
  if (answer == kUndoCancelOut) {
    Delete(position);
    return false;
  }
  const bool prevIsStop = prev && prev->IsStop();
  TruncateRedo();
  if (prevIsStop && !stepNamed) stepName = TrimBlanks(Commands().LevelCaption());
  Append(std::unique_ptr<TKVUndoRecBase>(rec));
  return true;
}

void TKVUndoBuf::Append(std::unique_ptr<TKVUndoRecBase> rec) {
  records.push_back(std::move(rec));
  const int32_t last = Count() - 1;
  position = last;
  TKVUndoRecStop* stop = AsStop(records.back().get());
  if (stop) {
    if (Count() == 1) lastStop = 0;
    stop->prevStop = lastStop;
    if (lastStop != last)
      if (TKVUndoRecStop* before = AsStop(At(lastStop))) before->nextStop = last;
    lastStop = last;
    // A step holding nothing but group marks joins the step that follows.
    TKVUndoRecStop* earlier = stop->prevStop != 0 ? AsStop(At(stop->prevStop)) : nullptr;
    if (earlier) {
      bool onlyMarks = true;
      for (int32_t i = stop->prevStop + 1; i < last && onlyMarks; ++i) onlyMarks = At(i)->IsGroupMark();
      if (onlyMarks) {
        const int32_t at = stop->prevStop;
        stop->setMask = earlier->setMask;
        stop->name = earlier->name;
        stop->prevStop = earlier->prevStop;
        stop->nextStop = 0;
        // The stop before the merged step now leads to the new one.
        if (stop->prevStop != at)
          if (TKVUndoRecStop* first = AsStop(At(stop->prevStop))) first->nextStop = last;
        records[static_cast<size_t>(at)] = std::make_unique<TKVUndoRecPlaceMarker>(this, "--Stop Point Auto-Removed");
        if (IsCurrent() && History() && History()->IsShown())
          History()->SetLine(at, std::to_string(at) + ": " + At(at)->Describe());
      }
    }
  }
  WriteHistoryLine(*records.back(), last);
  SetPosition(last);
}

void TKVUndoBuf::Delete(int32_t i) {
  if (i < 0 || i >= Count()) return;
  if (TKVUndoRecStop* stop = AsStop(At(i))) {
    if (i == Count() - 1) lastStop = stop->prevStop;
    if (stop->prevStop != i)
      if (TKVUndoRecStop* before = AsStop(At(stop->prevStop))) before->nextStop = stop->nextStop;
  }
  records.erase(records.begin() + i);
  if (IsCurrent() && History() && History()->IsShown() && i < History()->LineCount())
    History()->RemoveLine(i);
  if (position > Count() - 1) position = Count() > 0 ? Count() - 1 : 0;
}

void TKVUndoBuf::TruncateRedo() {
  if (records.empty() || position == Count() - 1) return;
  for (int32_t i = Count() - 1; i > position; --i) Delete(i);
  if (!At(position)->IsStop()) Delete(position);
  addrChanges.TrimAfter(static_cast<uint32_t>(position));
}

void TKVUndoBuf::Clear(bool noStop) {
  while (!records.empty()) records.pop_back();
  if (IsCurrent() && History()) {
    History()->Clear();
    History()->shownBuffer = this;
  }
  position = 0;
  lastStop = 0;
  addrChanges.Clear();
  if (!noStop) UndoSetStopPoint(this);
  UpdateMenus();
}

bool TKVUndoBuf::ConfirmClear(int32_t /*captionMsg*/, bool force) {
  if (Count() <= 1 && !force) return true;
  const std::string text = msg_get(2972) + msg_get(2973) + "\n\n" + msg_get(2974);
  if (platform::ShowMessageDialog(text, platform::kMtWarning, platform::kMbYesNo) != platform::kMrYes) return false;
  Reset();
  return true;
}

// ---- steps, transactions ----

bool TKVUndoBuf::TransactionInEffect() {
  if (inTransaction) return true;
  if (macroIsTransaction && MacroRunning()) {
    stepName = Macros().MacroFileName();
    for (char& c : stepName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return true;
  }
  return false;
}

void TKVUndoBuf::AddStop() {
  started = true;
  if (!forceStop) {
    const bool drag = Commands().DragInProgress();
    if (drag || InputFieldShown()) return;
  }
  if (!RecordingAllowed()) return;
  std::unique_ptr<TKVUndoRecBase> rec;
  if (TransactionInEffect())
    rec = std::make_unique<TKVUndoRecFalseStop>(this);
  else
    rec = std::make_unique<TKVUndoRecStop>(this);
  if (Offer(std::move(rec))) {
    stepNamed = false;
    stepName.clear();
    UpdateMenus();
  }
}

void TKVUndoBuf::SetStepName(const std::string& name) {
  stepName = name;
  stepNamed = true;
}

bool TKVUndoBuf::StartTransaction() {
  const bool wasInEffect = inTransaction || (macroIsTransaction && MacroRunning());
  inTransaction = true;
  return !wasInEffect;
}

bool TKVUndoBuf::EndTransaction() {
  const bool was = inTransaction;
  inTransaction = false;
  return was;
}

void TKVUndoBuf::CancelTransaction() {
  if (!EndTransaction()) return;
  quiet = true;
  // Only a stop placed here closes the transaction's own step; when none
  // was placed (the transaction recorded nothing, or recording is off)
  // undoing would take back the step before the transaction instead.
  const int32_t stopBefore = lastStop;
  const int32_t countBefore = Count();
  UndoSetStopPoint(this);
  const bool closed = Count() > 0 && At(Count() - 1)->IsStop() && (lastStop != stopBefore || Count() != countBefore);
  if (closed) {
    UndoStep();
    TruncateRedo();
  }
  quiet = false;
  UpdateMenus();
}

// ---- undo and redo ----

void TKVUndoBuf::UndoStep() {
  Shell().Busy(true);
  ApplyStep(false);
  Shell().Busy(false);
  LayerSymbolWindows().RefreshLayerManager();
  UpdateMenus();
}

void TKVUndoBuf::RedoStep() {
  Shell().Busy(true);
  ApplyStep(true);
  Shell().Busy(false);
  LayerSymbolWindows().RefreshLayerManager();
  UpdateMenus();
}

void TKVUndoBuf::ApplyStep(bool redo) {
  if (records.empty() || !Current()->IsStop()) return;
  applying = redo ? 2 : 1;
  const UndoItemsState state = ComputeItems();
  const bool itemDisabled = redo ? !state.redoEnabled : !state.undoEnabled;
  firstLastChanges.Clear();
  recordingOn = false;
  std::string nameFound;
  TKVUndoRecBase* deferred = nullptr;
  if (!itemDisabled) {
    const int32_t start = position;
    if (!redo) nameFound = AsStop(At(start))->name;
    for (;;) {
      TKVUndoRecBase* r = At(position);
      bool skip = false;
      if (!redo && r->IsLayoutRedraw()) {
        deferred = r;
        skip = true;
      }
      bool ended = false;
      if (r->IsStop() && position != start) {
        ended = true;
        if (redo) nameFound = AsStop(r)->name;
      }
      if (!skip) r->Apply(redo);
      if (ended) break;
      if (redo) {
        if (position >= Count() - 1) break;
        ++position;
      } else {
        if (position == 0) break;
        --position;
      }
    }
    if (deferred) deferred->Apply(redo);
  }
  firstLastChanges.Clear();
  const std::string caption = msg_get(redo ? 2979 : 2978);
  std::string text;
  if (itemDisabled) {
    text = TrimBlanks(msg_get(2981)) + " " + caption;
  } else {
    text = TrimBlanks(caption) + " " + msg_get(2982);
    if (!nameFound.empty()) text += " " + msg_get(2898) + nameFound + msg_get(2899);
  }
  if (text.size() > 81) text.resize(81);
  if (!quiet) wrterr(text, true);
  recordingOn = true;
  applying = 0;
  SetPosition(position);
}

// ---- menus and the history ----

UndoItemsState TKVUndoBuf::ComputeItems() const {
  UndoItemsState s;
  if (suspendDepth > 0 || InputFieldShown() || (macroIsTransaction && MacroRunning())) {
    s.undoCaption = BaseUndo();
    s.redoCaption = BaseRedo();
    return s;
  }
  const TKVUndoRecStop* stop = records.empty() ? nullptr : AsStop(Current());
  if (stop && trackedSets != 0 && stop->setMask == trackedSets) {
    // A command that changed the tracked sets at this stop blocks undo
    // until its next step begins.
    s.undoCaption = msg_get(2980);
  } else {
    s.undoEnabled = stop && position > 0;
    s.undoCaption = BaseUndo();
    if (stop && !stop->name.empty()) s.undoCaption += " " + stop->name;
  }
  s.redoEnabled = stop && position < Count() - 1;
  s.redoCaption = BaseRedo();
  if (stop && stop->nextStop > 0 && stop->nextStop < Count())
    if (const TKVUndoRecStop* next = AsStop(At(stop->nextStop)); next && !next->name.empty())
      s.redoCaption += " " + next->name;
  return s;
}

void TKVUndoBuf::UpdateMenus() {
  items = ComputeItems();
  if (!IsCurrent()) return;
  M().shown = items;
  Shell().ShowUndoItems(items);
}

void TKVUndoBuf::Refresh() {
  UpdateMenus();
  if (History() && History()->IsShown()) FillHistory();
}

void TKVUndoBuf::FillHistory() {
  UndoHistorySink* h = History();
  if (!h) return;
  if (h->LineCount() == Count() && h->shownBuffer == this) return;
  h->shownBuffer = this;
  h->Clear();
  if (Count() > 32000) return;
  for (int32_t i = 0; i < Count(); ++i) h->SetLine(i, std::to_string(i) + ": " + At(i)->Describe());
  h->Select(position);
}

void TKVUndoBuf::WriteHistoryLine(const TKVUndoRecBase& rec, int32_t i) {
  const bool log = LoggingLevel() == 1 && ActiveDrawingLogs() != nullptr;
  const bool shown = IsCurrent() && History() && History()->IsShown();
  if (!log && !shown) return;
  const std::string text = rec.Describe();
  if (log) {
    std::string line = "Action: " + text;
    if (line.size() > 255) line.resize(255);
    wrtsesslog(line);
  }
  if (shown) History()->SetLine(i, std::to_string(i) + ": " + text);
}

void TKVUndoBuf::SetPosition(int32_t i) {
  position = i;
  if (!IsCurrent() || !History() || !History()->IsShown()) return;
  if (i == 0 || i == Count() - 1 || (i < Count() && At(i)->IsStop())) History()->Select(i);
}

// ---- addresses ----

lgl_addr TKVUndoBuf::MapAddr(lgl_addr a) const { return addrChanges.Resolve(a, static_cast<uint32_t>(position)); }

void TKVUndoBuf::LogAddrChange(lgl_addr oldAddr, lgl_addr newAddr, bool redo) {
  const uint32_t a = redo ? static_cast<uint32_t>(Count() > 0 ? Count() - 1 : 0) : 0u;
  addrChanges.Add(oldAddr, newAddr, redo, a, static_cast<uint32_t>(position));
}

void TKVUndoBuf::NoteDeleted(lgl_addr a) { addrChanges.NoteDeleted(a, static_cast<uint32_t>(position)); }

// ---- recorders ----

void TKVUndoBuf::EntAdded(const EntRecord& e) {
  if (!Accepts(e.space)) return;
  OfferTo(*this, std::make_unique<TKVUndoRecAddEnt>(this, e));
}

void TKVUndoBuf::EntDeleted(const EntRecord& e) {
  if (!Accepts(e.space)) return;
  if (OfferTo(*this, std::make_unique<TKVUndoRecDelEnt>(this, e))) NoteDeleted(e.addr);
}

bool TKVUndoBuf::EntChanged(const EntRecord& e) { return UndoRecordEntChange(*this, e, kChangeFull); }

bool TKVUndoBuf::EntHdrChanged(const EntRecord& e) { return UndoRecordEntChange(*this, e, kChangeHeader); }

bool TKVUndoBuf::PlineVoidChanged(const EntRecord& v) { return UndoRecordEntChange(*this, v, kChangePlineVoid); }

void TKVUndoBuf::VoidAdded(const EntRecord& v, lgl_addr parent) {
  if (!Accepts(v.space)) return;
  OfferTo(*this, std::make_unique<TKVUndoRecAddVoid>(this, v, parent));
}

void TKVUndoBuf::VoidDeleted(const EntRecord& v, lgl_addr parent) {
  if (!Accepts(v.space)) return;
  OfferTo(*this, std::make_unique<TKVUndoRecDelVoid>(this, v, parent));
}

void TKVUndoBuf::PlineVoidAdded(const EntRecord& v, lgl_addr parent) {
  if (!Accepts(v.space)) return;
  OfferTo(*this, std::make_unique<TKVUndoRecAddPlineVoid>(this, v, parent));
}

void TKVUndoBuf::PlineVoidDeleted(const EntRecord& v, lgl_addr parent) {
  if (!Accepts(v.space)) return;
  OfferTo(*this, std::make_unique<TKVUndoRecDelPlineVoid>(this, v, parent));
}

void TKVUndoBuf::EntLayerChanged(const EntRecord& e, lgl_addr oldLayer, lgl_addr newPrev, lgl_addr oldPrev,
                                 lgl_addr newLayer) {
  if (!Accepts(e.space)) return;
  OfferTo(*this, std::make_unique<TKVUndoChangeEntLayer>(this, e, oldLayer, newPrev, oldPrev, newLayer));
}

void TKVUndoBuf::EntsLinked(const EntRecord& moved, const EntRecord& after) {
  if (!Accepts(moved.space) || after.space != moved.space) return;
  OfferTo(*this, std::make_unique<TKVUndoRecLinkEnts>(this, moved, after));
}

void TKVUndoBuf::EntGroupEndSet(TKVAddrSpace* space, lgl_addr addr, bool value) {
  if (!space || !Accepts(AddrSpaceIdOf(space))) return;
  EntRecord e{};
  if (!ent_getin(e, space, addr, false)) return;
  OfferTo(*this, std::make_unique<TKVUndoEntStopLinkRec>(this, e, value));
}

void TKVUndoBuf::AddDrawEnt(const EntRecord& e, int32_t mode, bool toDisplayList) {
  if (!Accepts(e.space)) return;
  OfferTo(*this, std::make_unique<TKVUndoRecDrawEnt>(this, e, mode, toDisplayList));
}

void TKVUndoBuf::EntHighlighted(bool on, const EntRecord& e, bool white, bool black, bool updateSet) {
  if (!Accepts(e.space) || !TracksSet(10)) return;
  const bool member = (e.ssbits & (1 << 10)) != 0;
  const bool setChange = (on != member) ? updateSet : false;
  OfferTo(*this, std::make_unique<TKVUndoRecHighlightEnt>(this, e, on, setChange, black, white));
}

void TKVUndoBuf::SymAttributesEdited(const EntRecord& e, const std::string& oldText, const std::string& newText) {
  if (!Accepts(e.space)) return;
  OfferTo(*this, std::make_unique<TKVUndoRecEditSymAttributes>(this, e, oldText, newText));
}

void TKVUndoBuf::XrefDataAdded(const EntRecord& e) {
  if (!Accepts(e.space)) return;
  OfferTo(*this, std::make_unique<TKVUndoRecAddXREFData>(this, e));
}

void TKVUndoBuf::XrefDataDeleted(const EntRecord& e) {
  // An instance marked not loaded (-10) has no drawing to give back: its
  // Undo must not load one.
  if (!Accepts(e.space) || e.xref.xrefidx == -10) return;
  OfferTo(*this, std::make_unique<TKVUndoRecDelXREFData>(this, e));
}

void TKVUndoBuf::AtrAdded(const AtrRecord& a, int32_t ownerKind, lgl_addr owner) {
  if (!Accepts(a.addrSpace)) return;
  OfferTo(*this, std::make_unique<TKVUndoRecAddAttrib>(this, a, ownerKind, owner));
}

void TKVUndoBuf::AtrDeleted(const AtrRecord& a, int32_t ownerKind, lgl_addr owner) {
  if (!Accepts(a.addrSpace)) return;
  if (OfferTo(*this, std::make_unique<TKVUndoRecDelAttrib>(this, a, ownerKind, owner))) NoteDeleted(a.addr);
}

void TKVUndoBuf::AtrChanged(const AtrRecord& a) {
  if (!Accepts(a.addrSpace)) return;
  AtrRecord stored{};
  if (!atr_get(stored, a.addr)) return;
  OfferTo(*this, std::make_unique<TKVUndoRecChangeAttrib>(this, a, stored));
}

void TKVUndoBuf::LyrCreated(const LyrRecord& r) {
  if (!Accepts(r.space)) return;
  OfferTo(*this, std::make_unique<TKVUndoRecInitLayer>(this, r));
}

void TKVUndoBuf::LyrDestroyed(const LyrRecord& r) {
  if (!Accepts(r.space)) return;
  OfferTo(*this, std::make_unique<TKVUndoRecTermLayer>(this, r));
}

void TKVUndoBuf::LyrLinked(const LyrRecord& r) {
  if (!Accepts(r.space)) return;
  OfferTo(*this, std::make_unique<TKVUndoRecAddLayerDB>(this, r));
}

void TKVUndoBuf::LyrUnlinked(const LyrRecord& r) {
  if (!Accepts(r.space)) return;
  if (OfferTo(*this, std::make_unique<TKVUndoRecDelLayerDB>(this, r))) NoteDeleted(r.addr);
}

void TKVUndoBuf::LyrChanged(const LyrRecord& r) {
  if (!Accepts(r.space)) return;
  LyrRecord stored{};
  if (!ReadLayerRecord(ActiveAddrSpace(), r.addr, stored)) return;
  OfferTo(*this, std::make_unique<TKVUndoRecChangeLayer>(this, r, stored));
}

void TKVUndoBuf::LyrChangedFrom(const LyrRecord& r, const LyrRecord& stored) {
  if (!Accepts(r.space)) return;
  OfferTo(*this, std::make_unique<TKVUndoRecChangeLayer>(this, r, stored));
}

void TKVUndoBuf::LyrMadeCurrent(lgl_addr oldCurrent, lgl_addr newCurrent) {
  if (!Accepts(ActiveAddrSpaceId())) return;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!addrSpcValid(space, oldCurrent) || !addrSpcValid(space, newCurrent) || eq_lgl_addr(oldCurrent, newCurrent))
    return;
  OfferTo(*this, std::make_unique<TKVUndoRecLyrSetCurr>(this, newCurrent, oldCurrent));
}

void TKVUndoBuf::LyrsRearranged(std::vector<lgl_addr> newOrder) {
  if (!Accepts(ActiveAddrSpaceId())) return;
  OfferTo(*this, std::make_unique<TKVUndoRecLayerArrange>(this, std::move(newOrder)));
}

void TKVUndoBuf::PvertChanged(const PvertRecord& v) {
  if (!Accepts(v.addrSpace)) return;
  OfferTo(*this, std::make_unique<TKVUndoRecPvert>(this, v));
}

void TKVUndoBuf::PvertAdded(const PvertRecord& v) {
  if (!Accepts(v.addrSpace)) return;
  OfferTo(*this, std::make_unique<TKVUndoRecAddPvert>(this, v));
}

void TKVUndoBuf::PvertDeleted(const PvertRecord& v) {
  if (!Accepts(v.addrSpace)) return;
  if (OfferTo(*this, std::make_unique<TKVUndoRecDelPvert>(this, v))) NoteDeleted(v.addr);
}

void TKVUndoBuf::AddLayoutRedraw(uint16_t flags) {
  if (!RecordingAllowed()) return;
  OfferTo(*this, std::make_unique<TKVUndoRecLayoutRedrawTotal>(this, flags));
}

void TKVUndoBuf::AddPlaceMarker(const std::string& text) {
  if (!RecordingAllowed()) return;
  OfferTo(*this, std::make_unique<TKVUndoRecPlaceMarker>(this, text));
}

// ---- exported ----

bool UndoStartTransaction() {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  return buf && buf->StartTransaction();
}

void UndoEndTransaction() {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  if (!buf) return;
  buf->EndTransaction();
  UndoSetStopPoint(buf);
}

void UndoSetStopPoint(TKVUndoBuf* buf) {
  if (!buf || !buf->RecordingAllowed()) return;
  buf->forceStop = true;
  buf->AddStop();
}

void UndoBeginNested(TKVUndoBuf* buf, int32_t& token) {
  // Only the outermost bracket opens the transaction; an inner one (or one
  // inside a macro run as a transaction) leaves the step to its owner.
  token = buf && buf->StartTransaction() ? 1 : 0;
}

void UndoEndNested(TKVUndoBuf* buf, int32_t& token) {
  if (buf && token != 0) buf->EndTransaction();
  token = 0;
}

void UndoSuspend(TKVUndoBuf* buf, int32_t& token) {
  if (!buf) return;
  token = ++buf->suspendDepth;
}

void UndoResume(TKVUndoBuf* buf, int32_t& token) {
  if (!buf) return;
  if (buf->suspendDepth > 0 && buf->suspendDepth == token) {
    --buf->suspendDepth;
    token = 0;
  }
}

void UndoSetStepFlag(TKVUndoBuf* buf, int8_t n) {
  if (!buf) return;
  if (n >= 8 && n < 32) buf->trackedSets |= 1u << n;
  else if (n <= -8 && n > -32) buf->trackedSets &= ~(1u << -n);
  else return;
  if (TKVUndoRecStop* stop = AsStop(buf->Current())) stop->setMask = buf->trackedSets;
}

// ---- the recorder the database reports to ----

namespace {

class BufferRecorder final : public UndoRecorder {
 public:
  bool IsApplying() const override {
    TKVUndoBuf* b = GetCurrentUndoBuf();
    return b && b->IsApplying();
  }
  bool RecordingAllowed() const override {
    TKVUndoBuf* b = GetCurrentUndoBuf();
    return b && b->RecordingAllowed();
  }
  void EntAdded(const EntRecord& e) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->EntAdded(e);
  }
  void EntDeleted(const EntRecord& e) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->EntDeleted(e);
  }
  bool EntChanged(const EntRecord& e) override {
    TKVUndoBuf* b = GetCurrentUndoBuf();
    return b ? b->EntChanged(e) : true;
  }
  bool EntHdrChanged(const EntRecord& e) override {
    TKVUndoBuf* b = GetCurrentUndoBuf();
    return b ? b->EntHdrChanged(e) : true;
  }
  void EntLayerChanged(const EntRecord& e, lgl_addr oldLayer, lgl_addr newPrev, lgl_addr oldPrev,
                       lgl_addr newLayer) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->EntLayerChanged(e, oldLayer, newPrev, oldPrev, newLayer);
  }
  void EntsLinked(const EntRecord& moved, const EntRecord& after) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->EntsLinked(moved, after);
  }
  void EntGroupEndSet(TKVAddrSpace* space, lgl_addr addr, bool value) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->EntGroupEndSet(space, addr, value);
  }
  void XrefDataDeleted(const EntRecord& e) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->XrefDataDeleted(e);
  }
  void XrefDataAdded(const EntRecord& e) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->XrefDataAdded(e);
  }
  void AddDrawEnt(const EntRecord& e, int32_t mode, bool toDisplayList) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->AddDrawEnt(e, mode, toDisplayList);
  }
  void EntHighlighted(bool on, const EntRecord& e, bool white, bool black, bool updateSet) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->EntHighlighted(on, e, white, black, updateSet);
  }
  void SymAttributesEdited(const EntRecord& e, const std::string& oldText, const std::string& newText) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->SymAttributesEdited(e, oldText, newText);
  }
  bool PlineVoidChanged(const EntRecord& v) override {
    TKVUndoBuf* b = GetCurrentUndoBuf();
    return b ? b->PlineVoidChanged(v) : true;
  }
  void VoidAdded(const EntRecord& v, lgl_addr parent) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->VoidAdded(v, parent);
  }
  void VoidDeleted(const EntRecord& v, lgl_addr parent) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->VoidDeleted(v, parent);
  }
  void PlineVoidAdded(const EntRecord& v, lgl_addr parent) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->PlineVoidAdded(v, parent);
  }
  void PlineVoidDeleted(const EntRecord& v, lgl_addr parent) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->PlineVoidDeleted(v, parent);
  }
  void PvertChanged(const PvertRecord& v) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->PvertChanged(v);
  }
  void PvertAdded(const PvertRecord& v) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->PvertAdded(v);
  }
  void PvertDeleted(const PvertRecord& v) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->PvertDeleted(v);
  }
  void LyrChanged(const LyrRecord& r) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->LyrChanged(r);
  }
  void LyrChangedFrom(const LyrRecord& r, const LyrRecord& stored) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->LyrChangedFrom(r, stored);
  }
  void LyrCreated(const LyrRecord& r) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->LyrCreated(r);
  }
  void LyrDestroyed(const LyrRecord& r) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->LyrDestroyed(r);
  }
  void LyrLinked(const LyrRecord& r) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->LyrLinked(r);
  }
  void LyrUnlinked(const LyrRecord& r) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->LyrUnlinked(r);
  }
  void LyrMadeCurrent(lgl_addr oldCurrent, lgl_addr newCurrent) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->LyrMadeCurrent(oldCurrent, newCurrent);
  }
  void LyrsRearranged(std::vector<lgl_addr> newOrder) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->LyrsRearranged(std::move(newOrder));
  }
  void AtrAdded(const AtrRecord& a, int32_t ownerKind, lgl_addr owner) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->AtrAdded(a, ownerKind, owner);
  }
  void AtrDeleted(const AtrRecord& a, int32_t ownerKind, lgl_addr owner) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->AtrDeleted(a, ownerKind, owner);
  }
  void AtrChanged(const AtrRecord& a) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->AtrChanged(a);
  }
  void AddLayoutRedraw(uint16_t flags) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->AddLayoutRedraw(flags);
  }
  void AddPlaceMarker(const std::string& text) override {
    if (TKVUndoBuf* b = GetCurrentUndoBuf()) b->AddPlaceMarker(text);
  }
};

}  // namespace

UndoRecorder& UndoBufferRecorder() {
  static BufferRecorder recorder;
  return recorder;
}

}  // namespace krvn
