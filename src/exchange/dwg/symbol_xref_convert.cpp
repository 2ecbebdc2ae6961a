#include "exchange/dwg/symbol_xref_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "core/folders.h"
#include "core/short_strings.h"
#include "display/redraw.h"
#include "files/xref_bind.h"
#include "core/settings.h"
#include "database/iteration_modes.h"
#include "database/upcalls.h"
#include "display/display_list.h"
#include "display/drawing_surface.h"
#include "layers_symbols/symbol_files.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/blocks.h"
#include "database/layer_names.h"
#include "files/xref_instances.h"
#include "files/xref_spaces.h"
#include "layers_symbols/symbol_create.h"
#include "platform/dialogs.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/symbol_table.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/undo_scopes.h"
#include "files/drawing_names.h"
#include "files/file_crunch.h"
#include "files/xref_attributes.h"
#include "geometry/polygon_set.h"
#include "database/xref_clip_boundary.h"
#include "platform/paths.h"

namespace krvn::dxf {

namespace {

// The line-type spacing of one foot per unit of the reference's scale.
constexpr double kSelfXrefFootSpacing = 384.0;

std::string ClipUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return s;
}

bool ClipCorners(const EntRecord& e, point& lo, point& hi) {
  return XrefAtrPoint(e, "KV-XCLIP_MIN", lo) && XrefAtrPoint(e, "KV-XCLIP_MAX", hi);
}

// The pairs of the symbol editing list, in the order they were set.
std::vector<std::pair<std::string, std::string>>& SymbolEditList() {
  static std::vector<std::pair<std::string, std::string>> list;
  return list;
}

// The attributes of the symbol definition, in chain order.
std::vector<AtrRecord> SymbolAttributes(TKVAddrSpace* space, const SymRec& def) {
  std::vector<AtrRecord> out;
  ChainWalkGuard guard;
  for (lgl_addr a = def.atrfirst; !isnil(a) && guard.Visit(a);) {
    AtrRecord r;
    if (!ReadAttribRecord(r, space, a)) break;
    out.push_back(r);
    a = r.next;
  }
  return out;
}

const AtrRecord* FindIn(const std::vector<AtrRecord>& attrs, std::string_view name) {
  for (const AtrRecord& a : attrs)
    if (XrefAtrNameIs(a, name)) return &a;
  return nullptr;
}

// A matrix kept in an attribute's value (the first byte is the length mark
// the writer leaves there).
mat4 MatrixOf(const AtrRecord& a) {
  mat4 m;
  const auto* value = reinterpret_cast<const uint8_t*>(&a) + offsetof(AtrRecord, value);
  std::memcpy(&m, value, sizeof m);
  return m;
}

// A copy of the attribute added to the reference, its cached references
// stored after it.
void CopyAttribute(AtrRecord a, EntRecord& xref) {
  a.next = NilAddr();
  a.prev = NilAddr();
  a.addr = NilAddr();
  if (atr_add2ent(a, xref)) xref_store_ents(xref);
}

// The reference that takes an instance's place: kind 12 on the instance's
// layer with the current properties, a line-type spacing of 384 times the
// mean of the matrix's X and Y scales, the file in "KV-XREF", pointed at the
// file's folder (or marked as the drawing's own). False when it could not
// be stored.
bool NewReferenceFor(const EntRecord& instance, const std::string& file, const mat4& m, bool self, EntRecord& xref) {
  ent_init(xref, kEntXRef);
  EntXRef x = xref.xref;
  x.xrefpath.set(FileNameOf(file));
  x.pathblob = NilAddr();
  x.xrefidx = 0;
  xref.xref = x;
  xref.matrix = m;
  point scales;
  mat_scales(m, scales);
  xref.spacing = kSelfXrefFootSpacing * (std::fabs(scales.x) + std::fabs(scales.y)) / 2;
  EntProps props;
  ent_getprops(props, xref);
  if (!ent_add2lyr(xref, props, instance.layer)) return false;
  XrefAtrAddText(xref, kXrefPathAtr, xref_storedpath(file), kAtrLongString);
  xref_repath(xref, FolderOf(file), false, self);
  return true;
}

// The instance leaves the screen and the drawing; the reference shows.
void DeleteAndDraw(EntRecord& instance, const EntRecord& xref) {
  EntRecord doomed;
  if (ent_get(doomed, instance.addr, false)) ent_del(doomed);
  EntRecord shown;
  if (ent_get(shown, xref.addr, false) && lyr_ontestcur(shown.layer)) ent_draw_dl(shown, 1, true);
  instance = shown;
}

// The instance's clip onto the reference and the instance erased; with
// finish, it is deleted and the reference drawn too.
void ReplaceInstance(EntRecord& instance, EntRecord& xref, bool finish) {
  mat4 id;
  setident(id);
  xclipCopyAttrs(instance, xref, id);
  if (lyr_ontestcur(instance.layer)) ent_draw_dl(instance, 0, true);
  if (finish) DeleteAndDraw(instance, xref);
}

}  // namespace

