#include "core/math_constants.h"
#include "text/dimensions/dim_commands.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cmath>
#include <string>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "commands/yes_no.h"
#include "core/dimension_settings.h"
#include "core/angles.h"
#include "core/distances.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/palette.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/entity_init.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "database/entity_store.h"
#include "database/plot_scale.h"
#include "display/line_output.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "text/dimensions/dim_angular.h"
#include "text/dimensions/dim_auto.h"
#include "text/dimensions/dim_entity.h"
#include "text/dimensions/dim_linear.h"
#include "text/dimensions/dim_radial.h"
#include "text/dimensions/dim_regen.h"
#include "text/dimensions/dim_style_list.h"
#include "text/dimensions/dim_text.h"
#include "fonts/font_cache.h"
#include "text/input/coordinate_labels.h"
#include "text/input/input_style.h"
#include "text/input/reference_angle.h"
#include "text/styles/font_dialog.h"
#include "core/text_composers.h"

namespace krvn {

namespace {

constexpr int32_t kPromptKeys = 700;
constexpr int32_t kLabelExit = 233;

template <typename R>
R& OwnRecord(void** record) {
  return *static_cast<R*>(*record);
}

std::string RealText(double v) {
  std::string s;
  strcat_real(s, 81, v);
  return s;
}

std::string ColourName(int32_t n) {
  std::string s;
  GetPaletteColorName(s, n);
  return s;
}

bool FnKey(int32_t key, int32_t n) { return key == (n <= 10 ? kKeyF1 + n - 1 : kKeyShiftF1 + n - 11); }

std::string Short(const uint8_t* s, int width) {
  const size_t n = std::min<size_t>(s[0], static_cast<size_t>(width));
  return std::string(reinterpret_cast<const char*>(s + 1), n);
}
void SetShort(uint8_t* s, int width, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(width));
  s[0] = static_cast<uint8_t>(n);
  std::copy(text.begin(), text.begin() + static_cast<long>(n), s + 1);
}

void Toggle(bool on, void (*set)(bool), int32_t msgOn, int32_t msgOff) {
  set(!on);
  wrterri(!on ? msgOn : msgOff, true);
}

int32_t AskKeys(DimSettingsState& r, int32_t caption) {
  int32_t next = kResultDone;
  wrtlvli(caption);
  lblson1();
  wrtmsgi(kPromptKeys, true);
  setcallflag(0);
  callGetpoint(5, &r.request.pick, 0, &next);
  return next;
}

int32_t AskEscape(DimSettingsState& r, int32_t caption) {
  int32_t next = kResultDone;
  wrtlvli(caption);
  lblson1();
  wrtmsgi(kPromptKeys, true);
  setcallflag(0);
  callGetesc(1, &r.request.escape, &next);
  return next;
}

int32_t KeyOf(const DimSettingsState& r, bool escape) {
  if (escape) return r.request.escape.KeyCode;
  return r.request.pick.kind == 2 ? r.request.pick.key : 0;
}

std::string Dis3(double v) {
  std::string s;
  cvdisst(v, s, 81);
  return s;
}

int32_t Kind(void** args) {
  int32_t kind = kDimKindLinear;
  if (args && *args) std::memcpy(&kind, *args, sizeof kind);
  return kind;
}

// The sizes of these menus. The text-size entry of the architecture
// (menu 257, sizes in plot units) is not there yet: they are asked as
// distances until it is.
void AskSize(int32_t prompt, DimSettingsState& r, int32_t* next) {
  callGetDis_r(prompt, &r.real, 1, next, &r.request.dis);
}

// ---- round-off redraw ----

void SetRoundOff(double v) { SetSvRoundOff(v != 0); }
void SetRoundMode(double v) { SetSvRoundOffMode(static_cast<int32_t>(v)); }
void SetRoundValue(double v) { SetSvRoundOffIncrement(v); }

// ---- menu 305: dimension text ----

enum : int32_t {
  kStepDone = 0,
  kStepKeys = 1,
  kStepSize = 2,
  kStepWeight,
  kStepSlant,
  kStepAspect,
  kStepGap,
  kStepColour,
  kStepEscape,
  kStepRound,
  kStepRoundValue,
  kStepExo,
  kStepExe,
  kStepDli,
  kStepOverrun,
  kStepCentre,
  kStepPlus,
  kStepMinus,
  kStepPrefix,
  kStepSuffix,
  kStepArrowSize,
  kStepRatio,
  kStepTickWeight,
  kStepTickColour,
  kStepMinDim,
  kStepAutoMis,
  kStepKnockOut,
};

void ShowTextSettings(int32_t kind) {
  std::string s = msg_get(219) + Dis3(SavevarDimtxtsz()) + msg_get(220) + std::to_string(SavevarDmtxtwt()) +
                  msg_get(848) + cvangstx(true, false, SavevarDmslant()) + msg_get(847) +
                  RealText(SavevarDmaspct());
  if (kind == kDimKindLinear) s += msg_get(1320) + Dis3(SavevarDmtxtoff());
  wrterr(s, true);
}

// The lock of text sizes on paper is offered for linear associative
// dimensions whose text follows the plot scale.
bool LockSizeOffered(const DimSettingsState& r) {
  return r.kind == kDimKindLinear && SavevarTxtuseplt() && SavevarDimAssociative() &&
         !Read_Ini_Bool("General", "No LockSize", false);
}

// The text style dialog on the dimension text settings.
void TextStyleDialog() {
  TextAttrRec rec{};
  TTFFillRec fill = TextFontProps;
  FontDlg().Execute(kFontDlgDimension, rec, fill);
}

// One step of the drawing's plot scale within its table, and the text size
// it gives on the error line; at either end only the message.
void PlotScaleStep(int32_t step) {
  const int32_t index = SavevarPlotScaleIndex() + step;
  if (index >= 1 && index <= kScaleEntries && ScaleTable.factors[index - 1] > 0) plotscale_step(step);
  std::string s = msg_get(3951);
  strcat_dis3(s, 255, SavevarDimtxtsz());
  s += msg_get(3952);
  const int32_t now = SavevarPlotScaleIndex();
  if (now >= 1 && now <= kScaleEntries) {
    std::string name(ScaleTable.names[now - 1], kScaleNameWidth);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    s += name;
  }
  wrterr(s, true);
}

int32_t TextShow(DimSettingsState& r) {
  int32_t next = kResultDone;
  switch (r.step) {
    case kStepKeys: {
      Lblsinit();
      const bool linear = r.kind == kDimKindLinear;
      Lblseti(1, 306);
      Lblseti(2, 90);
      Lblseti(3, 283);
      Lblseti(4, 284);
      if (!Read_Ini_Bool("General", "No Text Scale", false)) lblsetti(5, 495, SavevarTxtuseplt());
      if (linear) {
        lblsetti(6, 299, SavevarDimtih());
        lblsetti(7, 300, SavevarDimtoh());
        lblsetti(8, 301, SavevarDimtad());
        Lblseti(9, 1424);
        lblsetti(10, 535, SavevarDimTextSwitch());
      }
      if (r.kind == kDimKindDiameter || r.kind == kDimKindRadius) lblsetti(6, 535, SavevarDimTextSwitch());
      if ((linear && !SavevarDimAssociative()) || !linear) lblsetti(11, 1014, SavevarDimTextSwitch2());
      Lblseti(12, 97);
      Lblseti(15, 609);
      if (LockSizeOffered(r)) lblsetti(16, 1467, SavevarDimLockTextSize());
      lblsetti(18, 1506, SavevarDimKnockOut());
      Lblseti(20, kLabelExit);
      return AskKeys(r, 369);
    }
    case kStepSize:
      r.real = SavevarDimtxtsz();
      AskSize(717, r, &next);
      return next;
    case kStepGap:
      r.real = SavevarDmtxtoff();
      AskSize(1319, r, &next);
      return next;
    case kStepWeight:
      r.integer = SavevarDmtxtwt();
      callGetint_r(367, &r.integer, 2, 1, &next, &r.request.integer);
      return next;
    case kStepSlant:
      r.real = SavevarDmslant();
      callGetang_r(679, &r.real, 1, &next, &r.request.dis);
      return next;
    case kStepAspect:
      r.real = SavevarDmaspct();
      callGetReal_r(680, 5, &r.real, 0, &next, &r.request.real);
      return next;
    case kStepColour:
      r.integer = SavevarDimtxtclr();
      callGetclr_r(97, &r.integer, &next, &r.request.colour);
      return next;
    case kStepEscape:
      callGlobalesc(r.request.pick.key, &r.request.value, &next);
      return next;
    case kStepKnockOut:
      // The knock-out switch and its border on the two-mode key menu.
      TxtScaleLabels(false, true, SavevarDimKnockOut(), SavevarDimKnockOutBorder());
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    default:
      setcallflag(r.savedInput);
      r.step = kStepDone;
      return kResultDone;
  }
}

void TextContinue(DimSettingsState& r) {
  const bool linear = r.kind == kDimKindLinear;
  switch (r.step) {
    case kStepKeys: {
      if (r.request.pick.kind != 2) return;  // a picked point does nothing
      const int32_t key = r.request.pick.key;
      if (FnKey(key, 1)) r.step = kStepSize;
      else if (FnKey(key, 2)) r.step = kStepWeight;
      else if (FnKey(key, 3)) r.step = kStepSlant;
      else if (FnKey(key, 4)) r.step = kStepAspect;
      else if (FnKey(key, 5) && !Read_Ini_Bool("General", "No Text Scale", false))
        Toggle(SavevarTxtuseplt(), &SetSavevarTxtuseplt, 1679, 1680);
      else if (FnKey(key, 6) && linear) Toggle(SavevarDimtih(), &SetSavevarDimtih, 705, 706);
      else if (FnKey(key, 7) && linear) Toggle(SavevarDimtoh(), &SetSavevarDimtoh, 707, 708);
      else if (FnKey(key, 8) && linear) Toggle(SavevarDimtad(), &SetSavevarDimtad, 709, 710);
      else if (FnKey(key, 9) && linear) r.step = kStepGap;
      else if ((FnKey(key, 10) && linear) || (FnKey(key, 6) && !linear && r.kind != kDimKindAngular))
        Toggle(SavevarDimTextSwitch(), &SetSavevarDimTextSwitch, 1159, 1160);
      else if (FnKey(key, 11) && (!linear || !SavevarDimAssociative()))
        Toggle(SavevarDimTextSwitch2(), &SetSavevarDimTextSwitch2, 3148, 3149);
      else if (FnKey(key, 12)) r.step = kStepColour;
      else if (FnKey(key, 15)) TextStyleDialog();
      else if (FnKey(key, 16) && LockSizeOffered(r))
        Toggle(SavevarDimLockTextSize(), &SetSavevarDimLockTextSize, 5311, 5312);
      else if (key == kKeyPageUp || key == kKeyPageDown) {
        if (SavevarTxtuseplt() && !r.textScaleOff) PlotScaleStep(key == kKeyPageUp ? 1 : -1);
        return;
      } else if (FnKey(key, 18)) {
        r.step = kStepKnockOut;
        return;
      } else if (key == kKeyExitCode) r.step = kStepDone;
      else if (!FnKey(key, 15) && !FnKey(key, 16) && !FnKey(key, 17)) r.step = kStepEscape;
      if (r.step == kStepKeys) ShowTextSettings(r.kind);
      return;
    }
    case kStepSize:
      if (std::isfinite(r.real) && r.real > 0) SetSavevarDimtxtsz(r.real);
      break;
    case kStepGap:
      if (std::isfinite(r.real) && r.real >= 0) SetSavevarDmtxtoff(r.real);
      break;
    case kStepWeight:
      if (r.integer > 0) SetSavevarDmtxtwt(r.integer);
      break;
    case kStepSlant:
      if (std::isfinite(r.real)) SetSavevarDmslant(r.real);
      break;
    case kStepAspect:
      if (std::isfinite(r.real) && r.real != 0) SetSavevarDmaspct(r.real);
      break;
    case kStepColour:
      if ((r.integer >= 0 && r.integer <= 255) || r.integer >= 1000) SetSavevarDimtxtclr(r.integer);
      break;
    case kStepKnockOut: {
      if (r.request.pick.kind != 2) return;
      bool on = SavevarDimKnockOut(), border = SavevarDimKnockOutBorder();
      const int32_t result = TxtScaleKey(FnKeyConv(r.request.pick.key), 5646, 5647, border, on, true, false, false);
      SetSavevarDimKnockOut(on);
      SetSavevarDimKnockOutBorder(on && border);
      // Where the "off" key is the exit key, the user may ask that any
      // choice in the sub-menu leaves it.
      int32_t onKey = 0, offKey = 0;
      OnOffKeyPositions(onKey, offKey);
      const bool leaveOnChoice = offKey == 20 && Read_Ini_Bool("General", "Exit LockSize On Selection", false);
      if (leaveOnChoice && (result == 0 || result == 1)) break;
      // The exit key leaves the sub-menu also where it is the "off" key.
      if (result != 1 && r.request.pick.key != kKeyExitCode) return;
      break;
    }
    default: break;
  }
  r.step = kStepKeys;
  ShowTextSettings(r.kind);
}

// ---- menu 306: lines, tolerances, prefix and suffix ----

void ShowLineSettings(int32_t kind) {
  std::string s;
  if (!SavevarDinstd()) s += msg_get(855) + Dis3(SavevarDimexo1());
  s += msg_get(856) + Dis3(SavevarDimexe());
  if (kind == kDimKindLinear) s += msg_get(857) + Dis3(SavevarDimdli()) + msg_get(1000) + Dis3(SavevarDimmovr());
  if (kind == kDimKindDiameter || kind == kDimKindRadius) s += msg_get(858) + Dis3(SavevarDimCenterMark());
  wrterr(s, true);
}

bool RoundOffOffered(int32_t kind) {
  const int32_t u = SavevarUnitSystem();
  return u >= 0 && u <= 9 && u != 5 && kind != kDimKindAngular;
}

bool AffixFree() { return !SavevarDimPrefix() && !SavevarDimSuffix(); }

int32_t LinesShow(DimSettingsState& r) {
  int32_t next = kResultDone;
  const bool linear = r.kind == kDimKindLinear;
  const bool angular = r.kind == kDimKindAngular;
  switch (r.step) {
    case kStepKeys:
      Lblsinit();
      if (linear) {
        lblsetti(1, 297, !SavevarDimse1());
        lblsetti(2, 298, !SavevarDimse2());
      }
      if (!linear || !SavevarDinstd()) Lblseti(4, 308);
      Lblseti(5, 309);
      if (linear) {
        Lblseti(6, 310);
        Lblseti(7, 431);
        if (SavevarDimdli() > 0) lblsetti(8, 458, SavevarFixddis());
        lblsetti(10, 403, SavevarDinstd());
      }
      if (r.kind == kDimKindDiameter || r.kind == kDimKindRadius) Lblseti(7, 307);
      if (RoundOffOffered(r.kind)) Lblseti(12, 944);
      if (AffixFree()) {
        lblsetti(13, 303, SavevarDimlim());
        lblsetti(14, 302, SavevarDimtol());
        if (SavevarDimlim() || SavevarDimtol()) {
          Lblseti(15, SavevarDimlim() ? 673 : 311);
          Lblseti(16, SavevarDimlim() ? 674 : 312);
        }
      }
      if (linear && !SavevarDimlim() && !SavevarDimtol()) {
        lblsetti(17, 1538, SavevarDimPrefix());
        lblsetti(18, 1540, !SavevarDimSupressText());
        lblsetti(19, 1539, SavevarDimSuffix());
      }
      Lblseti(20, kLabelExit);
      return AskEscape(r, 370);
    case kStepRound:
      Lblsinit();
      lblsetti(1, 945, SvRoundOff());
      if (SvRoundOff()) {
        lblsetti(3, 946, SvRoundOffMode() == 0);
        lblsetti(4, 947, SvRoundOffMode() == 1);
        lblsetti(5, 948, SvRoundOffMode() == 2);
        Lblseti(10, 949);
      }
      Lblseti(20, kLabelExit);
      lblson1();
      wrtmsgi(2550, true);
      setcallflag(0);
      callGetesc(1, &r.request.escape, &next);
      return next;
    case kStepRoundValue:
      wrterri(2554, true);
      r.real = SvRoundOffIncrement();
      callGetDis_r(2554, &r.real, 1, &next, &r.request.dis);
      return next;
    case kStepExo:
    case kStepExe:
    case kStepDli:
    case kStepOverrun:
    case kStepCentre: {
      const int32_t prompts[] = {719, 720, 721, 999, 718};
      const double values[] = {SavevarDimexo1(), SavevarDimexe(), SavevarDimdli(), SavevarDimmovr(),
                               SavevarDimCenterMark()};
      r.real = values[r.step - kStepExo];
      AskSize(prompts[r.step - kStepExo], r, &next);
      return next;
    }
    case kStepPlus:
    case kStepMinus: {
      const bool plus = r.step == kStepPlus;
      const int32_t prompt = SavevarDimlim() ? (plus ? 1789 : 1790) : (plus ? 1782 : 1783);
      if (angular) {
        r.real = plus ? SavevarDimAngPlusTol() : SavevarDimAngMinusTol();
        callGetang_r(prompt, &r.real, 1, &next, &r.request.dis);
      } else {
        r.real = plus ? SavevarDimtp() : SavevarDimtm();
        callGetDis_r(prompt, &r.real, 1, &next, &r.request.dis);
      }
      return next;
    }
    case kStepPrefix:
    case kStepSuffix:
      wrtmsgi(r.step == kStepPrefix ? 5751 : 5752, true);
      SetShort(r.text, 80, r.step == kStepPrefix ? SavevarDimPrefixText() : SavevarDimSuffixText());
      callGetstr(r.text, 80, &r.request.str, &next);
      return next;
    default:
      r.step = kStepDone;
      return kResultDone;
  }
}

void RedrawWith(void (*apply)(double), double oldValue, double newValue) {
  DimRedrawAll(apply, oldValue, newValue);
}

void LinesContinue(DimSettingsState& r) {
  const bool linear = r.kind == kDimKindLinear;
  const bool angular = r.kind == kDimKindAngular;
  switch (r.step) {
    case kStepKeys: {
      const int32_t key = KeyOf(r, true);
      if (FnKey(key, 1) && linear) Toggle(SavevarDimse1(), &SetSavevarDimse1, 701, 702);
      else if (FnKey(key, 2) && linear) Toggle(SavevarDimse2(), &SetSavevarDimse2, 703, 704);
      else if (FnKey(key, 4) && (!linear || !SavevarDinstd())) r.step = kStepExo;
      else if (FnKey(key, 5)) r.step = kStepExe;
      else if (FnKey(key, 6) && linear) r.step = kStepDli;
      else if (FnKey(key, 7) && linear) r.step = kStepOverrun;
      else if (FnKey(key, 7) && (r.kind == kDimKindDiameter || r.kind == kDimKindRadius)) r.step = kStepCentre;
      else if (FnKey(key, 8) && linear && SavevarDimdli() > 0) Toggle(SavevarFixddis(), &SetSavevarFixddis, 1050, 1051);
      else if (FnKey(key, 10) && linear) SetSavevarDinstd(!SavevarDinstd());
      else if (FnKey(key, 12) && RoundOffOffered(r.kind)) r.step = kStepRound;
      else if (FnKey(key, 13) && AffixFree()) {
        Toggle(SavevarDimlim(), &SetSavevarDimlim, 1787, 1788);
        SetSavevarDimtol(false);
      } else if (FnKey(key, 14) && AffixFree()) {
        Toggle(SavevarDimtol(), &SetSavevarDimtol, 1784, 1785);
        SetSavevarDimlim(false);
      } else if (FnKey(key, 15) && AffixFree() && (SavevarDimlim() || SavevarDimtol())) r.step = kStepPlus;
      else if (FnKey(key, 16) && AffixFree() && (SavevarDimlim() || SavevarDimtol())) r.step = kStepMinus;
      else if (FnKey(key, 17) && linear && !SavevarDimlim() && !SavevarDimtol()) {
        SetSavevarDimPrefix(!SavevarDimPrefix());
        if (SavevarDimPrefix()) r.step = kStepPrefix;
      } else if (FnKey(key, 18) && linear && !SavevarDimlim() && !SavevarDimtol()) {
        SetSavevarDimSupressText(!SavevarDimSupressText());
      } else if (FnKey(key, 19) && linear && !SavevarDimlim() && !SavevarDimtol()) {
        SetSavevarDimSuffix(!SavevarDimSuffix());
        if (SavevarDimSuffix()) r.step = kStepSuffix;
      } else if (key == kKeyExitCode) r.step = kStepDone;
      if (r.step == kStepKeys) ShowLineSettings(r.kind);
      return;
    }
    case kStepRound: {
      const int32_t key = KeyOf(r, true);
      if (FnKey(key, 1)) {
        const bool was = SvRoundOff();
        RedrawWith(&SetRoundOff, was ? 1 : 0, was ? 0 : 1);
      } else if (SvRoundOff() && (FnKey(key, 3) || FnKey(key, 4) || FnKey(key, 5))) {
        const int32_t mode = FnKey(key, 3) ? 0 : FnKey(key, 4) ? 1 : 2;
        wrterri(2551 + mode, true);
        const int32_t old = SvRoundOffMode();
        if (old != mode) RedrawWith(&SetRoundMode, old, mode);
        SetSvRoundOffMode(mode);
      } else if (SvRoundOff() && FnKey(key, 10)) {
        r.step = kStepRoundValue;
      } else if (key == kKeyExitCode) {
        r.step = kStepKeys;
        ShowLineSettings(r.kind);
      }
      return;
    }
    case kStepRoundValue: {
      const double old = SvRoundOffIncrement();
      if (std::isfinite(r.real) && r.real > 0 && r.real != old) RedrawWith(&SetRoundValue, old, r.real);
      r.step = kStepRound;
      return;
    }
    case kStepExo:
      if (std::isfinite(r.real)) {
        SetSavevarDimexo1(r.real);
        SetSavevarDimexo2(r.real);
      }
      break;
    case kStepExe:
      if (std::isfinite(r.real)) SetSavevarDimexe(r.real);
      break;
    case kStepDli:
      if (std::isfinite(r.real)) {
        SetSavevarDimdli(std::fabs(r.real));
        if (std::fabs(r.real) < 1e-12) SetSavevarFixddis(false);
      }
      break;
    case kStepOverrun:
      if (std::isfinite(r.real)) SetSavevarDimmovr(r.real);
      break;
    case kStepCentre:
      if (std::isfinite(r.real)) SetSavevarDimCenterMark(r.real);
      break;
    case kStepPlus:
    case kStepMinus:
      if (std::isfinite(r.real)) {
        const bool plus = r.step == kStepPlus;
        if (angular) (plus ? SetSavevarDimAngPlusTol : SetSavevarDimAngMinusTol)(r.real);
        else (plus ? SetSavevarDimtp : SetSavevarDimtm)(r.real);
      }
      break;
    case kStepPrefix: {
      const std::string t = Short(r.text, 80);
      SetSavevarDimPrefixText(t);
      if (t.empty()) SetSavevarDimPrefix(false);
      break;
    }
    case kStepSuffix: {
      const std::string t = Short(r.text, 80);
      SetSavevarDimSuffixText(t);
      if (t.empty()) SetSavevarDimSuffix(false);
      break;
    }
    default: break;
  }
  r.step = kStepKeys;
  ShowLineSettings(r.kind);
}

// ---- menu 307: arrows ----

void ShowArrowSettings() {
  std::string s = msg_get(219) + RealText(SavevarDimasz());
  if (SavevarDimtic() == kDimArrowHead) s += msg_get(847) + RealText(SavevarArratio());
  else if (SavevarDimtic() == kDimTick) s += msg_get(220) + std::to_string(SavevarDmticwt());
  s += msg_get(5830) + ColourName(SavevarDimticclr());
  wrterr(s, true);
}

int32_t ArrowsShow(DimSettingsState& r) {
  int32_t next = kResultDone;
  switch (r.step) {
    case kStepKeys:
      Lblsinit();
      if (r.kind == kDimKindLinear) {
        lblsetti(1, 1221, SavevarDimtic() == kDimArrowHead);
        lblsetti(2, 330, SavevarDimtic() == kDimTick);
        lblsetti(3, 372, SavevarDimtic() == kDimDot);
      }
      Lblseti(5, 87);
      if (SavevarDimtic() == kDimArrowHead) Lblseti(6, 272);
      else if (SavevarDimtic() == kDimTick) Lblseti(6, 90);
      if (SavevarDimtic() != kDimTick) lblsetti(7, 1126, SavevarFilledarrow());
      Lblseti(10, 97);
      Lblseti(20, kLabelExit);
      return AskKeys(r, 371);
    case kStepArrowSize: {
      const int32_t prompt = SavevarDimtic() == kDimTick ? 716 : SavevarDimtic() == kDimDot ? 859 : 715;
      r.real = SavevarDimasz();
      callGetReal_r(prompt, 5, &r.real, 0, &next, &r.request.real);
      return next;
    }
    case kStepRatio:
      r.real = SavevarArratio();
      callGetReal_r(656, 5, &r.real, 0, &next, &r.request.real);
      return next;
    case kStepTickWeight:
      r.integer = SavevarDmticwt();
      callGetint_r(1243, &r.integer, 1, 1, &next, &r.request.integer);
      return next;
    case kStepTickColour:
      r.integer = SavevarDimticclr();
      callGetclr_r(97, &r.integer, &next, &r.request.colour);
      return next;
    default:
      r.step = kStepDone;
      return kResultDone;
  }
}

void ArrowsContinue(DimSettingsState& r) {
  switch (r.step) {
    case kStepKeys: {
      if (r.request.pick.kind != 2) return;
      const int32_t key = r.request.pick.key;
      const int32_t kinds[] = {kDimArrowHead, kDimTick, kDimDot};
      const int32_t msgs[] = {785, 784, 860};
      for (int32_t i = 0; i < 3; ++i)
        if (FnKey(key, i + 1) && r.kind == kDimKindLinear) {
          SetSavevarDimtic(kinds[i]);
          r.radio = i;
          wrterri(msgs[i], true);
        }
      if (FnKey(key, 5)) r.step = kStepArrowSize;
      else if (FnKey(key, 6) && SavevarDimtic() == kDimArrowHead) r.step = kStepRatio;
      else if (FnKey(key, 6) && SavevarDimtic() == kDimTick) r.step = kStepTickWeight;
      else if (FnKey(key, 7) && SavevarDimtic() != kDimTick) Toggle(SavevarFilledarrow(), &SetSavevarFilledarrow, 4051, 4052);
      else if (FnKey(key, 10)) r.step = kStepTickColour;
      else if (key == kKeyExitCode) r.step = kStepDone;
      if (r.step == kStepKeys) ShowArrowSettings();
      return;
    }
    case kStepArrowSize:
      if (std::isfinite(r.real) && r.real > 0) SetSavevarDimasz(r.real);
      break;
    case kStepRatio:
      if (std::isfinite(r.real) && r.real >= 0) SetSavevarArratio(r.real);
      break;
    case kStepTickWeight:
      if (r.integer > 0) SetSavevarDmticwt(r.integer);
      break;
    case kStepTickColour:
      if ((r.integer >= 0 && r.integer <= 255) || r.integer >= 1000) SetSavevarDimticclr(r.integer);
      break;
    default: break;
  }
  r.step = kStepKeys;
  ShowArrowSettings();
}

// ---- menu 308: automatic dimensioning ----

void ShowAutoSettings() {
  wrterr(msg_get(1040) + cvdisst(SavevarMindimm()) + msg_get(1041) + cvdisst(SavevarAutomis()), true);
}

int32_t AutoShow(DimSettingsState& r) {
  int32_t next = kResultDone;
  switch (r.step) {
    case kStepKeys:
      Lblsinit();
      lblsetti(1, 294, SavevarAutosty() == 0);
      lblsetti(2, 295, SavevarAutosty() == 1);
      lblsetti(4, 455, SavevarPtsonly());
      lblsetti(5, 457, SavevarDmnopts());
      lblsetti(6, 1461, SavevarDimAutoSwitch());
      Lblseti(8, 453);
      Lblseti(9, 454);
      lblsetti(10, 473, SavevarAutolyr());
      lblsetti(12, 706, SavevarDmdirect());
      Lblseti(20, kLabelExit);
      return AskKeys(r, 452);
    case kStepMinDim:
      r.real = SavevarMindimm();
      callGetDis_r(1035, &r.real, 1, &next, &r.request.dis);
      return next;
    case kStepAutoMis:
      r.real = SavevarAutomis();
      callGetDis_r(1037, &r.real, 1, &next, &r.request.dis);
      return next;
    default:
      r.step = kStepDone;
      return kResultDone;
  }
}

void AutoContinue(DimSettingsState& r) {
  switch (r.step) {
    case kStepKeys: {
      if (r.request.pick.kind != 2) return;
      const int32_t key = r.request.pick.key;
      if (FnKey(key, 1)) {
        SetSavevarAutosty(0);
        wrterri(1048, true);
      } else if (FnKey(key, 2)) {
        SetSavevarAutosty(1);
        wrterri(1049, true);
      } else if (FnKey(key, 4)) {
        SetSavevarDmnopts(false);
        Toggle(SavevarPtsonly(), &SetSavevarPtsonly, 1042, 1043);
      } else if (FnKey(key, 5)) {
        SetSavevarPtsonly(false);
        Toggle(SavevarDmnopts(), &SetSavevarDmnopts, 1044, 1045);
      } else if (FnKey(key, 6)) {
        Toggle(SavevarDimAutoSwitch(), &SetSavevarDimAutoSwitch, 5278, 5279);
      } else if (FnKey(key, 8)) {
        r.step = kStepMinDim;
      } else if (FnKey(key, 9)) {
        r.step = kStepAutoMis;
      } else if (FnKey(key, 10)) {
        Toggle(SavevarAutolyr(), &SetSavevarAutolyr, 1046, 1047);
      } else if (FnKey(key, 12)) {
        Toggle(SavevarDmdirect(), &SetSavevarDmdirect, 1892, 1893);
      } else if (key == kKeyExitCode) {
        r.step = kStepDone;
      }
      if (r.step == kStepKeys) ShowAutoSettings();
      return;
    }
    case kStepMinDim:
      if (std::isfinite(r.real)) SetSavevarMindimm(r.real);
      break;
    case kStepAutoMis:
      if (std::isfinite(r.real)) SetSavevarAutomis(r.real);
      break;
    default: break;
  }
  r.step = kStepKeys;
  ShowAutoSettings();
}

using ShowFn = int32_t (*)(DimSettingsState&);
using ContinueFn = void (*)(DimSettingsState&);

int32_t SettingsMenu(uint8_t action, void** record, void** args, ShowFn show, ContinueFn cont,
                     void (*showSettings)(int32_t)) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DimSettingsState));
    return kResultDone;
  }
  DimSettingsState& r = OwnRecord<DimSettingsState>(record);
  if (action == kActionEnter) {
    r = DimSettingsState{};
    r.kind = Kind(args);
    r.savedInput = in_flag_get();
    r.radio = SavevarDimtic();
    std::string scale = Read_Ini_String("General", "TxtScale");
    for (char& ch : scale) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    r.textScaleOff = scale == "FALSE" ? 1 : 0;
    r.step = kStepKeys;
    if (showSettings) showSettings(r.kind);
  } else if (action == kActionCancel) {
    setcallflag(r.savedInput);
    r.step = kStepDone;
  } else {
    setcallflag(r.savedInput);
    cont(r);
  }
  return show(r);
}

