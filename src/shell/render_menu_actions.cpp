#include "shell/render_menu_actions.h"

#include <utility>

namespace krvn {

RenderAction RenderItemAction(const std::string& name) {
  static const std::pair<const char*, RenderAction> kItems[] = {
      {"mRenderByColor", RenderAction::MaterialsByColour},
      {"mRenderByLayer", RenderAction::MaterialsByLayer},
      {"mRenderSettings", RenderAction::MaterialEditor},
      {"mRenderPreferences", RenderAction::RenderPreferences},
      {"mRenderLoadDMFMerge", RenderAction::LoadMaterialsMerge},
      {"mRenderLoadDMFReplace", RenderAction::LoadMaterialsReplace},
      {"mRenderSaveDMF", RenderAction::SaveMaterials},
      {"mMaterialAssign", RenderAction::AssignMaterials},
  };
  for (const auto& [item, action] : kItems)
    if (name == item) return action;
  return RenderAction::None;
}

}  // namespace krvn
