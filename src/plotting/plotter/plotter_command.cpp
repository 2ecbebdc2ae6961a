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
#include "display/view_window.h"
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
#include "plotting/setup/printer_routines.h"
#include "platform/printers/printer_service.h"

namespace krvn {

namespace {

constexpr int32_t kPlotterPickLeaveView = 5;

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
                                     {7, 148},  {8, 1140}, {10, 940}, {11, 931}, {13, 1289}, {14, 1286},
                                     {17, 941}, {18, 938}, {19, 18}};

int32_t PlotterNow() {
  const QTime t = QTime::currentTime();
  return t.hour() * 3600 + t.minute() * 60 + t.second();
}

// The plot window's size in drawing units: the paper (32 per inch) at the
// scale's factor.
double PlotterAtScale(double paper, int32_t scaleIndex) { return paper / 32.0 * ScaleEntryFactor(scaleIndex); }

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
      ShowPrintSetup();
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

void PlotterEnter(PlotterState& s) {
  wrterri(kMsgPlotterStarting, true);
  s.multiLayoutPercent = Read_Ini_Integer("Printer", "Multi-Layout Percentage", 100);
  if (s.multiLayoutPercent < 1) s.multiLayoutPercent = 100;
  lbl_save(s.labels);
  printer_attrs_apply(2);
  s.savedAutosave = SavevarAutosaveInterval();
  if (SavevarPlotPenWidth() == 0) SetSavevarPlotPenWidth(1);
  if (SavevarPlotScaleIndex() == 0) SetSavevarPlotScaleIndex(ScaleTable.currentIndex);
  s.sub = kSubMenu;
  s.batch = Batcher().IsDriven() ? 1 : 0;
  s.plotToFile = s.batch && Batcher().PlotToFile() ? 1 : 0;
  s.keySent = 0;
  s.batchStop = s.batch && Batcher().StopAfterPrinterChecks() ? 1 : 0;
  s.preview = s.batch ? Batcher().Preview() : Read_Ini_Bool("Plot Preview", "DoPreview", true);
  s.previewAtEntry = s.preview;
  if (!PlotterPrinterChecks(s)) {
    s.sub = kSubExit;
    return;
  }
  if (Read_Ini_Bool("Printer", "New Initialize", true)) SelectSetupPrinter();
  SetSavevarInPlotter(true);
  s.savedCopies = PrintCopies;
}

// Every way out: the print job ended whatever happened, the printer and
// the labels restored.
void PlotterLeave(PlotterState& s) {
  PlotterEndJob(s);
  RestorePrinter();
  if (!s.batch) Write_Ini_Bool("Plot Preview", "DoPreview", s.preview != 0);
  lbl_restore(s.labels, true);
  SetSavevarInPlotter(false);
  PrintCopies = s.savedCopies;
  SetSavevarAutosaveInterval(s.savedAutosave);
}

// The plot window outside layout mode, the plot matrix and the request of
// the print pass; false when the window cannot be had.
int32_t PlotterPlotNow(PlotterState& s) {
  printer_attrs_apply(0);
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
  const int32_t scale = SavevarPlotScaleIndex();
  PenTableForScale(scale);
  const double w = PlotterAtScale(s.paperPlot[0], scale);
  const double h = PlotterAtScale(s.paperPlot[1], scale);
  const point centre{PlotPlacement.centreX, PlotPlacement.centreY, 0};
  s.windowLow = point{centre.x - w / 2, centre.y - h / 2, 0};
  s.windowHigh = point{s.windowLow.x + w, s.windowLow.y + h, 0};
  s.origin = point{0, 0, 0};
  const double angle = PlotPlacement.rotated ? PlotPlacement.angle : 0.0;
  point rc = PlotPlacement.rotationCentre;
  mat4 m;
  if ((PrintSetup.layoutRotated != 0) != IsRotated()) {
    const point mid{(s.windowLow.x + s.windowHigh.x) / 2, (s.windowLow.y + s.windowHigh.y) / 2, 0};
    setrotabout(m, mid, 3, -M_PI / 2);
    point t;
    pnt_xform_xy(rc, t, m);
    rc = point{t.x, t.y, rc.z};
    catrotabout(m, rc, 3, angle);
  } else {
    setrotabout(m, rc, 3, angle);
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
}

void PlotterMenuKey(PlotterState& s, int32_t key) {
  if (key >= 384 && key <= 390) return;
  if (key == kKeyF1) PlotterStartPlot(s, false);
  else if (key == kKeyF1 + 1) return;  // project batch plotting comes with the batch plot forms
  else if (key == kKeyF1 + 2) PlotterStartPlot(s, true);
  else if (key == kKeyF1 + 3) s.sub = kSubScale;
  else if (key == kKeyF1 + 4) {
    TFPenTableScales scales;
    scales.viewMode = false;
    scales.exec();
  } else if (key == kKeyF1 + 5) {
    ShowPenTable();
  }
  else if (key == kKeyF1 + 6) s.sub = kSubPenWidth;
  else if (key == kKeyF1 + 7) s.sub = kSubSelection;
  else if (key == kKeyF1 + 8) SetPlotterSinglePass(!PlotterSinglePass());
  else if (key == kKeyF1 + 9) {
    s.resume = kSubMenu;
    s.sub = kSubPreview;
  } else if (key == kKeyShiftF1 + 1) {
    PlotPlacement.rotated = PlotPlacement.rotated ? 0 : 1;
    wrtmsgi(PlotPlacement.rotated ? kMsgRotationOn : kMsgRotationOff, true);
    s.resume = kSubMenu;
    s.sub = PlotPlacement.rotated ? kSubRotationCentre : kSubPreview;
  } else if (key == kKeyShiftF1 + 2) {
    SavePlotSettings();
  } else if (key == kKeyShiftF1 + 3) {
    OpenPlotSettings();
  } else if (key == kKeyShiftF1 + 4) {
    s.preview = s.preview ? 0 : 1;
    wrtmsgi(s.preview ? kMsgPreviewOn : kMsgPreviewOff, true);
  } else if (key == kKeyShiftF1 + 5) {
    if (PlotterSinglePass()) SetSavevarPlotLayerOrder(!SavevarPlotLayerOrder());
  } else if (key == kKeyShiftF1 + 7) {
    ShowPrintSetup();
  } else if (key == kKeyShiftF1 || key == kKeyShiftF1 + 6) {
    // The layout mode and its sheets end the command until they are built.
    s.sub = kSubExit;
  } else if (key == kKeyShiftF1 + 8) {
    s.sub = kSubViewMenu;
  } else if (key == kKeyExit) {
    s.sub = kSubExit;
  } else {
    s.resume = kSubMenu;
    s.sub = IsDisplayKey(key) ? kSubEscapeDisplay : kSubEscape;
    s.escape.value = key;
  }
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
    case kSubLayoutNext: s.sub = kSubFinish; break;
    case kSubFinish: PlotterFinish(s, true); break;
    case kSubFinishQuiet: PlotterFinish(s, false); break;
    case kSubScale:
      wrterr(msg_get(kMsgScaleName) + ScaleEntryName(SavevarPlotScaleIndex()), true);
      s.sub = kSubMenu;
      break;
    case kSubPenWidth:
      SetSavevarPlotPenWidth(std::max(s.penWidth, 1));
      s.sub = kSubMenu;
      break;
    case kSubPreview: s.sub = s.resume; break;
    case kSubSelection:
      s.changed = 1;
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
    case kSubViewMenu: s.sub = kSubMenu; break;
    case kSubRotationCentre:
      if (s.pick.kind == 0) {
        PlotPlacement.rotationCentre = point{s.pick.point[0], s.pick.point[1], 0};
        s.sub = kSubRotationAngle;
      } else {
        PlotPlacement.rotated = 0;
        s.sub = kSubMenu;
      }
      break;
    case kSubRotationAngle:
      s.resume = kSubMenu;
      s.sub = kSubPreview;
      break;
    case kSubEscapeDisplay:
    case kSubEscape:
    case kSubEscapeBack: s.sub = s.resume; break;
    default: s.sub = kSubExit; break;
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
          PlotterLeave(s);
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
      return next;
    }
    case kSubPlot: return PlotterPlotNow(s);
    case kSubFinish:
    case kSubFinishQuiet: return kResultAgain;
    case kSubScale:
      menuSub331(&s.changed, nullptr, &next);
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
      lblsinit1();
      wrtlvli(kLabelRotationCentre);
      wrtmsgi(kMsgRotationCentre, true);
      s.pick.kind = 0;
      callGetpoint(kPlotterPickLeaveView, &s.pick, 0, &next);
      return next;
    case kSubViewMenu:
      menuViewer(&next);
      return next;
    case kSubRotationAngle:
      callGetang(kMsgRotationAngle, &PlotPlacement.angle, 0, &s.angle, &next);
      return next;
    case kSubPreview:
      lblsinit1();
      menuSub337(s.preview, s.changed, &s.sheet, 0, 0, &next);
      return next;
    case kSubEscapeDisplay:
    case kSubEscape:
      callGlobalesc(s.escape.value, &s.escape, &next);
      s.sub = kSubEscapeBack;
      return next;
    case kSubEscapeBack: return kResultAgain;
    default:
      PlotterLeave(s);
      return kResultDone;
  }
}

}  // namespace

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
  try {
    if (action == kActionCancel) {
      s.sub = kSubExit;
      PlotterLeave(s);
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
    PlotterLeave(s);
    throw;
  }
}

void RegisterPlotterStates() {
  RegisterStateProc(kMenuPlotter, &PlotterCommandState);
  RegisterPrintPassState();
}

}  // namespace krvn