bool xclipOutlineMake(const EntRecord& e, EntRecord& outline, int32_t& lockWord) {
  point lo, hi;
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space || !ClipCorners(e, lo, hi)) return false;
  const NestedStep step;
  LyrRecord layer;
  if (!ReadLayerRecord(space, e.layer, layer)) return false;
  lockWord = layer.lock;
  layer.lock = -1;
  lyr_put(layer);

  Tgpc_polygon poly;
  mat4 id;
  setident(id);
  point plo = lo, phi = hi;
  xclipPolyGet(plo, phi, e, true, poly, id);
  std::vector<point> corners;
  if (poly.ContourCount() == 1 && poly.VertexCount(0) > 2) {
    for (int32_t j = 0; j < poly.VertexCount(0); ++j) {
      point p;
      poly.GetPoint(0, j, p, 0);
      corners.push_back(p);
    }
  } else {
    corners = {lo, {hi.x, lo.y, 0}, hi, {lo.x, hi.y, 0}};
  }
  const mat4 m = e.matrix;
  const double z = m[3][2];

  ent_init(outline, kEntPolyline);
  lgl_addr first = NilAddr(), last = NilAddr();
  for (const point& c : corners) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = point{c.x, c.y, z};
    if (!polyvert_add(v, first, last)) {
      polyvert_delall(space, first, last);
      return false;
    }
  }
  EntPolyline pl = outline.pline;
  pl.vfirst = first;
  pl.vlast = last;
  pl.closed = 1;
  pl.z1 = z;
  pl.z2 = z;
  pl.voidfirst = NilAddr();
  pl.voidlast = NilAddr();
  outline.pline = pl;
  EntProps props;
  ent_getprops(props, outline);
  return ent_add2lyr(outline, props, e.layer);
}

