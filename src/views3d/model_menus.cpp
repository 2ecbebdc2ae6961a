// The 3D entity menu (1008), the 3D edit menu (1063, two pages), the 3D
// settings menu (1024) and the deferred shading states (1074, 1076-1078).
#include "views3d/model_menus.h"

#include <array>
#include <cmath>
#include <cstring>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/root_menu.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/modelling_settings.h"
#include "core/global_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "database/upcalls.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "commands/active_drawing.h"
#include "views3d/edit3d_common.h"
#include "views3d/arc_cylinder_commands.h"
#include "views3d/cone_dome_torus_commands.h"
#include "views3d/curve_mesh_commands.h"
#include "views3d/line_marker.h"
#include "views3d/modelling_common.h"
#include "views3d/modelling_states.h"
#include "views3d/polygon_commands.h"
#include "views3d/revolution_command.h"

namespace krvn {

namespace {

bool g_edit3DMenuActive = false;
void ResetEditSwitch() { g_edit3DMenuActive = false; }
const GlobalResetRegistration kResetEditSwitch(&ResetEditSwitch);

template <typename R>
R& Own(void** record) {
  return *static_cast<R*>(*record);
}

// Enters a command: the menu number, with the argument 1066 and 1052 take.
int32_t EnterCommand(int32_t menu, int32_t& arg) {
  int32_t next = kResultDone;
  if (menu == kMenuPolyMenu) {
    arg = 1;
    menu3d1066(1, &arg, &next);
    return next;
  }
  SetNextMenu(menu, &next);
  return next;
}

// ---- 3D entity menu (1008) and page 2 of the 3D edit menu ------------------------------------

// Keys 1..20 of the entity page: the label and the command (0 none).
struct PageKey {
  int32_t label;
  int32_t menu;
};
constexpr std::array<PageKey, 20> kEntityPage = {{{-39, 1009},
                                                  {-40, 1066},
                                                  {-68, 1014},
                                                  {-99, 1067},
                                                  {0, 0},
                                                  {-53, 1013},
                                                  {-41, 1016},
                                                  {-177, 1017},
                                                  {-42, 1036},
                                                  {-43, 1019},
                                                  {-44, 1021},
                                                  {-45, 1020},
                                                  {0, 0},
                                                  {-200, 1041},
                                                  {-46, 1022},
                                                  {-47, 1072},
                                                  {-254, 1064},
                                                  {0, 0},
                                                  {-49, 1001},
                                                  {233, 0}}};

void EntityLabels(int32_t exitLabel) {
  Lblsinit();
  for (size_t k = 0; k < kEntityPage.size(); ++k)
    if (kEntityPage[k].label != 0) Lblseti(static_cast<int32_t>(k + 1), kEntityPage[k].label);
  // Key 20 keeps the label given here (page 1 of the 3D edit menu on the
  // edit menu's second page): the exit label would name a key that pages.
  Lblseti(20, exitLabel);
  lblson(false);
}

int32_t AskKey(Menu3DRecord& r) {
  int32_t next = kResultDone;
  callGetesc(0, &r.request, &next);
  return next;
}

int32_t ShowEntityMenu(Menu3DRecord& r) {
  r.selected = 0;
  EntityLabels(233);
  wrtlvli(-33);
  wrtmsgi(kPromptEntity3D, true);
  return AskKey(r);
}

int32_t EntityMenuState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(Menu3DRecord);
    return kResultDone;
  }
  auto& r = Own<Menu3DRecord>(record);
  root_shared_flag = 0;
  if (action == kActionCancel) return kResultDone;
  if (action == kActionEnter || r.selected != 0) return ShowEntityMenu(r);
  const int f = FnKeyConv(r.request.KeyCode);
  if (f == kExitKey) return kResultDone;
  if (f < 1 || f > 19 || kEntityPage[static_cast<size_t>(f - 1)].menu == 0) return ShowEntityMenu(r);
  r.selected = kEntityPage[static_cast<size_t>(f - 1)].menu;
  return EnterCommand(r.selected, r.arg);
}

