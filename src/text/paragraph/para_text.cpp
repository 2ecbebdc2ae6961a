#include "core/math_constants.h"
#include "text/paragraph/para_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "controls/property_item.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/preferences.h"
#include "database/object_lists.h"
#include "database/upcalls.h"
#include "display/entity_draw.h"
#include "display/entity_flags.h"
#include "display/knockout_masks.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_transform.h"
#include "database/layers.h"
#include "database/object_registry.h"
#include "database/stored_entity.h"
#include "database/entity_text.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "text/editor/text_editor.h"
#include "fonts/font_cache.h"
#include "database/font_properties.h"
#include "text/paragraph/para_layout.h"
#include "fonts/default_fonts.h"
#include "text/styles/font_dialog.h"
#include "display/text_attr.h"

namespace krvn {

ParaBlock1 ParaTextDefaults{};
uint8_t ParaColourMap[256];
double ParaUnitFactor = 1.0;

namespace {

constexpr int32_t kCaptionPlain = 4689;
constexpr int32_t kCaptionRich = 4690;

bool gDefaultsSet = false;
bool gWidthDrag = false;
ParaEditorRunner gEditor;

bool DefaultEditor(ParaEditRequest& r) {
  TfTextEditor editor;
  return editor.Execute(r.colour, r.caption, r.mode, r.plain, r.text, r.fontName, r.height);
}

[[maybe_unused]] const bool kBound = [] {
  EntClassBind(EntClassRegistry(), "TKVRTFText", &TKVRTFText::NewObject);
  EntClassBind(EntClassRegistry(), "TKVPlainText", &TKVPlainText::NewObject);
  return true;
}();

void InitConversion() {
  for (int i = 0; i < 256; ++i) ParaColourMap[i] = static_cast<uint8_t>(i);
  ParaUnitFactor = 1.0;
}
[[maybe_unused]] const bool kConversionSet = (InitConversion(), true);

}  // namespace

void ResetParaTextDefaults() {
  ParaBlock1 b{};
  b.VAlign = 3;
  b.LineSpacing = 1.0;
  b.FrameVisible = 1;
  b.FrameProps = CurrentState()->props;
  b.FrameProps.options = 0;
  ParaTextDefaults = b;
  gDefaultsSet = true;
}

uint32_t ParaAlignWord(const ParaBlock1& b) {
  uint32_t w;
  std::memcpy(&w, reinterpret_cast<const uint8_t*>(&b) + 4, 4);
  return w;
}

void SetParaAlignWord(ParaBlock1& b, uint32_t word) { std::memcpy(reinterpret_cast<uint8_t*>(&b) + 4, &word, 4); }

void SetParaEditorRunner(ParaEditorRunner runner) { gEditor = std::move(runner); }

bool RunParaEditor(ParaEditRequest& request) { return gEditor ? gEditor(request) : DefaultEditor(request); }

void ResetParaConversion() { InitConversion(); }

void SetParaWidthDragging(bool on) { gWidthDrag = on; }
bool ParaWidthDragging() { return gWidthDrag; }

// ---- the object ---------------------------------------------------------------------------

TKVRTFText::TKVRTFText(const EntRecord* e, int32_t kind) : TKVEntityObj(e, kind) {
  std::memset(&Block1, 0, sizeof Block1);
  std::memset(&Block2, 0, sizeof Block2);
  AddStreamableRecord(streamList, &Block1, sizeof Block1);
  AddStreamableRecord(streamList, &Block2, sizeof Block2);
  streamList.Add(&Text);
  streamList.Add(&FontName);
  AddStreamableRecord(streamList, &WrapWidth, sizeof WrapWidth);
  points.SetOption2(0);
  if (!gDefaultsSet) ResetParaTextDefaults();
  Block1 = ParaTextDefaults;
  Block1.IsPlain = kind == kEntPlainText ? 1 : 0;
}

TKVRTFText::~TKVRTFText() = default;

std::unique_ptr<TKVEntityObj> TKVRTFText::NewObject(const EntRecord* e, int32_t kind) {
  if (kind == kEntPlainText) return std::make_unique<TKVPlainText>(e, kind);
  return std::make_unique<TKVRTFText>(e, kind);
}

TKVPlainText::TKVPlainText(const EntRecord* e, int32_t kind) : TKVRTFText(e, kind) { Block1.IsPlain = 1; }

std::unique_ptr<TKVEntityObj> TKVPlainText::NewObject(const EntRecord* e, int32_t kind) {
  return std::make_unique<TKVPlainText>(e, kind);
}

void TKVRTFText::LoadFromEntity(const EntRecord& e) {
  TKVEntityObj::LoadFromEntity(e);
  if (Block2.FontKind != 1) Block2.FontKind = 0;
}

bool TKVRTFText::AssignFrom(const TKVEntityObj& other) {
  if (!TKVEntityObj::AssignFrom(other)) return false;
  const auto* src = dynamic_cast<const TKVRTFText*>(&other);
  TKVAddrSpace* from = src ? AddrSpaceFromId(src->entSpace) : nullptr;
  TKVAddrSpace* to = AddrSpaceFromId(entSpace);
  if (from && to && from != to) {
    EntProps p = Block1.FrameProps;
    int32_t lt = p.ltype;
    uint8_t win = p.winltype;
    Styles().MapEntLineTypes(from, to, lt, win);
    p.ltype = lt;
    p.winltype = win;
    Block1.FrameProps = p;
  }
  return true;
}

void TKVRTFText::AddPoint(point p) {
  if (points.Count() == 0) {
    TKVEntityObj::AddPoint(p);
    return;
  }
  if (Block1.WrapOn) {
    point o;
    points.GetPoint(0, o);
    const double a = Block1.Angle;
    const double dx = std::cos(a), dy = std::sin(a);
    // The distance to the point's projection onto the text direction.
    const double t = (p.x - o.x) * dx + (p.y - o.y) * dy;
    WrapWidth = std::fabs(t);
  } else {
    WrapWidth = 0;
  }
}

void TKVRTFText::Transform(const mat4& m) { TransformFlag(m, 1); }

void TKVRTFText::TransformFlag(const mat4& m, int32_t flag) {
  if (mat_mirror2d(m) && flag == 1 && Plain() && points.Count() > 0) {
    MatParts parts;
    mat_decompose(m, parts);
    Block1.Angle += parts.turn;
    point p, q;
    points.GetPoint(0, p);
    pnt_xform(p, q, m);
    points.SetPoint(0, q);
    const double f = (std::fabs(parts.scales.x) + std::fabs(parts.scales.y)) / 2;
    if (std::isfinite(f) && f > 0) Block2.TextHeight *= f;
    return;
  }
  TKVEntityObj::Transform(m);
}

void TKVRTFText::UpdateEntity(EntRecord& e) {
  const int32_t level = header.format;
  bool ran = false;
  if (points.Count() == 2 && level == 1) {
    point p0, p1;
    points.GetPoint(0, p0);
    points.GetPoint(1, p1);
    WrapWidth = Block1.WrapOn ? std::hypot(p1.x - p0.x, p1.y - p0.y) : 0.0;
    Block1.Angle = std::atan2(p1.y - p0.y, p1.x - p0.x);
    points.Delete(1);
    Block1.VAlign = 3;
    EntProps props;
    props.color = e.color;
    props.ltype = e.ltype;
    props.weight = e.weight;
    props.pen = e.pen;
    props.spacing = e.spacing;
    props.overshoot = e.overshoot;
    props.winltype = e.winltype;
    props.factor = e.factor;
    props.material = e.material;
    props.options = 0;
    std::memset(props.reserved, 0, sizeof props.reserved);
    Block1.FrameProps = props;
    ran = true;
  }
  bool reset = false, moved = false;
  const mat4 m = header.matrix;
  if (level <= 2 && !mat_isident(m)) {
    const double r = mat_rotang(m);
    double dir = std::fmod(r + Block1.Angle, 2 * kPi);
    if (dir < 0) dir += 2 * kPi;
    if (ang_leftward(dir) && points.Count() > 0) {
      MatParts parts;
      mat_decompose(m, parts);
      Block1.Angle += parts.turn;
      point p, q;
      points.GetPoint(0, p);
      pnt_xform(p, q, m);
      points.SetPoint(0, q);
      moved = true;
      reset = true;
    }
    if (mat_mirror2d(m)) {
      ent_trantext(e, m, true);
      reset = true;
    }
  }
  if (level <= 3 && Plain() && !mat_isident(m) && points.Count() > 0) {
    MatParts parts;
    mat_decompose(m, parts);
    point p0;
    points.GetPoint(0, p0);
    point moved0;
    pnt_xform(p0, moved0, m);
    SetZBase(moved0.z);
    if (!moved) points.SetPoint(0, moved0);
    const double f = (std::fabs(parts.scales.x) + std::fabs(parts.scales.y)) / 2;
    if (std::isfinite(f) && f > 0) {
      Block2.TextHeight *= f;
      WrapWidth *= f;
    }
    reset = true;
  }
  if (reset) ResetMatrix();
  if (level <= 3 || ran) TKVEntityObj::UpdateEntity(e);
}

// ---- text and editing -------------------------------------------------------------------------

void TKVRTFText::LoadDefaults() {
  namespace ts = text_settings;
  FontName.text = SavevarFontName();
  uint8_t kind = Savevar.Get<uint8_t>(ts::kTextFontKind);
  Block2.FontKind = kind == 1 ? 1 : 0;
  Block2.TextHeight = Savevar.Get<double>(ts::kTextSize);
  Block2.Slant = Savevar.Get<double>(ts::kTextSlant);
  Block2.Aspect = Savevar.Get<double>(ts::kTextAspect);
  Block2.Weight = Savevar.Get<int32_t>(ts::kTextWeight);
  Block2.TTFFill = TextFontProps;
  if (!Plain()) {
    FontName.text = DefaultFonts.trueTypeFont;
    Block2.FontKind = 1;
  }
}

bool TKVRTFText::Edit(bool open, bool fromItem, uint8_t mode) {
  if (!open) return false;
  ParaEditRequest r;
  EntProps owner;
  GetOwnerProps(true, owner);
  r.colour = static_cast<uint8_t>(owner.color >= 1 && owner.color <= 255 ? owner.color : 1);
  r.caption = Plain() ? kCaptionPlain : kCaptionRich;
  r.mode = mode;
  r.plain = Plain();
  r.fromItem = fromItem;
  r.text = Text.text;
  r.fontName = FontName.text;
  r.height = Block2.TextHeight;
  if (!RunParaEditor(r) || r.text.empty()) return false;
  std::string t = r.text;
  // A closing paragraph break would add an empty line at the end.
  if (t.size() >= 3 && t.compare(t.size() - 3, 2, "\\P") == 0) {
    t.resize(t.size() - 3);
    t += '}';
  }
  if (t == Text.text) return false;
  Text.text = t;
  return true;
}

bool TKVRTFText::EditIfText(bool fromItem, uint8_t mode) {
  return !Text.text.empty() && Edit(true, fromItem, mode);
}

bool TKVRTFText::EditFromItem(bool rawGroup) { return Edit(!Text.text.empty(), false, rawGroup ? 1 : 0); }

void TKVRTFText::FontDialog() {
  if (!Plain()) return;
  const double savedFactor = SavevarTextLineSpacing();
  if (HasOrigin()) {
    TextAttrRec rec;
    InitTextAttr(rec, 1, 1, false);
    rec.fontName.set(FontName.text);
    rec.fontKind = Block2.FontKind;
    double h = Block2.TextHeight;
    if (scaleDep) h = cvpaperdis(false, false, h);
    rec.height = h;
    rec.slant = Block2.Slant;
    rec.aspect = Block2.Aspect;
    rec.weight = Block2.Weight;
    rec.lineFactor = Block1.LineSpacing;
    TTFFillRec fill = Block2.TTFFill;
    if (FontDlg().Execute(kFontDlgChange, rec, fill)) {
      if (rec.fontFlag) {
        FontName.text = rec.fontName.str();
        Block2.FontKind = rec.fontKind == 1 ? 1 : 0;
      }
      if (rec.heightFlag && std::isfinite(rec.height) && rec.height > 0) Block2.TextHeight = rec.height;
      if (rec.slantFlag && std::isfinite(rec.slant)) Block2.Slant = rec.slant;
      if (rec.aspectFlag && std::isfinite(rec.aspect) && rec.aspect != 0) Block2.Aspect = rec.aspect;
      if (rec.weightFlag && rec.weight > 0) Block2.Weight = rec.weight;
      if (rec.lineFactorFlag && std::isfinite(rec.lineFactor) && rec.lineFactor > 0) Block1.LineSpacing = rec.lineFactor;
      if (rec.fillFlag) Block2.TTFFill = fill;
    }
  } else {
    SetSavevarTextLineSpacing(Block1.LineSpacing);
    const uint32_t align = ParaAlignWord(ParaTextDefaults);
    TextAttrRec rec;
    InitTextAttr(rec, 1, 1, true);
    TTFFillRec fill = TextFontProps;
    if (FontDlg().Execute(kFontDlgText, rec, fill)) {
      LoadDefaults();
      const double f = SavevarTextLineSpacing();
      if (std::isfinite(f) && f > 0) Block1.LineSpacing = f;
    }
    SetParaAlignWord(ParaTextDefaults, align);
  }
  SetSavevarTextLineSpacing(savedFactor);
}

std::string ConvertParaCodes(const std::string& text, int32_t direction) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    // A run of backslashes: an odd count makes the letter after it a code.
    size_t n = 0;
    while (i + n < text.size() && text[i + n] == '\\') ++n;
    out.append(n, '\\');
    i += n;
    if (n % 2 == 0 || i >= text.size() || (text[i] != 'C' && text[i] != 'H')) continue;
    const char code = text[i++];
    out += code;
    const size_t end = text.find(';', i);
    if (end == std::string::npos) continue;  // no value: the rest stays as it is
    const std::string value = text.substr(i, end - i);
    std::string result = value;
    if (code == 'C') {
      const std::string digits = "0" + value;
      char* stop = nullptr;
      const long v = std::strtol(digits.c_str(), &stop, 10);
      if (stop && *stop == 0 && v >= 0 && v <= 255) result = std::to_string(ParaColourMap[v]);
    } else if (!value.empty() && value.back() != 'x' && value.back() != 'X') {
      char* stop = nullptr;
      const double v = std::strtod(value.c_str(), &stop);
      if (stop && *stop == 0 && std::isfinite(v) && ParaUnitFactor != 0.0) {
        const double r = direction == 1 ? v * ParaUnitFactor : v / ParaUnitFactor;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", r);
        result = buf;
      }
    }
    out += result;
    out += ';';
    i = end + 1;
  }
  return out;
}