// ---- menus 315 and 316, drag modes 16 to 18 ----

// What the drag previews read: the width and angle of menu 315, the two
// measured points of menu 316.
struct DimDragData {
  double width = 0;
  double angle = 0;
  point points[2]{};
};
DimDragData g_drag;

void DragSeg(point a, point b) {
  ent_pipe_line(StateRec.props.color, 1, -1, a.x, a.y, b.x, b.y);
}

void DragText(const point& c, uint8_t) {
  const double size = SavevarDimtxtsz();
  const point U = DimPolar(point{0, 0, 0}, g_drag.angle - SavevarDmslant() + kHalfPi, size);
  const point V = DimPolar(point{0, 0, 0}, g_drag.angle, g_drag.width);
  const point a = c, b{c.x + V.x, c.y + V.y, 0}, d{c.x + V.x + U.x, c.y + V.y + U.y, 0}, e{c.x + U.x, c.y + U.y, 0};
  DragSeg(a, b);
  DragSeg(b, d);
  DragSeg(d, e);
  DragSeg(e, a);
}

void DragBand(const point& c, uint8_t) {
  const point a = Cursor().ref_point;
  const double b = DimAngle(a, c) + kHalfPi;
  const point n = DimPolar(point{0, 0, 0}, b, SavevarAutomis());
  const point p1{c.x + n.x, c.y + n.y, 0}, p2{a.x + n.x, a.y + n.y, 0}, p3{a.x - n.x, a.y - n.y, 0},
      p4{c.x - n.x, c.y - n.y, 0};
  DragSeg(p1, p2);
  DragSeg(p2, p3);
  DragSeg(p3, p4);
  DragSeg(p4, p1);
}

