#include "files/xref_bind.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_copy.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_transform.h"
#include "database/iteration_modes.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/stored_entity.h"
#include "database/undo_scopes.h"
#include "database/upcalls.h"
#include "display/redraw.h"
#include "files/drawing_names.h"
#include "files/drawing_password.h"
#include "files/xref_attributes.h"
#include "files/xref_instances.h"
#include "files/xref_spaces.h"
#include "files/xref_walk.h"
#include "layers_symbols/symbol_create.h"
#include "layers_symbols/symbol_files.h"
#include "processing3d/hidden_line/hide_run.h"
#include "processing3d/hidden_line/hide_settings.h"
#include "database/layer_erase.h"
#include "database/views.h"
#include "database/entity_init.h"

namespace krvn {

namespace {

constexpr double kDefaultSpacing = 384.0;
constexpr size_t kFullNameCompare = 81;
// Nested binds deeper than this are a loop the load guard did not see.
constexpr int32_t kMaxBindNesting = 32;

bool g_bindAllA = false;
bool g_bindAllB = false;

std::string NameKey(const std::string& name) {
  std::string k = AnsiUpperCase(TrimBlanks(name));
  if (k.size() > kFullNameCompare) k.resize(kFullNameCompare);
  return k;
}

bool Shows(const EntRecord& inst, const LyrRecord& l) {
  AtrRecord found;
  return xref_findlyr(inst, LyrFullName(l), found);
}

void Erase(const EntRecord& e) {
  const lgl_addr layer = e.layer;
  if (lyr_ontestcur(layer)) ent_draw_dl(e, 0, true);
}

void Draw(const EntRecord& e) {
  const lgl_addr layer = e.layer;
  if (lyr_ontestcur(layer)) ent_draw_dl(e, 1, true);
}

// Whether the password of the referenced drawing was given (or none is
// needed).
bool PasswordGiven(const EntRecord& inst, int32_t symbolMode) {
  if (symbolMode == 2 || !xref_loaded(inst) || xref_isself(inst)) return true;
  const TXRefAddrSpcList* list = CurrentXRefList();
  const TXRefAddrSpcObject* item = list ? list->Item(inst.xref.xrefidx) : nullptr;
  if (!item || !item->header) return true;
  const std::string stored = DrawingPasswordOf(item->header->savevar);
  if (stored.empty()) return true;
  std::string prompt = msg_get(kMsgPasswordBind) + AnsiUpperCase(FileNameOf(item->path)) + "'.";
  if (prompt.size() > kFullNameCompare) prompt.resize(kFullNameCompare);
  return AskForPassword(stored, prompt, kSavevarDrawingPasswordWidth);
}

// Copies the instance's clip attributes onto the target entity.
void CopyClipAttributes(const EntRecord& from, EntRecord& to) {
  for (AtrRecord a : XrefAtrChain(from)) {
    if (AnsiUpperCase(AtrName(a)).rfind("KV-XCLIP", 0) != 0) continue;
    a.next = NilAddr();
    a.prev = NilAddr();
    atr_add2ent(a, to);
  }
}

// The new layer of the drawing for a referenced one: its name, colour and
// settings; on as asked.
bool NewLayerLike(const LyrRecord& source, bool on, LyrRecord& made) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space || lyr_countfrom(space, space->firstLayer) >= LayerLimit) return false;
  if (!lyr_addcopy(made, space, source, true, false)) return false;
  lgl_addr first = space->firstLayer, last = space->lastLayer;
  lyr_append(made, space, first, last);
  space->firstLayer = first;
  space->lastLayer = last;
  made.on = on ? 1 : 0;
  made.lock = -1;
  WriteLayerRecord(made, false);
  // A name over 8 characters keeps the rest in "*KVLYRNAMEX".
  SetFullLayerName(made, true, LyrFullName(source), false);
  ReadLayerRecord(space, made.addr, made);
  return true;
}

