// The plotter command (menu 330): the one place where a drawing goes to the
// printer, to a plot file or to the plot preview, whether the user, the
// batch plot run or a macro drives it. It checks the printers, offers the
// main plot menu (plot, plot to file, scale, pen tables, pen width,
// selection, rotation, preview, settings files, printer setup) and runs the
// plot: the plot window from the paper and the plot scale, the plot matrix
// with the paper's quarter turn, the pen table of the scale, the print job
// around the print pass (menu 342), and the elapsed time at the end.
//
// Shift+F1 enters the layout mode (plotting/layout/layout_mode.h); F2
// opens project batch plotting (plotting/batch/batch_run.h).
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

#include "commands/function_labels.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/iteration_modes.h"
#include "database/views.h"

namespace krvn {

inline constexpr int32_t kMenuPlotter = 330;

// Messages of the command.
inline constexpr int32_t kMsgPlotterStarting = 5500;
inline constexpr int32_t kMsgPlotElapsed = 1758;
inline constexpr int32_t kMsgPlotterPrompt = 169;
inline constexpr int32_t kMsgNoPrinterInstalled = 2707;
inline constexpr int32_t kMsgNoPrinterInstalled2 = 2708;
inline constexpr int32_t kMsgNoPrinterSettings = 2757;
inline constexpr int32_t kMsgNoPrinterSettings2 = 2758;
inline constexpr int32_t kMsgNoPrinterSettings3 = 2759;
inline constexpr int32_t kMsgPrinterMissingBatch = 2760;
inline constexpr int32_t kMsgNoPrinterCaption = 4071;
inline constexpr int32_t kMsgNoUsablePrinter = 4081;
inline constexpr int32_t kMsgNoSettingsCaption = 4088;
inline constexpr int32_t kMsgPreviewOn = 3068;
inline constexpr int32_t kMsgPreviewOff = 3069;
inline constexpr int32_t kMsgRotationOn = 1253;
inline constexpr int32_t kMsgRotationOff = 1254;
inline constexpr int32_t kMsgPenWidthPrompt = 174;
inline constexpr int32_t kMsgSelectPrompt = 164;
inline constexpr int32_t kMsgRotationCentre = 327;
inline constexpr int32_t kMsgRotationAngle = 330;
inline constexpr int32_t kMsgScaleName = 171;
inline constexpr int32_t kLabelPlotSelection = 1140;
inline constexpr int32_t kLabelRotationCentre = 26;

// The drawing sizes that stay the same on paper while the command runs:
// taken into paper units at entry, put back at the plot scale in force at
// the end.
inline constexpr int32_t kPlotterKeptSizes = 8;

// The display window the plotter restores after a preview: the scale
// table's view part.
struct PlotterViewWindow {
  int32_t scaleIndex;
  double cornerX;
  double cornerY;
  double factor;
};

// PlotterState: the command's record, zero-filled on push.
struct PlotterState {
  int32_t caller;
  int32_t resume;
  int32_t sub;
  int32_t savedAutosave;
  int32_t multiLayoutPercent;
  double paperMain[2];  // paper units, 32 per inch
  double paperPlot[2];
  point windowLow;
  point windowHigh;
  point origin;
  ModeRecord selection;
  uint8_t selectionMade;
  uint8_t addTime;
  int32_t startTime;  // seconds since midnight
  uint8_t batch;
  uint8_t keySent;
  uint8_t plotToFile;
  uint8_t batchStop;
  uint8_t preview;
  uint8_t changed;
  uint8_t jobStarted;
  uint8_t previewAtEntry;
  int32_t savedCopies;
  int32_t penWidth;  // the prompt's answer, stored when it comes
  LabelSet labels;
  PointRequest pick;
  IntRequest number;
  ValueRequest escape;
  // The scale list's request: it carries the pointer to the changed flag.
  void* scaleRequest;
  Sub342Request print;
  Sub337Request sheet;
  SelEntsMsgRec select;
  DisRequest angle;
  point fence[515];
  ViewRecord entryView;
  PlotterViewWindow savedWindow;
  double keptSizes[kPlotterKeptSizes];
  uint8_t sizesKept;
  uint8_t savedInputFlag;
  uint8_t browserShown;
  uint8_t refStatesTaken;
  int32_t undoToken;
  int32_t scaleAtEntry;
  // The layout mode: the view listed on each key, the view worked on, the
  // placement request and the name typed for a new layout view.
  lgl_addr layoutKeys[12];
  lgl_addr layoutView;
  // The shown sheet's window, kept across the placement's work on one view.
  PlotterViewWindow sheetWindow;
  Sub346Request layout;
  FieldRequest nameRequest;
  uint8_t layoutName[134];
  uint8_t sheetShown;
  // On from the first sheet the layout mode puts on the drawing window
  // until the drawing is drawn there again: a sheet left there by the
  // way back to the plot menu stays until the plotter ends.
  uint8_t sheetOnCanvas;
  // The plot run's layout view plotted last, while views are left.
  lgl_addr layoutPlottedView;
  uint8_t layoutPlotted;
  // The sheet menu: the page of sheets on the keys, the sheet being
  // renamed and which sheets hold layout views.
  int32_t sheetPage;
  int32_t sheetRenamed;
  uint8_t usedSheets[256];
  // Where the sheet menu and the sheet scale go back to: the plot menu,
  // the layout menu or the sheet list of composition.
  int32_t layoutCaller;
  // The view lists on the keys: the first view of the page (shared by the
  // layout views and the saved views), whether views lie before and after
  // it, and the saved views on the keys.
  lgl_addr pageStart;
  uint8_t pageEarlier;
  uint8_t pageLater;
  lgl_addr savedKeys[12];
  // The layers of a layout view on the keys, from the layer page offset.
  lgl_addr layerKeys[17];
  lgl_addr layerPicked;  // the layer the placement switches in the view
  int32_t layerPage;
  uint8_t layerEarlier;
  uint8_t layerLater;
  FieldRequest layerRequest;
  uint8_t layerName[257];
  // Moving (1) or copying (0) views and sheets, and the source sheet.
  uint8_t moveViews;
  int32_t sheetSource;
  // The sheet being cleared and the question's answer.
  int32_t sheetCleared;
  AnswerRequest answer;
  // The saved view a new layout view is made from, and the display noted
  // before it was applied.
  lgl_addr fromSaved;
  ViewRecord notedView;
  // The plot options' number inputs.
  int32_t optionValue;
  // The display's scale while a plot outside layout mode runs at the plot
  // scale, given back when it ends.
  uint8_t viewScaleHeld;
  int32_t heldScaleIndex;
  double heldScaleFactor;
};
static_assert(std::is_trivially_copyable_v<PlotterState>);

// The clock of the plot run: seconds since midnight (replaceable so that a
// run across midnight can be shown).
std::function<int32_t()>& PlotClock();

// On while the plotter shows its preview on the drawing window.
bool& PlotPreviewShown();

// View > Go to view's key: in the plotter it gives the references their
// layer states of the entry back at once.
inline constexpr int32_t kKeyPlotterGotoView = 552;
// The plot-layout popup's Make current: the layout's view is the drawing
// window's view, drawn there, and the plotter ends on it.
inline constexpr int32_t kKeyLayoutMadeCurrent = 553;

int32_t PlotterCommandState(int32_t menu, uint8_t action, void** record, void** args);
void RegisterPlotterStates();

}  // namespace krvn
