#include "files/old_drawing_convert.h"

#include <cstring>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/palette.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/db_errors.h"
#include "database/drawing_init.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/polyline_voids.h"
#include "database/poly_vertices.h"
#include "database/selection_sets.h"
#include "database/stored_entity.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "display/view_routines.h"
#include "files/drawing_names.h"
#include "files/atomic_file.h"
#include "files/file_compressor.h"
#include "files/new_drawing.h"
#include "files/open_drawing.h"
#include "files/save_drawing.h"
#include "files/version_probe.h"
#include "database/symbol_table.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "commands/drawing_context.h"

namespace krvn {

namespace {

// Legacy layer key to the new layer's address; a lookup that finds its key
// moves the pair to the front.
std::vector<std::pair<LegacyKey, lgl_addr>>& LayerMap() {
  static std::vector<std::pair<LegacyKey, lgl_addr>> map;
  return map;
}

lgl_addr MapLayer(LegacyKey key, lgl_addr fallback) {
  auto& map = LayerMap();
  const auto it = std::find_if(map.begin(), map.end(), [key](const auto& p) { return p.first == key; });
  if (it == map.end()) return fallback;
  std::rotate(map.begin(), it, it + 1);
  return map.front().second;
}

std::string& LastWorkFile() {
  static std::string name;
  return name;
}

point Widen(const LegacyPoint& p) { return point{p.x, p.y, p.z}; }

mat4 WidenMatrix(const float* m) {
  mat4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.m[r][c] = m[r * 4 + c];
  return out;
}

bool Supported(uint8_t kind) {
  return kind == kEntLine || kind == kEntCircle || kind == kEntArc || kind == kEntSymbol || kind == kEntXRef ||
         kind == kEntPolyline;
}

// An older attribute as a paged one; false for a type the format lacks.
bool ConvertAttribute(const LegacyAttributeRecord& l, AtrRecord& a) {
  switch (l.type) {
    case kAtrInteger:
      atr_init(a, kAtrInteger);
      a.value.intVal = l.integer;
      break;
    case kAtrReal:
    case kAtrDistance:
    case kAtrAngle:
      atr_init(a, l.type);
      a.value.realVal = l.real;
      break;
    case kAtrPoint:
      atr_init(a, kAtrPoint);
      a.value.pntVal = Widen(l.point);
      break;
    case kAtrString:
    case kAtrLongString:
      atr_init(a, l.type);
      SetAtrString(a, LegacyText(l.text, sizeof l.text));
      break;
    default:
      return false;
  }
  SetAtrName(a, LegacyText(l.name, sizeof l.name));
  return true;
}

std::vector<AtrRecord> Attributes(LegacyKey chain) {
  std::vector<AtrRecord> out;
  LegacyAttributeRecord l;
  for (LegacyKey c = chain; GetAttribute(c, l);) {
    AtrRecord a;
    if (ConvertAttribute(l, a)) out.push_back(a);
  }
  return out;
}

// The reference path split over "KV-XREF" and "KV-XREF2" joined, listed
// once, and pointed at the converted drawing.
void JoinReferencePath(const LegacyEntityRecord& legacy, AtrRecord& a, XrefPathList& xrefs) {
  std::string path = AtrString(a);
  if (path.size() > 79) path.resize(79);
  LegacyAttributeRecord rest;
  if (FindAttribute(legacy.attributes, "KV-XREF2", rest)) path += LegacyText(rest.text, sizeof rest.text);
  if (std::find(xrefs.begin(), xrefs.end(), path) == xrefs.end()) xrefs.push_back(path);
  atr_init(a, kAtrLongString);
  SetAtrName(a, "KV-XREF");
  SetAtrString(a, ChangeFileExt(path, DwgExtension(true, false)));
}

lgl_addr SymbolLayer(TKVAddrSpace* space) {
  SymAnchor anchor = SymAnchorOf(space);
  LyrRecord out;
  if (FindLayerByFullName(space, anchor.firstLayer, DefaultLayerName(), out)) return out.addr;
  LyrRecord source;
  std::memset(&source, 0, sizeof source);
  lyr_setnew(source);
  source.on = 1;
  SetLyrName(source, DefaultLayerName());
  if (!lyr_appendcopy(space, anchor.firstLayer, anchor.lastLayer, out, source)) return NilAddr();
  SetSymAnchor(space, anchor);
  return out.addr;
}

bool AddVertices(LegacyKey chain, lgl_addr& first, lgl_addr& last) {
  LegacyVertexRecord lv;
  LegacyKey second = 0;
  bool any = false;
  for (LegacyKey c = chain; GetDBPolylineVertices(c, second, lv);) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = Widen(lv.pnt);
    v.bulge = std::isfinite(lv.bulge) ? lv.bulge : 0.0;
    v.shape = v.bulge != 0.0 ? kPvertArc : kPvertStraight;
    if (!polyvert_add(v, first, last)) break;
    any = true;
  }
  return any;
}

double Rounded(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  char* end = nullptr;
  const double back = std::strtod(text, &end);
  return end && *end == 0 ? back : v;
}

void ConvertList(const float* values, int16_t storedCount, ValueListRecord& list, int which) {
  int32_t count = storedCount;
  if (count > kValueListEntries || count < 0) {
    // A count past the list is damage: the list keeps what fits.
    wrtsesslog(msg_get(kMsgLegacyListClamped) + std::to_string(count));
    count = std::clamp<int32_t>(count, 0, kValueListEntries);
  }
  for (int i = 0; i < kValueListEntries; ++i) {
    // The stored list lies unaligned in its packed record.
    float v = 0.0f;
    if (i < count) std::memcpy(&v, values + i, sizeof v);
    list.values[i] = i < count ? (which == 1 ? LegacyAngle(v) : LegacyRound(v)) : 0.0;
  }
  list.count = count;
}

// The saved views, their layer lists through the layer map, and the plot
// attributes of plot views.
void ConvertLegacyViews(TKVAddrSpace* space, LegacyKey chain) {
  LegacyViewRecord lv;
  for (LegacyKey c = chain; GetView(c, lv);) {
    ViewRecord v;
    view_init(v);
    SetViewName(v, LegacyName(lv.name, sizeof lv.name));
    lgl_addr first = NilAddr(), last = NilAddr();
    LegacyKey keys[kListEntries];
    for (LegacyKey lc = lv.layers; GetViewLayerAddr(lc, keys);)
      for (LegacyKey k : keys)
        if (!LegacyKeyNil(k))
          if (const lgl_addr a = MapLayer(k, NilAddr()); !isnil(a)) list_addin(space, first, last, true, a);
    v.lyrFirst = first;
    v.lyrLast = last;
    if (lv.plot == 1) {
      lgl_addr afirst = NilAddr(), alast = NilAddr();
      auto real = [&](const char* name, double value) {
        AtrRecord a;
        atr_init(a, kAtrReal);
        SetAtrName(a, name);
        a.value.realVal = value;
        atr_linkto(a, space, afirst, alast);
      };
      if (lv.plotAngle != 0.0f && std::isfinite(lv.plotAngle)) {
        real("KV-PLOT_ANG", lv.plotAngle);
        AtrRecord centre;
        atr_init(centre, kAtrPoint);
        SetAtrName(centre, "KV-PLOT_CENT");
        centre.value.pntVal = Widen(lv.plotCentre);
        atr_linkto(centre, space, afirst, alast);
      }
      // Values out of range take the window position of the view's point.
      double px = 0, py = 0;
      view_dwg_to_pix(px, py, 0.0, 0.0);
      real("KV-PLOT_RHT", lv.plotRight > 0 && lv.plotRight < 5000 ? lv.plotRight : px);
      real("KV-PLOT_TOP", lv.plotTop > 0 && lv.plotTop < 5000 ? lv.plotTop : py);
      v.atrFirst = afirst;
      v.atrLast = alast;
    }
    if (!view_add(v)) break;
  }
}

}  // namespace