void ExplodeEntity(const EntRecord& inst, const EntRecord& child, LyrRecord& target, const mat4& M,
                   const MatParts& parts, bool oldBind) {
  TKVAddrSpace* space = ActiveAddrSpace();
  EntRecord copy;
  const bool copied = ent_copyto(space, child, copy, false, true, true, target);
  if (!isnil(copy.addr)) WriteLayerRecord(target, false);
  if (!copied) return;
  if (copy.kind == kEntText || copy.kind == kEntSymbol || copy.kind == kEntAtrText) copy.readable = inst.readable;
  if (copy.kind == kEntSymbol) {
    copy.spacing = inst.spacing;
  } else {
    copy.spacing = copy.spacing * (inst.spacing / kDefaultSpacing);
  }
  const double factor = inst.spacing;
  if (ent_transable(copy.kind)) {
    ent_tranmat(copy, M, true, false, true, true, true, false);
    xref_hatch_rescale(copy, M, point{0, 0, parts.turn}, factor);
  } else if (oldBind) {
    ent_scale(copy, point{0, 0, 0}, parts.scales, true);
    RotRecord r = MakeRotRecord(point{0, 0, 0}, parts.turn);
    ent_rotatein(copy, r, true);
    ent_movein(copy, parts.origin, true);
    ent_update(copy);
    xref_hatch_rescale(copy, M, point{0, 0, parts.turn}, factor);
  } else {
    ent_tranany(copy, M, true, inst.readable != 0, 0);
    ent_update(copy);
  }
  if (child.grpend) ent_setgrpend(copy, true);
  EntRecord stored;
  if (ent_get(stored, copy.addr, false)) Draw(stored);
}

void BindExploded(const EntRecord& inst, const XrefBindOptions& o, int32_t depth);

void BindNested(const EntRecord& inst, const XrefBindOptions& o, const mat4& M, int32_t depth) {
  TKVAddrSpace* drawing = xref_space(inst);
  if (!drawing || inst.xref.xrefopt3 != 0) return;
  for (const LyrRecord& l : Layers(drawing)) {
    if (o.listedLayersOnly && !Shows(inst, l)) continue;
    ForEachEntity(drawing, l, [&](EntRecord& child) {
      if (child.kind == kEntXRef && child.xref.xrefidx >= 1 && !xref_isself(child)) {
        XrefBindOptions nested = o;
        nested.asSymbol = false;
        nested.extra = M;
        nested.keep = true;
        nested.replace = true;
        BindExploded(child, nested, depth + 1);
      }
      return true;
    });
  }
}

void BindExploded(const EntRecord& inst, const XrefBindOptions& o, int32_t depth) {
  if (depth > kMaxBindNesting) return;
  TKVAddrSpace* drawing = xref_space(inst);
  if (!drawing) return;
  const mat4 im = inst.matrix;  // copied: the record is packed
  if (!mat_finite(im)) return;
  mat4 M;
  matmmat(im, o.extra, M);
  BindNested(inst, o, M, depth);
  MatParts parts;
  mat_decompose(M, parts);
  const bool oldBind = Read_Ini_Bool("General", "XREF_OLDBIND", false);
  TKVAddrSpace* active = ActiveAddrSpace();
  if (drawing != active) {
    bool copiedAll = true;
    ReloadNestedSymbols(SymAnchorOf(drawing).first, drawing, copiedAll);
  }
  for (const LyrRecord& l : Layers(drawing)) {
    const bool shown = Shows(inst, l);
    if (o.listedLayersOnly && !shown) continue;
    LyrRecord target;
    lgl_addr found;
    if (lyr_find_full(LyrFullName(l), found) && ReadLayerRecord(active, found, target)) {
    } else if (!NewLayerLike(l, o.listedLayersOnly || shown, target)) {
      continue;
    }
    if (drawing != active) {
      lyr_copyatrsfrom(target, drawing, l.atrfirst, false, true);
      WriteLayerRecord(target, false);
    }
    // The chain is taken before the first copy: a self reference copies
    // onto the layers it reads.
    std::vector<EntRecord> children;
    ForEachEntity(drawing, l, [&](EntRecord& child) {
      if (child.kind != kEntXRef) children.push_back(child);
      return true;
    });
    for (const EntRecord& child : children) {
      ReadLayerRecord(active, target.addr, target);
      ExplodeEntity(inst, child, target, M, parts, oldBind);
    }
    lyr_endgroup(target.addr);
  }
}

