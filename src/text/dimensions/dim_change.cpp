#include "core/math_constants.h"
#include "text/dimensions/dim_change.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>

#include "commands/command_state.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/dimension_settings.h"
#include "core/message_lines.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/dimension_scale.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "geometry/vectors.h"
#include "text/dimensions/dim_commands.h"
#include "text/dimensions/dim_entity.h"
#include "text/dimensions/dim_shown_text.h"
#include "text/dimensions/dim_regen.h"
#include "text/dimensions/dim_style_file.h"
#include "text/dimensions/dim_text.h"
#include "fonts/font_cache.h"
#include "text/styles/font_dialog.h"
#include "display/text_attr.h"
#include "core/key_queue.h"
#include "core/short_strings.h"
#include "display/entity_pick.h"

namespace krvn {

namespace {

struct Span {
  size_t offset;
  size_t size;
};

// Every dimension setting the command or a style file it loads may change.
// Only these come back when the command ends: whatever else changed
// meanwhile (the layer, the colour, the view through the global keys)
// stays as the user left it.
constexpr Span kSavevarSpans[] = {
    {kSavevarDimse1, 1},        {kSavevarDimse2, 1},       {kSavevarDmwinfont, 1},   {kSavevarDimtad, 1},
    {kSavevarFixddis, 1},       {kSavevarDinstd, 1},       {kSavevarDimasz, 8},      {kSavevarDimtxtsz, 8},
    {kSavevarDimexo1, 8},       {kSavevarDimexe, 8},       {kSavevarDimdli, 8},      {kSavevarDmslant, 8},
    {kSavevarDmtxtwt, 4},       {kSavevarArratio, 8},      {kSavevarDimtih, 1},      {kSavevarMindimm, 8},
    {kSavevarAutomis, 8},       {kSavevarAutosty, 4},      {kSavevarDimtoh, 1},      {kSavevarPtsonly, 1},
    {kSavevarDmnopts, 1},       {kSavevarDmdirect, 1},     {kSavevarDimlim, 1},      {kSavevarDimtic, 4},
    {kSavevarTxtuseplt, 1},     {kSavevarDmtxtoff, 8},     {kSavevarDmticwt, 4},     {kSavevarDmaspct, 8},
    {kSavevarDimtxtclr, 4},     {kSavevarDimticclr, 4},    {kSavevarDimtol, 1},      {kSavevarDimtp, 8},
    {kSavevarDimtm, 8},         {kSavevarDimexo2, 8},      {kSavevarDimmovr, 8},     {kSavevarFilledarrow, 8},
    {kSavevarFontName2, 81},    {kSavevarDimPrefixText, 81}, {kSavevarDimSuffixText, 81},
};
constexpr Span kSvSpans[] = {{kSvRoundOffIncrement, 8}, {kSvRoundOff, 1}, {kSvRoundOffMode, 4}};

template <size_t N, typename Rec>
void Copy(const Span (&spans)[N], Rec& rec, uint8_t* buf, size_t room, bool save) {
  size_t at = 0;
  for (const Span& s : spans) {
    if (at + s.size > room) return;
    if (save) std::memcpy(buf + at, rec.bytes + s.offset, s.size);
    else std::memcpy(rec.bytes + s.offset, buf + at, s.size);
    at += s.size;
  }
}

constexpr int32_t kLevel = 443;
constexpr int32_t kPromptSelect = 1025;
constexpr int32_t kPromptKeys = 700;

enum : int32_t {
  kDone = 0,
  kMain = 1,
  kText = 2,
  kTextSize = 3,
  kTextWeight = 4,
  kSlant = 5,
  kAspect = 6,
  kTextGap = 7,
  kLines = 8,
  kExtOffset = 9,
  kOvershoot = 10,
  kBaseline = 11,
  kOverrun = 12,
  kArrows = 13,
  kArrowSize = 14,  // 14, 15, 16 by dimtic
  kArrowRatio = 17,
  kTickWeight = 18,
  kPlusTol = 23,
  kMinusTol = 24,
  kTextColour = 25,
  kArrowColour = 26,
  kUnits = 28,
  kPlaces = 29,
  kLock = 32,
  kMovePick = 20,
  kMoveDrag = 21,
  kMoveTurn = 22,
  kMoveEscape = 27,
  kMoveLeader = 30,
  kMoveReset = 31,
  kMoveShow = 51,
};


// The unit override of each of K0..K11.
constexpr int32_t kUnitOverride[12] = {0, 100, 101, 102, 104, 105, 108, 103, 106, 107, 109, 110};

bool Key(const PointRequest& p, int32_t n) { return p.kind == 2 && FnKeyConv(p.key) == n; }
bool Any(const uint8_t* flags, int n) { return std::any_of(flags, flags + n, [](uint8_t f) { return f != 0; }); }
bool Decimal(const uint8_t* k) { return k[3] || k[5] || k[7] || k[8] || k[9]; }

// A one-of-two choice: the first press marks the setting with the key's
// value, the same value again unmarks it, the other value changes it.
template <typename Get, typename Set, typename V>
void Choice(uint8_t& flag, Get get, Set set, V v, int32_t msg) {
  if (!flag) {
    flag = 1;
    set(v);
    wrterri(msg, true);
  } else if (get() == v) {
    flag = 0;
  } else {
    set(v);
    wrterri(msg, true);
  }
}

double ToPaper(const EntRecord& e, double v) { return (e.dispflags & 1) ? cvpaperdis(false, true, v) : v; }

void Lock(const DimChangeChoices& c, EntRecord& e) {
  if (c.lock && (e.dispflags & 1) == 0) {
    ent_scaledep(e, true, false);
    e.dispflags = static_cast<uint8_t>(e.dispflags | 1);
  } else if (!c.lock && (e.dispflags & 1) != 0) {
    ent_scaledep(e, false, false);
    e.dispflags = static_cast<uint8_t>(e.dispflags & ~1);
  }
}

// ---- labels ----

void MainLabels(const DimChangeChoices& c) {
  Lblsinit();
  lblsetti(8, 369, c.textGroup);
  lblsetti(9, 370, c.lineGroup);
  lblsetti(10, 371, c.arrowGroup);
  lblsetti(11, 1288, c.unitGroup);
  Lblseti(12, 650);
  lblsetti(14, 1494, c.lockGroup);
  Lblseti(15, 1297);
  Lblseti(20, kLabelExit);
  lblson1();
}

void TextLabels(const DimChangeChoices& c) {
  Lblsinit();
  lblsetti(1, 306, c.text[kChgTextSize]);
  lblsetti(2, 90, c.text[kChgTextWeight]);
  lblsetti(3, 283, c.text[kChgSlant]);
  lblsetti(4, 284, c.text[kChgAspect]);
  lblsetti(6, 299, c.text[kChgInsideHoriz] && SavevarDimtih());
  lblsetti(7, 367, c.text[kChgInsideHoriz] && !SavevarDimtih());
  lblsetti(9, 300, c.text[kChgOutsideHoriz] && SavevarDimtoh());
  lblsetti(10, 368, c.text[kChgOutsideHoriz] && !SavevarDimtoh());
  lblsetti(12, 301, c.text[kChgAbove] && SavevarDimtad());
  lblsetti(13, 366, c.text[kChgAbove] && !SavevarDimtad());
  lblsetti(15, 308, c.text[kChgTextGap]);
  Lblseti(17, 609);
  lblsetti(18, 97, c.text[kChgTextColour]);
  lblson1();
}

void LineLabels(const DimChangeChoices& c) {
  Lblsinit();
  lblsetti(1, 364, c.line[kChgExt1Off] && SavevarDimse1());
  lblsetti(2, 239, c.line[kChgExt1Off] && !SavevarDimse1());
  lblsetti(4, 365, c.line[kChgExt2Off] && SavevarDimse2());
  lblsetti(5, 245, c.line[kChgExt2Off] && !SavevarDimse2());
  lblsetti(7, 308, c.line[kChgExtOffset]);
  lblsetti(8, 309, c.line[kChgOvershoot]);
  if (SavevarFixddis()) lblsetti(9, 310, c.line[kChgBaseline]);
  lblsetti(10, 431, c.line[kChgOverrun]);
  lblsetti(12, 303, c.line[kChgLimits]);
  lblsetti(13, 302, c.line[kChgTolerance]);
  if (c.line[kChgLimits]) {
    Lblseti(14, 673);
    Lblseti(15, 674);
  } else if (c.line[kChgTolerance]) {
    Lblseti(14, 311);
    Lblseti(15, 312);
  }
  lblson1();
}

bool ArrowF(const DimChangeChoices& c) { return c.arrow[kChgArrowKind] && (SavevarDimtic() == 0 || SavevarDimtic() == 2); }

void ArrowLabels(const DimChangeChoices& c) {
  Lblsinit();
  const int32_t tic = SavevarDimtic();
  lblsetti(1, 331, c.arrow[kChgArrowKind] && tic == 0);
  lblsetti(2, 330, c.arrow[kChgArrowKind] && tic == 1);
  lblsetti(3, 372, c.arrow[kChgArrowKind] && tic == 2);
  lblsetti(5, 87, c.arrow[kChgArrowSize]);
  if (tic == 0) lblsetti(6, 272, c.arrow[kChgArrowRatio]);
  else if (tic == 1) lblsetti(6, 90, c.arrow[kChgArrowRatio]);
  if (ArrowF(c)) {
    lblsetti(7, 1126, c.arrow[kChgFilled] && SavevarFilledarrow());
    lblsetti(8, 1127, c.arrow[kChgFilled] && !SavevarFilledarrow());
  }
  lblsetti(9, 97, c.arrow[kChgArrowColour]);
  lblson1();
}

void UnitLabels(const DimChangeChoices& c) {
  constexpr int32_t kLabels[12] = {1287, 83, 84, 85, 446, 447, 592, 86, 553, 552, 990, 991};
  Lblsinit();
  for (int32_t n = 0; n < 12; ++n) lblsetti(n + 1, kLabels[n], c.unit[n] != 0);
  const uint8_t* k = c.unit;
  if (!k[0] && !k[10] && !k[11]) lblsetti(13, 554, k[12]);
  if (k[1] || k[4]) {
    lblsetti(15, 993, k[14]);
    for (int32_t n = 0; n < 4; ++n) lblsetti(16 + n, 1264 + n, k[15 + n]);
  } else if (Decimal(k)) {
    lblsetti(14, 657, k[13]);
    if (!k[13]) lblsetti(15, 658, k[14]);
  }
  lblson1();
}

// ---- the group keys ----

// The font dialog on the marked text settings: what it marks is marked
// here and its values go into the settings.
void FontDialog(DimChangeState& r) {
  DimChangeChoices& c = r.c;
  TextAttrRec rec;
  InitTextAttr(rec, 0, 0, false);
  rec.heightFlag = c.text[kChgTextSize];
  rec.weightFlag = c.text[kChgTextWeight];
  rec.slantFlag = c.text[kChgSlant];
  rec.aspectFlag = c.text[kChgAspect];
  rec.fontFlag = c.text[kChgFont];
  rec.fillFlag = c.text[kChgTtfFill];
  rec.height = SavevarDimtxtsz();
  rec.weight = SavevarDmtxtwt();
  rec.slant = SavevarDmslant();
  rec.aspect = SavevarDmaspct();
  rec.fontName.set(SavevarDimfont());
  rec.fontKind = SavevarDmwinfont() ? 1 : 0;
  std::memset(static_cast<void*>(&c.fill), 0, sizeof c.fill);
  if (!FontDlg().Execute(kFontDlgChange, rec, c.fill)) return;
  c.text[kChgTextSize] = rec.heightFlag ? 1 : 0;
  c.text[kChgTextWeight] = rec.weightFlag ? 1 : 0;
  c.text[kChgSlant] = rec.slantFlag ? 1 : 0;
  c.text[kChgAspect] = rec.aspectFlag ? 1 : 0;
  c.text[kChgFont] = rec.fontFlag ? 1 : 0;
  c.text[kChgTtfFill] = rec.fillFlag ? 1 : 0;
  if (rec.heightFlag && std::isfinite(rec.height) && rec.height > 0) SetSavevarDimtxtsz(rec.height);
  if (rec.weightFlag && rec.weight > 0) SetSavevarDmtxtwt(rec.weight);
  if (rec.slantFlag && std::isfinite(rec.slant)) SetSavevarDmslant(rec.slant);
  if (rec.aspectFlag && std::isfinite(rec.aspect) && rec.aspect != 0) SetSavevarDmaspct(rec.aspect);
  if (rec.fontFlag) {
    SetSavevarDimfont(rec.fontName.str());
    SetSavevarDmwinfont(rec.fontKind == 1);
  }
}

void TextKey(DimChangeState& r, const PointRequest& p) {
  DimChangeChoices& c = r.c;
  auto flip = [&](int32_t f, int32_t ask) {
    c.text[f] = c.text[f] ? 0 : 1;
    if (c.text[f]) r.step = ask;
  };
  if (Key(p, 1)) flip(kChgTextSize, kTextSize);
  else if (Key(p, 2)) flip(kChgTextWeight, kTextWeight);
  else if (Key(p, 3)) flip(kChgSlant, kSlant);
  else if (Key(p, 4)) flip(kChgAspect, kAspect);
  else if (Key(p, 6) || Key(p, 7)) Choice(c.text[kChgInsideHoriz], SavevarDimtih, SetSavevarDimtih, Key(p, 6), Key(p, 6) ? 705 : 706);
  else if (Key(p, 9) || Key(p, 10)) Choice(c.text[kChgOutsideHoriz], SavevarDimtoh, SetSavevarDimtoh, Key(p, 9), Key(p, 9) ? 707 : 708);
  else if (Key(p, 12) || Key(p, 13)) Choice(c.text[kChgAbove], SavevarDimtad, SetSavevarDimtad, Key(p, 12), Key(p, 12) ? 709 : 710);
  else if (Key(p, 15)) flip(kChgTextGap, kTextGap);
  else if (Key(p, 17)) FontDialog(r);
  else if (Key(p, 18)) flip(kChgTextColour, kTextColour);
  else if (p.kind == 2 && p.key == kKeyExitCode) {
    c.textGroup = Any(c.text, kTextChanges) ? 1 : 0;
    r.step = kMain;
  }
}

void LineKey(DimChangeState& r, const PointRequest& p) {
  DimChangeChoices& c = r.c;
  auto flip = [&](int32_t f, int32_t ask) {
    c.line[f] = c.line[f] ? 0 : 1;
    if (c.line[f]) r.step = ask;
  };
  if (Key(p, 1) || Key(p, 2)) Choice(c.line[kChgExt1Off], SavevarDimse1, SetSavevarDimse1, Key(p, 1), Key(p, 1) ? 701 : 702);
  else if (Key(p, 4) || Key(p, 5)) Choice(c.line[kChgExt2Off], SavevarDimse2, SetSavevarDimse2, Key(p, 4), Key(p, 4) ? 703 : 704);
  else if (Key(p, 7)) {
    flip(kChgExtOffset, kExtOffset);
    SetSavevarDimexo2(SavevarDimexo1());
  } else if (Key(p, 8)) flip(kChgOvershoot, kOvershoot);
  else if (Key(p, 9) && SavevarFixddis()) flip(kChgBaseline, kBaseline);
  else if (Key(p, 10)) flip(kChgOverrun, kOverrun);
  else if (Key(p, 12)) {
    bool on = c.line[kChgLimits] != 0;
    msgtoggle(on, 1787, 1788);
    c.line[kChgLimits] = on ? 1 : 0;
    c.line[kChgTolerance] = 0;
  } else if (Key(p, 13)) {
    bool on = c.line[kChgTolerance] != 0;
    msgtoggle(on, 1784, 1785);
    c.line[kChgTolerance] = on ? 1 : 0;
    c.line[kChgLimits] = 0;
  } else if ((Key(p, 14) || Key(p, 15)) && (c.line[kChgLimits] || c.line[kChgTolerance])) {
    r.step = Key(p, 14) ? kPlusTol : kMinusTol;
  } else if (p.kind == 2 && p.key == kKeyExitCode) {
    c.lineGroup = Any(c.line, kLineChanges) ? 1 : 0;
    r.step = kMain;
  }
}

void ArrowKey(DimChangeState& r, const PointRequest& p) {
  DimChangeChoices& c = r.c;
  const int32_t tic = SavevarDimtic();
  if (Key(p, 1) || Key(p, 2) || Key(p, 3)) {
    const int32_t v = FnKeyConv(p.key) - 1;
    constexpr int32_t kMsgs[3] = {785, 784, 860};
    Choice(c.arrow[kChgArrowKind], SavevarDimtic, SetSavevarDimtic, v, kMsgs[v]);
  } else if (Key(p, 5)) {
    c.arrow[kChgArrowSize] = c.arrow[kChgArrowSize] ? 0 : 1;
    if (c.arrow[kChgArrowSize]) r.step = kArrowSize + std::clamp(tic, 0, 2);
  } else if (Key(p, 6) && (tic == 0 || tic == 1)) {
    c.arrow[kChgArrowRatio] = c.arrow[kChgArrowRatio] ? 0 : 1;
    if (c.arrow[kChgArrowRatio]) r.step = tic == 0 ? kArrowRatio : kTickWeight;
  } else if ((Key(p, 7) || Key(p, 8)) && ArrowF(c)) {
    Choice(c.arrow[kChgFilled], SavevarFilledarrow, SetSavevarFilledarrow, Key(p, 7), 0);
  } else if (Key(p, 9)) {
    c.arrow[kChgArrowColour] = c.arrow[kChgArrowColour] ? 0 : 1;
    if (c.arrow[kChgArrowColour]) r.step = kArrowColour;
  } else if (p.kind == 2 && p.key == kKeyExitCode) {
    c.arrowGroup = Any(c.arrow, kArrowChanges) ? 1 : 0;
    r.step = kMain;
  }
}

void UnitKey(DimChangeState& r, const PointRequest& p) {
  DimChangeChoices& c = r.c;
  uint8_t* k = c.unit;
  const int32_t n = p.kind == 2 ? FnKeyConv(p.key) : 0;
  if (p.kind == 2 && p.key == kKeyExitCode) {
    c.unitGroup = Any(k, 20) ? 1 : 0;
    r.step = kMain;
  } else if (n >= 1 && n <= 12) {
    DimChangeUnitChoice(c, n);
  } else if (n == 13 && !k[0] && !k[10] && !k[11]) {
    k[12] = k[12] ? 0 : 1;
  } else if (n == 14 && Decimal(k)) {
    k[13] = k[13] ? 0 : 1;
  } else if (n == 15 && (k[1] || k[4] || (Decimal(k) && !k[13]))) {
    k[14] = k[14] ? 0 : 1;
    if (Decimal(k) && !k[13] && k[14]) {
      c.places = SavevarDimUnitPlaces();
      r.step = kPlaces;
    }
  } else if (n >= 16 && n <= 19 && (k[1] || k[4])) {
    const uint8_t was = k[n - 1];
    std::fill(k + 15, k + 20, 0);
    k[n - 1] = was ? 0 : 1;
  }
}

void LockKey(DimChangeState& r, const PointRequest& p) {
  int32_t on = 0, off = 0;
  OnOffKeyPositions(on, off);
  const bool exitOnChoice = Read_Ini_Bool("General", "Exit LockSize On Selection", false) && off == 20;
  const int32_t n = p.kind == 2 ? FnKeyConv(p.key) : 0;
  if (n == on || n == off) {
    r.c.lock = n == on ? 1 : 0;
    if (exitOnChoice) r.step = kMain;
  } else if (n == 20 || (p.kind == 2 && p.key == kKeyExitCode)) {
    r.step = kMain;
  }
}

// Every dimension of the selection on unlocked layers.
void Apply(DimChangeState& r) {
  mode_lyrlocked(r.mode, false);
  int32_t count = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, r.mode); !isnil(a) && ent_get(e, a, false);) {
    EntRecord current = e;
    ent_next(a, e, r.mode);
    if (current.kind != kEntDimension) continue;
    if (DimChangeOne(current, r.c)) ++count;
  }
  wrtcountmsg(count);
}