void DragLine(const point& cursor, uint8_t) {
  const point p1 = g_drag.points[0], p2 = g_drag.points[1];
  point c = cursor;
  if (SavevarFixddis()) c = DimFixedDistanceSnap(p1, p2, c);
  const double D = DimLineDirection(SavevarDimOrientation(), p1, p2, SavevarDimRotateAngle());
  const point f1 = DimFoot(p1, c, D), f2 = DimFoot(p2, c, D);
  DragSeg(f1, f2);
  const double e1 = DimAngle(p1, f1), e2 = DimAngle(p2, f2);
  DragSeg(DimPolar(p1, e1, SavevarDimexo1()), DimPolar(f1, e1, SavevarDimexe()));
  DragSeg(DimPolar(p2, e2, SavevarDimexo1()), DimPolar(f2, e2, SavevarDimexe()));
}

int32_t PosMenu(int32_t menu, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DimPosState));
    return kResultDone;
  }
  DimPosState& r = OwnRecord<DimPosState>(record);
  void* arg = args ? *args : nullptr;
  const bool text = menu == kMenuDimTextPos;
  if (action == kActionEnter) {
    r = DimPosState{};
    r.savedInput = in_flag_get();
    r.savedSize = SavevarDimtxtsz();
    r.savedAspect = SavevarDmaspct();
    r.savedAnchor = Cursor().ref_point;
    if (text && arg) {
      auto* q = static_cast<DimTextPosRequest*>(arg);
      g_drag.width = q->width;
      g_drag.angle = q->angle;
      if (SavevarDimlim() && std::fabs(SavevarDimtp() - SavevarDimtm()) > 1e-12) {
        SetSavevarDimtxtsz(2 * r.savedSize);
        SetSavevarDmaspct(2 * r.savedAspect);
      }
    } else if (!text && arg) {
      auto* q = static_cast<DimLinePosRequest*>(arg);
      if (q->points) {
        r.points[0] = q->points[0];
        r.points[1] = q->points[1];
      }
    }
  } else if (action == kActionContinue && arg) {
    setcallflag(r.savedInput);
    const PointRequest& p = r.request;
    const int32_t kind = p.kind == 0 ? 0 : p.kind == 2 ? 2 : 1;
    const point at{p.point[0], p.point[1], p.point[2]};
    if (text) {
      auto* q = static_cast<DimTextPosRequest*>(arg);
      q->result = kind;
      q->key = p.kind == 2 ? p.key : 0;
      if (kind == 0) q->pick = at;
    } else {
      auto* q = static_cast<DimLinePosRequest*>(arg);
      q->result = kind;
      q->key = p.kind == 2 ? p.key : 0;
      if (kind == 0) q->pick = SavevarFixddis() && q->points ? DimFixedDistanceSnap(r.points[0], r.points[1], at) : at;
    }
    action = kActionCancel;
  }
  if (action == kActionCancel) {
    if (text) {
      SetSavevarDimtxtsz(r.savedSize);
      SetSavevarDmaspct(r.savedAspect);
    }
    Cursor().ref_point = r.savedAnchor;
    drag_mode_set(0, 0);
    return kResultDone;
  }
  int32_t next = kResultDone;
  if (!text) {
    g_drag.points[0] = r.points[0];
    g_drag.points[1] = r.points[1];
  }
  setcallflag(0);
  drag_mode_set(text ? kDragDimText : kDragDimLine, 0);
  callGetpoint(0, &r.request, 0, &next);
  return next;
}

