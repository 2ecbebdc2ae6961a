#include "commands/symbol_pick_sources.h"

#include "commands/template_window.h"
#include "core/preferences.h"
#include "layers_symbols/symbol_templates.h"
#include "platform/virtual_keys.h"

namespace krvn {

namespace {

SymbolPickSources g_default_pick_sources;
SymbolPickSources* g_pick_sources = &g_default_pick_sources;

}  // namespace

SymbolPickSources& PickSources() { return *g_pick_sources; }

SymbolPickSources* SetSymbolPickSources(SymbolPickSources* sources) {
  SymbolPickSources* old = g_pick_sources == &g_default_pick_sources ? nullptr : g_pick_sources;
  g_pick_sources = sources ? sources : &g_default_pick_sources;
  return old;
}

std::string CurSymbolName() { return PickSources().CurSymbolName(); }

int32_t SymbolPickSources::TemplatePickMode() { return TemplateWindowState.cursorInTemplate ? 1 : 0; }

bool SymbolPickSources::InferenceSnapOn() {
  return Prefs.InferenceSnapping && (Prefs.DynamicSnap || Prefs.DynamicSnapHint);
}

bool SymbolPickSources::ShiftHeld() { return (platform::KeyboardModifiersNow() & platform::kModShift) != 0; }

int32_t SymbolPickSources::TemplateSymbolAt(point at, std::string& name) {
  return TemplateWindowState.cursorInTemplate ? TemplateWindowSymbolAt(at, name) : -1;
}

}  // namespace krvn