void LoadStyle(DimChangeState& r) {
  Lblsinit();
  double exo1 = 0, exo2 = 0;
  if (!DimStyleLoad(exo1, exo2)) return;
  DimChangeChoices& c = r.c;
  c.textGroup = c.lineGroup = c.arrowGroup = c.lockGroup = 1;
  c.unitGroup = 0;
  std::fill(std::begin(c.text), std::end(c.text), 1);
  std::fill(std::begin(c.line), std::end(c.line), 1);
  std::fill(std::begin(c.arrow), std::end(c.arrow), 1);
  c.lock = SavevarDimLockTextSize() && !Read_Ini_Bool("General", "No LockSize", false) ? 1 : 0;
  c.line[kChgLimits] = SavevarDimlim() ? 1 : 0;
  c.line[kChgTolerance] = SavevarDimtol() ? 1 : 0;
}

// ---- the text-moving mode ----

// The drawing's unit formatting gives way to the dimension's own while
// its text is measured for the drag; put back when the drag ends.
void SaveUnits(DimTextMoving& m, const EntDimension& d) {
  m.unit = SavevarUnitSystem();
  m.noMarks = SavevarNoUnitMarks() ? 1 : 0;
  m.stacked = SavevarStackedFractions() ? 1 : 0;
  m.fraction = SavevarFractionFactor();
  m.fixed = SavevarFixedDecimals() ? 1 : 0;
  m.places = SavevarDecimalPlaces();
  m.unitsSaved = 1;
  if (d.dimint2 >= 100 && d.dimint2 <= 110) DimApplyOwnUnits(d);
}