// ---- menu 309: leader ----

void LeaderSegment(point a, point b) {
  EntRecord l;
  EntInitDefault(l, kEntLine, 0);
  EntLine x = l.line;
  x.p1 = point{a.x, a.y, SavevarZBase()};
  x.p2 = point{b.x, b.y, SavevarZBase()};
  l.line = x;
  l.ltype = 1;
  if (SavevarDimensionsShown()) ent_draw_dl(l, 1, false);
}

void LeaderFinish(DimLeaderState& r, DimLeaderArgs* a) {
  if (a && a->dim && !SavevarDimAssociative() && r.count > 1)
    DimPlainLeader(*a->dim, Short(a->value, 80), Short(a->numerator, 80), Short(a->denominator, 80));
  Cursor().rubber_line = 0;
  r.step = 0;
}

}  // namespace

void DimPlainLeader(EntRecord& dimRec, const std::string& value, const std::string& numerator,
                    const std::string& denominator) {
  EntDimension d = dimRec.dim;
  const int32_t n = std::clamp(int32_t{d.nextra}, 0, kDimMaxExtra);
  if (n < 2) return;
  const double A = DimReadablePlain(DimLineDirection(d.txtmode, d.p1, d.p2, d.txtangle));
  const int32_t font = GetFontIndex(SavevarDimfont(), SavevarDmwinfont() ? 1 : 0);
  const double ts = d.dimtxtsz, asp = d.dmaspct;
  double W = txt_width(value, font, ts, asp, 0);
  const double SB = txt_width(" ", font, ts, asp, 0);
  const int32_t u = SavevarUnitSystem();
  if ((u == kUnitFeetInchFraction || u == kUnitInchFraction) && !numerator.empty() && SavevarStackedFractions())
    W += DimStackedFractionWidth(numerator, denominator, font, ts);
  if (SavevarDimtol() && (SavevarDimtp() > 0 || SavevarDimtm() > 0))
    W += DimToleranceWidth(font, false, SB, SavevarDimtm(), SavevarDimtp(), asp, ts);
  const std::array<point, kDimMaxExtra> extra = DimExtraPoints(d);
  const point pn1 = extra[static_cast<size_t>(n - 2)], pn = extra[static_cast<size_t>(n - 1)];
  double dd = DimAngle(pn1, pn);
  if (dd < 0) dd += 2 * kPi;
  const double dir = d.dimtoh ? 0.0 : A;
  bool right;
  point E = pn;
  if ((std::fabs(dd) < 0.261799387 || std::fabs(dd - kPi) < 0.261799387) && d.dimtoh) {
    right = pn.x > pn1.x;
  } else {
    right = pn.x > pn1.x || (pn.x == pn1.x && pn.y >= pn1.y);
    E = DimPolar(pn, dir, (right ? 1.0 : -1.0) * d.dimasz * ts * d.arratio / 2);
  }
  point Q = DimPolar(E, dir, right ? SB : -W);
  const double R = d.dimtoh ? 0.0 : A;
  Q = DimPolar(Q, R - kHalfPi, ts / 2);
  EntProps props = StateRec.props;
  DimPlainTextLayout(value, numerator, denominator, "", d.measlen, false, SB, dimRec, props, Q, R);
  d.txtangle2 = R;
  d.p4 = Q;
  dimRec.dim = d;
}

