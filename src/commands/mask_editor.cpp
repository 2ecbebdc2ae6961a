#include "commands/mask_editor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/shared_ops.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/palette.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/entity_names.h"
#include "database/iteration_modes.h"
#include "database/selection_sets.h"
#include "database/upcalls.h"
#include "display/entity_pick.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

namespace {

enum : int32_t {
  kMaskDone = 0,
  kMaskMain = 1,
  kMaskColours = 2,
  kMaskLineType = 3,
  kMaskWeight = 4,
  kMaskKinds = 5,
  kMaskTextOptions = 6,
  kMaskText = 7,
  kMaskFont = 8,
  kMaskSize = 9,
  kMaskPickColour = 10,
  kMaskAskClear = 11,
  kMaskClear = 12,
  kMaskHatch = 13,
  kMaskPaletteNumber = 14,  // the palette number typed in place of the colour dialog
};

constexpr uint8_t kMatchText = 1;
constexpr uint8_t kMatchCase = 2;
constexpr uint8_t kMatchFont = 4;
constexpr uint8_t kMatchSize = 8;
constexpr int32_t kPatternWidth = 80;
constexpr int32_t kMaskEditorKeyPageUp = 329;
constexpr int32_t kMaskEditorKeyPageDown = 337;
constexpr int32_t kMaskEditorMenuTextSize = 257;

bool KeyMaskEditor(int32_t key, int32_t n) { return key == (n <= 10 ? kKeyF1 + n - 1 : kKeyShiftF1 + n - 11); }

int32_t KeyNumberMaskEditor(int32_t key) {
  if (key >= kKeyF1 && key < kKeyF1 + 10) return key - kKeyF1 + 1;
  if (key >= kKeyShiftF1 && key < kKeyShiftF1 + 10) return key - kKeyShiftF1 + 11;
  return 0;
}

std::string Short(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

template <size_t N>
void SetShort(uint8_t (&dest)[N], const std::string& s) {
  const size_t n = std::min(s.size(), N - 1);
  dest[0] = static_cast<uint8_t>(n);
  std::memcpy(dest + 1, s.data(), n);
}

// The typed pattern is the session text next to the text-match font name.
std::string TypedPattern() { return SavevarText4852(); }
void SetTypedPattern(const std::string& s) { SetSavevarText4852(s.substr(0, kPatternWidth)); }

std::string Upper(std::string s) {
  for (char& c : s) c = chupcase(c);
  return s;
}

uint8_t KindByte(const EntFilter& f, int32_t k) { return f.kinds[k - 1]; }

std::string KindName(int32_t k) {
  std::string s;
  if (k == kFilterArrowKind)
    msgtostr(s, 5725);
  else
    enttypename(s, 255, k, 0);
  return s;
}

// Toggles one kind byte and says on the error line what it does now.
void ToggleKind(EntFilter& f, int32_t k) {
  f.kinds[k - 1] = f.kinds[k - 1] ? 0 : 1;
  std::string s = KindName(k);
  strcatmsgchr(s, 255, f.kinds[k - 1] ? kMsgKindAccepted : kMsgKindRefused);
  wrterr(s, true);
}

std::string LineTypeText(int32_t n) {
  line_desc d;
  if (GetLineTypeDesc(n, d)) return d.name;
  return cvintst(n);
}

int32_t KindLabel(int32_t k) {
  if (k <= 26) return 1235 + k;
  if (k == 31 || k == 32) return 1401 + k;
  return 1400 + k;
}

void ShowMain(MaskEditorState& r, const EntFilter& f, const MaskRequest& q) {
  Lblsinit();
  std::string hint = msg_get(5219);
  for (int32_t k = 1; k <= 36; ++k)
    if ((k <= 26 || k == 31 || k == 32 || k >= 34) && KindByte(f, k)) hint += "\r   " + lbl_caption(KindLabel(k));
  lblsetti(1, 49, f.kindOn != 0);
  LblMsg(1, hint);
  hint = msg_get(5220);
  const uint32_t bits = f.colorBits;
  for (int32_t c = 1; c <= 15; ++c)
    if (bits & (1u << c)) hint += "\r   " + TrimBlanks(PaletteColorNameStr(c));
  const int32_t single = f.color;
  if (single > 0) hint += "\r   " + TrimBlanks(PaletteColorNameStr(single));
  lblsetti(2, 97, f.colorOn != 0);
  LblMsg(2, hint);
  lblsetti(3, 31, f.ltypeOn != 0);
  LblMsg(3, msg_get(5221) + LineTypeText(f.ltype));
  lblsetti(4, 90, f.weightOn != 0);
  LblMsg(4, msg_get(5222) + cvintst(f.weight));
  r.setActive = 0;
  if (q.offer) {
    const int32_t bits8 = SavevarSelSetBits() & 0xFF;
    for (int32_t n = 0; n < 8 && !r.setActive; ++n) {
      if (!(bits8 & (1 << n))) continue;
      std::string name;
      ssGetName(n, name, kSelSetNameWidth);
      Lblset(5, name, msg_get(4303));
      r.setActive = 1;
    }
  }
  lblsetti(6, 1593, f.hatchedOnly != 0);
  if (f.hatchOn) LblMsg(6, msg_get(5821) + f.hatchName.str());
  if (f.hatchedOnly) lblsetti(7, 1549, f.hatchOn != 0);
  if (q.offer) {
    lblsetti(8, 1594, f.filledOnly != 0);
    lgl_addr a;
    if (Shell().WindowObjectAt(0, a)) Lblseti(10, 1537);
  }
  if (f.active) Lblseti(18, 1182);
  Lblseti(20, 233);
  lblson1();
}

void ShowKinds(const MaskEditorState& r, const EntFilter& f) {
  Lblsinit();
  if (r.page == 0) {
    for (int32_t k = 1; k <= 12; ++k) lblsetti(k, 1235 + k, KindByte(f, k) != 0);
    if (KindByte(f, 7)) lblsetti(13, 814, f.textOn != 0);
    Lblseti(17, 52);
  } else if (r.page == 1) {
    for (int32_t k = 13; k <= 26; ++k) lblsetti(k - 12, 1235 + k, KindByte(f, k) != 0);
    Lblseti(16, 53);
    Lblseti(17, 52);
  } else {
    const int32_t kinds[] = {31, 32, 34, 35, 36, kFilterArrowKind};
    const int32_t labels[] = {1432, 1433, 1434, 1435, 1436, 1529};
    for (int32_t i = 0; i < 6; ++i) lblsetti(i + 1, labels[i], KindByte(f, kinds[i]) != 0);
    if (KindByte(f, 31) || KindByte(f, 32)) lblsetti(13, 814, f.textOn != 0);
    Lblseti(16, 53);
  }
  Lblseti(18, 637);
  Lblseti(19, 638);
  Lblseti(20, 233);
  lblson1();
}

void ShowColours(const EntFilter& f) {
  Lblsinit();
  const uint32_t bits = f.colorBits;
  for (int32_t c = 1; c <= 15; ++c) Lblsett(c, PaletteColorNameStr(c), (bits & (1u << c)) != 0, "");
  const int32_t single = f.color;
  if (single < 0)
    Lblseti(16, 361);
  else
    Lblsett(16, PaletteColorNameStr(single), true, "");
  Lblseti(17, 243);
  Lblseti(18, 914);
  Lblseti(19, 915);
  Lblseti(20, 233);
  lblson1();
}

void ShowTextOptions() {
  const uint8_t o = SavevarTextSearchOptions();
  Lblsinit();
  lblsetti(1, 811, (o & kMatchText) != 0);
  if (o & kMatchText) lblsetti(2, 812, (o & kMatchCase) != 0);
  lblsetti(3, 815, (o & kMatchFont) != 0);
  lblsetti(4, 816, (o & kMatchSize) != 0);
  Lblseti(20, 233);
  lblson1();
}

void ExitOnly() {
  Lblsinit();
  Lblseti(20, 233);
  lblson1();
}

int32_t AskKeyMaskEditor(MaskEditorState& r, int32_t prompt) {
  int32_t next = kResultDone;
  wrtmsgi(prompt, true);
  callGetesc(0, &r.request.escape, &next);
  return next;
}

int32_t AskPick(MaskEditorState& r, int32_t prompt) {
  int32_t next = kResultDone;
  wrtmsgi(prompt, true);
  callGetpoint(5, &r.request.pick, 0, &next);
  return next;
}

// The colour of the entity under a point on the layers that are on; false
// when nothing is there.
bool PickedColour(const PointRequest& p, int32_t& colour) {
  ModeRecord scope;
  mode_init(scope);
  mode_lyr(scope, 1);
  EntRecord e;
  if (!ent_pick_near(e, point{p.point[0], p.point[1], p.point[2]}, scope, 0, false)) return false;
  colour = e.color;
  return true;
}

void ToggleColour(EntFilter& f, int32_t c, bool byPick) {
  f.colorBits = f.colorBits ^ (1u << c);
  const bool added = (f.colorBits & (1u << c)) != 0;
  std::string s;
  if (byPick)
    msgtostr(s, 601 + c);
  else
    s = TrimBlanks(PaletteColorNameStr(c));
  strcatmsgchr(s, 255, 1566);
  strcatmsgchr(s, 255, added ? kMsgKindAccepted : kMsgKindRefused);
  wrterr(s, true);
}

void Leave(MaskEditorState& r) {
  setcallflag(r.savedInput);
  SetSvHatchPattern(Short(r.savedHatch));
}

int32_t ShowMaskEditor(MaskEditorState& r, EntFilter& f, const MaskRequest& q) {
  int32_t next = kResultDone;
  switch (r.step) {
    case kMaskMain:
      wrtlvli(1146);
      f.active = 1;
      FilterNormalize(f);
      ShowMain(r, f, q);
      wrterr(MaskSummary(f), true);
      return AskKeyMaskEditor(r, 1529);
    case kMaskColours:
      ShowColours(f);
      return AskPick(r, 670);
    case kMaskLineType:
      ExitOnly();
      wrtmsgi(224, true);
      r.lineType = -1;
      callMenu595(&r.lineType, &r.lineTypePage, 0, Read_Ini_Bool("General", "No Scroll Keys", false) ? 17 : 15,
                  &r.request, &next);
      return next;
    case kMaskWeight:
      r.scratch = f.weight;
      callGetint(225, &r.scratch, 2, 1, &r.request.integer, &next);
      return next;
    case kMaskKinds:
      wrtlvli(49);
      ShowKinds(r, f);
      r.pageInput = in_flag_get();
      setcallflag(0);
      return AskKeyMaskEditor(r, 1529);
    case kMaskTextOptions:
      wrtlvli(814);
      ShowTextOptions();
      return AskKeyMaskEditor(r, 2111);
    case kMaskText:
      ExitOnly();
      wrtmsgi(2110, true);
      SetShort(r.typed, TypedPattern());
      callDgetstr132(r.typed, kPatternWidth, &r.request.field, &next);
      return next;
    case kMaskFont:
      callGetFont(SavevarTextSearchFont(), SavevarTextSearchFontKind(), &r.request.font, &next);
      return next;
    case kMaskSize:
      wrtlvli(88);
      r.size = SavevarTextSearchSize();
      // Until the text-size request is built the size is asked as a
      // distance.
      if (RegisteredStateProc(kMaskEditorMenuTextSize))
        callGetTxtSiz(216, &r.size, 0, &r.request.txtSize, &next);
      else
        callGetDis_r(216, &r.size, 1, &next, &r.request.dis);
      return next;
    case kMaskPickColour:
      ExitOnly();
      return AskPick(r, 3154);
    case kMaskAskClear:
      wrtmsgi(4312, true);
      callAnswer(0, &r.request.answer, &next);
      return next;
    case kMaskClear:
      FilterInit(f);
      callNone(&next);
      return next;
    case kMaskHatch:
      callGetHatch(&r.hatchPage, &next);
      return next;
    case kMaskPaletteNumber:
      r.scratch = f.color;
      callGetint(670, &r.scratch, 3, 1, &r.request.integer, &next);
      return next;
    default: {
      std::string caption = Short(r.savedCaption);
      wrtlvl(caption, 0);
      Leave(r);
      r.step = kMaskDone;
      return kResultDone;
    }
  }
}

void OnMainMaskEditor(MaskEditorState& r, EntFilter& f, MaskRequest& q) {
  const int32_t key = r.request.escape.KeyCode;
  const auto flip = [](uint8_t b) { return static_cast<uint8_t>(b ? 0 : 1); };
  if (KeyMaskEditor(key, 1)) {
    f.kindOn = flip(f.kindOn);
    if (f.kindOn) r.step = kMaskKinds;
  } else if (KeyMaskEditor(key, 2)) {
    // The palette dialog of the colour option is not built: the colour set
    // page offers every palette colour and a typed palette number.
    f.colorOn = flip(f.colorOn);
    if (f.colorOn) r.step = kMaskColours;
  } else if (KeyMaskEditor(key, 3)) {
    f.ltypeOn = flip(f.ltypeOn);
    if (f.ltypeOn) r.step = kMaskLineType;
  } else if (KeyMaskEditor(key, 4)) {
    f.weightOn = flip(f.weightOn);
    if (f.weightOn) r.step = kMaskWeight;
  } else if (KeyMaskEditor(key, 5)) {
    if (r.setActive) {
      q.useSet = 1;
      r.step = kMaskDone;
    }
  } else if (KeyMaskEditor(key, 6)) {
    f.hatchedOnly = flip(f.hatchedOnly);
    if (f.hatchedOnly) f.filledOnly = 0;
  } else if (KeyMaskEditor(key, 7)) {
    f.hatchOn = flip(f.hatchOn);
    if (f.hatchOn) r.step = kMaskHatch;
  } else if (KeyMaskEditor(key, 8) && q.offer) {
    f.filledOnly = flip(f.filledOnly);
    if (f.filledOnly) {
      f.hatchedOnly = 0;
      f.hatchOn = 0;
    }
  } else if (KeyMaskEditor(key, 10) && q.offer) {
    lgl_addr a;
    if (Shell().WindowObjectAt(0, a)) {
      q.useList = 1;
      r.step = kMaskDone;
    }
  } else if (KeyMaskEditor(key, 18)) {
    if (f.active) r.step = kMaskAskClear;
  } else if (key == kKeyExitCode) {
    wrterri(kMsgMaskLeft, true);
    r.step = kMaskDone;
  }
}

void OnKinds(MaskEditorState& r, EntFilter& f) {
  setcallflag(r.pageInput);
  const int32_t key = r.request.escape.KeyCode;
  const int32_t n = KeyNumberMaskEditor(key);
  if (key == kKeyExitCode) {
    r.step = kMaskMain;
    return;
  }
  if (n == 18) {
    for (int32_t k = 1; k <= kFilterKinds; ++k)
      if (k <= 26 || k == 31 || k == 32 || k >= 34) f.kinds[k - 1] = 1;
    return;
  }
  if (n == 19) {
    std::memset(f.kinds, 0, sizeof f.kinds);
    return;
  }
  const bool back = n == 16 || key == kMaskEditorKeyPageUp;
  const bool forward = n == 17 || key == kMaskEditorKeyPageDown;
  if (r.page == 0) {
    if (n >= 1 && n <= 12) ToggleKind(f, n);
    if (n == 13 && KindByte(f, 7)) {
      f.textOn = f.textOn ? 0 : 1;
      if (f.textOn) r.step = kMaskTextOptions;
    }
    if (forward) r.page = 1;
  } else if (r.page == 1) {
    if (n >= 1 && n <= 15) ToggleKind(f, n + 12);
    if (back) r.page = 0;
    else if (forward) r.page = 2;
  } else {
    const int32_t kinds[] = {31, 32, 34, 35, 36, kFilterArrowKind};
    if (n >= 1 && n <= 6) ToggleKind(f, kinds[n - 1]);
    if (n == 13 && (KindByte(f, 31) || KindByte(f, 32))) {
      f.textOn = f.textOn ? 0 : 1;
      if (f.textOn) r.step = kMaskTextOptions;
    }
    if (back) r.page = 1;
  }
}

void OnColours(MaskEditorState& r, EntFilter& f) {
  const PointRequest& p = r.request.pick;
  if (p.kind == 0) {
    if (!ImpliedMatchActive()) return;
    int32_t c = 0;
    if (!PickedColour(p, c)) return;
    if (c < 1 || c > 15)
      f.color = c;
    else
      ToggleColour(f, c, true);
    return;
  }
  const int32_t key = p.key;
  const int32_t n = KeyNumberMaskEditor(key);
  if (key == kKeyExitCode) {
    r.step = kMaskMain;
  } else if (n >= 1 && n <= 15) {
    ToggleColour(f, n, false);
  } else if (n == 16) {
    if (f.color < 0)
      r.step = kMaskPickColour;
    else
      f.color = -1;
  } else if (n == 17) {
    r.step = kMaskPaletteNumber;
  } else if (n == 18) {
    f.colorBits = f.colorBits | 0xFFFEu;
  } else if (n == 19) {
    f.colorBits = 0;
  }
}

void OnTextOptions(MaskEditorState& r, EntFilter& f) {
  const int32_t key = r.request.escape.KeyCode;
  uint8_t o = SavevarTextSearchOptions();
  if (KeyMaskEditor(key, 1)) {
    o ^= kMatchText;
    if (o & kMatchText) r.step = kMaskText;
  } else if (KeyMaskEditor(key, 2) && (o & kMatchText)) {
    o ^= kMatchCase;
    const std::string typed = TypedPattern();
    f.pattern.set(o & kMatchCase ? typed : Upper(typed));
  } else if (KeyMaskEditor(key, 3)) {
    o ^= kMatchFont;
    if (o & kMatchFont) r.step = kMaskFont;
  } else if (KeyMaskEditor(key, 4)) {
    o ^= kMatchSize;
    if (o & kMatchSize) r.step = kMaskSize;
  } else if (key == kKeyExitCode) {
    f.textOn = (o & (kMatchText | kMatchFont | kMatchSize)) != 0 ? 1 : 0;
    r.step = kMaskKinds;
  }
  SetSavevarTextSearchOptions(o);
}

void ContinueMaskEditor(MaskEditorState& r, EntFilter& f, MaskRequest& q) {
  switch (r.step) {
    case kMaskMain: OnMainMaskEditor(r, f, q); break;
    case kMaskColours: OnColours(r, f); break;
    case kMaskLineType:
      if (r.lineType != -1) f.ltype = r.lineType;
      r.step = kMaskMain;
      break;
    case kMaskWeight:
      f.weight = r.scratch;
      r.step = kMaskMain;
      break;
    case kMaskKinds: OnKinds(r, f); break;
    case kMaskTextOptions: OnTextOptions(r, f); break;
    case kMaskText:
      if (r.request.field.answerKind == 0) {
        const std::string typed = Short(r.typed).substr(0, kPatternWidth);
        SetTypedPattern(typed);
        f.pattern.set(SavevarTextSearchOptions() & kMatchCase ? typed : Upper(typed));
      }
      r.step = kMaskTextOptions;
      break;
    case kMaskFont: {
      const FontRequest& font = r.request.font;
      SetSavevarTextSearchFont(std::string(reinterpret_cast<const char*>(font.name + 1), std::min<int>(font.name[0], 80)));
      SetSavevarTextSearchFontKind(font.kind);
      r.step = kMaskTextOptions;
      break;
    }
    case kMaskSize:
      if (std::isfinite(r.size) && r.size > 0) SetSavevarTextSearchSize(r.size);
      r.step = kMaskTextOptions;
      break;
    case kMaskPickColour: {
      const PointRequest& p = r.request.pick;
      int32_t c = 0;
      if (p.kind == 0 && PickedColour(p, c)) {
        f.color = c;
        r.step = kMaskColours;
      } else if (p.kind != 0 && (KeyNumberMaskEditor(p.key) == 20 || p.key == kKeyExitCode)) {
        r.step = kMaskColours;
      }
      break;
    }
    case kMaskAskClear: r.step = r.request.answer.answer ? kMaskClear : kMaskMain; break;
    case kMaskClear:
      SetTypedPattern("");
      SetSavevarTextSearchOptions(0);
      r.step = kMaskMain;
      break;
    case kMaskHatch:
      f.hatchName.set(SvHatchPattern());
      r.step = kMaskMain;
      break;
    case kMaskPaletteNumber:
      if (r.scratch >= 0 && r.scratch <= 255) f.color = r.scratch;
      r.step = kMaskColours;
      break;
    default: r.step = kMaskDone; break;
  }
}

}  // namespace

std::string MaskSummary(const EntFilter& f) {
  std::string s = msg_get(1530);
  const auto onOff = [&](bool on) { s += msg_get(on ? 1531 : 22); };
  onOff(f.kindOn != 0);
  s += ";" + msg_get(24);
  onOff(f.colorOn != 0);
  s += ";" + msg_get(25);
  s += f.ltypeOn ? LineTypeText(f.ltype) : msg_get(22);
  s += ";" + msg_get(26);
  s += f.weightOn ? cvintst(f.weight) : msg_get(22);
  if (f.hatchedOnly) {
    s += ";" + msg_get(6695) + ";" + msg_get(6696);
    s += f.hatchOn ? Upper(f.hatchName.str()) : msg_get(6698);
  }
  if (f.filledOnly) s += ";" + msg_get(6697);
  s += ";";
  return s;
}

int32_t MaskMenu(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(MaskEditorState));
    return kResultDone;
  }
  MaskEditorState& r = *static_cast<MaskEditorState*>(*record);
  auto* q = static_cast<MaskRequest*>(args ? *args : nullptr);
  if (action == kActionEnter) {
    std::string caption;
    lbl_level_get(caption);
    SetShort(r.savedCaption, caption);
    r.savedInput = in_flag_get();
    SetShort(r.savedHatch, SvHatchPattern());
    r.page = 0;
    r.setActive = 0;
    r.step = q && q->mask ? kMaskMain : kMaskDone;
  } else if (action == kActionCancel) {
    Leave(r);
    r.step = kMaskDone;
    return kResultDone;
  } else if (q && q->mask) {
    ContinueMaskEditor(r, *q->mask, *q);
  } else {
    r.step = kMaskDone;
  }
  if (!q || !q->mask) {
    Leave(r);
    return kResultDone;
  }
  return ShowMaskEditor(r, *q->mask, *q);
}

void RegisterMaskStates() { RegisterStateProc(kMenuMask, &MaskMenu); }

}  // namespace krvn
