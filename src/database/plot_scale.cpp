#include "database/plot_scale.h"

#include <string>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/object_lists.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "geometry/constants.h"

namespace krvn {

namespace {

// Kinds the redraw visits.
constexpr int32_t kRedrawKinds[] = {kEntText,   kEntDimension,  kEntSymbol,      kEntXRef,    kEntPlainText,
                                    kEntRtfText, kEntSpreadsheet, kEntAtrText, kEntPolyline, kEntPoint};

bool ShowsPlotScale(const EntRecord& e) { return e.text.text.str().find("@PLOTSCALE") != std::string::npos; }

bool Redrawn(const EntRecord& e) {
  switch (e.kind) {
    case kEntText:
      return e.scaledep != 0 || ShowsPlotScale(e);
    case kEntPlainText:
    case kEntRtfText:
    case kEntPolyline:
      return e.scaledep != 0;
    default:
      return true;
  }
}

}  // namespace

void scale_convsizes(bool toDrawing, bool allow, bool paperSwitch) {
  if (ScaleEntryPaperFactor(SavevarPlotScaleIndex()) < fuzz) return;
  if (toDrawing) {
    if (paperSwitch) {
      for (size_t off : kPaperSizeOffsets)
        Savevar.Set<double>(off, cvpaperdis(false, false, Savevar.Get<double>(off)));
    }
    SetSavevarPaperUnit(cvpaperdis(false, false, 1.0));
  } else if (allow && paperSwitch) {
    for (size_t off : kPaperSizeOffsets) Savevar.Set<double>(off, cvpaperdis(false, true, Savevar.Get<double>(off)));
  }
}

void scale_redrawdep(bool after) {
  if (WindowScaleSwitch) return;
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  if (undo) UndoSuspend(undo, token);
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, 1);
  for (int32_t k : kRedrawKinds) mode_enttype(m, k);
  lgl_addr a;
  EntRecord e;
  TKVAddrSpace* space = ActiveAddrSpace();
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (!Redrawn(e)) continue;
    if (!after) {
      Display().EntDrawMode(e, 0);
      continue;
    }
    Display().EntDrawMode(e, -3);
    if ((e.kind == kEntPlainText || e.kind == kEntRtfText) && space && space->objects)
      space->objects->InvalidateAddr(e.addr);
    Display().EntDrawMode(e, 1);
  }
  Display().CopyBackBuffer();
  if (undo) UndoResume(undo, token);
}

bool scale_setcurr(int32_t index, bool redraw) {
  if (index < 1 || index > kScaleEntries) {
    wrterri(kMsgScaleIndexOutside, true);
    return false;
  }
  if (redraw) scale_redrawdep(false);
  // The sizes travel through paper units only when both scales have a paper
  // factor: otherwise they would stay in paper units, or be taken for them.
  const bool convert = SavevarPaperSizes() && ScaleEntryPaperFactor(SavevarPlotScaleIndex()) >= fuzz &&
                       ScaleEntryPaperFactor(index) >= fuzz;
  scale_convsizes(false, true, convert);
  SetSavevarPlotScaleIndex(index);
  scale_convsizes(true, true, convert);
  if (redraw) scale_redrawdep(true);
  Shell().PlotScaleReadout();
  return true;
}

void plotscale_step(int32_t step) { scale_setcurr(SavevarPlotScaleIndex() + step, true); }

}  // namespace krvn
