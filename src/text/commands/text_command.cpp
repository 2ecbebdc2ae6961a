#include "core/math_constants.h"
#include "text/commands/text_command.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <string>

#include "controls/att_def_create_dialog.h"
#include "commands/cursor_snap.h"
#include "commands/drag_text_mode.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/menu_entries.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "commands/value_entry.h"
#include "core/angles.h"
#include "core/distances.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "platform/message_sink.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/stored_texts.h"
#include "display/entity_flags.h"
#include "display/glyph.h"
#include "display/line_marker_output.h"
#include "display/redraw.h"
#include "display/text_draw.h"
#include "display/ttf_draw.h"
#include "fonts/font_cache.h"
#include "text/choosers/font_chooser.h"
#include "text/styles/font_dialog.h"
#include "display/text_attr.h"
#include "fonts/ttf_fonts.h"

namespace krvn {

// The mask editor hands the font choice (menu 251) its request, which the
// choice reads and writes as its argument.
static_assert(sizeof(FontRequest) == sizeof(FontCommandArg));
static_assert(offsetof(FontCommandArg, kind) == offsetof(FontRequest, kind));

namespace {


// Sub-states.
enum : int32_t {
  kEnd = 0,
  kMain = 1,
  kSize = 2,
  kAngle = 3,
  kWeight = 4,
  kSlant = 5,
  kAspect = 6,
  kStartLine = 7,
  kAttrDialog = 8,
  kAlignedSecond = 12,
  kFittedThird = 13,
  kLineInput = 15,
  kTyping = 20,
  kTypingEscape = 17,
  kLineSpacing = 10,
  kEscape = 24,
  kJustify = 26,
  kParaPlain = 27,
  kParaRich = 28,
  kTextAlignCommand = 9,
  kTextArrowCommand = 21,
  kTextPlotScale = 25,
  kTextKnockOut = 29,
  kTextKnockOutCommand = 30,
};

// Messages and labels.
enum : int32_t {
  kMsgSettings = 219,
  kMsgWeight = 220,
  kMsgLinePrompt = 221,
  kMsgEmptyLine = 222,
  kMsgStartPrompt = 368,
  kMsgAlignedStart = 790,
  kMsgAlignedSecond = 791,
  kMsgFittedThird = 792,
  kMsgAngle = 846,
  kMsgAspect = 847,
  kMsgSlant = 848,
  kMsgFont = 1691,
  kMsgTypeInOn = 1743,
  kMsgTypeInOff = 1744,
  kMsgScaleOn = 1679,
  kMsgScaleOff = 1680,
  kMsgCapsOn = 3148,
  kMsgCapsOff = 3149,
  kMsgAttrOn = 4322,
  kMsgAttrOff = 4323,
  kMsgLockOn = 5311,
  kMsgLockOff = 5312,
  kMsgFlatFit = 1652,
  kMsgLocked = 2468,
  kMsgScaleText = 3951,
  kMsgScaleName = 3952,
  kMsgJustifyPrompt = 4350,
  kLevelText = 25,
  kLevelAttr = 1155,
  kLevelJustify = 1183,
  kLabelTextStyle = 609,
  kLabelKnockOut = 1506,
  kLabelArrow = 91,
  kLabelPlotScale = 943,
  kLabelAlign = 325,
  kLevelKnockOut = 1503,
  kMsgKnockOutPrompt = 5648,
  kMsgKnockOutOn = 5639,
  kMsgKnockOutOff = 5640,
  kMsgPlotScalePrompt = 295,
  kMsgPlotScaleNow = 171,
};

// The commands the text menu hands over to and resumes after.
constexpr int32_t kMenuTextArrow = 254;
constexpr int32_t kMenuTextAlign = 255;
constexpr int32_t kMenuTextPlotScale = 331;
constexpr const char* kTextKnockOutAtr = "KnockOut_ENL";

struct SettingKey {
  int32_t sub;
  int32_t level;
  int32_t prompt;
};
constexpr SettingKey kSettingKeys[] = {
    {kSize, 88, 216}, {kAngle, 89, 217}, {kWeight, 90, 218}, {kSlant, 283, 679}, {kAspect, 284, 680},
    {kLineSpacing, 0, 1213},
};

const SettingKey* SettingOf(int32_t sub) {
  for (const SettingKey& k : kSettingKeys)
    if (k.sub == sub) return &k;
  return nullptr;
}

namespace ts = text_settings;
double TextSize() { return Savevar.Get<double>(ts::kTextSize); }
double TextAngle() { return Savevar.Get<double>(ts::kTextAngle); }
double TextSlant() { return Savevar.Get<double>(ts::kTextSlant); }
double TextAspect() { return Savevar.Get<double>(ts::kTextAspect); }
int32_t TextWeight() { return Savevar.Get<int32_t>(ts::kTextWeight); }
uint8_t TextFontKind() {
  uint8_t k = Savevar.Get<uint8_t>(ts::kTextFontKind);
  NormFontKind(k);
  return k;
}

TextJustifyRec CurrentJustify() {
  return TextJustifyRec{SavevarTextBackwards(), SavevarTextUpsideDown(), SavevarTextHAlign(), SavevarTextVAlign()};
}

bool NoTextScale() { return Read_Ini_Bool("General", "No Text Scale", false); }
bool NoLockSize() { return Read_Ini_Bool("General", "No LockSize", false); }

std::string ShortStr(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }
void SetShortStr(uint8_t* s, const std::string& v) {
  const size_t n = std::min<size_t>(v.size(), 255);
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, v.data(), n);
}

// ---- the preview in the drawing --------------------------------------------------------------

struct Preview {
  PipeCtx ctx;
  PipePen pen;
  mat4 ident;
};

void MakePreview(Preview& p) {
  pipe_ctx_draw(p.ctx);
  setident(p.ident);
  EntRecord e;
  ent_init(e, kEntText);
  pipe_pen_set(p.ctx, p.pen, e);
  p.pen.weight = 0;
  p.pen.ltype = 1;
}

// One character of the line at pt with the text settings: mode 1 draws,
// 0 erases; pt moves past it.
void DrawLineChar(uint8_t code, point& pt, int32_t font, int32_t mode) {
  Preview p;
  MakePreview(p);
  const double aspect = TextAspect() == 0.0 ? 1.0 : TextAspect();
  if (GetFontKind(font) == kFontKindTrueType) {
    std::string family;
    GetFontName(font, family);
    TTFTransform t;
    if (TTFDrawable(family) && TTFPrepareFont(family, TextWeight(), t, TextAngle(), TextSlant(), aspect, TextSize())) {
      TTFFillRec fill = TextFontProps;
      TTFTools tools;
      TTFSelectTools(mode, StateRec.props.color, fill, tools);
      TTFDrawChar(p.ctx, code, pt, nullptr, mode, 0.0, t, p.ident, tools);
      return;
    }
  }
  const GlyphOutput out{&pipe_line_cb, p.pen, p.ident, mode, nullptr};
  DrawChar(p.ctx, code, pt, GetFontKind(font), out, true, font, aspect, TextSlant(), 1, TextAngle(), TextSize(),
           pt.z);
}

void DrawCursor(const TextCommandState& r) {
  TextCursorParams p{};
  p.insertion = r.line.pos;
  p.height = TextSize();
  p.angle = TextAngle();
  p.slant = TextSlant();
  p.aspect = TextAspect();
  p.justify = CurrentJustify();
  p.mode = 2;
  DrawTextCursor(StateRec.props.color, r.line.font, 1, p);
}

// The text cursor that follows the mouse while a text's place is asked
// (row kDragTextCursor of the drag table), in the text font.
void TextCursorDrag(const point& pt, uint8_t /*draw*/) {
  TextCursorParams p{};
  p.insertion = pt;
  p.height = TextSize();
  p.angle = TextAngle();
  p.slant = TextSlant();
  p.aspect = TextAspect();
  p.justify = CurrentJustify();
  if (drag_text_mode == 2) InitTextJustify(p.justify);
  p.mode = 2;
  DrawTextCursor(StateRec.props.color, GetFontIndex(SavevarFontName(), TextFontKind()), 1, p);
}

// The shown copy is erased and the line drawn anew in display order, each
// pen position kept; false when the family keeps the typed order.
bool RedrawReordered(TextLineRec& l) {
  if (GetFontKind(l.font) != kFontKindTrueType) return false;
  std::string family;
  GetFontName(l.font, family);
  std::string shown = ShortStr(l.text);
  if (!TTFReorderText(shown, family)) return false;
  const std::string old = ShortStr(l.shown);
  point pt = l.start;
  for (const char c : old) DrawLineChar(static_cast<uint8_t>(c), pt, l.font, 0);
  pt = l.start;
  for (size_t i = 0; i < shown.size(); ++i) {
    l.pens[i] = pt;
    DrawLineChar(static_cast<uint8_t>(shown[i]), pt, l.font, 1);
  }
  l.pens[shown.size()] = pt;
  SetShortStr(l.shown, shown);
  return true;
}

void AppendChar(TextLineRec& l, uint8_t c) {
  if (l.text[0] >= 255) return;
  l.text[++l.text[0]] = c;
  if (RedrawReordered(l)) return;
  const size_t i = l.text[0] - 1u;
  point pt = l.pens[i];
  DrawLineChar(c, pt, l.font, 1);
  l.pens[i + 1] = pt;
  std::memcpy(l.shown, l.text, 256);
  l.pos = pt;
}

void DeleteChar(TextLineRec& l) {
  if (l.text[0] == 0) return;
  const uint8_t c = l.text[l.text[0]--];
  if (RedrawReordered(l)) return;
  point pt = l.pens[l.text[0]];
  DrawLineChar(c, pt, l.font, 0);
  std::memcpy(l.shown, l.text, 256);
  l.pos = l.pens[l.text[0]];
}

void ErasePreview(TextLineRec& l) {
  point pt = l.start;
  for (const char c : ShortStr(l.shown)) DrawLineChar(static_cast<uint8_t>(c), pt, l.font, 0);
}

// ---- storing ---------------------------------------------------------------------------------

// Each stored line undoes as one step.
template <typename F>
void AsOneStep(F store) {
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  int32_t token = 0;
  UndoBeginNested(undo, token);
  store();
  UndoEndNested(undo, token);
  UndoSetStopPoint(undo);
}

// A knock-out text keeps the drawing's enlargement with it: the knock-out
// is drawn that much larger than the text.
void AttachTextKnockOutEnl(EntRecord& e) {
  if (!SavevarTextKnockOut()) return;
  AtrRecord a;
  atr_init(a, kAtrPoint);
  SetAtrName(a, kTextKnockOutAtr);
  a.value.pntVal = point{SavevarTextKnockOutEnlX(), SavevarTextKnockOutEnlY(), 0};
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  lgl_addr first = e.atrfirst, last = e.atrlast;
  if (!space || !atr_linkto(a, space, first, last)) return;
  e.atrfirst = first;
  e.atrlast = last;
  ent_update(e);
}

void StoreLine(TextCommandState& r) {
  TextLineRec& l = r.line;
  const std::string text = ShortStr(l.text);
  if (SavevarTextTypeIn()) ErasePreview(l);
  if (text.empty()) return;
  EntRecord e;
  ent_init(e, kEntText);
  e.text.p1 = l.start;
  e.text.p2 = l.start;
  e.text.text.set(text);
  calctext(e, kTextKindPlain);
  ent_set_knockout(e, SavevarTextKnockOut() ? (SavevarTextKnockBorder() ? 2 : 1) : 0);
  EntProps props = StateRec.props;
  props.weight = std::clamp<int32_t>(TextWeight(), 0, 255);
  const TextJustifyRec j = CurrentJustify();
  e.text.halign = j.halign;
  e.text.valign = j.valign;
  {
    double size = e.text.size, aspect = e.text.aspect, slant = e.text.slant;
    TextSetMirrorSigns(j, size, aspect, slant);
    e.text.size = size;
    e.text.aspect = aspect;
    e.text.slant = slant;
  }
  if (j.halign == 3 || j.halign == 5) {
    const point p2{l.start.x + l.offset.x, l.start.y + l.offset.y, l.start.z};
    e.text.p2 = p2;
  }
  if (j.backwards || j.halign == 3 || j.halign == 5) {
    double width = 0;
    TextNormalize(e, width);
  }
  if (SavevarTextScale() && SavevarTextLockSize() && !NoLockSize() && !NoTextScale()) {
    e.text.size = cvpaperdis(false, true, e.text.size);
    e.scaledep = 1;
  }
  e.text.underline = SavevarTextUnderline();
  e.text.overline = SavevarTextOverline();
  // Drawn inside its step: a draw recorded after the stop would make a step
  // of its own that Redo runs through into the next line's text.
  AsOneStep([&] {
    if (!ent_add2lyr(e, props, SavevarCurrentLayer())) return;
    AttachTextKnockOutEnl(e);
    ssAdd(kTextStoredSet, e);
    ent_draw_dl(e, 1, false);
  });
}

// One attribute definition at the line start, set up as a text; its tag,
// prompt and default value become its stored texts and its link is kept.
// False, with nothing left behind, when any of it cannot be stored.
bool StoreDefinition(TextCommandState& r, const std::string& tag, const std::string& prompt,
                     const std::string& value, const TDBLinkInfo& link, int32_t flags) {
  const TextLineRec& l = r.line;
  EntRecord e;
  ent_init(e, kEntAtrText);
  e.atext.p1 = l.start;
  e.atext.p2 = l.start;
  calctext(e, kTextKindPlain);
  ent_set_knockout(e, SavevarTextKnockOut() ? (SavevarTextKnockBorder() ? 2 : 1) : 0);
  EntProps props = StateRec.props;
  props.weight = std::clamp<int32_t>(TextWeight(), 0, 255);
  const TextJustifyRec j = CurrentJustify();
  e.atext.halign = j.halign;
  e.atext.valign = j.valign;
  {
    double size = e.atext.size, aspect = e.atext.aspect, slant = e.atext.slant;
    TextSetMirrorSigns(j, size, aspect, slant);
    e.atext.size = size;
    e.atext.aspect = aspect;
    e.atext.slant = slant;
  }
  if (SavevarTextScale() && SavevarTextLockSize() && !NoLockSize() && !NoTextScale()) {
    e.atext.size = cvpaperdis(false, true, e.atext.size);
    e.scaledep = 1;
  }
  e.atext.atflags = flags;
  bool stored = false;
  AsOneStep([&] {
    if (!ent_add2lyr(e, props, SavevarCurrentLayer())) return;
    AttachTextKnockOutEnl(e);
    TKVAddrSpace* space = ActiveAddrSpace();
    lgl_addr t = NilAddr(), p = NilAddr(), v = NilAddr();
    if (!WriteStoredStr(space, t, tag) || !WriteStoredStr(space, p, prompt) || !WriteStoredStr(space, v, value)) {
      ent_del(e);
      return;
    }
    e.atext.atown = t;
    e.atext.atblob2 = p;
    e.atext.atshared = v;
    if (!ent_update(e) || !link.SaveToEnt(e)) {
      ent_del(e);
      return;
    }
    ssAdd(kTextStoredSet, e);
    ent_draw_dl(e, 1, false);
    stored = true;
  });
  return stored;
}

// The drawing's line-spacing factor. New drawings, and drawings saved before
// the setting was kept, hold 0, which would stack every line on the one
// before: those feed by one and a half text heights.
constexpr double kDefaultLineSpacing = 1.5;
double LineSpacing() {
  const double f = SavevarTextLineSpacing();
  return std::isfinite(f) && f != 0.0 ? f : kDefaultLineSpacing;
}

void LineFeed(TextLineRec& l) {
  if (Read_Ini_Bool("Single Line Text", "Line Feed Distance Equals Text Height", true)) {
    const double d = TextSize() * LineSpacing();
    const double a = TextAngle() - kPi / 2;
    l.pos = point{l.pos.x + d * std::cos(a), l.pos.y + d * std::sin(a), l.pos.z};
    return;
  }
  if (GetFontKind(l.font) == kFontKindTrueType) {
    std::string family;
    GetFontName(l.font, family);
    TTFTransform t;
    if (TTFPrepareFont(family, TextWeight(), t, TextAngle(), TextSlant(), TextAspect(), TextSize()))
      TTFLineFeed(l.pos, t, LineSpacing(), TextAngle());
    return;
  }
  Preview p;
  MakePreview(p);
  GlyphFrame frame;
  BuildGlyphFrame(l.font, frame, TextAspect(), TextSlant(), TextSize(), TextAngle());
  frame.line_factor = LineSpacing();
  const GlyphOutput out{&pipe_line_cb, p.pen, p.ident, 1, nullptr};
  DrawShxChar(p.ctx, 10, l.pos, frame, out, l.font, false);
}

void StartLine(TextCommandState& r, point at, bool restore) {
  const uint8_t keep = restore ? 1 : 0;
  const double size = r.line.savedSize, angle = r.line.savedAngle, aspect = r.line.savedAspect;
  const point offset = r.line.offset;
  std::memset(&r.line, 0, sizeof r.line);
  r.line.restore = keep;
  r.line.savedSize = size;
  r.line.savedAngle = angle;
  r.line.savedAspect = aspect;
  r.line.offset = offset;
  r.line.pos = r.line.start = at;
  r.line.pens[0] = at;
  r.line.font = GetFontIndex(SavevarFontName(), TextFontKind());
  r.sub = r.attrMode ? kAttrDialog : SavevarTextTypeIn() ? kTyping : kLineInput;
}

// The stored lines are done with: the set is emptied and the settings an
// aligned or fitted text changed are put back.
void Finish(TextCommandState& r, bool restore) {
  ssClear(kTextStoredSet);
  if (restore && r.line.restore) {
    Savevar.Set<double>(ts::kTextSize, r.line.savedSize);
    Savevar.Set<double>(ts::kTextAngle, r.line.savedAngle);
    Savevar.Set<double>(ts::kTextAspect, r.line.savedAspect);
    r.line.restore = 0;
  }
}

void NextLine(TextCommandState& r) {
  r.line.pos = r.line.start;
  StoreLine(r);
  LineFeed(r.line);
  const point at = r.line.pos;
  const uint8_t restore = r.line.restore;
  StartLine(r, at, restore != 0);
  Finish(r, false);
}

// Attribute mode: the definition dialog opens for a new definition and
// again a line further down while "add more" stays ticked and each one was
// stored; then the command asks for the next start point.
void AttributeDefinitions(TextCommandState& r) {
  TFNewAttDef form(QApplication::activeWindow());
  TDBLinkInfo link;
  for (int32_t n = 0; n < 10000; ++n) {
    std::string tag, prompt, value;
    int32_t flags = 0;
    if (!RunAttDefDialog(form, false, tag, prompt, value, link, flags)) break;
    if (!StoreDefinition(r, tag, prompt, value, link, flags)) break;
    LineFeed(r.line);
    r.line.start = r.line.pos;
    r.line.pens[0] = r.line.pos;
    if (!form.ChkAddMore->isChecked()) break;
  }
  Finish(r, true);
  lyr_endgroup(SavevarCurrentLayer());
  r.sub = kMain;
}

// ---- the states ------------------------------------------------------------------------------

void MainLabels(const TextCommandState& r) {
  Lblsinit();
  static constexpr int32_t kSettingLabels[6] = {88, 89, 90, 1370, 1369, 1371};
  for (int32_t f = 1; f <= 6; ++f) Lblseti(f, kSettingLabels[f - 1]);
  Lblseti(7, kLabelTextStyle);
  lblsetti(8, kLabelKnockOut, SavevarTextKnockOut());
  lblsetti(9, 691, SavevarTextTypeIn());
  if (!NoTextScale()) lblsetti(10, 495, SavevarTextScale());
  lblsetti(11, 1014, TextAllCaps());
  Lblseti(12, kLabelArrow);
  if (SavevarTextScale() && r.scaleKeysFree) Lblseti(13, kLabelPlotScale);
  Lblseti(14, kLabelAlign);
  Lblseti(15, 1183);
  if (SavevarTextScale() && !NoLockSize() && !NoTextScale()) lblsetti(16, 1467, SavevarTextLockSize());
  if (!r.attrMode) {
    Lblseti(17, 1342);
    Lblseti(18, 1343);
  }
  lblsetti(19, 1155, r.attrMode != 0);
  lblson1();
}

int32_t AskMain(TextCommandState& r) {
  MainLabels(r);
  const uint8_t h = SavevarTextHAlign();
  int32_t next = kResultWait;
  if (h == 5 || h == 3) {
    wrtmsgi(kMsgAlignedStart, true);
    wrtlvli(r.attrMode ? (h == 5 ? 1204 : 1205) : (h == 5 ? 337 : 1194));
    r.nextSub = kAlignedSecond;
  } else {
    wrtlvli(r.attrMode ? kLevelAttr : kLevelText);
    wrtmsgi(kMsgStartPrompt, true);
    r.nextSub = kStartLine;
    drag_text_mode = 1;
  }
  MState().call_flag = 0;
  callGetpoint(0, &r.pick, 0, &next);
  return next;
}

template <typename State>
int32_t AskSetting(State& r) {
  const SettingKey* k = SettingOf(r.sub);
  if (k->level != 0) wrtlvli(k->level);
  int32_t next = kResultWait;
  switch (r.sub) {
    case kSize:
      r.real = TextSize();
      callGetDis(k->prompt, &r.real, 0, &r.dis, &next);
      break;
    case kAngle:
      r.real = TextAngle();
      callGetang(k->prompt, &r.real, 0, &r.dis, &next);
      break;
    case kSlant:
      r.real = TextSlant();
      callGetang(k->prompt, &r.real, 1, &r.dis, &next);
      break;
    case kWeight:
      r.integer = TextWeight();
      callGetint(k->prompt, &r.integer, 4, 1, &r.intReq, &next);
      break;
    default:
      r.real = r.sub == kAspect ? TextAspect() : LineSpacing();
      callGetReal(k->prompt, 12, &r.real, 1, &r.realReq, &next);
      break;
  }
  return next;
}

template <typename State>
void TakeSetting(State& r) {
  const double v = r.real;
  switch (r.sub) {
    case kSize:
      if (std::isfinite(v) && v > 0) Savevar.Set<double>(ts::kTextSize, v);
      break;
    case kAngle:
      if (std::isfinite(v)) Savevar.Set<double>(ts::kTextAngle, v);
      break;
    case kSlant:
      if (std::isfinite(v)) Savevar.Set<double>(ts::kTextSlant, v);
      break;
    case kWeight:
      if (r.integer > 0) Savevar.Set<int32_t>(ts::kTextWeight, r.integer);
      break;
    case kAspect:
      if (std::isfinite(v) && std::fabs(v) >= std::sqrt(1e-5)) Savevar.Set<double>(ts::kTextAspect, v);
      break;
    default:
      if (std::isfinite(v)) SetSavevarTextLineSpacing(v);
      break;
  }
}

int32_t AskLine(TextCommandState& r) {
  Lblsinit();
  lblson1();
  wrtlvli(kLevelText);
  wrtmsgi(kMsgLinePrompt, true);
  int32_t next = kResultWait;
  if (r.sub == kTyping) {
    DrawCursor(r);
    r.cursorShown = 1;
    callGetchar(&r.key, &next);
  } else {
    r.line.text[0] = 0;
    callDGetstr255(r.line.text, 255, &r.field, &next);
  }
  return next;
}

int32_t AskJustify(TextCommandState& r) {
  wrtlvli(kLevelJustify);
  wrtmsgi(kMsgJustifyPrompt, true);
  Lblsinit();
  const uint8_t h = SavevarTextHAlign(), v = SavevarTextVAlign();
  lblsetti(1, 1184, h == 0);
  lblsetti(2, 1185, h == 1);
  lblsetti(3, 1186, h == 2);
  lblsetti(5, 1187, v == 3);
  lblsetti(6, 1188, v == 2);
  lblsetti(7, 1189, v == 0 || v == 1);
  lblsetti(9, 1190, h == 3);
  lblsetti(10, 1191, h == 5);
  lblsetti(12, 1192, SavevarTextBackwards() != 0);
  lblsetti(13, 1193, SavevarTextUpsideDown() != 0);
  lblson1();
  int32_t next = kResultWait;
  callGetpoint(0, &r.pick, 0, &next);
  return next;
}

int32_t AskAligned(TextCommandState& r) {
  wrtlvli(337);
  wrtmsgi(r.sub == kAlignedSecond ? kMsgAlignedSecond : kMsgFittedThird, true);
  Cursor().ref_point = r.line.start;
  Cursor().rubber_line = 1;
  int32_t next = kResultWait;
  callGetpoint(0, &r.pick, 0, &next);
  return next;
}

int32_t Ask(TextCommandState& r) {
  switch (r.sub) {
    case kEnd:
      return kResultDone;
    case kMain:
      return AskMain(r);
    case kAttrDialog:
      AttributeDefinitions(r);
      return AskMain(r);
    case kLineInput:
    case kTyping:
      return AskLine(r);
    case kJustify:
      return AskJustify(r);
    case kParaPlain:
    case kParaRich:
      wrtlvli(r.sub == kParaPlain ? 1342 : 1343);
      return r.sub == kParaPlain ? 4000 : 4001;
    case kTextArrowCommand:
      return kMenuTextArrow;
    case kTextAlignCommand:
      return kMenuTextAlign;
    case kTextPlotScale: {
      wrtmsgi(kMsgPlotScalePrompt, true);
      r.plotScaleChanged = 0;
      int32_t next = kResultWait;
      menuSub331(&r.plotScaleChanged, &r.plotScaleReq, &next);
      return next;
    }
    case kTextKnockOut: {
      TxtScaleLabels(true, true, SavevarTextKnockOut(), SavevarTextKnockBorder());
      wrtlvli(kLevelKnockOut);
      wrtmsgi(kMsgKnockOutPrompt, true);
      int32_t next = kResultWait;
      callGetpoint(0, &r.pick, 0, &next);
      return next;
    }
    case kTextKnockOutCommand: {
      int32_t next = kResultWait;
      callMenuCmd(r.key, r.subRec, &next);
      return next;
    }
    case kAlignedSecond:
    case kFittedThird:
      return AskAligned(r);
    case kEscape:
    case kTypingEscape: {
      int32_t next = kResultWait;
      callGlobalesc(r.key, &r.escape, &next);
      return next;
    }
    default:
      return SettingOf(r.sub) ? AskSetting(r) : kResultDone;
  }
}

void ToggleSetting(bool on, void (*set)(bool), int32_t msgOn, int32_t msgOff) {
  set(!on);
  wrterri(!on ? msgOn : msgOff, false);
}

void MainKey(TextCommandState& r, int32_t key) {
  const int32_t f = FnKeyConv(key);
  switch (f) {
    case 1: r.sub = kSize; return;
    case 2: r.sub = kAngle; return;
    case 3: r.sub = kWeight; return;
    case 4: r.sub = kSlant; return;
    case 5: r.sub = kAspect; return;
    case 6: r.sub = kLineSpacing; return;
    case 7:
      RunTextStyleDialog(kFontDlgText);
      ShowTextSettings(true);
      return;
    case 8: r.sub = kTextKnockOut; return;
    case 9:
      ToggleSetting(SavevarTextTypeIn(), &SetSavevarTextTypeIn, kMsgTypeInOn, kMsgTypeInOff);
      return;
    case 10:
      if (!NoTextScale()) ToggleSetting(SavevarTextScale(), &SetSavevarTextScale, kMsgScaleOn, kMsgScaleOff);
      return;
    case 11:
      SetTextAllCaps(!TextAllCaps());
      wrterri(TextAllCaps() ? kMsgCapsOn : kMsgCapsOff, false);
      return;
    case 12: r.sub = kTextArrowCommand; return;
    case 13:
      if (SavevarTextScale() && r.scaleKeysFree) {
        r.sub = kTextPlotScale;
        return;
      }
      break;
    case 14: r.sub = kTextAlignCommand; return;
    case 15: r.sub = kJustify; return;
    case 16:
      if (SavevarTextScale() && !NoLockSize() && !NoTextScale())
        ToggleSetting(SavevarTextLockSize(), &SetSavevarTextLockSize, kMsgLockOn, kMsgLockOff);
      return;
    case 17:
    case 18:
      // The paragraph text commands, after which this menu resumes.
      if (!r.attrMode) r.sub = f == 17 ? kParaPlain : kParaRich;
      return;
    case 19:
      r.attrMode ^= 1;
      wrterri(r.attrMode ? kMsgAttrOn : kMsgAttrOff, false);
      return;
    case kExitKey: r.sub = kEnd; return;
    default: break;
  }
  if (SavevarTextScale() && !r.scaleKeysFree && TextPlotScaleKey(key)) return;
  // Keys without a meaning here go to the global keys.
  r.key = key;
  r.sub = kEscape;
}

void JustifyKey(TextCommandState& r, int32_t key) {
  switch (FnKeyConv(key)) {
    case 1: SetSavevarTextHAlign(0); break;
    case 2: SetSavevarTextHAlign(1); break;
    case 3: SetSavevarTextHAlign(2); break;
    case 5: SetSavevarTextVAlign(3); break;
    case 6: SetSavevarTextVAlign(2); break;
    case 7: SetSavevarTextVAlign(1); break;
    case 9: SetSavevarTextHAlign(3); SetSavevarTextVAlign(1); break;
    case 10: SetSavevarTextHAlign(5); SetSavevarTextVAlign(1); break;
    case 12: SetSavevarTextBackwards(SavevarTextBackwards() ? 0 : 1); break;
    case 13: SetSavevarTextUpsideDown(SavevarTextUpsideDown() ? 0 : 1); break;
    case kExitKey: r.sub = kMain; break;
    default: break;
  }
}

void StartPoint(TextCommandState& r, const point& p) {
  if (!lyr_writablecur()) {
    wrterri(kMsgLocked, true);
    return;
  }
  ssClear(kTextStoredSet);
  lyr_endgroup(SavevarCurrentLayer());
  if (r.nextSub == kAlignedSecond) {
    std::memset(&r.line, 0, sizeof r.line);
    r.line.start = r.line.pos = p;
    r.sub = kAlignedSecond;
    return;
  }
  StartLine(r, p, false);
}

void AlignedPoint(TextCommandState& r, const point& p) {
  TextLineRec& l = r.line;
  if (std::fabs(p.x - l.start.x) <= 1e-12 && std::fabs(p.y - l.start.y) <= 1e-12) return;
  const double angle = std::atan2(p.y - l.start.y, p.x - l.start.x);
  if (r.sub == kAlignedSecond) {
    l.offset = point{p.x - l.start.x, p.y - l.start.y, 0};
    l.savedSize = TextSize();
    l.savedAngle = TextAngle();
    l.savedAspect = TextAspect();
    if (SavevarTextHAlign() == 5) {
      r.sub = kFittedThird;
      return;
    }
    Savevar.Set<double>(ts::kTextAngle, angle);
    StartLine(r, l.start, true);
    return;
  }
  // The third point's distance from the base line is the height.
  const double dx = l.offset.x, dy = l.offset.y;
  const double len = std::hypot(dx, dy);
  const double h = len > 0 ? std::fabs((p.x - l.start.x) * dy - (p.y - l.start.y) * dx) / len : 0.0;
  if (!(h > 1e-12)) {
    wrterri(kMsgFlatFit, true);
    return;
  }
  Savevar.Set<double>(ts::kTextSize, h);
  Savevar.Set<double>(ts::kTextAngle, std::atan2(dy, dx));
  StartLine(r, l.start, true);
}

void TypedKey(TextCommandState& r) {
  if (r.cursorShown) {
    DrawCursor(r);
    r.cursorShown = 0;
  }
  const int32_t key = r.key;
  if (key == kKeyExitCode) {
    StoreLine(r);
    ShowTextSettings(true);
    Finish(r, true);
    lyr_endgroup(SavevarCurrentLayer());
    r.sub = kMain;
    return;
  }
  if (key == kKeyBackspace) {
    if (r.line.text[0] == 0)
      wrterri(kMsgEmptyLine, true);
    else
      DeleteChar(r.line);
    return;
  }
  if (key == kKeyEnter) {
    NextLine(r);
    return;
  }
  if (key < 32 || key > 255) {
    if (IsDisplayKey(key)) r.sub = kTypingEscape;
    return;
  }
  uint8_t c = static_cast<uint8_t>(key);
  if (TextAllCaps() && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  AppendChar(r.line, c);
}

void Continue(TextCommandState& r) {
  switch (r.sub) {
    case kMain: {
      const PointRequest req = r.pick;
      if (req.kind == 0) {
        const point p{req.point[0], req.point[1], req.point[2]};
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) StartPoint(r, p);
      } else {
        MainKey(r, req.key);
      }
      return;
    }
    case kLineInput: {
      const FieldRequest f = r.field;
      if (f.answerKind == 0 || (f.answerKind == 2 && f.key == kKeyEnter)) {
        if (TextAllCaps())
          for (int i = 1; i <= r.line.text[0]; ++i)
            if (r.line.text[i] >= 'a' && r.line.text[i] <= 'z') r.line.text[i] = static_cast<uint8_t>(r.line.text[i] - 32);
        NextLine(r);
      } else if (FnKeyConv(f.key) == kExitKey) {
        lyr_endgroup(SavevarCurrentLayer());
        Finish(r, true);
        r.sub = kMain;
      }
      return;
    }
    case kTyping:
      TypedKey(r);
      return;
    case kTypingEscape:
      r.sub = kTyping;
      return;
    case kEscape:
    case kParaPlain:
    case kParaRich:
    case kTextArrowCommand:
    case kTextAlignCommand:
      r.sub = kMain;
      return;
    case kTextPlotScale: {
      std::string name = ScaleEntryName(SavevarPlotScaleIndex());
      while (!name.empty() && name.back() == ' ') name.pop_back();
      wrterr(msg_get(kMsgPlotScaleNow) + name, true);
      r.sub = kMain;
      return;
    }
    case kTextKnockOut: {
      const PointRequest req = r.pick;
      if (req.kind != 2) return;
      bool on = SavevarTextKnockOut(), border = SavevarTextKnockBorder();
      const int32_t chosen =
          TxtScaleKey(FnKeyConv(req.key), kMsgKnockOutOn, kMsgKnockOutOff, border, on, true, false, true);
      SetSavevarTextKnockOut(on);
      SetSavevarTextKnockBorder(border);
      if (chosen == 1) {
        r.sub = kMain;
      } else if (chosen > 1) {
        r.key = chosen;
        r.sub = kTextKnockOutCommand;
      }
      return;
    }
    case kTextKnockOutCommand:
      r.sub = kTextKnockOut;
      return;
    case kJustify: {
      const PointRequest req = r.pick;
      if (req.kind != 0) JustifyKey(r, req.key);
      return;
    }
    case kAlignedSecond:
    case kFittedThird: {
      const PointRequest req = r.pick;
      Cursor().rubber_line = 0;
      if (req.kind == 0) {
        AlignedPoint(r, point{req.point[0], req.point[1], req.point[2]});
      } else if (FnKeyConv(req.key) == kExitKey) {
        Finish(r, true);
        r.sub = kMain;
      }
      return;
    }
    default:
      if (SettingOf(r.sub)) {
        TakeSetting(r);
        ShowTextSettings(true);
        r.sub = kMain;
      }
      return;
  }
}

void End(TextCommandState& r) {
  Finish(r, true);
  MState().call_flag = r.savedCallFlag;
  SetSavevarTextShown(r.savedShowText != 0);
}

// ---- menu 253: the text settings on the way of another command ---------------------------

constexpr int32_t kSettingsMenu = 1;

int32_t AskSettingsMenu(TextSettingsState& r) {
  Lblsinit();
  static constexpr int32_t kLabels[7] = {88, 89, 90, 283, 284, 576, kLabelTextStyle};
  for (int32_t f = 1; f <= 7; ++f) Lblseti(f, kLabels[f - 1]);
  lblson1();
  wrtlvl(ShortStr(r.level), r.levelLabel);
  wrtmsg(ShortStr(r.prompt), true);
  drag_text_mode = r.arg && r.arg->mode != 0 ? 2 : 1;
  int32_t next = kResultWait;
  callGetpoint(0, &r.pick, 0, &next);
  return next;
}

// F7 of menu 253: the style dialog on the text font. A caller of mode 2
// has it edit the third font, which stands in the text font meanwhile.
void SettingsStyleDialog(uint8_t callerMode) {
  if (callerMode != 2) {
    RunTextStyleDialog(callerMode == 1 ? kFontDlgDimension : kFontDlgText);
    return;
  }
  const std::string font = SavevarFontName();
  const uint8_t kind = Savevar.Get<uint8_t>(ts::kTextFontKind);
  SetSavevarFontName(SavevarFontName3());
  Savevar.Set<uint8_t>(ts::kTextFontKind, Savevar.Get<uint8_t>(ts::kThirdFontKind));
  TextAttrRec rec;
  InitTextAttr(rec, 1, 1, true);
  TTFFillRec fill = TextFontProps;
  if (FontDlg().Execute(kFontDlgText, rec, fill)) {
    SetSavevarFontName3(SavevarFontName());
    Savevar.Set<uint8_t>(ts::kThirdFontKind, Savevar.Get<uint8_t>(ts::kTextFontKind));
  }
  SetSavevarFontName(font);
  Savevar.Set<uint8_t>(ts::kTextFontKind, kind);
}

// True when the menu is done (the result is in the argument record).
bool SettingsMenuAnswer(TextSettingsState& r) {
  if (r.sub != kSettingsMenu) {
    TakeSetting(r);
    ShowTextSettings(true);
    r.sub = kSettingsMenu;
    return false;
  }
  const PointRequest req = r.pick;
  TextSettingsArg* arg = r.arg;
  if (req.kind == 0) {
    if (arg) {
      arg->resultKind = 0;
      arg->pt = point{req.point[0], req.point[1], req.point[2]};
    }
    return true;
  }
  const int32_t f = FnKeyConv(req.key);
  static constexpr int32_t kSubs[6] = {kSize, kAngle, kWeight, kSlant, kAspect, kLineSpacing};
  if (f >= 1 && f <= 6) {
    r.sub = kSubs[f - 1];
    return false;
  }
  if (f == 7) {
    SettingsStyleDialog(arg ? arg->mode : 0);
    ShowTextSettings(true);
    return false;
  }
  if (f == 8) return false;
  if (arg) {
    arg->resultKind = 2;
    arg->key = req.key;
    arg->pt = point{req.point[0], req.point[1], req.point[2]};
  }
  return true;
}

}  // namespace