// ---- 3D edit menu (1063) ---------------------------------------------------------------------

// Page 1: the label, the 3D command and the 2D one (0: the same).
struct EditKey {
  int32_t label;
  int32_t menu3d;
  int32_t menu2d;
};
constexpr std::array<EditKey, 20> kEditPage1 = {{{22, 1027, 500},
                                                 {24, 1028, 501},
                                                 {26, 1029, 516},
                                                 {28, 1044, 518},
                                                 {29, 1045, 563},
                                                 {10, 1030, 517},
                                                 {32, 1026, 566},
                                                 {282, 1031, 0},
                                                 {-496, 1032, 0},
                                                 {-511, 1128, 0},
                                                 {21, 540, 0},
                                                 {240, 533, 0},
                                                 {2, 1024, 0},
                                                 {0, 0, 0},
                                                 {-1, 1033, 0},
                                                 {-339, 5011, 0},
                                                 {-423, 1127, 0},
                                                 {253, 0, 0},
                                                 {-49, 1001, 0},
                                                 {-33, 0, 0}}};

int32_t ShowEditPage(Menu3DRecord& r) {
  r.selected = 0;
  Display().ShowBusyCursor(false);
  const bool view = SvViewMode() != 0;
  if (r.page == 2) {
    EntityLabels(-510);
    wrtlvli(-33);
    wrtmsgi(view ? 755 : kPromptEntity3D, true);
  } else {
    Lblsinit();
    for (size_t k = 0; k < kEditPage1.size(); ++k)
      if (kEditPage1[k].label != 0) Lblseti(static_cast<int32_t>(k + 1), kEditPage1[k].label);
    // Key 20 turns to page 2 and says so.
    lblson(false);
    wrtlvli(-510);
    wrtmsgi(view ? 754 : kPromptEdit3D, true);
  }
  return AskKey(r);
}

void LeaveEditMenu() { g_edit3DMenuActive = false; }

int32_t EditMenuState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(Menu3DRecord);
    return kResultDone;
  }
  auto& r = Own<Menu3DRecord>(record);
  root_shared_flag = 0;
  if (action == kActionCancel) {
    LeaveEditMenu();
    return kResultDone;
  }
  if (action == kActionEnter) {
    g_edit3DMenuActive = true;
    for (size_t at : kSvEdit3DResets) Sv.Set<uint8_t>(at, 0);
    r.page = 1;
    return ShowEditPage(r);
  }
  if (r.selected != 0) return ShowEditPage(r);
  const int f = FnKeyConv(r.request.KeyCode);
  if (f < 1 || f > 20) return ShowEditPage(r);
  if (r.page == 2) {
    if (f == kExitKey) {
      r.page = 1;
      return ShowEditPage(r);
    }
    const int32_t menu = kEntityPage[static_cast<size_t>(f - 1)].menu;
    if (menu == 0) return ShowEditPage(r);
    r.selected = menu;
    return EnterCommand(menu, r.arg);
  }
  if (f == kExitKey) {
    r.page = 2;
    return ShowEditPage(r);
  }
  if (f == 18) {
    LeaveEditMenu();
    return kResultDone;
  }
  const EditKey& k = kEditPage1[static_cast<size_t>(f - 1)];
  if (k.menu3d == 0) return ShowEditPage(r);
  r.selected = k.menu2d != 0 && !Use3DEdit() ? k.menu2d : k.menu3d;
  return EnterCommand(r.selected, r.arg);
}

// ---- 3D settings menu (1024) -----------------------------------------------------------------

enum SettingsState : int32_t {
  kSetDone = 0,
  kSetKeys = 1,
  kSetView = 2,
  kSetDivs1 = 3,
  kSetBaseZ = 4,
  kSetHeightZ = 5,
  kSetUserZ1 = 6,
  kSetUserZ2 = 7,
  kSetDivs2 = 8
};