// The outline the text is dragged against while its dimension is erased:
// the two extension lines and the dimension line between their feet, in
// XOR on the window in the dimension's colour.
void ShowMoveOutline(const EntRecord& dim) {
  std::array<point, 10> p{};
  txt_box_pts(dim, p, false, false);
  const int32_t colour = dim.color;
  window_overlay_set({{p[0], p[2]}, {p[2], p[3]}, {p[3], p[1]}}, colour);
}

void RestoreMoving(DimTextMoving& m) {
  window_overlay_clear();
  if (m.unitsSaved) {
    SetSavevarUnitSystem(m.unit);
    SetSavevarNoUnitMarks(m.noMarks != 0);
    SetSavevarStackedFractions(m.stacked != 0);
    SetSavevarFractionFactor(m.fraction);
    SetSavevarFixedDecimals(m.fixed != 0);
    SetSavevarDecimalPlaces(m.places);
    m.unitsSaved = 0;
  }
  if (m.sizeSaved) {
    SetSavevarDimtxtsz(m.savedSize);
    SetSavevarDmslant(m.savedSlant);
    m.sizeSaved = 0;
  }
}

bool ToleranceShifts(const EntDimension& d) {
  return d.dimtol && d.dimtp != d.dimtm && (d.dimtp > 0 || d.dimtm > 0);
}

