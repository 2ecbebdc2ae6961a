#include "shell/file_commands.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

#include "shell/drawform.h"
#include "shell/window_image.h"
#include "shell/drawing_windows.h"
#include "shell/main_window.h"

namespace krvn {

void SaveFamily(int tag) {
  TDrawform* active = ActiveDrawingWindow();
  switch (tag) {
    case 0:
      if (active) active->SaveInContext(true, false);
      break;
    case 1:
      if (active) SaveDrawingAs(false, false);
      break;
    case 3:
      if (active) SaveDrawingAs(false, true);
      break;
    case 2:
      for (TDrawform* w : DrawingWindows()) {
        QPointer<TDrawform> guard(w);
        if (guard) guard->SaveInContext(true, false);
      }
      break;
    default:
      break;
  }
}

MenuHandler FileCommandHandler(TfTalvex* owner, const std::string& name) {
  struct Opener {
    const char* name;
    bool isNew;
    bool audit;
  };
  static const Opener kOpeners[] = {{"mNew", true, false},       {"mOpen", false, false},
                                    {"mStartNew", true, false},  {"mStartOpen", false, false},
                                    {"mStartRepair", false, true}};
  for (const Opener& o : kOpeners)
    if (name == o.name) return [o](QAction*) { OpenDrawingCommand(o.isNew, "", o.audit); };
  if (name == "mClose")
    return [owner](QAction*) {
      if (TDrawform* d = ActiveDrawingWindow()) d->close();
      else if (QMdiSubWindow* w = owner->MdiArea()->activeSubWindow()) w->close();
    };
  if (name == "mCloseall") return [owner](QAction*) { owner->CloseAllDrawings(); };
  static const std::pair<const char*, int> kSaves[] = {{"mSave", 0}, {"mSaveAs", 1}, {"mSaveAll", 2}, {"mSaveAsCopy", 3}};
  for (const auto& [item, tag] : kSaves)
    if (name == item) return [tag = tag](QAction*) { SaveFamily(tag); };
  if (name == "mSaveAsBitmap")
    return [](QAction*) {
      if (TDrawform* d = ActiveDrawingWindow()) SaveWindowImage(d->Surface(), "", d->Caption(), d);
    };
  return nullptr;
}

}  // namespace krvn