void TKVRTFText::ConvertCodes(int32_t direction, std::string& text) {
  if (direction == 1) {
    text = ConvertParaCodes(Text.text, 1);
  } else {
    text = ConvertParaCodes(text, 0);
    Text.text = text;
  }
}

// ---- properties -----------------------------------------------------------------------------

void TKVRTFText::AddPropertyItems(TPropertyItemList* items) {
  TKVEntityObj::AddPropertyItems(items);
  if (!items) return;
  constexpr int32_t kGroupActions = 4796;
  auto hasOrigin = [this](TPropertyItemList&) { return HasOrigin(); };
  auto frameOn = [this](TPropertyItemList&) { return Block1.FrameOn != 0; };
  if (Plain()) AddEntPropItem(items, 3640, kGroupActions, [this](TKRVNMenuItem&) { FontDialog(); });
  AddEntPropItem(items, -1569, kGroupActions, [this](TKRVNMenuItem&) { EditFromItem(false); }, hasOrigin);
  if (!Plain()) AddEntPropItem(items, 4738, 4737, [this](TKRVNMenuItem&) { EditFromItem(true); }, hasOrigin);
  // Items point into the packed blocks: the model copies through the
  // pointer byte-wise, never through a reference.
  auto* b1 = reinterpret_cast<uint8_t*>(&Block1);
  AddPropItem(items, kPropDistance, -1570, b1 + offsetof(ParaBlock1, Margin));
  AddBoolPropItem(items, -1572, b1 + offsetof(ParaBlock1, WrapOn), 0, 0);
  AddPropItem(items, kPropReal, -1573, b1 + offsetof(ParaBlock1, LineSpacing));
  AddAnglePropItem(items, -1758, b1 + offsetof(ParaBlock1, Angle), 1, 0);
  AddDropDownPropItem(items, 4782, b1 + offsetof(ParaBlock1, HAlign), {msg_get(1184), msg_get(1185), msg_get(1186)},
                      {0, 1, 2}, 0);
  AddDropDownPropItem(items, 4719, b1 + offsetof(ParaBlock1, VAlign), {msg_get(1187), msg_get(1188), msg_get(1189)},
                      {3, 2, 1}, 0);
  AddBoolPropItem(items, -1571, b1 + offsetof(ParaBlock1, FrameOn), 0, 0);
  AddBoolPropItem(items, -1699, b1 + offsetof(ParaBlock1, FrameVisible), 0, 0, frameOn);
  AddPropItem(items, kPropDistance, 5538, &WrapWidth);
  uint8_t* fp = b1 + offsetof(ParaBlock1, FrameProps);
  AddPropItem(items, kPropColour, -1757, fp + offsetof(EntProps, color), frameOn);
  AddPropItem(items, kPropLineType, 2520, fp + offsetof(EntProps, ltype), frameOn);
  AddPropItem(items, kPropDistance, 3284, fp + offsetof(EntProps, spacing), frameOn);
  AddPropItem(items, kPropWinLineStyle, 4807, fp + offsetof(EntProps, winltype), frameOn);
  AddPropItem(items, kPropReal, 4808, fp + offsetof(EntProps, factor), frameOn);
  AddPropItem(items, kPropInt, 2519, fp + offsetof(EntProps, weight), frameOn);
  AddPropItem(items, kPropDistance, 3283, fp + offsetof(EntProps, overshoot), frameOn);
}

