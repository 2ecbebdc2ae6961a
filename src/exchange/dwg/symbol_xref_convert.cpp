#include "exchange/dwg/symbol_xref_convert.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/folders.h"
#include "core/messages.h"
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
