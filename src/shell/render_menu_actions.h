// Which action a rendering or material item of the View menu runs. The
// items share tags (the material assignment and the save of the material
// file both carry tag 7), so the action is chosen by the item's name, never
// by its tag. The actions themselves belong to the material and viewer
// subsystem; those it does not have yet stay disabled.
#pragma once

#include <string>

namespace krvn {

enum class RenderAction {
  None,
  MaterialsByColour,   // mRenderByColor
  MaterialsByLayer,    // mRenderByLayer
  MaterialEditor,      // mRenderSettings
  RenderPreferences,   // mRenderPreferences
  LoadMaterialsMerge,  // mRenderLoadDMFMerge
  LoadMaterialsReplace,  // mRenderLoadDMFReplace
  SaveMaterials,       // mRenderSaveDMF
  AssignMaterials,     // mMaterialAssign
};

RenderAction RenderItemAction(const std::string& name);

}  // namespace krvn