// ---- generation -----------------------------------------------------------------------------

namespace {

point Rotated(point o, double c, double s, double x, double y) {
  return point{o.x + x * c - y * s, o.y + x * s + y * c, o.z};
}

void AddChSpace(TKVAddrSpace* ws, EntRecord& e, double factor) {
  AtrRecord a;
  atr_init(a, kAtrReal);
  SetAtrName(a, kAtrTTFChSpace);
  a.value.realVal = factor;
  lgl_addr first = e.atrfirst, last = e.atrlast;
  if (!atr_linkto(a, ws, first, last)) return;
  e.atrfirst = first;
  e.atrlast = last;
  lgl_addr next;
  ent_writehdr(e, false, next);
}

}  // namespace

static bool ParaShowsFrameWhileDragging() {
  return gWidthDrag && Read_Ini_Bool("General", "Show PText/MText Boundary On Entry/Resize", true);
}

void TKVRTFText::Build(ObjDrawContext* ctx) {
  TKVAddrSpace* ws = WorkSpace();
  if (!ws || points.Count() != 1) return;
  point o;
  points.GetPoint(0, o);
  EntRecord owner;
  TKVAddrSpace* space = AddrSpaceFromId(entSpace);
  bool haveOwner = false;
  // The owner is read only when this object is the one its drawing keeps
  // for it, so that reading it attaches nothing new.
  if (space && space->objects && !isnil(entAddr) && space->objects->ObjectOf(entAddr) == this)
    haveOwner = ReadEntityRecord(owner, entAddr, space, false);
  EntProps props;
  GetOwnerProps(true, props);

  ParaLayoutInput in;
  in.block1 = Block1;
  in.block2 = Block2;
  in.text = Text.text;
  in.fontName = FontName.text;
  in.wrapWidth = WrapWidth;
  // A true colour has no palette number: the runs that keep the owner's
  // colour come back as 0 and take it whole.
  const bool trueColour = props.color >= kTrueColorBase;
  in.colour = static_cast<uint8_t>(props.color >= 1 && props.color <= 255 ? props.color : trueColour ? 0 : 1);
  const auto runColour = [&](uint8_t c) { return c == 0 ? props.color : int32_t{c}; };
  in.paperSize = haveOwner && (owner.scaledep & 1) != 0;
  in.lineFeedIsHeight = haveOwner ? ParaLineFeedIsHeight(owner) : true;
  in.reversed = ctx && haveOwner && ParaReadsReversed(owner.readable != 0, ctx->matrix, Block1.Angle);
  ParaLayout lay;
  if (!ParaLayoutCompute(in, lay)) {
    wrterri(kMsgParaTooLarge, true);
    return;
  }
  const double angle = std::isfinite(Block1.Angle) ? Block1.Angle : 0.0;
  const double c = std::cos(angle), s = std::sin(angle);
  // A paragraph placed in a 3D plane view lies in the plane the view shows:
  // its points go through the plane matrix, turned back about the origin by
  // the plane's own plan rotation so that Angle alone turns the text within
  // the plane.
  const bool inPlane = ctx && ctx->planeView && haveOwner && ent_in_plane(owner);
  mat4 plane;
  setident(plane);
  if (inPlane) {
    setrotabout(plane, o, 2, -mat_rotang(ctx->plane));
    catmat(plane, ctx->plane);
  }
  const auto place = [&](double x, double y) {
    const point p = Rotated(o, c, s, x, y);
    if (!inPlane) return p;
    point q;
    pnt_xform(p, q, plane);
    return q;
  };
  const TTFFillRec plainFill = Block2.TTFFill;
  TTFFillRec richFill;
  InitTTFFill(richFill);
  for (const ParaPiece& p : lay.pieces) {
    EntRecord e;
    EntInitIn(ws, e, kEntText, 0);
    const point at = place(p.x, p.y);
    e.text.p1 = at;
    e.text.p2 = at;
    e.text.halign = 0;
    e.text.valign = 1;
    e.text.size = p.height;
    e.text.angle = angle;
    e.text.slant = p.slant;
    e.text.aspect = p.aspect;
    e.text.z1 = at.z;
    e.text.z2 = at.z;
    if (inPlane) ent_set_in_plane(e, true);
    e.text.font.set(p.fontName);
    e.text.fontkind = p.fontKind;
    e.text.fontidx = GetFontIndex(p.fontName, p.fontKind);
    e.text.ttf = Plain() ? plainFill : richFill;
    e.text.underline = p.underline;
    e.text.overline = p.overline;
    e.text.text.set(p.text.substr(0, 255));
    EntProps pp = props;
    pp.color = runColour(p.colour);
    pp.weight = std::clamp<int32_t>(p.weight, 0, 255);
    if (!AddEntity(e, pp)) return;
    if (p.tracking != 1.0) AddChSpace(ws, e, p.tracking);
  }
  for (const ParaBar& b : lay.bars) {
    EntRecord e;
    EntInitIn(ws, e, kEntLine, 0);
    e.line.p1 = place(b.a.x, b.a.y);
    e.line.p2 = place(b.b.x, b.b.y);
    EntProps pp = props;
    pp.color = runColour(b.colour);
    if (!AddEntity(e, pp)) return;
  }
  for (int i = 0; i < 4; ++i) FrameCorners[i] = place(lay.frame[i].x, lay.frame[i].y);
  if (Block1.FrameOn || ParaShowsFrameWhileDragging()) {
    EntRecord e;
    EntInitIn(ws, e, kEntPolygon, 0);
    EntPolygon poly = e.poly;
    poly.nverts = 4;
    for (int i = 0; i < 4; ++i) poly.verts[i] = FrameCorners[i];
    e.poly = poly;
    EntProps fp = Block1.FrameProps;
    // An invisible frame is kept with the object (to snap to) but drawn nowhere.
    fp.options = Block1.FrameVisible ? 0 : 3;
    AddEntity(e, fp);
  }
}

