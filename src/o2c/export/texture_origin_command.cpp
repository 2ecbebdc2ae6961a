#include "o2c/export/texture_origin_command.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "commands/state_machine.h"
#include "core/message_lines.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "commands/entity_highlight.h"
#include "display/line_output.h"
#include "display/drawing_surface.h"
#include "display/entity_pick.h"
#include "edit2d/edit_common.h"
#include "commands/selection.h"
#include "geometry/view_pixel.h"
#include "o2c/export/texture_origins.h"
#include "views3d/modelling_common.h"

namespace krvn {

namespace {

constexpr int32_t kMaxChosen = 4096;
constexpr int32_t kMarkerColour = 1;

enum : int32_t { kDone = 0, kSelect = 1, kOrigin = 2, kShow = 6, kRemove = 7, kHeight1 = 8, kHeight2 = 9 };

// The heights a plain point takes: base, the two further heights, top.
constexpr int32_t kHeightLabels[4] = {-107, -109, -113, -108};
constexpr int32_t kHeightMessages[4] = {911, -896, -897, 912};
constexpr int32_t kLbl3dPoint = -171;
constexpr int32_t kMsg3dPointOn = 728;
constexpr int32_t kMsg3dPointOff = 729;
constexpr int32_t kLblFurtherHeight1 = -110;
constexpr int32_t kLblFurtherHeight2 = -114;
constexpr int32_t kPromptFurtherHeight1 = -188;
constexpr int32_t kPromptFurtherHeight2 = -195;

struct TexOriginState {
  int32_t mode;   // 1 set, 2 show, 3 remove
  int32_t state;
  int32_t count;  // entities chosen
  int32_t height;   // 1..4, the z of a plain point
  uint8_t point3d;  // points come from the 3D point state
  double value;     // a further height being entered
  lgl_addr chosen[kMaxChosen];
  ModeRecord selection;
  point fence[kFenceRoom];
  SelEntsMsgRec select;
  PointRequest pick;
  DisRequest dis;
};

double HeightValue(int32_t height) {
  switch (height) {
    case 2: return SvSymElevation1();
    case 3: return SvSymElevation2();
    case 4: return SavevarZHeight();
    default: return SavevarZBase();
  }
}

void ShowHeight(const TexOriginState& r) {
  wrterr(msg_get(kHeightMessages[r.height - 1]) + cvdisst(HeightValue(r.height)), false);
}

// Function key 1..20 of a key code; 0 for other codes.
int32_t FunctionKeyOf(int32_t code) {
  if (code >= kKeyF1 && code < kKeyF1 + 10) return code - kKeyF1 + 1;
  if (code >= kKeyShiftF1 && code < kKeyShiftF1 + 10) return code - kKeyShiftF1 + 11;
  return 0;
}

void ShowMarkers(const TexOriginState& r) {
  std::vector<std::array<point, 2>> segments;
  const double h = 4.0 * pixsize();
  mat4 identity{};
  for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0;
  for (int32_t i = 0; i < r.count; ++i) {
    EntRecord e;
    if (!ent_get(e, r.chosen[i], false)) continue;
    point o;
    GetEntityTextureOrigin(e, o, identity, 1.0);
    const point c[4] = {{o.x - h, o.y - h, o.z}, {o.x + h, o.y - h, o.z}, {o.x + h, o.y + h, o.z}, {o.x - h, o.y + h, o.z}};
    for (int k = 0; k < 4; ++k) segments.push_back({c[k], c[(k + 1) % 4]});
  }
  if (segments.empty())
    window_overlay_clear();
  else
    window_overlay_set(segments, kMarkerColour);
  MyBitBlast();
}

void ClearChosen(TexOriginState& r) {
  window_overlay_clear();
  ClearHighlights();
  r.count = 0;
  MyBitBlast();
}

// The exportable entities of the selection on unlocked layers.
void TakeSelection(TexOriginState& r) {
  ClearChosen(r);
  mode_lyrlocked(r.selection, false);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, r.selection); !isnil(a) && ent_get(e, a, false);) {
    EntRecord current = e;
    ent_next(a, e, r.selection);
    if (!TextureExportable(current) || r.count >= kMaxChosen) continue;
    r.chosen[r.count++] = current.addr;
    hiliteEnt(true, current, false, false, true, false);
  }
  ShowMarkers(r);
}

void SetOrigins(TexOriginState& r, point at) {
  for (int32_t i = 0; i < r.count; ++i) {
    EntRecord e;
    if (ent_get(e, r.chosen[i], false)) SetTextureOrigin(e, at);
  }
  ShowMarkers(r);
}

void RemoveOrigins(TexOriginState& r) {
  mode_lyrlocked(r.selection, false);
  int32_t removed = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, r.selection); !isnil(a) && ent_get(e, a, false);) {
    EntRecord current = e;
    ent_next(a, e, r.selection);
    if (TextureExportable(current) && RemoveTextureOrigins(current)) ++removed;
  }
  wrterr(msg_get(kMsgTextureOriginsRemoved) + std::to_string(removed) + msg_get(kMsgTextureOriginsRemovedTail), false);
}

// The nearest entity to the pick, when it carries a texture, becomes the
// one whose origin is shown.
void PickShown(TexOriginState& r, point at) {
  ModeRecord mode;
  mode_init(mode);
  mode_lyr(mode, kWalkLayersOn);
  EntRecord e;
  if (!ent_pick_near(e, at, mode, 0, true) || !TextureExportable(e)) return;
  ClearChosen(r);
  r.chosen[r.count++] = e.addr;
  hiliteEnt(true, e, false, false, true, false);
  ShowMarkers(r);
}

