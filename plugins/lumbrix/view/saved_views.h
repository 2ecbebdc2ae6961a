// The saved views' combo box rules shared by the view and the main window.
#pragma once

#include <QString>

class QComboBox;

namespace lumbrix {

// Entries ordered by their lower-cased texts; of texts equal but for case
// only the last stays. Signals blocked while it works.
void sortSavedViewsCombo(QComboBox* combo);

// stem + "00" (0 to 8 entries) or "0" (9 to 98) + entries + 1, counted up
// while the combo holds that name in any letter case.
QString defaultViewNameFor(const QComboBox* combo, const QString& stem);

}  // namespace lumbrix