// Draws every entity of one kind on the layers that are on, the context
// set up by the caller's step.
void RedrawKind(int32_t kind, void (*pass)(PipeCtx&, const EntRecord&)) {
  TimeTrackStart();
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  mode_enttype(m, kind);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (e.kind == kind) {
      PipeCtx c;
      pipe_draw(c);
      pass(c, e);
    }
    if (brkchk() != 0) break;
  }
  TimeTrackStop();
}

// A mesh is listed whole: erasing it takes every line it drew, its surface
// too. Each pass takes the mesh off and draws it again as the switches now
// say, so only the lines the switch governs come or go.
void MeshRedrawn(PipeCtx& c, const EntRecord& e) {
  draw_ent_pipe(c, e, 0, true);
  PipeCtx shown;
  pipe_draw(shown);
  draw_ent_pipe(shown, e, 1, true);
}
void SlabPass(PipeCtx& c, const EntRecord& e) {
  const bool on = SvVertexMarkers();
  c.vertex_markers = on ? 0 : 1;
  draw_ent_pipe(c, e, on ? 0 : 1, true);
  c.vertex_markers = on ? 1 : 0;
  draw_ent_pipe(c, e, 1, true);
}

void SettingsLabels() {
  Lblsinit();
  lblsetti(1, -136, SavevarLayerSearch());
  lblsetti(2, -124, SvSwitch15() != 0);
  lblsetti(3, -222, SavevarSnapSwitch1315());
  lblsetti(4, -221, SvToggle3DF());
  lblsetti(5, -125, SvRefPoints());
  lblsetti(6, -111, SvControlNet());
  lblsetti(7, -112, SvControlPoints());
  lblsetti(8, -137, SvSegOverride());
  lblsetti(9, 533, SvDragFeedback());
  lblsetti(10, -262, SvVertexMarkers());
  Lblseti(13, -142);
  Lblseti(14, -143);
  Lblseti(15, 227);
  Lblseti(16, 228);
  Lblseti(17, -109);
  Lblseti(18, -113);
  Lblseti(20, 233);
  lblson1();
}

int32_t ShowSettings(Settings3DRecord& r) {
  int32_t next = kResultDone;
  switch (r.state) {
    case kSetKeys:
      SettingsLabels();
      wrtlvli(2);
      wrtmsgi(716, true);
      callGetesc(0, &r.request, &next);
      return next;
    case kSetDivs1:
    case kSetDivs2:
      r.count = r.state == kSetDivs1 ? SvSegCount() : SvSegCount2();
      callGetint(r.state == kSetDivs1 ? 264 : 265, &r.count, 5, 0, &r.intReq, &next);
      return next;
    case kSetBaseZ:
    case kSetHeightZ:
    case kSetUserZ1:
    case kSetUserZ2: {
      static constexpr int32_t kPrompts[] = {154, 155, 188, 195};
      const int32_t i = r.state - kSetBaseZ;
      r.value = i == 0 ? SavevarZBase() : i == 1 ? SavevarZHeight() : i == 2 ? SvSymElevation1() : SvSymElevation2();
      callGetDis(kPrompts[i], &r.value, 0, &r.dis, &next);
      return next;
    }
    default:
      return kResultDone;
  }
}

void Toggle(bool (*get)(), void (*set)(bool), int32_t msgOn, int32_t msgOff) {
  const bool on = !get();
  set(on);
  wrterri(on ? msgOn : msgOff, true);
}

