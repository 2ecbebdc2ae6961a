#include "plotting/plotter/plotter_command.h"

#include <QtCore/QTime>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/command_state.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/plot_settings.h"
#include "core/settings.h"
#include "core/sheet_preview_settings.h"
#include "core/folders.h"
#include "core/preferences.h"
#include "database/extents.h"
#include "database/plot_scale.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "files/xref_instances.h"
#include "files/xref_layer_states.h"
#include "geometry/constants.h"
#include "layers_symbols/symbol_view_states.h"
#include "commands/active_drawing.h"
#include "views3d/view_projection.h"
#include "views3d/view_steps.h"
#include "plotting/layout/layout_mode.h"
#include "plotting/layout/layout_placement.h"
#include "plotting/layout/layout_settings.h"
#include "plotting/layout/layout_views.h"
#include "plotting/layout_view_frames.h"
#include "plotting/plot_scale_paper.h"
#include "plotting/batch/batch_run.h"
#include "plotting/plotter/batch_source.h"
#include "plotting/plotter/plot_settings_file.h"
#include "plotting/plotter/plotter_settings.h"
#include "plotting/plotter/print_pass.h"
#include "plotting/setup/pen_table.h"
#include "plotting/setup/pen_table_dialog.h"
#include "plotting/setup/pen_table_scales.h"
#include "plotting/setup/print_setup.h"
#include "plotting/setup/print_setup_dialog.h"
#include "plotting/setup/printer_attrs.h"
#include "plotting/setup/printer_bins.h"
#include "plotting/setup/printer_routines.h"
#include "platform/printers/printer_service.h"

