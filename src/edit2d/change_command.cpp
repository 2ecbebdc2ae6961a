#include "core/math_constants.h"
#include "edit2d/change_command.h"

#include <cmath>
#include <cstring>
#include <string>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/yes_no.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/dimension_scale.h"
#include "database/entity_attributes.h"
#include "database/entity_settings.h"
#include "database/entity_store.h"
#include "database/object_entities.h"
#include "database/paper_scale.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "display/entity_pick.h"
#include "display/redraw.h"
#include "edit2d/edit_common.h"
#include "geometry/matrix.h"
#include "commands/active_drawing.h"

namespace krvn {

namespace {

constexpr int32_t kSetFilled = 11;  // entities whose fill this run changed
constexpr int32_t kCaptionChange = 282;
constexpr int32_t kCaptionWidth = 96;
constexpr int32_t kCaptionSpacing = 98;
constexpr int32_t kCaptionOvershoot = 410;
constexpr int32_t kCaptionMatch = 1150;
constexpr int32_t kCaptionSecond = 1383;
constexpr int32_t kCaptionScale = 1449;
constexpr int32_t kCaptionRot = 1450;
constexpr int32_t kCaptionFill = 1503;
constexpr int32_t kPromptSelect = 673;
constexpr int32_t kPromptLineType = 672;
constexpr int32_t kPromptMatch = 1742;
constexpr int32_t kPromptSecond = 5198;
constexpr int32_t kPromptMaterial = -1759;
constexpr int32_t kMsgNothingPicked = 101;
constexpr const char* kKnockOutAtr = "KnockOut_ENL";
constexpr int32_t kMenuColour = 508;
constexpr int32_t kMenuWinLineType = 608;
constexpr double kTiny = 1e-12;

// The option bytes of the record that no other code reads (see the header).
uint8_t OptionA(const EntRecord& e) { return e.aux2; }
uint8_t OptionB(const EntRecord& e) { return e.aux4; }
void SetOptionA(EntRecord& e, uint8_t v) { e.aux2 = v; }
void SetOptionB(EntRecord& e, uint8_t v) { e.aux4 = v; }
uint8_t DrawOption(const EntRecord& e) { return e.optbytes[2] & 1; }
void SetDrawOption(EntRecord& e, uint8_t v) { e.optbytes[2] = static_cast<uint8_t>((e.optbytes[2] & ~1) | (v & 1)); }

int32_t KindOf(const EntRecord& e) { return e.kind; }

bool IsTextKind(int32_t k) { return k == kEntText || k == kEntAtrText || k == kEntPlainText || k == kEntRtfText; }
bool CarriesKnockOut(int32_t k) { return IsTextKind(k) || k == kEntDimension; }

// Kinds whose draw option is stored: texts, dimensions, instances, text
// objects and arrow polylines.
bool TakesDrawFlag(const EntRecord& e) {
  switch (KindOf(e)) {
    case kEntText:
    case kEntAtrText:
    case kEntDimension:
    case kEntSymbol:
    case kEntXRef:
    case kEntPlainText:
    case kEntRtfText: return true;
    case kEntPolyline: return ent_hasarrow(e);
    default: return false;
  }
}

bool Key(int32_t key, int32_t n) { return key == (n <= 10 ? kKeyF1 + n - 1 : kKeyShiftF1 + n - 11); }

void Flip(uint8_t& f) { f = f ? 0 : 1; }

bool SecondMenuOn(const ChangeState& r) {
  for (int32_t i : {7, 8, 9, 10, 11, 12, 14, 15, 16, 18})
    if (r.flags[i]) return true;
  return r.match && (r.flags[kChgStyle] || r.flags[kChgLayer]);
}

// ---- the stored knock-out margins -----------------------------------------------------------

void EnsureKnockOut(EntRecord& e) {
  const int32_t kind = e.kind;
  if (!CarriesKnockOut(kind)) return;
  AtrRecord a;
  if (atr_findin(AddrSpaceFromId(e.space), e.atrfirst, kKnockOutAtr, a)) return;
  atr_init(a, 5);
  SetAtrName(a, kKnockOutAtr);
  const bool dim = kind == kEntDimension;
  a.value.pntVal = point{dim ? SavevarDimKnockOutEnlX() : SavevarTextKnockOutEnlX(),
                         dim ? SavevarDimKnockOutEnlY() : SavevarTextKnockOutEnlY(), 0};
  if (!atr_link2ent(a, e)) return;
  ent_store(e);
  ent_fetch(e, e.addr);
}

// ---- scale and rotation components ----------------------------------------------------------

double Norm2Pi(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

void MatrixParts(const EntRecord& e, point& s, point& a) {
  mat4 M = e.matrix;
  mat_rotangs(M, a);
  mat_notran(M);
  mat_unrotxyz(M, a);
  mat_scales(M, s);
  a = point{Norm2Pi(a.x), Norm2Pi(a.y), Norm2Pi(a.z)};
}

void ApplyScaleRot(const ChangeState& r, EntRecord& e) {
  if (!ent_hasmatrix(e)) return;
  point s;
  point a;
  MatrixParts(e, s, a);
  const point s0 = s;
  const point a0 = a;
  if (r.comps[0]) s.x = r.scale.x;
  if (r.comps[1]) s.y = r.scale.y;
  if (r.comps[2]) s.z = r.scale.z;
  if (r.comps[3]) a.x = r.rot.x;
  if (r.comps[4]) a.y = r.rot.y;
  if (r.comps[5]) a.z = r.rot.z;
  const bool differs = std::fabs(s.x - s0.x) > kTiny || std::fabs(s.y - s0.y) > kTiny ||
                       std::fabs(s.z - s0.z) > kTiny || std::fabs(a.x - a0.x) > kTiny ||
                       std::fabs(a.y - a0.y) > kTiny || std::fabs(a.z - a0.z) > kTiny;
  if (differs) ent_setrotscale(e, s, a);
}

// ---- paper scaling -------------------------------------------------------------------------

void ArrowSizeToPaper(const EntRecord& e, bool toPaper) {
  AtrRecord a;
  if (!ent_getarrow(e, a)) return;
  double size;
  std::memcpy(&size, reinterpret_cast<const uint8_t*>(&a.dispPnt) + 4, sizeof size);
  size = cvpaperdis(false, toPaper, size);
  std::memcpy(reinterpret_cast<uint8_t*>(&a.dispPnt) + 4, &size, sizeof size);
  atr_update(a);
}

void PaperScale(EntRecord& e, bool on) {
  const int32_t kind = e.kind;
  switch (kind) {
    case kEntText:
    case kEntAtrText: e.text.size = cvpaperdis(false, on, double{e.text.size}); break;
    case kEntSymbol: {
      mat4 M = e.matrix;
      matpaperscale(M, false, on);
      e.matrix = M;
      break;
    }
    case kEntDimension: ent_scaledep(e, on, false); break;
    case kEntPolyline: ArrowSizeToPaper(e, on); break;
    default: break;
  }
  if (kind != kEntDimension) ent_scaleattrs(e, on, true);
  e.scaledep = static_cast<uint8_t>((e.scaledep & ~1) | (on ? 1 : 0));
}

// ---- one entity -------------------------------------------------------------------------------

void SetKnockMargins(const ChangeState& r, EntRecord& e) {
  if (!CarriesKnockOut(e.kind)) return;
  AtrRecord a;
  if (!atr_findin(AddrSpaceFromId(e.space), e.atrfirst, kKnockOutAtr, a)) return;
  point p = a.value.pntVal;
  if (r.flags[kChgKnockX]) p.x = r.knockX;
  if (r.flags[kChgKnockY]) p.y = r.knockY;
  a.value.pntVal = p;
  atr_update(a);
}

void SetFill(ChangeState& r, EntRecord& e) {
  if (!ent_canfill(e)) return;
  uint8_t mode = r.fillChoice;
  if (mode == 1 && ent_closedkind(e)) mode = 2;
  e.aux3 = mode;
  ssAdd(kSetFilled, e);
  if (r.flags[kChgFillAlt] && ent_fillablekind(e) && r.fillChoice) e.aux3 = r.fillAlt;
}

void ApplyEntityChange(ChangeState& r, EntRecord& e) {
  ent_draw_dl(e, 0, true);
  ++r.count;
  const uint8_t* f = r.flags;
  if (f[kChgLineType]) e.ltype = r.lineType;
  if (f[kChgWidth]) e.weight = static_cast<uint8_t>(r.lineWidth & 0xff);
  if (f[kChgColour]) e.color = r.colour;
  if (f[kChgSpacing]) e.spacing = r.spacing;
  if (f[kChgOvershoot]) e.overshoot = r.overshoot;
  if (f[kChgWinLineType]) e.winltype = r.winLineType;
  if (f[kChgWinSpacing]) e.factor = r.winSpacing;
  if (f[kChgMaterial]) e.material = r.material;
  if (f[kChgOptionA]) {
    SetOptionA(e, r.optionA);
    if (r.optionA == 1) SetOptionB(e, 0);
  }
  if (f[kChgOptionB]) {
    SetOptionB(e, r.optionB);
    if (r.optionB == 1) SetOptionA(e, 0);
  }
  if (f[kChgDrawOption] && TakesDrawFlag(e)) SetDrawOption(e, r.drawOption);
  if (f[kChgFill]) SetFill(r, e);
  if (f[kChgZBase] || f[kChgZHeight]) {
    // A wall's two elevations depend on each other; walls wait for their
    // objects, other kinds take each value on its own.
    if (f[kChgZBase]) ChangeSetZ(e, true, r.zBase);
    if (f[kChgZHeight]) ChangeSetZ(e, false, r.zHeight);
  }
  if (f[kChgPaper] && r.paperChoice != (e.scaledep & 1)) PaperScale(e, r.paperChoice != 0);
  if (f[kChgKnockX] || f[kChgKnockY]) SetKnockMargins(r, e);
  const bool newLayer = f[kChgLayer] && r.match && !eq_lgl_addr(e.layer, r.sourceLayer) && !isnil(r.sourceLayer);
  if (!ent_update(e)) return;
  if (newLayer) ent_movelyr(e, r.sourceLayer);
  ent_draw_dl(e, 1, true);
}

// Filled entities move, with their whole group, to the end of their
// layer's chain so that they are drawn under nothing of the layer.
void FinishFills() {
  if (ssLength(kSetFilled) == 0) return;
  ssClear(kSetScratch14);
  ForEachInSet(kSetFilled, [](EntRecord& e) {
    ssAdd(kSetScratch14, e);
    return true;
  });
  ssClear(kSetFilled);
  ForEachInSet(kSetScratch14, [](EntRecord& e) {
    if (e.aux3 != 0) ent_groupop(e);
    return true;
  });
  ssClear(kSetScratch14);
  SetDrawingChanged(0x40, false);
}

// What the mode walks on unlocked layers, into set 15, so that moving an
// entity to another layer never brings it round again.
int32_t Collect(ModeRecord& mode) {
  ssClear(kSetScratch15);
  mode_lyrlocked(mode, false);
  int32_t n = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, mode); !isnil(a) && ent_get(e, a, false);) {
    ent_next(a, e, mode);
    if (ssAdd(kSetScratch15, e)) ++n;
  }
  return n;
}

void ApplyToSelection(ChangeState& r) {
  if (!AnyFlag(r, 0, kChangeFlagCount - 1)) {
    wrterri(kMsgChangeNothingChosen, true);
    return;
  }
  EditPass pass(false, {kSetScratch15, kSetFilled, kSetScratch14});
  r.count = 0;
  ssClear(kSetFilled);
  Collect(r.mode);
  const bool scaleRot = r.flags[kChgScale] || r.flags[kChgRotation];
  ForEachInSet(kSetScratch15, [&](EntRecord& e) {
    if (brkchk() != 0) return false;
    EnsureKnockOut(e);
    if (scaleRot) ApplyScaleRot(r, e);
    ApplyEntityChange(r, e);
    return true;
  });
  ssClear(kSetScratch15);
  FinishFills();
  wrtcountmsg(r.count);
  UndoSetStopPoint(GetCurrentUndoBuf());
}

// ---- match ----------------------------------------------------------------------------------

void MatchSelected(ChangeState& r) {
  if (!AnyFlag(r, 0, kChangeFlagCount - 1)) {
    wrterri(kMsgChangeNothingChosen, true);
    return;
  }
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
  r.step = kChgMatchPick;
}

void TakeSourceProps(ChangeState& r, const EntRecord& s) {
  r.sourceLayer = s.layer;
  if (ent_hasmatrix(s)) {
    MatrixParts(s, r.scale, r.rot);
    r.sourceHasMatrix = 1;
  }
  r.lineType = s.ltype;
  r.lineWidth = s.weight;
  r.colour = s.color;
  r.spacing = s.spacing;
  r.overshoot = s.overshoot;
  r.winLineType = s.winltype;
  r.winSpacing = s.factor;
  r.material = s.material;
  r.optionA = OptionA(s);
  r.drawOption = DrawOption(s);
  AtrRecord a;
  if (CarriesKnockOut(s.kind) && atr_findin(AddrSpaceFromId(s.space), s.atrfirst, kKnockOutAtr, a)) {
    const point p = a.value.pntVal;
    r.knockX = p.x;
    r.knockY = p.y;
  }
  r.fillChoice = s.aux3;
  r.optionB = OptionB(s);
  r.paperChoice = s.scaledep & 1;
  ChangeGetZ(s, r.zBase, r.zHeight);
}

void MatchPicked(ChangeState& r, point p) {
  ModeRecord scope;
  mode_init(scope);
  mode_lyr(scope, 1);  // any layer that is on
  EntRecord source;
  if (!ent_pick_near(source, p, scope, 0, false)) {
    wrterri(kMsgNothingPicked, true);
    return;
  }
  EditPass pass(false, {kSetScratch15, kSetFilled, kSetScratch14});
  TakeSourceProps(r, source);
  r.count = 0;
  ssClear(kSetFilled);
  Collect(r.mode);
  ForEachInSet(kSetScratch15, [&](EntRecord& e) {
    if (brkchk() != 0) return false;
    hiliteEnt(false, e, true, false, true, true);
    if (r.sourceHasMatrix && ent_hasmatrix(e)) ApplyScaleRot(r, e);
    ApplyEntityChange(r, e);
    return true;
  });
  ssClear(kSetScratch15);
  FinishFills();
  wrtcountmsg(r.count);
  ClearHighlights();
  r.sourceHasMatrix = 0;
  r.step = kChgMenu;
  UndoSetStopPoint(GetCurrentUndoBuf());
}

// ---- the menus ------------------------------------------------------------------------------

int32_t ShowEntityMenu(ChangeState& r) {
  int32_t next = kResultDone;
  wrtlvli(kCaptionChange);
  Lblsinit();
  const int32_t labels[] = {1374, 1375, 1376, 1377, 1378, 1379, 1380};
  for (int32_t i = 0; i < 7; ++i) lblsetti(8 + i, labels[i], r.flags[i] != 0);
  lblsetti(15, 1383, SecondMenuOn(r));
  lblsetti(16, 1150, r.match != 0);
  if (r.match) Lblseti(17, 1144);
  Lblseti(18, 1145);
  Lblseti(19, 1290);
  callSelEntsMsg(kPromptSelect, &r.mode, r.fence, &r.request.sel, &next);
  return next;
}

int32_t AskPoint(ChangeState& r, int32_t caption, int32_t prompt) {
  int32_t next = kResultDone;
  if (caption) wrtlvli(caption);
  wrtmsgi(prompt, true);
  callGetpoint(5, &r.request.pick, 0, &next);
  return next;
}

int32_t AskDistance(ChangeState& r, int32_t caption, int32_t prompt, double current, uint8_t option) {
  int32_t next = kResultDone;
  if (caption) wrtlvli(caption);
  r.scratch = current;
  callGetDis_r(prompt, &r.scratch, option, &next, &r.request.dis);
  return next;
}

int32_t AskReal(ChangeState& r, int32_t prompt, double current, uint8_t absolute) {
  int32_t next = kResultDone;
  r.scratch = current;
  callGetReal_r(prompt, 20, &r.scratch, absolute, &next, &r.request.real);
  return next;
}

int32_t AskAngle(ChangeState& r, int32_t prompt, double current) {
  int32_t next = kResultDone;
  r.scratch = current;
  callGetang_r(prompt, &r.scratch, 0, &next, &r.request.dis);
  return next;
}

int32_t ShowSecondMenu(ChangeState& r) {
  wrtlvli(kCaptionSecond);
  Lblsinit();
  lblsetti(1, 1385, r.flags[kChgWinLineType] != 0);
  lblsetti(2, 1386, r.flags[kChgWinSpacing] != 0);
  lblsetti(3, 1384, r.flags[kChgMaterial] != 0);
  lblsetti(4, 1419, r.flags[kChgOptionA] != 0);
  lblsetti(5, 1463, r.flags[kChgOptionB] != 0);
  lblsetti(6, 1449, r.flags[kChgScale] != 0);
  lblsetti(7, 1450, r.flags[kChgRotation] != 0);
  if (r.match) lblsetti(8, 1460, r.flags[kChgStyle] != 0);
  lblsetti(9, 1500, r.flags[kChgDrawOption] != 0);
  lblsetti(10, 1503, r.flags[kChgFill] != 0);
  lblsetti(11, 1480, r.flags[kChgPaper] != 0);
  if (r.match) lblsetti(13, 1573, r.flags[kChgLayer] != 0);
  Lblseti(20, kLabelExit);
  lblson1();
  return AskPoint(r, 0, kPromptSecond);
}

// A two-choice prompt: the Yes and No keys, each on for the current choice.
int32_t ShowChoice(ChangeState& r, int32_t caption, bool yes, int32_t yesLabel, int32_t noLabel) {
  Lblsinit();
  lblsetti(r.yesKey, yesLabel, yes);
  lblsetti(r.noKey, noLabel, !yes);
  if (!(r.exitOnChoice && r.noKey == 20)) Lblseti(20, kLabelExit);
  lblson1();
  wrtlvli(caption);
  int32_t next = kResultDone;
  callGetpoint(5, &r.request.pick, 0, &next);
  return next;
}

int32_t ShowComponents(ChangeState& r, bool rotation) {
  Lblsinit();
  const int32_t first = rotation ? 1454 : 1451;
  const int32_t base = rotation ? 3 : 0;
  for (int32_t i = 0; i < 3; ++i) lblsetti(i + 1, first + i, r.comps[base + i] != 0);
  Lblseti(5, rotation ? 1458 : 1457);
  Lblseti(20, kLabelExit);
  lblson1();
  return AskPoint(r, rotation ? kCaptionRot : kCaptionScale, rotation ? 5267 : 5266);
}

int32_t ShowFillMenu(ChangeState& r) {
  Lblsinit();
  lblsetti(r.yesKey, 459, r.fillChoice != 0);
  lblsetti(r.noKey, 460, r.fillChoice == 0);
  const bool high = r.exitOnChoice && r.noKey == 20;
  if (high || r.fillChoice) {
    const int32_t k = high ? 12 : 10;
    lblsetti(k, 1504, r.flags[kChgFillAlt] != 0);
    lblsetti(k + 1, 1519, r.flags[kChgKnockX] != 0);
    lblsetti(k + 2, 1520, r.flags[kChgKnockY] != 0);
  }
  if (!high) Lblseti(20, kLabelExit);
  lblson1();
  return AskPoint(r, kCaptionFill, kCaptionFill);
}

int32_t Show(ChangeState& r) {
  int32_t next = kResultDone;
  switch (r.step) {
    case kChgMenu: return ShowEntityMenu(r);
    case kChgAskLineType:
      Lblsinit();
      Lblseti(20, kLabelExit);
      wrtmsgi(kPromptLineType, true);
      // The chooser writes the type it took; an unchanged mark means none.
      r.lineTypeAnswer = -1;
      callMenu595(&r.lineTypeAnswer, &r.lineTypePage, 0,
                  Read_Ini_Bool("General", "No Scroll Keys", false) ? 17 : 15, &r.request, &next);
      return next;
    case kChgAskWidth:
      wrtlvli(kCaptionWidth);
      r.typedWidth = r.lineWidth;
      callGetint_r(1058, &r.typedWidth, 2, 1, &next, &r.request.integer);
      return next;
    case kChgAskColour:
      r.intScratch = r.colour;
      // Until the colour chooser is built the number is typed.
      if (RegisteredStateProc(kMenuColour)) callGetclr_r(226, &r.intScratch, &next, &r.request.clr);
      else callGetint_r(226, &r.intScratch, 4, 1, &next, &r.request.integer);
      return next;
    case kChgAskSpacing: return AskDistance(r, kCaptionSpacing, 227, r.spacing, 1);
    case kChgAskOvershoot: return AskDistance(r, kCaptionOvershoot, 964, r.overshoot, 1);
    case kChgAskZBase: return AskDistance(r, 0, 154, r.zBase, 0);
    case kChgAskZHeight: return AskDistance(r, 0, 155, r.zHeight, 0);
    case kChgMatchPick:
      Lblsinit();
      Lblseti(20, kLabelExit);
      lblson1();
      return AskPoint(r, kCaptionMatch, kPromptMatch);
    case kChgDimChange: callMenu314(&next); return next;
    case kChgSecond: return ShowSecondMenu(r);
    case kChgAskWinLineType:
      r.intScratch = -1;
      callMenu608(&r.intScratch, nullptr, &r.request, &next);
      return next;
    case kChgAskWinSpacing: return AskDistance(r, kCaptionSpacing, 4721, r.winSpacing, 1);
    case kChgAskMaterial:
      r.request.material.material = r.material;
      callMenu610(kPromptMaterial, nullptr, &r.request.material, &next);
      return next;
    case kChgAskOptionA: return ShowChoice(r, 1419, r.optionA == 1, 620, 621);
    case kChgAskOptionB: return ShowChoice(r, 1463, r.optionB == 1, 620, 621);
    case kChgAskPaper: return ShowChoice(r, 1480, r.paperChoice == 1, 620, 621);
    case kChgAskDrawOption: return ShowChoice(r, 1500, r.drawOption == 0, 1501, 1502);
    case kChgAskFillAlt: return ShowChoice(r, 1504, r.fillAlt == 2, 620, 621);
    case kChgScaleMenu: return ShowComponents(r, false);
    case kChgRotMenu: return ShowComponents(r, true);
    case kChgAskScaleX: return AskReal(r, 5268, r.scale.x, 0);
    case kChgAskScaleY: return AskReal(r, 5269, r.scale.y, 0);
    case kChgAskScaleZ: return AskReal(r, 5270, r.scale.z, 0);
    case kChgAskScaleAll: return AskReal(r, 5274, 1.0, 0);
    case kChgAskRotX: return AskAngle(r, 5271, r.rot.x);
    case kChgAskRotY: return AskAngle(r, 5272, r.rot.y);
    case kChgAskRotZ: return AskAngle(r, 5273, r.rot.z);
    case kChgAskRotAll: return AskAngle(r, 5275, 0.0);
    case kChgFillMenu: return ShowFillMenu(r);
    case kChgAskKnockX: return AskReal(r, 5694, r.knockX, 0);
    case kChgAskKnockY: return AskReal(r, 5695, r.knockY, 0);
    case kChgDone: break;
    default:
      if ((r.step >= kChgTextMenu && r.step <= kChgTextMatchPick) || r.step == kChgJustify ||
          (r.step >= kChgArrowMenu && r.step <= kChgArrowMatchPick) || r.step == kChgTextRich)
        return ChangeTextShow(r);
      break;
  }
  // The end of the command.
  ClearHighlights();
  SetTextAllCaps(r.savedAllCaps != 0);
  r.step = kChgDone;
  return kResultDone;
}

// ---- continuing ------------------------------------------------------------------------------

void AllFlags(ChangeState& r) {
  std::memset(r.flags, 1, sizeof r.flags);
  std::memset(r.comps, 1, sizeof r.comps);
  if (!Read_Ini_Bool("General", "Change Match All Includes Layer", false)) r.flags[kChgLayer] = 0;
}

void OnEntityKey(ChangeState& r, int32_t key) {
  // F8..F10 and Shift+F1..Shift+F4: the first seven properties.
  for (int32_t i = 0; i < 7; ++i) {
    if (!Key(key, 8 + i)) continue;
    ChangeFlipAsk(r, r.flags[i], kChgAskLineType + i);
    return;
  }
  if (Key(key, 15)) {
    r.step = kChgSecond;
  } else if (Key(key, 16)) {
    ChangeToggleMatch(r);
  } else if (Key(key, 17)) {
    if (r.match) AllFlags(r);
  } else if (Key(key, 18)) {
    ChangeResetAll(r);
    r.firstTextShow = 1;
    r.fontAccepted = 0;
    r.step = kChgTextMenu;
  } else if (Key(key, 19)) {
    r.firstTextShow = 1;
    r.step = kChgDimChange;
  } else if (key == kKeyExitCode) {
    mode_init(r.mode);
    r.step = kChgDone;
  }
}

void OnEntityMenu(ChangeState& r) {
  const SelEntsMsgRec& sel = r.request.sel;
  if (sel.result == 0) {
    if (r.match) MatchSelected(r);
    else ApplyToSelection(r);
  } else if (sel.result == 2) {
    OnEntityKey(r, sel.key);
  }
}

bool Taken(double v) { return std::isfinite(v); }

void OnSecondKey(ChangeState& r, int32_t key) {
  auto toggle = [&](int32_t flag, int32_t ask, bool always) { ChangeFlipAsk(r, r.flags[flag], ask, always); };
  if (Key(key, 1)) toggle(kChgWinLineType, kChgAskWinLineType, false);
  else if (Key(key, 2)) toggle(kChgWinSpacing, kChgAskWinSpacing, false);
  else if (Key(key, 3)) toggle(kChgMaterial, kChgAskMaterial, false);
  else if (Key(key, 4)) toggle(kChgOptionA, kChgAskOptionA, true);
  else if (Key(key, 5)) toggle(kChgOptionB, kChgAskOptionB, true);
  else if (Key(key, 6)) r.step = kChgScaleMenu;
  else if (Key(key, 7)) r.step = kChgRotMenu;
  else if (Key(key, 8) && r.match) Flip(r.flags[kChgStyle]);
  else if (Key(key, 9)) toggle(kChgDrawOption, kChgAskDrawOption, true);
  else if (Key(key, 10)) toggle(kChgFill, kChgFillMenu, true);
  else if (Key(key, 11)) toggle(kChgPaper, kChgAskPaper, true);
  else if (Key(key, 13) && r.match) Flip(r.flags[kChgLayer]);
  else if (key == kKeyExitCode) r.step = kChgMenu;
}

void OnComponents(ChangeState& r, bool rotation, int32_t key) {
  const int32_t base = rotation ? 3 : 0;
  const int32_t ask = rotation ? kChgAskRotX : kChgAskScaleX;
  for (int32_t i = 0; i < 3; ++i) {
    if (Key(key, i + 1)) ChangeFlipAsk(r, r.comps[base + i], ask + i);
  }
  if (Key(key, 5)) {
    if (r.match) std::memset(r.comps + base, 1, 3);
    else r.step = rotation ? kChgAskRotAll : kChgAskScaleAll;
  } else if (key == kKeyExitCode) {
    r.step = kChgSecond;
  }
  r.flags[rotation ? kChgRotation : kChgScale] = (r.comps[base] || r.comps[base + 1] || r.comps[base + 2]) ? 1 : 0;
}

// The answer of a two-choice prompt: 1 yes, 0 no, -1 neither.
int32_t ChoiceOf(ChangeState& r) {
  const PointRequest& p = r.request.pick;
  if (p.kind != 2) return -1;
  if (Key(p.key, r.yesKey)) return 1;
  if (Key(p.key, r.noKey)) return 0;
  if (p.key == kKeyExitCode) r.step = kChgSecond;
  return -1;
}

void OnChoice(ChangeState& r) {
  const int32_t yes = ChoiceOf(r);
  if (yes < 0) return;
  switch (r.step) {
    case kChgAskOptionA:
      r.optionA = static_cast<uint8_t>(yes);
      if (yes) {
        r.optionB = 0;
        r.flags[kChgOptionB] = 0;
      }
      break;
    case kChgAskOptionB:
      r.optionB = static_cast<uint8_t>(yes);
      if (yes) {
        r.optionA = 0;
        r.flags[kChgOptionA] = 0;
      }
      break;
    case kChgAskPaper: r.paperChoice = static_cast<uint8_t>(yes); break;
    case kChgAskDrawOption: r.drawOption = yes ? 0 : 1; break;
    case kChgAskFillAlt:
      r.fillAlt = yes ? 2 : 1;
      if (yes && r.exitOnChoice) r.fillChoice = 1;
      break;
    default: break;
  }
  if (r.exitOnChoice) r.step = r.step == kChgAskFillAlt ? kChgFillMenu : kChgSecond;
}

void OnFillMenu(ChangeState& r) {
  const PointRequest& p = r.request.pick;
  if (p.kind != 2) return;
  const bool high = r.exitOnChoice && r.noKey == 20;
  const int32_t k = high ? 12 : 10;
  if (Key(p.key, r.yesKey) || Key(p.key, r.noKey)) {
    r.fillChoice = Key(p.key, r.yesKey) ? 1 : 0;
    if (r.exitOnChoice) r.step = kChgSecond;
  } else if (Key(p.key, k)) {
    ChangeFlipAsk(r, r.flags[kChgFillAlt], kChgAskFillAlt, true);
  } else if (Key(p.key, k + 1)) {
    ChangeFlipAsk(r, r.flags[kChgKnockX], kChgAskKnockX, true);
  } else if (Key(p.key, k + 2)) {
    ChangeFlipAsk(r, r.flags[kChgKnockY], kChgAskKnockY, true);
  } else if (p.key == kKeyExitCode) {
    r.step = kChgSecond;
  }
}

void TakeComponent(ChangeState& r, int32_t step, double v) {
  if (!Taken(v)) return;
  switch (step) {
    case kChgAskScaleX: r.scale.x = v; break;
    case kChgAskScaleY: r.scale.y = v; break;
    case kChgAskScaleZ: r.scale.z = v; break;
    case kChgAskRotX: r.rot.x = v; break;
    case kChgAskRotY: r.rot.y = v; break;
    case kChgAskRotZ: r.rot.z = v; break;
    case kChgAskScaleAll:
      // A uniform scale of 0 would flatten the entities: it is ignored.
      if (std::fabs(v) <= 0) return;
      r.scale = point{v, v, v};
      std::memset(r.comps, 1, 3);
      r.flags[kChgScale] = 1;
      break;
    case kChgAskRotAll:
      r.rot = point{v, v, v};
      std::memset(r.comps + 3, 1, 3);
      r.flags[kChgRotation] = 1;
      break;
    default: break;
  }
}

void Continue(ChangeState& r) {
  switch (r.step) {
    case kChgMenu: OnEntityMenu(r); break;
    case kChgAskLineType:
      if (r.lineTypeAnswer != -1) r.lineType = r.lineTypeAnswer;
      r.step = kChgMenu;
      break;
    case kChgAskWidth:
      if (r.typedWidth > 0) r.lineWidth = r.typedWidth;
      else r.flags[kChgWidth] = 0;
      r.step = kChgMenu;
      break;
    case kChgAskColour:
      if (r.intScratch >= 0 && (r.intScratch <= 255 || RegisteredStateProc(kMenuColour))) r.colour = r.intScratch;
      r.step = kChgMenu;
      break;
    case kChgAskSpacing:
    case kChgAskOvershoot:
    case kChgAskZBase:
    case kChgAskZHeight: {
      double* into[] = {&r.spacing, &r.overshoot, &r.zBase, &r.zHeight};
      if (Taken(r.scratch)) *into[r.step - kChgAskSpacing] = r.scratch;
      r.step = kChgMenu;
      break;
    }
    case kChgMatchPick: {
      const PointRequest& p = r.request.pick;
      if (p.kind == 0) {
        MatchPicked(r, PickedPoint(p));
      } else if (p.key == kKeyExitCode) {
        ClearHighlights();
        r.step = kChgMenu;
      }
      break;
    }
    case kChgDimChange: r.step = kChgMenu; break;
    case kChgSecond:
      if (r.request.pick.kind == 2) OnSecondKey(r, r.request.pick.key);
      break;
    case kChgAskWinLineType:
      if (r.intScratch >= 1 && r.intScratch <= 255) r.winLineType = static_cast<uint8_t>(r.intScratch);
      r.step = kChgSecond;
      break;
    case kChgAskWinSpacing:
      if (Taken(r.scratch)) r.winSpacing = r.scratch;
      r.step = kChgSecond;
      break;
    case kChgAskMaterial:
      r.material = r.request.material.material;
      r.step = kChgSecond;
      break;
    case kChgAskOptionA:
    case kChgAskOptionB:
    case kChgAskPaper:
    case kChgAskDrawOption:
    case kChgAskFillAlt: OnChoice(r); break;
    case kChgScaleMenu:
    case kChgRotMenu:
      if (r.request.pick.kind == 2) OnComponents(r, r.step == kChgRotMenu, r.request.pick.key);
      break;
    case kChgAskScaleX:
    case kChgAskScaleY:
    case kChgAskScaleZ:
    case kChgAskScaleAll:
      TakeComponent(r, r.step, r.scratch);
      r.step = kChgScaleMenu;
      break;
    case kChgAskRotX:
    case kChgAskRotY:
    case kChgAskRotZ:
    case kChgAskRotAll:
      TakeComponent(r, r.step, r.scratch);
      r.step = kChgRotMenu;
      break;
    case kChgFillMenu: OnFillMenu(r); break;
    case kChgAskKnockX:
    case kChgAskKnockY:
      // A margin of nothing is asked again.
      if (Taken(r.scratch) && std::fabs(r.scratch) > kTiny) {
        (r.step == kChgAskKnockX ? r.knockX : r.knockY) = r.scratch;
        r.step = kChgFillMenu;
      }
      break;
    default: ChangeTextContinue(r); break;
  }
}

void Enter(ChangeState& r) {
  ResetChangeValues(r);
  r.scale = point{1, 1, 1};
  r.rot = point{0, 0, 0};
  const EntProps props = CurrentState()->props;
  r.lineType = props.ltype;
  r.lineWidth = props.weight;
  r.typedWidth = props.weight;
  r.colour = props.color;
  r.spacing = props.spacing;
  r.overshoot = props.overshoot;
  r.winSpacing = props.factor;
  r.winLineType = props.winltype;
  r.zBase = SavevarZBase();
  r.zHeight = SavevarZHeight();
  r.material = 0;
  r.count = 0;
  r.match = 0;
  r.firstTextShow = 1;
  r.savedAllCaps = TextAllCaps() ? 1 : 0;
  r.optionA = 1;
  r.optionB = 0;
  r.paperChoice = 0;
  r.sourceHasMatrix = 0;
  r.drawOption = 0;
  r.fillChoice = 0;
  r.fillAlt = 1;
  r.knockX = 1.0;
  r.knockY = 1.0;
  r.richValue = 1.0;
  r.sourceLayer = NilAddr();
  r.exitOnChoice = Read_Ini_Bool("General", "Exit LockSize On Selection", false) ? 1 : 0;
  yesno_keys_get(r.yesKey, r.noKey);
  r.step = kChgMenu;
}

}  // namespace