int32_t SettingsKey(Settings3DRecord& r) {
  const int f = FnKeyConv(r.request.KeyCode);
  switch (f) {
    case 1:
      Toggle(&SavevarLayerSearch, &SetSavevarLayerSearch, 251, 252);
      lbl_refresh_toggles();
      break;
    case 2: {
      const bool on = SvSwitch15() == 0;
      SetSvSwitch15(on ? 1 : 0);
      wrterri(on ? 225 : 226, true);
      break;
    }
    case 3: Toggle(&SavevarSnapSwitch1315, &SetSavevarSnapSwitch1315, 468, 469); break;
    case 4: Toggle(&SvToggle3DF, &SetSvToggle3DF, 484, 485); break;
    case 5: Toggle(&SvRefPoints, &SetSvRefPoints, 223, 224); break;
    case 6:
      Toggle(&SvControlNet, &SetSvControlNet, 184, 185);
      RedrawKind(kEntPatch, &MeshRedrawn);
      break;
    case 7:
      Toggle(&SvControlPoints, &SetSvControlPoints, 182, 183);
      RedrawKind(kEntPatch, &MeshRedrawn);
      break;
    case 8: Toggle(&SvSegOverride, &SetSvSegOverride, 253, 254); break;
    case 9: Toggle(&SvDragFeedback, &SetSvDragFeedback, 571, 572); break;
    case 10:
      Toggle(&SvVertexMarkers, &SetSvVertexMarkers, 600, 601);
      RedrawKind(kEntSlab, &SlabPass);
      break;
    case 13: r.state = kSetDivs1; break;
    case 14: r.state = kSetDivs2; break;
    case 15: r.state = kSetBaseZ; break;
    case 16: r.state = kSetHeightZ; break;
    case 17: r.state = kSetUserZ1; break;
    case 18: r.state = kSetUserZ2; break;
    case 19: {
      r.state = kSetView;
      int32_t next = kResultDone;
      SetNextMenu(kMenuView3dKeys, &next);
      return next;
    }
    case kExitKey: r.state = kSetDone; return kResultDone;
    default: break;
  }
  return ShowSettings(r);
}

void TakeSetting(Settings3DRecord& r) {
  switch (r.state) {
    case kSetDivs1: SetSvSegCount(ClampDivisions(r.count)); break;
    case kSetDivs2: SetSvSegCount2(ClampDivisions(r.count)); break;
    case kSetBaseZ:
    case kSetHeightZ:
    case kSetUserZ1:
    case kSetUserZ2:
      if (!FiniteValue(r.value)) break;
      if (r.state == kSetBaseZ) {
        SetSavevarZBase(r.value);
        lyr_reapplyz();
      } else if (r.state == kSetHeightZ) {
        SetSavevarZHeight(r.value);
        lyr_reapplyz();
      } else if (r.state == kSetUserZ1) {
        SetSvSymElevation1(r.value);
      } else {
        SetSvSymElevation2(r.value);
      }
      break;
    default: break;
  }
}

int32_t SettingsState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = sizeof(Settings3DRecord);
    return kResultDone;
  }
  auto& r = Own<Settings3DRecord>(record);
  if (action == kActionCancel) {
    r.state = kSetDone;
    return kResultDone;
  }
  if (action == kActionEnter) {
    r.state = kSetKeys;
    return ShowSettings(r);
  }
  if (r.state == kSetKeys) return SettingsKey(r);
  TakeSetting(r);
  r.state = kSetKeys;
  return ShowSettings(r);
}

}  // namespace

bool Use3DEdit() { return SvViewMode() != 0 || Prefs.EditForceTo3D || KeyStringPlaysUnswitched(); }

bool Edit3DMenuActive() { return g_edit3DMenuActive; }
void SetEdit3DMenuActive(bool on) { g_edit3DMenuActive = on; }

void RegisterModellingStates() {
  RegisterPolygonCommandStates();
  RegisterEdit3DStates();
  RegisterLineMarkerStates();
  RegisterArcCylinderStates();
  RegisterConeDomeTorusStates();
  RegisterRevolutionState();
  RegisterCurveMeshStates();
  RegisterStateProc(kMenuEntity3D, &EntityMenuState);
  RegisterStateProc(kMenuEdit3D, &EditMenuState);
  RegisterStateProc(kMenuSettings3D, &SettingsState);
}

}  // namespace krvn
