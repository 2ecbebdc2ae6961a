// Explode to layers (menu 4033): selected object entities (walls, doors,
// windows, cut-outs, texts, spreadsheets) are turned into the plain
// entities they stand for, written onto companion layers named after their
// own: "<layer>_2d_NN" for the plan form and "<layer>_3d_NN" for the model
// form. The objects themselves stay. The conversion of one entity is also
// exported for macro libraries and plug-ins, handing each produced entity to
// a callback instead of storing it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "commands/menu_entries.h"
#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "display/pipeline.h"
#include "edit2d/edit_common.h"
#include "geometry/matrix.h"

namespace krvn {

inline constexpr int32_t kMenuExplodeToLayers = 4033;
inline constexpr int32_t kMsgExplodeToLayersDone = 4718;

// The callback of the exported conversion: a produced entity, the caller's
// pipe copy of this conversion and a byte of the conversion context.
using SmartEntityCallback = void (*)(EntRecord e, PipeCtx* pipe, uint8_t* context);

// Nothing unless the record is an object entity (kinds 30 to 45) with its
// object. The plan form is produced when asked, or when the model form is
// asked of an object that has none; the model form when asked and the
// object has one. The matrix applies to the produced geometry.
void SmartEntity2RegularEntities(EntRecord e, PipeCtx* pipe, const mat4* matrix, SmartEntityCallback callback,
                                 bool with2D, bool with3D);

// The companion layers made during one run, by form, source layer and space.
struct ExplodeLayerCache {
  struct Target {
    lgl_addr layer;
    std::string name;
  };
  std::map<std::tuple<int32_t, int32_t, int32_t, AddrSpaceId>, Target> entries;
};

// The companion layer of the entity's layer for a form (1 plan, 0 model),
// made on first use; false (nil layer) when the entity's layer cannot be
// read or no layer can be made.
bool ExplodeTargetLayer(ExplodeLayerCache& cache, const EntRecord& e, int32_t planForm, lgl_addr& layer,
                        std::string& name);

// Explodes the object entities of selection set 14 onto their companion
// layers; the count of entities taken.
int32_t ExplodeToLayersRun(bool plan, bool model);

struct ExplodeLayersState {
  int32_t step;  // 0 end, 1 waiting
  uint8_t plan;
  uint8_t model;
  ModeRecord mode;
  point fence[kFenceRoom];
  SelEntsMsgRec request;
};

int32_t ExplodeToLayersMenu(int32_t menu, uint8_t action, void** record, void** args);

void RegisterExplodeLayersStates();

}  // namespace krvn
