#include "architecture/window.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <vector>

#include "architecture/arch_emit.h"
#include "controls/property_item.h"
#include "architecture/opening_settings.h"
#include "core/drawing_state.h"
#include "database/object_lists.h"
#include "database/object_registry.h"
#include "geometry/constants.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "database/symbol_table.h"
#include "styles/arch/style_objects.h"

namespace krvn {

namespace {

[[maybe_unused]] const bool kBound = EntClassBind(EntClassRegistry(), "TKVWindow", &TKVWindow::NewObject);

}  // namespace

// ---- the object -------------------------------------------------------------------------------

TKVWindow::TKVWindow(const EntRecord* e, int32_t kind) : TKVArchOpening(e, kind) {
  StyleName.text = SavevarWindowStyle();
}

std::unique_ptr<TKVEntityObj> TKVWindow::NewObject(const EntRecord* e, int32_t kind) {
  return std::make_unique<TKVWindow>(e, kind);
}

void InstallWindows() { EntClassBind(EntClassRegistry(), "TKVWindow", &TKVWindow::NewObject); }

WindowStyleRecord TKVWindow::GetStyleRecord() {
  if (auto* s = dynamic_cast<TWindowStyleObj*>(GetStyle())) return s->Rec();
  TWindowStyleObj defaults(nullptr);
  defaults.SetDefaults();
  return defaults.Rec();
}

bool TKVWindow::CanConvert() {
  const WindowStyleRecord s = GetStyleRecord();
  return s.doJamb || s.doHeader || s.doSill || s.doTrimAtHead || s.doTrimAtJamb || s.doTrimAtSill ||
         s.doCasingAtHead || s.doCasingAtJamb || s.doCasingAtSill || s.doSash;
}

void TKVWindow::UpdateEntity(EntRecord& e) {
  if (header.format < 2) {
    const WindowStyleRecord s = GetStyleRecord();
    Rec.kind6 = static_cast<uint8_t>(s.percentOpen2D & 0xff);
    Rec.kind7 = static_cast<uint8_t>(s.percentOpen3D & 0xff);
  }
  TKVArchOpening::UpdateEntity(e);
}

void TKVWindow::ReportSymbols(const std::function<void(const std::string&)>& report) {
  const WindowStyleRecord s = GetStyleRecord();
  TKVAddrSpace* space = Drawing();
  for (const std::string& name : {s.sashSymbol3D.str(), s.sashSymbol2D.str()})
    if (OpeningSymbolPresent(space, name)) report(OpeningSymbolName(name));
}

double TKVWindow::OpeningHeight() { return GetStyleRecord().windowHeight; }
bool TKVWindow::HasFixedWidth() { return GetStyleRecord().doFixedWidth != 0; }
double TKVWindow::FixedWidth() { return GetStyleRecord().fixedWidth; }

double TKVWindow::JambDepth() {
  const WindowStyleRecord s = GetStyleRecord();
  return s.doJamb && !s.doJambIn ? s.jambThickness : 0.0;
}

double TKVWindow::JambPlanDepth() { return GetStyleRecord().sashUserDefined2D ? 0.0 : JambDepth(); }

double TKVWindow::HeadDepth() {
  const WindowStyleRecord s = GetStyleRecord();
  return s.doHeader ? s.headerThickness : 0.0;
}

double TKVWindow::PlacingOffset() {
  const WindowStyleRecord s = GetStyleRecord();
  return PlacedBySill() ? s.sillHeight : s.headHeight;
}

bool TKVWindow::PlacedBySill() const { return WindowZAtSill(); }

void TKVWindow::GenerateEntities() {
  GeneratePlacedOpening(
      [this](const WallSegmentLines& lines, point, point, double base) {
        const std::pair<point, point>& cut = lines.lines[1];
        return BuildWindowGeometry(*this, cut.first, cut.second, base, true, lines.lines[0].first);
      },
      [this](point p0, point p1, double base, point side) {
        return BuildWindowGeometry(*this, p0, p1, base, true, side);
      });
}

void TKVWindow::AddPropertyItems(TPropertyItemList* items) {
  TKVArchOpening::AddPropertyItems(items);
  if (!items) return;
  AddOpeningStyleItem(*this, items, -1667);
  AddBoolPropItem(items, -1817, &Rec.centred, -1818, -1819);
  AddPropItem(items, kPropByte, -1749, &Rec.kind6);
  AddPropItem(items, kPropByte, -1750, &Rec.kind7);
}

bool BuildWindowGeometry(TKVWindow& window, point p1, point p2, double baseElevation, bool generate, point p3) {
  WindowStyleRecord s = window.GetStyleRecord();
  WindowInstance inst;
  inst.marker = window.CentreMarker();
  inst.planOpening = window.PlanOpening();
  inst.modelOpening = window.ModelOpening();
  inst.elevation = baseElevation;
  s.planElevation = baseElevation;
  double len = 0, t = 0;
  bool swapped = false;
  if (!OpeningSpanFromPicks(p1, p2, p3, len, t, swapped)) return false;
  TKVAddrSpace* space = window.Drawing() ? window.Drawing() : ActiveAddrSpace();
  double w = len, h = s.windowHeight;
  if (s.sashUserDefined) {
    double sw = 0, st = 0, sh = 0;
    if (WindowSymbolSize(s.sashSymbol3D.str(), s, space, sw, st, sh)) {
      w = sw;
      h = sh;
    } else {
      s.sashUserDefined = 0;
    }
  }
  if (s.sashUserDefined2D && !OpeningSymbolPresent(space, s.sashSymbol2D.str())) s.sashUserDefined2D = 0;
  mat4 m;
  point a[4], b[4];
  OpeningBoxPlacement(p1, p2, window.Rec.sillRef != 0, w, t, h, m, a, b);
  if (generate) GenerateWindow(s, inst, a, b, EmitTarget{m, &ObjectSink, &window});
  return true;
}


bool WindowSymbolSize(const std::string& name, const WindowStyleRecord& style, TKVAddrSpace* space, double& width,
                      double& thickness, double& height) {
  double sx = 0, sz = 0;
  if (!OpeningSymbolBox(space, name, sx, thickness, sz)) return false;
  const int32_t q = std::max<int32_t>(1, style.quantity);
  const double jt = style.jambThickness;
  width = q * sx + (q - 1) * 2 * jt;
  const int32_t type = style.windowType;
  if (type == 1 || type == 5) width *= 2;
  height = type == 4 ? 2 * sz : sz;
  AddOpeningSymbolFrame({style.doHeader != 0, style.headerThickness, style.doSill != 0, style.sillThickness,
                         style.doJamb && style.doJambIn, jt},
                        width, height);
  return true;
}

}  // namespace krvn
