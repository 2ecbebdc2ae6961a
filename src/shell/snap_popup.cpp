#include "shell/snap_popup.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtWidgets/QProxyStyle>

#include "commands/command_state.h"
#include "commands/cursor_snap.h"
#include "commands/input_delivery.h"
#include "commands/pick_state.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/messages.h"
#include "database/iteration_modes.h"
#include "database/snap_points.h"
#include "display/entity_pick.h"
#include "geometry/constants.h"
#include "geometry/vectors.h"
#include "platform/qt_text.h"
#include "platform/paths.h"

namespace krvn {

namespace {

// Icons at the size the main window's text asks for.
class IconSizeStyle final : public QProxyStyle {
 public:
  explicit IconSizeStyle(int size) : size_(size) {}
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_SmallIconSize) return size_;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

 private:
  int size_;
};

// The icon file of the bitmap folder, or "_Default" when it is missing.
QIcon LoadIcon(const char* name, const std::string& suffix) {
  for (const std::string& base : {std::string(name), std::string("_Default")}) {
    const std::string file = PathInFolder(PATH_BMP, base + suffix + ".png");
    const QString native = QString::fromStdString(platform::ToNativePath(file));
    if (QFileInfo::exists(native)) return QIcon(native);
  }
  return QIcon();
}

// The entity items, hidden where no entity is under the cursor.
constexpr const char* kEntityItems[] = {"pGetRadiusPoint",   "Separator01",           "pGetCenter",
                                        "pGetCentroid",      "pGetQuadrantPoint",     "pGetPerpendicularPoint",
                                        "pGetTangentPoint",  "pGetNearestPoint"};

bool Differs(point p, point q) { return !samepnt2(p, q, fuzz); }

}  // namespace

int32_t SnapIconSize(int32_t textHeight, std::string& suffix) {
  if (textHeight <= 23) {
    suffix.clear();
    return 16;
  }
  if (textHeight <= 31) {
    suffix = "24";
    return 24;
  }
  if (textHeight < 48) {
    suffix = "32";
    return 32;
  }
  suffix = "48";
  return 48;
}

SnapPopup::SnapPopup(QWidget* parent, int32_t textHeight) : QMenu(parent) {
  setObjectName(QStringLiteral("SnapPopup"));
  iconSize_ = SnapIconSize(textHeight, suffix_);
  auto* style = new IconSizeStyle(iconSize_);
  style->setParent(this);
  setStyle(style);

  QAction* title = AddItem("pGetSnapTitle", kMsgSnapTitle, "GS_Title", &SnapPopup::pGetSnapTitleClick);
  QFont bold = font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() + 1.0);
  title->setFont(bold);
  QAction* blank = addSeparator();
  blank->setObjectName(QStringLiteral("blank1"));
  AddItem("pGetx", 3126, nullptr, &SnapPopup::pGetXClick);
  AddItem("pGetY", 3127, nullptr, &SnapPopup::pGetYClick);
  AddItem("pGetXDistance", 3129, nullptr, &SnapPopup::pGetXDistanceClick);
  AddItem("pGetYDistance", 3130, nullptr, &SnapPopup::pGetYDistanceClick);
  AddItem("pGetXYDistance", 5864, nullptr, &SnapPopup::pGetXYDistanceClick);
  AddItem("pGetAngle", 3128, nullptr, &SnapPopup::pGetAngClick);
  AddItem("pGetAngleDistance", 6446, nullptr, &SnapPopup::pGetAngleDistanceClick);
  AddItem("pGetAngleAngle", 3131, nullptr, &SnapPopup::pGetAngleAngleClick);
  QAction* separator = addSeparator();
  separator->setObjectName(QStringLiteral("Separator01"));
  AddItem("pGetNearestPoint", 5860, "Nearest", &SnapPopup::pGetNearestPointClick);
  AddItem("pGetMidpoint", 6447, "MidPnt", &SnapPopup::pGetMidpointClick);
  AddItem("pGetRadiusPoint", 5857, "GS_Radius_Point", &SnapPopup::pGetRadiusPointClick);
  AddItem("pGetCenter", 5858, "GS_Center_Extents", &SnapPopup::pGetCenterClick);
  AddItem("pGetCentroid", 5859, "GS_Centroid", &SnapPopup::pGetCentroidClick);
  AddItem("pGetQuadrantPoint", 5861, "GS_Quadrant", &SnapPopup::pGetQuadrantPointClick);
  AddItem("pGetPerpendicularPoint", 5862, "GS_Perpendicular", &SnapPopup::pGetPerpendicularPointClick);
  AddItem("pGetTangentPoint", 5863, "GS_Tangent", &SnapPopup::pGetTangentPointClick);
}

