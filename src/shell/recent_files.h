// The recent-file and recent-folder submenus of the main window's File menu.
// Both lists live in memory from the menu object's creation: opening and
// saving a drawing put its name at the top, the main window moves the two
// submenus into the first menu of its mode whenever the mode changes, and
// the lists reach the main INI file (sections "Recent File List" and
// "Recent Folder List") only when the main window closes.
//
// Every routine here does nothing while the submenus have not been built.
#pragma once

#include <string>
#include <vector>

class QAction;

namespace krvn {

class TMenuItemClass;
class TfTalvex;

inline constexpr const char* kRecentFileSection = "Recent File List";
inline constexpr const char* kRecentFolderSection = "Recent Folder List";
// Places of a list whose section gives none, or an unusable number.
inline constexpr int kRecentDefaultPlaces = 4;
// The most places a list may have: a submenu of more lines than this no
// longer fits on a small screen, and a damaged "Max" must not make the
// program build millions of items.
inline constexpr int kRecentMostPlaces = 30;

// The number of places of a list: "Max" of its section, the default when the
// key is missing, below 1 or above kRecentMostPlaces.
int RecentPlaces(const std::string& section);

// Puts name at the top of list, drops later entries equal to it without
// regard to letter case, and cuts or pads with empty entries to limit.
void PutRecentEntry(std::vector<std::string>& list, const std::string& name, int limit);

// Builds both submenus and reads both lists from the main INI file (once;
// later calls do nothing). The submenus belong to the main window.
void BuildRecentSubmenus(TMenuItemClass& menus, TfTalvex& owner);
// Moves both submenus into the first visible top-level menu, the file list
// at index 2 and the folder list at index 3.
void PlaceRecentSubmenus();
// A drawing was opened or saved under name: it heads the file list and its
// folder heads the folder list.
void AddRecentFile(const std::string& name);
// Writes every entry, empty ones included, under "FILE" + i and "DIR" + i.
void SaveRecentLists();
// Forgets the submenus and lists (the main window is going).
void FreeRecentSubmenus();

// The lists and submenus as they are now (empty and null before building).
const std::vector<std::string>& RecentFiles();
const std::vector<std::string>& RecentFolders();
QAction* RecentFileSubmenu();
QAction* RecentFolderSubmenu();

}  // namespace krvn