// The symbol instance beside (or in place of) the reference.
void PlaceSymbolInstance(const EntRecord& inst, const SymRec& sym, const mat4& M, const XrefBindOptions& o) {
  EntRecord e;
  EntInitDefault(e, kEntSymbol, 0);
  e.sym.symname.set(SymName(sym));
  const lgl_addr symAddr{sym.addr.page, sym.addr.offset};
  e.sym.symaddr = symAddr;
  e.matrix = M;
  e.readable = inst.readable;
  e.optbytes[6] = inst.optbytes[6];  // the no-clip flag
  e.optbytes[kSymTempMarkOpt] = o.tempMark;
  EntProps props = StateRec.props;
  props.spacing = (std::fabs(mat_xscale(M)) + std::fabs(mat_yscale(M))) / 2 * kDefaultSpacing;
  const lgl_addr layer = inst.layer;
  if (!ent_add2lyr(e, props, layer)) return;
  CopyClipAttributes(inst, e);
  EntRecord stored;
  if (!ent_get(stored, e.addr, false)) return;
  if (ssMember(kSelSetHighlight, inst)) ssAdd(kSelSetHighlight, stored);
  if (o.replace) Draw(stored);
}

// Stores the instance with another matrix (recorded).
void StoreMatrix(const EntRecord& inst, const mat4& M) {
  EntRecord e;
  if (!ent_get(e, inst.addr, false)) return;
  e.matrix = M;
  ent_update(e);
}

// A reference path without its extension (a dot in a folder name is no
// extension).
std::string WithoutExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

AtrRecord TextAtr(const char* name, std::string_view value, int32_t type) {
  AtrRecord a;
  atr_init(a, type);
  SetAtrName(a, name);
  const size_t width = type == kAtrString ? kAtrStringWidth : 255;
  SetAtrString(a, value.substr(0, std::min(value.size(), width)));
  return a;
}

void AddSymbolText(SymRec& sym, const char* name, std::string_view value, int32_t type) {
  AtrRecord a = TextAtr(name, value, type);
  atr_add2sym(a, sym);
}

void AddSymbolMatrix(SymRec& sym, const char* name, const mat4& M) {
  AtrRecord a;
  atr_init(a, kAtrLongString);
  SetAtrName(a, name);
  auto* value = reinterpret_cast<uint8_t*>(&a) + offsetof(AtrRecord, value);
  std::memcpy(value, &M, sizeof M);
  value[0] = static_cast<uint8_t>(sizeof M);
  atr_add2sym(a, sym);
}

// What the hidden-line symbol keeps of its reference: the view it was made
// in, the layers it showed, the file and the reference's own settings, so
// that it can be made again or turned back into the reference.
void XrefSymbolAttributes(const EntRecord& inst, const std::string& base, SymRec& sym) {
  AddSymbolMatrix(sym, kXrefEmatAtr, CurViewMat);
  for (const AtrRecord& a : XrefAtrChain(inst))
    if (XrefAtrNameIs(a, kXrefLayerAtr)) AddSymbolText(sym, kXRefLayerAtrName, AtrString(a), kAtrString);
  AddSymbolText(sym, kXrefSourceAtr, base, kAtrLongString);
  for (const char* copied : {"KV_FILE", "KV-XCLIP_ON", "KV-XCLIP_MIN", "KV-XCLIP_MAX", "KV-XCLIP_NOZ", "DISPNAME"}) {
    AtrRecord a;
    if (!XrefAtrFind(inst, copied, a)) continue;
    a.next = NilAddr();
    a.prev = NilAddr();
    atr_add2sym(a, sym);
  }
  const mat4 m = inst.matrix;
  AddSymbolMatrix(sym, kXrefMatrixAtr, m);
}

