// The text and arrow modes of the Change command (ChangeCmd, menu 562):
// the text properties of texts and attribute definitions, and the arrow of
// arrow polylines. They share the command's record, selection and match.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "controls/att_def_create_dialog.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "edit2d/change_command.h"
#include "edit2d/edit_common.h"
#include "fonts/font_cache.h"
#include "database/font_properties.h"
#include "text/styles/font_dialog.h"

namespace krvn {

namespace {

namespace ts = text_settings;

constexpr int32_t kCaptionChange = 282;
constexpr int32_t kCaptionMatch = 1150;
constexpr int32_t kCaptionJustify = 1183;
constexpr int32_t kCaptionArrow = 1473;
constexpr int32_t kCaptionStyle = 91;
constexpr int32_t kPromptSelect = 673;
constexpr int32_t kPromptMatch = 1742;
constexpr int32_t kPromptEdit = 968;
constexpr int32_t kMsgNothingPicked = 101;
constexpr int32_t kLabelEditExit = 231;
constexpr double kMinAspect = 0.0031622776601683794;  // the square root of 1e-5
constexpr double kTiny = 1e-12;
constexpr int32_t kMenuTextSize = 257;

bool Key(int32_t key, int32_t n) { return key == (n <= 10 ? kKeyF1 + n - 1 : kKeyShiftF1 + n - 11); }
void Flip(uint8_t& f) { f = f ? 0 : 1; }

bool IsText(const EntRecord& e) {
  const int32_t k = e.kind;
  return k == kEntText || k == kEntAtrText;
}

std::string ShortText(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }
void SetShortText(uint8_t* s, size_t width, const std::string& t) {
  const size_t n = std::min(t.size(), width);
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, t.data(), n);
}

// ---- texts ------------------------------------------------------------------------------------

void SetFont(ChangeState& r, EntRecord& e) {
  const std::string name = r.textAttr.fontName.str();
  const uint8_t kind = r.textAttr.fontKind;
  const size_t n = std::min<size_t>(name.size(), 80);
  e.text.font.len = static_cast<uint8_t>(n);
  std::memcpy(e.text.font.chars, name.data(), n);
  const uint8_t old = e.text.fontkind;
  if (old == kind) return;
  e.text.fontkind = kind;
  if (e.kind == kEntText) {
    // Degree and other special signs are coded differently by the two
    // kinds of font.
    std::string text = e.text.text.str();
    const bool toTrueType = kind == kFontKindTrueType;
    txtmapdeg(text, 255, toTrueType);
    txtmapsym2(text, 255, toTrueType);
    txtmapsym3(text, 255, toTrueType);
    e.text.text.len = static_cast<uint8_t>(std::min<size_t>(text.size(), 255));
    std::memcpy(e.text.text.chars, text.data(), e.text.text.len);
  }
  TTFFillRec fill;
  InitTTFFill(fill);
  e.text.ttf = fill;
}

// Writes the chosen text properties into a text or attribute definition;
// false for any other kind, which is neither changed nor counted.
bool ApplyTextChange(ChangeState& r, EntRecord& e, bool redraw) {
  if (!IsText(e)) return false;
  ent_draw_dl(e, 0, true);
  ++r.count;
  const uint8_t* f = r.flags;
  const bool text = e.kind == kEntText;
  if (f[kTxtSize]) {
    const double size = r.textAttr.height;
    e.text.size = (e.scaledep & 1) ? cvpaperdis(false, true, size) : size;
  }
  if (f[kTxtWeight]) e.weight = static_cast<uint8_t>(r.textAttr.weight & 0xff);
  if (f[kTxtAngle]) e.text.angle = r.textAttr.angle;
  if (f[kTxtAspect]) e.text.aspect = r.textAttr.aspect;
  if (f[kTxtFont] || r.fontAccepted) SetFont(r, e);
  if (f[kTxtTtfFill]) e.text.ttf = r.ttf;
  if (f[kTxtSlant]) e.text.slant = r.textAttr.slant;
  if (f[kTxtJustify]) {
    e.text.halign = r.justify[2];
    e.text.valign = r.justify[3];
  }
  if (f[kTxtAllCaps] && text && !Read_Ini_Bool("General", "CapsLock", false)) {
    std::string s = e.text.text.str();
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::memcpy(e.text.text.chars, s.data(), s.size());
  }
  if (text && (f[kTxtUnderline] || r.fontAccepted)) e.text.underline = r.textAttr.underline;
  if (text && (f[kTxtOverline] || r.fontAccepted)) e.text.overline = r.textAttr.overline;
  if (!ent_update(e)) return true;
  if (redraw) ent_draw_dl(e, 1, true);
  return true;
}

// Texts and attribute definitions of the selection on unlocked layers, into
// set 15.
void CollectTexts(ModeRecord& mode) {
  ssClear(kSetScratch15);
  mode_lyrlocked(mode, false);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (IsText(e)) ssAdd(kSetScratch15, e);
  }
}

