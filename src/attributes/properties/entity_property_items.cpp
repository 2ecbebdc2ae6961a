#include "attributes/properties/entity_property_items.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "architecture/walls.h"
#include "commands/function_labels.h"
#include "core/angles.h"
#include "core/dimension_settings.h"
#include "core/message_lines.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/dimension_scale.h"
#include "database/entity_attributes.h"
#include "database/entity_names.h"
#include "database/entity_planes.h"
#include "database/entity_settings.h"
#include "database/entity_store.h"
#include "database/extents.h"
#include "database/object_entities.h"
#include "database/paper_scale.h"
#include "database/text_object_fields.h"
#include "database/views.h"
#include "display/entity_flags.h"
#include "display/fill_edits.h"
#include "display/view_window.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "layers_symbols/symbol_view_states.h"
#include "style_tables/fills/fill_attributes.h"
#include "display/hatch_patterns.h"
#include "text/paragraph/para_text.h"
#include "views3d/polygon_slope.h"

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

// The byte the entity keeps its knock-out mode in, as the display reads it:
// a text's own byte, else the general one.
void* KnockOutField(PropertyWork& w) {
  const int32_t kind = w.Ent.kind;
  return kind == kEntText || kind == kEntAtrText ? KRVN_WORK_FIELD(w, text.knockout) : KRVN_WORK_FIELD(w, aux1);
}

bool TakesKnockOutMargins(int32_t kind) {
  return kind == kEntText || kind == kEntDimension || kind == kEntAtrText || kind == kEntPlainText ||
         kind == kEntRtfText;
}

TKVWalls* WallOfWork(const PropertyWork& w) {
  if (w.Ent.kind != kEntWall) return nullptr;
  return dynamic_cast<TKVWalls*>(ObjectFromId(ObjectId{w.Ent.obj.obj}));
}

bool ScaleDependentRowAdded(TPropertyItemList& items) { return FindPropItem(&items, kCapScaleDependent) != nullptr; }

void ScaleDependentRow(PropertyWork& w, TPropertyItemList& items) {
  if (!ScaleDependentRowAdded(items)) AddBoolPropItem(&items, kCapScaleDependent, KRVN_WORK_FIELD(w, scaledep), 0, 0);
}

void HatchItems(PropertyWork& w, TPropertyItemList& items) {
  if (!w.Hatched) return;
  std::vector<std::string> names;
  ListHatchPatterns(names, true, true);
  const std::string current = HatchRecName(w.Hatch);
  if (std::find(names.begin(), names.end(), current) == names.end()) names.insert(names.begin(), current);
  AddStringListPropItem(
      &items, kCapHatchPattern, names, current,
      [&w](TPropertyItemList&, int32_t, const std::string& text) { w.PendingHatch = text; }, 1);
  AddPropItem(&items, kPropReal, kCapHatchScale, &w.HatchScale);
  AddAnglePropItem(&items, kCapHatchAngle, &w.HatchAngle, 1, 0);
  AddBoolPropItem(&items, kCapHatchBoundary, &w.HatchBoundary, 0, 0);
  AddBoolPropItem(&items, kCapHatchFollowOrigin, &w.HatchFollow[0], 0, 0);
  AddBoolPropItem(&items, kCapHatchFollowAngle, &w.HatchFollow[1], 0, 0);
  AddBoolPropItem(&items, kCapHatchFollowScale, &w.HatchFollow[2], 0, 0);
  ScaleDependentRow(w, items);
}

void ArrowItems(PropertyWork& w, TPropertyItemList& items) {
  AddPropItem(&items, kPropDistance, kCapArrowSize, &w.Arrow.size);
  AddPropItem(&items, kPropReal, kCapArrowWidth, &w.Arrow.width);
  AddPropItem(&items, kPropReal, kCapArrowLength, &w.Arrow.length);
  AddPropItem(&items, kPropInt, kCapArrowWeight, &w.Arrow.weight);
  AddPropItem(&items, kPropColour, kCapArrowColour, &w.Arrow.colour);
  AddBoolPropItem(&items, kCapArrowAtStart, &w.Arrow.atStart, kCapArrowAtStartYes, kCapArrowAtStartNo);
  ScaleDependentRow(w, items);
  AddPropItem(&items, kPropArrow, kCapArrowKind, &w.Arrow.style);
  // Only the closed head and the circle can be filled.
  AddBoolPropItem(&items, kCapArrowFilled, &w.Arrow.filled, 0, 0,
                  [&w](TPropertyItemList&) { return w.Arrow.style == 1 || w.Arrow.style == 3; });
}

void FillItems(PropertyWork& w, TPropertyItemList& items) {
  if (!w.Fillable) return;
  auto filled = [&w](TPropertyItemList&) { return w.Filled != 0; };
  AddBoolPropItem(&items, kCapFilled, &w.Filled, 0, 0);
  AddPropItem(&items, kPropBitmapFill, kCapFillSettings, &w.Fill, filled);
  AddBoolPropItem(&items, kCapFillOutline, &w.FillOutline, 0, 0, filled);
}

