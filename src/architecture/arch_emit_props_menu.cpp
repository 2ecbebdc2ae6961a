#include "architecture/arch_emit_props_menu.h"

#include <cmath>
#include <cstring>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/message_lines.h"

namespace krvn {

namespace {

enum : int32_t {
  kEnd = 0,
  kChoose = 1,
  kLineType = 2,
  kWeight = 3,
  kColour = 4,
  kSpacing = 5,
  kSecondSpacing = 6,
  kWinStyle = 7,
  kWinSpacing = 8,
};

bool Sane(double v) { return std::isfinite(v) && std::fabs(v) < 1e12; }

int32_t Serve(EntPropsMenuState& s) {
  int32_t next = kResultDone;
  EntProps* props = s.args ? s.args->props : nullptr;
  if (!props) s.subState = kEnd;
  switch (s.subState) {
    case kChoose:
      Lblsinit();
      Lblseti(1, 31);
      Lblseti(2, 96);
      Lblseti(3, 97);
      Lblseti(4, 98);
      Lblseti(5, 410);
      Lblseti(6, 1349);
      Lblseti(7, 1351);
      lblson1();
      callGetpoint(0, &s.request.point, 0, &next);
      return next;
    case kLineType:
      Lblsinit();
      lblson1();
      s.intValue = props->ltype;
      callMenu595(&s.intValue, &s.page, 224, 15, &s.request.lineType, &next);
      return next;
    case kWeight:
      wrtlvli(96);
      s.intValue = props->weight;
      callGetint_r(225, &s.intValue, 3, 1, &next, &s.request.integer);
      return next;
    case kColour:
      s.intValue = props->color;
      callGetclr_r(1833, &s.intValue, &next, &s.request.colour);
      return next;
    case kSpacing:
    case kSecondSpacing:
    case kWinSpacing: {
      const bool spacing = s.subState == kSpacing;
      wrtlvli(s.subState == kSecondSpacing ? 410 : 98);
      s.value = spacing ? props->spacing : s.subState == kSecondSpacing ? props->overshoot : props->factor;
      const int32_t prompt = spacing ? 227 : s.subState == kSecondSpacing ? 962 : 4721;
      callGetDis_r(prompt, &s.value, 1, &next, &s.request.distance);
      return next;
    }
    case kWinStyle:
      s.winStyle = props->winltype;
      callMenu608(&s.winStyle, nullptr, &s.request.winStyleRequest, &next);
      return next;
    default:
      s.subState = kEnd;
      return kResultDone;
  }
}

// One value came back: into the record, then the caller sees a key of -1.
void Take(EntPropsMenuState& s) {
  EntProps* props = s.args->props;
  switch (s.subState) {
    case kLineType:
      if (s.request.lineType.answerKind == kChooserTaken && s.intValue > 0) props->ltype = s.intValue;
      break;
    case kWeight:
      if (s.intValue >= 0) props->weight = s.intValue;
      break;
    case kColour:
      if (s.intValue > 0) props->color = s.intValue;
      break;
    case kSpacing:
      if (Sane(s.value)) props->spacing = s.value;
      break;
    case kSecondSpacing:
      if (Sane(s.value)) props->overshoot = s.value;
      break;
    case kWinStyle: props->winltype = s.winStyle; break;
    case kWinSpacing:
      if (Sane(s.value)) props->factor = s.value;
      break;
    default: break;
  }
  PointRequest& out = s.args->request;
  out.kind = 2;
  out.key = -1;
  s.subState = kEnd;
}

}  // namespace

int32_t EditEntPropsMenu(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(EntPropsMenuState));
    return kResultDone;
  }
  EntPropsMenuState& s = *static_cast<EntPropsMenuState*>(*record);
  if (action == kActionCancel) return kResultDone;
  if (action == kActionEnter) {
    std::memset(&s, 0, sizeof s);
    s.args = args ? static_cast<EntPropsMenuArgs*>(*args) : nullptr;
    s.subState = kChoose;
    return Serve(s);
  }
  if (s.subState == kChoose) {
    const PointRequest& req = s.request.point;
    if (req.kind != 0) {
      const int32_t key = req.key;
      // F1 to F7 choose a property; any other key ends the menu unchanged.
      s.subState = key >= kKeyF1 && key <= kKeyF1 + 6 ? kLineType + (key - kKeyF1) : kEnd;
    }
  } else if (s.subState == kLineType && s.request.lineType.answerKind == kChooserPage) {
    // Another page of line types: shown again.
  } else if (s.subState != kEnd) {
    Take(s);
  }
  return Serve(s);
}

void callEntPropsMenu(EntProps* props, EntPropsMenuArgs* rec, int32_t* next) {
  if (EntPropsMenuArgs* r = BeginRequest(kMenuEntProps, rec, next)) {
    r->props = props;
    r->request = PointRequest{};
  }
}

void RegisterEntPropsMenu() { RegisterStateProc(kMenuEntProps, &EditEntPropsMenu); }

}  // namespace krvn