// A dimension given back its drawing's size again, recomputed, stored and
// drawn.
void StoreMoved(DimTextMoving& m) {
  if (m.wasPaper) {
    ent_scaledep(m.dim, true, false);
    m.dim.dispflags = static_cast<uint8_t>(m.dim.dispflags | 1);
    m.wasPaper = 0;
  }
  DimRecompute(m.dim);
  ent_update(m.dim);
  ent_draw_dl(m.dim, 1, true);
}

void ResetText(EntRecord e) {
  ent_draw_dl(e, 0, true);
  EntDimension d = e.dim;
  d.txtplaced = 0;
  e.dim = d;
  DimRecompute(e);
  ent_update(e);
  ent_draw_dl(e, 1, true);
}

void MovePick(DimChangeState& r) {
  const PointRequest& p = r.request.pick;
  DimTextMoving& m = r.move;
  if (p.kind == 2) {
    if (p.key == kKeyExitCode) r.step = kMain;
    else if (FnKeyConv(p.key) == 1) {
      m.reset = 1;
      r.step = kMoveReset;
    }
    return;
  }
  if (p.kind != 0) return;
  ModeRecord mode;
  mode_init(mode);
  mode_lyr(mode, kWalkLayersOn);
  mode_enttype(mode, kEntDimension);
  EntRecord e;
  if (!ent_pick_near(e, point{p.point[0], p.point[1], p.point[2]}, mode, 0, true) || e.kind != kEntDimension) return;
  if (m.reset) {
    ResetText(e);
    return;
  }
  ent_draw_dl(e, 0, true);
  ShowMoveOutline(e);
  m.dim = e;
  m.firstShow = 1;
  SaveUnits(m, e.dim);
  r.step = kMoveShow;
}

