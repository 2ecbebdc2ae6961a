// Menu 5011: one state procedure whose sub-states are the command's menus.
// Each pass shows the prompt, sets the labels of the current sub-state and
// asks its input; the answer comes back with action 2.
#include "shading/settings/shade_command.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_store.h"
#include "database/views.h"
#include "controls/colour_palette_dialog.h"
#include "commands/entity_highlight.h"
#include "files/xref_draw.h"
#include "geometry/matrix.h"
#include "shading/glshade/shade_window.h"
#include "shading/settings/gl_setting_dialog.h"
#include "shading/settings/light_markers.h"
#include "display/view_state_matrices.h"

namespace krvn {

namespace {

enum : int32_t {
  kSubDone = 0,
  kSubMain = 1,
  kSubLight = 2,
  kSubViews = 3,
  kSubAmbient = 4,
  kSubColour = 5,
  kSubPosition = 6,
  kSubHighlight = 7,
  kSubRename = 8,
  kSubName = 9,
  kSubSize = 10,
  kSubElevation1 = 11,
  kSubElevation2 = 12,
  kSubShadowMarks = 13,
};

constexpr int32_t kKeyMode = 5;
constexpr int32_t kPointMode = 4;
constexpr int32_t kExitLabel = 233;
constexpr int32_t kViewsLabel = -49;
constexpr int32_t kShadeLabel = -340;
constexpr int32_t kMsgPrompt = -883;
constexpr int32_t kMsgLightPos = -884;
constexpr int32_t kMsgLightPosLine = 1292;

// F1..F10 are 315..324, Shift+F1..Shift+F10 340..349.
constexpr int32_t F(int32_t n) { return 314 + n; }
constexpr int32_t ShiftF(int32_t n) { return 339 + n; }

GLLightRec& Light(ShadeCmdRecord& s) { return s.lights[std::clamp(s.light, 1, kGLLightCount) - 1]; }

std::string DistText(double d) {
  const std::string t = cvdisst(std::fabs(d));
  return d < 0 ? "-" + t : t;
}

void ReadAll(ShadeCmdRecord& s) {
  GLLights lights;
  ReadGLShadeSettings(lights, s.settings);
  for (int32_t k = 0; k < kGLLightCount; ++k) s.lights[k] = lights[static_cast<size_t>(k)];
}

void Shade(ShadeCmdRecord& s) {
  GLLights lights;
  for (int32_t k = 0; k < kGLLightCount; ++k) lights[static_cast<size_t>(k)] = s.lights[k];
  ShadeModel(lights, s.settings);
  keyqueue_clear();
}

bool ShowLightsNow(const ShadeCmdRecord& s) { return s.settings.showLights != 0; }

void MainLabels(const ShadeCmdRecord& s) {
  Lblsinit();
  Lblseti(1, kShadeLabel);
  for (int32_t k = 1; k <= kGLLightCount; ++k) {
    const GLLightRec& l = s.lights[k - 1];
    Lblsett(k + 1, GLLightRecName(l), l.on != 0, std::string());
  }
  Lblseti(9, -366);
  Lblseti(10, -342);
  Lblseti(11, -344);
  Lblseti(12, -348);
  lblsetti(13, -354, s.settings.edgeType == 0);
  lblsetti(14, -355, s.settings.edgeType == 1);
  lblsetti(15, -356, s.settings.edgeType == 2);
  Lblseti(16, 436);
  lblsetti(17, -341, ShowLightsNow(s));
  Lblseti(18, -349);
  Lblseti(19, kViewsLabel);
  Lblseti(20, kExitLabel);
  lblson(false);
}

void LightLabels(ShadeCmdRecord& s) {
  const GLLightRec& l = Light(s);
  Lblsinit();
  Lblseti(1, kShadeLabel);
  lblsetti(2, -346, l.on != 0);
  if (l.on) {
    Lblseti(3, -538);
    lblsetti(5, -365, l.castsShadow != 0);
    Lblseti(10, -343);
  }
  Lblseti(19, kViewsLabel);
  Lblseti(20, kExitLabel);
  lblson(false);
}

void PositionLabels(const ShadeCmdRecord& s) {
  Lblsinit();
  Lblseti(1, kShadeLabel);
  lblsetti(3, -171, s.settings.cursor3D != 0);
  if (!s.settings.cursor3D) {
    lblsetti(4, -107, s.settings.zMode == 1);
    lblsetti(5, -109, s.settings.zMode == 2);
    lblsetti(6, -113, s.settings.zMode == 3);
    lblsetti(7, -108, s.settings.zMode == 4);
    Lblseti(10, -110);
    Lblseti(11, -114);
  }
  Lblseti(19, kViewsLabel);
  Lblseti(20, kExitLabel);
  lblson(false);
}

void HighlightLabels(const ShadeCmdRecord& s) {
  Lblsinit();
  Lblseti(1, kShadeLabel);
  for (int32_t level = 0; level <= 3; ++level) lblsetti(2 + level, -350 - level, s.settings.highlight == level);
  Lblseti(19, kViewsLabel);
  Lblseti(20, kExitLabel);
  lblson(false);
}

void RenameLabels(const ShadeCmdRecord& s) {
  Lblsinit();
  for (int32_t k = 1; k <= kGLLightCount; ++k) {
    const GLLightRec& l = s.lights[k - 1];
    Lblsett(k, GLLightRecName(l), l.on != 0, std::string());
  }
  Lblseti(19, kViewsLabel);
  Lblseti(20, kExitLabel);
  lblson(false);
}

double ZModeElevation(int32_t mode) {
  switch (mode) {
    case 2: return SvSymElevation1();
    case 3: return SvSymElevation2();
    case 4: return SavevarZHeight();
    default: return SavevarZBase();
  }
}

void SetShadeInt(const char* name, int16_t& field, int32_t value) {
  field = static_cast<int16_t>(value);
  SetGLShadeInt(name, value);
}

void ToggleShowLights(ShadeCmdRecord& s) {
  const bool on = !ShowLightsNow(s);
  xref_draw_lights(on);
  mat4 I;
  setident(I);
  for (int32_t k = 1; k <= kGLLightCount; ++k)
    if (s.lights[k - 1].on) DrawLightMarkerInView(s.lights[k - 1], on ? 1 : 0, k, I);
  wrterri(on ? -888 : -885, false);
  s.settings.showLights = on ? 1 : 0;
  SetGLShadeInt("glShowLts", on ? 1 : 0);
  SetSavevarXRefLightsShown(on);
}

void ViewsMenu(ShadeCmdRecord& s) {
  s.returnSubState = s.subState;
  s.subState = kSubViews;
}

void MainKey(ShadeCmdRecord& s, int32_t key) {
  if (key == F(1)) {
    Shade(s);
  } else if (key >= F(2) && key <= F(8)) {
    s.light = key - F(1);
    s.subState = kSubLight;
  } else if (key == F(9)) {
    mode_init(s.mode);
    mode_lyr(s.mode, 1);
    lgl_addr at;
    EntRecord e;
    ModeRecord m = s.mode;
    for (ent_first(at, m); ent_get(e, at, false);) {
      ent_next(at, e, m);
      if (!ent_ispspace(e, false) && EntReceivesShadows(e)) hi_lite(true, e, true, true);
    }
    wrterri(-1230, false);
    s.subState = kSubShadowMarks;
  } else if (key == F(10)) {
    GLLights lights;
    for (int32_t k = 0; k < kGLLightCount; ++k) lights[static_cast<size_t>(k)] = s.lights[k];
    const GlSettingResult result = RunGlSettingDialog(lights, s.settings);
    ReadAll(s);
    if (result == GlSettingResult::Shade) Shade(s);
  } else if (key == ShiftF(1)) {
    s.subState = kSubAmbient;
  } else if (key == ShiftF(2)) {
    s.subState = kSubHighlight;
  } else if (key >= ShiftF(3) && key <= ShiftF(5)) {
    const int32_t type = key - ShiftF(3);
    SetShadeInt("glEdgTyp", s.settings.edgeType, type);
    wrterri(-893 - type, false);
  } else if (key == ShiftF(6)) {
    s.subState = kSubRename;
  } else if (key == ShiftF(7)) {
    ToggleShowLights(s);
  } else if (key == ShiftF(8)) {
    s.subState = kSubSize;
  } else if (key == ShiftF(9)) {
    ViewsMenu(s);
  } else if (key == ShiftF(10)) {
    s.subState = kSubDone;
  }
}

void LightKey(ShadeCmdRecord& s, int32_t key) {
  GLLightRec& l = Light(s);
  if (key == F(1)) {
    Shade(s);
  } else if (key == F(2)) {
    l.on = l.on ? 0 : 1;
    wrterr(GLLightRecName(l) + msg_get(l.on ? -898 : -899), false);
    SetGLLightOn(s.light, l.on != 0, ShowLightsNow(s));
  } else if (key == F(3)) {
    s.subState = kSubColour;
  } else if (key == F(5)) {
    l.castsShadow = l.castsShadow ? 0 : 1;
    wrterr(GLLightRecName(l) + msg_get(l.castsShadow ? -1228 : -1229), false);
    SetGLLightShadow(s.light, l.castsShadow != 0);
  } else if (key == F(10)) {
    ShowLightPos(l.position, kMsgLightPos);
    view_savecurrslot();
    s.pickViewMode = SvViewMode();
    s.subState = kSubPosition;
  } else if (key == ShiftF(9)) {
    ViewsMenu(s);
  } else if (key == ShiftF(10)) {
    s.subState = kSubMain;
  }
}

void PositionPoint(ShadeCmdRecord& s, point p) {
  if (!s.settings.cursor3D) {
    p.z = ZModeElevation(s.settings.zMode);
    const int32_t mode = SvViewMode();
    if (mode == 1 || (mode >= 5 && mode <= 8)) {
      mat4 inverse;
      mat_invert(CurrentViewState().ViewMatrix, inverse);
      point r;
      pnt_xform(p, r, inverse);
      p = r;
    }
  }
  GLLightRec& l = Light(s);
  l.position = p;
  ShowLightPos(p, kMsgLightPos);
  SetGLLightPos(s.light, p, ShowLightsNow(s));
}

void PositionKey(ShadeCmdRecord& s, int32_t key) {
  if (key == F(1)) {
    Shade(s);
  } else if (key == F(3)) {
    uint8_t flag = s.settings.cursor3D;
    ToggleFlagMsg(flag, -728, -729);
    s.settings.cursor3D = flag;
    SetGLShadeInt("glCursor3D", flag);
  } else if (key >= F(4) && key <= F(7) && !s.settings.cursor3D) {
    static const int32_t kMessages[4] = {911, -896, -897, 912};
    const int32_t mode = key - F(3);
    SetShadeInt("glZmode1", s.settings.zMode, mode);
    wrterr(msg_get(kMessages[mode - 1]) + DistText(ZModeElevation(mode)), false);
  } else if (key == F(10) && !s.settings.cursor3D) {
    s.subState = kSubElevation1;
  } else if (key == ShiftF(1) && !s.settings.cursor3D) {
    s.subState = kSubElevation2;
  } else if (key == ShiftF(9)) {
    ViewsMenu(s);
  } else if (key == ShiftF(10)) {
    s.subState = kSubLight;
    if (s.pickViewMode == 3) {
      view_setmodein(3, false);
      ViewRecord v;
      view_init(v);
      view_getcurr(v);
      view_setcurr(v, true, true);
    }
  }
}

void MarkSelection(ShadeCmdRecord& s) {
  ModeRecord m = s.mode;
  mode_lyrlocked(m, false);
  lgl_addr at;
  EntRecord e;
  for (ent_first(at, m); ent_get(e, at, false);) {
    ent_next(at, e, m);
    if (ent_ispspace(e, false)) continue;
    SetEntReceivesShadows(e, s.shadowMark != 0);
    hi_lite(s.shadowMark != 0, e, true, true);
  }
  wrterri(-1230, false);
}

// Action 2: the answer of the current sub-state's request.
void Answer(ShadeCmdRecord& s) {
  switch (s.subState) {
    case kSubMain: {
      const PointRequest r = s.request.pick;
      if (r.kind != 0) MainKey(s, r.key);
      break;
    }
    case kSubLight: {
      const PointRequest r = s.request.pick;
      if (r.kind != 0) LightKey(s, r.key);
      break;
    }
    case kSubViews:
      s.subState = s.returnSubState;
      break;
    case kSubAmbient:
      SetShadeInt("glAmbInt", s.settings.ambient, std::clamp(s.value, 0, 100));
      s.subState = kSubMain;
      break;
    case kSubColour:
      Light(s).colour = s.value;
      SetGLLightColor(s.light, s.value);
      s.subState = kSubLight;
      break;
    case kSubPosition: {
      const PointRequest r = s.request.pick;
      if (r.kind == 0)
        PositionPoint(s, point{r.point[0], r.point[1], r.point[2]});
      else
        PositionKey(s, r.key);
      break;
    }
    case kSubHighlight: {
      const PointRequest r = s.request.pick;
      if (r.kind == 0) break;
      if (r.key == F(1)) Shade(s);
      else if (r.key >= F(2) && r.key <= F(5)) SetShadeInt("glSmooth", s.settings.highlight, r.key - F(2));
      else if (r.key == ShiftF(9)) ViewsMenu(s);
      else if (r.key == ShiftF(10)) s.subState = kSubMain;
      break;
    }
    case kSubRename: {
      const PointRequest r = s.request.pick;
      if (r.kind == 0) break;
      if (r.key >= F(1) && r.key <= F(7)) {
        s.light = r.key - F(1) + 1;
        s.subState = kSubName;
      } else if (r.key == ShiftF(9)) {
        ViewsMenu(s);
      } else if (r.key == ShiftF(10)) {
        s.subState = kSubMain;
      }
      break;
    }
    case kSubName: {
      const FieldRequest f = s.request.field;
      if (f.answerKind != 2) {
        const std::string name(reinterpret_cast<const char*>(s.name + 1), std::min<size_t>(s.name[0], 8));
        SetGLLightRecName(Light(s), name);
        SetGLLightName(s.light, name);
      }
      s.subState = kSubRename;
      break;
    }
    case kSubSize:
      SetShadeInt("glScale", s.settings.scale, std::clamp(s.value, 10, 1000));
      s.subState = kSubMain;
      break;
    case kSubElevation1:
    case kSubElevation2:
      s.subState = kSubPosition;
      break;
    case kSubShadowMarks: {
      const SelEntsMsgRec r = s.request.select;
      if (r.result == 2) {
        if (r.key == F(10)) {
          bool flag = s.shadowMark != 0;
          msgtoggle(flag, -1232, -1233);
          s.shadowMark = flag ? 1 : 0;
        } else if (r.key == ShiftF(10)) {
          unhilite_all(true, true, false);
          s.subState = kSubMain;
        }
      } else {
        MarkSelection(s);
      }
      break;
    }
    default:
      s.subState = kSubDone;
  }
}

// The labels and the request of the current sub-state.
int32_t Ask(ShadeCmdRecord& s) {
  if (s.subState == kSubDone) return kResultDone;
  wrtmsgi(kMsgPrompt, false);
  int32_t next = kResultDone;
  switch (s.subState) {
    case kSubMain:
      wrtlvli(-339);
      MainLabels(s);
      callGetpoint(kKeyMode, &s.request.pick, 0, &next);
      return next;
    case kSubLight:
      LightLabels(s);
      callGetpoint(kKeyMode, &s.request.pick, 0, &next);
      return next;
    case kSubViews:
      menuViewer(&next);
      return next;
    case kSubAmbient:
      s.value = s.settings.ambient;
      callGetint_r(-889, &s.value, 3, 0, &next, &s.request.integer);
      return next;
    case kSubColour: {
      Lblsinit();
      lblson(false);
      s.value = Light(s).colour;
      int32_t colour = s.value;
      if (PickPaletteColor(kPickFreeColour, colour)) s.value = colour;
      callNone(&next);
      return next;
    }
    case kSubPosition:
      PositionLabels(s);
      if (s.settings.cursor3D)
        menu3dPoint(&s.request.pick, &next);
      else
        callGetpoint(kPointMode, &s.request.pick, 0, &next);
      return next;
    case kSubHighlight:
      HighlightLabels(s);
      callGetpoint(kKeyMode, &s.request.pick, 0, &next);
      return next;
    case kSubRename:
      RenameLabels(s);
      wrtmsgi(-892, false);
      callGetpoint(kKeyMode, &s.request.pick, 0, &next);
      return next;
    case kSubName: {
      Lblsinit();
      Lblseti(20, kExitLabel);
      lblson(false);
      wrtmsgi(-891, false);
      const std::string name = GLLightRecName(Light(s));
      s.name[0] = static_cast<uint8_t>(std::min<size_t>(name.size(), 132));
      std::memcpy(s.name + 1, name.data(), s.name[0]);
      callDgetstr132(s.name, 8, &s.request.field, &next);
      return next;
    }
    case kSubSize:
      s.value = s.settings.scale;
      callGetint_r(-886, &s.value, 4, 0, &next, &s.request.integer);
      return next;
    case kSubElevation1:
    case kSubElevation2: {
      const bool first = s.subState == kSubElevation1;
      const int32_t prompt = first ? -188 : -195;
      wrtmsgi(prompt, false);
      s.elevation = first ? SvSymElevation1() : SvSymElevation2();
      callGetDis(prompt, &s.elevation, 0, &s.request.distance, &next);
      return next;
    }
    case kSubShadowMarks:
      Lblsinit();
      lblsetti(10, -367, s.shadowMark != 0);
      lblson(false);
      callSelEntsMsg(-1231, &s.mode, s.fence, &s.request.select, &next);
      return next;
    default:
      return kResultDone;
  }
}

}  // namespace

void ShowLightPos(const point& p, int32_t message) {
  std::string line = msg_get(kMsgLightPosLine);
  auto put = [&line](size_t at, std::string text) {
    text.resize(15, ' ');
    if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
    line.replace(at, text.size(), text);
  };
  put(3, DistText(p.x));
  put(22, DistText(p.y));
  put(40, DistText(p.z));
  wrterr(msg_get(message) + line, false);
}

int32_t ShadeCmd(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ShadeCmdRecord));
    return kResultDone;
  }
  auto& s = *static_cast<ShadeCmdRecord*>(*record);
  if (action == kActionEnter) {
    s.subState = kSubMain;
    s.light = 1;
    s.shadowMark = 1;
    ReadAll(s);
  } else if (action == kActionCancel) {
    s.subState = kSubDone;
  } else {
    // The elevations are entered straight into the drawing's settings.
    if (s.subState == kSubElevation1) SetSvSymElevation1(s.elevation);
    if (s.subState == kSubElevation2) SetSvSymElevation2(s.elevation);
    Answer(s);
  }
  return Ask(s);
}

void RegisterShadeStates() {
  RegisterStateProc(kMenuShadeCommand, &ShadeCmd);
  InstallShadeHandoff();
}

}  // namespace krvn