void ShowTextSettings(bool withAngle) {
  std::string s = msg_get(kMsgSettings) + cvdisst(TextSize());
  if (withAngle) s += msg_get(kMsgAngle) + cvangstx(false, true, TextAngle());
  s += msg_get(kMsgWeight) + std::to_string(TextWeight());
  s += msg_get(kMsgSlant) + cvangstx(true, true, TextSlant());
  // The aspect is a ratio: as a length it read "0.0.1/32" for 1.
  std::string aspect;
  strcat_real(aspect, 81, TextAspect());
  s += msg_get(kMsgAspect) + aspect;
  s += msg_get(kMsgFont) + SavevarFontName() + (TextFontKind() == kFontKindTrueType ? ".ttf" : ".shx");
  wrterr(s, true);
}

void RunTextStyleDialog(uint8_t mode) {
  TextAttrRec rec;
  InitTextAttr(rec, 1, 1, true);
  TTFFillRec fill = TextFontProps;
  FontDlg().Execute(mode, rec, fill);
}

bool TextPlotScaleKey(int32_t key) {
  if (key == kKeyPageUp) {
    if (SavevarPlotScaleIndex() < SavevarScaleCount()) SetSavevarPlotScaleIndex(SavevarPlotScaleIndex() + 1);
  } else if (key == kKeyPageDown) {
    if (SavevarPlotScaleIndex() >= 2) SetSavevarPlotScaleIndex(SavevarPlotScaleIndex() - 1);
  } else {
    return false;
  }
  ShowTextScale(SavevarPlotScaleIndex());
  return true;
}

