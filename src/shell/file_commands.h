// The File menu's handlers that work on drawing windows: New and Open (also
// of the start-up menu and the audit form), Close and Close All, and the
// Save family; and the Window menu's arrangement of the child windows.
// Items whose target the program does not have stay disabled.
#pragma once

#include <string>

#include "shell/menu_items.h"

namespace krvn {

class TfTalvex;

// The handler of a File item by its component name; empty for other items.
MenuHandler FileCommandHandler(TfTalvex* owner, const std::string& name);

// mPrint and mPrintSetup: enabled without a printer (they say that one is
// needed); with one, the print setup always, printing while its command
// exists.
bool PrintItemEnabled(const std::string& name);

// Whether the active drawing came from the interchange format with plot
// layouts: a drawing attribute "IMP_DWG" and a saved view carrying
// "ACAD_SHEET" or "PSPC_VP".
bool DrawingHasPlotLayouts();
// mLaunchLayout is enabled only for such a drawing, and only once the
// outside layout program can be launched, which this system cannot yet.
void UpdateLaunchLayoutItem();

// The Save family by tag: 0 Save, 1 Save As, 2 Save All, 3 Save As a copy.
void SaveFamily(int tag);

// The handler of a Window item by its component name; empty for others.
MenuHandler WindowCommandHandler(TfTalvex* owner, const std::string& name);
// The Window menu's items act only when there is more than one child window.
void RefreshWindowMenu(QAction* menu);

}  // namespace krvn
