#include "o2c/export/scene_previews.h"

#include "o2c/export/scene_export_run.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <cmath>
#include <vector>

#include "architecture/door.h"
#include "architecture/walls.h"
#include "architecture/window.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "database/entity_init.h"
#include "database/object_entities.h"
#include "database/stored_entity.h"
#include "database/upcalls.h"
#include "display/entity_visibility.h"
#include "files/drawing_names.h"
#include "layers_symbols/symbol_layers.h"
#include "database/symbol_table.h"
#include "o2c/export/scene_export.h"
#include "o2c/player/o2c_player.h"
#include "o2c/player/player_available.h"
#include "o2c/viewer/o2c_view.h"
#include "platform/paths.h"
#include "styles/arch/style_objects.h"

namespace krvn {

namespace {

constexpr double kFoot = 384.0;
// A bound on a symbol's entity chain, should it be damaged into a loop.
constexpr int32_t kSymbolEntityLimit = 10000000;
constexpr double kTurn = 6.28318530717958647692;

// "Preview.o2c" in the temporary folder with the first free two-digit
// number before the extension.
std::string PreviewFile() {
  const std::string folder = GetPathFolder(PATH_TEMP, true);
  const std::string name(kPreviewSceneName);
  const size_t dot = name.rfind('.');
  for (int n = 1; n < 100; ++n) {
    char number[12];
    std::snprintf(number, sizeof number, "%02d", n);
    const std::string file = folder + name.substr(0, dot) + number + name.substr(dot);
    if (!platform::FileExists(file)) return file;
  }
  return folder + name;
}

}  // namespace

TO2CPlayer* PanelPlayer(QWidget* panel, bool remove, To2cView* view) {
  if (!panel || !PlayerAvailable) return nullptr;
  TO2CPlayer* player = panel->findChild<TO2CPlayer*>(QString(), Qt::FindDirectChildrenOnly);
  if (player && player->ObjectIsLoaded(0)) {
    if (view) view->ReadFromPlayer(*player);
    const std::string shown = player->toolTip().toStdString();
    player->ObjectDelete(0);
    if (!shown.empty()) platform::DeleteFile(shown);
    player->setToolTip(QString());
  }
  if (remove) {
    delete player;
    return nullptr;
  }
  if (!player) {
    player = new TO2CPlayer(panel);
    // The player fills the panel and follows its size; in a panel its
    // owner lays out otherwise it is placed once.
    if (!panel->layout()) {
      auto* fill = new QVBoxLayout(panel);
      fill->setContentsMargins(0, 0, 0, 0);
    }
    if (panel->layout()->count() == 0)
      panel->layout()->addWidget(player);
    else
      player->setGeometry(0, 0, panel->width(), panel->height());
    player->SetLoadObjectMenuEnabled(false);
    player->SetLocalSaveAllowed(true);
    player->show();
  }
  return player;
}

bool EntityPreview(QWidget* panel, const EntRecord& entity, const MaterialRec& material) {
  To2cView view;
  TO2CPlayer* player = PanelPlayer(panel, false, &view);
  if (!player) return false;
  player->setFocusPolicy(panel->focusPolicy());
  const std::string file = PreviewFile();
  TViewVazez v(false);
  if (!v.ExportPreview(file, entity, material)) return false;
  // The hint names the file, so that the next preview deletes it.
  player->setToolTip(QString::fromStdString(file));
  if (!player->LoadObject(platform::ToNativePath(file))) return false;
  view.ApplyToPlayer(*player);
  return true;
}

bool PrimitiveSample(int32_t kind, EntRecord& e) {
  const double big = 8 * kFoot, small = 4 * kFoot;
  if (kind == kEntBox) kind = kEntSlab;
  if (kind == kEntPolyline) kind = kEntPolygon;
  switch (kind) {
    case kEntLine:
      ent_init(e, kind);
      e.line.p2 = point{big, 0, 0};
      return true;
    case kEntCircle:
    case kEntArc:
      ent_init(e, kind);
      e.circle.radius = small;
      e.circle.startang = 0;
      e.circle.endang = kind == kEntArc ? kTurn / 2 : kTurn;
      e.circle.z1 = 0;
      e.circle.z2 = big;
      return true;
    case kEntEllipse:
      ent_init(e, kind);
      e.ellipse.xrad = big;
      e.ellipse.yrad = small;
      e.ellipse.startang = 0;
      e.ellipse.endang = kTurn;
      e.ellipse.z1 = 0;
      e.ellipse.z2 = small;
      return true;
    case kEntArc3D:
      ent_init(e, kind);
      e.arc3d.radius = small;
      e.arc3d.startang = 0;
      e.arc3d.endang = kTurn;
      return true;
    case kEntPolygon:
    case kEntSlab: {
      ent_init(e, kind);
      const point corners[4] = {{0, 0, 0}, {big, 0, 0}, {big, big, 0}, {0, big, 0}};
      e.poly.nverts = 4;
      for (int i = 0; i < 4; ++i) {
        e.poly.verts[i] = corners[i];
        e.poly.edgeflags[i] = 1;
      }
      if (kind == kEntSlab) {
        e.poly.isslab = 1;
        e.poly.top = point{0, 0, small};
      }
      return true;
    }
    case kEntCylinder:
      ent_init(e, kind);
      e.cyl.radius = small;
      e.cyl.height = big;
      e.cyl.startang = 0;
      e.cyl.endang = kTurn;
      e.cyl.closed = 1;
      return true;
    case kEntCone:
      ent_init(e, kind);
      e.cone.radius = small;
      e.cone.apex = point{0, 0, big};
      e.cone.startang = 0;
      e.cone.endang = kTurn;
      e.cone.closed = 1;
      return true;
    case kEntTruncCone:
      ent_init(e, kind);
      e.tcone.radius1 = small;
      e.tcone.radius2 = small / 2;
      e.tcone.topcentre = point{0, 0, big};
      e.tcone.startang = 0;
      e.tcone.endang = kTurn;
      e.tcone.closed = 1;
      return true;
    case kEntTorus:
      ent_init(e, kind);
      e.torus.radius1 = big;
      e.torus.radius2 = small;
      e.torus.startang1 = e.torus.startang2 = 0;
      e.torus.endang1 = e.torus.endang2 = kTurn;
      e.torus.closed = 1;
      return true;
    case kEntSphere:
      ent_init(e, kind);
      e.sphere.radius = small;
      e.sphere.startang1 = 0;
      e.sphere.endang1 = kTurn;
      e.sphere.startang2 = -kTurn / 4;
      e.sphere.endang2 = kTurn / 4;
      e.sphere.closed = 1;
      return true;
    case kEntPatch: {
      ent_init(e, kind);
      static const double kZ[4][4] = {{0, 4, 4, 0}, {4, 8, 8, 4}, {4, 8, 8, 4}, {0, 4, 4, 0}};
      EntPatch p{};
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) p.cpts[4 * i + j] = point{i * 3 * kFoot, j * 3 * kFoot, kZ[i][j] * kFoot};
      p.udivs = 12;
      p.vdivs = 12;
      e.patch = p;
      return true;
    }
    default:
      return false;
  }
}

