#include "shell/file_commands.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

#include "commands/root_menu.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/views.h"
#include "files/audit_form_zrange.h"
#include "dialogs/orphan_manager.h"
#include "dialogs/xref_manager_dialog.h"
#include "files/drawing_names.h"
#include "files/file_crunch.h"
#include "files/pak_n_go.h"
#include "platform/qt_text.h"
#include "plotting/batch/batch_run.h"
#include "plotting/setup/print_setup_dialog.h"
#include "plotting/setup/printer_routines.h"
#include "shell/drawform.h"
#include "commands/key_input.h"
#include "shell/window_image.h"
#include "shell/drawing_windows.h"
#include "shell/main_window.h"
#include "shell/view_menu_commands.h"

namespace krvn {

namespace {

constexpr int32_t kMenuPlot = 330;


}  // namespace

bool PrintItemEnabled(const std::string& name) {
  if (!PrinterInstalled()) return true;
  if (name == "mPrintSetup") return true;
  return name == "mPrint" && RegisteredStateProc(kMenuPlot) != nullptr;
}

bool DrawingHasPlotLayouts() {
  TKVAddrSpace* space = ActiveAddrSpace();
  AtrRecord a;
  if (!space || !atr_findin(space, SavevarHeaderAtrFirst(), "IMP_DWG", a)) return false;
  ChainWalkGuard guard;
  ViewRecord v;
  for (lgl_addr at = SvFirstView(); !isnil(at) && guard.Visit(at) && view_get(v, at); at = v.next) {
    const lgl_addr first = v.atrFirst;
    if (atr_findin(space, first, "ACAD_SHEET", a) || atr_findin(space, first, "PSPC_VP", a)) return true;
  }
  return false;
}

void UpdateLaunchLayoutItem() {
  TfTalvex* main = MainWindow();
  QAction* item = main ? main->FindMenuItem("mLaunchLayout", false) : nullptr;
  if (!item) return;
  // The layout program is an outside product with no form on this system.
  constexpr bool kLayoutProgramAvailable = false;
  item->setEnabled(kLayoutProgramAvailable && DrawingHasPlotLayouts());
}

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
  if (name == "mXrefManager")
    return [](QAction*) {
      if (!ActiveAddrSpace()) return;
      ProgressStateHeld held(1);  // keys wait while the manager is shown
      XrefManagerWindow().ShowFor(lgl_addr{});
    };
  if (name == "mXrefOrphans" || name == "mBmpOrphan")
    return [bitmap = name == "mBmpOrphan"](QAction*) {
      if (ActiveAddrSpace()) OrphanManagerShow(bitmap);
    };
  if (name == "mCrunchFile") return [](QAction*) { ShowFileCrunch(false); };
  if (name == "mCheckZMinMax") return [](QAction*) { ShowZMinMax(false); };
  if (name == "mCreatePakNGo") return [](QAction*) { PackDrawing(); };
  if (name == "mExtractOnlyPakNGo" || name == "mStartExtractOnlyPakNGo")
    return [](QAction*) { UnpackArchive(true, std::string()); };
  if (name == "mExtractOpenPakNGo" || name == "mStartExtractOpenPakNGo")
    return [](QAction*) { UnpackArchive(false, std::string()); };
  if (name == "mPakNGoSettings" || name == "mStartPakNGoSettings") return [](QAction*) { ShowPakNGoSettings(); };
  // Without a printer both say so, which is what the user needs to know
  // first; the plotter command itself is not built yet.
  if (name == "mPrint")
    return [](QAction*) {
      if (PrintersPresent() && RegisteredStateProc(kMenuPlot)) menu_enter(kMenuPlot);
    };
  if (name == "mPrintSetup") return [](QAction*) { ShowPrintSetup(); };
  if (name == "mStartBatchPlot") return [](QAction*) { MenuBatchPlot(); };
  if (name == "mSaveAsBitmap")
    return [](QAction*) {
      if (TDrawform* d = ActiveDrawingWindow()) SaveWindowImage(d->Surface(), "", d->Caption(), d);
    };
  return nullptr;
}

MenuHandler WindowCommandHandler(TfTalvex* owner, const std::string& name) {
  static const char* const kArrangements[] = {"mWindowTileH", "mWindowTileV", "mWindowCascade", "mWindowNext",
                                              "mWindowPrevious"};
  for (int tag = 1; tag <= 5; ++tag)
    if (name == kArrangements[tag - 1]) return [owner, tag](QAction*) { ArrangeChildWindows(owner->MdiArea(), tag); };
  return nullptr;
}

void RefreshWindowMenu(QAction* menu) {
  TfTalvex* main = MainWindow();
  if (!menu || !menu->menu() || !main) return;
  QMenu* m = menu->menu();
  // The list of open windows below the arrangements is made afresh on every
  // opening: windows come and go and change their names between openings.
  for (QAction* item : m->actions())
    if (item->property("windowListEntry").toBool()) {
      m->removeAction(item);
      item->deleteLater();
    }
  const QList<QMdiSubWindow*> windows = main->MdiArea()->subWindowList();
  const bool several = windows.size() > 1;
  for (QAction* item : m->actions()) item->setEnabled(several);
  if (windows.isEmpty()) return;
  QAction* divider = m->addSeparator();
  divider->setProperty("windowListEntry", true);
  QMdiSubWindow* active = main->MdiArea()->activeSubWindow();
  int n = 0;
  for (QMdiSubWindow* w : windows) {
    ++n;
    const auto* drawing = dynamic_cast<TDrawform*>(w);
    const std::string name = drawing ? FileNameOf(drawing->Caption()) : platform::QStringToCp1252(w->windowTitle());
    QAction* item = m->addAction(QStringLiteral("&%1 ").arg(n) + platform::Cp1252ToQString(name));
    item->setObjectName(QStringLiteral("mWindowList%1").arg(n));
    item->setProperty("windowListEntry", true);
    item->setCheckable(true);
    item->setChecked(w == active);
    QPointer<QMdiSubWindow> target(w);
    QObject::connect(item, &QAction::triggered, item, [target] {
      if (target && target->mdiArea()) target->mdiArea()->setActiveSubWindow(target);
    });
  }
}

}  // namespace krvn