void xclipCopyAttrs(const EntRecord& source, EntRecord& target, const mat4& m) {
  point lo, hi;
  if (!ClipCorners(source, lo, hi)) return;
  Tgpc_polygon poly;
  mat4 id;
  setident(id);
  point plo = lo, phi = hi;
  xclipPolyGet(plo, phi, source, true, poly, id);
  if (poly.TotalVertices() == 0) {
    point a, b;
    pnt_xform(lo, a, m);
    pnt_xform(hi, b, m);
    lo = point{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    hi = point{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  } else {
    Tgpc_polygon moved;
    for (int32_t i = 0; i < poly.ContourCount(); ++i) {
      moved.NewContour();
      for (int32_t j = 0; j < poly.VertexCount(i); ++j) {
        point p, q;
        poly.GetPoint(i, j, p, 0);
        pnt_xform(p, q, m);
        moved.AddPoint(q);
      }
      moved.CloseContour(false, 3);
    }
    Point2D a, b;
    if (moved.ContourCount() > 0 && moved.GetExtents(a, b, true) && xclipPolyPut(target, moved)) {
      lo = point{a.x, a.y, lo.z};
      hi = point{b.x, b.y, hi.z};
    }
  }
  XrefAtrSetPoint(target, "KV-XCLIP_MIN", lo);
  XrefAtrSetPoint(target, "KV-XCLIP_MAX", hi);
  int32_t on = 0;
  if (XrefAtrInt(source, "KV-XCLIP_ON", on)) XrefAtrSetInt(target, "KV-XCLIP_ON", on);
  AtrRecord noz;
  if (XrefAtrFind(source, "KV-XCLIP_NOZ", noz) && !XrefAtrFind(target, "KV-XCLIP_NOZ", noz))
    XrefAtrAddText(target, "KV-XCLIP_NOZ", "", kAtrString);
}

bool EntXrefName(const EntRecord& e, std::string& name) { return XrefAtrText(e, "KV-XREF", name); }

std::string ActiveDrawingFileName() {
  const TXRefAddrSpcList* list = CurrentXRefList();
  return list ? list->DrawingName() : std::string();
}

bool SymbolToSelfXref(EntRecord& instance) {
  TKVAddrSpace* space = ActiveAddrSpace();
  const std::string file = ActiveDrawingFileName();
  SymRec def;
  if (!space || file.empty() || instance.kind != kEntSymbol || !sym_getin(space, def, instance.sym.symaddr, false))
    return false;
  // The layers the symbol's entities lie on, by full name, sorted, once.
  std::set<std::string> layers;
  {
    lgl_addr a = def.entfirst;
    for (int32_t guard = 0; !isnil(a) && guard <= def.entcount; ++guard) {
      EntRecord x;
      if (!ent_getin(x, space, a, false)) break;
      LyrRecord l;
      if (ReadLayerRecord(space, x.layer, l)) layers.insert(GetFullLayerName(l));
      a = x.next;
    }
  }
  EntRecord xref;
  const mat4 m = instance.matrix;
  if (!NewReferenceFor(instance, file, m, true, xref)) return false;
  for (const std::string& name : layers) XrefAtrAddText(xref, kXrefLayerAtr, name.substr(0, 80), kAtrString);
  ReplaceInstance(instance, xref, true);
  return true;
}

bool SymbolToXref(EntRecord& instance) {
  TKVAddrSpace* own = AddrSpaceFromId(instance.space);
  SymRec def;
  if (!own || instance.kind != kEntSymbol || !sym_getin(own, def, instance.sym.symaddr, false)) return false;
  const std::vector<AtrRecord> attrs = SymbolAttributes(own, def);
  const AtrRecord* ref = FindIn(attrs, kXrefPathAtr);
  if (!ref || TrimBlanks(AtrString(*ref)).empty()) return false;
  std::string file = AtrString(*ref) + DwgExtension(true, false);
  const std::string active = ActiveDrawingFileName();
  if (xref_refself(file) && !active.empty() && platform::FileExists(active)) file = active;

  mat4 m;
  setident(m);
  if (const AtrRecord* a = FindIn(attrs, kXrefMatrixAtr)) m = MatrixOf(*a);
  mat4 emat;
  if (XrefMatrixAtrGet(instance, kXrefEmatAtr, emat)) catmat(m, emat);
  const mat4 own_m = instance.matrix;
  catmat(m, own_m);

  EntRecord xref;
  if (!NewReferenceFor(instance, file, m, xref_refself(file), xref)) return false;
  XrefAtrAddText(xref, kXrefFileAtr, file.substr(0, kAtrStringWidth), kAtrString);
  xref_store_ents(xref);
  xref_attach(xref, false, false, true, false, 0);
  if (XrefAtrDeleteAll(xref, kXrefLayerAtr) > 0) xref_store_ents(xref);
  ReplaceInstance(instance, xref, false);
  for (const AtrRecord& a : attrs) {
    if (!XrefAtrNameIs(a, kXrefLayerAtr)) continue;
    CopyAttribute(a, xref);
  }
  for (const char* name : {"KV_XREF", "KV_FILE", "KV-XCLIP_ON", "KV-XCLIP_MIN", "KV-XCLIP_MAX", "KV-XCLIP_NOZ",
                           "DISPNAME"})
    if (const AtrRecord* a = FindIn(attrs, name)) {
      // The reference's own "KV_FILE" gives way to the symbol's.
      if (std::string_view(name) == kXrefFileAtr) XrefAtrDeleteAll(xref, kXrefFileAtr);
      CopyAttribute(*a, xref);
    }
  DeleteAndDraw(instance, xref);
  return true;
}

bool SymbolToXrefFile(EntRecord& instance, const std::string& fileName) {
  TKVAddrSpace* own = AddrSpaceFromId(instance.space);
  SymRec def;
  if (!own || instance.kind != kEntSymbol || !sym_getin(own, def, instance.sym.symaddr, false)) return false;
  if (isSelfXrefSymbol(instance) && !ActiveDrawingFileName().empty()) return SymbolToSelfXref(instance);
  if (!SymbolToDrawingFile(def, fileName)) return false;
  EntRecord xref;
  const mat4 m = instance.matrix;
  if (!NewReferenceFor(instance, fileName, m, false, xref)) return false;
  // The new reference shows every layer of the drawing it was written as.
  if (TKVAddrSpace* drawing = xref_space(xref)) {
    ChainWalkGuard guard;
    for (lgl_addr l = drawing->firstLayer; !isnil(l) && guard.Visit(l);) {
      LyrRecord r;
      if (!ReadLayerRecord(drawing, l, r)) break;
      XrefAtrAddText(xref, kXrefLayerAtr, ClipUpper(TrimBlanks(GetFullLayerName(r))).substr(0, kAtrStringWidth),
                     kAtrString);
      l = r.next;
    }
    xref_store_ents(xref);
  }
  ReplaceInstance(instance, xref, true);
  return true;
}

void ImportSelfReferencePlaceholders() {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  // The symbols come first: a drawing without a placeholder symbol (nearly
  // every one) has no instance to look for among all its entities.
  {
    bool any = false;
    const SymAnchor anchor = SymAnchorOf(space);
    lgl_addr a = anchor.first;
    ChainWalkGuard symbols;
    for (int32_t n = 0; !any && !isnil(a) && n <= anchor.count && symbols.Visit(a); ++n) {
      SymRec sym;
      if (!sym_getin(space, sym, a, false)) break;
      EntRecord probe;
      ent_init(probe, kEntSymbol);
      probe.space = AddrSpaceIdOf(space);
      EntSymbol s = probe.sym;
      s.symaddr = a;
      probe.sym = s;
      any = isSelfXrefSymbol(probe);
      const lgl_addr next = sym.next;  // copied: the record is packed
      a = next;
    }
    if (!any) return;
  }
  const auto placed = [space] {
    std::vector<EntRecord> found;
    // A placeholder is a property of the symbol: each definition is looked
    // into once, not once for each of its instances.
    std::map<std::pair<int32_t, int32_t>, bool> placeholder;
    ChainWalkGuard layers;
    for (lgl_addr l = space->firstLayer; !isnil(l) && layers.Visit(l);) {
      LyrRecord r;
      if (!ReadLayerRecord(space, l, r)) break;
      lgl_addr a = r.entfirst;
      for (int32_t n = 0; !isnil(a) && n < r.entcount; ++n) {
        EntRecord e;
        if (!ent_getin(e, space, a, false)) break;
        if (e.kind == kEntSymbol) {
          const lgl_addr def = e.sym.symaddr;  // by value: the record is packed
          const auto [at, added] = placeholder.try_emplace({def.page, def.offset}, false);
          if (added) at->second = isSelfXrefSymbol(e);
          if (at->second) found.push_back(e);
        }
        a = e.next;
      }
      l = r.next;
    }
    return found;
  };
  std::vector<EntRecord> instances = placed();
  if (instances.empty()) return;
  const int answer = platform::ShowMessageDialog(msg_get(kMsgSelfXrefQuestion1) + "\n\n" +
                                                     msg_get(kMsgSelfXrefQuestion2),
                                                 platform::kMtConfirmation, platform::kMbYesNo);
  if (answer == platform::kMrYes) {
    if (Shell().SaveDrawingAs(false, false) == 6) wrterri(kMsgSelfXrefSaved, true);
    std::vector<std::string> names;
    for (EntRecord& e : instances) {
      if (!platform::FileExists(ActiveDrawingFileName())) break;
      const std::string name = e.sym.symname.str();
      if (SymbolToSelfXref(e) && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    if (!names.empty()) PurgeNamedSymbols(names);
  }
  clrerr();
}

bool SymbolToDrawingFile(const SymRec& symbol, const std::string& fileName) {
  TfFileCrunch crunch(Shell().MainWidget());
  return crunch.WriteSymbolAsDrawing(symbol, fileName);
}

void SymbolEditSetOwner(const std::string& symbolFile, const std::string& ownerCaption) {
  auto& list = SymbolEditList();
  for (auto& [name, owner] : list)
    if (ClipUpper(name) == ClipUpper(symbolFile)) {
      owner = ownerCaption;
      return;
    }
  list.emplace_back(symbolFile, ownerCaption);
}

namespace {

// The caption of the drawing the symbol file was opened from; empty when
// the list has none.
std::string OwnerCaption(const std::string& symbolFile) {
  for (const auto& [name, owner] : SymbolEditList())
    if (ClipUpper(name) == ClipUpper(symbolFile)) return owner;
  return {};
}

// While the editor's symbol is made and written back.
bool g_symbolSaving = false;

}  // namespace

int32_t SymbolEditSave(const std::string& symbolFile, bool toFile) {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space || g_symbolSaving) return kSymbolEditNotWritten;
  struct Switch {
    Switch() { g_symbolSaving = true; }
    ~Switch() { g_symbolSaving = false; }
  } saving;
  const NestedStep step;
  const std::string name = ChangeFileExt(symbolFile, "");
  ModeRecord mode;
  mode_init(mode);
  mode_lyr(mode, kWalkAllLayers);
  SymCreateOptions options;
  options.trackExtents = true;
  SymRec sym;
  // The symbol's "*currlayer" (made with it) remembers the current layer.
  if (!symCreateFromMode(sym, mode, point{0, 0, 0}, options, name)) return kSymbolEditNotWritten;

  if (OwnerCaption(symbolFile).empty()) {
    const std::string owner = Shell().HasActiveDrawing() ? OwnerCaption(Shell().ActiveDrawingName()) : std::string();
    if (!owner.empty()) SymbolEditSetOwner(symbolFile, owner);
  }
  int32_t result = kSymbolEditNotWritten;
  if (toFile) {
    if (SaveSymbolFile(sym, symbolFile, false) == kSymFileOk) result = kSymbolEditWritten;
  } else if (TKVAddrSpace* ownerSpace = Shell().DrawingSpaceOf(OwnerCaption(symbolFile))) {
    // The owner's symbol of the name is refilled in place, so its instances
    // show the new contents; the owner's own undo does not hold this.
    SymRec copied;
    if (CopySymbolDefUnrecorded(sym, copied, ownerSpace, true, true)) {
      Shell().DisplayListIncomplete(OwnerCaption(symbolFile));
      if (Read_Ini_Bool("Debug", "Write Symbol", false)) SaveSymbolFile(sym, symbolFile, false);
      result = kSymbolEditWritten;
    }
  }
  if (result == kSymbolEditWritten) LayerSymbolWindows().SymbolBrowserRefresh();
  SymRec gone;
  if (sym_getin(space, gone, sym.addr, false)) sym_delete(gone);
  return result;
}

std::string SymbolEditOwner(const std::string& symbolFile) {
  for (const auto& [name, owner] : SymbolEditList())
    if (ClipUpper(name) == ClipUpper(symbolFile)) return ClipUpper(FileNameOf(owner));
  return {};
}

void SymbolEditForget(const std::string& fileName) {
  auto& list = SymbolEditList();
  const std::string key = ClipUpper(fileName);
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const auto& p) { return ClipUpper(p.first) == key || ClipUpper(p.second) == key; }),
             list.end());
}

std::string SymbolEditTempName(const std::string& symbolName) {
  const std::string folder = GetPathFolder(PATH_SWAP, true);
  const std::string base = folder + FileTitleOf(symbolName);
  const std::string ext = DwgExtension(true, false);
  for (int32_t n = 0;; ++n) {
    const std::string name = base + std::to_string(n);
    if (!platform::FileExists(name) && !platform::FileExists(name + ext)) return name + ext;
  }
}

bool SymbolEditOpen(const SymRec& symbol) {
  const std::string symbolFile = ChangeFileExt(SymName(symbol), msg_get(kMsgSymbolEditExt));
  if (Shell().FindOpenDrawing(symbolFile, true)) return true;
  const std::string temp = SymbolEditTempName(SymName(symbol));
  if (!SymbolToDrawingFile(symbol, temp)) return false;
  SymbolEditSetOwner(symbolFile, Shell().ActiveDrawingName());
  Shell().OpenTempCopy(symbolFile, temp);
  return true;
}

}  // namespace krvn::dxf