// The next text of set 15 to edit, taken out of the set; false when none
// is left.
bool NextToEdit(ChangeState& r) {
  SelSetCursor at{};
  lgl_addr a;
  ss_first(kSetScratch15, at, a);
  while (!isnil(a)) {
    EntRecord e;
    const lgl_addr here = a;
    ss_next(at, a);
    if (!ent_get(e, here, false)) continue;
    ssDel(kSetScratch15, e);
    r.work = e;
    ApplyTextChange(r, r.work, false);
    ent_get(r.work, here, false);
    SetShortText(r.editText, 255, r.work.text.text.str());
    return true;
  }
  return false;
}

void EndEditing(ChangeState& r) {
  ssClear(kSetScratch15);
  r.editing = 0;
  wrtcountmsg(r.count);
  UndoSetStopPoint(GetCurrentUndoBuf());
  r.step = kChgTextMenu;
}

void ApplyTexts(ChangeState& r) {
  if (!AnyFlag(r, 0, kTxtRich) && !r.fontAccepted) {
    wrterri(kMsgChangeNothingChosen, true);
    return;
  }
  r.count = 0;
  CollectTexts(r.mode);
  if (r.flags[kTxtEdit]) {
    r.editing = 1;
    if (NextToEdit(r)) r.step = kChgTextEdit;
    else EndEditing(r);
    return;
  }
  {
    EditPass pass(false, {kSetScratch15});
    ForEachInSet(kSetScratch15, [&](EntRecord& e) {
      if (brkchk() != 0) return false;
      ApplyTextChange(r, e, true);
      return true;
    });
  }
  ssClear(kSetScratch15);
  wrtcountmsg(r.count);
  UndoSetStopPoint(GetCurrentUndoBuf());
}

void OnEdited(ChangeState& r) {
  const FieldRequest& q = r.request.field;
  SetSavevarTextEditing(false);
  EntRecord& e = r.work;
  if (q.answerKind == 2 && q.key == kKeyExitCode) {
    // The rest of the selection is left as it is.
    ent_draw_dl(e, 1, true);
    EndEditing(r);
    return;
  }
  std::string typed = ShortText(r.editText);
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  if (e.kind == kEntText && !typed.empty()) {
    e.text.text.len = static_cast<uint8_t>(std::min<size_t>(typed.size(), 255));
    std::memcpy(e.text.text.chars, typed.data(), e.text.text.len);
  }
  if (e.kind == kEntAtrText) EditAttributeDefinition(e);
  ent_update(e);
  ent_draw_dl(e, 1, true);
  if (!NextToEdit(r)) EndEditing(r);
}