double LegacyRound(float v) {
  if (!std::isfinite(v)) return 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", static_cast<double>(v));
  // 7 significant digits at most.
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.7g", std::strtod(text, nullptr));
  char* end = nullptr;
  const double back = std::strtod(digits, &end);
  return end && *end == 0 ? back : Rounded(v, 4);
}

double LegacyAngle(float v) {
  const float pi = 3.14159265f;
  const float degrees = v * 180.0f / pi;
  return LegacyRound(degrees) * 3.14159265358979323846 / 180.0;
}

std::string LastConversionWorkFile() { return LastWorkFile(); }

bool ConvertLegacyEntity(TKVAddrSpace* space, const LegacyEntityRecord& l, SymRec* symbol, XrefPathList& xrefs,
                         bool /*layerFileMode*/) {
  if (!Supported(l.kind)) return false;
  EntRecord e;
  ent_init(e, l.kind);
  EntProps props = StateRec.props;
  props.color = l.colour;
  props.ltype = l.ltype;
  props.weight = l.weight;
  props.pen = l.pen;
  props.factor = 8.0;
  switch (l.kind) {
    case kEntLine:
      e.line.p1 = Widen(l.line.p1);
      e.line.p2 = Widen(l.line.p2);
      break;
    case kEntCircle:
    case kEntArc:
      e.circle.centre = Widen(l.circle.centre);
      e.circle.radius = l.circle.radius;
      e.circle.startang = LegacyAngle(l.circle.start);
      e.circle.endang = LegacyAngle(l.circle.end);
      break;
    case kEntSymbol:
      e.sym.symname.set(LegacyName(l.instance.name, sizeof l.instance.name));
      e.sym.symaddr = NilAddr();
      e.sym.symdata = NilAddr();
      e.matrix = WidenMatrix(l.instance.matrix);
      break;
    case kEntXRef:
      e.xref.xrefidx = 0;
      e.matrix = WidenMatrix(l.reference.matrix);
      break;
    case kEntPolyline: {
      lgl_addr first = NilAddr(), last = NilAddr();
      if (!AddVertices(l.polyline.vertices, first, last)) return false;
      e.pline.vfirst = first;
      e.pline.vlast = last;
      e.pline.closed = l.polyline.closed ? 1 : 0;
      e.pline.voidfirst = NilAddr();
      e.pline.voidlast = NilAddr();
      break;
    }
  }
  e.ssbits = 0;
  // Stored at the end of the current layer, or of the symbol's chain.
  if (symbol) {
    const lgl_addr symLayer = SymbolLayer(space);
    lgl_addr first = symbol->entfirst, last = symbol->entlast, at;
    int32_t count = symbol->entcount;
    if (isnil(symLayer) ||
        !WriteNewEntity(space, e, props, symLayer, at, count, nullptr, nullptr, false, last, first, true))
      return false;
    symbol->entfirst = first;
    symbol->entlast = last;
    symbol->entcount = count;
    e.addr = at;
  } else if (!ent_add2lyr(e, props, SavevarCurrentLayer())) {
    return false;
  }
  if (l.groupEnd) ent_setgrpend(e, true);
  if (!symbol)
    for (int32_t n = 0; n < 16; ++n)
      if (l.ssbits & (1u << n)) ssAdd(n, e);
  // Voids of a polyline.
  if (l.kind == kEntPolyline && !LegacyKeyNil(l.polyline.voids)) {
    LegacyEntityRecord lv;
    for (LegacyKey c = l.polyline.voids; GetDBPolylineVoids(c, lv);) {
      if (lv.kind != kEntPolyline) continue;
      EntRecord v;
      ent_init(v, kEntPolyline);
      if (!plvoid_add(e, v)) break;
      lgl_addr first = v.pline.vfirst, last = v.pline.vlast;
      AddVertices(lv.polyline.vertices, first, last);
      v.pline.vfirst = first;
      v.pline.vlast = last;
      plvoid_update(v);
    }
  }
  // Attributes.
  bool linked = false;
  LegacyAttributeRecord la;
  for (LegacyKey c = l.attributes; GetAttribute(c, la);) {
    AtrRecord a;
    if (!ConvertAttribute(la, a)) continue;
    const std::string name = TrimBlanks(AtrName(a));
    if (l.kind == kEntXRef && name == "KV-XREF2") continue;
    if (l.kind == kEntXRef && name == "KV-XREF") JoinReferencePath(l, a, xrefs);
    EntRecord fresh;
    if (!ent_getin(fresh, space, e.addr, false)) break;
    linked = atr_add2ent(a, fresh) || linked;
  }
  if (linked) {
    EntRecord fresh;
    if (ent_getin(fresh, space, e.addr, false)) ent_writehdr_undo(fresh);
  }
  return true;
}

