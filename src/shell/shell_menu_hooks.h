// The shell's side of what the subsystems below it ask of the menus, the
// toolbars, the function-key column and the symbol browser. The drawing
// windows' shell hooks build on it, so that one installation serves both.
#pragma once

#include "database/upcalls.h"

namespace krvn {

class ShellMenuHooks : public ShellHooks {
 public:
  void StandardButtonEnable(int32_t tag, bool enabled) override;
  void ClipCubeButtonRefresh() override;
  void SyncProjectionMenu() override;
  void UpdateLaunchLayoutItem() override;
  void RebuildToolboxMenu() override;
  bool RebuildFunctionKeyColumn() override;
  bool FunctionKeyButtonSize(int32_t& width, int32_t& height) override;
  bool FunctionKeyMenuFont(QFont& font) override;
  bool FunctionKeyColumnRight(int32_t& right) override;
  bool SymbolBrowserShown() override;
  void ShowSymbolBrowser() override;
  void SymbolBrowserDrawingChanged() override;
  bool SymbolBrowserConfirmReload(const std::string& name, bool& yes) override;
  bool SymbolBrowserReloadAll() override;
};

}  // namespace krvn
