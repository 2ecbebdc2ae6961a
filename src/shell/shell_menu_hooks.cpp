#include "shell/shell_menu_hooks.h"

#include <QtGui/QFont>

#include "commands/symbol_browser_model.h"
#include "shell/file_commands.h"
#include "shell/function_key_column.h"
#include "shell/main_window.h"
#include "shell/symbol_browser_frame.h"
#include "shell/toolbar_builtin.h"
#include "shell/toolbars.h"
#include "shell/toolbox_menu.h"
#include "shell/view_menu_commands.h"

namespace krvn {

namespace {

TBKorvaneMenu* FunctionKeyColumn() {
  TfTalvex* main = MainWindow();
  return main ? main->FunctionKeys() : nullptr;
}

}  // namespace

void ShellMenuHooks::StandardButtonEnable(int32_t tag, bool enabled) {
  TfTalvex* main = MainWindow();
  if (!main) return;
  if (TMainToolbars* bars = main->Toolbars())
    if (TStandardToolbar* standard = bars->Standard()) standard->EnableButton(tag, enabled, std::string(), false);
}

void ShellMenuHooks::ClipCubeButtonRefresh() {
  if (TMainToolbars* toolbars = MainToolbars(); toolbars && toolbars->View()) toolbars->View()->ClipCubeRefresh();
}

void ShellMenuHooks::SyncProjectionMenu() { krvn::SyncProjectionMenu(); }

void ShellMenuHooks::UpdateLaunchLayoutItem() { krvn::UpdateLaunchLayoutItem(); }

void ShellMenuHooks::RebuildToolboxMenu() { krvn::RebuildToolboxMenu(); }

bool ShellMenuHooks::RebuildFunctionKeyColumn() {
  TBKorvaneMenu* column = FunctionKeyColumn();
  if (!column) return false;
  column->fkey_column_build();
  return true;
}

bool ShellMenuHooks::FunctionKeyButtonSize(int32_t& width, int32_t& height) {
  TBKorvaneMenu* column = FunctionKeyColumn();
  if (!column) return false;
  const QSize size = column->fkey_button_size();
  width = size.width();
  height = size.height();
  return true;
}

bool ShellMenuHooks::FunctionKeyMenuFont(QFont& font) {
  TBKorvaneMenu* column = FunctionKeyColumn();
  if (!column) return false;
  font = column->MenuFont();
  return true;
}

bool ShellMenuHooks::FunctionKeyColumnRight(int32_t& right) {
  TBKorvaneMenu* column = FunctionKeyColumn();
  if (!column || !column->isVisible()) return false;
  right = column->geometry().right() + 1;
  return true;
}

bool ShellMenuHooks::SymbolBrowserShown() {
  TFrameSymBrowse* browser = SymBrowser();
  return browser && browser->BrowserVisible();
}

void ShellMenuHooks::ShowSymbolBrowser() {
  if (TFrameSymBrowse* browser = SymBrowser()) browser->ShowBrowser(true);
}

bool ShellMenuHooks::SymbolBrowserConfirmReload(const std::string& name, bool& yes) {
  TFrameSymBrowse* browser = SymBrowser();
  if (!browser) return false;
  yes = browser->ConfirmReload(name);
  return true;
}

bool ShellMenuHooks::SymbolBrowserReloadAll() {
  TFrameSymBrowse* browser = SymBrowser();
  if (!browser) return false;
  browser->ReloadAll(true, true);
  return true;
}

void ShellMenuHooks::SymbolBrowserDrawingChanged() {
  if (TFrameSymBrowse* browser = SymBrowser();
      browser && browser->BrowserVisible() && browser->Model().Source() == BrowseSource::Drawing)
    browser->RefreshListing();
}

}  // namespace krvn
