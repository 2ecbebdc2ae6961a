#include "text/input/coordinate_labels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "core/bits_dates.h"
#include "core/distances.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "geometry/matrix.h"

namespace krvn {

namespace {

constexpr int32_t kLabel3DEntry = -171;
constexpr int32_t kLevelLabels = 605;
constexpr int32_t kPromptLabels = 1291;
constexpr int32_t kLevelMarkers = 450;
constexpr int32_t kPromptMarkers = 769;
constexpr int32_t kMsgNotParallel = 923;
constexpr int32_t kPickLeaveView = 5;
constexpr uint8_t kLabelPen = 8;

enum : int32_t { kDone = 0, kPoint = 1, kPlace = 2 };

point Picked(const PointRequest& p) { return point{p.point[0], p.point[1], p.point[2]}; }

// The readout of the picked point on the error line.
void Readout(point p) {
  std::string s = msg_get(4567) + CoordText(p.x) + "   " + msg_get(4568) + CoordText(p.y) + "   " + msg_get(4569) +
                  CoordText(p.z);
  if (s.size() > 80) s.resize(80);
  wrterr(s, true);
}

void Labels(const CoordLabelState& r) {
  Lblsinit();
  lblsetti(1, kLabel3DEntry, r.entry3d != 0);
  if (r.hasPoint) {
    for (int32_t k = 5; k <= 8; ++k) Lblseti(k, 1401 + k);
    lblsetti(10, 1410, r.prefixes != 0);
  }
  lblson1();
}

void LabelKey(CoordLabelState& r, int32_t key) {
  if (key == kKeyExitCode) {
    r.step = kDone;
    return;
  }
  const int32_t fn = FnKeyConv(key);
  if (fn == 1) {
    ToggleFlagMsg(r.entry3d, 728, 729);
  } else if (fn >= 5 && fn <= 8) {
    r.kind = fn - 4;
    r.step = kPlace;
  } else if (fn == 10) {
    r.prefixes = r.prefixes ? 0 : 1;
  }
}

}  // namespace

std::string CoordText(double c) {
  std::string s = cvdisst(std::fabs(c));
  return c < 0 ? "-" + s : s;
}

std::string CoordLabelText(point p, int32_t kind, bool prefixes) {
  switch (kind) {
    case kCoordX: return (prefixes ? "X: " : "") + CoordText(p.x);
    case kCoordY: return (prefixes ? "Y: " : "") + CoordText(p.y);
    case kCoordZ: return (prefixes ? "Z: " : "") + CoordText(p.z);
    default:
      if (!prefixes) return CoordText(p.x) + " " + CoordText(p.y) + " " + CoordText(p.z);
      return msg_get(5046) + CoordText(p.x) + " " + msg_get(5047) + CoordText(p.y) + " " + msg_get(5048) +
             CoordText(p.z);
  }
}

bool CoordLabelAdd(point p, int32_t kind, bool prefixes, point at) {
  const lgl_addr layer = SavevarCurrentLayer();
  lyr_endgroup(layer);
  EntRecord e;
  EntInitDefault(e, kEntText, 0);
  EntText t = e.text;
  t.text.set(CoordLabelText(p, kind, prefixes));
  t.p1 = at;
  t.p2 = at;
  t.z1 = SavevarZBase();
  t.z2 = SavevarZHeight();
  t.halign = SavevarTextHAlign();
  t.valign = SavevarTextVAlign();
  e.text = t;
  calctext(e, kTextKindPlain);
  EntProps props = StateRec.props;
  props.weight = std::clamp<int32_t>(Savevar.Get<int32_t>(text_settings::kTextWeight), 0, 255);
  props.pen = kLabelPen;
  if (!ent_add2lyr(e, props, layer)) return false;
  ent_draw_dl(e, 1, true);
  AtrRecord a;
  atr_init(a, kAtrPoint);
  SetAtrName(a, "KV_COORD_ID");
  const point v{kind == kCoordX || kind == kCoordAll ? p.x : 0.0, kind == kCoordY || kind == kCoordAll ? p.y : 0.0,
                kind == kCoordZ || kind == kCoordAll ? p.z : 0.0};
  std::memcpy(&a.value, &v, sizeof v);
  if (atr_link2ent(a, e)) ent_store(e);
  lyr_endgroup(layer);
  return true;
}

int32_t CoordLabelMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(CoordLabelState));
    return kResultDone;
  }
  CoordLabelState& r = *static_cast<CoordLabelState*>(*record);
  if (action == kActionCancel) return kResultDone;
  if (action == kActionEnter) {
    r = CoordLabelState{};
    r.step = kPoint;
    r.kind = kCoordAll;
  } else if (r.step == kPoint) {
    if (r.pick.kind == 0) {
      r.picked = Picked(r.pick);
      r.hasPoint = 1;
      Readout(r.picked);
    } else if (r.pick.kind == 2) {
      LabelKey(r, r.pick.key);
    }
  } else if (r.step == kPlace) {
    if (r.place.resultKind == 0) CoordLabelAdd(r.picked, r.kind, r.prefixes != 0, r.place.pt);
    r.step = kPoint;
  }
  int32_t next = kResultDone;
  switch (r.step) {
    case kPoint:
      Labels(r);
      wrtlvli(kLevelLabels);
      wrtmsgi(kPromptLabels, true);
      r.pick = PointRequest{};
      if (r.entry3d) menu3dPoint(&r.pick, &next);
      else callGetpoint(kPickLeaveView, &r.pick, 0, &next);
      return next;
    case kPlace:
      r.place = TextSettingsArg{};
      menuText253(0, &r.place, &next);
      return next;
    default: return kResultDone;
  }
}

int32_t PointMarkerMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(PointRequest));
    return kResultDone;
  }
  PointRequest& pick = *static_cast<PointRequest*>(*record);
  if (action == kActionCancel) return kResultDone;
  if (action != kActionEnter) {
    if (pick.kind == 2 && pick.key == kKeyExitCode) return kResultDone;
    if (pick.kind == 0) {
      const int32_t mode = SvViewMode();
      if (mode == 0 || IsParallelViewMode(mode)) {
        point p = Picked(pick);
        Cursor().ref_point = p;
        p.z = SavevarZBase();
        if (mode != 0) {
          // A parallel view's pick lies in the view plane: back to the model.
          mat4 inv;
          mat_invert(view_matrix, inv);
          point q;
          pnt_xform(p, q, inv);
          p = q;
        }
        EntRecord e;
        EntInitDefault(e, kEntPoint, 0);
        EntMarker m = e.marker;
        m.p1 = p;
        e.marker = m;
        const lgl_addr layer = SavevarCurrentLayer();
        lyr_endgroup(layer);
        if (ent_add2lyr(e, StateRec.props, layer)) {
          lyr_endgroup(layer);
          ent_draw_dl(e, 1, true);
        }
        lyr_endgroup(layer);
      } else {
        wrterri(kMsgNotParallel, true);
      }
    }
  }
  Lblsinit();
  lblson1();
  wrtlvli(kLevelMarkers);
  wrtmsgi(kPromptMarkers, true);
  pick = PointRequest{};
  int32_t next = kResultDone;
  callGetpoint(kPickLeaveView, &pick, 0, &next);
  return next;
}

void RegisterCoordinateLabelStates() {
  RegisterStateProc(kMenuCoordLabels, &CoordLabelMenu);
  RegisterStateProc(kMenuPointMarkers, &PointMarkerMenu);
}

}  // namespace krvn
