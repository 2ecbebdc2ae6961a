// The contour command, menu 1125.
#include "processing3d/site/contour_command.h"

#include <cmath>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/text_composers.h"
#include "database/entity_store.h"
#include "database/undo_buffer.h"
#include "platform/dialogs.h"
#include "processing3d/site/contours.h"
#include "text/styles/font_dialog.h"

namespace krvn {

namespace {

enum ContourStep : int32_t {
  kCtDone = 0,
  kCtSelect = 1,
  kCtBase = 3,
  kCtIncrement = 4,
  kCtHiliteInterval = 5,
  kCtHiliteColour = 6,
  kCtBandHeight = 7,
  kCtBandKeys = 8,
  kCtBandCount = 9,
  kCtBandColour = 10,
  kCtLabelKeys = 11,
  kCtLabelSize = 12,
  kCtLabelAngle = 13,
  kCtLabelWeight = 14,
  kCtLabelSlant = 15,
  kCtLabelAspect = 16,
  kCtLabelColour = 18,
};

bool DefaultContourStyle(TextAttrRec& rec, TTFFillRec& fill) { return FontDlg().Execute(kFontDlgRecord, rec, fill); }

ContourStyleRunner g_contourStyle = &DefaultContourStyle;

ContourStateRecord& OwnContour(void** record) { return *static_cast<ContourStateRecord*>(*record); }

// F1..F10 are keys 315..324, Shift+F1..Shift+F10 340..349: 1..20, else 0.
int32_t ContourFnKey(int32_t code) {
  if (code >= 315 && code <= 324) return code - 314;
  if (code >= 340 && code <= 349) return code - 329;
  return 0;
}

void ContourBeep() { platform::Beep(1); }

// Each run of the generation undoes as one step.
class ContourUndoGroup {
 public:
  ContourUndoGroup() : buf_(GetCurrentUndoBuf()) { UndoBeginNested(buf_, token_); }
  ~ContourUndoGroup() { UndoEndNested(buf_, token_); }
  ContourUndoGroup(const ContourUndoGroup&) = delete;
  ContourUndoGroup& operator=(const ContourUndoGroup&) = delete;