// The switches and values the conversion runs with whatever the user set:
// the lines are stored and clipped to the instance's region, hidden parts
// in colour 6, output lines joined whatever their colour but not merged.
// The user's values come back when the conversion ends.
class HiddenSymbolSettings {
 public:
  HiddenSymbolSettings()
      : keep_(SvHideNewLayer()), clip_(SvHideClipToView()), colour_(SvHiddenColour()), opts_(SvHideOptions()) {
    SetSvHideNewLayer(true);
    SetSvHideClipToView(true);
    SetSvHiddenColour(6);
    SetSvHideOptions(6);
  }
  ~HiddenSymbolSettings() {
    SetSvHideNewLayer(keep_);
    SetSvHideClipToView(clip_);
    SetSvHiddenColour(colour_);
    SetSvHideOptions(opts_);
  }
  HiddenSymbolSettings(const HiddenSymbolSettings&) = delete;
  HiddenSymbolSettings& operator=(const HiddenSymbolSettings&) = delete;

 private:
  bool keep_;
  bool clip_;
  int32_t colour_;
  int32_t opts_;
};

}  // namespace

bool lyr_find_full(const std::string& fullName, lgl_addr& addr) {
  const std::string key = NameKey(fullName);
  for (const LyrRecord& l : Layers(ActiveAddrSpace()))
    if (NameKey(LyrFullName(l)) == key) {
      addr = lgl_addr{l.addr};
      return true;
    }
  return false;
}

bool xref_has_content(const EntRecord& inst) {
  TKVAddrSpace* drawing = xref_space(inst);
  if (!drawing) return false;
  bool hasList = false;
  for (const AtrRecord& a : XrefAtrChain(inst))
    if (XrefAtrNameIs(a, kXrefLayerAtr)) hasList = true;
  if (!hasList) return false;
  bool any = false;
  for (const LyrRecord& l : Layers(drawing)) {
    if (any) break;
    if (isnil(l.entfirst) || !l.on || !Shows(inst, l)) continue;
    ForEachEntity(drawing, l, [&](EntRecord& child) {
      if (child.kind != kEntXRef ||
          (child.xref.xrefidx != kXrefSelf && inst.xref.xrefopt3 == 0 && XrefSettings().displayNesting))
        any = true;
      return !any;
    });
  }
  return any;
}

void xref_hatch_rescale(const EntRecord& e, const mat4& M, point rotation, double spacingFactor) {
  if (!e.hatched) return;
  Styles().HatchFollow(e, M, rotation.z, spacingFactor / kDefaultSpacing);
}

void xref_copy_symbols(const EntRecord& inst) {
  TKVAddrSpace* drawing = xref_space(inst);
  TKVAddrSpace* active = ActiveAddrSpace();
  if (!drawing || drawing == active) return;
  std::vector<EntRecord> chain{inst};
  for (size_t i = 0; i < chain.size() && i < static_cast<size_t>(kMaxBindNesting); ++i) {
    TKVAddrSpace* from = xref_space(chain[i]);
    if (!from || from == active) continue;
    ChainWalkGuard guard;
    SymRec s;
    for (lgl_addr a = SymAnchorOf(from).first; !isnil(a) && guard.Visit(a) && sym_getin(from, s, a, false);
         a = s.next) {
      SymRec have, out;
      if (!FindSymbolByName(active, SymName(s), have)) CopySymbolDef(s, out, active, false, true);
    }
    if (chain[i].xref.xrefopt3 != 0) continue;
    for (const LyrRecord& l : Layers(from)) {
      if (!Shows(chain[i], l)) continue;
      ForEachEntity(from, l, [&](EntRecord& child) {
        if (child.kind == kEntXRef && child.xref.xrefidx >= 1 && !xref_isself(child)) chain.push_back(child);
        return true;
      });
    }
  }
}