void TakeTextSource(ChangeState& r, const EntRecord& s) {
  r.sourceLayer = s.layer;
  r.textAttr.weight = s.weight;
  r.textAttr.height = s.text.size;
  r.textAttr.angle = s.text.angle;
  r.textAttr.aspect = s.text.aspect;
  const std::string font = s.text.font.str();
  r.textAttr.fontName.len = static_cast<uint8_t>(std::min<size_t>(font.size(), 80));
  std::memcpy(r.textAttr.fontName.chars, font.data(), r.textAttr.fontName.len);
  r.textAttr.fontKind = s.text.fontkind;
  r.ttf = s.text.ttf;
  if (s.kind == kEntText) {
    r.textAttr.underline = s.text.underline;
    r.textAttr.overline = s.text.overline;
  }
}

bool MatchableText(const ChangeState& r) {
  for (int32_t i : {0, 1, 2, 3, 4, 5, 6, 10, 11, 12})
    if (r.flags[i]) return true;
  return false;
}

// Highlights and counts what a match will change, then asks for the source.
void StartMatch(ChangeState& r, int32_t pickStep) {
  mode_lyrlocked(r.mode, false);
  int32_t n = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, r.mode); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, r.mode);
    hi_lite(true, e, true, false);
    ++n;
  }
  wrtcountmsg(n);
  r.step = pickStep;
}

void TextMatchPicked(ChangeState& r, point p) {
  ModeRecord scope;
  mode_init(scope);
  mode_lyr(scope, 1);  // any layer that is on
  EntRecord s;
  if (!ent_pick_near(s, p, scope, 0, false) || !IsText(s)) {
    wrterri(kMsgNothingPicked, true);
    return;
  }
  TakeTextSource(r, s);
  r.count = 0;
  CollectTexts(r.mode);
  {
    EditPass pass(false, {kSetScratch15});
    ForEachInSet(kSetScratch15, [&](EntRecord& e) {
      if (brkchk() != 0) return false;
      ApplyTextChange(r, e, true);
      return true;
    });
  }
  ssClear(kSetScratch15);
  wrtcountmsg(r.count);
  ClearHighlights();
  r.step = kChgTextMenu;
  UndoSetStopPoint(GetCurrentUndoBuf());
}

void RunFontDialog(ChangeState& r) {
  TextAttrRec& a = r.textAttr;
  a.heightFlag = r.flags[kTxtSize];
  a.weightFlag = r.flags[kTxtWeight];
  a.aspectFlag = r.flags[kTxtAspect];
  a.fillFlag = r.flags[kTxtTtfFill];
  a.allCaps = r.flags[kTxtAllCaps];
  a.fontFlag = 1;
  if (!FontDlg().Execute(kFontDlgChange, a, r.ttf)) {
    r.flags[kTxtFont] = 0;
    return;
  }
  r.flags[kTxtSize] = a.heightFlag ? 1 : 0;
  r.flags[kTxtWeight] = a.weightFlag ? 1 : 0;
  r.flags[kTxtAspect] = a.aspectFlag ? 1 : 0;
  r.flags[kTxtFont] = a.fontFlag ? 1 : 0;
  r.flags[kTxtTtfFill] = a.fillFlag ? 1 : 0;
  r.flags[kTxtAllCaps] = a.allCaps ? 1 : 0;
  r.flags[kTxtUnderline] = 1;
  r.flags[kTxtOverline] = 1;
  r.fontAccepted = 1;
}