void ShowTextScale(int32_t index) {
  std::string name = ScaleEntryName(index);
  if (name.size() > 12) name.resize(12);
  wrterr(msg_get(kMsgScaleText) + cvdisst(TextSize()) + msg_get(kMsgScaleName) + name, true);
}

int32_t TextCommand(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(TextCommandState);
    return kResultDone;
  }
  auto& r = *static_cast<TextCommandState*>(*record);
  // Only the start point's request shows the text cursor at the mouse.
  drag_text_mode = 0;
  switch (action) {
    case kActionEnter: {
      const auto* arg = static_cast<const uint8_t*>(args ? *args : nullptr);
      r.attrMode = arg ? (*arg != 0 ? 1 : 0) : 0;
      r.savedShowText = SavevarTextShown() ? 1 : 0;
      SetSavevarTextShown(true);
      r.savedCallFlag = MState().call_flag;
      ShowTextSettings(true);
      std::string free = Read_Ini_String("General", "TxtScale");
      for (char& c : free) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      r.scaleKeysFree = free == "FALSE" ? 1 : 0;
      ssClear(kTextStoredSet);
      r.sub = kMain;
      break;
    }
    case kActionCancel:
      if (r.sub == kTyping && r.cursorShown) DrawCursor(r);
      r.cursorShown = 0;
      r.sub = kEnd;
      End(r);
      return kResultDone;
    default:
      Continue(r);
      break;
  }
  // Sub-states without a request of their own run until one asks.
  if (r.sub == kEnd) {
    End(r);
    return kResultDone;
  }
  return Ask(r);
}

