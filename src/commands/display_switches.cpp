#include "commands/display_switches.h"

#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/root_menu.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/upcalls.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "display/pipeline.h"
#include "display/redraw.h"

namespace krvn {

namespace {

// ---- the switches ------------------------------------------------------------------------

// One display switch: where the drawing keeps it and the copy a pipeline
// context gives it. Both are set, so that drawing code reading either sees
// the value the pass is drawing with.
struct Switch {
  bool (*get)();
  void (*set)(bool);
  void (*toContext)(PipeCtx&, bool);
};

bool Is(const EntRecord& e, int32_t kind) { return e.kind == kind; }
bool IsInstance(const EntRecord& e) { return Is(e, kEntSymbol) || Is(e, kEntXRef); }
bool HasAttributes(const EntRecord& e) {
  const lgl_addr first = e.atrfirst;
  return !isnil(first);
}

// The walk over the layers that are on. Each affected entity is erased with
// the switch at its old value and drawn with the new one; the pass stops at
// a user break, leaving the switch flipped and the screen partly redrawn.
void RedrawPass(const Switch& s, bool oldValue, bool newValue, bool (*affected)(const EntRecord&),
                int32_t kindOnly = 0) {
  PipeCtx c;
  pipe_draw(c);
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  if (kindOnly != 0) mode_enttype(m, kindOnly);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (affected(e)) {
      s.set(oldValue);
      s.toContext(c, oldValue);
      draw_ent_pipe(c, e, 0, true);
      s.set(newValue);
      s.toContext(c, newValue);
      draw_ent_pipe(c, e, 1, true);
    }
    if (brkchk() != 0) break;
  }
  s.set(newValue);
}

void Flip(const Switch& s, bool (*affected)(const EntRecord&), int32_t msgOn, int32_t msgOff, bool readouts) {
  const bool old = s.get();
  s.set(!old);
  RedrawPass(s, old, !old, affected);
  MyBitBlast();
  wrterri(old ? msgOff : msgOn, true);
  if (readouts) wrtstat();
}

void NoContext(PipeCtx&, bool) {}

const Switch kText{&SavevarTextShown, &SetSavevarTextShown,
                   [](PipeCtx& c, bool v) { c.boxed_text = v ? 0 : 1; }};
const Switch kDim{&SavevarDimensionsShown, &SetSavevarDimensionsShown, [](PipeCtx& c, bool v) {
                    c.spare_setting2 = v ? 1 : 0;
                    c.spare_setting5 = v && SavevarSwitch1366() != 0 ? 1 : 0;
                  }};
const Switch kDim2{[] { return SavevarSwitch1366() != 0; }, [](bool v) { SetSavevarSwitch1366(v ? 1 : 0); },
                   [](PipeCtx& c, bool v) { c.spare_setting5 = v && SavevarDimensionsShown() ? 1 : 0; }};
const Switch kHatch{&SavevarHatchShown, &SetSavevarHatchShown, [](PipeCtx& c, bool v) { c.show_hatch = v ? 1 : 0; }};
const Switch kWeight{&SavevarLineWeightsShown, &SetSavevarLineWeightsShown,
                     [](PipeCtx& c, bool v) { c.show_weights = v ? 1 : 0; }};
const Switch kLineType{&SavevarLineTypesShown, &SetSavevarLineTypesShown,
                       [](PipeCtx& c, bool v) { c.show_ltypes = v ? 1 : 0; }};
const Switch kLineParam{&SavevarOvershootsShown, &SetSavevarOvershootsShown,
                        [](PipeCtx& c, bool v) { c.show_overshoot = v ? 1 : 0; }};
const Switch kSymbol{&SavevarSymbolInsertPoints, &SetSavevarSymbolInsertPoints,
                     [](PipeCtx& c, bool v) { c.insert_points = v ? 1 : 0; }};
const Switch kAttribute{&SavevarAttributesShown, &SetSavevarAttributesShown,
                        [](PipeCtx& c, bool v) { c.show_attributes = v ? 1 : 0; }};
const Switch kCurve{[] { return SavevarSwitch1452() != 0; }, [](bool v) { SetSavevarSwitch1452(v ? 1 : 0); },
                    [](PipeCtx& c, bool v) { c.aux_switch = v ? 1 : 0; }};
const Switch kFill{&SavevarFillsShown, &SetSavevarFillsShown, &NoContext};
const Switch kImageFill{&SavevarImageFillsShown, &SetSavevarImageFillsShown, &NoContext};
const Switch kWallHatch{&SavevarWallCavityHatchShown, &SetSavevarWallCavityHatchShown, &NoContext};
const Switch kWallFill{&SavevarWallCavityFillShown, &SetSavevarWallCavityFillShown, &NoContext};
const Switch kOnTop{&SavevarOnTopShown, &SetSavevarOnTopShown, &NoContext};
const Switch kOnTop2{&SavevarOnTopShown2, &SetSavevarOnTopShown2, &NoContext};

// The entities each switch changes. Walls with a hatched or filled cavity
// belong to the smart walls, which this program does not draw yet; they are
// redrawn with the instances that may hold them.
bool TextLike(const EntRecord& e) {
  switch (e.kind) {
    case kEntText: case kEntDimension: case kEntSymbol: case kEntXRef:
    case kEntAtrText: case kEntPlainText: case kEntRtfText: case kEntSpreadsheet:
      return true;
    default:
      return false;
  }
}
bool Dimension(const EntRecord& e) { return Is(e, kEntDimension); }
bool Hatched(const EntRecord& e) { return e.pen == 1 || e.hatched != 0 || IsInstance(e); }
bool Weighted(const EntRecord& e) { return e.weight > 1 || IsInstance(e); }
bool LineTyped(const EntRecord& e) { return e.ltype > 1 || IsInstance(e); }
bool LineParam(const EntRecord& e) {
  const double second = e.overshoot;
  return (Is(e, kEntLine) || IsInstance(e)) && second != 0.0;
}
bool Symbol(const EntRecord& e) { return Is(e, kEntSymbol); }
bool Curve(const EntRecord& e) {
  return Is(e, kEntArc) || Is(e, kEntCircle) || Is(e, kEntEllipse) || Is(e, kEntPolyline) || IsInstance(e);
}
bool SolidFilled(const EntRecord& e) { return EntFillKind(e) == 1 || IsInstance(e); }
bool ImageFilled(const EntRecord& e) { return EntFillKind(e) == 2 || IsInstance(e); }
// The record keeps no on-top flag yet: only references are redrawn.
bool OnTop(const EntRecord& e) { return Is(e, kEntXRef); }

bool FillableKind(int32_t kind) {
  return kind == kEntCircle || kind == kEntArc || kind == kEntEllipse || kind == kEntPolyline ||
         kind == kEntPolygon || kind == kEntSlab;
}

void SwitchOnTop(const Switch& s, int32_t msgOn, int32_t msgOff) {
  const bool old = s.get();
  s.set(!old);
  RedrawPass(s, old, !old, &OnTop);
  Shell().SetDrawingChanged(64);
  MyBitBlast();
  wrterri(old ? msgOff : msgOn, true);
  wrtstat();
}

// ---- menu 549 ----------------------------------------------------------------------------

bool DisplayListInUse() {
  const KVDispList* l = ActiveDispList();
  return l && dl_is_on(*l);
}

int32_t AskKey(DisplayMenuRecord& r) {
  int32_t next = 0;
  callGetesc(0, &r.request.key, &next);
  return next;
}

void LabelKeys() {
  Lblsinit();
  lblsetti(1, 20, SavevarTextShown());
  lblsetti(2, 441, SavevarDimensionsShown());
  lblsetti(3, 577, SavevarHatchShown());
  lblsetti(4, 280, SavevarLineWeightsShown());
  lblsetti(5, 81, SavevarLineTypesShown());
  lblsetti(6, 410, SavevarOvershootsShown());
  lblsetti(7, 564, SavevarSymbolInsertPoints());
  lblsetti(8, 640, SavevarAttributesShown());
  lblsetti(9, 512, SavevarSwitch1452() != 0);
  if (SavevarDimensionsShown()) lblsetti(10, 660, SavevarSwitch1366() != 0);
  if (SavevarHatchShown()) lblsetti(11, 1234, SavevarHatchShown2());
  Lblseti(12, 322);
  Lblseti(13, 321);
  Lblseti(14, 595);
  Lblseti(15, 566);
  Lblseti(16, 676);
  lblsetti(17, 1093, SavevarFillsShown());
  if (DisplayListInUse()) Lblseti(18, 565);
  lblsetti(19, 1094, SavevarImageFillsShown());
  lblson1();
}

void LabelListKeys() {
  Lblsinit();
  if (DisplayListInUse()) {
    Lblseti(6, 684);
    lblsetti(7, 1402, SavevarDisplayListSinglePrecision() == 0);
  }
  lblson1();
}

void ShowColourNote() {
  std::string text;
  strcati(text, 255, kMsgDisplayColourNote);
  const int32_t colour = SavevarSmallTextColour();
  if (colour != 0) {
    text += ' ';
    strcati(text, 255, kMsgDisplayColourCurrent);
    text += std::to_string(colour) + ".";
  }
  wrterr(text, true);
}

void ToggleHatch2() {
  const bool on = !SavevarHatchShown2();
  SetSavevarHatchShown2(on);
  wrterri(on ? kMsgHatch2On : kMsgHatch2Off, true);
}

void KeyOfMainState(DisplayMenuRecord& r, int32_t f) {
  switch (f) {
    case 1: switch_text(); break;
    case 2: switch_dim(); break;
    case 3: switch_hatch(); break;
    case 4: switch_weight(); break;
    case 5: switch_linetype(); break;
    case 6: switch_lineparam(); break;
    case 7: switch_symbol(); break;
    case 8: switch_attribute(); break;
    case 9: switch_curve(); break;
    case 10:
      if (SavevarDimensionsShown()) switch_dim2();
      break;
    case 11:
      if (SavevarHatchShown()) ToggleHatch2();
      break;
    case 12: r.state = kDisplayLevel; break;
    case 13: r.state = kDisplayColour; break;
    case 14: r.state = kDisplaySmallSize; break;
    case 15: r.state = kDisplayFactor; break;
    case 16: r.state = kDisplayChoice; break;
    case 17: switch_fill(); break;
    case 18:
      if (DisplayListInUse()) r.state = kDisplayList;
      break;
    case 19: switch_imagefill(); break;
    case kExitKey: r.state = kDisplayDone; break;
    default: break;
  }
}

void KeyOfListState(DisplayMenuRecord& r, int32_t f) {
  if (f == kExitKey) {
    r.state = kDisplayKeys;
    return;
  }
  KVDispList* l = ActiveDispList();
  if (!l || !dl_is_on(*l)) return;
  if (f == 6) {
    wrterr(dl_stats_text(*l), true);
  } else if (f == 7) {
    const uint8_t old = SavevarDisplayListSinglePrecision();
    dwg_redraw(0, false, false);
    SetSavevarDisplayListSinglePrecision(old != 0 ? 0 : 1);
    dl_set_precision(*l, old != 0);
    pipe_redraw_all(false);
  }
}

// What a returning request or key does.
void Continue(DisplayMenuRecord& r) {
  switch (r.state) {
    case kDisplayKeys: KeyOfMainState(r, FnKeyConv(r.request.key.KeyCode)); break;
    case kDisplayList: KeyOfListState(r, FnKeyConv(r.request.key.KeyCode)); break;
    case kDisplayLevel:
      SetSavevarDisplayLevel(r.intValue >= 0 && r.intValue <= kDisplayLevelMax ? r.intValue : 0);
      r.state = kDisplayKeys;
      break;
    case kDisplayColour:
      SetSavevarSmallTextColour(r.intValue == kDisplayColourNone ? 0 : r.intValue);
      r.state = kDisplayKeys;
      break;
    case kDisplaySmallSize:
      SetSavevarMinTextPixels(r.intValue < 0 ? 0 : r.intValue);
      r.state = kDisplayKeys;
      break;
    case kDisplayFactor:
      if (r.realValue > 0.0) {
        SetSavevarDisplayFactor(r.realValue);
        r.state = kDisplayKeys;
      } else {
        wrterri(kMsgDisplayFactorBad, true);
      }
      break;
    case kDisplayChoice: r.state = kDisplayKeys; break;
    default: r.state = kDisplayDone; break;
  }
}

int32_t Show(DisplayMenuRecord& r) {
  int32_t next = 0;
  switch (r.state) {
    case kDisplayKeys:
      LabelKeys();
      wrtlvli(kLabelDisplayCaption);
      wrtmsgi(kMsgDisplayPrompt, true);
      return AskKey(r);
    case kDisplayLevel:
      wrterri(kMsgDisplayLevelNote, true);
      r.intValue = SavevarDisplayLevel();
      callGetint(kMsgDisplayLevelPrompt, &r.intValue, 3, 0, &r.request.integer, &next);
      return next;
    case kDisplayColour:
      wrtlvli(kLabelColourCaption);
      ShowColourNote();
      r.intValue = SavevarSmallTextColour();
      callGetclr(kMsgDisplayColourPrompt, &r.intValue, &r.request.colour, &next);
      r.request.colour.flag1 = 1;
      return next;
    case kDisplaySmallSize:
      wrterri(kMsgSmallSizeNote, true);
      r.intValue = SavevarMinTextPixels();
      callGetint(kMsgSmallSizePrompt, &r.intValue, 3, 0, &r.request.integer, &next);
      return next;
    case kDisplayList:
      LabelListKeys();
      wrtlvli(kLabelDisplayCaption);
      wrtmsgi(kMsgDisplayListPrompt, true);
      return AskKey(r);
    case kDisplayFactor:
      r.realValue = SavevarDisplayFactor();
      callGetReal(kMsgDisplayFactorPrompt, 5, &r.realValue, 0, &r.request.real, &next);
      return next;
    case kDisplayChoice:
      callMenu585(&next);
      return next;
    default:
      r.state = kDisplayDone;
      wrtlvli(kLabelDisplayCaption);
      setcallflag(1);
      return kResultDone;
  }
}

// ---- menu 585 ----------------------------------------------------------------------------

int32_t ShowChoice(DisplayChoiceRecord& r) {
  if (r.state == 0) return kResultDone;
  const int32_t choice = SavevarDisplayChoice();
  Lblsinit();
  lblsetti(1, 677, choice == 0);
  lblsetti(2, 678, choice == 1);
  lblsetti(3, 679, choice == 2);
  lblson1();
  wrtlvli(kLabelChoiceCaption);
  wrtmsgi(kMsgChoicePrompt, true);
  if (choice >= 0 && choice <= 2) wrterri(kMsgChoiceFirst + choice, true);
  int32_t next = 0;
  callGetesc(0, &r.request, &next);
  return next;
}

}  // namespace

