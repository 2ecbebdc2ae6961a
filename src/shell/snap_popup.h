// The drawing window's snap popup menu: how the next point is taken (a
// coordinate of the cursor point, a distance or angle relative to it, or a
// special point of the entity under the cursor). A middle click with Shift
// opens it; a choice stores its snap type for the pick state and delivers a
// point event with code 50. The title row (bold, with its icon) reopens the
// menu where it was.
#pragma once

#include <QtCore/QPoint>
#include <QtWidgets/QMenu>
#include <cstdint>
#include <functional>
#include <string>

#include "commands/pick_state.h"
#include "core/point.h"

class QAction;

namespace krvn {

// The icon size and file-name suffix for the main window's text height:
// up to 23 pixels 16 and no suffix, up to 31 24 and "24", up to 47 32 and
// "32", from 48 on 48 and "48".
int32_t SnapIconSize(int32_t textHeight, std::string& suffix);

class SnapPopup : public QMenu {
 public:
  // textHeight: the main window's text height, which sizes the icons.
  SnapPopup(QWidget* parent, int32_t textHeight);

  // OpenSnapMenu: the items for the entity under the raw cursor point, the
  // snap type 100 (open, nothing chosen), the menu at the screen position.
  void Open(const point& raw, const QPoint& screenPos);
  // The item by its component name (pGetx, pGetCenter, ...); null if none.
  QAction* Item(const char* name) const;
  int32_t IconSize() const { return iconSize_; }
  const std::string& IconSuffix() const { return suffix_; }
  const QPoint& KeptPosition() const { return kept_; }

  // SnapMenuPick, called with the snap type once an item is chosen.
  void SetOnPick(std::function<void(int32_t type)> onPick) { onPick_ = std::move(onPick); }

 private:
  QAction* AddItem(const char* name, int32_t message, const char* icon, void (SnapPopup::*handler)());
  void Choose(int32_t type);

  // The item handlers: each chooses its snap type.
  void pGetSnapTitleClick();
  void pGetXClick() { Choose(kSnapGetX); }
  void pGetYClick() { Choose(kSnapGetY); }
  void pGetXDistanceClick() { Choose(kSnapGetXDistance); }
  void pGetYDistanceClick() { Choose(kSnapGetYDistance); }
  void pGetXYDistanceClick() { Choose(kSnapGetXYDistance); }
  void pGetAngClick() { Choose(kSnapGetAngle); }
  void pGetAngleDistanceClick() { Choose(kSnapGetAngleDistance); }
  void pGetAngleAngleClick() { Choose(kSnapGetAngleAngle); }
  void pGetNearestPointClick() { Choose(kSnapGetNearestPoint); }
  void pGetMidpointClick() { Choose(kSnapGetMidpoint); }
  void pGetRadiusPointClick() { Choose(kSnapGetRadiusPoint); }
  void pGetCenterClick() { Choose(kSnapGetCenter); }
  void pGetCentroidClick() { Choose(kSnapGetCentroid); }
  void pGetQuadrantPointClick() { Choose(kSnapGetQuadrantPoint); }
  void pGetPerpendicularPointClick() { Choose(kSnapGetPerpendicularPoint); }
  void pGetTangentPointClick() { Choose(kSnapGetTangentPoint); }

  std::function<void(int32_t)> onPick_;
  QPoint kept_;
  int32_t iconSize_ = 16;
  std::string suffix_;
};

// The common body of the item handlers: delivers the pick as event 50 and
// puts the cross-hair back when a rubber band ran or a command runs.
void SnapMenuPick(int32_t type, const std::function<void()>& redrawCrossHair, bool markerShown);

inline constexpr int32_t kMsgSnapTitle = 5867;

}  // namespace krvn
