// The undo step of a style change.
#include "styles/arch/style_undo.h"

#include <memory>
#include <vector>

#include "core/drawing_state.h"
#include "database/undo_buffer.h"
#include "database/undo_record_base.h"
#include "styles/arch/style_lists.h"

namespace krvn {

namespace {

struct StyleListState {
  std::vector<std::vector<uint8_t>> styles;
  std::string wall, door, window;

  bool operator==(const StyleListState&) const = default;
};

StyleListState Capture(TKVAddrSpace* space) {
  return {SpaceStyleLists(space)->Snapshot(), SavevarWallStyle(), SavevarDoorStyle(), SavevarWindowStyle()};
}

void Put(TKVAddrSpace* space, const StyleListState& s) {
  SpaceStyleLists(space)->Restore(s.styles);
  SetSavevarWallStyle(s.wall);
  SetSavevarDoorStyle(s.door);
  SetSavevarWindowStyle(s.window);
}

// The buffer belongs to one drawing: the record applies to the active one,
// as every record of the buffer does.
class TKVUndoStyleListsRec final : public TKVUndoRecBase {
 public:
  TKVUndoStyleListsRec(TKVUndoBuf* owner, StyleListState before, StyleListState after)
      : TKVUndoRecBase(owner), before_(std::move(before)), after_(std::move(after)) {}
  void Apply(bool redo) override { Put(ActiveAddrSpace(), redo ? after_ : before_); }
  std::string Describe() const override { return "Style list change"; }
  const char* ClassName() const override { return "TKVUndoStyleListsRec"; }

 private:
  StyleListState before_;
  StyleListState after_;
};

}  // namespace

bool RecordStyleListChange(TKVAddrSpace* space, const std::string& stepName, const std::function<void()>& change) {
  StyleListState before = Capture(space);
  change();
  StyleListState after = Capture(space);
  if (after == before) return false;
  TKVUndoBuf* buf = space == ActiveAddrSpace() ? GetCurrentUndoBuf() : nullptr;
  if (!buf || !buf->RecordingAllowed()) return false;
  UndoSetStopPoint(buf);
  buf->SetStepName(stepName);
  const bool taken =
      buf->Offer(std::make_unique<TKVUndoStyleListsRec>(buf, std::move(before), std::move(after)));
  UndoSetStopPoint(buf);
  return taken;
}

}  // namespace krvn
