
#include <QtCore/QVariant>
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QToolTip>
#include <string>
#include <vector>

#include "shell/drawform.h"
#include "commands/shell_services.h"
#include "commands/status_displays.h"
#include "commands/status_readouts.h"
#include "o2c/materials/material_cleanup.h"
#include "shading/lumbrix_nx/lumbrix_delegate.h"
#include "shell/edit_commands.h"
#include "commands/selection.h"
#include "display/display_list.h"
#include "files/drawing_audit.h"
#include "files/drawing_names.h"
#include "files/xref_hooks.h"
#include "platform/qt_text.h"
#include "shell/classic_interface.h"
#include "shell/function_key_column.h"
#include "shell/drawing_windows.h"
#include "shell/multi_view.h"
#include "shell/dynamic_snap_services.h"
#include "shell/file_handoff.h"
#include "shell/main_window.h"
#include "shell/shell_menu_hooks.h"
#include "shell/toolbar_status.h"
#include "shell/toolbars.h"
#include "styles/arch/style_lists.h"
#include "style_tables/fills/fill_header.h"
#include "styles/hatch/hatch_convert.h"
#include "style_tables/linetypes/stored_line_types.h"
#include "views3d/zoom_window.h"

namespace krvn {

namespace {

class WindowShellHooks final : public ShellMenuHooks {
 public:
  bool HasActiveDrawing() override { return ActiveDrawingWindow() != nullptr; }
  int32_t DrawingWindowCount() override { return static_cast<int32_t>(DrawingWindows().size()); }
  std::string ActiveDrawingName() override {
    const TDrawform* w = ActiveDrawingWindow();
    return w ? w->Caption() : std::string();
  }
  std::string ActiveDrawingTitle() override {
    const TDrawform* w = ActiveDrawingWindow();
    return w ? FileTitleOf(w->Caption()) : std::string();
  }
  QWidget* MainWidget() override { return MainWindow(); }
  void OpenTempCopy(const std::string& name, const std::string& tempFile) override {
    std::string text = name + "=" + tempFile;
    text += '\0';
    CopyDataReceived(kHandOverTempCopy, text, static_cast<int32_t>(text.size()));
  }
  QMdiArea* ChildWindowArea() override {
    TfTalvex* main = MainWindow();
    return main ? main->MdiArea() : nullptr;
  }
  QMdiSubWindow* ActiveDrawingChild() override { return ActiveDrawingWindow(); }
  QMdiSubWindow* LastDrawingChild() override {
    const std::vector<TDrawform*> windows = DrawingWindows();
    return windows.empty() ? nullptr : windows.back();
  }
  QMdiSubWindow* DrawingChildOf(const std::string& name) override { return FindDrawingWindow(name); }
  bool DrawingChildCaption(const QMdiSubWindow* child, std::string& caption) override {
    const auto* d = dynamic_cast<const TDrawform*>(child);
    if (!d) return false;
    caption = d->Caption();
    return true;
  }
  void PictureChildActivated() override {
    DeactivateDrawingWindows();
    TfTalvex* main = MainWindow();
    if (!main) return;
    main->SetInputFieldMode(false);
    main->SetMenuMode(kMenuModeShading);
  }
  void LastChildClosed() override {
    if (TfTalvex* main = MainWindow()) main->SetMenuMode(kMenuModeStartup);
  }
  QAction* MenuItem(const std::string& name) override {
    TfTalvex* main = MainWindow();
    return main ? main->FindMenuItem(name, false) : nullptr;
  }
  bool DrawingMenusShown() override {
    TfTalvex* main = MainWindow();
    return main && main->MenuMode() == kMenuModeDrawing;
  }
  bool InputFieldFocused() override {
    TfTalvex* main = MainWindow();
    QObject* field = main ? main->inputField() : nullptr;
    return field && QApplication::focusWidget() == field;
  }
  void SetAutoSaveIntervals(int32_t minutes) override { krvn::SetAutoSaveIntervals(minutes); }
  void RefreshMultiViews() override {
    if (TMViewClass* views = MultiViews()) views->RefreshAll();
  }
  void DrawingMouseLeft() override {
    if (TDrawform* w = ActiveDrawingWindow()) w->Mouse().CMMouseLeave();
  }
  bool AskDrawingFiles(const DrawingFileDialog& dialog, std::vector<std::string>& names, int& filterIndex,
                       DefaultDrawingChoice* choice) override {
    return AskDrawingFilesInWindow(dialog, names, filterIndex, choice);
  }
  void OpenDrawing(const std::string& file, const std::string& templateFile, bool create, bool useTemplate) override {
    krvn::OpenDrawing(file, templateFile, create, useTemplate);
  }
  bool OpenIfExists(const std::string& file, bool reportMissing) override {
    return krvn::OpenIfExists(file, reportMissing);
  }
  bool OpenDrawingWindow(const std::string& source, const std::string& name, bool isNew, bool isDrawing) override {
    return krvn::OpenDrawingWindow(source, name, isNew, isDrawing);
  }
  bool FindOpenDrawing(const std::string& name, bool bringToFront) override {
    return krvn::FindOpenDrawing(name, bringToFront);
  }
  int32_t SaveDrawing(bool closing) override { return krvn::SaveDrawing(closing); }
  int32_t SaveDrawingAs(bool closing, bool copy) override { return krvn::SaveDrawingAs(closing, copy); }
  bool AskSaveAsFile(std::string& name, bool symbolEditor, int32_t& format) override {
    return krvn::AskSaveAsFile(name, symbolEditor, format);
  }
  int32_t SaveActiveDrawing() override {
    TDrawform* w = ActiveDrawingWindow();
    return w ? w->SaveInContext(true, false) : 0;
  }
  void CloseActiveDrawing(bool whenReadyOnly) override {
    TDrawform* w = ActiveDrawingWindow();
    if (w && (!whenReadyOnly || w->WindowState() == kWindowReady)) CloseDrawingWindow(w, true);
  }
  TKVAddrSpace* ActiveDrawingSpace() override {
    const TDrawform* w = ActiveDrawingWindow();
    return w ? w->Space() : nullptr;
  }
  void ActivateDrawing(const std::string& name) override {
    if (TDrawform* w = FindDrawingWindow(name)) w->FormActivate();
  }
  TKVAddrSpace* DrawingSpaceOf(const std::string& name) override {
    const TDrawform* w = FindDrawingWindow(name);
    return w ? w->Space() : nullptr;
  }
  void DisplayListIncomplete(const std::string& name) override {
    if (TDrawform* w = FindDrawingWindow(name))
      if (KVDispList* list = w->Surface().display_list.get()) dl_set_incomplete(*list);
  }
  void SetRepairSwitch() override {
    if (TDrawform* w = ActiveDrawingWindow()) w->setProperty(kDrawformRepairSwitch, true);
  }
  void AdoptActiveSpace(TKVAddrSpace* replaced) override {
    for (TDrawform* w : DrawingWindows())
      if (w->Space() == replaced) w->AdoptActiveSpace();
  }
  void SetDrawingBackground(uint32_t colour) override {
    // The active window is rebuilt in place, the others each in its own
    // context.
    TDrawform* current = ActiveDrawingWindow();
    for (TDrawform* w : DrawingWindows()) {
      w->Surface().SetBackground(colour);
      if (w->WindowState() != kWindowReady) continue;
      if (w == current) w->RebuildView();
      else w->FormResize();
    }
  }
  void RefreshPointer() override {
    TDrawform* window = ActiveDrawingWindow();
    if (!window || !window->widget()) return;
    QWidget* client = window->widget();
    const QPoint at = client->mapFromGlobal(QCursor::pos());
    if (!client->rect().contains(at)) return;
    window->Mouse().ForceRefresh();
    window->Mouse().FormMouseMove(CanvasMouseInput(client, at, MouseButton::None, 0));
  }
  void EnableProgram(bool on) override {
    if (TfTalvex* main = MainWindow()) main->EnableUI(on);
  }
  void SetDrawingChanged(int32_t flags) override { krvn::SetDrawingChanged(static_cast<uint16_t>(flags), false); }
  void TrackerStart() override { TimeTrackStart(); }
  void TrackerStop() override { TimeTrackStop(); }
  // Set on the window by the drawing audit; it goes with the window.
  bool RepairSwitch() override {
    const TDrawform* w = ActiveDrawingWindow();
    return w && w->property(kDrawformRepairSwitch).toBool();
  }
  bool DrawingFolder(std::string& folder, bool& packed) override {
    TDrawform* w = ActiveDrawingWindow();
    if (!w) return false;
    folder = FolderOf(w->Caption());
    packed = false;
    return true;
  }
  int32_t ErrorPanelChars() override {
    TfTalvex* main = MainWindow();
    return main ? main->ErrorPanelChars() : 0;
  }
  void RedrawMain() override {
    if (TfTalvex* main = MainWindow()) main->update();
  }
  void ZoomWindow(point min, point max) override { krvn::ZoomWindow(min, max, true, true); }
  bool WindowObjectAt(int32_t index, lgl_addr& addr) override { return PrevSelAt(index, addr); }
  void WindowObjectRemove(lgl_addr addr) override { PrevSelRemove(addr); }
  void ShowUndoItems(const UndoItemsState& state) override { ShowUndoMenuItems(state); }
  void MultiViewEntityChanged(const EntRecord& e, int32_t mode) override { krvn::MultiViewEntityChanged(e, mode); }
  // Whoever made the layer current (the layer box, the layer manager, the
  // layer keys), the layer box and the status line name it.
  void CurrentLayerShown() override {
    if (ActiveDrawingWindow()) wrtlyr();
  }
  // However the plot scale changed (the scale list, PgUp and PgDn in a
  // command, a macro), the status toolbar names the new one.
  void PlotScaleReadout() override {
    if (ActiveDrawingWindow()) wrtplotscl();
  }
};

class WindowCommandServices final : public CommandShellServices {
 public:
  bool SunShadingLoaded() override { return LumbrixNXLoaded(); }
  bool CloseMainWindow() override {
    TfTalvex* main = MainWindow();
    return main && main->close();
  }
  bool MainFormClose() override { return CloseMainWindow(); }
  void Terminate() override { QCoreApplication::quit(); }
  void DispatchKey(int32_t code) override { krvn::DispatchKey(code); }
  void InputRefresh() override {
    if (TMainToolbars* t = MainToolbars()) t->InputRefresh();
  }
  void MultiviewCheck() override { MultiViewAnyAuto(); }
  // The end of a command step: the multi-view windows that follow the
  // drawing catch up with the layers drawn on.
  void MenuWindowUpdate(bool begin) override {
    if (!begin) MultiViewLayersUpdate();
  }
};

class WindowFileHooks final : public XrefFileHooks {
 public:
  void StoreLineTypes(TKVAddrSpace& space) override { StoreDrawingLineTypes(space); }
  void StoreStyleLists(TKVAddrSpace& space, ObjEntDefaultsRecord& rec) override { StoreDrawingStyleLists(space, rec); }
  void LoadStyleLists(TKVAddrSpace& space, const ObjEntDefaultsRecord& rec) override {
    LoadDrawingStyleLists(space, rec);
  }
  void InvertWallStyleFlags(TKVAddrSpace& space) override { InvertStoredPlanSwitches(space); }
  void WriteFillHeaderAttributes() override { fill_attrs_save(); }
  void ReadFillHeaderAttributes() override { fill_attrs_load(); }
  void ConvertHatchDefs(TKVAddrSpace& space) override { krvn::ConvertHatchDefs(space); }
  void ConvertOldMaterials(TKVAddrSpace& space) override { matConvertLayers(&space); }
  void LoadStoredLineTypes(TKVAddrSpace& space, int32_t /*mode*/, int32_t set1, int32_t set2,
                           int32_t set3) override {
    LoadDrawingLineTypes(space, set1, set2, set3);
  }
  bool FindOpenDrawing(const std::string& name, bool bringToFront) override {
    TDrawform* w = FindDrawingWindow(name);
    if (w && bringToFront && w->mdiArea()) w->mdiArea()->setActiveSubWindow(w);
    return w != nullptr;
  }
};

// The status readouts' displays that the main window has: the classic
// interface's panels and the status, coordinate, types and toggle toolbars.
class WindowStatusDisplays final : public StatusDisplays {
 public:
  bool DrawingWindowOpen() override { return !DrawingWindows().empty(); }
  void StatusLayer(const LyrRecord& layer) override {
    if (TStatusToolbar* s = Status()) s->ShowLayer(layer);
  }
  void StatusViewScale(const std::string& text) override {
    if (TStatusToolbar* s = Status()) s->ShowScale(text);
  }
  void StatusPlotScale(const std::string& text) override {
    if (TStatusToolbar* s = Status()) s->ShowPlotScale(text);
  }
  void StatusSelSet(const std::string& text) override {
    if (TStatusToolbar* s = Status()) s->ShowSelSet(text);
  }
  void StatusLineType(const std::string& text) override {
    if (TStatusToolbar* s = Status()) s->ShowLineType(text);
  }
  void StatusViewName(const std::string& text) override {
    if (TStatusToolbar* s = Status()) s->ShowView(text);
  }
  void ToggleToolbarsRefresh() override {
    if (TMainToolbars* t = MainToolbars()) t->TogglesRefresh();
  }
  void CoordinateField(int32_t field, const std::string& text) override {
    if (TMainToolbars* t = MainToolbars(); t && t->Coordinates()) t->Coordinates()->ShowField(field, text, false);
  }
  void CoordinateFieldCaptioned(int32_t field, const std::string& caption, const std::string& text) override {
    if (TMainToolbars* t = MainToolbars(); t && t->Coordinates()) t->Coordinates()->SetPane(field, caption + text);
  }
  void CoordinateFieldPair(int32_t field, const std::string& absolute, const std::string& offset) override {
    if (TMainToolbars* t = MainToolbars(); t && t->Coordinates()) t->Coordinates()->ShowPair(field, absolute, offset);
  }
  void TypesEntryRefresh(int32_t entry) override {
    if (TMainToolbars* t = MainToolbars(); t && t->Types()) t->Types()->Refresh(entry);
  }
  void ClearAll() override {
    if (TStatusToolbar* s = Status()) s->ClearAll();
    if (TClassicInterface* c = Classic()) c->ClearLabels();
    coord_fields_clear(true);
  }
  void ClassicLayer(const LyrRecord& layer) override {
    if (TClassicInterface* c = Classic()) c->ShowLayer(layer);
  }
  void ClassicScale(const std::string& text) override {
    if (TClassicInterface* c = Classic()) c->ShowScale(text);
  }
  void ClassicSelSet(const std::string& text) override {
    if (TClassicInterface* c = Classic()) c->ShowSelSet(text);
  }
  void ClassicLineType(const std::string& text) override {
    if (TClassicInterface* c = Classic()) c->ShowLineType(text);
  }
  void ClassicToggles() override {
    if (TClassicInterface* c = Classic()) c->ShowStatus();
  }
  void SnapHint(const std::string& text) override {
    TDrawform* active = ActiveDrawingWindow();
    if (!active || !active->widget()) return;
    QToolTip::showText(QCursor::pos(), platform::Cp1252ToQString(text), active->widget());
  }

 private:
  static TStatusToolbar* Status() {
    TMainToolbars* t = MainToolbars();
    return t ? t->Status() : nullptr;
  }
  static TClassicInterface* Classic() {
    TfTalvex* main = MainWindow();
    TBKorvaneMenu* keys = main ? main->FunctionKeys() : nullptr;
    return keys ? keys->Classic() : nullptr;
  }
};

WindowShellHooks g_shellHooks;
WindowStatusDisplays g_statusDisplays;
WindowCommandServices g_commandServices;
WindowFileHooks g_fileHooks;

}  // namespace

void InstallDrawingWindowServices() {
  SetShellHooks(&g_shellHooks);
  SetCommandShellServices(&g_commandServices);
  SetFileHooks(&g_fileHooks);
  SetStatusDisplays(&g_statusDisplays);
  InstallShellPickServices();
}

void RemoveDrawingWindowServices() {
  SetShellHooks(nullptr);
  SetCommandShellServices(nullptr);
  SetFileHooks(nullptr);
  SetStatusDisplays(nullptr);
  SetPickServices(nullptr);
}

}  // namespace krvn