 private:
  TKVUndoBuf* buf_;
  int32_t token_ = 0;
};

void Save(ContourStateRecord& s) {
  const ContourUndoGroup group;
  SaveContourSettings(s.settings);
}

std::string ColourName(int32_t c) {
  if (c >= 1 && c <= 15) return msg_get(601 + c);
  return std::to_string(c);
}

std::string BandColoursHint(const ContourSettings& st) {
  std::string h;
  const int32_t n = ClampContourColours(st.NumSliceClrs);
  for (int32_t k = 0; k < n; ++k) {
    if (h.size() >= 70) break;
    h += ColourName(st.ColourSlice[k]);
    h += h.size() < 68 ? "," : "...";
  }
  if (!h.empty() && h.back() == ',') h.pop_back();
  return h;
}

void LabelSelect(ContourStateRecord& s) {
  ContourSettings& st = s.settings;
  if (st.DoHilite && st.DoClrSlice) st.DoClrSlice = 0;
  wrtlvli(-395);
  Lblsinit();
  Lblseti(8, -396);
  Lblseti(9, -397);
  lblsetti(10, -408, st.DoHilite != 0);
  lblsetti(11, -399, st.DoClrSlice != 0);
  if (st.DoHilite) {
    std::string h = msg_get(-1020);
    strcat_dis(h, 255, st.HiliteInterval);
    Lblset(12, lbl_caption(-409), h);
    Lblset(13, lbl_caption(-410), msg_get(-1021) + ColourName(st.HiliteClr));
  } else if (st.DoClrSlice) {
    std::string h = msg_get(-1010);
    strcat_dis(h, 255, st.SliceSize);
    Lblset(12, lbl_caption(-401), h);
    Lblset(13, lbl_caption(-402), BandColoursHint(st));
  }
  lblsetti(14, -411, st.LabelContours != 0);
  if (st.LabelContours) Lblseti(15, -412);
  Lblsett(17, lbl_caption(-405), st.FromPnt == 0, msg_get(-1013));
  Lblsett(18, lbl_caption(-406), st.FromPnt != 0, msg_get(-1014));
  lblson1();
}

void LabelBands(ContourStateRecord& s) {
  const int32_t n = ClampContourColours(s.settings.NumSliceClrs);
  Lblsinit();
  for (int32_t k = 1; k <= n; ++k) {
    std::string name;
    GetPaletteColorName(name, s.settings.ColourSlice[k - 1]);
    Lblset(k, name, msg_get(-1003) + std::to_string(k));
  }
  Lblseti(18, -403);
  Lblseti(20, 233);
  lblson1();
}

void LabelLabels(ContourStateRecord& s) {
  const ContourSettings& st = s.settings;
  Lblsinit();
  Lblseti(1, 88);
  if (st.FixedTxtAngle) Lblseti(2, 89);
  Lblseti(3, 90);
  Lblseti(4, 283);
  Lblseti(5, 284);
  Lblseti(6, 97);
  Lblseti(7, 609);
  lblsetti(9, -414, st.FixedTxtAngle != 0);
  for (int32_t m = 0; m < 8; ++m) lblsetti(11 + m, -415 - m, st.LabelPosition == m);
  Lblseti(20, 233);
  lblson1();
}

// Until the colour chooser is built the number is typed.
void AskColour(ContourStateRecord& s, int32_t prompt, int32_t* value, int32_t* next) {
  if (RegisteredStateProc(508))
    callGetclr_r(prompt, value, next, &s.request.colour);
  else
    callGetint_r(prompt, value, 4, 1, next, &s.request.number);
}

int32_t Ask(ContourStateRecord& s) {
  int32_t next = kResultDone;
  ContourSettings& st = s.settings;
  switch (s.state) {
    case kCtSelect:
      LabelSelect(s);
      mode_init(s.selection);
      callSelEntsMsg(-998, &s.selection, s.fence, &s.request.select, &next);
      return next;
    case kCtBase:
      s.real = st.CntourBase;
      callGetDis_r(-995, &s.real, 0, &next, &s.request.dis);
      return next;
    case kCtIncrement:
      s.real = st.CntourIncrement;
      callGetDis_r(s.disPrompt, &s.real, 0, &next, &s.request.dis);
      return next;
    case kCtHiliteInterval:
      s.real = st.HiliteInterval;
      callGetDis_r(s.disPrompt, &s.real, 0, &next, &s.request.dis);
      return next;
    case kCtHiliteColour:
      s.integer = st.HiliteClr;
      AskColour(s, -1018, &s.integer, &next);
      return next;
    case kCtBandHeight:
      s.real = st.SliceSize;
      callGetDis_r(-1001, &s.real, 0, &next, &s.request.dis);
      return next;
    case kCtBandKeys:
      LabelBands(s);
      wrtmsgi(-999, false);
      callGetpoint(5, &s.request.pick, 0, &next);
      return next;
    case kCtBandCount:
      s.integer = st.NumSliceClrs;
      callGetint_r(-1002, &s.integer, 2, 0, &next, &s.request.number);
      return next;
    case kCtBandColour:
      s.bandColour = st.ColourSlice[s.band - 1];
      AskColour(s, -1004, &s.bandColour, &next);
      return next;
    case kCtLabelKeys:
      LabelLabels(s);
      wrtmsgi(-1022, false);
      callGetesc(0, &s.request.escape, &next);
      return next;
    case kCtLabelSize:
      s.textSize = st.LabelTextSize;
      callGetTxtSiz(216, &s.textSize, 0, &s.request.size, &next);
      return next;
    case kCtLabelAngle:
      s.real = st.LabelTextAngle;
      callGetang_r(217, &s.real, 0, &next, &s.request.dis);
      return next;
    case kCtLabelWeight:
      s.integer = st.LabelTextWeight;
      callGetint_r(218, &s.integer, 3, 0, &next, &s.request.number);
      return next;
    case kCtLabelSlant:
      s.real = st.LabelTextSlant;
      callGetang_r(679, &s.real, 1, &next, &s.request.dis);
      return next;
    case kCtLabelAspect:
      s.real = st.LabelTextAspect;
      callGetReal_r(680, 5, &s.real, 0, &next, &s.request.value);
      return next;
    case kCtLabelColour:
      s.integer = st.TextColour;
      AskColour(s, -1025, &s.integer, &next);
      return next;
    default:
      return kResultDone;
  }
}

void Generate(ContourStateRecord& s) {
  if (!HasContourSource(s)) return;  // nothing usable: asked again, silently
  const ContourUndoGroup group;
  ContourSettings st = s.settings;
  MakeContours(st, s.selection);
}

void RunStyleDialog(ContourStateRecord& s) {
  ContourSettings& st = s.settings;
  TextAttrRec rec{};
  InitTextAttr(rec, 1, 0, false);
  rec.height = st.LabelTextSize;
  rec.angle = st.LabelTextAngle;
  rec.slant = st.LabelTextSlant;
  rec.aspect = st.LabelTextAspect;
  rec.weight = st.LabelTextWeight;
  rec.fontName = st.TextFont;
  rec.fontKind = st.TTFont ? 1 : 0;
  TTFFillRec fill{};
  fill.flag1 = st.TTOutline;
  fill.flag2 = st.TTFill;
  fill.outlineColor = st.TTOutlineClr;
  fill.fillColor = st.TTFillClr;
  if (!g_contourStyle(rec, fill)) return;
  st.LabelTextSize = rec.height;
  st.LabelTextAngle = rec.angle;
  st.LabelTextSlant = rec.slant;
  st.LabelTextAspect = rec.aspect;
  st.LabelTextWeight = rec.weight;
  st.TextFont = rec.fontName;
  st.TTFont = rec.fontKind == 1 ? 1 : 0;
  st.TTOutline = fill.flag1;
  st.TTFill = fill.flag2;
  st.TTOutlineClr = fill.outlineColor;
  st.TTFillClr = fill.fillColor;
  Save(s);
}

void SelectContinue(ContourStateRecord& s) {
  ContourSettings& st = s.settings;
  const SelEntsMsgRec r = s.request.select;
  if (r.result != 2) {
    Generate(s);
    return;
  }
  switch (ContourFnKey(r.key)) {
    case 8:
      s.state = kCtBase;
      break;
    case 9:
      s.disPrompt = -996;
      s.state = kCtIncrement;
      break;
    case 10:
      st.DoHilite = st.DoHilite ? 0 : 1;
      if (st.DoHilite) st.DoClrSlice = 0;
      Save(s);
      break;
    case 11:
      st.DoClrSlice = st.DoClrSlice ? 0 : 1;
      if (st.DoClrSlice) st.DoHilite = 0;
      Save(s);
      break;
    case 12:
      if (st.DoHilite) {
        s.disPrompt = -1020;
        s.state = kCtHiliteInterval;
      } else if (st.DoClrSlice) {
        s.state = kCtBandHeight;
      } else {
        ContourBeep();
      }
      break;
    case 13:
      if (st.DoHilite)
        s.state = kCtHiliteColour;
      else if (st.DoClrSlice)
        s.state = kCtBandKeys;
      else
        ContourBeep();
      break;
    case 14:
      st.LabelContours = st.LabelContours ? 0 : 1;
      Save(s);
      break;
    case 15:
      if (st.LabelContours)
        s.state = kCtLabelKeys;
      else
        ContourBeep();
      break;
    case 17:
      st.FromPnt = 0;
      Save(s);
      break;
    case 18:
      st.FromPnt = 1;
      Save(s);
      break;
    case 20:
      s.state = kCtDone;
      break;
    default:
      break;
  }
}

void LabelKeyContinue(ContourStateRecord& s) {
  ContourSettings& st = s.settings;
  const int32_t k = ContourFnKey(s.request.escape.KeyCode);
  static constexpr int32_t kTargets[7] = {0, kCtLabelSize, kCtLabelAngle, kCtLabelWeight, kCtLabelSlant, kCtLabelAspect,
                                          kCtLabelColour};
  if (k >= 1 && k <= 6) {
    if (k == 2 && !st.FixedTxtAngle) return;
    s.state = kTargets[k];
  } else if (k == 7) {
    RunStyleDialog(s);
  } else if (k == 9) {
    st.FixedTxtAngle = st.FixedTxtAngle ? 0 : 1;
    Save(s);
  } else if (k >= 11 && k <= 18) {
    st.LabelPosition = static_cast<uint8_t>(k - 11);
    Save(s);
  } else if (k == 20) {
    s.state = kCtSelect;
  }
}

void Continue(ContourStateRecord& s) {
  ContourSettings& st = s.settings;
  switch (s.state) {
    case kCtSelect:
      SelectContinue(s);
      break;
    case kCtBase:
      st.CntourBase = std::fabs(s.real);
      Save(s);
      s.state = kCtSelect;
      break;
    case kCtIncrement:
    case kCtHiliteInterval:
    case kCtBandHeight: {
      const double v = std::fabs(s.real);
      if (!(v >= 0.5) || !std::isfinite(v)) {
        ContourBeep();
        if (s.state == kCtIncrement) s.disPrompt = -997;
        if (s.state == kCtHiliteInterval) s.disPrompt = -1019;
        break;
      }
      if (s.state == kCtIncrement) st.CntourIncrement = v;
      if (s.state == kCtHiliteInterval) st.HiliteInterval = v;
      if (s.state == kCtBandHeight) st.SliceSize = v;
      Save(s);
      s.state = kCtSelect;
      break;
    }
    case kCtHiliteColour:
      st.HiliteClr = s.integer;
      Save(s);
      s.state = kCtSelect;
      break;
    case kCtBandKeys: {
      const PointRequest r = s.request.pick;
      if (r.kind != 2) {
        ContourBeep();
        break;
      }
      const int32_t k = ContourFnKey(r.key);
      if (k >= 1 && k <= 16) {
        if (k > st.NumSliceClrs) {
          ContourBeep();
        } else {
          s.band = static_cast<uint8_t>(k);
          s.state = kCtBandColour;
        }
      } else if (k == 18) {
        s.state = kCtBandCount;
      } else if (k == 20) {
        s.state = kCtSelect;
      }
      break;
    }
    case kCtBandCount: {
      const int32_t n = s.integer;
      st.NumSliceClrs = ClampContourColours(n);
      if (n >= 2 && n <= 16) s.state = kCtBandKeys;
      Save(s);
      break;
    }
    case kCtBandColour:
      st.ColourSlice[s.band - 1] = static_cast<uint8_t>(std::clamp(s.bandColour, 0, 255));
      Save(s);
      s.state = kCtBandKeys;
      break;
    case kCtLabelKeys:
      LabelKeyContinue(s);
      break;
    case kCtLabelSize:
      if (s.textSize > 0) {
        st.LabelTextSize = s.textSize;
        Save(s);
        s.state = kCtLabelKeys;
      } else {
        ContourBeep();
      }
      break;
    case kCtLabelAngle:
      st.LabelTextAngle = s.real;
      Save(s);
      s.state = kCtLabelKeys;
      break;
    case kCtLabelSlant:
      st.LabelTextSlant = s.real;
      Save(s);
      s.state = kCtLabelKeys;
      break;
    case kCtLabelColour:
      st.TextColour = s.integer;
      Save(s);
      s.state = kCtLabelKeys;
      break;
    case kCtLabelWeight:
      if (s.integer >= 1) {
        st.LabelTextWeight = s.integer;
        Save(s);
        s.state = kCtLabelKeys;
      } else {
        ContourBeep();
      }
      break;
    case kCtLabelAspect:
      if (std::fabs(s.real) > 1e-12) {
        st.LabelTextAspect = s.real;
        Save(s);
        s.state = kCtLabelKeys;
      } else {
        ContourBeep();
      }
      break;
    default:
      break;
  }
}

}  // namespace

bool HasContourSource(const ContourStateRecord& s) {
  ModeRecord m = s.selection;
  const bool points = s.settings.FromPnt != 0;
  lgl_addr at;
  EntRecord e;
  for (ent_first(at, m); ent_get(e, at, false);) {
    ent_next(at, e, m);
    if (points ? e.kind == kEntPoint : (e.kind == kEntPolygon && int32_t{e.poly.nverts} == 3)) return true;
  }
  return false;
}

void SetContourStyleRunner(ContourStyleRunner runner) { g_contourStyle = runner ? runner : &DefaultContourStyle; }

int32_t MakeContourState(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(ContourStateRecord));
    return kResultDone;
  }
  ContourStateRecord& s = OwnContour(record);
  switch (action) {
    case kActionEnter: {
      s.state = kCtSelect;
      s.errorCode = 0;
      const ContourUndoGroup group;
      LoadContourSettings(s.settings);
      ShowContourLevels(s.settings);
      break;
    }
    case kActionCancel:
      s.state = kCtDone;
      break;
    default:
      Continue(s);
      break;
  }
  return Ask(s);
}

void RegisterContourStates() { RegisterStateProc(kMenuContours, &MakeContourState); }

}  // namespace krvn
