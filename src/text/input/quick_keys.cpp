#include "text/input/quick_keys.h"

#include <string>

#include "commands/shared_ops.h"
#include "commands/status_readouts.h"
#include "core/lgl_addr.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/settings.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "display/grid.h"

namespace krvn {

namespace {

constexpr int32_t kMsgNothingOnLayer = 6;
constexpr int32_t kMsgColour = 618;
constexpr size_t kSavevarToggle540 = 540;

int32_t g_maxColors = -1;
void ResetQuickKeys() { g_maxColors = -1; }
KRVN_GLOBAL_RESET(&ResetQuickKeys);

bool LastEntity(EntRecord& e) {
  LyrRecord l;
  lyr_fetchcurr(l);
  if (isnil(l.entlast) || !ent_get(e, l.entlast, false)) {
    wrterri(kMsgNothingOnLayer, true);
    return false;
  }
  return true;
}

// Steps from the current layer along the chain to the next layer that is
// on; one walk round the chain at most.
void StepLayer(bool forward) {
  LyrRecord cur;
  lyr_fetchcurr(cur);
  if (isnil(cur.addr)) return;
  const int32_t count = numlayer();
  lgl_addr at = cur.addr;
  LyrRecord l = cur;
  for (int32_t i = 0; i <= count; ++i) {
    lgl_addr next = forward ? l.next : l.prev;
    if (isnil(next)) {
      if (forward) lyr_firstadr(next);
      else lyr_lastadr(next);
    }
    if (isnil(next) || !lyr_get(next, l)) return;
    at = next;
    if (eq_lgl_addr(at, cur.addr)) return;  // round the chain: no other layer is on
    if (l.on) break;
  }
  if (!l.on || eq_lgl_addr(at, cur.addr)) return;
  grid_draw(0);
  lyr_setcurr(at, true, true);
  grid_draw(1);
}

}  // namespace

void LoadMaxColorsInKey() {
  const int32_t v = Read_Ini_Integer("PaletteFile", "MaxColorsinKey", 15) & 0xFF;
  g_maxColors = v == 0 ? 15 : v;
}

uint8_t MaxColorsInKey() {
  if (g_maxColors < 0) LoadMaxColorsInKey();
  return static_cast<uint8_t>(g_maxColors);
}

void LayerColourStep(bool up) {
  LyrRecord l;
  lyr_fetchcurr(l);
  if (isnil(l.addr)) return;
  const int32_t max = MaxColorsInKey();
  int32_t c = l.color;
  if (up) {
    ++c;
    if (c == max + 1 || c > 255) c = 1;
  } else {
    --c;
    if (c < 1) c = max;
  }
  l.color = c;
  lyr_put(l);
  lyr_setcurr(l.addr, true, true);
  std::string name;
  ClrNameTrim(c, true, name);
  std::string text = msg_get(kMsgColour) + name + ".";
  if (text.size() > 80) text.resize(80);
  wrterr(text, true);
  wrtlyr();
}

void EraseLastGroup() {
  EntRecord e;
  if (!LastEntity(e)) return;
  ent_group(e);
  ModeRecord m;
  mode_init(m);
  mode_startat(m, e.addr);
  EraseByMode(m, true, false, true);
}

void EraseLastEntity() {
  EntRecord e;
  if (!LastEntity(e)) return;
  ModeRecord m;
  mode_init(m);
  mode_1ent(m, e);
  EraseByMode(m, true, false, true);
}

void LayerNextOn() { StepLayer(true); }
void LayerPrevOn() { StepLayer(false); }

void LayerFlagToggle540() {
  const bool on = !Savevar.Flag(kSavevarToggle540);
  Savevar.SetFlag(kSavevarToggle540, on);
  wrterri(on ? 142 : 143, true);
  wrtstat();
}

void LayerLockReport() {
  LyrRecord l;
  lyr_fetchcurr(l);
  wrterri(l.lock == 1 ? 140 : 141, true);
  wrtstat();
}

}  // namespace krvn
