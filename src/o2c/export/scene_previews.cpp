#include "o2c/export/scene_previews.h"

#include <QtWidgets/QWidget>

#include <cmath>

#include "core/folders.h"
#include "database/entity_init.h"
#include "o2c/export/scene_export.h"
#include "o2c/player/o2c_player.h"
#include "o2c/player/player_available.h"
#include "platform/paths.h"

namespace krvn {

namespace {

constexpr double kFoot = 384.0;
constexpr double kTurn = 6.28318530717958647692;

// "Preview.o2c" in the temporary folder with the first free two-digit
// number before the extension.
std::string PreviewFile() {
  const std::string folder = GetPathFolder(PATH_TEMP, true);
  const std::string name(kPreviewSceneName);
  const size_t dot = name.rfind('.');
  for (int n = 1; n < 100; ++n) {
    char number[4];
    std::snprintf(number, sizeof number, "%02d", n);
    const std::string file = folder + name.substr(0, dot) + number + name.substr(dot);
    if (!platform::FileExists(file)) return file;
  }
  return folder + name;
}

}  // namespace

TO2CPlayer* PanelPlayer(QWidget* panel, bool remove) {
  if (!panel || !PlayerAvailable) return nullptr;
  TO2CPlayer* player = panel->findChild<TO2CPlayer*>(QString(), Qt::FindDirectChildrenOnly);
  if (player && player->ObjectIsLoaded(0)) {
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
    player->setGeometry(0, 0, panel->width(), panel->height());
    player->SetLoadObjectMenuEnabled(false);
    player->SetLocalSaveAllowed(true);
    player->show();
  }
  return player;
}

bool EntityPreview(QWidget* panel, const EntRecord& entity, const MaterialRec& material) {
  TO2CPlayer* player = PanelPlayer(panel, false);
  if (!player) return false;
  const std::string file = PreviewFile();
  TViewVazez v(false);
  if (!v.ExportPreview(file, entity, material)) return false;
  // The hint names the file, so that the next preview deletes it.
  player->setToolTip(QString::fromStdString(file));
  return player->LoadObject(platform::ToNativePath(file));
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

}  // namespace krvn