namespace krvn {

namespace {

constexpr int32_t kPlotterPickLeaveView = 5;
// The wheel's codes while the preview is shown, which the menus ignore.
constexpr int32_t kKeyWheelPreviewDown = 7106;
constexpr int32_t kKeyWheelPreviewUp = 7107;

enum PlotterSub : int32_t {
  kSubExit = 0,
  kSubMenu = 1,
  kSubPlot = 2,
  kSubScale = 3,
  kSubPenWidth = 6,
  kSubSelection = 7,
  kSubRotationCentre = 15,
  kSubRotationAngle = 16,
  kSubEscapeDisplay = 18,
  kSubEscape = 19,
  kSubEscapeBack = 20,
  kSubViewMenu = 25,
  kSubFinish = 31,
  kSubFinishQuiet = 32,
  kSubStartTime = 30,
  kSubPreview = 63,
  kSubLayoutNext = 64,
};

// Main menu labels, by key.
constexpr int32_t kPlotterLabelMenu = 1;
struct PlotterMenuLabel {
  int32_t key;
  int32_t label;
};
constexpr PlotterMenuLabel kPlotterMenuLabels[] = {{1, 143},  {2, 994},  {3, 219},  {4, 145},  {5, 1324}, {6, 987},
                                     {7, 148},  {8, 1140}, {10, 940}, {13, 1289}, {14, 1286},
                                     {17, 941}, {18, 938}, {19, 18}};

int32_t PlotterNow() {
  const QTime t = QTime::currentTime();
  return t.hour() * 3600 + t.minute() * 60 + t.second();
}

// ---- the display while the plotter runs ----

PlotterViewWindow CurrentViewWindow() {
  return PlotterViewWindow{ScaleTable.currentIndex, ScaleTable.cornerX, ScaleTable.cornerY, ScaleTable.currentFactor};
}

void RestoreSavedWindow(const PlotterState& s) {
  ScaleTable.currentIndex = s.savedWindow.scaleIndex;
  ScaleTable.cornerX = s.savedWindow.cornerX;
  ScaleTable.cornerY = s.savedWindow.cornerY;
  ScaleTable.currentFactor = s.savedWindow.factor;
  ApplyScaleTableView();
}

// The wheel pages the preview (keys the plotter's menus ignore) or pans
// and zooms the drawing.
void WheelForPreview(bool preview) { WheelPanMode(preview); }

// Takes the preview off the drawing window: the drawing in its own window
// again, drawn there, or the preview's sheet would stay on the canvas over
// a view that no longer maps it. The forced form also reloads the
// references that point into this drawing, which the preview may have
// drawn from a stale copy.
void PlotterPreviewOff(PlotterState& s, bool forced) {
  if (!PlotPreviewShown()) return;
  RestoreSavedWindow(s);
  PlotPreviewShown() = false;
  if (forced || !Read_Ini_Bool("Printer", "New Cleanup", true))
    xref_reload_all(true, kXrefClipRegenStep, true, false);
  SetDrawingChanged(128, false);
  WheelForPreview(false);
  RedrawScaleTableView();
}

// The layout mode's sheet gives the drawing window back to the drawing, in
// the window it had when the plotter started. Its picture is the sheet's
// alone: without drawing the drawing anew the window would keep showing the
// sheet over a view that no longer maps it.
void PlotterSheetOff(PlotterState& s) {
  if (!s.sheetOnCanvas) return;
  s.sheetOnCanvas = 0;
  RestoreSavedWindow(s);
  RedrawScaleTableView();
}

// The preview zooms about the window's middle until the sheet fills the
// window: the window is first moved over the sheet, or a sheet placed away
// from the view (about a plan drawn far from the origin) would lie off it.
void CentreViewOnSheet() {
  const double f = ScaleTable.currentFactor;
  const double ww = view_areawidth(), wh = view_areaheight();
  if (!(f > 0) || !std::isfinite(f) || !(ww > 0) || !(wh > 0)) return;
  const point centre = PlotCentre();
  ScaleTable.cornerX = centre.x - ww / f / 2;
  ScaleTable.cornerY = centre.y - wh / f / 2;
  ApplyScaleTableView();
}

void PlotterPreviewShownNow() {
  PlotPreviewShown() = true;
  WheelForPreview(true);
}

// The references' layer states as they were at entry, for the commands
// the plotter hands a key to and for the end.
void PlotterRestoreRefLayers(const PlotterState& s) {
  if (s.batch) return;
  xref_lyrstate_restore(true, kScopeAllLayers, kXrefTempKeyLayout);
  xrefSymLayersSet(true, kScopeAllLayers, kXrefTempKeyLayout);
}

void PlotterSaveRefLayers(PlotterState& s) {
  s.refStatesTaken = 1;
  if (s.batch) return;
  xref_lyrstate_save(kScopeAllLayers, kXrefTempKeyLayout);
  xrefSymAtrCopy(kScopeAllLayers, kXrefTempKeyLayout);
}

// The sizes meant on paper go into paper units at entry and come back at
// the plot scale in force at the end, whatever changed the scale meanwhile.
void PlotterKeepPaperSizes(PlotterState& s) {
  s.scaleAtEntry = SavevarPlotScaleIndex();
  s.sizesKept = SavevarPaperSizes() && ScaleEntryPaperFactor(s.scaleAtEntry) >= fuzz ? 1 : 0;
  if (!s.sizesKept) return;
  for (int32_t i = 0; i < kPlotterKeptSizes; ++i)
    s.keptSizes[i] = cvpaperdis(false, true, Savevar.Get<double>(kPaperSizeOffsets[i]));
}

void PlotterPutBackPaperSizes(PlotterState& s) {
  if (!s.sizesKept) return;
  s.sizesKept = 0;
  // Without a paper factor the sizes cannot be had in drawing units: they
  // stay as the scale change left them. Under the scale of the entry they
  // are what they were, and a size set meanwhile stays.
  if (SavevarPlotScaleIndex() == s.scaleAtEntry || ScaleEntryPaperFactor(SavevarPlotScaleIndex()) < fuzz) return;
  for (int32_t i = 0; i < kPlotterKeptSizes; ++i) {
    const double v = cvpaperdis(false, false, s.keptSizes[i]);
    if (std::isfinite(v)) Savevar.Set<double>(kPaperSizeOffsets[i], v);
  }
  SetSavevarPaperUnit(cvpaperdis(false, false, 1.0));
}

void PlotterShowBrowserAgain(const PlotterState& s) {
  if (!s.browserShown) return;
  if (!Shell().SymbolBrowserShown()) Shell().ShowSymbolBrowser();
}

// A file name a keyboard macro types after the key, up to the exit key or
// Enter; a name without a folder is looked up in the folder given.
bool PlotterMacroFileName(int32_t folder, std::string& file) {
  if (!keyqueue_haskeys() || MacroKeyBuffer.CommentShowing) return false;
  std::string name;
  if (!keyqueue_readstr(name)) return false;
  const bool hasFolder = name.find_first_of("\\/:") != std::string::npos;
  file = hasFolder ? name : PathInFolder(folder, name);
  return true;
}

// The pen table the plot scale names in the drawing's header, or the
// drawing's own.
void PenTableForScale(int32_t scaleIndex) {
  const std::string name = PlotPenTableFor(false, lgl_addr{-1, 0}, scaleIndex);
  LoadColorAssignments(name);
  LoadPenTable(name);
}

void PlotterLabelMenu(const PlotterState&) {
  Lblsinit();
  for (const PlotterMenuLabel& l : kPlotterMenuLabels) Lblseti(l.key, l.label);
  lblsetti(9, 1507, !PlotterSinglePass());
  lblsetti(11, 931, SavevarLayoutMode());
  lblsetti(12, 1331, PlotPlacement.rotated != 0);
  lblsetti(15, 1004, false);
  if (PlotterSinglePass()) lblsetti(16, 1524, PlotterLayerOrder());
  lblson1();
  wrtlvli(kPlotterLabelMenu);
  wrtmsgi(kMsgPlotterPrompt, true);
}

void PlotterEndJob(PlotterState& s) {
  if (PrintJobRunning) EndPrintJob();
  s.jobStarted = 0;
}

// Entry: the printer checks; false ends the command.
bool PlotterPrinterChecks(PlotterState& s) {
  if (!platform::PrinterList().empty()) {
    const int32_t status = PrintSetup.status;
    if (status == -1 || status == -2) {
      if (s.batch) {
        Batcher().SetErrorText(msg_get(kMsgPrinterMissingBatch));
        return false;
      }
      if (printer_any_usable()) {
        if (!printer_missing_ask(status == -2)) return false;
        // Yes takes the default printer for the missing one and shows it in
        // the setup, where the user confirms it or picks another.
        printer_use_default(status == -2);
        if (!ShowPrintSetup()) return false;
      } else {
        plot_warning_box(msg_get(kMsgNoUsablePrinter), msg_get(kMsgPrinterMissingCaption));
        return false;
      }
    } else if (status == 0) {
      if (s.batch) {
        Batcher().SetErrorText(msg_get(kMsgNoPrinterSettings));
        return false;
      }
      if (!printer_any_usable()) {
        plot_warning_box(msg_get(kMsgNoUsablePrinter), msg_get(kMsgPrinterMissingCaption));
        return false;
      }
      plot_warning_box(msg_get(kMsgNoPrinterSettings) + msg_get(kMsgNoPrinterSettings2) +
                           msg_get(kMsgNoPrinterSettings3),
                       msg_get(kMsgNoSettingsCaption));
      // A drawing that still has no sheet would preview and plot nothing:
      // cancelling the setup it was asked for ends the command.
      if (!ShowPrintSetup()) return false;
    }
    if (s.batch && s.batchStop) return false;
  } else {
    if (s.batch) {
      Batcher().SetErrorText(msg_get(kMsgNoPrinterInstalled));
      return false;
    }
    // Plotting to a file and the preview stay possible.
    plot_warning_box(msg_get(kMsgNoPrinterInstalled) + msg_get(kMsgNoPrinterInstalled2),
                     msg_get(kMsgNoPrinterCaption));
  }
  return true;
}

// A drawing whose plot centre was never set would plot about the origin,
// which leaves any plan not drawn around it off the page: its first plot
// takes the middle of what it holds. A centre the user placed, a settings
// file gave or an older drawing stored away from the origin stays; an
// empty drawing waits for its first plot with something in it.
void PlotterCentreNeverSet() {
  if (SavevarSheetCentrePlaced()) return;
  const point stored = PlotCentre();
  if (stored.x != 0 || stored.y != 0) {
    SetSavevarSheetCentrePlaced(true);
    return;
  }
  point min, max, mid;
  dwg_extents(min, max, mid, false);
  if (!ext_finite(min, max) || (max.x <= min.x && max.y <= min.y)) return;
  SetPlotCentre((min.x + max.x) / 2, (min.y + max.y) / 2);
}

void PlotterEnter(PlotterState& s) {
  PlotterKeepPaperSizes(s);
  wrterri(kMsgPlotterStarting, true);
  ShowBusyCursor(true);
  s.browserShown = Shell().SymbolBrowserShown() ? 1 : 0;
  s.multiLayoutPercent = Read_Ini_Integer("Printer", "Multi-Layout Percentage", 100);
  if (s.multiLayoutPercent < 1) s.multiLayoutPercent = 100;
  lbl_save(s.labels);
  printer_attrs_apply(2);
  view_getcurr(s.entryView);
  view_storelayers(s.entryView);
  s.savedAutosave = SavevarAutosaveInterval();
  s.savedInputFlag = MState().call_flag;
  s.changed = 1;
  PlotPreviewShown() = false;
  WheelForPreview(false);
  s.savedWindow = CurrentViewWindow();
  if (SavevarPlotPenWidth() == 0) SetSavevarPlotPenWidth(1);
  if (SavevarPlotScaleIndex() == 0) SetSavevarPlotScaleIndex(ScaleTable.currentIndex);
  PlotterCentreNeverSet();
  s.sub = kSubMenu;
  s.batch = Batcher().IsDriven() ? 1 : 0;
  s.plotToFile = s.batch && Batcher().PlotToFile() ? 1 : 0;
  s.keySent = 0;
  s.batchStop = s.batch && Batcher().StopAfterPrinterChecks() ? 1 : 0;
  UndoBeginNested(GetCurrentUndoBuf(), s.undoToken);
  s.preview = s.batch ? Batcher().Preview() : Read_Ini_Bool("Plot Preview", "DoPreview", true);
  s.previewAtEntry = s.preview;
  if (!PlotterPrinterChecks(s)) {
    // The starting message would stay on the error line of a plotter that
    // never started.
    clrerr();
    ShowBusyCursor(false);
    s.sub = kSubExit;
    return;
  }
  if (Read_Ini_Bool("Printer", "New Initialize", true)) SelectSetupPrinter();
  PlotterSaveRefLayers(s);
  ShowBusyCursor(false);
  SetSavevarInPlotter(true);
  s.savedCopies = PrintCopies;
  MacroPlotRequest macro;
  if (Batcher().MacroPlot(macro) && macro.copies > 0) PrintCopies = macro.copies;
}

// Every way out: the print job ended whatever happened, the printer and
// the labels restored.
void PlotterGiveBackViewScale(PlotterState& s);

void PlotterLeave(PlotterState& s, bool cancelled) {
  PlotterEndJob(s);
  PlotterGiveBackViewScale(s);
  RestorePrinter();
  if (cancelled) PlotterPreviewOff(s, true);
  PlotterRestoreRefLayers(s);
  MState().call_flag = s.savedInputFlag;
  PlotterPreviewOff(s, false);
  PlotterSheetOff(s);
  Shell().PlotScaleReadout();
  UndoEndNested(GetCurrentUndoBuf(), s.undoToken);
  if (!s.batch) Write_Ini_Bool("Plot Preview", "DoPreview", s.preview != 0);
  lbl_restore(s.labels, true);
  WheelForPreview(false);
  PlotterShowBrowserAgain(s);
  PlotPreviewShown() = false;
  PlotterPutBackPaperSizes(s);
  SetSavevarInPlotter(false);
  PrintCopies = s.savedCopies;
  SetSavevarAutosaveInterval(s.savedAutosave);
}

int32_t PlotterNextLayoutView(PlotterState& s);

// The plot window outside layout mode, the plot matrix and the request of
// the print pass; false when the window cannot be had.
int32_t PlotterPlotNow(PlotterState& s) {
  printer_attrs_apply(0);
  if (s.batch) SelectPrinterBin(Batcher().PrinterBinName());
  s.savedAutosave = SavevarAutosaveInterval();
  SetSavevarAutosaveInterval(0);
  lblsinit1();
  PaperSizeByIndex(SavevarPlotPaperIndex(), s.paperMain[0], s.paperMain[1], false, SavevarPlotCustomWidth(),
                   SavevarPlotCustomLength());
  if (IsRotated()) SetPrinterOrientation(2);
  PaperSizeByIndex(SavevarPlotPaperIndex(), s.paperPlot[0], s.paperPlot[1], true, SavevarPlotCustomWidth(),
                   SavevarPlotCustomLength());
  if (!StartPrintJob(s.plotToFile != 0, s.preview != 0)) {
    s.sub = kSubFinish;
    return kResultAgain;
  }
  s.jobStarted = 1;
  if (SavevarLayoutMode()) {
    s.layoutPlottedView = NilAddr();
    return PlotterNextLayoutView(s);
  }
  const int32_t scale = SavevarPlotScaleIndex();
  PenTableForScale(scale);
  MacroPlotRequest macro;
  const bool byMacro = Batcher().MacroPlot(macro);
  if (byMacro && std::fabs(macro.high.x - macro.low.x) > 0.1 && std::fabs(macro.high.y - macro.low.y) > 0.1) {
    s.windowLow = macro.low;
    s.windowHigh = macro.high;
    s.origin = macro.origin;
    s.paperPlot[0] = macro.paperWidth;
    s.paperPlot[1] = macro.paperHeight;
  } else {
    const double w = PaperOnDrawing(s.paperPlot[0], scale);
    const double h = PaperOnDrawing(s.paperPlot[1], scale);
    const point centre = PlotCentre();
    s.windowLow = point{centre.x - w / 2, centre.y - h / 2, 0};
    s.windowHigh = point{s.windowLow.x + w, s.windowLow.y + h, 0};
    s.origin = point{0, 0, 0};
  }
  if (byMacro && macro.selection) {
    s.selection = *macro.selection;
    s.selectionMade = 1;
  }
  const double angle = byMacro ? macro.angle : PlotPlacement.rotated ? PlotPlacement.angle : 0.0;
  point rc = byMacro ? macro.centre : PlotPlacement.rotationCentre;
  mat4 m;
  if ((PrintSetup.layoutRotated != 0) != IsRotated()) {
    const point mid{(s.windowLow.x + s.windowHigh.x) / 2, (s.windowLow.y + s.windowHigh.y) / 2, 0};
    setrotabout(m, mid, 2, -M_PI / 2);
    point t;
    pnt_xform_xy(rc, t, m);
    rc = point{t.x, t.y, rc.z};
    catrotabout(m, rc, 2, angle);
  } else {
    setrotabout(m, rc, 2, angle);
  }
  mat4 inverse;
  mat_invert(m, inverse);
  PlotMatrixInForce() = inverse;
  // What is drawn at the view's scale while printing (sizes kept on paper,
  // the plot scale's stamp) takes the plot scale; the screen never shows it.
  if (!s.viewScaleHeld) {
    s.viewScaleHeld = 1;
    s.heldScaleIndex = ScaleTable.currentIndex;
    s.heldScaleFactor = ScaleTable.currentFactor;
  }
  ScaleTable.currentIndex = scale;
  if (const double f = ScaleEntryFactor(scale); std::isfinite(f) && f > 0) ScaleTable.currentFactor = f;
  const int32_t selection = s.selectionMade ? PlotSelectionHandle(&s.selection) : 0;
  int32_t next = kResultDone;
  menuSub342(selection, s.origin, point{s.paperPlot[0], s.paperPlot[1], 0}, s.windowLow, s.windowHigh, rc, 0, 0,
             &s.print, &next);
  return next;
}

void PlotterGiveBackViewScale(PlotterState& s) {
  if (!s.viewScaleHeld) return;
  s.viewScaleHeld = 0;
  ScaleTable.currentIndex = s.heldScaleIndex;
  ScaleTable.currentFactor = s.heldScaleFactor;
}

// Layout mode: the next layout view of the current sheet after the one
// plotted last goes to the print pass with its own window on the
// drawing, pen table and rotation; with none left the entry view comes
// back.
int32_t PlotterNextLayoutView(PlotterState& s) {
  ViewRecord v;
  bool found = false;
  lgl_addr at = isnil(s.layoutPlottedView) ? view_first() : NilAddr();
  if (!isnil(s.layoutPlottedView) && view_get(v, s.layoutPlottedView)) {
    const auto nextCopy = v.next;
    at = nextCopy;
  }
  for (int32_t guard = 0; !isnil(at) && guard < 100'000 && view_get(v, at); ++guard) {
    {
      const auto nextCopy = v.next;
      at = nextCopy;
    }
    if (IsLayoutViewOf(v, SavevarLayoutSheet())) {
      found = true;
      break;
    }
  }
  if (!found) {
    s.layoutPlotted = 0;
    s.layoutPlottedView = NilAddr();
    layout_restore_view(s.entryView);
    return kResultAgain;
  }
  s.layoutPlotted = 1;
  {
    const auto addrCopy = v.addr;
    s.layoutPlottedView = addrCopy;
  }
  const int32_t scale = v.scaleIndex;
  const std::string pens = PlotPenTableFor(true, v.addr, scale);
  LoadColorAssignments(pens);
  LoadPenTable(pens);
  layout_restore_view(v);
  const double w = PaperOnDrawing(s.paperPlot[0], scale);
  const double h = PaperOnDrawing(s.paperPlot[1], scale);
  const double mainH = PaperOnDrawing(s.paperMain[1], scale);
  s.windowLow = point{v.winX, v.winY, 0};
  s.windowHigh = point{s.windowLow.x + w, s.windowLow.y + h, 0};
  s.origin = point{0, 0, 0};
  double angle = 0;
  point rc{0, 0, 0};
  view_plotrot_get(v, angle, rc);
  mat4 m;
  if ((PrintSetup.layoutRotated != 0) != IsRotated()) {
    settran(m, 0, mainH, 0);
    catrotabout(m, point{s.windowLow.x, s.windowLow.y + mainH, 0}, 2, -M_PI / 2);
    cattran(m, 0, h - mainH, 0);
    point t;
    pnt_xform_xy(rc, t, m);
    rc = point{t.x, t.y, rc.z};
    catrotabout(m, rc, 2, angle);
  } else {
    setrotabout(m, rc, 2, angle);
  }
  mat4 inverse;
  mat_invert(m, inverse);
  PlotMatrixInForce() = inverse;
  const int32_t selection = s.selectionMade ? PlotSelectionHandle(&s.selection) : 0;
  int32_t next = kResultDone;
  menuSub342(selection, s.origin, point{s.paperPlot[0], s.paperPlot[1], 0}, s.windowLow, s.windowHigh, rc, 0, 0,
             &s.print, &next);
  return next;
}

void PlotterFinish(PlotterState& s, bool report) {
  if (report) {
    const int32_t elapsed = PlotElapsed(s.startTime, PlotClock()());
    wrterr(msg_get(kMsgPlotElapsed) + PlotElapsedText(elapsed), true);
    if (s.addTime) SetSavevarPlottingTime(SavevarPlottingTime() + elapsed);
    s.addTime = 0;
  }
  SetSavevarAutosaveInterval(s.savedAutosave);
  PlotterGiveBackViewScale(s);
  mat4 id;
  setident(id);
  PlotMatrixInForce() = id;
  s.sub = s.resume;
}

void PlotterStartPlot(PlotterState& s, bool toFile) {
  s.resume = kSubMenu;
  s.sub = kSubPlot;
  s.selectionMade = 0;
  s.startTime = PlotClock()();
  s.addTime = 1;
  if (toFile) s.plotToFile = 1;
  else WheelForPreview(true);
}

// Back to the preview of the page after a setting that moves or resizes it.
void PlotterShowPreviewAgain(PlotterState& s) {
  RestoreSavedWindow(s);
  PlotterPreviewOff(s, false);
  WheelForPreview(false);
  s.resume = kSubMenu;
  s.sub = kSubPreview;
}

// F6: a keyboard macro names the pen table file; the user gets the editor.
void PlotterPenTableKey() {
  std::string file;
  if (PlotterMacroFileName(PATH_PENTABLE, file)) {
    pentable_attr_set(file);
    return;
  }
  ShowPenTable();
}

// S-F4: a keyboard macro names the settings file; the user gets the open
// dialog, after which the preview shows the page where the file puts it.
void PlotterLoadSettingsKey(PlotterState& s) {
  std::string file;
  if (PlotterMacroFileName(PATH_PLOTTERSETTINGSPATH, file)) {
    LoadPlotSettingsFile(file, true, false);
    return;
  }
  if (OpenPlotSettings()) PlotterShowPreviewAgain(s);
}

// S-F8: a changed printer, paper, orientation or check-plot mode moves the
// page, so a preview on the drawing is made again.
void PlotterPrinterSetupKey(PlotterState& s) {
  const std::string printer = SetupPrinterName();
  const int32_t paper = PrintSetup.paperIndex;
  const uint8_t rotated = PrintSetup.layoutRotated;
  const int32_t checkPlot = PrintSetup.checkPlotMode;
  ShowPrintSetup();
  if (printer == SetupPrinterName() && paper == PrintSetup.paperIndex && rotated == PrintSetup.layoutRotated &&
      checkPlot == PrintSetup.checkPlotMode)
    return;
  if (!PlotPreviewShown()) return;
  s.changed = 1;
  RestoreSavedWindow(s);
  s.resume = kSubMenu;
  s.sub = kSubPreview;
}

// Keys the menu does not know: the display keys and the refresh of the
// drawing window come back here, the rest through the command they name.
void PlotterOtherKey(PlotterState& s, int32_t key) {
  if (key == kCodeRefresh && PlotPreviewShown()) {
    s.resume = s.sub;
    s.changed = 1;
    PlotterPreviewOff(s, true);
    s.sub = kSubEscapeDisplay;
  } else if (key == kKeyPlotterGotoView) {
    if (!s.batch && s.refStatesTaken) {
      PlotterRestoreRefLayers(s);
      s.refStatesTaken = 0;
    }
  } else if (IsDisplayKey(key)) {
    RestoreSavedWindow(s);
    // The key draws the drawing in the window it chooses, which stays.
    s.sheetOnCanvas = 0;
    s.resume = s.sub;
    s.sub = kSubEscapeDisplay;
  } else {
    s.resume = kSubMenu;
    s.sub = kSubEscape;
  }
  s.escape.value = key;
}

void PlotterMenuKey(PlotterState& s, int32_t key) {
  if (key >= 384 && key <= 390) return;
  if (key == kKeyF1) PlotterStartPlot(s, false);
  else if (key == kKeyF1 + 1) {
    // Project batch plotting; its runs leave the preview choice as it was.
    if (s.batch) return;
    const uint8_t preview = s.preview;
    MenuBatchPlot();
    s.preview = preview;
  }
  else if (key == kKeyF1 + 2) PlotterStartPlot(s, true);
  else if (key == kKeyF1 + 3) s.sub = kSubScale;
  else if (key == kKeyF1 + 4) {
    TFPenTableScales scales;
    scales.viewMode = false;
    scales.exec();
  } else if (key == kKeyF1 + 5) {
    PlotterPenTableKey();
  }
  else if (key == kKeyF1 + 6) s.sub = kSubPenWidth;
  else if (key == kKeyF1 + 7) s.sub = kSubSelection;
  else if (key == kKeyF1 + 8) SetPlotterSinglePass(!PlotterSinglePass());
  else if (key == kKeyF1 + 9) {
    RestoreSavedWindow(s);
    PlotterPreviewShownNow();
    s.resume = kSubMenu;
    s.sub = kSubPreview;
  } else if (key == kKeyShiftF1 + 1) {
    PlotPlacement.rotated = PlotPlacement.rotated ? 0 : 1;
    wrtmsgi(PlotPlacement.rotated ? kMsgRotationOn : kMsgRotationOff, true);
    if (PlotPlacement.rotated) {
      s.resume = kSubMenu;
      s.sub = kSubRotationCentre;
    } else {
      PlotterShowPreviewAgain(s);
    }
  } else if (key == kKeyShiftF1 + 2) {
    SavePlotSettings();
  } else if (key == kKeyShiftF1 + 3) {
    PlotterLoadSettingsKey(s);
  } else if (key == kKeyShiftF1 + 4) {
    s.preview = s.preview ? 0 : 1;
    wrtmsgi(s.preview ? kMsgPreviewOn : kMsgPreviewOff, true);
  } else if (key == kKeyShiftF1 + 5) {
    if (PlotterSinglePass()) SetSavevarPlotLayerOrder(!SavevarPlotLayerOrder());
  } else if (key == kKeyShiftF1 + 7) {
    PlotterPrinterSetupKey(s);
  } else if (key == kKeyShiftF1) {
    LayoutModeEnter(s);
  } else if (key == kKeyShiftF1 + 6) {
    LayoutSheetsEnter(s);
  } else if (key == kKeyShiftF1 + 8) {
    s.sub = kSubViewMenu;
  } else if (key == kKeyExit) {
    s.sub = kSubExit;
  } else {
    PlotterOtherKey(s, key);
  }
}

// A key of a layout menu that is none of its own: the drawing window's
// refresh shows the sheet anew, a display key and any other key go as in
// the plot menu; each comes back to the menu it left. False for the
// menu's own keys.
bool LayoutOtherKey(PlotterState& s) {
  if (!LayoutMenuTakesOtherKeys(s.sub) || s.pick.kind != 2) return false;
  const int32_t key = s.pick.key;
  const int32_t n = FnKeyConv(key);
  const bool wheelPages = key == kKeyWheelPreviewDown || key == kKeyWheelPreviewUp;
  if ((n >= 1 && n <= 20) || key == kKeyPageUp || key == kKeyPageDown || wheelPages || (key >= 384 && key <= 390))
    return false;
  s.resume = s.sub;
  if (key == kCodeRefresh) {
    if (!s.sheetShown) return true;
    s.changed = 1;
    s.sheetShown = 0;
    s.sub = kSubShowSheet;
    return true;
  }
  s.escape.value = key;
  if (IsDisplayKey(key)) {
    RestoreSavedWindow(s);
    s.sheetShown = 0;
    s.sheetOnCanvas = 0;
    s.sub = kSubEscapeDisplay;
  } else if (key == kKeyLayoutMadeCurrent) {
    // The drawing already shows in the layout's view: the window of the
    // plotter's start must not come back over it when the key ends the
    // plotter.
    s.sheetShown = 0;
    s.sheetOnCanvas = 0;
    s.sub = kSubEscape;
  } else {
    s.sub = kSubEscape;
  }
  return true;
}

void PlotterContinueHalf(PlotterState& s) {
  switch (s.sub) {
    case kSubMenu:
      if (s.batch) {
        s.sub = kSubExit;
      } else if (s.pick.kind == 2) {
        PlotterMenuKey(s, s.pick.key);
      }
      break;
    case kSubPlot:
    case kSubLayoutNext: s.sub = s.layoutPlotted ? kSubLayoutNext : kSubFinish; break;
    case kSubFinish: PlotterFinish(s, true); break;
    case kSubFinishQuiet: PlotterFinish(s, false); break;
    case kSubScale:
      wrterr(msg_get(kMsgScaleName) + ScaleEntryName(SavevarPlotScaleIndex()), true);
      s.sub = kSubMenu;
      if (s.changed && PlotPreviewShown()) {
        RestoreSavedWindow(s);
        s.resume = kSubMenu;
        s.sub = kSubPreview;
      }
      break;
    case kSubPenWidth:
      SetSavevarPlotPenWidth(std::max(s.penWidth, 1));
      s.sub = kSubMenu;
      break;
    case kSubPreview:
      s.changed = 0;
      PlotterPreviewShownNow();
      s.sub = s.resume;
      break;
    case kSubSelection:
      s.changed = 1;
      PlotPreviewShown() = false;
      if (s.select.result == 0) {
        s.selectionMade = 1;
        s.resume = kSubSelection;
        s.caller = kSubPlot;
        s.sub = kSubStartTime;
      } else if (s.select.key == kKeyExit) {
        s.sub = kSubMenu;
      } else if (s.select.key == kKeyShiftF1 + 4) {
        s.preview = s.preview ? 0 : 1;
      }
      break;
    case kSubStartTime: s.sub = s.caller; break;
    case kSubViewMenu:
      PlotterRestoreRefLayers(s);
      PlotPreviewShown() = false;
      WheelForPreview(false);
      s.sub = kSubMenu;
      break;
    case kSubRotationCentre:
      if (s.pick.kind == 0) {
        PlotPlacement.rotationCentre = point{s.pick.point[0], s.pick.point[1], 0};
        s.sub = kSubRotationAngle;
      } else {
        PlotPlacement.rotated = 0;
        PlotPreviewShown() = false;
        s.sub = kSubMenu;
      }
      break;
    case kSubRotationAngle:
      RestoreSavedWindow(s);
      s.resume = kSubMenu;
      s.sub = kSubPreview;
      break;
    case kSubEscapeBack:
      // The window the display key chose stays: only the preview is gone.
      PlotPreviewShown() = false;
      WheelForPreview(false);
      s.sub = s.resume;
      break;
    case kSubEscapeDisplay:
    case kSubEscape: s.sub = s.resume; break;
    default:
      if (LayoutOtherKey(s)) break;
      if (!LayoutModeContinue(s)) s.sub = kSubExit;
      break;
  }
}

int32_t PlotterPromptHalf(PlotterState& s) {
  int32_t next = kResultDone;
  switch (s.sub) {
    case kSubMenu: {
      const bool wasOpen = PrintJobRunning;
      PlotterEndJob(s);
      if (!wasOpen && !s.batch) ReportPrintTarget();
      if (s.batch) {
        if (s.keySent) {
          s.sub = kSubExit;
          PlotterLeave(s, false);
          return kResultDone;
        }
        s.keySent = 1;
        s.pick.kind = 2;
        s.pick.key = s.plotToFile ? kKeyF1 + 2 : kKeyF1;
        PlotterMenuKey(s, s.pick.key);
        return PlotterPromptHalf(s);
      }
      PlotterLabelMenu(s);
      s.pick.kind = 0;
      callGetpoint(kPlotterPickLeaveView, &s.pick, 0, &next);
      // Every key comes back here: the menu's own table handles the display
      // keys, the drawing window's refresh and Go to view.
      s.pick.callFlag = 0;
      s.pick.key552Ends = 1;
      return next;
    }
    case kSubPlot: return PlotterPlotNow(s);
    case kSubLayoutNext: return PlotterNextLayoutView(s);
    case kSubFinish:
    case kSubFinishQuiet: return kResultAgain;
    case kSubScale:
      menuSub331(&s.changed, &s.scaleRequest, &next);
      return next;
    case kSubPenWidth:
      wrtlvli(148);
      s.penWidth = SavevarPlotPenWidth();
      callGetint(kMsgPenWidthPrompt, &s.penWidth, 2, 0, &s.number, &next);
      return next;
    case kSubSelection:
      Lblsinit();
      lblsetti(15, 1004, s.preview != 0);
      lblson1();
      wrtlvli(kLabelPlotSelection);
      PlotterPreviewOff(s, true);
      PlotterEndJob(s);
      s.select.result = 0;
      callSelEntsMsg(kMsgSelectPrompt, &s.selection, s.fence, &s.select, &next);
      return next;
    case kSubStartTime: {
      s.startTime = PlotClock()();
      PaperSizeByIndex(SavevarPlotPaperIndex(), s.paperPlot[0], s.paperPlot[1], true, SavevarPlotCustomWidth(),
                       SavevarPlotCustomLength());
      return kResultAgain;
    }
    case kSubRotationCentre:
      PlotterPreviewOff(s, true);
      lblsinit1();
      wrtlvli(kLabelRotationCentre);
      wrtmsgi(kMsgRotationCentre, true);
      s.pick.kind = 0;
      callGetpoint(kPlotterPickLeaveView, &s.pick, 0, &next);
      return next;
    case kSubViewMenu:
      PlotterPreviewOff(s, true);
      PlotterRestoreRefLayers(s);
      menuViewer(&next);
      return next;
    case kSubRotationAngle:
      callGetang(kMsgRotationAngle, &PlotPlacement.angle, 0, &s.angle, &next);
      return next;
    case kSubPreview:
      lblsinit1();
      // The preview of the plain sheet ends the layout mode: F1 after it
      // plots the sheet, not the layout views it showed before.
      if (SavevarLayoutMode()) {
        SetSavevarLayoutMode(false);
        s.changed = 1;
      }
      ClearLayoutFrames();
      // The preview draws the drawing under its sheet only when asked: a
      // sheet of the layout mode must not stay under it.
      if (s.sheetOnCanvas) s.changed = 1;
      s.sheetOnCanvas = 0;
      CentreViewOnSheet();
      menuSub337(s.preview, s.changed, &s.sheet, 0, 0, &next);
      return next;
    case kSubEscapeDisplay:
    case kSubEscape:
      PlotterRestoreRefLayers(s);
      callGlobalesc(s.escape.value, &s.escape, &next);
      s.sub = kSubEscapeBack;
      return next;
    case kSubEscapeBack: return kResultAgain;
    default:
      if (int32_t next = 0; LayoutModePrompt(s, next)) return next;
      PlotterLeave(s, false);
      return kResultDone;
  }
}

}  // namespace

bool& PlotPreviewShown() {
  static bool shown = false;
  return shown;
}

std::function<int32_t()>& PlotClock() {
  static std::function<int32_t()> clock = &PlotterNow;
  return clock;
}

int32_t PlotterCommandState(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(PlotterState);
    return kResultDone;
  }
  auto& s = *static_cast<PlotterState*>(*record);
  // Whatever the input was, the sheet's menu is left: its hover goes.
  LayoutHoverOff();
  try {
    if (action == kActionCancel) {
      s.sub = kSubExit;
      PlotterLeave(s, true);
      return kResultDone;
    }
    if (action == kActionEnter) {
      PlotterEnter(s);
    } else {
      PlotterContinueHalf(s);
    }
    return PlotterPromptHalf(s);
  } catch (...) {
    // A job left open by a failure would hold the printer: end it before
    // anything else shows.
    PlotterLeave(s, false);
    throw;
  }
}

void RegisterPlotterStates() {
  RegisterStateProc(kMenuPlotter, &PlotterCommandState);
  RegisterPrintPassState();
  RegisterLayoutPlacementState();
}

}  // namespace krvn