int32_t DimLeaderMenu(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DimLeaderState));
    return kResultDone;
  }
  DimLeaderState& r = OwnRecord<DimLeaderState>(record);
  auto* a = static_cast<DimLeaderArgs*>(args ? *args : nullptr);
  if (action == kActionEnter) {
    r = DimLeaderState{};
    r.drawFlag = 1;
    r.step = 1;
  } else if (action == kActionCancel) {
    LeaderFinish(r, a);
    return kResultDone;
  } else {
    const PointRequest& p = r.request;
    if (p.kind == 2) {
      if (p.key == kKeyExitCode) {
        LeaderFinish(r, a);
        return kResultDone;
      }
    } else if (p.kind == 0 && a && a->dim) {
      const point at{p.point[0], p.point[1], p.point[2]};
      EntDimension d = a->dim->dim;
      if (r.step == 1) {
        r.count = 1;
        d.hasextra = 1;
        d.nextra = 1;
        DimSetExtraPoint(d, 0, at);
        r.step = 2;
      } else if (r.count < kDimMaxExtra) {
        const point prev = DimExtraPoints(d)[static_cast<size_t>(std::clamp(r.count - 1, 0, kDimMaxExtra - 1))];
        DimSetExtraPoint(d, r.count, at);
        ++r.count;
        d.nextra = r.count;
        LeaderSegment(prev, at);
      }
      a->dim->dim = d;
      Cursor().ref_point = at;
      if (r.count >= kDimMaxExtra) {
        LeaderFinish(r, a);
        return kResultDone;
      }
    }
  }
  int32_t next = kResultDone;
  Lblsinit();
  if (r.step == 1) {
    lblsinit1();
    wrtmsgi(862, true);
  } else {
    Lblseti(20, kLabelExit);
    wrtmsgi(r.count == 1 ? 863 : 864, true);
    Cursor().rubber_line = 1;
  }
  lblson1();
  callGetpoint(0, &r.request, 0, &next);
  return next;
}