void TKVRTFText::Draw(const EntRecord& e, ObjDrawContext& ctx, int32_t regen) {
  const ObjDrawPipeline* pipe = obj_draw_pipeline();
  const uint8_t knockOut = ent_knockout(e);
  if (!pipe || (knockOut != 1 && knockOut != 2) || !ctx.wantEntities || !ctx.callback) {
    TKVEntityObj::Draw(e, ctx, regen);
    return;
  }
  // The frame is known once the entities are built, and the matrix they are
  // drawn with once the walk has put the object's own in front: the mask
  // goes under the first of them.
  double fx = 1, fy = 1;
  AtrRecord enl;
  if (atr_findin(AddrSpaceFromId(e.space), e.atrfirst, "KnockOut_ENL", enl) && enl.atrtype == kAtrPoint) {
    const point f = enl.value.pntVal;
    if (std::isfinite(f.x) && std::isfinite(f.y) && f.x > 0 && f.y > 0) {
      fx = f.x;
      fy = f.y;
    }
  }
  EntProps props;
  ent_getprops(props, e);
  const bool outline = knockOut == 2 && Block1.FrameOn == 0;
  ObjEntityCallback inner = ctx.callback;
  bool masked = false;
  ctx.callback = [&](const EntRecord& g, ObjDrawContext& oc) {
    if (!masked) {
      masked = true;
      point box[4];  // bottom left, bottom right, top left, top right
      ParaFrameCorners(*this, box);
      txt_mask_draw(*pipe->c, oc.matrix, box[0], box[1], box[3], box[2], props, pipe->mode, false, false, outline,
                    fx, fy, 0);
    }
    inner(g, oc);
  };
  struct Restore {
    ObjDrawContext& ctx;
    ObjEntityCallback inner;
    ~Restore() { ctx.callback = std::move(inner); }
  } restore{ctx, inner};
  TKVEntityObj::Draw(e, ctx, regen);
}

// ---- free functions ---------------------------------------------------------------------------

TKVRTFText* ParaTextOf(const EntRecord& e) {
  if (!ent_istext(e)) return nullptr;
  return dynamic_cast<TKVRTFText*>(ObjectFromId(e.obj.obj));
}

void ParaFrameCorners(const TKVRTFText& obj, point out[4]) {
  const double z = objent_basez(&obj);
  static constexpr int kOrder[4] = {3, 2, 0, 1};
  for (int i = 0; i < 4; ++i) out[i] = point{obj.FrameCorners[kOrder[i]].x, obj.FrameCorners[kOrder[i]].y, z};
}

void InstallParagraphText() {
  EntClassBind(EntClassRegistry(), "TKVRTFText", &TKVRTFText::NewObject);
  EntClassBind(EntClassRegistry(), "TKVPlainText", &TKVPlainText::NewObject);
}

}  // namespace krvn