QAction* SnapPopup::AddItem(const char* name, int32_t message, const char* icon, void (SnapPopup::*handler)()) {
  QAction* a = addAction(platform::Cp1252ToQString(msg_get(message)));
  a->setObjectName(QString::fromLatin1(name));
  if (icon) a->setIcon(LoadIcon(icon, suffix_));
  connect(a, &QAction::triggered, this, handler);
  return a;
}

// The title opens the menu again where it was, once this opening has
// closed.
void SnapPopup::pGetSnapTitleClick() {
  QTimer::singleShot(0, this, [this] { popup(kept_); });
}

QAction* SnapPopup::Item(const char* name) const {
  const QString wanted = QString::fromLatin1(name);
  for (QAction* a : actions())
    if (a->objectName() == wanted) return a;
  return nullptr;
}

void SnapPopup::Choose(int32_t type) {
  if (onPick_) onPick_(type);
}

void SnapPopup::Open(const point& raw, const QPoint& screenPos) {
  ModeRecord mode;
  mode_init(mode);
  mode_lyr(mode, kWalkLayersOn);
  EntRecord e;
  const bool found = ent_pick_near(e, raw, mode, 0, false);
  for (const char* name : kEntityItems)
    if (QAction* a = Item(name)) a->setVisible(false);
  PickWindow().popup_entity = lgl_addr{0, 0};
  if (found && SvViewMode() == 0) {
    PickWindow().popup_entity = e.addr;
    Item("Separator01")->setVisible(true);
    Item("pGetCenter")->setVisible(true);
    Item("pGetNearestPoint")->setVisible(true);
    const int32_t kind = e.kind;
    const bool round = kind == kEntArc || kind == kEntCircle || kind == kEntEllipse;
    if (round) {
      Item("pGetRadiusPoint")->setVisible(true);
      Item("pGetQuadrantPoint")->setVisible(true);
    }
    if (kind == kEntPolyline || kind == kEntPolygon) Item("pGetCentroid")->setVisible(true);
    const point base = Cursor().ref_point;
    const bool perpKind = kind == kEntLine || kind == kEntLine3D || kind == kEntArc || kind == kEntCircle ||
                          kind == kEntPolyline || kind == kEntWall || kind == kEntSlab || kind == kEntPolygon;
    if (perpKind) {
      point p = raw;
      snap_perp(e, raw, p);
      Item("pGetPerpendicularPoint")->setVisible(Differs(p, raw) && Differs(p, base));
    }
    if (kind == kEntArc || kind == kEntCircle || kind == kEntPolyline) {
      point p = raw;
      snap_tangent(e, raw, p);
      Item("pGetTangentPoint")->setVisible(Differs(p, raw) && Differs(p, base));
    }
  }
  kept_ = screenPos;
  PickWindow().snap_type = kSnapMarkerShown;
  popup(screenPos);
}

void SnapMenuPick(int32_t type, const std::function<void()>& redrawCrossHair, bool markerShown) {
  PickWindow().snap_type = type;
  const bool rubber = Cursor().rubber_line != 0 || Cursor().rubber_box != 0;
  const bool command = MState().cmd_active != 0;
  DrawAreaEvent(0, kEvSnapPopup);
  if (markerShown && (rubber || command) && redrawCrossHair) redrawCrossHair();
}

}  // namespace krvn
