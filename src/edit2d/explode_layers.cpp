#include "edit2d/explode_layers.h"

#include <cstdio>
#include <string>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/entity_copy.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/export_registry.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/object_entities.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "commands/selection.h"
#include "database/symbol_table.h"

namespace krvn {

namespace {

constexpr int32_t kKindFirstObject = 30;
constexpr int32_t kKindLastObject = 45;
constexpr int32_t kPlanMode = 2;
constexpr int32_t kModelMode = 1;

bool IsObjectKind(int32_t kind) { return kind >= kKindFirstObject && kind <= kKindLastObject; }

TKVEntityObj* ObjectOf(EntRecord& e) {
  if (!IsObjectKind(e.kind)) return nullptr;
  TKVEntityObj* obj = ObjectFromId(e.obj.obj);
  return obj ? obj : objent_attach(e, e.kind, true, false);
}

// Every object has a plan form; only architectural ones a model form.
bool HasModelForm(TKVEntityObj* obj) { return obj->IsArch(); }

bool IsIdentity(const mat4& m) {
  mat4 id;
  setident(id);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m.m[i][j] != id.m[i][j]) return false;
  return true;
}

// The produced entity at the end of the target layer's chain, its geometry
// carried by the walk's matrix.
void CopyProduced(const EntRecord& produced, const ObjDrawContext& ctx, LyrRecord& target) {
  EntRecord out;
  if (!ent_copyto(ActiveAddrSpace(), produced, out, false, false, true, target)) return;
  if (!IsIdentity(ctx.matrix)) ent_tran(out, ctx.matrix, false, true);
}

void ExplodeForm(ExplodeLayerCache& cache, TKVEntityObj* obj, const EntRecord& e, bool plan) {
  lgl_addr layer;
  std::string name;
  if (!ExplodeTargetLayer(cache, e, plan ? 1 : 0, layer, name)) return;
  LyrRecord target;
  if (!lyr_get(layer, target)) return;
  ObjDrawContext ctx;
  mat4 identity;
  setident(identity);
  objent_explode(obj, e, ctx, plan ? kPlanMode : kModelMode,
                 [&target](const EntRecord& produced, ObjDrawContext& c) { CopyProduced(produced, c, target); },
                 identity);
  lyr_put(target);
  lyr_endgroup(layer);
}

std::string CandidateName(const std::string& base, int32_t c) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "_%02d", static_cast<int>(c));
  return base + digits;
}

bool CacheHoldsName(const ExplodeLayerCache& cache, const std::string& name) {
  for (const auto& [key, t] : cache.entries)
    if (SameTextIgnoringCase(t.name, name)) return true;
  return false;
}

void ShowLabels(const ExplodeLayersState& r) {
  wrtlvli(-524);
  Lblsinit();
  lblsetti(7, -522, r.plan != 0);
  lblsetti(8, -523, r.model != 0);
  if ((r.plan || r.model) && ssLength(kSetScratch14) > 0) Lblseti(10, -521);
  Lblseti(20, kLabelExit);
}

void TakeSelection(ExplodeLayersState& r) {
  ModeRecord m = r.mode;
  mode_lyrlocked(m, false);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (!IsObjectKind(e.kind) || ssMember(kSetScratch14, e)) continue;
    if (ssAdd(kSetScratch14, e)) hi_lite(true, e, true, false);
  }
}

void Unhighlight() {
  ForEachInSet(kSetScratch14, [](EntRecord& e) {
    hi_lite(false, e, true, false);
    return true;
  });
  ssClear(kSetScratch14);
}

}  // namespace

void SmartEntity2RegularEntities(EntRecord e, PipeCtx* pipe, const mat4* matrix, SmartEntityCallback callback,
                                 bool with2D, bool with3D) {
  if (!IsObjectKind(e.kind) || !callback) return;
  TKVEntityObj* obj = ObjectOf(e);
  if (!obj) return;
  PipeCtx copy{};
  if (pipe) copy = *pipe;
  mat4 m;
  if (matrix) m = *matrix;
  else setident(m);
  uint8_t context = 0;
  auto hand = [&](const EntRecord& produced, ObjDrawContext& ctx) {
    EntRecord out = produced;
    if (!IsIdentity(ctx.matrix)) ent_tranany(out, ctx.matrix, false, false, 0);
    callback(out, &copy, &context);
  };
  ObjDrawContext ctx;
  const bool model = HasModelForm(obj);
  if (with2D || (with3D && !model)) objent_explode(obj, e, ctx, kPlanMode, hand, m);
  if (with3D && model) objent_explode(obj, e, ctx, kModelMode, hand, m);
}

