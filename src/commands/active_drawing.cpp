#include "commands/active_drawing.h"

#include <memory>
#include <utility>

#include "commands/template_window.h"
#include "core/bits_dates.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/program_folder.h"
#include "database/undo_buffer.h"
#include "database/undo_record_base.h"
#include "database/upcalls.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "display/view_window.h"
#include "platform/paths.h"

namespace krvn {

namespace {

DrawingFileDialogHandler g_dialog;

KRVN_GLOBAL_RESET([] { g_dialog = nullptr; });

}  // namespace

void RedrawWholeDrawing() {
  DrawingSurface* s = ActiveSurface();
  if (!s) return;
  FillViewRect(0, 0, s->Width(), s->Height());
  dwg_redraw(1, false, false);
  // The strip of a shown template was painted over with the rest.
  RedrawTemplateIfShown();
  // The window image was cleared with the back buffer: a redraw that walks
  // the drawing rather than replaying the display list copies nothing to it.
  MyBitBlast();
}

std::string DwgFileTitle() { return Shell().ActiveDrawingTitle(); }

std::string DwgFolder() {
  std::string folder;
  bool packed = false;
  return Shell().DrawingFolder(folder, packed) ? folder : std::string();
}

std::string FileDialogStartFolder(int32_t pathKey) {
  if (!ReadPathKey(pathKey).empty()) {
    const std::string kept = GetPathFolder(pathKey, false);
    if (platform::FolderExists(kept)) return kept;
  }
  const std::string drawing = DwgFolder();
  if (!drawing.empty() && platform::FolderExists(drawing)) return drawing;
  const std::string documents = UserDocumentsFolder();
  if (!documents.empty() && platform::FolderExists(documents)) return documents;
  return GetPathFolder(pathKey, true);
}

void SetDrawingChanged(uint16_t flags, bool withUndo) {
  if (withUndo) {
    if (TKVUndoBuf* buf = GetCurrentUndoBuf())
      buf->Offer(std::make_unique<TKVUndoRecLayoutRedrawTotal>(buf, flags));
  }
  if (flags & 0x10) view_clip_select(1);
  if (flags & 0x200) Shell().RefreshMultiViews();
  if (flags & 0x40) RedrawWholeDrawing();
}

void TimeTrackStart() { TimeStampTracker().Push(1, TTimeStamp{}); }
void TimeTrackStop() { TimeStampTracker().Pop(); }

void SetDrawingFileDialogHandler(DrawingFileDialogHandler handler) { g_dialog = std::move(handler); }

bool RunDrawingFileDialog(const DrawingFileDialog& d, std::vector<std::string>& names, int& filterIndex,
                          DefaultDrawingChoice* choice) {
  names.clear();
  filterIndex = 1;
  if (g_dialog) return g_dialog(d, names, filterIndex);
  return Shell().AskDrawingFiles(d, names, filterIndex, choice);
}

}  // namespace krvn