bool xref_symbol_from_instance(const EntRecord& inst, SymRec& out, bool noNestedExpansion) {
  if (!xref_loaded(inst)) return false;
  std::string base;
  if (!XrefAtrText(inst, kXrefDispNameAtr, base) || TrimBlanks(base).empty()) {
    base = FileNameOf(xref_name(inst.addr));
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.resize(dot);
  }
  base = TrimBlanks(base);
  std::string name = base;
  SymRec taken;
  for (int n = 1; FindSymbolByName(ActiveAddrSpace(), name, taken) && n < 1000000; ++n)
    name = base + "(" + std::to_string(n) + ")";
  ModeRecord mode;
  mode_init(mode);
  mode_1ent(mode, inst);
  SymCreateOptions options;
  options.adjustAnnotations = true;
  options.clearAttributes = true;
  options.trackExtents = true;
  // The switch that expands nested references on all their layers has no
  // place in the settings records yet: they are expanded on their shown
  // layers.
  (void)noNestedExpansion;
  return symCreateFromMode(out, mode, point{0, 0, 0}, options, name);
}

bool xref_bind(const EntRecord& given, const XrefBindOptions& o) {
  EntRecord inst;
  if (given.kind != kEntXRef || !ent_get(inst, given.addr, false)) return true;
  ShowBusyCursor(true);
  struct BusyOff {
    ~BusyOff() { ShowBusyCursor(false); }
  } busyOff;
  if (o.asSymbol && xref_is_empty(inst)) return true;
  if (!PasswordGiven(inst, o.symbolMode)) return false;

  if (o.highlighted) {
    ssDel(kSelSetHighlight, inst);
    ent_get(inst, given.addr, false);
  } else if (o.replace && !o.keep) {
    Erase(inst);
  }

  NestedStep step;
  if (inst.xref.xrefidx == kXrefSelf) {
    xref_attach(inst, true, false, true, true, 0);
    xref_drop_vanished_layers(inst);
    ent_get(inst, given.addr, false);
  }

  if (o.asSymbol) {
    if (xref_loaded(inst)) {
      xref_copy_symbols(inst);
      const mat4 im = inst.matrix;
      mat4 M;
      matmmat(im, o.extra, M);
      StoreMatrix(inst, XrefBindOptions::IdentityMatrix());
      ent_get(inst, given.addr, false);
      SymRec sym;
      const bool made = xref_symbol_from_instance(inst, sym, o.symbolMode != 0);
      if (made && (o.replace || o.symbolMode != 0)) PlaceSymbolInstance(inst, sym, M, o);
      StoreMatrix(inst, M);
    }
  } else {
    BindExploded(inst, o, 0);
  }

  if (o.replace && !o.keep) {
    EntRecord fresh;
    if (ent_get(fresh, given.addr, false)) ent_del(fresh);
  }
  LayerSymbolWindows().RefreshLayerManager();
  return true;
}

bool xref_bind_all_symbols(bool optionA, bool optionB, uint8_t tempMark) {
  const bool previous = g_bindAllB;
  const bool savedA = g_bindAllA;
  g_bindAllA = optionA;
  g_bindAllB = optionB;
  for (EntRecord inst : XrefInstances()) {
    const lgl_addr layer = inst.layer;
    LyrRecord l;
    if (!lyr_get(layer, l) || !l.on) continue;
    const int32_t lock = l.lock;
    if (lock == 1) lyr_lock(layer, false);
    XrefBindOptions o;
    o.listedLayersOnly = true;
    o.asSymbol = true;
    o.symbolMode = 2;
    o.tempMark = tempMark;
    xref_bind(inst, o);
    if (lock == 1) lyr_lock(layer, true);
  }
  g_bindAllA = savedA;
  g_bindAllB = previous;
  return previous;
}

bool XrefBindAllOptionA() { return g_bindAllA; }
bool XrefBindAllOptionB() { return g_bindAllB; }