void OnTextKey(ChangeState& r, int32_t key) {
  auto ask = [&](int32_t flag, int32_t step) { ChangeFlipAsk(r, r.flags[flag], step); };
  if (Key(key, 8)) ask(kTxtSize, kChgTextSize);
  else if (Key(key, 9)) ask(kTxtWeight, kChgTextWeight);
  else if (Key(key, 10)) ask(kTxtAngle, kChgTextAngle);
  else if (Key(key, 11)) ask(kTxtAspect, kChgTextAspect);
  else if (Key(key, 12) && !r.match) Flip(r.flags[kTxtEdit]);
  else if (Key(key, 13)) Flip(r.flags[kTxtAllCaps]);
  else if (Key(key, 14)) ask(kTxtRich, kChgTextRich);
  else if (Key(key, 15)) {
    Flip(r.flags[kTxtFont]);
    if (r.flags[kTxtFont] && !r.match) RunFontDialog(r);
  } else if (Key(key, 16)) {
    ChangeToggleMatch(r);
    r.flags[kTxtEdit] = r.flags[kTxtSlant] = r.flags[kTxtJustify] = 0;
  } else if (Key(key, 17)) {
    if (r.match) {
      for (int32_t i : {0, 1, 2, 3, 5, 6, 12}) r.flags[i] = 1;
      r.flags[kTxtEdit] = r.flags[kTxtSlant] = r.flags[kTxtJustify] = 0;
    } else {
      ResetChangeValues(r);
      r.step = kChgArrowMenu;
    }
  } else if (Key(key, 18) && !r.match) {
    ask(kTxtSlant, kChgTextSlant);
  } else if (Key(key, 19) && !r.match) {
    Flip(r.flags[kTxtJustify]);
    if (r.flags[kTxtJustify]) r.step = kChgJustify;
  } else if (key == kKeyExitCode) {
    ChangeResetAll(r);
    r.step = kChgMenu;
  }
}

int32_t ShowTextMenu(ChangeState& r) {
  if (r.firstTextShow) {
    if (Read_Ini_Bool("General", "AllCaps Linked", true)) r.flags[kTxtAllCaps] = r.savedAllCaps;
    r.firstTextShow = 0;
  }
  SetTextAllCaps(r.flags[kTxtAllCaps] != 0);
  wrtlvli(kCaptionChange);
  Lblsinit();
  lblsetti(8, 181, r.flags[kTxtSize] != 0);
  lblsetti(9, 90, r.flags[kTxtWeight] != 0);
  lblsetti(10, 283, r.flags[kTxtAngle] != 0);
  lblsetti(11, 284, r.flags[kTxtAspect] != 0);
  if (!r.match) lblsetti(12, 413, r.flags[kTxtEdit] != 0);
  lblsetti(13, 1014, r.flags[kTxtAllCaps] != 0);
  lblsetti(14, 1546, r.flags[kTxtRich] != 0);
  lblsetti(15, 609, r.flags[kTxtFont] || r.flags[kTxtUnderline] || r.flags[kTxtOverline] || r.fontAccepted);
  lblsetti(16, 1150, r.match != 0);
  Lblseti(17, r.match ? 1144 : 1473);
  if (!r.match) {
    lblsetti(18, 89, r.flags[kTxtSlant] != 0);
    lblsetti(19, 1183, r.flags[kTxtJustify] != 0);
  }
  int32_t next = kResultDone;
  callSelEntsMsg(kPromptSelect, &r.mode, r.fence, &r.request.sel, &next);
  return next;
}

int32_t ShowJustify(ChangeState& r) {
  Lblsinit();
  for (int32_t i = 0; i < 3; ++i) lblsetti(1 + i, 1184 + i, r.justify[2] == i);
  const uint8_t v = r.justify[3];
  lblsetti(5, 1187, v == 3);
  lblsetti(6, 1188, v == 2);
  lblsetti(7, 1189, v == 1 || v == 0);
  lblsetti(12, 1192, r.justify[0] != 0);
  lblsetti(13, 1193, r.justify[1] != 0);
  Lblseti(20, kLabelExit);
  lblson1();
  wrtlvli(kCaptionJustify);
  wrtmsgi(4350, true);
  int32_t next = kResultDone;
  callGetpoint(5, &r.request.pick, 0, &next);
  return next;
}

void OnJustify(ChangeState& r) {
  const PointRequest& p = r.request.pick;
  if (p.kind != 2) return;
  for (int32_t i = 0; i < 3; ++i)
    if (Key(p.key, 1 + i)) r.justify[2] = static_cast<uint8_t>(i);
  for (int32_t i = 0; i < 3; ++i)
    if (Key(p.key, 5 + i)) r.justify[3] = static_cast<uint8_t>(3 - i);
  if (Key(p.key, 12)) Flip(r.justify[0]);
  if (Key(p.key, 13)) Flip(r.justify[1]);
  if (p.key == kKeyExitCode) r.step = kChgTextMenu;
}