// The value text of the dragged dimension in its own units.
DimValueText MovingText(const EntDimension& d, int32_t& unit, double& angle, const EntRecord& e, bool withAttrs) {
  unit = d.dimint2 != 0 ? d.dimint2 : SavevarUnitSystem();
  if (unit > 99) unit -= 100;
  const double a = atan2_snap(d.p1.x - d.p2.x, d.p1.y - d.p2.y);
  switch (d.txtmode) {
    case 0: angle = 0; break;
    case 1: angle = kPi / 2; break;
    case 3: angle = d.txtfixang; break;
    default: angle = a; break;
  }
  const double v = std::fabs(std::cos(angle - a)) * std::hypot(d.p5.x - d.p2.x, d.p5.y - d.p2.y);
  if (withAttrs) return DimEntityValueText(e, v, unit);
  return DimFormatValue(v, unit, false, "", "");
}

int32_t MoveShow(DimChangeState& r) {
  DimTextMoving& m = r.move;
  if (m.firstShow) {
    m.wasPaper = (m.dim.dispflags & 1) ? 1 : 0;
    if (m.wasPaper) {
      ent_scaledep(m.dim, false, false);
      m.dim.dispflags = static_cast<uint8_t>(m.dim.dispflags & ~1);
    }
    m.firstShow = 0;
  }
  const EntDimension d = m.dim.dim;
  int32_t unit = 0;
  double g = 0;
  const DimValueText t = MovingText(d, unit, g, m.dim, true);
  const double k = d.dimlim || ToleranceShifts(d) ? 2.0 : 1.0;
  const int32_t font = GetFontIndex(SavevarDimfont(), SavevarDmwinfont() ? 1 : 0);
  const double size = d.dimtxtsz;
  double w = txt_width(t.Measuring(!SavevarNoUnitMarks()), font, size * k, d.dmaspct, 0);
  if ((unit == 0 || unit == 4) && !t.numerator.empty() && SavevarStackedFractions())
    w += DimStackedFractionWidth(t.numerator, t.denominator, font, size);
  else if (unit == 9 && !t.numerator.empty())
    w += txt_width(t.numerator, font, 0.6 * size, d.dmaspct, 0);
  if (d.dimtol && (d.dimtp > 0 || d.dimtm > 0)) {
    const double blank = txt_width(" ", font, size * k, d.dmaspct, 0);
    w += DimToleranceWidth(font, false, blank, d.dimtm, d.dimtp, d.dmaspct, size * k);
  }
  g = DimReadable(g);
  if (m.rotate) g += m.increment;
  else if (d.txtplaced) g = d.txtangle2;
  m.width = w;
  m.angle = g;
  Lblsinit();
  lblsetti(1, 26, m.rotate != 0);
  Lblseti(3, 373);
  lblson1();
  if (!m.sizeSaved) {
    m.savedSize = SavevarDimtxtsz();
    m.savedSlant = SavevarDmslant();
    m.sizeSaved = 1;
  }
  SetSavevarDimtxtsz(size * k * (unit == 9 && !t.numerator.empty() ? 1.15 : 1.0));
  SetSavevarDmslant(d.dmslant);
  r.step = kMoveDrag;
  wrtmsgi(1786, true);
  m.drag = DimTextPosRequest{};
  m.drag.width = w;
  m.drag.angle = g;
  MState().next_args = &m.drag;
  return kMenuDimTextPos;
}

void MoveDragged(DimChangeState& r) {
  DimTextMoving& m = r.move;
  const DimTextPosRequest& q = m.drag;
  if (q.result == 0) {
    EntDimension d = m.dim.dim;
    point at = q.pick;
    if (ToleranceShifts(d)) {
      const double a = d.txtangle2 + kPi / 2, h = 0.5 * d.dimtxtsz;
      at = point{at.x + h * std::cos(a), at.y + h * std::sin(a), at.z};
    }
    d.p4 = at;
    d.txtplaced = 1;
    d.dimtad = 1;
    d.hasextra = 0;
    d.nextra = 0;
    d.txtangle2 = m.angle;
    m.dim.dim = d;
    StoreMoved(m);
    RestoreMoving(m);
    r.step = kMovePick;
    return;
  }
  if (q.result != 2) return;
  if (q.key == kKeyExitCode) {
    if (m.wasPaper) {
      ent_scaledep(m.dim, true, false);
      m.dim.dispflags = static_cast<uint8_t>(m.dim.dispflags | 1);
      m.wasPaper = 0;
    }
    ent_draw_dl(m.dim, 1, true);
    RestoreMoving(m);
    r.step = kMovePick;
  } else if (FnKeyConv(q.key) == 1) {
    m.rotate = m.rotate ? 0 : 1;
    r.step = m.rotate ? kMoveTurn : kMoveShow;
  } else if (FnKeyConv(q.key) == 3) {
    r.step = kMoveLeader;
  } else {
    m.key = q.key;
    r.step = kMoveEscape;
  }
}

int32_t AskLeader(DimChangeState& r) {
  DimTextMoving& m = r.move;
  int32_t unit = 0;
  double g = 0;
  const DimValueText t = MovingText(m.dim.dim, unit, g, m.dim, false);
  std::memset(&m.leader, 0, sizeof m.leader);
  m.leader.dim = &m.dim;
  auto put = [](uint8_t* dst, const std::string& v) {
    const size_t n = std::min<size_t>(v.size(), 80);
    dst[0] = static_cast<uint8_t>(n);
    std::memcpy(dst + 1, v.data(), n);
  };
  put(m.leader.value, t.main);
  put(m.leader.numerator, t.numerator);
  put(m.leader.denominator, t.denominator);
  MState().next_args = &m.leader;
  return kMenuDimLeader;
}

