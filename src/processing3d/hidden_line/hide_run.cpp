// The run, its layer set-up, the exported `hide` and menu state 1034.
#include "processing3d/hidden_line/hide_run.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/message_lines.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/export_registry.h"
#include "display/entity_extent.h"
#include "display/redraw.h"
#include "processing3d/hidden_line/hide_collect.h"
#include "processing3d/hidden_line/hide_pass.h"
#include "processing3d/hidden_line/hide_settings.h"
#include "processing3d/hidden_line/hide_store.h"
#include "display/view_state_matrices.h"

namespace krvn {

namespace {

constexpr int32_t kMenuHideRun = 1034;

ViewBoxRec ExtentRectangle(const ModeRecord& mode) {
  ViewBoxRec r{0, 0, 0, 0};
  bool first = true;
  ModeRecord m = mode;
  lgl_addr at;
  EntRecord e;
  for (ent_first(at, m); !isnil(at);) {
    if (!ent_get(e, at, true)) break;
    ent_next(at, e, m);
    point mn, mx;
    if (!ent_extent(e, mn, mx, false)) continue;
    if (first) {
      r = ViewBoxRec{mx.y, mn.y, mx.x, mn.x};
      first = false;
      continue;
    }
    r.top = std::max(r.top, mx.y);
    r.bottom = std::min(r.bottom, mn.y);
    r.right = std::max(r.right, mx.x);
    r.left = std::min(r.left, mn.x);
  }
  r.top += 1.0;
  r.right += 1.0;
  r.bottom -= 1.0;
  r.left -= 1.0;
  return r;
}

bool EntityRectangle(const ModeRecord& mode, ViewBoxRec& r) {
  ModeRecord m = mode;
  lgl_addr at;
  EntRecord e;
  if (isnil(ent_first(at, m)) || !ent_get(e, at, true) || ent_ispspace(e, false)) return false;
  point mn, mx;
  if (!xref_extent(e, mn, mx, false, true)) return false;
  box_xform(mn, mx, CurrentViewState().ViewMatrix);
  r = ViewBoxRec{mx.y, mn.y, mx.x, mn.x};
  return true;
}

}  // namespace

void hide_layer_setup(LyrRecord& out) {
  LyrRecord cur;
  lyr_fetch(SavevarCurrentLayer(), cur);
  // The settings group of the current layer (grids, z base and height,
  // snap) and its colour; the counters and the chain of a new layer stay
  // its own.
  out.color = cur.color;
  // The four setting points copied as bytes: both records are packed.
  std::memcpy(reinterpret_cast<char*>(&out) + offsetof(LyrRecord, settingA),
              reinterpret_cast<const char*>(&cur) + offsetof(LyrRecord, settingA),
              offsetof(LyrRecord, sflag1) - offsetof(LyrRecord, settingA));
  out.sflag1 = cur.sflag1;
  out.sflag2 = cur.sflag2;
  out.sflag3 = cur.sflag3;
  out.sint = cur.sint;
  out.sreal = cur.sreal;
  out.material = cur.material;
  out.mark = 0;
  out.lock = -1;
  out.grpcounter = 0;
  out.on = 1;
  out.ordinal = numlayer() - 1;
}

void hide_run(uint8_t& result, uint8_t& newLayer, uint8_t extentFlag, uint8_t entityExtent, uint8_t quiet,
              uint8_t keepColour, lgl_addr& outLayer, const ModeRecord& mode, uint8_t showHidden) {
  result = 0;
  SetSvHideRunning(true);
  SetSvHideWriteFailed(0);
  SetSvHideAbort(0);
  if (!quiet) {
    wrtmsgi(extentFlag ? -1084 : -22, false);
    wrterri(-13, false);
  }
  {
    if (!hide_tmp_open(mode)) {
      if (!quiet) wrterri(-41, false);
    } else {
      if (SvHideEntTotal() == 0) {
        if (!quiet) wrterri(-255, false);
      } else {
        int32_t columns = 1, rows = 1;
        if (SvHideTiles()) {
          // A damaged drawing or a macro may hold any grid: below 1 is
          // raised to 1 (and stored), above the command's limit clamped.
          SetSvHideTilesX(std::clamp(SvHideTilesX(), 1, kHideTilesMax));
          SetSvHideTilesY(std::clamp(SvHideTilesY(), 1, kHideTilesMax));
          columns = SvHideTilesX();
          rows = SvHideTilesY();
        }
        if (!extentFlag && !quiet) dwg_redraw(0, false, true);
        LyrRecord out{};
        bool layerOk = true;
        if (newLayer) {
          if (isnil(outLayer) || !lyr_get(outLayer, out)) {
            // No layer to write to: nothing can be stored, so nothing runs.
            layerOk = false;
            if (!quiet) wrterri(-1086, false);
          } else {
            hide_layer_setup(out);
            lyr_put(out);
            HideSetRunStart(out.entlast);
          }
        }
        ViewBoxRec rect = CurrentViewState().box;
        if (extentFlag)
          rect = ExtentRectangle(mode);
        else if (entityExtent && !EntityRectangle(mode, rect))
          rect = CurrentViewState().box;
        int32_t tileNo = 0;
        for (int32_t i = 0; layerOk && i < columns && !SvHideAbort(); ++i) {
          for (int32_t j = 0; j < rows && !SvHideAbort(); ++j) {
            ++tileNo;
            const ModeRecord fresh = mode;
            hide_collect(fresh, i, j, quiet != 0, rect, tileNo);
            if (!SvHideAbort())
              hide_pass(out, newLayer != 0, showHidden != 0, quiet != 0, keepColour != 0, rect, tileNo, j, i);
            result = 1;
            if (!quiet) {
              if (SvHideAbort())
                wrterri(SvHideWriteFailed() ? -712 : -711, false);
              else
                wrterri(-5, false);
            }
          }
        }
      }
      hide_tmp_close();
    }
  }
  newLayer = 0;
  SetSvHideRunning(false);
}

uint8_t hide(ModeRecord mode, lgl_addr* layer, uint8_t flag, uint8_t option) {
  if (!layer) return 0;
  // A mode record that names no drawing or no known walk walks nothing:
  // the run finds no entity and gives 0.
  if (flag == 0) *layer = NilAddr();
  uint8_t result = 0;
  uint8_t newLayer = flag != 0 ? 1 : 0;
  hide_run(result, newLayer, 0, 0, 0, 0, *layer, mode, option);
  return result;
}

int32_t HideState1034(int32_t /*menu*/, uint8_t action, void** /*record*/, void** args) {
  if (action == kActionSize) {
    MState().local_size = 0;
    return kResultDone;
  }
  if (action != kActionEnter) return kResultDone;
  auto* req = args ? static_cast<Hide1034Request*>(*args) : nullptr;
  Lblsinit();
  lblson(false);
  if (!req) return kResultDone;
  uint8_t result = 0;
  uint8_t newLayer = req->b1;
  lgl_addr layer = req->addr;
  ModeRecord mode;
  std::memcpy(&mode, &req->mode, sizeof mode);
  hide_run(result, newLayer, req->b3, 0, 0, req->zero, layer, mode, req->b2);
  req->reserved = result;
  req->b1 = newLayer;
  return kResultDone;
}

void RegisterHiddenLineExports() {
  KRVN_REGISTER_EXPORT("hide", &hide,
                       "uint8_t hide(ModeRecord mode, lgl_addr* layer, uint8_t flag, uint8_t option)");
  RegisterStateProc(kMenuHideRun, &HideState1034);
}

}  // namespace krvn
