// The dimension root menu (300): the four dimension commands on its keys,
// with the drawing's text settings prepared for dimension text while any
// of them runs and put back when the user leaves.
#include <cstdint>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "core/dimension_settings.h"
#include "core/message_lines.h"
#include "database/entity_text.h"
#include "text/dimensions/dim_linear.h"

namespace krvn {

namespace {

namespace tsDimRoot = text_settings;

struct DimRootState {
  int32_t step;
  double angle, slant, aspect, zHeight;
  int32_t weight;
  int32_t unit;
  PointRequest request;
};

constexpr int32_t kRootKeys = 1;
constexpr int32_t kCommands[4] = {301, 302, 303, 304};

void RestoreDimRoot(const DimRootState& r) {
  SetSavevarDimInProgress(false);
  Savevar.Set<double>(tsDimRoot::kTextAngle, r.angle);
  Savevar.Set<int32_t>(tsDimRoot::kTextWeight, r.weight);
  Savevar.Set<double>(tsDimRoot::kTextSlant, r.slant);
  Savevar.Set<double>(tsDimRoot::kTextAspect, r.aspect);
  SetSavevarZHeight(r.zHeight);
  SetSavevarUnitSystem(r.unit);
}

}  // namespace

int32_t DimRootMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DimRootState));
    return kResultDone;
  }
  DimRootState& r = *static_cast<DimRootState*>(*record);
  if (action == kActionEnter) {
    r = DimRootState{};
    if (SavevarDmaspct() < 1e-12) SetSavevarDmaspct(1.0);
    r.angle = Savevar.Get<double>(tsDimRoot::kTextAngle);
    r.weight = Savevar.Get<int32_t>(tsDimRoot::kTextWeight);
    r.slant = Savevar.Get<double>(tsDimRoot::kTextSlant);
    r.aspect = Savevar.Get<double>(tsDimRoot::kTextAspect);
    r.zHeight = SavevarZHeight();
    r.unit = SavevarUnitSystem();
    Savevar.Set<double>(tsDimRoot::kTextAngle, 0.0);
    Savevar.Set<int32_t>(tsDimRoot::kTextWeight, 1);
    Savevar.Set<double>(tsDimRoot::kTextSlant, 0.0);
    Savevar.Set<double>(tsDimRoot::kTextAspect, 1.0);
    SetSavevarZHeight(SavevarZBase());
    r.step = SavevarDmdirect() ? 2 : kRootKeys;
  } else if (action == kActionCancel) {
    RestoreDimRoot(r);
    return kResultDone;
  } else if (r.step == kRootKeys) {
    const PointRequest& p = r.request;
    const int32_t f = p.kind == 2 ? FnKeyConv(p.key) : 0;
    if (f >= 1 && f <= 4 && RegisteredStateProc(kCommands[f - 1])) r.step = f + 1;
    else if (f == 20) r.step = 0;
  } else {
    r.step = kRootKeys;  // a dimension command returned
  }
  wrtlvli(6);
  if (r.step == 0) {
    RestoreDimRoot(r);
    return kResultDone;
  }
  if (r.step >= 2 && r.step <= 5) return kCommands[r.step - 2];
  Lblsinit();
  Lblseti(1, 55);
  Lblseti(2, 56);
  Lblseti(3, 57);
  Lblseti(4, 288);
  Lblseti(20, 233);
  lblson1();
  wrtmsgi(691, true);
  int32_t next = kResultDone;
  callGetpoint(0, &r.request, 0, &next);
  return next;
}

void RegisterDimensionRootState() { RegisterStateProc(kMenuDimRoot, &DimRootMenu); }

}  // namespace krvn