void LeaderDone(DimChangeState& r) {
  DimTextMoving& m = r.move;
  const EntDimension d = m.dim.dim;
  if (d.nextra < 2) {
    r.step = kMoveShow;
    return;
  }
  StoreMoved(m);
  RestoreMoving(m);
  r.step = kMovePick;
}

void ResetSelection(DimChangeState& r) {
  const SelEntsMsgRec& s = r.request.select;
  if (s.result == 0) {
    mode_lyrlocked(r.mode, false);
    lgl_addr a;
    EntRecord e;
    for (ent_first(a, r.mode); !isnil(a) && ent_get(e, a, false);) {
      const EntRecord current = e;
      ent_next(a, e, r.mode);
      if (current.kind == kEntDimension) ResetText(current);
    }
  } else if (s.result == 2 && s.key == kKeyExitCode) {
    r.step = kMain;
  } else if (s.result == 2 && FnKeyConv(s.key) == 10) {
    r.move.reset = 0;
    r.step = kMovePick;
  }
}

void MainInput(DimChangeState& r) {
  const SelEntsMsgRec& s = r.request.select;
  if (s.result == 0) {
    Apply(r);
    return;
  }
  if (s.result != 2) return;
  DimChangeChoices& c = r.c;
  auto flip = [&](uint8_t& g, int32_t sub) {
    g = g ? 0 : 1;
    if (g) r.step = sub;
  };
  if (s.key == kKeyExitCode) {
    r.step = kDone;
    return;
  }
  switch (FnKeyConv(s.key)) {
    case 8: flip(c.textGroup, kText); break;
    case 9: flip(c.lineGroup, kLines); break;
    case 10: flip(c.arrowGroup, kArrows); break;
    case 11: flip(c.unitGroup, kUnits); break;
    case 14: flip(c.lockGroup, kLock); break;
    case 12: r.step = kMovePick; break;
    case 15: LoadStyle(r); break;
    default: break;
  }
}

// The value of a request state went into r.real or r.integer.
void ValueInput(DimChangeState& r) {
  const double v = r.real;
  const bool finite = std::isfinite(v);
  switch (r.step) {
    case kTextSize:
      if (finite && v > 0) {
        SetSavevarDimtxtsz(v);
        r.step = kText;
      }
      return;
    case kTextWeight:
      if (r.integer > 0) {
        SetSavevarDmtxtwt(r.integer);
        r.step = kText;
      }
      return;
    case kSlant: if (finite) SetSavevarDmslant(v); r.step = kText; return;
    case kAspect: if (finite && v != 0) SetSavevarDmaspct(v); r.step = kText; return;
    case kTextGap: if (finite && v >= 0) SetSavevarDmtxtoff(v); r.step = kText; return;
    case kTextColour:
      if ((r.integer >= 0 && r.integer <= 255) || r.integer >= 1000) SetSavevarDimtxtclr(r.integer);
      r.step = kText;
      return;
    case kExtOffset: if (finite && v >= 0) SetSavevarDimexo1(v); r.step = kLines; return;
    case kOvershoot: if (finite && v >= 0) SetSavevarDimexe(v); r.step = kLines; return;
    case kBaseline: if (finite && v >= 0) SetSavevarDimdli(v); r.step = kLines; return;
    case kOverrun: if (finite && v >= 0) SetSavevarDimmovr(v); r.step = kLines; return;
    case kPlusTol: if (finite) SetSavevarDimtp(v); r.step = kLines; return;
    case kMinusTol: if (finite) SetSavevarDimtm(v); r.step = kLines; return;
    case kArrowSize:
    case kArrowSize + 1:
    case kArrowSize + 2: if (finite && v >= 0) SetSavevarDimasz(v); r.step = kArrows; return;
    case kArrowRatio: if (finite && v > 0) SetSavevarArratio(v); r.step = kArrows; return;
    case kTickWeight: if (r.integer > 0) SetSavevarDmticwt(r.integer); r.step = kArrows; return;
    case kArrowColour:
      if ((r.integer >= 0 && r.integer <= 255) || r.integer >= 1000) SetSavevarDimticclr(r.integer);
      r.step = kArrows;
      return;
    case kPlaces: r.c.places = std::clamp(r.integer, 0, 12); r.step = kUnits; return;
    default: r.step = kDone; return;
  }
}

void Continue(DimChangeState& r) {
  switch (r.step) {
    case kMain: MainInput(r); return;
    case kText: TextKey(r, r.request.pick); return;
    case kLines: LineKey(r, r.request.pick); return;
    case kArrows: ArrowKey(r, r.request.pick); return;
    case kUnits: UnitKey(r, r.request.pick); return;
    case kLock: LockKey(r, r.request.pick); return;
    case kMovePick: MovePick(r); return;
    case kMoveDrag: MoveDragged(r); return;
    case kMoveTurn: r.step = kMoveShow; return;
    case kMoveEscape:
      if (IsDisplayKey(r.move.key)) ent_draw_dl(r.move.dim, 0, true);
      r.step = kMoveShow;
      return;
    case kMoveLeader: LeaderDone(r); return;
    case kMoveReset: ResetSelection(r); return;
    default: ValueInput(r); return;
  }
}

int32_t Keys(DimChangeState& r, int32_t level, int32_t* next) {
  wrtlvli(level);
  wrtmsgi(kPromptKeys, true);
  r.request.pick = PointRequest{};
  callGetpoint(0, &r.request.pick, 0, next);
  return *next;
}

