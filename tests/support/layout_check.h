// What a user cannot read in a shown window: a visible widget cut off by
// its parent, one lying over a visible sibling, or a label, button or box
// given less room than its text needs; a check box or slider with no
// caption, a large panel with nothing drawn in it, and a main window's view
// squeezed to a strip. Composite controls (combo boxes,
// spin boxes, scroll areas, tab bars) are judged as a whole, not by the
// parts they are built of.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace krvn::test {

// One line per fault, naming the widgets by class and object name.
std::vector<std::string> LayoutFaults(const QWidget* window);

}  // namespace krvn::test
