// The pick state's services from the shell: object snap by the search under
// the cursor, the points of the snap popup's entity items, the entity under
// the cursor and its highlight, and the drawing window's two popups. Installed once at start-up with the other
// drawing-window services, and by the command tests' fixture.
#pragma once

#include "commands/pick_state.h"

namespace krvn {

class ShellPickServices : public PickServices {
 public:
  // objsnap_at: the search under the point with references, verbose by the
  // flag; the point's z is the working height unless the snap gives one.
  bool ObjSnapAt(point& pt, int32_t flag, int32_t mode) override;
  // Popup types 7 to 13 on the popup's entity.
  bool PopupPoint(int32_t type, lgl_addr entity, const point& cursor, const point& ref, point& out) override;
  void Highlight(const EntRecord& e, bool on) override;
  // 0 the entity popup, 1 the plot-layout popup, opened at the mouse
  // position; each builds itself as it shows.
  void ShowPopup(int32_t which) override;
};

ShellPickServices& TheShellPickServices();
void InstallShellPickServices();

}  // namespace krvn