// ---- arrows ------------------------------------------------------------------------------------

// The arrow record in the attribute's placement area.
uint8_t* ArrowBytes(AtrRecord& a) { return reinterpret_cast<uint8_t*>(&a.dispPnt); }

template <typename T>
T Get(AtrRecord& a, size_t at) {
  T v;
  std::memcpy(&v, ArrowBytes(a) + at, sizeof v);
  return v;
}
template <typename T>
void Put(AtrRecord& a, size_t at, T v) {
  std::memcpy(ArrowBytes(a) + at, &v, sizeof v);
}

void ReadArrow(AtrRecord& a, ChangeArrow& out) {
  out.style = Get<int32_t>(a, 0);
  out.size = Get<double>(a, 4);
  out.integer = Get<int32_t>(a, 12);
  out.colour = Get<int32_t>(a, 16);
  out.real1 = Get<double>(a, 20);
  out.real2 = Get<double>(a, 28);
  out.open = Get<uint8_t>(a, 36);
  SetShortText(out.symbol, 255, AtrString(a));
}

void WriteArrow(const ChangeState& r, const ChangeArrow& v, AtrRecord& a) {
  const uint8_t* f = r.flags;
  if (f[kArrSize]) Put(a, 4, v.size);
  if (f[kArrReal1]) Put(a, 20, v.real1);
  if (f[kArrReal2]) Put(a, 28, v.real2);
  if (f[kArrInt]) Put(a, 12, v.integer);
  if (f[kArrColour]) Put(a, 16, v.colour);
  if (f[kArrStyle]) {
    Put(a, 0, v.style);
    Put<uint8_t>(a, 36, (v.style == 1 || v.style == 3) ? v.open : 0);
    if (v.style == 5) SetAtrString(a, ShortText(v.symbol));
  }
}

void CollectArrows(ModeRecord& mode) {
  ssClear(kSetScratch15);
  mode_lyrlocked(mode, false);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (e.kind == kEntPolyline && ent_hasarrow(e)) ssAdd(kSetScratch15, e);
  }
}

void ApplyArrows(ChangeState& r, const ChangeArrow& v, bool unhilite) {
  r.count = 0;
  CollectArrows(r.mode);
  {
    EditPass pass(false, {kSetScratch15});
    ForEachInSet(kSetScratch15, [&](EntRecord& e) {
      if (brkchk() != 0) return false;
      if (unhilite) hiliteEnt(false, e, true, false, true, true);
      AtrRecord a;
      if (!ent_getarrow(e, a)) return true;
      ent_draw_dl(e, 0, true);
      WriteArrow(r, v, a);
      atr_update(a);
      ent_update(e);
      ent_draw_dl(e, 1, true);
      ++r.count;
      return true;
    });
  }
  ssClear(kSetScratch15);
  wrtcountmsg(r.count);
  UndoSetStopPoint(GetCurrentUndoBuf());
}

void ArrowMatchPicked(ChangeState& r, point p) {
  ModeRecord scope;
  mode_init(scope);
  mode_lyr(scope, 1);  // any layer that is on
  EntRecord s;
  if (!ent_pick_near(s, p, scope, 0, false)) {
    wrterri(kMsgNothingPicked, true);
    return;
  }
  // A polyline without an arrow has no values to give: the pick is asked
  // again.
  AtrRecord a;
  if (s.kind != kEntPolyline || !ent_getarrow(s, a)) {
    wrterri(kMsgNothingPicked, true);
    return;
  }
  ChangeArrow v = r.arrow;
  ReadArrow(a, v);
  ApplyArrows(r, v, true);
  ClearHighlights();
  r.step = kChgArrowMenu;
}

