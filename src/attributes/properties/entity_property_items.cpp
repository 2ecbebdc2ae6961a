#include "attributes/properties/entity_property_items.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_names.h"
#include "database/entity_store.h"
#include "database/paper_scale.h"
#include "database/views.h"
#include "geometry/matrix.h"

namespace krvn {

namespace {

// A field of the working copy, as the items point at it: the record is
// packed, so the items only ever copy through this address.
#define KRVN_WORK_FIELD(w, member) \
  static_cast<void*>(reinterpret_cast<uint8_t*>(&(w).Ent) + offsetof(EntRecord, member))

constexpr int32_t kCountMin = 4;
// The counts are stored in one byte: 256 would come back as 0.
constexpr int32_t kCountMax = 255;
constexpr int32_t kMeshCountMax = 128;
constexpr size_t kSvMeshCountMin = 24;
constexpr int32_t kViewWalkMax = 100000;

int32_t ReadInt(const void* p) {
  int32_t v = 0;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void WriteInt(void* p, int32_t v) { std::memcpy(p, &v, sizeof v); }

// A segment count kept in [lo, hi] after every change.
void AddCount(TPropertyItemList& items, int32_t caption, void* data, int32_t lo, int32_t hi) {
  AddPropItemNotify(&items, kPropInt, caption, data, [data, lo, hi](TKRVNMenuItem&) {
    WriteInt(data, std::clamp(ReadInt(data), lo, hi));
  });
}

int32_t MeshCountMin() {
  const int32_t v = Sv.Get<int32_t>(kSvMeshCountMin);
  return v > 0 ? v : kCountMin;
}

bool HasAttribute(const EntRecord& e, const char* name, AtrRecord& a) {
  const lgl_addr first{e.atrfirst};
  return !isnil(first) && atr_find(first, name, a);
}

// Deletes every attribute of that name from the entity's chain.
void DeleteAttributes(EntRecord& e, const char* name) {
  AtrRecord a;
  for (int guard = 0; guard < 1000 && HasAttribute(e, name, a); ++guard) atr_delent(a, e);
}

bool AddStringAttribute(EntRecord& e, const char* name, const std::string& text) {
  AtrRecord a;
  atr_init(a, kAtrString);
  SetAtrName(a, name);
  SetAtrString(a, text.substr(0, kDimTextWidth));
  return atr_link2ent(a, e);
}

void ZItems(PropertyWork& w, TPropertyItemList& items) {
  switch (w.Ent.kind) {
    case kEntLine:
      AddPropItem(&items, kPropDistance, kCapZBase, KRVN_WORK_FIELD(w, line.p1.z));
      AddPropItem(&items, kPropDistance, kCapZHeight, KRVN_WORK_FIELD(w, line.p2.z));
      break;
    case kEntCircle:
    case kEntArc:
      AddPropItem(&items, kPropDistance, kCapZBase, KRVN_WORK_FIELD(w, circle.z1));
      AddPropItem(&items, kPropDistance, kCapZHeight, KRVN_WORK_FIELD(w, circle.z2));
      break;
    case kEntPoint:
      AddPropItem(&items, kPropDistance, kCapZBase, KRVN_WORK_FIELD(w, marker.p1.z));
      break;
    case kEntBezier:
    case kEntBSpline:
      AddPropItem(&items, kPropDistance, kCapZBase, KRVN_WORK_FIELD(w, curve.z1));
      AddPropItem(&items, kPropDistance, kCapZHeight, KRVN_WORK_FIELD(w, curve.z2));
      break;
    case kEntEllipse:
      AddPropItem(&items, kPropDistance, kCapZBase, KRVN_WORK_FIELD(w, ellipse.z1));
      AddPropItem(&items, kPropDistance, kCapZHeight, KRVN_WORK_FIELD(w, ellipse.z2));
      break;
    case kEntText:
    case kEntAtrText:
      AddPropItem(&items, kPropDistance, kCapZBase, KRVN_WORK_FIELD(w, text.z1));
      AddPropItem(&items, kPropDistance, kCapZHeight, KRVN_WORK_FIELD(w, text.z2));
      break;
    case kEntDimension:
      AddPropItem(&items, kPropDistance, kCapZBase, KRVN_WORK_FIELD(w, dim.z1));
      AddPropItem(&items, kPropDistance, kCapZHeight, KRVN_WORK_FIELD(w, dim.z2));
      break;
    case kEntPolyline: {
      const mat4 m{w.Ent.matrix};
      if (mat_isident(m)) {
        AddPropItem(&items, kPropDistance, kCapZBase, KRVN_WORK_FIELD(w, pline.z1));
        if (!w.HasArrow) AddPropItem(&items, kPropDistance, kCapZHeight, KRVN_WORK_FIELD(w, pline.z2));
      } else if (!w.HasArrow) {
        w.HasPolylineHeight = true;
        AddPropItem(&items, kPropDistance, kCapPolylineHeight, &w.PolylineHeight);
      }
      break;
    }
    default:
      break;
  }
}

// The horizontal (left, centre, right) and vertical (bottom, middle, top)
// alignment of a text, chosen from lists; kinds 7 and 15 share the fields.
void AlignmentItems(PropertyWork& w, TPropertyItemList& items) {
  std::vector<std::string> across, up;
  for (int32_t i = 0; i < 3; ++i) {
    across.push_back(msg_get(kMsgHAlignFirst + i));
    up.push_back(msg_get(kMsgVAlignFirst + i));
  }
  const uint8_t h = w.Ent.text.halign;
  const uint8_t v = w.Ent.text.valign;
  AddStringListPropItem(
      &items, kCapHAlign, across, msg_get(kMsgHAlignFirst + h),
      [&w](TPropertyItemList&, int32_t index, const std::string&) { w.Ent.text.halign = static_cast<uint8_t>(index); },
      1);
  AddStringListPropItem(
      &items, kCapVAlign, up, msg_get(kMsgVAlignFirst - 1 + v),
      [&w](TPropertyItemList&, int32_t index, const std::string&) {
        w.Ent.text.valign = static_cast<uint8_t>(index + 1);
      },
      1);
}

void KindItems(PropertyWork& w, TPropertyItemList& items) {
  switch (w.Ent.kind) {
    case kEntEllipse:
      AddAnglePropItem(&items, kCapEllipseRotation, KRVN_WORK_FIELD(w, ellipse.rotang), 1, 0);
      AddPropItem(&items, kPropDistance, kCapEllipseXRadius, KRVN_WORK_FIELD(w, ellipse.xrad));
      AddPropItem(&items, kPropDistance, kCapEllipseYRadius, KRVN_WORK_FIELD(w, ellipse.yrad));
      break;
    case kEntText:
      AddStringPropItem(&items, kCapTextString, kMsgButtonDefault, KRVN_WORK_FIELD(w, text.text), 255);
      AddBoolPropItem(&items, kCapUnderline, KRVN_WORK_FIELD(w, text.underline), 0, 0);
      AddBoolPropItem(&items, kCapOverline, KRVN_WORK_FIELD(w, text.overline), 0, 0);
      AlignmentItems(w, items);
      AddBoolPropItem(&items, kCapScaleDependent, KRVN_WORK_FIELD(w, scaledep), 0, 0);
      break;
    case kEntAtrText:
      AlignmentItems(w, items);
      AddBoolPropItem(&items, kCapScaleDependent, KRVN_WORK_FIELD(w, scaledep), 0, 0);
      break;
    case kEntSymbol:
      AddBoolPropItem(&items, kCapScaleDependent, KRVN_WORK_FIELD(w, scaledep), 0, 0);
      break;
    case kEntDimension: {
      AddPropItem(&items, kPropColour, kCapDimTextColour, KRVN_WORK_FIELD(w, dim.dimtxtclr));
      AddPropItem(&items, kPropColour, kCapDimTickColour, KRVN_WORK_FIELD(w, dim.dimticclr));
      AddBoolPropItem(&items, kCapShowValue, &w.ShowValue, kCapYes, kCapNo);
      AddBoolPropItem(&items, kCapHasPrefix, &w.HasPrefix, kCapYes, kCapNo);
      if (w.HasPrefix)
        AddStringPropItem(&items, kCapPrefix, kMsgButtonDefault, w.Prefix.bytes, kDimTextWidth,
                          [&w](TPropertyItemList&) { return w.HasPrefix != 0; });
      AddBoolPropItem(&items, kCapHasSuffix, &w.HasSuffix, kCapYes, kCapNo);
      if (w.HasSuffix)
        AddStringPropItem(&items, kCapSuffix, kMsgButtonDefault, w.Suffix.bytes, kDimTextWidth,
                          [&w](TPropertyItemList&) { return w.HasSuffix != 0; });
      break;
    }
    case kEntCylinder:
      AddPropItem(&items, kPropDistance, kCapCylinderHeight, KRVN_WORK_FIELD(w, cyl.height));
      break;
    case kEntSpline:
      AddPropItem(&items, kPropReal, kCapSplineTension, KRVN_WORK_FIELD(w, spline.tension));
      break;
    case kEntTorus:
      AddPropItem(&items, kPropDistance, kCapTorusRadius1, KRVN_WORK_FIELD(w, torus.radius1));
      AddPropItem(&items, kPropDistance, kCapTorusRadius2, KRVN_WORK_FIELD(w, torus.radius2));
      AddAnglePropItem(&items, kCapAngle1Start, KRVN_WORK_FIELD(w, torus.startang1), 1, kCapAngle1End);
      AddAnglePropItem(&items, kCapAngle1End, KRVN_WORK_FIELD(w, torus.endang1), 0, kCapAngle1Start);
      AddAnglePropItem(&items, kCapTorusAngle2Start, KRVN_WORK_FIELD(w, torus.startang2), 1, kCapTorusAngle2End);
      AddAnglePropItem(&items, kCapTorusAngle2End, KRVN_WORK_FIELD(w, torus.endang2), 0, kCapTorusAngle2Start);
      break;
    case kEntSphere:
      AddAnglePropItem(&items, kCapAngle1Start, KRVN_WORK_FIELD(w, sphere.startang1), 1, kCapAngle1End);
      AddAnglePropItem(&items, kCapAngle1End, KRVN_WORK_FIELD(w, sphere.endang1), 0, kCapAngle1Start);
      AddAnglePropItem(&items, kCapSphereAngle2Start, KRVN_WORK_FIELD(w, sphere.startang2), 1,
                       kCapSphereAngle2End);
      AddAnglePropItem(&items, kCapSphereAngle2End, KRVN_WORK_FIELD(w, sphere.endang2), 0,
                       kCapSphereAngle2Start);
      break;
    default:
      break;
  }
}

void ScaleItems(PropertyWork& w, TPropertyItemList& items) {
  if (w.Ent.kind == kEntSymbol || w.Ent.kind == kEntXRef)
    AddPropItem(&items, kPropReal, kCapScaleFeet, &w.ScaleFeet);
}

void GeometryItems(PropertyWork& w, TPropertyItemList& items) {
  const int32_t kind = w.Ent.kind;
  // Radius.
  switch (kind) {
    case kEntCircle:
    case kEntArc: AddPropItem(&items, kPropDistance, kCapRadius, KRVN_WORK_FIELD(w, circle.radius)); break;
    case kEntArc3D: AddPropItem(&items, kPropDistance, kCapRadius, KRVN_WORK_FIELD(w, arc3d.radius)); break;
    case kEntCylinder: AddPropItem(&items, kPropDistance, kCapRadius, KRVN_WORK_FIELD(w, cyl.radius)); break;
    case kEntCone: AddPropItem(&items, kPropDistance, kCapRadius, KRVN_WORK_FIELD(w, cone.radius)); break;
    case kEntSphere: AddPropItem(&items, kPropDistance, kCapRadius, KRVN_WORK_FIELD(w, sphere.radius)); break;
    default: break;
  }
  // Segment counts.
  switch (kind) {
    case kEntPatch:
      AddCount(items, kCapMeshCount1, KRVN_WORK_FIELD(w, patch.udivs), MeshCountMin(), kMeshCountMax);
      AddCount(items, kCapMeshCount2, KRVN_WORK_FIELD(w, patch.vdivs), MeshCountMin(), kMeshCountMax);
      break;
    case kEntTorus:
      AddCount(items, kCapCount1, KRVN_WORK_FIELD(w, torus.divs1), kCountMin, kCountMax);
      AddCount(items, kCapCount2, KRVN_WORK_FIELD(w, torus.divs2), kCountMin, kCountMax);
      break;
    case kEntSphere:
      AddCount(items, kCapCount1, KRVN_WORK_FIELD(w, sphere.divs1), kCountMin, kCountMax);
      AddCount(items, kCapCount2, KRVN_WORK_FIELD(w, sphere.divs2), kCountMin, kCountMax);
      break;
    case kEntRevolution:
      AddCount(items, kCapCount1, KRVN_WORK_FIELD(w, rev.divs1), kCountMin, kCountMax);
      AddCount(items, kCapCount2, KRVN_WORK_FIELD(w, rev.divs2), kCountMin, kCountMax);
      break;
    case kEntArc3D: AddCount(items, kCapCount, KRVN_WORK_FIELD(w, arc3d.divs), kCountMin, kCountMax); break;
    case kEntCylinder: AddCount(items, kCapCount, KRVN_WORK_FIELD(w, cyl.divs), kCountMin, kCountMax); break;
    case kEntCone: AddCount(items, kCapCount, KRVN_WORK_FIELD(w, cone.divs), kCountMin, kCountMax); break;
    case kEntSpline: AddCount(items, kCapCount, KRVN_WORK_FIELD(w, spline.divs), kCountMin, kCountMax); break;
    case kEntTruncCone: AddCount(items, kCapCount, KRVN_WORK_FIELD(w, tcone.divs), kCountMin, kCountMax); break;
    default: break;
  }
  // The start and end angle pair.
  auto pair = [&items](void* start, void* end) {
    AddAnglePropItem(&items, kCapStartAngle, start, 1, kCapEndAngle);
    AddAnglePropItem(&items, kCapEndAngle, end, 0, kCapStartAngle);
  };
  switch (kind) {
    case kEntArc: pair(KRVN_WORK_FIELD(w, circle.startang), KRVN_WORK_FIELD(w, circle.endang)); break;
    case kEntEllipse: pair(KRVN_WORK_FIELD(w, ellipse.startang), KRVN_WORK_FIELD(w, ellipse.endang)); break;
    case kEntArc3D: pair(KRVN_WORK_FIELD(w, arc3d.startang), KRVN_WORK_FIELD(w, arc3d.endang)); break;
    case kEntCylinder: pair(KRVN_WORK_FIELD(w, cyl.startang), KRVN_WORK_FIELD(w, cyl.endang)); break;
    case kEntCone: pair(KRVN_WORK_FIELD(w, cone.startang), KRVN_WORK_FIELD(w, cone.endang)); break;
    case kEntTruncCone: pair(KRVN_WORK_FIELD(w, tcone.startang), KRVN_WORK_FIELD(w, tcone.endang)); break;
    default: break;
  }
  // Closed.
  switch (kind) {
    case kEntArc3D: AddBoolPropItem(&items, kCapClosed, KRVN_WORK_FIELD(w, arc3d.closed), 0, 0); break;
    case kEntCylinder: AddBoolPropItem(&items, kCapClosed, KRVN_WORK_FIELD(w, cyl.closed), 0, 0); break;
    case kEntCone: AddBoolPropItem(&items, kCapClosed, KRVN_WORK_FIELD(w, cone.closed), 0, 0); break;
    case kEntSphere: AddBoolPropItem(&items, kCapClosed, KRVN_WORK_FIELD(w, sphere.closed), 0, 0); break;
    case kEntTruncCone: AddBoolPropItem(&items, kCapClosed, KRVN_WORK_FIELD(w, tcone.closed), 0, 0); break;
    case kEntPolyline:
      if (!w.HasArrow) AddBoolPropItem(&items, kCapClosed, KRVN_WORK_FIELD(w, pline.closed), 0, 0);
      break;
    default: break;
  }
}

}  // namespace

void ShortText::set(const std::string& s, size_t width) {
  const size_t n = std::min({s.size(), width, size_t{255}});
  std::memset(bytes, 0, sizeof bytes);
  bytes[0] = static_cast<uint8_t>(n);
  std::memcpy(bytes + 1, s.data(), n);
}

int32_t GeneralItemMask(int32_t kind) {
  switch (kind) {
    case 3:
    case 8:
    case 9:
    case 18: return 127;
    case 5:
    case 10:
    case 11:
    case 12:
    case 15:
    case 31:
    case 32: return 1;
    case 7: return 129;
    case 27: return 25;
    case 33:
    case 35:
    case 36:
    case 37: return 0;
    default: return 255;
  }
}

void InitPropertyWork(PropertyWork& w, const EntRecord& e) {
  w = PropertyWork{};
  w.Ent = e;
  w.Weight = e.weight;
  w.WasScaleDependent = e.scaledep != 0;
  AtrRecord a;
  w.HasArrow = e.kind == kEntPolyline && HasAttribute(e, kAtrArrow, a);
  if (e.kind == kEntPolyline) w.PolylineHeight = w.OpeningPolylineHeight = double{e.pline.z2} - double{e.pline.z1};
  if (e.kind == kEntSymbol || e.kind == kEntXRef) w.ScaleFeet = w.OpeningScaleFeet = double{e.spacing} / kUnitsPerFoot;
  if (HasAttribute(e, kAtrLinkedView, a)) {
    ViewRecord v;
    if (view_findbyname(AtrString(a), v)) w.View = w.OpeningView = v.addr;
  }
  if (e.kind == kEntDimension) {
    w.ShowValue = HasAttribute(e, kAtrDimNoDim, a) ? 0 : 1;
    w.HasPrefix = HasAttribute(e, kAtrDimPrefix, a) ? 1 : 0;
    if (w.HasPrefix) w.Prefix.set(AtrString(a), kDimTextWidth);
    w.HasSuffix = HasAttribute(e, kAtrDimSuffix, a) ? 1 : 0;
    if (w.HasSuffix) w.Suffix.set(AtrString(a), kDimTextWidth);
  }
}

std::vector<std::pair<lgl_addr, std::string>> LinkableViews() {
  std::vector<std::pair<lgl_addr, std::string>> out;
  lgl_addr at = SvFirstView();
  ViewRecord v;
  for (int32_t n = 0; !isnil(at) && n < kViewWalkMax && view_get(v, at); ++n, at = v.next)
    if (v.isSheet != 1) out.emplace_back(v.addr, ViewName(v));
  return out;
}

void GatherEntityItems(PropertyWork& w, TPropertyItemList& items, bool symbolMode) {
  std::string name;
  entname(name, 255, w.Ent, false, 0);
  w.Caption = TrimBlanks(name) + msg_get(kMsgCaptionTail);
  if (!symbolMode) AddPropItem(&items, kPropLayer, kCapLayer, KRVN_WORK_FIELD(w, layer));
  const int32_t mask = GeneralItemMask(w.Ent.kind);
  if (mask & 1) AddPropItem(&items, kPropColour, kCapColour, KRVN_WORK_FIELD(w, color));
  if (mask & 2) AddPropItem(&items, kPropLineType, kCapLineType, KRVN_WORK_FIELD(w, ltype));
  if (mask & 4) AddPropItem(&items, kPropDistance, kCapSpacing, KRVN_WORK_FIELD(w, spacing));
  if (mask & 8) AddPropItem(&items, kPropWinLineStyle, kCapWinStyle, KRVN_WORK_FIELD(w, winltype));
  if (mask & 16) AddPropItem(&items, kPropDistance, kCapWinFactor, KRVN_WORK_FIELD(w, factor));
  if (mask & 64) AddPropItem(&items, kPropInt, kCapWeight, &w.Weight);
  if (mask & 32) AddPropItem(&items, kPropDistance, kCapOvershoot, KRVN_WORK_FIELD(w, overshoot));
  AddPropItem(&items, kPropView, kCapViewLink, &w.View);
  ZItems(w, items);
  KindItems(w, items);
  ScaleItems(w, items);
  GeometryItems(w, items);
}

bool WriteBackEntity(PropertyWork& w) {
  EntRecord& e = w.Ent;
  if (e.kind == kEntDimension) {
    for (const char* n : {kAtrDimNoDim, kAtrDimPrefix, kAtrDimSuffix}) DeleteAttributes(e, n);
    if (w.HasPrefix) AddStringAttribute(e, kAtrDimPrefix, w.Prefix.str());
    if (w.HasSuffix) AddStringAttribute(e, kAtrDimSuffix, w.Suffix.str());
    if (!w.ShowValue) AddStringAttribute(e, kAtrDimNoDim, {});
  }
  // A weight beyond a byte is refused: the stored one stays.
  if (w.Weight >= 1 && w.Weight <= 255) e.weight = static_cast<uint8_t>(w.Weight);
  else if (w.Weight > 255) w.Weight = e.weight;
  if (w.HasPolylineHeight && w.PolylineHeight != w.OpeningPolylineHeight) {
    e.pline.z2 = double{e.pline.z1} + w.PolylineHeight;
    w.OpeningPolylineHeight = w.PolylineHeight;
  }
  if ((e.kind == kEntSymbol || e.kind == kEntXRef) && w.ScaleFeet != w.OpeningScaleFeet) {
    e.spacing = w.ScaleFeet * kUnitsPerFoot;
    w.OpeningScaleFeet = w.ScaleFeet;
  }
  // Switching the scale dependency turns the sizes kept at paper size into
  // drawing size, or back.
  const bool dependent = e.scaledep != 0;
  if (dependent != w.WasScaleDependent) {
    switch (e.kind) {
      case kEntText:
      case kEntAtrText: {
        const double size = e.text.size;
        e.text.size = cvpaperdis(false, dependent, size);
        break;
      }
      case kEntSymbol: {
        mat4 m = e.matrix;
        matpaperscale(m, false, dependent);
        e.matrix = m;
        const double spacing = e.spacing;
        e.spacing = spacing * cvpaperdis(false, dependent, 1.0);
        w.ScaleFeet = w.OpeningScaleFeet = double{e.spacing} / kUnitsPerFoot;
        break;
      }
      default:
        break;
    }
    w.WasScaleDependent = dependent;
  }
  const lgl_addr view = w.View;
  const lgl_addr opening = w.OpeningView;
  if (view.page != opening.page || view.offset != opening.offset) {
    DeleteAttributes(e, kAtrLinkedView);
    ViewRecord v;
    if (!isnil(view) && view_get(v, view)) AddStringAttribute(e, kAtrLinkedView, ViewName(v));
    w.OpeningView = view;
  }
  return ent_store(e);
}

}  // namespace krvn