void KnockOutItems(PropertyWork& w, TPropertyItemList& items) {
  if (!w.CanKnockOut) return;
  void* byte = KnockOutField(w);
  auto on = [byte](TPropertyItemList&) {
    uint8_t v = 0;
    std::memcpy(&v, byte, 1);
    return v != 0;
  };
  AddBoolPropItem(&items, kCapKnockOut, byte, 0, 0);
  const bool fillable = ent_fillablekind(w.Ent);
  AddBoolPropItem(&items, kCapKnockOutBorder, &w.KnockMode2, 0, 0,
                  [on, fillable](TPropertyItemList& l) { return fillable && on(l); });
  if (TakesKnockOutMargins(w.Ent.kind)) {
    AddPropItem(&items, kPropReal, kCapKnockOutEnlX, &w.KnockEnlX, on);
    AddPropItem(&items, kPropReal, kCapKnockOutEnlY, &w.KnockEnlY, on);
  }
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
    case kEntWall:
      if (w.IsWall) {
        AddPropItem(&items, kPropDistance, kCapZBase, &w.WallBaseZ);
        AddPropItem(&items, kPropDistance, kCapWallHeight, &w.WallHeight);
      }
      break;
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
      [&w](TPropertyItemList&, int32_t index, const std::string&) {
        w.Ent.text.halign = static_cast<uint8_t>(index);
        TextJustifyRec j = w.TextStyle.justify;
        j.halign = static_cast<uint8_t>(index);
        w.TextStyle.justify = j;
      },
      1);
  AddStringListPropItem(
      &items, kCapVAlign, up, msg_get(kMsgVAlignFirst - 1 + v),
      [&w](TPropertyItemList&, int32_t index, const std::string&) {
        w.Ent.text.valign = static_cast<uint8_t>(index + 1);
        TextJustifyRec j = w.TextStyle.justify;
        j.valign = static_cast<uint8_t>(index + 1);
        w.TextStyle.justify = j;
      },
      1);
}

// A dimension's own unit type (0: the drawing's) and the switches that
// only some unit types use: stacked fractions for feet and inches, unit
// marks for every type that has them, fixed places for the decimal ones.
constexpr int32_t kDimUnitValues[] = {0, 100, 101, 102, 104, 105, 108, 103, 106, 107, 109, 110};
constexpr int32_t kDimUnitLabels[] = {1287, 83, 84, 85, 446, 447, 592, 86, 553, 552, 990, 991};

bool DimUnitsIn(const PropertyWork& w, std::initializer_list<int32_t> units) {
  const int32_t u = w.Ent.dim.dimint2;
  return std::find(units.begin(), units.end(), u) != units.end();
}

void DimensionItems(PropertyWork& w, TPropertyItemList& items) {
  AddTextStylePropItem(&items, kCapTextStyle, kMsgButtonDefault, &w.TextStyle, &w.TextFill);
  AddPropItem(&items, kPropColour, kCapDimTextColour, KRVN_WORK_FIELD(w, dim.dimtxtclr));
  AddPropItem(&items, kPropColour, kCapDimTickColour, KRVN_WORK_FIELD(w, dim.dimticclr));
  std::vector<std::string> names;
  std::vector<int32_t> values;
  for (size_t i = 0; i < std::size(kDimUnitValues); ++i) {
    names.push_back(lbl_caption(kDimUnitLabels[i]));
    values.push_back(kDimUnitValues[i]);
  }
  AddDropDownPropItem(&items, kCapDimUnits, KRVN_WORK_FIELD(w, dim.dimint2), names, values, 1);
  auto decimal = [&w] { return DimUnitsIn(w, {102, 103, 105, 106, 107, 108}); };
  AddBoolPropItem(&items, kCapDimStacked, KRVN_WORK_FIELD(w, dim.dimflag5), 0, 0,
                  [&w](TPropertyItemList&) { return DimUnitsIn(w, {100, 104}); });
  AddBoolPropItem(&items, kCapDimUnitMarks, &w.DimUnitMarks, 0, 0,
                  [&w](TPropertyItemList&) { return !DimUnitsIn(w, {0, 109, 110}); });
  AddBoolPropItem(&items, kCapDimFixedPlaces, KRVN_WORK_FIELD(w, dim.dimflag6), 0, 0,
                  [decimal](TPropertyItemList&) { return decimal(); });
  AddPropItem(&items, kPropInt, kCapDimPlaces, KRVN_WORK_FIELD(w, dim.dimint3),
              [&w, decimal](TPropertyItemList&) { return w.Ent.dim.dimflag6 != 0 && decimal(); });
  AddBoolPropItem(&items, kCapDimExtension1, &w.DimExtension1, 0, 0);
  AddBoolPropItem(&items, kCapDimExtension2, &w.DimExtension2, 0, 0);
  ScaleDependentRow(w, items);
  AddBoolPropItem(&items, kCapShowValue, &w.ShowValue, kCapYes, kCapNo);
  AddBoolPropItem(&items, kCapHasPrefix, &w.HasPrefix, kCapYes, kCapNo);
  if (w.HasPrefix)
    AddStringPropItem(&items, kCapPrefix, kMsgButtonDefault, w.Prefix.bytes, kDimTextWidth,
                      [&w](TPropertyItemList&) { return w.HasPrefix != 0; });
  AddBoolPropItem(&items, kCapHasSuffix, &w.HasSuffix, kCapYes, kCapNo);
  if (w.HasSuffix)
    AddStringPropItem(&items, kCapSuffix, kMsgButtonDefault, w.Suffix.bytes, kDimTextWidth,
                      [&w](TPropertyItemList&) { return w.HasSuffix != 0; });
}