int32_t Ask(DimChangeState& r) {
  int32_t next = kResultDone;
  switch (r.step) {
    case kMain:
      MainLabels(r.c);
      wrtlvli(kLevel);
      mode_init(r.mode);
      mode_lyr(r.mode, kWalkLayersOn);
      r.request.select = SelEntsMsgRec{};
      callSelEntsMsg(kPromptSelect, &r.mode, r.fence, &r.request.select, &next);
      return next;
    case kText: TextLabels(r.c); return Keys(r, 369, &next);
    case kLines: LineLabels(r.c); return Keys(r, 370, &next);
    case kArrows: ArrowLabels(r.c); return Keys(r, 371, &next);
    case kUnits: UnitLabels(r.c); return Keys(r, 369, &next);
    case kLock: {
      clrerr();
      int32_t on = 0, off = 0;
      OnOffKeyPositions(on, off);
      Lblsinit();
      lblsetti(on, 620, r.c.lock != 0);
      lblsetti(off, 621, r.c.lock == 0);
      if (!(Read_Ini_Bool("General", "Exit LockSize On Selection", false) && off == 20)) lblson1();
      else lblson(true);
      wrtlvli(1480);
      r.request.pick = PointRequest{};
      callGetpoint(5, &r.request.pick, 0, &next);
      return next;
    }
    case kTextSize: r.real = SavevarDimtxtsz(); callGetDis_r(717, &r.real, 1, &next, &r.request.dis); return next;
    case kTextWeight: r.integer = SavevarDmtxtwt(); callGetint_r(367, &r.integer, 2, 1, &next, &r.request.integer); return next;
    case kSlant: r.real = SavevarDmslant(); callGetang_r(679, &r.real, 1, &next, &r.request.dis); return next;
    case kAspect: r.real = SavevarDmaspct(); callGetReal_r(680, 5, &r.real, 0, &next, &r.request.real); return next;
    case kTextGap: r.real = SavevarDmtxtoff(); callGetDis_r(1319, &r.real, 1, &next, &r.request.dis); return next;
    case kExtOffset: r.real = SavevarDimexo1(); callGetDis_r(719, &r.real, 1, &next, &r.request.dis); return next;
    case kOvershoot: r.real = SavevarDimexe(); callGetDis_r(720, &r.real, 1, &next, &r.request.dis); return next;
    case kBaseline: r.real = SavevarDimdli(); callGetDis_r(721, &r.real, 1, &next, &r.request.dis); return next;
    case kOverrun: r.real = SavevarDimmovr(); callGetDis_r(999, &r.real, 1, &next, &r.request.dis); return next;
    case kPlusTol:
      r.real = SavevarDimtp();
      callGetDis_r(r.c.line[kChgTolerance] ? 1782 : 1789, &r.real, 1, &next, &r.request.dis);
      return next;
    case kMinusTol:
      r.real = SavevarDimtm();
      callGetDis_r(r.c.line[kChgTolerance] ? 1783 : 1790, &r.real, 1, &next, &r.request.dis);
      return next;
    case kArrowSize:
    case kArrowSize + 1:
    case kArrowSize + 2: {
      constexpr int32_t kPrompts[3] = {715, 716, 859};
      r.real = SavevarDimasz();
      callGetReal_r(kPrompts[r.step - kArrowSize], 5, &r.real, 0, &next, &r.request.real);
      return next;
    }
    case kArrowRatio: r.real = SavevarArratio(); callGetReal_r(656, 5, &r.real, 0, &next, &r.request.real); return next;
    case kTickWeight: r.integer = SavevarDmticwt(); callGetint_r(1243, &r.integer, 1, 1, &next, &r.request.integer); return next;
    case kTextColour: r.integer = SavevarDimtxtclr(); callGetclr_r(97, &r.integer, &next, &r.request.colour); return next;
    case kArrowColour: r.integer = SavevarDimticclr(); callGetclr_r(97, &r.integer, &next, &r.request.colour); return next;
    case kMovePick:
      Lblsinit();
      lblsetti(1, 582, r.move.reset != 0);
      lblson1();
      wrtmsgi(1607, true);
      r.request.pick = PointRequest{};
      callGetpoint(0, &r.request.pick, 0, &next);
      return next;
    case kMoveShow:
    case kMoveDrag: return MoveShow(r);
    case kMoveTurn:
      wrterri(853, true);
      callGetang_r(364, &r.move.increment, 1, &next, &r.request.dis);
      return next;
    case kMoveEscape: callGlobalesc(r.move.key, &r.request.value, &next); return next;
    case kMoveLeader: return AskLeader(r);
    case kMoveReset: {
      Lblsinit();
      lblsetti(10, 582, r.move.reset != 0);
      lblson1();
      mode_init(r.mode);
      mode_lyr(r.mode, kWalkLayersOn);
      r.request.select = SelEntsMsgRec{};
      // 1607 is the pick's own sentence; the selection machine leads with
      // its way of picking, so the reset asks with an ending of its own.
      constexpr int32_t kPromptResetSelection = 7760;
      callSelEntsMsg(kPromptResetSelection, &r.mode, r.fence, &r.request.select, &next);
      return next;
    }
    case kPlaces: r.integer = r.c.places; callGetint_r(4321, &r.integer, 2, 1, &next, &r.request.integer); return next;
    default: return kResultDone;
  }
}

}  // namespace

void DimSettingsSave(DimSettingsCopy& c) {
  Copy(kSavevarSpans, Savevar, c.savevar, sizeof c.savevar, true);
  Copy(kSvSpans, Sv, c.sv, sizeof c.sv, true);
}

void DimSettingsRestore(const DimSettingsCopy& c) {
  Copy(kSavevarSpans, Savevar, const_cast<uint8_t*>(c.savevar), sizeof c.savevar, false);
  Copy(kSvSpans, Sv, const_cast<uint8_t*>(c.sv), sizeof c.sv, false);
}

void DimChangeUnitChoice(DimChangeChoices& c, int32_t n) {
  uint8_t* k = c.unit;
  const uint8_t was = k[n - 1];
  std::fill(k, k + 20, 0);
  k[n - 1] = was ? 0 : 1;
  if (!k[0] && !k[10] && !k[11]) k[12] = SavevarDimUnitNoMarks() ? 0 : 1;
  if (k[1] || k[4]) {
    k[14] = SavevarDimUnitStacked() ? 1 : 0;
    const double f = SavevarDimUnitFraction();
    k[f == 2 ? 16 : f == 4 ? 17 : f == 8 ? 18 : 15] = 1;
  }
  if (Decimal(k)) {
    k[13] = SavevarDimUnitFixedPlaces() ? 0 : 1;
    if (SavevarDimUnitFixedPlaces()) {
      k[14] = 1;
      c.places = SavevarDimUnitPlaces();
    } else {
      k[14] = 0;
    }
  }
}