bool ConvertLegacySymbols(TKVAddrSpace* space) {
  LegacySymbolRecord ls;
  XrefPathList none;
  for (LegacyKey c = 1; GetDBSymbol(c, ls);) {
    lgl_addr at;
    if (!sym_append(space, at)) return false;
    SymRec s;
    if (!sym_getin(space, s, at, false)) return false;
    SetSymName(s, LegacyName(ls.name, sizeof ls.name));
    s.extmin = Widen(ls.extmin);
    s.extmax = Widen(ls.extmax);
    s.flag = ls.flag;
    s.instcount = ls.count;
    LegacyEntityRecord le;
    for (LegacyKey ec = ls.entities; GetDBSymbolLayerEntity(ec, le, 1);) ConvertLegacyEntity(space, le, &s, none, false);
    sym_update(s);
    for (AtrRecord& a : Attributes(ls.attributes)) {
      SymRec fresh;
      if (sym_getin(space, fresh, at, false)) atr_add2sym(a, fresh);
    }
  }
  sym_relinknested();
  return true;
}

bool ConvertLegacyLayers(TKVAddrSpace* space, XrefPathList& xrefs) {
  LayerMap().clear();
  bool failed = false;
  LegacyLayerRecord ll;
  for (LegacyKey c = 1;;) {
    const LegacyKey key = c == 1 ? LoadedLegacyDrawing().layers : c;
    if (!GetDBLayer(c, ll)) break;
    LyrRecord r;
    if (lyr_newin(r, space) != 0) {
      // The layer and its entities are left out; the conversion fails.
      failed = true;
      continue;
    }
    std::string name = LegacyName(ll.name, sizeof ll.name);
    name.resize(8, ' ');
    SetLyrName(r, name);
    r.on = 1;
    r.lock = -1;  // written unlocked so that its entities can be added
    r.color = ll.colour;
    lgl_addr first = r.atrfirst, last = r.atrlast;
    for (AtrRecord& a : Attributes(ll.attributes)) atr_linkto(a, space, first, last);
    r.atrfirst = first;
    r.atrlast = last;
    lyr_put(r);
    SetSavevarCurrentLayer(r.addr);
    LegacyEntityRecord le;
    for (LegacyKey ec = 1; GetDBEntity(ec, key, le);) ConvertLegacyEntity(space, le, nullptr, xrefs, false);
    // On and lock as the older layer had them, after its entities arrived.
    LyrRecord back;
    if (ReadLayerRecord(space, r.addr, back)) {
      back.on = ll.on ? 1 : 0;
      back.lock = ll.lock == 1 ? 1 : -1;
      lyr_put(back);
    }
    LayerMap().emplace_back(key, r.addr);
  }
  if (failed || LayerMap().empty()) {
    LayerMap().clear();
    return false;
  }
  return true;
}