// ---- switch routines ------------------------------------------------------------------------

void switch_text() { Flip(kText, &TextLike, 1342, 1343, true); }

void switch_dim() {
  const bool old = kDim.get();
  kDim.set(!old);
  RedrawPass(kDim, old, !old, &Dimension, kEntDimension);
  RedrawPass(kDim, old, !old, [](const EntRecord& e) { return IsInstance(e); });
  MyBitBlast();
  wrterri(old ? 1345 : 1344, true);
  wrtstat();
}

// The second dimension switch counts only with the first on, so both
// passes draw with the first held on.
void switch_dim2() {
  const bool dims = SavevarDimensionsShown();
  SetSavevarDimensionsShown(true);
  const bool old = kDim2.get();
  kDim2.set(!old);
  RedrawPass(kDim2, old, !old, &Dimension, kEntDimension);
  RedrawPass(kDim2, old, !old, [](const EntRecord& e) { return IsInstance(e); });
  SetSavevarDimensionsShown(dims);
  MyBitBlast();
  wrterri(old ? 1632 : 1631, true);
  wrtstat();
}

void switch_hatch() { Flip(kHatch, &Hatched, 1346, 1347, true); }
void switch_weight() { Flip(kWeight, &Weighted, 668, 669, true); }
void switch_linetype() { Flip(kLineType, &LineTyped, 208, 209, true); }
void switch_lineparam() { Flip(kLineParam, &LineParam, 960, 961, true); }
void switch_symbol() { Flip(kSymbol, &Symbol, 1428, 1429, true); }
void switch_attribute() { Flip(kAttribute, &HasAttributes, 1569, 1570, true); }
void switch_curve() { Flip(kCurve, &Curve, 1472, 1473, false); }
void switch_fill() { Flip(kFill, &SolidFilled, 3473, 3474, true); }
void switch_imagefill() { Flip(kImageFill, &ImageFilled, 3475, 3476, true); }
void switch_wallhatch() { Flip(kWallHatch, &IsInstance, 5668, 5669, true); }
void switch_wallfill() { Flip(kWallFill, &IsInstance, 5670, 5671, true); }
void switch_ontop() { SwitchOnTop(kOnTop, 5660, 5661); }
void switch_ontop2() { SwitchOnTop(kOnTop2, 5663, 5664); }