int32_t ShowArrowMenu(ChangeState& r) {
  wrtlvli(kCaptionArrow);
  Lblsinit();
  const int32_t labels[] = {1474, 1475, 1476, 1477, 1478, 1479};
  for (int32_t i = 0; i < 6; ++i) lblsetti(8 + i, labels[i], r.flags[i] != 0);
  lblsetti(16, 1150, r.match != 0);
  if (r.match) Lblseti(17, 1144);
  int32_t next = kResultDone;
  callSelEntsMsg(kPromptSelect, &r.mode, r.fence, &r.request.sel, &next);
  return next;
}

void OnArrowKey(ChangeState& r, int32_t key) {
  const int32_t steps[] = {kChgArrowSize, kChgArrowReal1, kChgArrowStyle, kChgArrowReal2, kChgArrowInt,
                           kChgArrowColour};
  for (int32_t i = 0; i < 6; ++i) {
    if (!Key(key, 8 + i)) continue;
    ChangeFlipAsk(r, r.flags[i], steps[i]);
    return;
  }
  if (Key(key, 16)) {
    ChangeToggleMatch(r);
  } else if (Key(key, 17)) {
    if (r.match) std::memset(r.flags, 1, sizeof r.flags);
  } else if (key == kKeyExitCode) {
    ChangeResetAll(r);
    r.step = kChgTextMenu;
  }
}

int32_t ShowArrowStyle(ChangeState& r) {
  Lblsinit();
  for (int32_t i = 0; i < 6; ++i) lblsetti(1 + i, 1481 + i, r.arrow.style == i);
  if (r.arrow.style == 1 || r.arrow.style == 3) lblsetti(8, 1487, r.arrow.open != 0);
  Lblseti(20, kLabelExit);
  lblson1();
  wrtlvli(kCaptionStyle);
  wrtmsgi(659, true);
  int32_t next = kResultDone;
  callGetpoint(4, &r.request.pick, 0, &next);
  return next;
}

void OnArrowStyle(ChangeState& r) {
  const PointRequest& p = r.request.pick;
  if (p.kind != 2) return;
  for (int32_t i = 0; i < 5; ++i)
    if (Key(p.key, 1 + i)) r.arrow.style = i;
  if (Key(p.key, 6)) {
    r.arrow.styleBefore = r.arrow.style;
    r.arrow.style = 5;
    r.step = kChgArrowFile;
  } else if (Key(p.key, 8) && (r.arrow.style == 1 || r.arrow.style == 3)) {
    Flip(r.arrow.open);
  } else if (p.key == kKeyExitCode) {
    r.step = kChgArrowMenu;
  }
}

// A text size; until the text-size state is built it is asked as a
// distance.
int32_t AskSize(ChangeState& r, double current) {
  int32_t next = kResultDone;
  r.scratch = current;
  if (RegisteredStateProc(kMenuTextSize)) callGetTxtSiz(216, &r.scratch, 0, &r.request.txtSize, &next);
  else callGetDis_r(216, &r.scratch, 1, &next, &r.request.dis);
  return next;
}

// The value prompts of the text and arrow values: each starts from the
// value it edits, kept in the scratch cell until the answer is tested.
int32_t AskReal(ChangeState& r, int32_t prompt, double current, uint8_t absolute) {
  int32_t next = kResultDone;
  r.scratch = current;
  callGetReal_r(prompt, 5, &r.scratch, absolute, &next, &r.request.real);
  return next;
}

int32_t AskAngle(ChangeState& r, int32_t prompt, double current, uint8_t option) {
  int32_t next = kResultDone;
  r.scratch = current;
  callGetang_r(prompt, &r.scratch, option, &next, &r.request.dis);
  return next;
}

int32_t AskInt(ChangeState& r, int32_t prompt, int32_t current, int32_t maxLen) {
  int32_t next = kResultDone;
  r.intScratch = current;
  callGetint_r(prompt, &r.intScratch, maxLen, 1, &next, &r.request.integer);
  return next;
}