void ConvertLegacySettings(TKVAddrSpace* space, const LegacyDrawingRecord& d) {
  SetSavevarUnitSystem(d.unitType);
  SetSavevarAngleType(d.angleType);
  if (d.autosave > 0) Savevar.Set<int32_t>(618, d.autosave);
  lgl_addr current = MapLayer(d.currentLayer, space->firstLayer);
  if (!isnil(current)) SetSavevarCurrentLayer(current);
  ConvertList(d.valueLists[2], d.valueCounts[2], ValueList1, 1);
  ConvertList(d.valueLists[1], d.valueCounts[1], ValueList2, 2);
  ConvertList(d.valueLists[0], d.valueCounts[0], ValueList3, 3);
  StateRec.props.color = d.props[0];
  StateRec.props.ltype = d.props[1];
  StateRec.props.weight = d.props[2];
  StateRec.props.pen = d.props[3];
  StateRec.props.spacing = d.propReals[0];
  StateRec.props.overshoot = d.propReals[1];
  StateRec.props.factor = 8.0;
  ConvertLegacyViews(space, d.views);
  // Header attributes: the older ones replace the new drawing's.
  for (AtrRecord& a : Attributes(d.headerAtrs)) {
    if (a.atrtype == kAtrString && TrimBlanks(AtrName(a)) == "KV_IMG") {
      const std::string text = AtrString(a);
      atr_init(a, kAtrLongString);
      SetAtrName(a, "KV_IMG");
      SetAtrString(a, text);
    }
    atr_add2sys(a);
  }
}

}  // namespace krvn

namespace krvn {

namespace {

// The drawing space of one conversion: made active for its run, the drawing
// active before (and its per-drawing globals) restored on every path.
class ConversionSpace {
 public:
  ConversionSpace() : kept_(ActiveAddrSpace()) {
    SaveContext(globals_);
    records_ = Records{Savevar, Sv, StateRec, ValueList1, ValueList2, ValueList3, SelSetTable, Palette};
  }
  ~ConversionSpace() {
    if (space_) {
      if (space_->isSetUp) addrSpcClose(space_, false, !keepFile_);
      delete space_;
    }
    SetActiveAddrSpace(kept_);
    RestoreContext(globals_);
    // The records the conversion fills, also where no window registered them.
    Savevar = records_.savevar;
    Sv = records_.sv;
    StateRec = records_.state;
    ValueList1 = records_.list1;
    ValueList2 = records_.list2;
    ValueList3 = records_.list3;
    SelSetTable = records_.sets;
    Palette = records_.palette;
  }
  bool Make(const std::string& workFile) {
    if (!NewDrawingSpace()) return false;
    space_ = ActiveAddrSpace();
    platform::DeleteFile(workFile);  // a left-over of an earlier conversion
    return CreateDrawingFile(workFile) == 0 && InitDrawingState(true) == 0;
  }
  // Closes the space with its working file kept, for the copy to the target.
  void CloseKeeping() {
    keepFile_ = true;
    if (space_->isSetUp) addrSpcClose(space_, false, false);
  }
  TKVAddrSpace* space() const { return space_; }