void KindItems(PropertyWork& w, TPropertyItemList& items) {
  switch (w.Ent.kind) {
    case kEntEllipse:
      AddAnglePropItem(&items, kCapEllipseRotation, KRVN_WORK_FIELD(w, ellipse.rotang), 1, 0);
      AddPropItem(&items, kPropDistance, kCapEllipseXRadius, KRVN_WORK_FIELD(w, ellipse.xrad));
      AddPropItem(&items, kPropDistance, kCapEllipseYRadius, KRVN_WORK_FIELD(w, ellipse.yrad));
      break;
    case kEntText:
      AddTextStylePropItem(&items, kCapTextStyle, kMsgButtonDefault, &w.TextStyle, &w.TextFill);
      AddStringPropItem(&items, kCapTextString, kMsgButtonDefault, KRVN_WORK_FIELD(w, text.text), 255);
      AddBoolPropItem(&items, kCapUnderline, KRVN_WORK_FIELD(w, text.underline), 0, 0);
      AddBoolPropItem(&items, kCapOverline, KRVN_WORK_FIELD(w, text.overline), 0, 0);
      AlignmentItems(w, items);
      ScaleDependentRow(w, items);
      break;
    case kEntAtrText:
      // An attribute definition keeps no underline or overline of its own:
      // those rows would edit bytes its record uses otherwise.
      AddTextStylePropItem(&items, kCapTextStyle, kMsgButtonDefault, &w.TextStyle, &w.TextFill);
      AlignmentItems(w, items);
      ScaleDependentRow(w, items);
      break;
    case kEntSymbol:
      ScaleDependentRow(w, items);
      // Saved views keep the layer states of instances only while each
      // instance's layers follow its own switches.
      if (SvSymbolLayerMode() == 2) AddBoolPropItem(&items, kCapViewLinked, &w.ViewLinked, kCapSwitchYes, kCapSwitchNo);
      break;
    case kEntXRef:
      AddBoolPropItem(&items, kCapRefWallHatch, &w.RefWallHatch, kCapShown, kCapHidden);
      AddBoolPropItem(&items, kCapRefWallFill, &w.RefWallFill, kCapShown, kCapHidden);
      AddBoolPropItem(&items, kCapViewLinked, &w.ViewLinked, kCapSwitchYes, kCapSwitchNo);
      break;
    case kEntPolyline:
      if (w.HasArrow) ArrowItems(w, items);
      break;
    case kEntDimension:
      DimensionItems(w, items);
      break;
    case kEntPlainText:
    case kEntRtfText:
      ScaleDependentRow(w, items);
      break;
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

constexpr double kSlopePi = 3.14159265358979323846;
constexpr double kSlopeFlat = 1e-5;
constexpr double kSlopeVertical = 1000.0;

double RoundTo(double v, int places) {
  const double f = std::pow(10.0, places);
  return std::round(v * f) / f;
}

// The edge (1..n) of a polygon the point lies on as drawn in the current
// view, within the pick aperture; 0 when it lies on none.
int32_t EdgeUnderPoint(const EntRecord& e, const point& at) {
  int32_t edge = 0;
  if (!ent_nearedge(e, edge, at)) return 0;
  const EntPolygon p = e.poly;
  const int32_t n = std::clamp<int32_t>(p.nverts, 0, kPolyMaxVerts);
  if (edge < 1 || edge > n) return 0;
  point from, to;
  std::memcpy(&from, reinterpret_cast<const uint8_t*>(&p) + offsetof(EntPolygon, verts) + sizeof(point) * (edge - 1),
              sizeof(point));
  std::memcpy(&to, reinterpret_cast<const uint8_t*>(&p) + offsetof(EntPolygon, verts) + sizeof(point) * (edge % n),
              sizeof(point));
  point a, b;
  pnt_xform(from, a, CurMat);
  pnt_xform(to, b, CurMat);
  const double d = dis_from_seg(a, b, point{at.x, at.y, 0.0});
  const int32_t box = SavevarPickBoxHalfSize();
  // An aperture of 0 takes the nearest edge at any distance, as a pick does.
  if (box != 0 && !(d <= box * std::fabs(ScreenBox.pixel) + 1e-9)) return 0;
  return edge;
}

// The slope of a polygon or slab with a horizontal edge, in the three forms.
// A flat one can take a slope only about the edge the window was picked
// at: nothing else says which way it should rise.
void SlopeItems(PropertyWork& w, TPropertyItemList& items) {
  const EntRecord& e = w.Ent;
  if (!ent_hashorizedge(e)) return;
  w.HasSlope = true;
  const double s = std::fabs(ent_slope(e));
  w.HingeEdge = s <= kSlopeFlat && w.HasPickPoint ? EdgeUnderPoint(e, w.PickPoint) : 0;
  const double angle = std::atan(s);
  w.Degrees = RoundTo(angle * 180.0 / kSlopePi, 3);
  w.Rise = RoundTo(std::fabs(std::tan(angle) * w.Run), 3);
  w.Percent = RoundTo(std::fabs(std::tan(angle) * 100.0), 2);
  w.OpeningRise = w.Rise;
  w.OpeningRun = w.Run;
  w.OpeningDegrees = w.Degrees;
  w.OpeningPercent = w.Percent;
  w.SlopeEditable = (s > kSlopeFlat && s <= kSlopeVertical) || w.HingeEdge > 0;
  const bool editable = w.SlopeEditable;
  const int32_t* form = &w.SlopeForm;
  auto inForm = [editable, form](int32_t f) {
    return [editable, form, f](TPropertyItemList&) { return editable && *form == f; };
  };
  AddPropItem(&items, kPropSlopeForm, kCapSlopeForm, &w.SlopeForm,
              [editable](TPropertyItemList&) { return editable; });
  AddPropItem(&items, kPropReal, kCapSlopeRise, &w.Rise, inForm(0));
  AddPropItem(&items, kPropReal, kCapSlopeRun, &w.Run, inForm(0));
  AddPropItem(&items, kPropReal, kCapSlopeDegrees, &w.Degrees, inForm(1));
  AddPropItem(&items, kPropReal, kCapSlopePercent, &w.Percent, inForm(2));
  AddBoolPropItem(&items, kCapSlopeKeepLow, &w.KeepLow, 0, 0, [editable](TPropertyItemList&) { return editable; });
}

// The matrix read as rotations about x, y and z and, but for polylines,
// the axis scales left when those rotations are taken off.
void ReadMatrix(PropertyWork& w) {
  const EntRecord& e = w.Ent;
  w.HasMatrix = ent_hasmatrix(e);
  if (!w.HasMatrix) return;
  mat4 m = e.matrix;
  mat_notran(m);
  point angs{0, 0, 0};
  mat_rotangs(m, angs);
  w.Angles = w.OpeningAngles = angs;
  if (e.kind != kEntPolyline) {
    mat4 unrotated = m;
    mat_unrotxyz(unrotated, angs);
    point scales{1, 1, 1};
    mat_scales(unrotated, scales);
    w.Scales = w.OpeningScales = scales;
  }
}

void ScaleItems(PropertyWork& w, TPropertyItemList& items) {
  ReadMatrix(w);
  if (!w.HasMatrix) {
    if (w.Ent.kind == kEntSymbol || w.Ent.kind == kEntXRef)
      AddPropItem(&items, kPropReal, kCapScaleFeet, &w.ScaleFeet);
    return;
  }
  const bool polyline = w.Ent.kind == kEntPolyline;
  if (!polyline) {
    AddPropItem(&items, kPropReal, kCapMatrixScaleX, &w.Scales.x);
    AddPropItem(&items, kPropReal, kCapMatrixScaleY, &w.Scales.y);
    AddPropItem(&items, kPropReal, kCapMatrixScaleZ, &w.Scales.z);
  }
  if (w.Ent.kind == kEntSymbol || w.Ent.kind == kEntXRef)
    AddPropItem(&items, kPropReal, kCapScaleFeet, &w.ScaleFeet);
  // A polyline in plan (its matrix the identity) has no angles to show.
  const mat4 m = w.Ent.matrix;
  if (polyline && mat_isident(m)) return;
  AddAnglePropItem(&items, kCapMatrixAngleX, &w.Angles.x, 1, 0);
  AddAnglePropItem(&items, kCapMatrixAngleY, &w.Angles.y, 1, 0);
  AddAnglePropItem(&items, kCapMatrixAngleZ, &w.Angles.z, 1, 0);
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
  // An object entity read without its object gets the drawing's live one:
  // its rows edit that object.
  if (ent_isobject(w.Ent) && !ObjectFromId(ObjectId{w.Ent.obj.obj}) && !isnil(lgl_addr{w.Ent.addr}))
    objent_attach(w.Ent, w.Ent.kind, true, false);
  w.Weight = e.weight;
  w.WasScaleDependent = e.scaledep != 0;
  // Imperial unit systems give slopes as rise per 12, the others in degrees
  // over a run of 10.
  const int32_t units = SavevarUnitSystem();
  const bool perTwelve = units == 0 || units == 1 || units == 2 || units == 4 || units == 5;
  w.SlopeForm = perTwelve ? 0 : 1;
  w.Run = w.OpeningRun = perTwelve ? 12.0 : 10.0;
  AtrRecord a;
  w.HasArrow = e.kind == kEntPolyline && HasAttribute(e, kAtrArrow, a);
  if (e.kind == kEntPolyline) w.PolylineHeight = w.OpeningPolylineHeight = double{e.pline.z2} - double{e.pline.z1};
  if (e.kind == kEntSymbol || e.kind == kEntXRef) w.ScaleFeet = w.OpeningScaleFeet = double{e.spacing} / kUnitsPerFoot;
  if (HasAttribute(e, kAtrLinkedView, a)) {
    ViewRecord v;
    if (view_findbyname(AtrString(a), v)) w.View = w.OpeningView = v.addr;
  }
  if (e.hatched && GetEntHatchDef(e, w.Hatch)) {
    w.Hatched = true;
    const double stored = w.Hatch.scale;
    w.HatchScale = w.OpeningHatchScale = e.scaledep != 0 ? cvpaperdis(false, false, stored) : stored;
    w.HatchAngle = w.OpeningHatchAngle = w.Hatch.angle;
    w.HatchBoundary = w.OpeningHatchBoundary = w.Hatch.bndVisible ? 1 : 0;
    const uint8_t follow = e.hatchopts;
    w.HatchFollow[0] = (follow & kHatchFollowOrigin) ? 1 : 0;
    w.HatchFollow[1] = (follow & kHatchFollowAngle) ? 1 : 0;
    w.HatchFollow[2] = (follow & kHatchFollowScale) ? 1 : 0;
  }
  if (e.kind == kEntText || e.kind == kEntAtrText || e.kind == kEntDimension) {
    w.HasTextStyle = true;
    TextAttrFromEntity(e, w.TextStyle, w.TextFill);
    w.OpeningTextStyle = w.TextStyle;
    w.OpeningTextFill = w.TextFill;
  }
  if (w.HasArrow && ent_getarrow(e, a)) {
    // Settings the drawing cannot use (no size) are shown as they are, so
    // that the user can mend them.
    arrow_settings_read(a, w.Arrow);
    w.OpeningArrow = w.Arrow;
    // The symbol a symbol head shows becomes the current one.
    if (w.Arrow.style == 5) SetArrowSymbolName(AtrString(a));
    w.OpeningArrowSymbol = ArrowSymbolName();
  }
  w.Fillable = !ent_isobject(e) && EntityKindCanFill(e.kind) && !w.HasArrow;
  if (w.Fillable) {
    FillSettings s;
    FillSettingsDefaults(s);
    if (FindFillAttribute(e, a)) {
      w.Filled = 1;
      AttrToFillSettings(a, s);
      w.FillOutline = a.marked ? 1 : 0;
    } else {
      w.FillOutline = SvFillOutline() ? 1 : 0;
    }
    w.Fill.Settings = s;
    w.OpeningFill = w.Fill;
    w.OpeningFilled = w.Filled;
    w.OpeningFillOutline = w.FillOutline;
  }
  w.CanKnockOut = ent_canfill(e);
  if (w.CanKnockOut) {
    const uint8_t mode = ent_knockout(e);
    w.KnockApplied = mode != 0 ? 1 : 0;
    w.KnockMode2 = mode == 2 ? 1 : 0;
    const bool dim = e.kind == kEntDimension;
    w.KnockEnlX = dim ? SavevarDimKnockOutEnlX() : SavevarTextKnockOutEnlX();
    w.KnockEnlY = dim ? SavevarDimKnockOutEnlY() : SavevarTextKnockOutEnlY();
    if (HasAttribute(e, kAtrKnockOutEnl, a)) {
      const point p = a.value.pntVal;
      w.KnockEnlX = p.x;
      w.KnockEnlY = p.y;
    }
  }
  if (const TKVWalls* wall = WallOfWork(w)) {
    w.IsWall = true;
    w.WallBaseZ = w.OpeningWallBaseZ = objent_basez(wall);
    w.WallHeight = w.OpeningWallHeight = wall->Height();
  }
  if (e.kind == kEntXRef) {
    const EntXRef x = e.xref;
    w.RefWallHatch = x.xrefopt1 == 1 ? 0 : 1;
    w.RefWallFill = x.xrefopt2 == 1 ? 0 : 1;
  }
  if (e.kind == kEntXRef || e.kind == kEntSymbol) w.ViewLinked = SymInstViewLinked(e) ? 1 : 0;
  if (e.kind == kEntDimension) {
    w.ShowValue = HasAttribute(e, kAtrDimNoDim, a) ? 0 : 1;
    // A prefix or suffix switched on starts from the drawing's own.
    w.HasPrefix = HasAttribute(e, kAtrDimPrefix, a) ? 1 : 0;
    w.Prefix.set(w.HasPrefix ? AtrString(a) : SavevarDimPrefixText(), kDimTextWidth);
    w.HasSuffix = HasAttribute(e, kAtrDimSuffix, a) ? 1 : 0;
    w.Suffix.set(w.HasSuffix ? AtrString(a) : SavevarDimSuffixText(), kDimTextWidth);
    w.DimUnitMarks = e.dim.dimflag4 ? 0 : 1;
    w.DimExtension1 = e.dim.dimse1 ? 0 : 1;
    w.DimExtension2 = e.dim.dimse2 ? 0 : 1;
  }
  if (const TKVRTFText* para = ParaTextOf(e)) w.OpeningParaHAlign = para->Block1.HAlign;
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
  // The factor scales the style's pattern: a plain number, not a distance.
  if (mask & 16) AddPropItem(&items, kPropReal, kCapWinFactor, KRVN_WORK_FIELD(w, factor));
  if (mask & 64) AddPropItem(&items, kPropInt, kCapWeight, &w.Weight);
  if (mask & 32) AddPropItem(&items, kPropDistance, kCapOvershoot, KRVN_WORK_FIELD(w, overshoot));
  AddPropItem(&items, kPropView, kCapViewLink, &w.View);
  HatchItems(w, items);
  ZItems(w, items);
  FillItems(w, items);
  KindItems(w, items);
  ScaleItems(w, items);
  GeometryItems(w, items);
  KnockOutItems(w, items);
  SlopeItems(w, items);
  // A paragraph's lines one text height apart, or as far as its font
  // spaces them.
  if (w.Ent.kind == kEntPlainText) AddBoolPropItem(&items, kCapLineFeed, KRVN_WORK_FIELD(w, optbytes), 0, 0);
}

namespace {

// The hatch: a pattern chosen from the list (when it can be loaded), the
// scale (kept at paper size for a scale-dependent entity), the angle and
// the boundary replace the definition; the follow bits go into the record.
void WriteBackHatch(PropertyWork& w) {
  EntRecord& e = w.Ent;
  if (!w.Hatched || !e.hatched) return;
  HatchRec h = w.Hatch;
  bool replace = false;
  if (!w.PendingHatch.empty()) {
    const std::string chosen = w.PendingHatch;
    w.PendingHatch.clear();
    TKVAddrSpace* space = AddrSpaceFromId(e.space);
    if (chosen != HatchRecName(h) && LoadHatchPattern(space ? space : ActiveAddrSpace(), std::string(), chosen)) {
      SetHatchRecName(h, chosen);
      replace = true;
    }
  }
  const bool dependent = e.scaledep != 0;
  if (w.HatchScale != w.OpeningHatchScale || w.HatchAngle != w.OpeningHatchAngle ||
      w.HatchBoundary != w.OpeningHatchBoundary || dependent != w.WasScaleDependent)
    replace = true;
  if (replace) {
    h.scale = dependent ? cvpaperdis(false, true, w.HatchScale) : w.HatchScale;
    h.angle = w.HatchAngle;
    h.bndVisible = w.HatchBoundary ? 1 : 0;
    if (SetEntHatch(e, h, false)) {
      w.Hatch = h;
      w.OpeningHatchScale = w.HatchScale;
      w.OpeningHatchAngle = w.HatchAngle;
      w.OpeningHatchBoundary = w.HatchBoundary;
    }
  }
  uint8_t follow = static_cast<uint8_t>(e.hatchopts & ~(kHatchFollowOrigin | kHatchFollowAngle | kHatchFollowScale));
  if (w.HatchFollow[0]) follow |= kHatchFollowOrigin;
  if (w.HatchFollow[1]) follow |= kHatchFollowAngle;
  if (w.HatchFollow[2]) follow |= kHatchFollowScale;
  e.hatchopts = follow;
}

// The fill is rewritten from the rows only when one of them changed; a
// filled entity masks nothing, so it loses its knock-out.
void WriteBackFill(PropertyWork& w) {
  EntRecord& e = w.Ent;
  if (!w.Fillable) return;
  if (w.Filled == w.OpeningFilled && w.FillOutline == w.OpeningFillOutline &&
      std::memcmp(&w.Fill, &w.OpeningFill, sizeof w.Fill) == 0)
    return;
  AtrRecord a;
  FillSettingsToAttr(w.Fill.Settings, a);
  a.marked = w.FillOutline;
  if (!UpdateFillBmpEntityAttribute(e, w.Filled != 0, a, false, false)) return;
  if (w.Filled && w.CanKnockOut) ent_set_knockout(e, 0);
  w.OpeningFilled = w.Filled;
  w.OpeningFill = w.Fill;
  w.OpeningFillOutline = w.FillOutline;
}

// A text's style goes back when it changed or the scale dependency was
// switched; the style's height is in drawing size and the text keeps a
// scale-dependent height at paper size.
void WriteBackTextStyle(PropertyWork& w) {
  EntRecord& e = w.Ent;
  if (!w.HasTextStyle || e.kind == kEntDimension) return;
  const bool switched = (e.scaledep != 0) != w.WasScaleDependent;
  const bool changed = std::memcmp(&w.TextStyle, &w.OpeningTextStyle, sizeof w.TextStyle) != 0 ||
                       std::memcmp(&w.TextFill, &w.OpeningTextFill, sizeof w.TextFill) != 0;
  if (!changed && !switched) return;
  TextAttrRec r = w.TextStyle;
  if (switched) r.heightFlag = 1;
  ApplyTextAttrToEntity(r, w.TextFill, e, r.fillFlag != 0);
  w.OpeningTextStyle = w.TextStyle;
  w.OpeningTextFill = w.TextFill;
}

// A dimension switched to paper size keeps its sizes there, switched back
// in drawing size; its text style goes back with the height at the size the
// record keeps (the style dialog confirmed here answers it at that size
// already). Then its unit and extension switches, and its texts.
void WriteBackDimension(PropertyWork& w) {
  EntRecord& e = w.Ent;
  if (e.kind != kEntDimension) return;
  const bool dependent = e.scaledep != 0;
  const bool switched = dependent != w.WasScaleDependent;
  if (switched) ent_scaledep(e, dependent, true);
  const bool styleChanged = std::memcmp(&w.TextStyle, &w.OpeningTextStyle, sizeof w.TextStyle) != 0 ||
                            std::memcmp(&w.TextFill, &w.OpeningTextFill, sizeof w.TextFill) != 0;
  if (styleChanged || switched) {
    TextAttrRec r = w.TextStyle;
    if (dependent && !r.accepted) r.height = cvpaperdis(false, true, r.height);
    ApplyTextAttrToEntity(r, w.TextFill, e, r.fillFlag != 0);
    w.OpeningTextStyle = w.TextStyle;
    w.OpeningTextFill = w.TextFill;
  }
  e.dim.dimflag4 = w.DimUnitMarks ? 0 : 1;
  e.dim.dimse1 = w.DimExtension1 ? 0 : 1;
  e.dim.dimse2 = w.DimExtension2 ? 0 : 1;
  for (const char* n : {kAtrDimNoDim, kAtrDimPrefix, kAtrDimSuffix}) DeleteAttributes(e, n);
  if (w.HasPrefix) AddStringAttribute(e, kAtrDimPrefix, w.Prefix.str());
  if (w.HasSuffix) AddStringAttribute(e, kAtrDimSuffix, w.Suffix.str());
  if (!w.ShowValue) AddStringAttribute(e, kAtrDimNoDim, {});
}

// A paragraph switched to paper size keeps its height, wrap width and (by
// setting) margin there; centring halves its wrap width, which is measured
// from the centre then, and leaving the centre doubles it.
void WriteBackParagraph(PropertyWork& w) {
  EntRecord& e = w.Ent;
  TKVRTFText* para = ParaTextOf(e);
  if (!para) return;
  const bool dependent = e.scaledep != 0;
  if (dependent != w.WasScaleDependent) {
    const bool margin = Read_Ini_Bool("Smart Text", "Smart Text Margin Obeys TextScale", true);
    ParaObjectConvertSizes(*para, margin, [dependent](double v) { return cvpaperdis(false, dependent, v); });
  }
  const uint8_t h = para->Block1.HAlign;
  if (h != w.OpeningParaHAlign) {
    if (w.OpeningParaHAlign == 1) para->WrapWidth *= 2;
    else if (h == 1) para->WrapWidth /= 2;
    w.OpeningParaHAlign = h;
  }
}

bool SameArrow(const ArrowSettings& a, const ArrowSettings& b) {
  return a.style == b.style && a.size == b.size && a.weight == b.weight && a.colour == b.colour &&
         a.width == b.width && a.length == b.length && a.filled == b.filled && a.atStart == b.atStart;
}

// The arrow attribute rewritten from the rows: the fill choice only for the
// heads that can be filled, the symbol name only for a symbol head, the
// size converted when the scale dependency was switched.
void WriteBackArrow(PropertyWork& w) {
  EntRecord& e = w.Ent;
  if (!w.HasArrow) return;
  const bool dependent = e.scaledep != 0;
  const bool switched = dependent != w.WasScaleDependent;
  const bool symbolChanged = w.Arrow.style == 5 && ArrowSymbolName() != w.OpeningArrowSymbol;
  if (SameArrow(w.Arrow, w.OpeningArrow) && !switched && !symbolChanged) return;
  AtrRecord a;
  if (!ent_getarrow(e, a)) return;
  ArrowSettings s = w.Arrow;
  if (s.style != 1 && s.style != 3) s.filled = 0;
  if (switched) s.size = cvpaperdis(false, dependent, s.size);
  arrow_settings_write(a, s);
  if (s.style == 5) SetAtrString(a, ArrowSymbolName());
  if (atr_update(a)) {
    w.Arrow = w.OpeningArrow = s;
    w.OpeningArrowSymbol = ArrowSymbolName();
  }
}

// A wall's elevations go into its object, which the final store saves and
// regenerates.
// A new slope in the form chosen; values outside their range go back to
// what they were, with the range on the error line.
void WriteBackSlope(PropertyWork& w) {
  if (!w.HasSlope) return;
  const bool differs = w.Rise != w.OpeningRise || w.Run != w.OpeningRun || w.Degrees != w.OpeningDegrees ||
                       w.Percent != w.OpeningPercent;
  auto revert = [&w] {
    w.Rise = w.OpeningRise;
    w.Run = w.OpeningRun;
    w.Degrees = w.OpeningDegrees;
    w.Percent = w.OpeningPercent;
  };
  if (!differs || !w.SlopeEditable) {
    revert();
    return;
  }
  double slope = 0;
  switch (w.SlopeForm) {
    case 0:
      if (!(w.Run > 0 && w.Run <= 1000)) {
        wrterr(msg_get(kMsgSlopeRunRange) + " 1000.", true);
        w.Run = w.OpeningRun;
        return;
      }
      if (!(std::fabs(w.Rise) > 0 && std::fabs(w.Rise) <= 685)) {
        wrterr(msg_get(kMsgSlopeRiseRange) + " 685.", true);
        w.Rise = w.OpeningRise;
        w.Run = w.OpeningRun;
        return;
      }
      slope = w.Rise / w.Run;
      break;
    case 1:
      if (!(std::fabs(w.Degrees) >= 1 && std::fabs(w.Degrees) <= 89)) {
        wrterr(msg_get(kMsgSlopeDegreesFrom) + " " + cvangstx(true, true, kSlopePi / 180.0) + " " +
                   msg_get(kMsgSlopeDegreesTo) + " " + cvangstx(true, true, 89 * kSlopePi / 180.0) + ".",
               true);
        w.Degrees = w.OpeningDegrees;
        return;
      }
      slope = std::tan(w.Degrees * kSlopePi / 180.0);
      break;
    case 2:
      if (!(std::fabs(w.Percent) >= 1 && std::fabs(w.Percent) <= 5700)) {
        wrterr(msg_get(kMsgSlopePercentRange) + " 5700%.", true);
        w.Percent = w.OpeningPercent;
        return;
      }
      slope = w.Percent / 100.0;
      break;
    default:
      revert();
      return;
  }
  // A flat polygon is tilted about its hinge first, so that it has a low
  // and a high side to keep; only a value that was accepted changes it.
  if (w.HingeEdge > 0 && std::fabs(ent_slope(w.Ent)) <= kSlopeFlat) {
    int32_t edge = w.HingeEdge;
    if (!ent_tiltedge(w.Ent, edge)) return;
    w.HingeEdge = edge;
  }
  if (!PolySetSlope(w.Ent, w.KeepLow == 0, false, slope)) return;
  wrterr("", true);
  w.OpeningRise = w.Rise;
  w.OpeningRun = w.Run;
  w.OpeningDegrees = w.Degrees;
  w.OpeningPercent = w.Percent;
}

// A changed matrix rebuilt from its scales (a polyline keeps its own) and
// rotations, its position kept.
void WriteBackMatrix(PropertyWork& w) {
  if (!w.HasMatrix) return;
  auto same = [](const point& a, const point& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  if (same(w.Scales, w.OpeningScales) && same(w.Angles, w.OpeningAngles)) return;
  const point s = w.Scales, a = w.Angles;
  const bool finite = std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z) && std::isfinite(a.x) &&
                      std::isfinite(a.y) && std::isfinite(a.z);
  // A zero scale would flatten the entity beyond recovery.
  if (!finite || s.x == 0 || s.y == 0 || s.z == 0) {
    w.Scales = w.OpeningScales;
    w.Angles = w.OpeningAngles;
    return;
  }
  EntRecord& e = w.Ent;
  const mat4 old = e.matrix;
  point at{0, 0, 0};
  mat_gettran(old, at);
  mat4 m;
  if (e.kind == kEntPolyline) {
    // Its scales stay: the old rotations come off, the new go on.
    m = old;
    mat_notran(m);
    mat_unrotxyz(m, w.OpeningAngles);
  } else {
    setscale(m, s.x, s.y, s.z);
  }
  catrotate(m, a.z, 2);
  catrotate(m, a.y, 1);
  catrotate(m, a.x, 0);
  cattran(m, at.x, at.y, at.z);
  mat_cleanup(m);
  e.matrix = m;
  w.OpeningScales = w.Scales;
  w.OpeningAngles = w.Angles;
}

void WriteBackWall(PropertyWork& w) {
  if (!w.IsWall || (w.WallBaseZ == w.OpeningWallBaseZ && w.WallHeight == w.OpeningWallHeight)) return;
  TKVWalls* wall = WallOfWork(w);
  if (!wall) return;
  if (w.WallBaseZ != w.OpeningWallBaseZ) wall->SetZBase(w.WallBaseZ);
  if (w.WallHeight != w.OpeningWallHeight) wall->SetHeight(w.WallHeight);
  w.OpeningWallBaseZ = w.WallBaseZ;
  w.OpeningWallHeight = w.WallHeight;
}

void WriteBackSwitches(PropertyWork& w) {
  EntRecord& e = w.Ent;
  if (e.kind == kEntXRef) {
    EntXRef x = e.xref;
    const uint8_t hatchOff = w.RefWallHatch ? 0 : 1;
    const uint8_t fillOff = w.RefWallFill ? 0 : 1;
    // A flag the user left alone keeps its stored byte.
    if ((x.xrefopt1 == 1) != (hatchOff == 1)) x.xrefopt1 = hatchOff;
    if ((x.xrefopt2 == 1) != (fillOff == 1)) x.xrefopt2 = fillOff;
    e.xref = x;
  }
  const bool linkRow = e.kind == kEntXRef || (e.kind == kEntSymbol && SvSymbolLayerMode() == 2);
  if (linkRow && SymInstViewLinked(e) != (w.ViewLinked != 0)) SetSymInstViewLinked(e, w.ViewLinked != 0);
}

// Knock-out on: mode 2 with the border, else 1 for an open kind or one that
// had a knock-out before, and 2 for a closed kind getting its first; the
// margins of texts and dimensions are kept in "KnockOut_ENL". The entity's
// group then moves to the end of its layer so that it masks what lies below.
void WriteBackKnockOut(PropertyWork& w) {
  EntRecord& e = w.Ent;
  if (!w.CanKnockOut) return;
  uint8_t mode = ent_knockout(e);
  if (mode == 0) {
    w.KnockMode2 = 0;
    w.KnockApplied = 0;
    return;
  }
  if (w.KnockMode2) {
    mode = 2;
  } else if (!ent_closedkind(e) || mode == 2 || w.KnockApplied) {
    mode = 1;
    w.KnockApplied = 1;
  } else {
    mode = 2;
    w.KnockMode2 = 1;
    w.KnockApplied = 1;
  }
  ent_set_knockout(e, mode);
  if (TakesKnockOutMargins(e.kind)) {
    AtrRecord a;
    if (HasAttribute(e, kAtrKnockOutEnl, a)) {
      point p = a.value.pntVal;
      const point was = p;
      if (w.KnockEnlX > 0) p.x = w.KnockEnlX;
      if (w.KnockEnlY > 0) p.y = w.KnockEnlY;
      w.KnockEnlX = p.x;
      w.KnockEnlY = p.y;
      if (p.x != was.x || p.y != was.y) {
        a.value.pntVal = p;
        atr_update(a);
      }
    } else {
      atr_init(a, kAtrPoint);
      SetAtrName(a, kAtrKnockOutEnl);
      if (w.KnockEnlX <= 0) w.KnockEnlX = 1.0;
      if (w.KnockEnlY <= 0) w.KnockEnlY = 1.0;
      a.value.pntVal = point{w.KnockEnlX, w.KnockEnlY, 0};
      atr_link2ent(a, e);
    }
  }
  if (!ent_store(e)) return;
  const lgl_addr at = e.addr;
  ent_groupop(e);
  EntRecord back;
  if (ent_get(back, at, true)) e = back;
}

}  // namespace

bool WriteBackEntity(PropertyWork& w) {
  EntRecord& e = w.Ent;
  WriteBackHatch(w);
  WriteBackFill(w);
  WriteBackTextStyle(w);
  WriteBackWall(w);
  WriteBackParagraph(w);
  WriteBackDimension(w);
  WriteBackArrow(w);
  WriteBackSlope(w);
  WriteBackMatrix(w);
  WriteBackSwitches(w);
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
  // drawing size, or back (a text's height went back with its style).
  const bool dependent = e.scaledep != 0;
  if (dependent != w.WasScaleDependent) {
    if (e.kind == kEntSymbol) {
      mat4 m = e.matrix;
      matpaperscale(m, false, dependent);
      e.matrix = m;
      const double spacing = e.spacing;
      e.spacing = spacing * cvpaperdis(false, dependent, 1.0);
      w.ScaleFeet = w.OpeningScaleFeet = double{e.spacing} / kUnitsPerFoot;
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
  WriteBackKnockOut(w);
  return ent_store(e);
}

}  // namespace krvn
