// One state procedure; its states are the settings menu (1), the run (11:
// display starts it through state 1074, continue finishes it), the ambient
// level input (41) and the 3D viewer menu (2).
#include "shading/quick/qs_command.h"

#include <algorithm>
#include <string>

#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/settings.h"
#include "core/text_helpers.h"
#include "database/layer_erase.h"
#include "database/undo_buffer.h"
#include "display/drawing_surface.h"
#include "display/line_output.h"
#include "processing3d/tessellation/tess_contract.h"
#include "shading/quick/qs_settings.h"
#include "controls/form_dpi.h"

namespace krvn {

namespace {

enum : int32_t { kStateLeave = 0, kStateMenu = 1, kStateViewer = 2, kStateRun = 11, kStateAmbient = 41 };

constexpr int32_t kKeyMode = 5;
constexpr int32_t kMsgCaption = -288;
constexpr int32_t kMsgPrompt = -777;
constexpr int32_t kMsgElapsed = -776;
constexpr int32_t kMsgAmbientPrompt = -840;
constexpr int32_t kMsgNoSelSet = 1380;

// F1..F10 are 315..324, Shift+F1..Shift+F10 340..349.
constexpr int32_t F(int32_t n) { return 314 + n; }
constexpr int32_t ShiftF(int32_t n) { return 339 + n; }

// The setting messages are of the second file: ShowErrorMsgNo takes their
// index there.
void SetLight(int32_t light, int32_t message) {
  SetSvQuickShadeLight(light);
  ShowErrorMsgNo(-message);
}

void SetEdges(int32_t edges, int32_t message) {
  SetSvQuickShadeEdges(edges);
  ShowErrorMsgNo(-message);
}

void SetScope(int32_t scope, int32_t message) {
  SetSvQuickShadeScope(scope);
  ShowErrorMsgNo(-message);
}

void ChooseBackground(QsCommandRecord& r) {
  const int32_t dpi = DpiSetAwareness(1);
  const QColor initial(static_cast<int>(r.background & 0xff), static_cast<int>((r.background >> 8) & 0xff),
                       static_cast<int>((r.background >> 16) & 0xff));
  QColorDialog dialog(initial, QApplication::activeWindow());
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  const bool chosen = dialog.exec() == QDialog::Accepted;
  DpiSetAwareness(dpi);
  if (!chosen) return;
  const QColor c = dialog.selectedColor();
  r.background = static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
                 (static_cast<uint32_t>(c.blue()) << 16);
  QsWriteBackColour(r.background);
}

void EndUndo(QsCommandRecord& r) {
  int32_t token = r.undoToken;
  UndoEndNested(GetCurrentUndoBuf(), token);
  r.undoToken = token;
}

}  // namespace

uint32_t QsReadBackColour() { return str2rgb(Read_Ini_String("BackGroundColor", "QuickShaderColor"), 0); }

void QsWriteBackColour(uint32_t colour) {
  std::string text;
  rgb2str(colour, text);
  Write_Ini_String("BackGroundColor", "QuickShaderColor", text);
}

bool QsScopeMode(ModeRecord& mode) {
  mode_init(mode);
  switch (SvQuickShadeScope()) {
    case 1:
      mode_lyr(mode, kWalkLayer);
      return true;
    case 2: {
      const int32_t sets = SavevarSelSetBits() & 0xff;
      if (sets == 0) return false;
      mode_ss(mode, bitfirst(sets));
      return true;
    }
    default:
      mode_lyr(mode, kWalkLayersOn);
      return true;
  }
}

bool QsPrepareRun(QsCommandRecord& r) {
  int32_t token = 0;
  UndoBeginNested(GetCurrentUndoBuf(), token);
  r.undoToken = token;
  bool ok = QsScopeMode(r.mode);
  if (!ok) {
    wrterri(kMsgNoSelSet, false);
  } else if (!lyr_initin(r.scratch)) {
    ShowErrMsg41();
    ok = false;
  }
  r.previousState = kStateMenu;
  if (ok) {
    r.state = kStateRun;
    return true;
  }
  r.state = kStateMenu;
  EndUndo(r);
  return false;
}

void QsLabels() {
  Lblsinit();
  Lblseti(1, 125);
  Lblseti(3, 391);
  Lblseti(4, -327);
  lblsetti(5, -285, CullBackFaces());
  lblsetti(6, -293, SvQuickShadeLight() == 0);
  lblsetti(7, -294, SvQuickShadeLight() == 1);
  lblsetti(8, -295, SvQuickShadeLight() == 2);
  lblsetti(9, -290, SvQuickShadeEdges() == 0);
  lblsetti(10, -289, SvQuickShadeEdges() == 1);
  lblsetti(11, -291, SvQuickShadeEdges() == 2);
  lblsetti(12, -292, SvQuickShadeEdges() == 3);
  lblsetti(14, 569, SvQuickShadeScope() == 0);
  lblsetti(15, -66, SvQuickShadeScope() == 1);
  lblsetti(16, 622, SvQuickShadeScope() == 2);
  Lblseti(19, -49);
  Lblseti(20, 233);
  lblson(false);
}

void QsKey(QsCommandRecord& r, int32_t key) {
  if (key == F(1)) {
    QsPrepareRun(r);
  } else if (key == F(3)) {
    ChooseBackground(r);
  } else if (key == F(4)) {
    r.state = kStateAmbient;
  } else if (key == F(5)) {
    uint8_t flag = CullBackFaces() ? 1 : 0;
    ToggleFlagMsg(flag, 762, 763);
    SetCullBackFaces(flag != 0);
  } else if (key >= F(6) && key <= F(8)) {
    SetLight(key - F(6), -782 - (key - F(6)));
  } else if (key == F(9)) {
    SetEdges(0, -779);
  } else if (key == F(10)) {
    SetEdges(1, -778);
  } else if (key == ShiftF(1)) {
    SetEdges(2, -780);
  } else if (key == ShiftF(2)) {
    SetEdges(3, -781);
  } else if (key == ShiftF(4)) {
    SetScope(0, -772);
  } else if (key == ShiftF(5)) {
    SetScope(1, -773);
  } else if (key == ShiftF(6)) {
    SetScope(2, -774);
  } else if (key == ShiftF(9)) {
    r.previousState = kStateMenu;
    r.state = kStateViewer;
  } else if (key == ShiftF(10)) {
    r.state = kStateLeave;
  }
}

int32_t QuickShadeCommand(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(QsCommandRecord));
    return kResultDone;
  }
  auto& r = *static_cast<QsCommandRecord*>(*record);
  if (action == kActionEnter) {
    r.smooth = 0;
    r.background = QsReadBackColour();
    r.undoToken = 0;
    r.state = kStateMenu;
  } else if (action == kActionCancel) {
    r.state = kStateLeave;
  } else {
    switch (r.state) {
      case kStateMenu: {
        const PointRequest p = r.request.pick;
        if (p.kind != 0) QsKey(r, p.key);
        break;
      }
      case kStateRun: {
        int32_t now = 0;
        NowSeconds(now);
        wrtelapsed(ElapsedSeconds(r.startTime, now), kMsgElapsed);
        LyrRecord scratch = r.scratch;
        lyr_fetch(scratch.addr, scratch);
        lyr_erase(scratch);
        r.scratch = scratch;
        r.state = kStateMenu;
        EndUndo(r);
        break;
      }
      case kStateAmbient:
        SetSvQuickShadeAmbient(std::clamp(r.ambient, 1, 10));
        r.state = kStateMenu;
        break;
      default:
        r.state = kStateMenu;
    }
  }

  int32_t next = kResultDone;
  switch (r.state) {
    case kStateMenu:
      wrtlvli(kMsgCaption);
      QsLabels();
      ShowMsgNo(-kMsgPrompt);
      callGetpoint(kKeyMode, &r.request.pick, 0, &next);
      return next;
    case kStateRun: {
      r.background = QsReadBackColour();
      NowSeconds(r.startTime);
      wrtlvli(kMsgCaption);
      if (DrawingSurface* s = ActiveSurface()) {
        const uint32_t saved = s->Background();
        s->SetBackground(r.background);
        draw_clip_rect();
        s->SetBackground(saved);
      }
      const lgl_addr scratch = r.scratch.addr;
      // State 1074 hands its two bytes on as the run's smooth and cull.
      menuSub1074(scratch, r.mode, SvQuickShadeLight(), SvQuickShadeEdges(), r.smooth,
                  Sv.Get<uint8_t>(kSvCullBackFaces), &r.args, &next);
      return next;
    }
    case kStateAmbient:
      r.ambient = SvQuickShadeAmbient();
      callGetint_r(kMsgAmbientPrompt, &r.ambient, 2, 0, &next, &r.request.integer);
      return next;
    case kStateViewer:
      menuViewer(&next);
      return next;
    default:
      return kResultDone;
  }
}

void RegisterQuickShadeStates() { RegisterStateProc(kMenuQuickShade, &QuickShadeCommand); }

}  // namespace krvn