bool AnyFlag(const ChangeState& r, int32_t first, int32_t last) {
  for (int32_t i = first; i <= last; ++i)
    if (r.flags[i]) return true;
  return false;
}

void ChangeSetZ(EntRecord& e, bool base, double v) {
  switch (KindOf(e)) {
    case kEntLine:
    case kEntLine3D:
      if (base) e.line.p1.z = v;
      else e.line.p2.z = v;
      break;
    case kEntPoint:
      if (base) e.marker.p1.z = v;
      break;
    case kEntCircle:
    case kEntArc:
      if (base) {
        e.circle.z1 = v;
        e.circle.centre.z = v;
      } else {
        e.circle.z2 = v;
      }
      break;
    case kEntBezier:
    case kEntBSpline: if (base) e.curve.z1 = v;
      else e.curve.z2 = v;
      break;
    case kEntEllipse: if (base) e.ellipse.z1 = v;
      else e.ellipse.z2 = v;
      break;
    case kEntText:
    case kEntAtrText: if (base) e.text.z1 = v;
      else e.text.z2 = v;
      break;
    case kEntDimension: if (base) e.dim.z1 = v;
      else e.dim.z2 = v;
      break;
    case kEntSymbol:
      if (base) {
        mat4 M = e.matrix;
        M.m[3][2] = 0;
        cattran(M, 0, 0, v);
        e.matrix = M;
      }
      break;
    case kEntPolyline: {
      if (!base) {
        e.pline.z2 = v;
        break;
      }
      e.pline.z1 = v;
      TKVAddrSpace* space = AddrSpaceFromId(e.space);
      bool first = true;
      lgl_addr curVoid;
      lgl_addr lastVert;
      lgl_addr firstVert;
      while (pline_nextbound(first, e, curVoid, lastVert, firstVert)) {
        for (PvertRecord pv : polyvert_readchain(space, firstVert)) {
          pv.pnt.z = v;
          polyvert_update(pv);
        }
      }
      break;
    }
    case kEntPlainText:
    case kEntRtfText:
    case kEntSpreadsheet:
      if (base) {
        if (TKVEntityObj* obj = ObjectFromId(e.obj.obj)) obj->SetZBase(v);
      }
      break;
    default: break;
  }
}

