#include "architecture/door.h"

#include <algorithm>
#include <cmath>

#include "architecture/arch_emit.h"
#include "architecture/door_geometry.h"
#include "controls/property_item.h"
#include "architecture/wall_edges.h"
#include "architecture/opening_settings.h"
#include "core/drawing_state.h"
#include "database/entity_init.h"
#include "database/object_lists.h"
#include "database/object_registry.h"
#include "database/upcalls.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "database/symbol_table.h"
#include "styles/arch/style_objects.h"

namespace krvn {

namespace {

[[maybe_unused]] const bool kBound = EntClassBind(EntClassRegistry(), "TKVDoor", &TKVDoor::NewObject);

}  // namespace

// ---- the object -------------------------------------------------------------------------------

TKVDoor::TKVDoor(const EntRecord* e, int32_t kind) : TKVArchOpening(e, kind) {
  StyleName.text = SavevarDoorStyle();
}

std::unique_ptr<TKVEntityObj> TKVDoor::NewObject(const EntRecord* e, int32_t kind) {
  return std::make_unique<TKVDoor>(e, kind);
}

void InstallDoors() { EntClassBind(EntClassRegistry(), "TKVDoor", &TKVDoor::NewObject); }

DoorStyleRecord TKVDoor::GetStyleRecord() {
  if (auto* s = dynamic_cast<TDoorStyleObj*>(GetStyle())) return s->Rec();
  TDoorStyleObj defaults(nullptr);
  defaults.SetDefaults();
  return defaults.Rec();
}

bool TKVDoor::CanConvert() {
  const DoorStyleRecord s = GetStyleRecord();
  return s.doCasingAtJamb || s.doCasingAtHead || s.doHeader || s.doSill || s.doDoor || s.doJamb;
}

void TKVDoor::SaveToEntity(EntRecord& e) {
  if (GetStyleRecord().doorType > 1) {
    Rec.kind6 = std::min<uint8_t>(Rec.kind6, 90);
    Rec.kind7 = std::min<uint8_t>(Rec.kind7, 90);
  }
  TKVArchOpening::SaveToEntity(e);
}

void TKVDoor::UpdateEntity(EntRecord& e) {
  if (header.format < 2) {
    const DoorStyleRecord s = GetStyleRecord();
    Rec.kind6 = static_cast<uint8_t>(s.percentOpen2D & 0xff);
    Rec.kind7 = static_cast<uint8_t>(s.percentOpen3D & 0xff);
  }
  TKVArchOpening::UpdateEntity(e);
}

void TKVDoor::ReportSymbols(const std::function<void(const std::string&)>& report) {
  const DoorStyleRecord s = GetStyleRecord();
  TKVAddrSpace* space = Drawing();
  for (const std::string& name : {s.doorSymbol3D.str(), s.doorSymbol2D.str(), s.knobSymbol3D.str()})
    if (OpeningSymbolPresent(space, name)) report(OpeningSymbolName(name));
}

double TKVDoor::OpeningHeight() { return GetStyleRecord().doorHeight; }
bool TKVDoor::HasFixedWidth() { return GetStyleRecord().doFixedWidth != 0; }

double TKVDoor::FixedWidth() {
  const DoorStyleRecord s = GetStyleRecord();
  double w = s.fixedWidth;
  if (s.doorType == 6 && s.doJamb && s.doorUserDefined) w -= 2 * s.jambThickness;
  return w;
}

double TKVDoor::JambDepth() {
  const DoorStyleRecord s = GetStyleRecord();
  return s.doJamb && !s.doJambIn ? s.jambThickness : 0.0;
}

double TKVDoor::HeadDepth() {
  const DoorStyleRecord s = GetStyleRecord();
  return s.doHeader ? s.headerThickness : 0.0;
}

double TKVDoor::PlacingOffset() {
  const DoorStyleRecord s = GetStyleRecord();
  return PlacedBySill() ? s.sillHeight : s.headHeight;
}

bool TKVDoor::PlacedBySill() const { return OpeningZAtSill(); }

bool TKVDoor::WantsJambLines() { return GetStyleRecord().doorType != 5; }

void TKVDoor::GenerateEntities() {
  GeneratePlacedOpening(
      [this](const WallSegmentLines& lines, point p0, point p1, double base) {
        return BuildDoorGeometry(*this, p0, p1, base, true, lines.lines[1].first);
      },
      [this](point p0, point p1, double base, point side) {
        return BuildDoorGeometry(*this, p0, p1, base, true, side);
      });
}

void TKVDoor::AddPropertyItems(TPropertyItemList* items) {
  TKVArchOpening::AddPropertyItems(items);
  if (!items) return;
  AddOpeningStyleItem(*this, items, -1666);
  AddBoolPropItem(items, -1574, &Rec.pickSide, -1756, -1755);
  AddBoolPropItem(items, -1817, &Rec.centred, -1818, -1819);
  AddEntPropItem(items, -1728, -1754, [this](TKRVNMenuItem&) { ReverseDirection(); });
  AddPropItem(items, kPropByte, 4986, &Rec.kind6);
  AddPropItem(items, kPropByte, 4987, &Rec.kind7);
}

bool BuildDoorGeometry(TKVDoor& door, point p1, point p2, double baseElevation, bool generate, point p3) {
  DoorStyleRecord s = door.GetStyleRecord();
  DoorInstance inst;
  inst.hingeAtEnd = door.HingeAtEnd();
  inst.otherFace = door.PickSide();
  inst.marker = door.CentreMarker();
  inst.planOpening = door.PlanOpening();
  inst.modelOpening = door.ModelOpening();
  inst.elevation = baseElevation;
  double len = 0, t = 0;
  bool swapped = false;
  if (!OpeningSpanFromPicks(p1, p2, p3, len, t, swapped)) return false;
  if (swapped) inst.hingeAtEnd = inst.hingeAtEnd ? 0 : 1;
  TKVAddrSpace* space = door.Drawing() ? door.Drawing() : ActiveAddrSpace();
  double w = len, h = s.doorHeight;
  if (s.doorUserDefined) {
    double sw, st, sh;
    if (DoorSymbolSize(s.doorSymbol3D.str(), s, space, sw, st, sh)) {
      w = sw;
      h = sh;
    } else {
      s.doorUserDefined = 0;
    }
  }
  if (s.knobUserDefined && !OpeningSymbolPresent(space, s.knobSymbol3D.str())) s.knobUserDefined = 0;
  if (s.doorUserDefined2D && !OpeningSymbolPresent(space, s.doorSymbol2D.str())) s.doorUserDefined2D = 0;
  mat4 m;
  point a[4], b[4];
  OpeningBoxPlacement(p1, p2, door.Rec.sillRef != 0, w, t, h, m, a, b);
  if (generate) GenerateDoor(s, inst, a, b, EmitTarget{m, &ObjectSink, &door});
  return true;
}

bool DoorSymbolSize(const std::string& name, const DoorStyleRecord& style, TKVAddrSpace* space, double& width,
                    double& thickness, double& height) {
  if (!OpeningSymbolBox(space, name, width, thickness, height)) return false;
  const int32_t type = style.doorType;
  if (type == 1 || type == 2 || type == 4) width *= 2;
  if (type == 3) width *= 4;
  AddOpeningSymbolFrame({style.doHeader != 0, style.headerThickness, style.doSill != 0, style.sillThickness,
                         style.doJamb && style.doJambIn, style.jambThickness},
                        width, height);
  return true;
}

bool IsPocketDoor(const EntRecord& e) {
  if (e.kind != kEntDoor) return false;
  auto* d = dynamic_cast<TKVDoor*>(ObjectFromId(e.obj.obj));
  return d && d->GetStyleRecord().doorType == 5;
}

}  // namespace krvn