// A mode key: true when it was one (the state follows it).
bool ModeKey(TexOriginState& r, int32_t fn) {
  switch (fn) {
    case 10: r.mode = 1; r.state = kSelect; return true;
    case 11: r.mode = 2; r.state = kShow; return true;
    case 12: r.mode = 3; r.state = kRemove; return true;
    default: return false;
  }
}

void Continue(TexOriginState& r) {
  if (r.state == kOrigin) {
    if (r.pick.kind == 0) {
      point at{r.pick.point[0], r.pick.point[1], r.pick.point[2]};
      if (!r.point3d) {
        at.z = HeightValue(r.height);
        at = ViewToModel(at);
      }
      SetOrigins(r, at);
      return;
    }
    const int32_t fn = FunctionKeyOf(r.pick.key);
    if (fn == 3) {
      r.point3d = r.point3d ? 0 : 1;
      wrterri(r.point3d ? kMsg3dPointOn : kMsg3dPointOff, false);
      return;
    }
    if (!r.point3d && fn >= 4 && fn <= 7) {
      r.height = fn - 3;
      ShowHeight(r);
      return;
    }
    if (!r.point3d && (fn == 10 || fn == 11)) {
      r.state = fn == 10 ? kHeight1 : kHeight2;
      return;
    }
    if (ModeKey(r, fn)) {
      ClearChosen(r);
    } else if (fn == 20) {
      ClearChosen(r);
      r.state = kSelect;
    }
    return;
  }
  if (r.state == kHeight1 || r.state == kHeight2) {
    if (std::isfinite(r.value)) {
      if (r.state == kHeight1) SetSvSymElevation1(r.value);
      else SetSvSymElevation2(r.value);
    }
    r.state = kOrigin;
    return;
  }
  if (r.state == kShow) {
    if (r.pick.kind == 0) {
      PickShown(r, point{r.pick.point[0], r.pick.point[1], r.pick.point[2]});
      return;
    }
    const int32_t fn = FunctionKeyOf(r.pick.key);
    if (fn == 10 || fn == 12) {
      ClearChosen(r);
      ModeKey(r, fn);
    } else if (fn == 20 || r.pick.key == kKeyExitCode) {
      r.state = kDone;
    }
    return;
  }
  if (r.select.result == 0) {
    if (r.state == kRemove) {
      RemoveOrigins(r);
    } else {
      TakeSelection(r);
      if (r.state == kSelect && r.count > 0) r.state = kOrigin;
    }
    return;
  }
  const int32_t fn = FunctionKeyOf(r.select.key);
  if (ModeKey(r, fn)) return;
  if (fn == 20 || r.select.key == kKeyExitCode) r.state = kDone;
}

}  // namespace

int32_t TextureOriginMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(TexOriginState));
    return kResultDone;
  }
  TexOriginState& r = *static_cast<TexOriginState*>(*record);
  if (action == kActionEnter) {
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.mode = 1;
    r.state = kSelect;
    r.height = 1;
  } else if (action == kActionCancel) {
    r.state = kDone;
  } else {
    Continue(r);
  }
  if (r.state == kDone) {
    ClearChosen(r);
    return kResultDone;
  }
  wrtlvli(kMsgTextureOriginCaption);
  Lblsinit();
  lblsetti(10, kLblTextureOriginSet, r.mode == 1);
  lblsetti(11, kLblTextureOriginShow, r.mode == 2);
  lblsetti(12, kLblTextureOriginRemove, r.mode == 3);
  int32_t next = kResultDone;
  switch (r.state) {
    case kOrigin:
      lblsetti(3, kLbl3dPoint, r.point3d != 0);
      if (!r.point3d) {
        for (int32_t h = 1; h <= 4; ++h) lblsetti(h + 3, kHeightLabels[h - 1], r.height == h);
        Lblseti(10, kLblFurtherHeight1);
        Lblseti(11, kLblFurtherHeight2);
      }
      lblson(false);
      if (r.point3d) menu3dPoint(&r.pick, &next);
      else callGetpoint(5, &r.pick, 0, &next);
      break;
    case kHeight1:
    case kHeight2:
      lblson(false);
      r.value = HeightValue(r.state == kHeight1 ? 2 : 3);
      callGetDis(r.state == kHeight1 ? kPromptFurtherHeight1 : kPromptFurtherHeight2, &r.value, 0, &r.dis, &next);
      break;
    case kShow:
      lblson(false);
      wrtmsgi(kMsgTextureOriginShow, true);
      callGetpoint(5, &r.pick, 0, &next);
      break;
    default: {
      lblson(false);
      const int32_t prompt =
          r.state == kRemove ? kMsgTextureOriginRemoveSelect : (r.state == kShow ? kMsgTextureOriginShow : kMsgTextureOriginSelect);
      mode_init(r.selection);
      mode_lyr(r.selection, kWalkLayersOn);
      callSelEntsMsg(prompt, &r.selection, r.fence, &r.select, &next);
      break;
    }
  }
  return next;
}

void RegisterTextureOriginState() { RegisterStateProc(kMenuTextureOrigin, &TextureOriginMenu); }

}  // namespace krvn
