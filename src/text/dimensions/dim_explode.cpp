#include "text/dimensions/dim_explode.h"

#include <cstring>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/dimension_settings.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "database/entity_store.h"
#include "database/selection_sets.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "text/dimensions/dim_regen.h"

namespace krvn {

namespace {

constexpr int32_t kCaption = 26;
constexpr int32_t kCaptionSelect = -497;
constexpr int32_t kDimExplodePromptSelect = 1250;
constexpr int32_t kMsgKept = 9441;

enum : int32_t { kDimExplodeDone = 0, kSelect = 1 };

// Every entity of the piece set, the next address fetched first so that
// the action may delete the entity.
template <typename F>
void EachPiece(F&& action) {
  ModeRecord m;
  mode_init(m);
  mode_ss(m, kDimPieceSet);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    const EntRecord current = e;
    ent_next(a, current, m);
    action(e);
  }
}

// Explodes every dimension of the selection on unlocked layers; the count
// exploded and the count kept.
void Explode(ModeRecord& selection, int32_t& exploded, int32_t& kept) {
  const lgl_addr layer = SavevarCurrentLayer();
  mode_lyrlocked(selection, false);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, selection); !isnil(a) && ent_get(e, a, false);) {
    const EntRecord current = e;
    ent_next(a, current, selection);
    if (current.kind != kEntDimension) continue;
    if (DimExplodeOne(current)) ++exploded;
    else ++kept;
  }
  SetSavevarCurrentLayer(layer);
}

}  // namespace

bool DimExplodeOne(const EntRecord& dim) {
  const lgl_addr layer = SavevarCurrentLayer();
  stopgroup_all();
  SetSavevarCurrentLayer(dim.layer);
  ent_draw_dl(dim, 0, true);
  ssClear(kDimPieceSet);
  const int32_t refused = DimPiecesRefused();
  const int32_t output = SavevarDimPieceOutput();
  SetSavevarDimPieceOutput(kDimOutAdd);
  PipeCtx c;
  pipe_draw(c);
  draw_ent_pipe(c, dim, 1, false);
  SetSavevarDimPieceOutput(output == kDimOutAdd || output == kDimOutAddNoText ? kDimOutDraw : output);
  // A dimension is only taken away whole: when a piece was refused (or none
  // was made), the pieces that were added go again and the dimension stays.
  const bool whole = DimPiecesRefused() == refused && ssLength(kDimPieceSet) > 0;
  EntRecord copy = dim;
  if (whole && ent_del(copy)) {
    EachPiece([](EntRecord& e) { ent_draw_dl(e, 1, true); });
  } else {
    EachPiece([](EntRecord& e) { ent_del(e); });
    ent_draw_dl(dim, 1, true);
  }
  ssClear(kDimPieceSet);
  stopgroup_all();
  SetSavevarCurrentLayer(layer);
  return whole;
}

int32_t DimExplodeMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DimExplodeState));
    return kResultDone;
  }
  DimExplodeState& r = *static_cast<DimExplodeState*>(*record);
  wrtlvli(kCaption);
  if (action == kActionEnter) {
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.step = kSelect;
  } else if (action == kActionCancel) {
    return kResultDone;
  } else if (r.request.result == 0) {
    int32_t exploded = 0, kept = 0;
    Explode(r.mode, exploded, kept);
    wrtcountmsg(exploded);
    if (kept > 0) wrterr(cvintst(kept) + msg_get(kMsgKept), true);
  } else if (r.request.result == 2 && r.request.key == kKeyExitCode) {
    r.step = kDimExplodeDone;
  }
  if (r.step == kDimExplodeDone) return kResultDone;
  Lblsinit();
  wrtlvl(msg_get(kCaptionSelect), 0);
  mode_init(r.mode);
  mode_lyr(r.mode, kWalkLayersOn);
  int32_t next = kResultDone;
  callSelEntsMsg(kDimExplodePromptSelect, &r.mode, r.fence, &r.request, &next);
  return next;
}

void RegisterDimensionExplodeState() { RegisterStateProc(kMenuDimExplode, &DimExplodeMenu); }

}  // namespace krvn