// The source pick of a match: a point takes the source, the exit key goes
// back to the mode's menu.
void OnMatchPick(ChangeState& r, int32_t menu, void (*picked)(ChangeState&, point)) {
  const PointRequest& p = r.request.pick;
  if (p.kind == 0) {
    picked(r, PickedPoint(p));
  } else if (p.key == kKeyExitCode) {
    ClearHighlights();
    r.step = menu;
  }
}

}  // namespace

void ResetChangeValues(ChangeState& r) {
  InitTextAttr(r.textAttr, 0, 0, true);
  r.textAttr.height = Savevar.Get<double>(ts::kTextSize);
  r.textAttr.weight = Savevar.Get<int32_t>(ts::kTextWeight);
  r.textAttr.aspect = Savevar.Get<double>(ts::kTextAspect);
  r.textAttr.angle = Savevar.Get<double>(ts::kTextAngle);
  r.textAttr.slant = Savevar.Get<double>(ts::kTextSlant);
  r.textAttr.fontKind = Savevar.Get<uint8_t>(ts::kTextFontKind);
  r.editText[0] = 0;
  std::memset(&r.ttf, 0, sizeof r.ttf);
  std::memset(r.flags, 0, sizeof r.flags);
  std::memset(r.comps, 0, sizeof r.comps);
  r.match = 0;
  const TextJustifyRec j = CurrentTextJustify();
  std::memcpy(r.justify, &j, sizeof r.justify);
  // Arrows start from a plain open head the size of the current text.
  r.arrow = ChangeArrow{};
  r.arrow.size = r.textAttr.height;
  r.arrow.integer = -1;
  r.arrow.colour = -1;
  r.arrow.real1 = 1.0;
  r.arrow.real2 = 1.0;
}

int32_t ChangeTextShow(ChangeState& r) {
  int32_t next = kResultDone;
  switch (r.step) {
    case kChgTextMenu: return ShowTextMenu(r);
    case kChgTextSize: return AskSize(r, r.textAttr.height);
    case kChgTextWeight: return AskInt(r, 367, r.textAttr.weight, 2);
    case kChgTextAngle: return AskAngle(r, 679, r.textAttr.angle, 1);
    case kChgTextAspect: return AskReal(r, 680, r.textAttr.aspect, 0);
    case kChgTextSlant: return AskAngle(r, 217, r.textAttr.slant, 0);
    case kChgTextRich: return AskReal(r, 5816, r.richValue, 1);
    case kChgTextEdit:
      Lblsinit();
      Lblseti(20, kLabelEditExit);
      lblson1();
      wrtmsgi(kPromptEdit, true);
      if (r.work.kind == kEntText) {
        SetSavevarTextEditing(true);
        callDGetstr255(r.editText, 255, &r.request.field, &next);
      } else {
        r.request.field.answerKind = 0;
        callNone(&next);
      }
      return next;
    case kChgTextMatchPick:
    case kChgArrowMatchPick:
      Lblsinit();
      Lblseti(20, kLabelExit);
      lblson1();
      wrtlvli(kCaptionMatch);
      wrtmsgi(kPromptMatch, true);
      callGetpoint(5, &r.request.pick, 0, &next);
      return next;
    case kChgJustify: return ShowJustify(r);
    case kChgArrowMenu: return ShowArrowMenu(r);
    case kChgArrowStyle: return ShowArrowStyle(r);
    case kChgArrowSize: return AskSize(r, r.arrow.size);
    case kChgArrowReal1: return AskReal(r, 5489, r.arrow.real1, 0);
    case kChgArrowReal2: return AskReal(r, 5490, r.arrow.real2, 1);
    case kChgArrowInt: return AskInt(r, 5491, r.arrow.integer, 2);
    case kChgArrowColour: return AskInt(r, 5492, r.arrow.colour, 4);
    case kChgArrowFile:
      SetShortText(r.arrowName, 255, ShortText(r.arrow.symbol));
      r.arrowPath[0] = 0;
      callGetflname255(r.arrowName, 37, 5380, 2852, r.arrowPath, 1, 1, 0, &r.request.file, &next);
      return next;
    default: return kResultDone;
  }
}