int32_t DimTextMenu(int32_t, uint8_t action, void** record, void** args) {
  return SettingsMenu(action, record, args, &TextShow, &TextContinue, &ShowTextSettings);
}
int32_t DimLinesMenu(int32_t, uint8_t action, void** record, void** args) {
  return SettingsMenu(action, record, args, &LinesShow, &LinesContinue, &ShowLineSettings);
}
int32_t DimArrowsMenu(int32_t, uint8_t action, void** record, void** args) {
  return SettingsMenu(action, record, args, &ArrowsShow, &ArrowsContinue, [](int32_t) { ShowArrowSettings(); });
}
int32_t DimAutoMenu(int32_t, uint8_t action, void** record, void** args) {
  return SettingsMenu(action, record, args, &AutoShow, &AutoContinue, [](int32_t) { ShowAutoSettings(); });
}
int32_t DimTextPosMenu(int32_t menu, uint8_t action, void** record, void** args) {
  return PosMenu(menu, action, record, args);
}
int32_t DimLinePosMenu(int32_t menu, uint8_t action, void** record, void** args) {
  return PosMenu(menu, action, record, args);
}

point DimFixedDistanceSnap(point p1, point p2, point cursor) {
  const double k = SavevarDimdli();
  point R = p1;
  double dir = 0;
  switch (SavevarDimOrientation()) {
    case 0: {
      const double midY = (p1.y + p2.y) / 2;
      const double turn = cursor.y - midY;
      if ((p1.y > p2.y && !(turn > 1e-12)) || (p1.y < p2.y && turn > 1e-12)) R = p2;
      dir = 0;
      break;
    }
    case 1: {
      const double midX = (p1.x + p2.x) / 2;
      const double turn = cursor.x - midX;
      if ((p1.x > p2.x && !(turn > 1e-12)) || (p1.x < p2.x && turn > 1e-12)) R = p2;
      dir = kHalfPi;
      break;
    }
    case 2: dir = DimAngle(p1, p2); break;
    case 3: dir = SavevarDimRotateAngle(); break;
    default: return cursor;
  }
  const point F = DimFoot(cursor, R, dir);
  const double w = DimAngle(F, cursor);
  const point out = DimPolar(F, w, k);
  return point{out.x, out.y, cursor.z};
}

