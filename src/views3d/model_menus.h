// The function-key menus that gather the 3D commands: the 3D entity menu
// (1008), the 3D edit menu (1063) with its second page of creation
// commands, the 3D settings menu (1024); and the four deferred shading
// states (1074, 1076-1078), which let the screen be repainted before the
// shading runs.
#pragma once

#include <cstdint>
#include <type_traits>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "database/entity_record.h"

namespace krvn {

inline constexpr int32_t kMenuEntity3D = 1008;
inline constexpr int32_t kMenuSettings3D = 1024;
inline constexpr int32_t kMenuEdit3D = 1063;
// The prompts of the two menus in the plan view: numbers of their own, as
// the hatch angle and the template menu prompt with the older ones.
inline constexpr int32_t kPromptEntity3D = 7700;
inline constexpr int32_t kPromptEdit3D = 7701;
inline constexpr int32_t kMenuShadeView = 1074;
inline constexpr int32_t kMenuShadeEntity = 1076;
inline constexpr int32_t kMenuShadeNoStep = 1077;
inline constexpr int32_t kMenuShadeEntity2 = 1078;

// Menus 1008 and 1063.
struct Menu3DRecord {
  int32_t selected;  // the command entered from the menu; 0 while a key is awaited
  int32_t page;      // 1063: 1 or 2
  int32_t arg;       // the argument record of the command entered
  EscapeRequest request;
};

struct Settings3DRecord {
  int32_t state;
  int32_t saved;
  EscapeRequest request;
  IntRequest intReq;
  DisRequest dis;
  int32_t count;
  double value;
};

struct DeferredShade1074Record {
  int32_t flag;
  Sub1074Request request;
};
struct DeferredShadeEntityRecord {
  int32_t flag;
  EntRecord ent;
  int32_t first;
  int32_t second;
};
struct DeferredShadeNoStepRecord {
  int32_t flag;
  int32_t k1;
  int32_t k2;
};
static_assert(std::is_trivially_copyable_v<DeferredShadeEntityRecord>);

// The 3D edit menu offers the 3D edit commands rather than the 2D ones: a
// view that is not plan, or editing forced to 3D.
bool Use3DEdit();
// Set while the 3D edit menu runs.
bool Edit3DMenuActive();
// The function-key menu of the 3D edit commands that macros reach sets and
// clears the same flag.
void SetEdit3DMenuActive(bool on);

}  // namespace krvn