void ChangeTextContinue(ChangeState& r) {
  const auto back = [&](int32_t step) { r.step = step; };
  switch (r.step) {
    case kChgTextMenu: {
      const SelEntsMsgRec& sel = r.request.sel;
      if (sel.result == 0) {
        if (!r.match) ApplyTexts(r);
        else if (!MatchableText(r)) wrterri(kMsgChangeNothingChosen, true);
        else StartMatch(r, kChgTextMatchPick);
      } else if (sel.result == 2) {
        OnTextKey(r, sel.key);
      }
      break;
    }
    case kChgTextSize:
      if (std::isfinite(r.scratch)) r.textAttr.height = r.scratch;
      back(kChgTextMenu);
      break;
    case kChgTextWeight:
      r.textAttr.weight = r.intScratch;
      back(kChgTextMenu);
      break;
    case kChgTextAngle:
      if (std::isfinite(r.scratch)) r.textAttr.angle = r.scratch;
      back(kChgTextMenu);
      break;
    case kChgTextAspect:
      // An aspect too small to draw keeps the old one.
      if (std::isfinite(r.scratch) && std::fabs(r.scratch) >= kMinAspect) r.textAttr.aspect = r.scratch;
      back(kChgTextMenu);
      break;
    case kChgTextSlant:
      if (std::isfinite(r.scratch)) r.textAttr.slant = r.scratch;
      back(kChgTextMenu);
      break;
    case kChgTextRich:
      if (std::isfinite(r.scratch) && std::fabs(r.scratch) > kTiny) {
        r.richValue = r.scratch;
        back(kChgTextMenu);
      }
      break;
    case kChgTextEdit: OnEdited(r); break;
    case kChgTextMatchPick: OnMatchPick(r, kChgTextMenu, &TextMatchPicked); break;
    case kChgJustify: OnJustify(r); break;
    case kChgArrowMenu: {
      const SelEntsMsgRec& sel = r.request.sel;
      if (sel.result == 0) {
        if (!AnyFlag(r, 0, kArrColour)) wrterri(kMsgChangeNothingChosen, true);
        else if (r.match) StartMatch(r, kChgArrowMatchPick);
        else ApplyArrows(r, r.arrow, false);
      } else if (sel.result == 2) {
        OnArrowKey(r, sel.key);
      }
      break;
    }
    case kChgArrowMatchPick: OnMatchPick(r, kChgArrowMenu, &ArrowMatchPicked); break;
    case kChgArrowStyle: OnArrowStyle(r); break;
    case kChgArrowSize:
      if (std::isfinite(r.scratch)) r.arrow.size = r.scratch;
      back(kChgArrowMenu);
      break;
    case kChgArrowReal1:
      if (std::isfinite(r.scratch)) r.arrow.real1 = r.scratch;
      back(kChgArrowMenu);
      break;
    case kChgArrowReal2:
      if (std::isfinite(r.scratch)) r.arrow.real2 = r.scratch;
      back(kChgArrowMenu);
      break;
    case kChgArrowInt:
      r.arrow.integer = r.intScratch;
      back(kChgArrowMenu);
      break;
    case kChgArrowColour:
      if (r.intScratch >= 0 && r.intScratch <= 255) r.arrow.colour = r.intScratch;
      back(kChgArrowMenu);
      break;
    case kChgArrowFile:
      if (r.request.file.ResultKind == 0 && r.arrowName[0] != 0) {
        SetShortText(r.arrow.symbol, 255, ShortText(r.arrowName));
      } else {
        // A cancelled name keeps the style chosen before.
        r.arrow.style = r.arrow.styleBefore;
      }
      back(kChgArrowStyle);
      break;
    default: r.step = kChgDone; break;
  }
}

}  // namespace krvn
