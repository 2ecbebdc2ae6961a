#include "exchange/dwg/symbol_xref_convert.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "core/folders.h"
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
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/undo_scopes.h"
#include "files/drawing_names.h"
#include "files/file_crunch.h"
#include "files/xref_attributes.h"
#include "geometry/polygon_set.h"
#include "layers_symbols/xref_clip_boundary.h"
#include "platform/paths.h"
#include "shell/drawform.h"
#include "shell/drawing_windows.h"
#include "shell/file_handoff.h"
#include "shell/main_window.h"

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
  const mat4 m = instance.matrix;
  EntRecord xref;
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
  XrefAtrAddText(xref, "KV-XREF", xref_storedpath(file), kAtrLongString);
  xref_repath(xref, FolderOf(file), false, true);
  for (const std::string& name : layers) XrefAtrAddText(xref, "XREF-LAYER", name.substr(0, 80), kAtrString);
  mat4 id;
  setident(id);
  xclipCopyAttrs(instance, xref, id);
  EntRecord doomed;
  if (ent_getin(doomed, space, instance.addr, false)) ent_del(doomed);
  instance = xref;
  return true;
}

void ImportSelfReferencePlaceholders() {
  TKVAddrSpace* space = ActiveAddrSpace();
  if (!space) return;
  const auto placed = [space] {
    std::vector<EntRecord> found;
    ChainWalkGuard layers;
    for (lgl_addr l = space->firstLayer; !isnil(l) && layers.Visit(l);) {
      LyrRecord r;
      if (!ReadLayerRecord(space, l, r)) break;
      lgl_addr a = r.entfirst;
      for (int32_t n = 0; !isnil(a) && n < r.entcount; ++n) {
        EntRecord e;
        if (!ent_getin(e, space, a, false)) break;
        if (isSelfXrefSymbol(e)) found.push_back(e);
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
    if (SaveDrawingAs(false, false) == 6) wrterri(kMsgSelfXrefSaved, true);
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
  TfFileCrunch crunch(MainWindow());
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
  if (FindOpenDrawing(symbolFile, true)) return true;
  const std::string temp = SymbolEditTempName(SymName(symbol));
  if (!SymbolToDrawingFile(symbol, temp)) return false;
  const TDrawform* owner = ActiveDrawingWindow();
  SymbolEditSetOwner(symbolFile, owner ? owner->Caption() : std::string());
  std::string text = symbolFile + "=" + temp;
  text += '\0';
  CopyDataReceived(kHandOverTempCopy, text, static_cast<int32_t>(text.size()));
  return true;
}

}  // namespace krvn::dxf