bool PrimitivePreview(QWidget* panel, int32_t kind, const MaterialRec& material) {
  EntRecord e;
  if (!PrimitiveSample(kind, e)) return false;
  return EntityPreview(panel, e, material);
}

// ---- styles ----------------------------------------------------------------------------------

StyleSampleObject::~StyleSampleObject() {
  if (obj) objent_free(obj);
}

bool StyleSample(TStyleStringListObject& style, StyleSampleObject& sample) {
  const point origin{0, 0, 0};
  const int32_t kind = StyleKindIndex(style.Kind());
  if (kind == 0) {
    auto* wall = new TKVWalls(nullptr, kEntWall);
    sample.obj = wall;
    wall->SetPreviewStyle(&style);
    // No joins: the sample stands alone, whatever walls the drawing has.
    wall->AddPointEx(origin, true, 8, false, false);
    wall->AddPointEx(point{10 * kFoot, 0, 0}, true, 8, false, false);
    wall->SetHeight(8 * kFoot);
    // Its one edge, linked to nothing: the outline is built along it.
    wall->Edges = wall->BuildEdges();
  } else if (kind == 1 || kind == 2) {
    TKVArchOpening* opening = nullptr;
    double width = 0;
    if (kind == 1) {
      auto* door = new TKVDoor(nullptr, kEntDoor);
      door->SetPreviewStyle(&style);
      width = door->GetStyleRecord().fixedWidth;
      opening = door;
    } else {
      auto* window = new TKVWindow(nullptr, kEntWindow);
      window->SetPreviewStyle(&style);
      width = window->GetStyleRecord().fixedWidth;
      opening = window;
    }
    sample.obj = opening;
    // A free opening, placed by its three points.
    opening->WallHosted() = 0;
    opening->CutWalls() = 0;
    opening->AddPoint(origin);
    opening->AddPoint(point{width, 0, 0});
    opening->AddPoint(point{0, 6 * kFoot, 0});
  } else {
    return false;
  }
  static constexpr int32_t kKinds[3] = {kEntWall, kEntDoor, kEntWindow};
  EntInitDefault(sample.e, kKinds[kind], sample.obj->Id());
  return true;
}