bool DimChangeOne(EntRecord& e, const DimChangeChoices& c) {
  ent_draw_dl(e, 0, true);
  if (c.lockGroup) Lock(c, e);
  EntDimension d = e.dim;
  if (c.textGroup) {
    const uint8_t* t = c.text;
    if (t[kChgTextSize]) d.dimtxtsz = ToPaper(e, SavevarDimtxtsz());
    if (t[kChgTextWeight]) d.dmtxtwt = SavevarDmtxtwt();
    if (t[kChgSlant]) d.dmslant = SavevarDmslant();
    if (t[kChgAspect]) d.dmaspct = SavevarDmaspct();
    if (t[kChgInsideHoriz]) d.dimtih = SavevarDimtih() ? 1 : 0;
    if (t[kChgOutsideHoriz]) d.dimtoh = SavevarDimtoh() ? 1 : 0;
    if (t[kChgAbove]) d.dimtad = SavevarDimtad() ? 1 : 0;
    if (t[kChgTextGap]) d.dmtxtoff = ToPaper(e, SavevarDmtxtoff());
    if (t[kChgFont]) {
      d.dimfont.set(SavevarDimfont());
      d.fontkind = SavevarDmwinfont() ? 1 : 0;
    }
    if (t[kChgTextColour]) d.dimtxtclr = SavevarDimtxtclr();
    if (t[kChgTtfFill]) d.ttf = c.fill;
  }
  if (c.lineGroup) {
    const uint8_t* l = c.line;
    if (l[kChgExt1Off]) {
      d.dimse1 = SavevarDimse1() ? 1 : 0;
      if (!d.dimse1) d.dimflag1 = 0;
    }
    if (l[kChgExt2Off]) {
      d.dimse2 = SavevarDimse2() ? 1 : 0;
      if (!d.dimse2) d.dimflag2 = 0;
    }
    if (l[kChgExtOffset]) {
      d.dimexo1 = d.dimexo1 + (ToPaper(e, SavevarDimexo1()) - d.dimexo2);
      d.dimexo2 = ToPaper(e, SavevarDimexo1());
    }
    if (l[kChgOvershoot]) d.dimexe = ToPaper(e, SavevarDimexe());
    if (l[kChgBaseline] && SavevarFixddis()) {
      int32_t b = d.dimint1;
      if (b <= 0) b = 1;
      d.dimexo1 = d.dimexo1 + (b - 1) * (SavevarDimdli() - d.dimdli);
      d.dimdli = SavevarDimdli();
      const point old = d.p3;
      // The foot of the old line point on the line through the two
      // measured points, then b increments away from it.
      const double dx = d.p2.x - d.p1.x, dy = d.p2.y - d.p1.y, len2 = dx * dx + dy * dy;
      if (len2 > 0) {
        const double u = ((old.x - d.p1.x) * dx + (old.y - d.p1.y) * dy) / len2;
        const point foot{d.p1.x + u * dx, d.p1.y + u * dy, old.z};
        const double a = atan2_snap(old.x - foot.x, old.y - foot.y);
        d.p3 = point{foot.x + b * d.dimdli * std::cos(a), foot.y + b * d.dimdli * std::sin(a), old.z};
      }
      if (e.dispflags & 1) {
        e.dim = d;
        d.p3 = ent_dimpointmove(e, false, true);
      }
    }
    if (l[kChgOverrun]) d.dimmovr = ToPaper(e, SavevarDimmovr());
    if (l[kChgLimits] || l[kChgTolerance]) {
      d.dimlim = l[kChgLimits] ? 1 : 0;
      d.dimtol = l[kChgLimits] ? 0 : 1;
      d.dimtp = SavevarDimtp();
      d.dimtm = SavevarDimtm();
    }
  }
  if (c.arrowGroup) {
    const uint8_t* a = c.arrow;
    const bool f = a[kChgArrowKind] && (SavevarDimtic() == 0 || SavevarDimtic() == 2);
    if (a[kChgArrowKind]) d.dimtic = SavevarDimtic();
    if (a[kChgArrowSize]) d.dimasz = SavevarDimasz();
    if (a[kChgArrowRatio]) {
      if (SavevarDimtic() == 0) d.arratio = SavevarArratio();
      else if (SavevarDimtic() == 1) d.dmticwt = SavevarDmticwt();
    }
    if (a[kChgArrowColour]) d.dimticclr = SavevarDimticclr();
    if (a[kChgFilled] && f) d.filledarrow = SavevarFilledarrow() ? 1 : 0;
  }
  if (c.unitGroup) {
    const uint8_t* k = c.unit;
    for (int32_t n = 0; n < 12; ++n) {
      if (k[n]) {
        d.dimint2 = kUnitOverride[n];
        break;
      }
    }
    if (!k[0] && !k[10] && !k[11]) d.dimflag4 = k[12] ? 0 : 1;
    if (k[1] || k[4]) {
      d.dimflag5 = k[14];
      for (int32_t n = 0; n < 4; ++n) {
        if (k[15 + n]) {
          d.dimreal = static_cast<double>(1 << n);
          break;
        }
      }
    }
    if (Decimal(k)) {
      d.dimflag6 = k[13] ? 0 : 1;
      if (!k[13] && k[14]) d.dimint3 = c.places;
    }
  }
  e.dim = d;
  DimRecompute(e);
  const bool stored = ent_update(e);
  ent_draw_dl(e, 1, true);
  return stored;
}

int32_t DimChangeMenu(int32_t /*menu*/, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(DimChangeState));
    return kResultDone;
  }
  DimChangeState& r = *static_cast<DimChangeState*>(*record);
  if (action == kActionEnter) {
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    DimSettingsSave(r.saved);
    r.move.increment = kPi / 2;
    r.step = kMain;
  } else if (action == kActionCancel) {
    RestoreMoving(r.move);
    DimSettingsRestore(r.saved);
    return kResultDone;
  } else {
    Continue(r);
  }
  const int32_t next = Ask(r);
  if (r.step == kDone || next == kResultDone) {
    RestoreMoving(r.move);
    DimSettingsRestore(r.saved);
    return kResultDone;
  }
  return next;
}

void RegisterDimensionChangeState() { RegisterStateProc(kMenuDimChange, &DimChangeMenu); }

}  // namespace krvn