bool DimNextPair(const point* list, int32_t& index, int32_t last, int32_t mode, point& a, point& b) {
  if (!list || index > last || index < 1 || (mode == 1 && index < 2)) return false;
  const point first = mode == 0 ? list[0] : list[index - 2];
  const point second = list[index - 1];
  a = point{first.x, first.y, SavevarZBase()};
  b = point{second.x, second.y, SavevarZBase()};
  ++index;
  return true;
}

void DimThinList(point* list, int32_t start, int32_t& last) {
  if (!list) return;
  const double minimum = SavevarMindimm() > 0 ? SavevarMindimm() : 0.001;
  int32_t i = std::max(start - 1, 1);  // 0-based index of the point compared with its predecessor
  while (i < last) {
    if (std::hypot(list[i].x - list[i - 1].x, list[i].y - list[i - 1].y) < minimum) {
      for (int32_t j = i; j + 1 < last; ++j) list[j] = list[j + 1];
      --last;
    } else {
      ++i;
    }
  }
}

void DimRedrawAll(void (*apply)(double), double oldValue, double newValue) {
  PipeCtx c;
  pipe_draw(c);
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, 1);
  mode_enttype(m, kEntDimension);
  lgl_addr addr;
  EntRecord e;
  for (ent_first(addr, m); ent_get(e, addr, false);) {
    ent_next(addr, e, m);
    apply(oldValue);
    draw_ent_pipe(c, e, 0, true);
    apply(newValue);
    draw_ent_pipe(c, e, 1, true);
    apply(oldValue);
    if (brkchk()) break;
  }
  apply(newValue);
}

