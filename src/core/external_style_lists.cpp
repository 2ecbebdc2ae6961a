#include "core/external_style_lists.h"

#include "core/global_state.h"
#include "core/settings.h"

namespace krvn {

namespace {

// Unset until first asked for, and again after the global reset.
int g_showExternalLines = -1;
int g_showExternalHatches = -1;

void ResetShowExternal() {
  g_showExternalLines = -1;
  g_showExternalHatches = -1;
}
KRVN_GLOBAL_RESET(&ResetShowExternal);

}  // namespace

bool ShowExternalLineTypes() {
  if (g_showExternalLines < 0) g_showExternalLines = Read_Ini_Bool("LineTypes", "ShowExternal", true) ? 1 : 0;
  return g_showExternalLines != 0;
}

void SetShowExternalLineTypes(bool on) { g_showExternalLines = on ? 1 : 0; }

bool ShowExternalHatchPatterns() {
  if (g_showExternalHatches < 0)
    g_showExternalHatches = Read_Ini_Bool("HatchPatterns", "ShowExternal", true) ? 1 : 0;
  return g_showExternalHatches != 0;
}

void SetShowExternalHatchPatterns(bool on) { g_showExternalHatches = on ? 1 : 0; }

}  // namespace krvn
