// The menu entries of the scene export: View > Object Viewer, the dialog
// commands that show the model, File > Export > O2C and 3DS, and the scene
// written without a dialog (the DXF folder's hand-over names the whole path).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krvn {

struct EntRecord;

// Waits "Launch Pause", writes the drawing's scene (or the entities' alone)
// and shows it: in the object viewer, or in the quick viewer with quick.
void ObjectViewerCommand(bool quick, const std::vector<EntRecord>* entities = nullptr);
// Adds the viewer commands to the dialog command table: 1039 shows the
// model in the object viewer (in the quick viewer with Ctrl held), 3049 in
// the quick viewer.
void RegisterViewerDialogCommands();
// View > Object Viewer: the quick viewer while Ctrl is held. False when the
// player cannot draw here.
bool ObjectViewerMenuCommand();
// The export with a save dialog: 0 a scene file, 1 a 3DS file.
void ExportObjectViewerScene(int32_t tag);
// The drawing's scene to the file, no dialog; true when it was written.
bool WriteObjectViewerSceneFile(const std::string& fileName);

}  // namespace krvn