void ChangeGetZ(const EntRecord& e, double& base, double& height) {
  switch (KindOf(e)) {
    case kEntLine:
    case kEntLine3D:
      base = e.line.p1.z;
      height = e.line.p2.z;
      break;
    case kEntPoint: base = e.marker.p1.z; break;
    case kEntCircle:
    case kEntArc:
      base = e.circle.z1;
      height = e.circle.z2;
      break;
    case kEntBezier:
    case kEntBSpline:
      base = e.curve.z1;
      height = e.curve.z2;
      break;
    case kEntEllipse:
      base = e.ellipse.z1;
      height = e.ellipse.z2;
      break;
    case kEntText:
    case kEntAtrText:
      base = e.text.z1;
      height = e.text.z2;
      break;
    case kEntDimension:
      base = e.dim.z1;
      height = e.dim.z2;
      break;
    case kEntSymbol: base = e.matrix.m[3][2]; break;
    case kEntPolyline:
      base = e.pline.z1;
      height = e.pline.z2;
      break;
    case kEntPlainText:
    case kEntRtfText:
    case kEntSpreadsheet:
      if (const TKVEntityObj* obj = ObjectFromId(e.obj.obj)) base = height = objent_basez(obj);
      break;
    default: break;
  }
}

int32_t ChangeCmd(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ChangeState));
    return kResultDone;
  }
  ChangeState& r = OwnRecord<ChangeState>(record);
  SetSavevarTextEditing(false);
  if (action == kActionEnter) {
    Enter(r);
  } else if (action == kActionCancel) {
    r.step = kChgDone;
  } else {
    Continue(r);
  }
  return Show(r);
}

void ChangeFlipAsk(ChangeState& r, uint8_t& flag, int32_t step, bool always) {
  Flip(flag);
  if (flag && (always || !r.match)) r.step = step;
}

void ChangeToggleMatch(ChangeState& r) {
  bool on = r.match != 0;
  msgtoggle(on, kMsgChangeMatchOn, kMsgChangeMatchOff);
  r.match = on;
}

void ChangeResetAll(ChangeState& r) {
  ResetChangeValues(r);
  r.scale = point{1, 1, 1};
  r.rot = point{0, 0, 0};
}

void RegisterChangeStates() { RegisterStateProc(kMenuChange, &ChangeCmd); }

}  // namespace krvn