bool ExplodeTargetLayer(ExplodeLayerCache& cache, const EntRecord& e, int32_t planForm, lgl_addr& layer,
                        std::string& name) {
  layer = NilAddr();
  name.clear();
  const lgl_addr src = e.layer;
  const auto key = std::make_tuple(planForm, static_cast<int32_t>(src.page), static_cast<int32_t>(src.offset),
                                   static_cast<AddrSpaceId>(e.space));
  if (auto it = cache.entries.find(key); it != cache.entries.end()) {
    layer = it->second.layer;
    name = it->second.name;
    return true;
  }
  TKVAddrSpace* space = ActiveAddrSpace();
  LyrRecord source;
  if (!space || !ReadLayerRecord(space, src, source)) return false;
  const std::string base = GetFullLayerName(source) + (planForm == 1 ? "_2d" : "_3d");
  std::string candidate;
  for (int32_t c = 1;; ++c) {
    candidate = CandidateName(base, c);
    LyrRecord found;
    if (!FindLayerByFullName(space, space->firstLayer, candidate, found) && !CacheHoldsName(cache, candidate)) break;
  }
  if (lyr_countfrom(space, space->firstLayer) >= LayerLimit) return false;
  LyrRecord made;
  if (!lyr_addcopy(made, space, source, false, false)) return false;
  lgl_addr first = space->firstLayer, last = space->lastLayer;
  lyr_append(made, space, first, last);
  space->firstLayer = first;
  space->lastLayer = last;
  SetFullLayerName(made, true, candidate, false);
  layer = made.addr;
  name = candidate;
  cache.entries[key] = {layer, name};
  return true;
}

int32_t ExplodeToLayersRun(bool plan, bool model) {
  lyr_endgroup(SavevarCurrentLayer());
  int32_t count = 0;
  ExplodeLayerCache cache;
  ForEachInSet(kSetScratch14, [&](EntRecord& e) {
    hi_lite(false, e, true, false);
    TKVEntityObj* obj = ObjectOf(e);
    if (!obj) return true;
    ++count;
    const bool hasModel = HasModelForm(obj);
    if (plan || (model && !hasModel)) ExplodeForm(cache, obj, e, true);
    if (model && hasModel) ExplodeForm(cache, obj, e, false);
    return true;
  });
  std::string text = msg_get(kMsgExplodeToLayersDone);
  text += std::to_string(count);
  text += msg_get(count == 1 ? 132 : 133);
  wrterr(text, true);
  lyr_endgroup(SavevarCurrentLayer());
  ssClear(kSetScratch14);
  UndoSetStopPoint(GetCurrentUndoBuf());
  return count;
}

int32_t ExplodeToLayersMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ExplodeLayersState));
    return kResultDone;
  }
  ExplodeLayersState& r = OwnRecord<ExplodeLayersState>(record);
  if (action == kActionEnter) {
    r.step = 1;
    r.plan = 1;
    r.model = 1;
    mode_init(r.mode);
    ssClear(kSetScratch14);
  } else if (action == kActionCancel) {
    r.step = 0;
  } else if (r.request.result == 0) {
    TakeSelection(r);
    mode_init(r.mode);
  } else if (r.request.result == 2) {
    const int32_t f = FnKeyConv(r.request.key);
    if (f == 7) r.plan = r.plan ? 0 : 1;
    else if (f == 8) r.model = r.model ? 0 : 1;
    else if (f == 10 && (r.plan || r.model) && ssLength(kSetScratch14) > 0) ExplodeToLayersRun(r.plan, r.model);
    else if (f == 20) r.step = 0;
  }
  if (r.step == 0) {
    Unhighlight();
    return kResultDone;
  }
  int32_t next = kResultDone;
  ShowLabels(r);
  callSelEntsMsg(-1730, &r.mode, r.fence, &r.request, &next);
  return next;
}

void RegisterExplodeLayersStates() {
  RegisterStateProc(kMenuExplodeToLayers, &ExplodeToLayersMenu);
  KRVN_REGISTER_EXPORT("SmartEntity2RegularEntities", &SmartEntity2RegularEntities,
                       "void SmartEntity2RegularEntities(EntRecord e, PipeCtx* pipe, const mat4* matrix, "
                       "void (*callback)(EntRecord e, PipeCtx* pipe, uint8_t* context), bool with2D, bool with3D)");
}

}  // namespace krvn