 private:
  TKVAddrSpace* kept_;
  TKVAddrSpace* space_ = nullptr;
  struct Records {
    SavevarRecord savevar;
    SvRecord sv;
    StateRecord state;
    ValueListRecord list1, list2, list3;
    SelSetTableRecord sets;
    PaletteTable palette;
  };
  TMDIVars globals_;
  Records records_{};
  bool keepFile_ = false;
};

void RaiseLegacyError(int32_t code) { raise_dberr(code); }

}  // namespace

bool ConvertOldDrawing(const std::string& fileName, const std::string& referenceFolder, bool overwrite,
                       bool followReferences, bool overwriteReferences) {
  std::string source = fileName;
  if (!platform::FileExists(source)) source = referenceFolder + FileNameOf(fileName);
  if (!platform::FileExists(source)) return false;
  const std::string target = ChangeFileExt(source, DwgExtension(true, false));
  auto notWritable = [] {
    platform::ShowMessageDialog(msg_get(kMsgTargetNotWritable1) + "\n" + msg_get(kMsgTargetNotWritable2) + "\n" +
                                    msg_get(kMsgTargetNotWritable3),
                                platform::kMtError, platform::kMbOK);
    return false;
  };
  if (!FileWritable(target, false)) return notWritable();
  if (!overwrite && platform::FileExists(target)) return false;
  // An older drawing that already has the drawing extension is replaced by
  // its conversion and kept as the backup, but only once the conversion
  // holds: a refused one leaves the backup beside it, perhaps the user's
  // only good copy, as it was.
  const bool replacesSource = platform::ToNativePath(target) == platform::ToNativePath(source);
  // A working file of its own, so that a drawing's working file that
  // opening keeps beside the old file is never touched.
  const std::string workFile = WorkFileName(target) + "c";
  LastWorkFile() = workFile;
  XrefPathList xrefs;
  bool converted = false;
  {
    ConversionSpace conversion;
    if (!conversion.Make(workFile)) return false;
    TKVAddrSpace* space = conversion.space();
    {
      KvLoader read(Read_Ini_Bool("General", "Virtual Snap", false), &RaiseLegacyError);
      try {
        LegacyDrawingRecord drawing;
        const bool loaded = LoadFile(source, drawing);
        if (loaded && ConvertLegacySymbols(space) && ConvertLegacyLayers(space, xrefs)) {
          ConvertLegacySettings(space, drawing);
          Files().ConvertHatchDefs(*space);
          converted = true;
        }
        // A file that reads but yields no drawing (no layer, a symbol that
        // cannot be made) is refused as plainly as one that does not read.
        if (!converted)
          platform::ShowMessageDialog(msg_get(kMsgOlderDrawingRefused), platform::kMtError, platform::kMbOK);
      } catch (const EKorvaneInvalidOperation& e) {
        // The database error (message 1175 and the code) is shown once.
        if (!e.Shown()) platform::ShowMessageDialog(e.Text(), platform::kMtError, platform::kMbOK);
        converted = false;
      } catch (const std::exception&) {
        platform::ShowMessageDialog(msg_get(kMsgLegacyDatabaseError) + std::to_string(kLegacyDamaged),
                                    platform::kMtError, platform::kMbOK);
        converted = false;
      }
    }
    if (converted) converted = FlushDrawing(true);
    if (converted) {
      conversion.CloseKeeping();
      if (replacesSource && CopyFileAtomic(source, BackupFileName(source)) != 0) {
        platform::DeleteFile(workFile);
        return notWritable();
      }
      converted = GetFileCompressor().Compress(workFile, target, 0);
      platform::DeleteFile(workFile);
    }
  }
  if (!converted) {
    platform::DeleteFile(workFile);
    return false;
  }
  if (!followReferences) xrefs.clear();
  for (auto it = xrefs.rbegin(); it != xrefs.rend(); ++it)
    ConvertOldDrawing(*it, referenceFolder, overwriteReferences, followReferences, overwriteReferences);
  return true;
}

bool ConvertOldDrawing(const std::string& fileName, bool overwrite, bool followReferences, bool overwriteReferences) {
  return ConvertOldDrawing(fileName, FolderOf(fileName), overwrite, followReferences, overwriteReferences);
}

}  // namespace krvn