int32_t TextSettingsMenu(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = sizeof(TextSettingsState);
    return kResultDone;
  }
  auto& r = *static_cast<TextSettingsState*>(*record);
  drag_text_mode = 0;
  switch (action) {
    case kActionEnter:
      r.arg = static_cast<TextSettingsArg*>(args ? *args : nullptr);
      {
        std::string level;
        lbl_level_get(level);
        SetShortStr(r.level, level);
        r.levelLabel = lbl_level_num();
        // The message panel shows its text after two blanks.
        std::string prompt = platform::CurrentMessageSink().panelText(platform::Panel::Message);
        if (prompt.rfind("  ", 0) == 0) prompt.erase(0, 2);
        SetShortStr(r.prompt, prompt);
      }
      ShowTextSettings(true);
      r.sub = kSettingsMenu;
      break;
    case kActionCancel:
      return kResultDone;
    default:
      if (SettingsMenuAnswer(r)) return kResultDone;
      break;
  }
  return r.sub == kSettingsMenu ? AskSettingsMenu(r) : AskSetting(r);
}

int32_t FontCommand(int32_t /*menu*/, uint8_t action, void** /*record*/, void** args) {
  if (action == kActionSize) {
    MState().local_size = 0;
    return kResultDone;
  }
  if (action != kActionEnter) return kResultDone;
  auto* arg = static_cast<FontCommandArg*>(args ? *args : nullptr);
  if (!arg) return kResultDone;
  std::string name = arg->name.str();
  uint8_t kind = arg->kind;
  if (FontNameDialog(name, kFontNameMax, kind)) {
    arg->name.set(name);
    arg->kind = kind;
  }
  return kResultDone;
}

void RegisterTextStates() {
  RegisterStateProc(kMenuTextCommand, &TextCommand);
  RegisterStateProc(kMenuFontCommand, &FontCommand);
  RegisterStateProc(kMenuTextSettings, &TextSettingsMenu);
  set_drag_routine(kDragTextCursor, &TextCursorDrag);
}

}  // namespace krvn