// The switch is the hiding of kind-27 lines that the root menu flips too.
void switch_fixedline() { ShowKind27Lines(SavevarConstLinesHidden()); }

void redraw_hatch(bool oldValue) {
  RedrawPass(kHatch, oldValue, SavevarHatchShown(), &Hatched);
  MyBitBlast();
}

void redraw_fill(bool oldValue) {
  RedrawPass(kFill, oldValue, SavevarFillsShown(), &SolidFilled);
  MyBitBlast();
}

void redraw_imagefill(bool oldValue) {
  RedrawPass(kImageFill, oldValue, SavevarImageFillsShown(), &ImageFilled);
  MyBitBlast();
}

int32_t EntFillKind(const EntRecord& e) {
  if (!FillableKind(e.kind)) return 0;
  const lgl_addr first = e.atrfirst;
  if (isnil(first)) return 0;
  AtrRecord a;
  if (atr_find(first, "KV_FILL", a)) return 1;
  if (atr_find(first, "KV_IMG_1", a) || atr_find(first, "KV_IMG_2", a)) return 2;
  return 0;
}

// ---- the states -------------------------------------------------------------------------------

int32_t DisplayMenuState(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(DisplayMenuRecord);
    return kResultDone;
  }
  auto& r = *static_cast<DisplayMenuRecord*>(*record);
  if (action == kActionEnter)
    r.state = kDisplayKeys;
  else if (action == kActionCancel)
    r.state = kDisplayDone;
  else
    Continue(r);
  return Show(r);
}

int32_t DisplayChoiceState(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = sizeof(DisplayChoiceRecord);
    return kResultDone;
  }
  auto& r = *static_cast<DisplayChoiceRecord*>(*record);
  if (action == kActionEnter) {
    r.state = 1;
  } else if (action == kActionCancel) {
    r.state = 0;
  } else {
    const int32_t f = FnKeyConv(r.request.KeyCode);
    if (f >= 1 && f <= 3) SetSavevarDisplayChoice(static_cast<uint8_t>(f - 1));
    if (f == kExitKey) r.state = 0;
  }
  return ShowChoice(r);
}

void RegisterDisplaySwitchStates() {
  RegisterStateProc(kMenuDisplay, &DisplayMenuState);
  RegisterStateProc(kMenuDisplayChoice, &DisplayChoiceState);
}

}  // namespace krvn