bool StylePreviewEnt(QWidget* panel, TStyleStringListObject* style) {
  if (!style || !PlayerAvailable) return false;
  StyleSampleObject sample;
  if (!StyleSample(*style, sample)) return false;
  MaterialRec m = MatZero();
  MatDefaultOfColour("", 0, m);
  return EntityPreview(panel, sample.e, m);
}

void StylePreviewRelease(QWidget* panel, bool free) { PanelPlayer(panel, free); }

// ---- symbols ---------------------------------------------------------------------------------

bool symPreviewO2c(TViewVazez& exporter, const SymRec& sym, const std::string& fileName, bool changeExt, bool show,
                   const std::string& title) {
  const lgl_addr first = sym.entfirst;  // by value: the record is packed
  return symPreviewO2c(exporter, sym, {first}, fileName, changeExt, show, title);
}

bool symPreviewO2c(TViewVazez& exporter, const SymRec& sym, const std::vector<lgl_addr>& chains,
                   const std::string& fileName, bool changeExt, bool show, const std::string& title) {
  if (fileName.empty()) return false;
  const std::string target = changeExt ? ChangeFileExt(fileName, ".o2c") : fileName;
  if (!FileWritable(target, false)) return false;
  if (!platform::FileExists(target)) {
    // The symbol's entities in its own drawing, as the drawing would show
    // them: those on its symbol layers that are off and those the view
    // hides are left out.
    TKVAddrSpace* space = AddrSpaceFromId(sym.space);
    if (!space) return false;
    EntRecord none;
    ent_init(none, kEntSymbol);
    const bool layerTest = SavevarSymbolLayerFilter();
    std::vector<EntRecord> entities;
    int32_t guard = 0;
    for (const lgl_addr first : chains) {
      lgl_addr at = first;
      for (; !isnil(at) && guard < kSymbolEntityLimit; ++guard) {
        EntRecord e;
        if (!ReadEntityRecord(e, at, space, true)) break;
        const lgl_addr following = e.next;  // a packed record: copied out
        at = following;
        if (layerTest && !SymLayerShown(none, space, e.layer, false)) continue;
        if (!ent_vis_check(e, SvViewMode(), 0, true, false)) continue;
        entities.push_back(e);
      }
    }
    if (entities.empty() || !exporter.Export(target, &entities)) return false;
  }
  if (show) {
    const bool quick = (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
    TViewVazez::Show(target, title, quick, true, false);
  }
  return true;
}

bool ShowSymbolScene(const SymRec& sym, const std::string& title) {
  if (!PlayerAvailable) return false;
  TViewVazez v(true);
  return symPreviewO2c(v, sym, GetPathFolder(PATH_TEMP, true) + FileNameOf(SymName(sym)), true, true, title);
}

namespace {

class SymbolFileScenes : public ScenePreviewHooks {
 public:
  void SymbolFileLoaded(const SymRec& sym, const std::string& file) override {
    if (!PlayerAvailable) return;
    TViewVazez v(false);
    symPreviewO2c(v, sym, file, true, false, std::string());
  }
  void ObjectViewer(bool quick) override { ObjectViewerCommand(quick); }
};
SymbolFileScenes g_symbolFileScenes;

}  // namespace

void InstallScenePreviews() { SetScenePreviewHooks(&g_symbolFileScenes); }

}  // namespace krvn