int32_t xref_to_symbol(const EntRecord& given, lgl_addr* madeAt) {
  if (madeAt) *madeAt = NilAddr();
  EntRecord inst;
  if (given.kind != kEntXRef || !ent_get(inst, given.addr, false)) return 1;
  const std::string path = inst.xref.xrefpath.str();
  const std::string base = WithoutExtension(path);
  std::string savedMessage;
  getmsgline(savedMessage);
  std::string progress;
  strcpyi(progress, kShortMax, -1830);
  strappend(progress, kShortMax, xref_name(inst.addr));
  strcati(progress, kShortMax, -1829);
  wrtmsg(progress, true);
  clrerr();
  NestedStep step;
  HiddenSymbolSettings settings;

  // The lines the current view shows of the instance alone, on a layer of
  // their own that never joins the chain.
  LyrRecord scratch;
  if (!lyr_initin(scratch)) {
    wrtmsg(savedMessage, true);
    return 1;
  }
  ModeRecord alone;
  mode_init(alone);
  mode_1ent(alone, inst);
  uint8_t result = 0;
  uint8_t newLayer = 1;
  lgl_addr scratchAddr = scratch.addr;
  hide_run(result, newLayer, 0, 1, 1, 0, scratchAddr, alone, 0);
  const bool broken = SvHideBreak() == -1;
  lyr_fetch(scratch.addr, scratch);
  if (!result || broken || isnil(scratch.entfirst)) {
    lyr_erase(scratch);
    wrtmsg(savedMessage, true);
    return broken ? -1 : 1;
  }

  std::string name = TrimBlanks(FileNameOf(base));
  SymRec taken;
  for (int n = 1; FindSymbolByName(ActiveAddrSpace(), name, taken) && n < 1000000; ++n)
    name = TrimBlanks(FileNameOf(base)) + "(" + std::to_string(n) + ")";
  ModeRecord lines;
  mode_init(lines);
  mode_1lyr(lines, scratch.addr);
  SymCreateOptions options;
  options.adjustAnnotations = true;
  options.clearAttributes = true;
  options.trackExtents = true;
  SymRec sym;
  const bool made = symCreateFromMode(sym, lines, point{0, 0, 0}, options, name);
  lyr_fetch(scratch.addr, scratch);
  lyr_erase(scratch);
  if (!made) {
    wrtmsg(savedMessage, true);
    return 1;
  }

  // The lines lie in the view's plane: the instance takes them back to
  // where the view shows them. Its hidden-line source bit marks it as
  // made from a reference, so that it can be turned back into one.
  mat4 back;
  mat_invert(CurViewMat, back);
  EntRecord e;
  EntInitDefault(e, kEntSymbol, 0);
  e.sym.symname.set(SymName(sym));
  const lgl_addr symAddr{sym.addr.page, sym.addr.offset};
  e.sym.symaddr = symAddr;
  e.dispflags = static_cast<uint8_t>(e.dispflags | kSymFromXrefBit);
  e.matrix = back;
  const lgl_addr layer = inst.layer;
  if (!ent_add2lyr(e, StateRec.props, layer)) {
    wrtmsg(savedMessage, true);
    return 1;
  }
  XrefMatrixAtrPut(e, kXrefEmatAtr, CurViewMat);
  XrefAtrAddText(e, kXrefSourceAtr, path, kAtrLongString);
  CopyClipAttributes(inst, e);

  XrefSymbolAttributes(inst, base, sym);
  EntRecord stored;
  if (ent_get(stored, e.addr, false)) Draw(stored);
  if (madeAt) {
    const auto addrCopy = e.addr;
    *madeAt = addrCopy;
  }
  LayerSymbolWindows().SymbolBrowserRefresh();
  wrtmsg(savedMessage, true);
  return 0;
}

bool XrefMatrixAtrPut(EntRecord& e, const char* name, const mat4& M) {
  AtrRecord a;
  atr_init(a, kAtrLongString);
  SetAtrName(a, name);
  auto* value = reinterpret_cast<uint8_t*>(&a) + offsetof(AtrRecord, value);
  std::memcpy(value, &M, sizeof M);
  value[0] = static_cast<uint8_t>(sizeof M);
  return atr_add2ent(a, e);
}

bool XrefMatrixAtrGet(const EntRecord& e, const char* name, mat4& M) {
  AtrRecord a;
  if (!XrefAtrFind(e, name, a)) return false;
  const auto* value = reinterpret_cast<const uint8_t*>(&a) + offsetof(AtrRecord, value);
  std::memcpy(&M, value, sizeof M);
  return true;
}

}  // namespace krvn
