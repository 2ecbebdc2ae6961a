// The placement of a section pass's records.
#include "processing3d/section/section_place.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/drawing_state.h"
#include "core/math_constants.h"
#include "core/message_lines.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "display/fill_edits.h"
#include "display/redraw.h"
#include "processing3d/section/section_files.h"
#include "processing3d/section/section_numbers.h"
#include "processing3d/section/section_run.h"
#include "processing3d/section/section_settings.h"
#include "style_tables/fills/fill_attributes.h"
#include "display/hatch_generator.h"
#include "display/hatch_patterns.h"
#include "database/iteration_modes.h"
#include "database/views.h"

namespace krvn {

namespace {

constexpr int32_t kMsgSectioning = -1086;
constexpr double kJoin = 0.1;
constexpr double kSame = 1e-12;
constexpr double kTop = 0.1;

template <typename T>
void Put(uint8_t* out, size_t at, T v) {
  std::memcpy(out + at, &v, sizeof v);
}

point Moved(point p, point offset) { return point{p.x + offset.x, p.y + offset.y, 0}; }

EntProps PlacedProps(const SectionStateRecord& s, int32_t colour) {
  EntProps props = StateRec.props;
  const SectnParms p = s.Settings.parms;
  props.color = p.OrigColours ? colour : p.SectionColour;
  props.ltype = 1;
  return props;
}

double CutLineStamp(const SectionStateRecord& s) {
  EntRecord cut;
  if (isnil(s.CutLine.addr) || !ent_get(cut, s.CutLine.addr, false)) return 0;
  AtrRecord a{};
  if (atr_findin(ActiveAddrSpace(), cut.atrfirst, kSecEntIdAttribute, a) && a.atrtype == kAtrReal)
    return a.value.realVal;
  return 0;
}

bool Store(SectionStateRecord& s, EntRecord& e, int32_t colour, point offset, double stamp) {
  if (!ent_add2lyr(e, PlacedProps(s, colour), SectionTargetLayer(s))) return false;
  SectionTagEntity(s, e, offset, 0, stamp);
  ent_draw_dl(e, 1, true);
  return true;
}

void PlaceLine(SectionStateRecord& s, const SectLine& r, point offset) {
  const SectnParms p = s.Settings.parms;
  const bool pierce = std::fabs(r.start.x - r.end.x) <= kSame && std::fabs(r.start.y - r.end.y) <= kSame &&
                      std::fabs(r.start.z - r.end.z) <= kSame;
  EntRecord e;
  const point a = Moved(r.start, offset), b = Moved(r.end, offset);
  if (!pierce) {
    EntInitDefault(e, kEntLine, 0);
    e.line.p1 = a;
    e.line.p2 = point{b.x, b.y, kTop};
  } else {
    switch (p.PointType) {
      case kEntPoint:
        EntInitDefault(e, kEntPoint, 0);
        e.marker.p1 = a;
        e.marker.p2 = a;
        break;
      case kEntCircle:
        EntInitDefault(e, kEntCircle, 0);
        e.circle.centre = a;
        e.circle.radius = p.PointCircRadius;
        e.circle.startang = 0;
        e.circle.endang = kTwoPi;
        e.circle.z1 = 0;
        e.circle.z2 = 0;
        break;
      case kEntLine:
      case kEntLine3D:
        EntInitDefault(e, p.PointType, 0);
        e.line.p1 = a;
        e.line.p2 = point{a.x, a.y, kTop};
        break;
      default:
        return;
    }
  }
  Store(s, e, r.colour, offset, r.stamp);
}

void PlaceFace(SectionStateRecord& s, std::vector<SectFaceVertex>& face, point offset) {
  if (face.size() > 1) {
    const point f = face.front().vertex, l = face.back().vertex;
    const double dx = std::fabs(f.x - l.x), dy = std::fabs(f.y - l.y);
    if (dx <= kJoin && dy <= kJoin && dx * dx + dy * dy <= kJoin * kJoin) face.pop_back();
  }
  if (face.size() < 2) return;
  EntRecord e;
  EntInitDefault(e, kEntPolyline, 0);
  lgl_addr first = NilAddr(), last = NilAddr();
  for (const SectFaceVertex& v : face) {
    PvertRecord pv;
    polyvert_init(pv);
    pv.pnt = Moved(v.vertex, offset);
    if (!polyvert_add(pv, first, last)) {
      polyvert_delall(ActiveAddrSpace(), first, last);
      return;
    }
  }
  e.pline.vfirst = first;
  e.pline.vlast = last;
  e.pline.closed = 1;
  e.pline.z1 = 0;
  e.pline.z2 = kTop;
  // The first record of a face carries no colour or stamp.
  const SectFaceVertex& from = face.size() > 1 ? face[1] : face[0];
  if (!Store(s, e, from.colour, offset, from.stamp)) polyvert_delall(ActiveAddrSpace(), first, last);
}

void PlaceFolds(SectionStateRecord& s, point offset) {
  const SectnParms p = s.Settings.parms;
  SectionTempFile folds;
  if (!folds.OpenRead(kFoldsFile, kFoldSize)) return;
  uint8_t buf[kFoldSize];
  bool first = true;
  const point mn = s.ExtMin, mx = s.ExtMax;
  while (folds.Read(buf)) {
    const point f = DecodeFold(buf);
    if (first) {
      first = false;
      continue;
    }
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    EntProps props = StateRec.props;
    if (p.FoldLineType != 0) props.ltype = p.FoldLineType;
    if (p.FoldLineColour != 0) props.color = p.FoldLineColour;
    if (p.FoldLineWeight != 0) props.weight = p.FoldLineWeight;
    if (p.FoldLineSpacing > 0) props.spacing = p.FoldLineSpacing;
    // With the line parameters shown the overshoot is the line's own and
    // the display draws it; otherwise the line itself reaches further.
    double reach = p.FoldLineOvershoot;
    if (SavevarOvershootsShown()) {
      props.overshoot = p.FoldLineOvershoot;
      reach = 0;
    }
    e.line.p1 = Moved(point{-f.y, mn.y - reach, 0}, offset);
    e.line.p2 = Moved(point{-f.y, mx.y + reach, 0}, offset);
    if (ent_add2lyr(e, props, SectionTargetLayer(s))) ent_draw_dl(e, 1, true);
  }
  folds.Close();
  SectionTempDelete(kFoldsFile);
}

// The face alone hatched with the section's pattern. The region is the
// section's extents where the section was placed.
void HatchFace(const SectionStateRecord& s, const EntRecord& face, point offset) {
  TKVAddrSpace* space = ActiveAddrSpace();
  const std::string pattern = SavevarSectionHatchName();
  THatchHeader header;
  if (pattern.empty() || !LoadHatchPattern(space, "", pattern) || !FindHatchHeader(space, pattern, header)) return;
  const SecHtchPrm h = s.Settings.hatch;
  SetSavevarHatchScale(h.HatchScale);
  SetSavevarHatchAngle(h.HatchAngle);
  EntProps props = StateRec.props;
  props.color = h.HatchClr;
  props.ltype = 1;
  props.pen = 1;
  ModeRecord m;
  mode_init(m);
  mode_1ent(m, face);
  const point mn = s.ExtMin, mx = s.ExtMax;
  const point lo{mn.x + offset.x, mn.y + offset.y, 0}, hi{mx.x + offset.x, mx.y + offset.y, 0};
  std::vector<HatchLine> families = StoredHatchLines(header);
  if (!families.empty()) families[0].first = 1;
  int32_t abort = 0;
  for (HatchLine& family : families) {
    if (abort != 0) break;
    HatchEntities(false, family, 1, m, header.name, h.HatchOrigin, lo, hi, h.HatchAngle, h.HatchScale, 0, kTop, 1,
                  CurViewMat, props, face.layer, false, abort, false, true);
  }
}

}  // namespace

lgl_addr SectionTargetLayer(const SectionStateRecord& s) {
  return isnil(s.TargetLayer) ? SavevarCurrentLayer() : s.TargetLayer;
}

point SectionReferencePoint(const EntRecord& e) {
  switch (e.kind) {
    case kEntLine:
    case kEntLine3D:
      return e.line.p1;
    case kEntCircle:
      return e.circle.centre;
    case kEntPoint:
      return e.marker.p1;
    case kEntPolyline: {
      PvertRecord v;
      if (!isnil(e.pline.vfirst) && polyvert_get(v, e.pline.vfirst, e.pline.vfirst)) return v.pnt;
      return point{0, 0, 0};
    }
    default:
      return point{0, 0, 0};
  }
}

void EncodeSecLn(const SectionStateRecord& s, point offset, point reference, uint8_t background, double cutStamp,
                 double sourceStamp, uint8_t* out) {
  const SectnParms p = s.Settings.parms;
  std::memset(out, 0, kSecLnSize);
  const lgl_addr nil = NilAddr();
  Put(out, 8, nil.page);
  Put(out, 12, nil.offset);
  Put(out, 16, p.Direction);
  out[24] = p.SectionColour;
  out[25] = p.BackgroundColour;
  out[26] = p.OrigColours;
  out[27] = p.PointType;
  Put(out, 28, p.PointCircRadius);
  out[36] = p.Unfold;
  Put(out, 37, offset);
  Put(out, 61, reference);
  out[85] = p.LimitZ;
  Put(out, 86, p.Zmin);
  Put(out, 94, p.Zmax);
  Put(out, 102, static_cast<int32_t>(p.SectLineBulgeDivs));
  out[114] = p.DrawFoldLines;
  out[115] = p.FoldLineType;
  out[116] = p.FoldLineColour;
  Put(out, 117, p.FoldLineSpacing);
  out[125] = p.FoldLineWeight;
  out[126] = p.UnfoldFlip;
  Put(out, 127, p.FoldLineOvershoot);
  out[135] = p.Background;
  out[136] = p.BackgroundOrigColours;
  out[137] = background;
  Put(out, 138, cutStamp);
  Put(out, 146, sourceStamp);
}

void SectionTagEntity(SectionStateRecord& s, EntRecord& e, point offset, uint8_t background, double sourceStamp) {
  int32_t number = 0;
  if (SectionNumberOf(s, s.CutLine, number)) {
    uint8_t data[kSecLnSize];
    EncodeSecLn(s, offset, SectionReferencePoint(e), background, CutLineStamp(s), sourceStamp, data);
    AtrRecord r{};
    ent_putstruct(e, SectionNumberedName(kSecLnStem, number), data, r, true, kSecLnSize);
  }
  const SecHtchPrm h = s.Settings.hatch;
  if (e.kind != kEntPolyline || !h.AutoHatch) return;
  if (h.SolidFill) {
    AtrRecord fill{};
    InitSolidFillAttribute(fill, h.FillColour, h.FillPattern, h.PatternClr);
    UpdateFillBmpEntityAttribute(e, true, fill, false, false);
    return;
  }
  HatchFace(s, e, offset);
}

void SectionHeaderStore(const SectionStateRecord& s, int32_t number) {
  AtrRecord r{};
  const mat4 w2v = s.WorldToView, v2w = s.ViewToWorld;
  Hdr_AddPut_AtrStruct(r, SectionNumberedName("SnVmat", number), &w2v, 128);
  Hdr_AddPut_AtrStruct(r, SectionNumberedName("SnUmat", number), &v2w, 128);
  const SecHtchPrm h = s.Settings.hatch;
  Hdr_AddPut_AtrStruct(r, SectionNumberedName("SnHtch", number), &h, static_cast<int32_t>(sizeof h));
}

void SectionPlace(SectionStateRecord& s, point offset) {
  wrtmsgi(kMsgSectioning, false);
  const lgl_addr target = SectionTargetLayer(s);
  lyr_endgroup(target);
  {
    SectionTempFile lines;
    if (lines.OpenRead(kSectLnsFile, kSectLnsSize)) {
      uint8_t buf[kSectLnsSize];
      SectLine r;
      while (lines.Read(buf)) {
        DecodeSectLine(buf, r);
        PlaceLine(s, r, offset);
      }
    }
  }
  {
    SectionTempFile faces;
    if (faces.OpenRead(kSectPlnsFile, kSectPlnsSize)) {
      uint8_t buf[kSectPlnsSize];
      std::vector<SectFaceVertex> face;
      SectFaceVertex v;
      while (faces.Read(buf)) {
        DecodeSectFaceVertex(buf, v);
        if (v.first && !face.empty()) {
          PlaceFace(s, face, offset);
          face.clear();
        }
        if (face.size() < static_cast<size_t>(kPolyMaxVerts) * 64) face.push_back(v);
      }
      if (!face.empty()) PlaceFace(s, face, offset);
    }
  }
  int32_t number = 0;
  const bool outsideUpdate = !(s.Substate >= kSecUpdateFirst && s.Substate <= kSecUpdateLast);
  if (outsideUpdate && SectionNumberOf(s, s.CutLine, number)) SectionHeaderStore(s, number);
  const SectnParms p = s.Settings.parms;
  if (p.Unfold && p.DrawFoldLines) PlaceFolds(s, offset);
  if (!p.Background) SectionTempDelete(kSectLnsFile);
  lyr_endgroup(target);
}

}  // namespace krvn
