// Opening drawings into drawing windows and saving them from there: the open
// request every opener uses, the Open and New commands with their file
// dialog, Save, Save As with its dialog, and the question on closing. The
// file side (working file, in-use file, loading, compressing) is in files/;
// this is what needs a window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "commands/active_drawing.h"

namespace krvn {

// ---- open ----

// The open request of every opener: an open drawing is brought to the
// front; an in-use file of someone else's offers a numbered copy; a newer
// autosave file is recovered; a missing file (or an existing one to be
// created) is asked about.
void OpenDrawing(const std::string& file, const std::string& templateFile, bool create, bool useTemplate);
// The Open and New commands (audit: the Open of the drawing audit).
void OpenDrawingCommand(bool isNew, const std::string& folder, bool audit);
// Opens the drawing when the file exists; otherwise, when asked, messages
// 3057 and 3058 as a warning.
bool OpenIfExists(const std::string& file, bool reportMissing);
// Creates the window and loads source into it under the caption name. On
// any failure no window is left and the drawing file is untouched.
bool OpenDrawingWindow(const std::string& source, const std::string& name, bool isNew, bool isDrawing);
// Who has the drawing open, from its in-use file; the modal result.
int InUseNotice(const std::string& drawingName, int buttons, int32_t extraMessage);
// Whether a drawing window shows that drawing, brought to the front when asked.
bool FindOpenDrawing(const std::string& name, bool bringToFront);

// ---- save ----

// Results: 1 saved, 6 saved through Save As, 2 cancelled (a failing save
// turns into Save As, which asks again until it succeeds or is cancelled).
int32_t SaveDrawing(bool closing);
int32_t SaveDrawingAs(bool closing, bool copy);
// The save dialog; false when cancelled. The program forces the drawing
// extension itself.
bool AskSaveAsFile(std::string& name, bool symbolEditor, int32_t& format);
// The question on closing a window: 6 or 1 saved, 7 or 9 not saved, 2
// cancelled (the close is refused).
int32_t SaveChangesQuestion(bool closing);

// ---- the file dialog ----

// The main window's own dialog, which RunDrawingFileDialog opens when no
// handler answers: drawings open through the preview open dialog, saves go
// through a plain non-native one. False when cancelled.
bool AskDrawingFilesInWindow(const DrawingFileDialog& dialog, std::vector<std::string>& names, int& filterIndex,
                             DefaultDrawingChoice* choice);

// Message numbers.
inline constexpr int32_t kMsgFileQuestion = 401;
// The extensions of the interchange files an open imports.
inline constexpr int32_t kMsgInterchangeDxfExt = 873;
inline constexpr int32_t kMsgInterchangeDwgExt = 2332;
// The question before a ".KV5" file takes the name of an existing drawing.
inline constexpr int32_t kMsgKv5Replaces1 = 4134;
inline constexpr int32_t kMsgKv5Replaces2 = 4135;
inline constexpr int32_t kMsgKv5Replaces3 = 4136;
inline constexpr int32_t kMsgKv5Replaces4 = 4137;
inline constexpr int32_t kMsgFileMissing = 402;
inline constexpr int32_t kMsgFileExistsAlready = 96;
inline constexpr int32_t kMsgOpenExisting = 3051;
inline constexpr int32_t kMsgCreateNew = 3052;
inline constexpr int32_t kMsgNewTitle = 3054;
inline constexpr int32_t kMsgOpenTitle = 3055;
inline constexpr int32_t kMsgNotFound1 = 3057;
inline constexpr int32_t kMsgNotFound2 = 3058;
inline constexpr int32_t kMsgNewName = 4571;
inline constexpr int32_t kMsgAuditTitle = 5901;
inline constexpr int32_t kMsgAuditFilter = 5902;
inline constexpr int32_t kMsgInUseCaption = 4095;
inline constexpr int32_t kMsgInUseBy = 4096;
inline constexpr int32_t kMsgInUseUser = 4097;
inline constexpr int32_t kMsgInUseWorkstation = 4098;
inline constexpr int32_t kMsgInUseVersion = 766;
inline constexpr int32_t kMsgInUseDate = 4099;
inline constexpr int32_t kMsgInUseTime = 4100;
inline constexpr int32_t kMsgInUseOpenCopy = 4101;
inline constexpr int32_t kMsgCopyName = 4109;
inline constexpr int32_t kMsgNumberEnd2 = 4110;
inline constexpr int32_t kMsgRecoverCaption = 4104;
inline constexpr int32_t kMsgRecover1 = 4105;
inline constexpr int32_t kMsgRecover2 = 4138;
inline constexpr int32_t kMsgRecoveredCopy = 4113;
inline constexpr int32_t kMsgRecoveredExt = 4118;
inline constexpr int32_t kMsgNewer1 = 5641;
inline constexpr int32_t kMsgNewer2 = 5642;
inline constexpr int32_t kMsgNewer3 = 5643;
inline constexpr int32_t kMsgNewer4 = 5644;
inline constexpr int32_t kMsgNewerRefused = 5645;
inline constexpr int32_t kMsgReadOnly1 = 4106;
inline constexpr int32_t kMsgReadOnly2 = 4107;
inline constexpr int32_t kMsgReadOnly3 = 4108;
inline constexpr int32_t kMsgReadOnlyLine = 637;
inline constexpr int32_t kMsgSaved = 1269;
inline constexpr int32_t kMsgSaveAsTitle = 2681;
inline constexpr int32_t kMsgSaveAsFilter = 5652;
inline constexpr int32_t kMsgSaveAsOlderOnly = 4812;
inline constexpr int32_t kMsgSaveAs14 = 5727;
inline constexpr int32_t kMsgSaveAs13 = 5493;
inline constexpr int32_t kMsgSaveAs12 = 5494;
inline constexpr int32_t kMsgSaveAs11 = 5495;
inline constexpr int32_t kMsgNameIsOpen = 2983;
inline constexpr int32_t kMsgInUseSaveAs = 4144;
inline constexpr int32_t kMsgSaveChanges1 = 2678;
inline constexpr int32_t kMsgSaveChanges2 = 2666;

}  // namespace krvn