void OnOffKeyPositions(int32_t& a, int32_t& b) { yesno_keys_get(a, b); }

void RegisterDimensionStates() {
  RegisterDimensionDrawRoutine();
  RegisterDimensionExports();
  RegisterDimensionLinearStates();
  RegisterDimensionRootState();
  RegisterDimensionAngularState();
  RegisterDimensionRadialStates();
  RegisterDimensionExplodeState();
  RegisterDimensionAutoState();
  RegisterDimensionStyleListState();
  RegisterReferenceAngleState();
  RegisterDimensionChangeState();
  RegisterCoordinateLabelStates();
  RegisterInputStyleExports();
  RegisterStateProc(kMenuDimText, &DimTextMenu);
  RegisterStateProc(kMenuDimLines, &DimLinesMenu);
  RegisterStateProc(kMenuDimArrows, &DimArrowsMenu);
  RegisterStateProc(kMenuDimAuto, &DimAutoMenu);
  RegisterStateProc(kMenuDimLeader, &DimLeaderMenu);
  RegisterStateProc(kMenuDimTextPos, &DimTextPosMenu);
  RegisterStateProc(kMenuDimLinePos, &DimLinePosMenu);
  set_drag_routine(kDragDimText, &DragText);
  set_drag_routine(kDragDimBand, &DragBand);
  set_drag_routine(kDragDimLine, &DragLine);
}

}  // namespace krvn
