// Every call the drawing store makes up into the subsystems built on top of
// it: the display, the 3D views, the command loop, the shell and its
// drawing windows, drawing files and external references, styles and
// colours, text objects and fonts, the layer and symbol windows, plotting
// and macros, architectural objects and materials, shading. Code of the store calls down and sideways directly; only what
// lives above it goes through here. The display and the command machine
// reach the subsystems above them through the same interfaces.
//
// One interface per implementing subsystem. Each function's default does
// nothing and answers as the program does while that subsystem is absent
// (no window, no command running, nothing shown), so the store works on its
// own in tests and tools. The subsystem installs its implementation once at
// start-up (tests install theirs in their fixture); installers do not own
// what they install, nullptr puts the do-nothing one back, and each returns
// the one it replaced. The global reset puts every do-nothing one back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/address_space.h"
#include "database/entity_record.h"

class QAction;
class QFont;
class QImage;
class QMdiArea;
class QMdiSubWindow;
class QWheelEvent;
class QWidget;

namespace krvn {

struct SymRec;       // database/symbol_table.h
struct TextAttrRec;  // display/text_attr.h
struct TTFFillRec;   // core/drawing_state.h
struct FillSettings;  // style_tables/fills/fill_attributes.h

// ---- display list and entity drawing ---------------------------------------------------------

// The active drawing window's display list, entity visibility, picking and
// the busy cursor.
class DisplayHooks {
 public:
  virtual ~DisplayHooks() = default;

  // Removes the entity's entry from the display list, erasing its image
  // first when asked; true when the entity was listed.
  virtual bool DlEntDrop(lgl_addr /*addr*/, bool /*eraseFirst*/) { return false; }
  // Whether an entity is visible in the current view (its layer's display
  // flag among others).
  virtual bool EntVisCheck(const EntRecord& /*e*/) { return true; }
  // Draws (mode 1) or erases (mode 0) one entity.
  virtual void EntDrawDl(const EntRecord& /*e*/, int /*mode*/, bool /*displayList*/) {}
  // A layer was switched on or off: what it shows must be redrawn.
  virtual void LayerVisibilityChanged(lgl_addr /*layer*/, bool /*on*/) {}
  virtual void ShowBusyCursor(bool /*on*/) {}
  // True while no busy cursor is shown.
  virtual bool IsDefaultCursor() { return true; }
  // The entity as drawn lies inside (or, crossing, touches) the box given in
  // view coordinates, corners in order. Without a display no entity does.
  virtual bool EntInBox(const EntRecord& /*e*/, const point& /*min*/, const point& /*max*/, bool /*crossing*/) {
    return false;
  }
  // Whether, in the current view, EntInBox of a line, circle or arc that is
  // not crossing comes down to its PlanExtent lying strictly inside the box:
  // window walks then pass over runs of such entities whose extents all miss
  // the box without reading them.
  virtual bool BoxTestByPlanExtent() { return false; }
  // That extent: 1 with the extent of a line, circle or arc, 0 for one that
  // has none (it then lies inside no box), -1 for any other kind.
  virtual int32_t PlanExtent(const EntRecord& /*e*/, point& /*min*/, point& /*max*/) { return -1; }
  // Whether, in the current view, EntInBox of a line, circle or arc that is
  // crossing the box [min, max] takes none whose PlanExtent misses the box
  // it gives, [reachMin, reachMax] (the box grown by the farthest the test
  // reaches past it), nor one without an extent: crossing walks then pass
  // over runs whose extents all miss that box.
  virtual bool CrossingReach(const point& /*min*/, const point& /*max*/, point& /*reachMin*/, point& /*reachMax*/) {
    return false;
  }
  // The same for a fence polygon of n points with its extents.
  virtual bool EntInFence(const EntRecord& /*e*/, const point* /*pts*/, int32_t /*n*/, bool /*crossing*/,
                          const point& /*min*/, const point& /*max*/) {
    return false;
  }
  // Regenerates the whole drawing.
  virtual void RegenAll() {}
  // Redraws, rebuilding the object entities' caches.
  virtual void RedrawSmart() {}
  // Runs the entity through the drawing routine with every output
  // discarded, which brings a dimension's generated data up to date.
  virtual void EntRegenerate(const EntRecord& /*e*/) {}
  // Draws an entity in a draw mode of the pipeline (0 erase, 1 draw, -3
  // drop cached images first) on the screen without the display list.
  virtual void EntDrawMode(const EntRecord& /*e*/, int /*mode*/) {}
  // Copies the window's back buffer to the screen.
  virtual void CopyBackBuffer() {}
  // The entity's extent in clip mode 0..3 (the clip cube and the instances'
  // clip boxes as the mode says); false when it has none. Without a display
  // it is the record's own measure.
  virtual bool EntExtent(const EntRecord& e, point& min, point& max, int32_t clipMode, bool force);
  // The extents of a layer's entities as lyr_extents_all(1) measures them,
  // where a walk of the display read them all and the store had not been
  // written since when its write clock stood at `clock`; false where the
  // display cannot say.
  virtual bool WalkedLayerExtents(const TKVAddrSpace* /*space*/, uint64_t /*clock*/, lgl_addr /*layer*/,
                                  point& /*min*/, point& /*max*/) {
    return false;
  }
  // Only records that hold no entity were written (the layers' records, or
  // the drawing's header, views and line types), moving the store's write
  // clock from before to after: what the display knew of the extents holds
  // on.
  virtual void LayerExtentsStored(const TKVAddrSpace* /*space*/, uint64_t /*before*/, uint64_t /*after*/) {}
};
DisplayHooks& Display();
DisplayHooks* SetDisplayHooks(DisplayHooks* hooks);

// ---- 3D views ---------------------------------------------------------------------------------

class ViewHooks {
 public:
  virtual ~ViewHooks() = default;

  // Rebuilds the display transformation from the current view.
  virtual void ViewSetup() {}
  // Whether zooming in a perspective view is allowed.
  virtual bool PerspectiveZoomAllowed() { return true; }
  // A saved view was written or deleted (the views linked to it follow).
  virtual void ViewWritten(const std::string& /*viewName*/) {}
  virtual void ViewDeleted(const std::string& /*viewName*/, bool /*flag*/) {}
  // The window was drawn anew: the clip cube's outline goes over it when
  // the cube is on and its outline is to be shown (drag: the drawing is
  // being dragged).
  virtual void ClipOutlineRedrawn(bool /*drag*/) {}
};
ViewHooks& Views();
ViewHooks* SetViewHooks(ViewHooks* hooks);

// ---- the command loop -------------------------------------------------------------------------

class CommandHooks {
 public:
  virtual ~CommandHooks() = default;

  // The rubber-band drag state reports a drag in progress.
  virtual bool DragInProgress() { return false; }
  // The current menu-level caption (the text last shown by wrtlvl).
  virtual std::string LevelCaption() { return {}; }
  // The caption of function-key label n; false when n names no label.
  virtual bool LabelCaption(int32_t /*n*/, std::string& /*caption*/) { return false; }
};
CommandHooks& Commands();
CommandHooks* SetCommandHooks(CommandHooks* hooks);

// ---- the undo buffer's items and history ----------------------------------------------------

// The state of the Undo and Redo items (the Edit menu's items and the
// standard toolbar's two buttons, which show the captions without their "&"
// marks).
struct UndoItemsState {
  bool undoEnabled = false;
  std::string undoCaption;
  bool redoEnabled = false;
  std::string redoCaption;
};

// The undo history window's list (one window shared by all buffers; only
// the current buffer writes into it). Line i belongs to the record at
// index i.
class TKVUndoBuf;
class UndoHistorySink {
 public:
  virtual ~UndoHistorySink() = default;
  // Lines are written only while the window is shown.
  virtual bool IsShown() const = 0;
  virtual int LineCount() const = 0;
  virtual void Clear() = 0;
  // Adds empty lines until line index exists, then sets it.
  virtual void SetLine(int index, const std::string& text) = 0;
  virtual void RemoveLine(int index) = 0;
  virtual void Select(int index) = 0;
  // The buffer the list was last filled from.
  const TKVUndoBuf* shownBuffer = nullptr;
};

// ---- the shell: main window and drawing windows -------------------------------------------------

struct DrawingFileDialog;     // commands/active_drawing.h
struct DefaultDrawingChoice;  // commands/active_drawing.h

class ShellHooks {
 public:
  virtual ~ShellHooks() = default;

  // Whether a drawing window is the active one, and how many are open.
  virtual bool HasActiveDrawing() { return false; }
  virtual int32_t DrawingWindowCount() { return 0; }
  // The active drawing window's caption (the drawing's full file name), and
  // that name without folder and extension; "" without an active window.
  virtual std::string ActiveDrawingName() { return {}; }
  virtual std::string ActiveDrawingTitle() { return {}; }
  // The main window, as the parent of a dialog; null without one.
  virtual QWidget* MainWidget() { return nullptr; }
  // The main window's menu item of that component name; null without one.
  virtual QAction* MenuItem(const std::string& /*name*/) { return nullptr; }
  // Whether the main window shows the drawing mode's menus.
  virtual bool DrawingMenusShown() { return false; }
  // Whether the main window's input field has the keyboard focus.
  virtual bool InputFieldFocused() { return false; }
  // A new automatic-save interval for every drawing window (0 stops them).
  virtual void SetAutoSaveIntervals(int32_t /*minutes*/) {}
  // The multi-view windows show the drawing again.
  virtual void RefreshMultiViews() {}
  // The active drawing's hover marker and hint go, as when the pointer
  // leaves its canvas.
  virtual void DrawingMouseLeft() {}
  // The program's own file dialog for drawings and their files; false when
  // cancelled, and without a main window.
  virtual bool AskDrawingFiles(const DrawingFileDialog& /*dialog*/, std::vector<std::string>& /*names*/,
                               int& /*filterIndex*/, DefaultDrawingChoice* /*choice*/) {
    return false;
  }
  // Opening and saving drawings in windows as the shell's File commands do
  // (shell/drawing_windows.h says what each does and answers). Without a
  // shell nothing opens and nothing is saved.
  virtual void OpenDrawing(const std::string& /*file*/, const std::string& /*templateFile*/, bool /*create*/,
                           bool /*useTemplate*/) {}
  virtual bool OpenIfExists(const std::string& /*file*/, bool /*reportMissing*/) { return false; }
  virtual bool OpenDrawingWindow(const std::string& /*source*/, const std::string& /*name*/, bool /*isNew*/,
                                 bool /*isDrawing*/) {
    return false;
  }
  virtual bool FindOpenDrawing(const std::string& /*name*/, bool /*bringToFront*/) { return false; }
  virtual int32_t SaveDrawing(bool /*closing*/) { return 2; }
  virtual int32_t SaveDrawingAs(bool /*closing*/, bool /*copy*/) { return 2; }
  virtual bool AskSaveAsFile(std::string& /*name*/, bool /*symbolEditor*/, int32_t& /*format*/) { return false; }
  // The active window saves its drawing (1 saved, 6 saved through Save As,
  // 2 cancelled); 0 without an active window.
  virtual int32_t SaveActiveDrawing() { return 0; }
  // The active window closes normally (when asked, only if it is ready).
  virtual void CloseActiveDrawing(bool /*whenReadyOnly*/) {}
  // The active window's address space; null without an active window.
  virtual TKVAddrSpace* ActiveDrawingSpace() { return nullptr; }
  // The window whose caption is name, ignoring case, becomes the active one.
  virtual void ActivateDrawing(const std::string& /*name*/) {}
  // The address space of the window whose caption is name, ignoring case;
  // null when no window shows it.
  virtual TKVAddrSpace* DrawingSpaceOf(const std::string& /*name*/) { return nullptr; }
  // That window's display list is built anew on its next redraw.
  virtual void DisplayListIncomplete(const std::string& /*name*/) {}
  // The drawing audit found a broken vertex chain: the active window's
  // repair switch goes on (RepairSwitch reads it).
  virtual void SetRepairSwitch() {}
  // Every window that holds the replaced address space takes over the
  // active one instead.
  virtual void AdoptActiveSpace(TKVAddrSpace* /*replaced*/) {}
  // A new background colour for every window's back buffer, each rebuilt.
  virtual void SetDrawingBackground(uint32_t /*colour*/) {}
  // The active window answers the pointer where it now is, as a move there
  // does; nothing when the pointer is outside its canvas.
  virtual void RefreshPointer() {}
  // The main window's user interface on or off while an outside program
  // has it.
  virtual void EnableProgram(bool /*on*/) {}
  // A temporary copy of a drawing opens in a window of its own under name,
  // as a hand-over of the copy does.
  virtual void OpenTempCopy(const std::string& /*name*/, const std::string& /*tempFile*/) {}

  // ---- the main window's child windows, the picture windows beside the
  // drawing windows ----
  // The area that holds them; null without a main window.
  virtual QMdiArea* ChildWindowArea() { return nullptr; }
  // The active drawing window, the last of the drawing windows in the order
  // they were made, and the one whose caption is name ignoring case; null
  // when there is none.
  virtual QMdiSubWindow* ActiveDrawingChild() { return nullptr; }
  virtual QMdiSubWindow* LastDrawingChild() { return nullptr; }
  virtual QMdiSubWindow* DrawingChildOf(const std::string& /*name*/) { return nullptr; }
  // A drawing window's caption; false for a child of any other kind.
  virtual bool DrawingChildCaption(const QMdiSubWindow* /*child*/, std::string& /*caption*/) { return false; }
  // A picture window became the active child: no drawing window is active,
  // the input field hides and the menus are the shaded picture's.
  virtual void PictureChildActivated() {}
  // The last child window closed: the menus are those without a drawing.
  virtual void LastChildClosed() {}

  // The drawing changed (the total layout redraw flags), without recording.
  virtual void SetDrawingChanged(int32_t /*flags*/) {}
  // Busy cursor and time tracker around an undo or redo.
  virtual void Busy(bool /*on*/) {}
  // The drawing window's time tracker around a long walk.
  virtual void TrackerStart() {}
  virtual void TrackerStop() {}
  // The active drawing window's repair switch (set by the drawing audit).
  virtual bool RepairSwitch() { return false; }
  // Entry index of the drawing window's object list; false past its end.
  // An entry the list forgot gives nil, and the walk passes over it.
  virtual bool WindowObjectAt(int32_t /*index*/, lgl_addr& /*addr*/) { return false; }
  // The drawing window's object list forgets the address.
  virtual void WindowObjectRemove(lgl_addr /*addr*/) {}
  // The active drawing window's folder (with trailing backslash) and whether
  // it was opened as a packed drawing whose support files lie beside it;
  // false when there is no active drawing window.
  virtual bool DrawingFolder(std::string& /*folder*/, bool& /*packed*/) { return false; }
  // Redraws and refreshes the main window.
  virtual void RedrawMain() {}
  // Refreshes the view-scale readout.
  virtual void ScaleReadout() {}
  // The drawing's extents as the window zooms to them; false for none.
  virtual bool DrawingExtents(point& /*min*/, point& /*max*/) { return false; }
  virtual void ZoomWindow(point /*min*/, point /*max*/) {}
  // The view lists of the user interface changed.
  virtual void ViewListsChanged() {}
  // The current undo buffer's items changed; without a shell the state is
  // only kept (UndoItemsShown).
  virtual void ShowUndoItems(const UndoItemsState& /*state*/) {}
  // The edge of the entity's outline nearest to a point, as dynamic snap
  // finds it on screen: its two end points; false when there is none.
  virtual bool OutlineEdgeSearch(const EntRecord& /*e*/, point /*ref*/, double /*work*/, point& /*p1*/,
                                 point& /*p2*/, bool /*flag*/) {
    return false;
  }
  // Refreshes the plot-scale readout of the status toolbar.
  virtual void PlotScaleReadout() {}
  // How many characters of the error panel's font fit in it; 0 without a
  // main window (no limit).
  virtual int32_t ErrorPanelChars() { return 0; }
  // A layer was made current: the status display shows it and the status
  // line is refreshed.
  virtual void CurrentLayerShown() {}
  // An entity was drawn into the active drawing in the drawing mode: the
  // multi-view windows that follow the drawing take note.
  virtual void MultiViewEntityChanged(const EntRecord& /*e*/, int32_t /*mode*/) {}

  // ---- menus, toolbars and the symbol browser ----
  // The standard toolbar's button of the tag enabled or disabled.
  virtual void StandardButtonEnable(int32_t /*tag*/, bool /*enabled*/) {}
  // The view toolbar's clip cube button follows the cube.
  virtual void ClipCubeButtonRefresh() {}
  // The View menu ticks the item of the current projection.
  virtual void SyncProjectionMenu() {}
  // The File menu's item that starts the layout follows the drawing.
  virtual void UpdateLaunchLayoutItem() {}
  // The ToolBox menu lists the tool-box macros of the settings again.
  virtual void RebuildToolboxMenu() {}
  // The function-key column laid out again from the settings; false when
  // there is no column.
  virtual bool RebuildFunctionKeyColumn() { return false; }
  // The column's button size and its menu font; false, and the values
  // left as they were, when there is no column.
  virtual bool FunctionKeyButtonSize(int32_t& /*width*/, int32_t& /*height*/) { return false; }
  virtual bool FunctionKeyMenuFont(QFont& /*font*/) { return false; }
  // The column's right edge, in the main window's coordinates, while it
  // shows; false, and right left as it was, while it does not.
  virtual bool FunctionKeyColumnRight(int32_t& /*right*/) { return false; }
  // Whether the symbol browser shows; showing it when there is one.
  virtual bool SymbolBrowserShown() { return false; }
  virtual void ShowSymbolBrowser() {}
  // The symbols of the active drawing changed: a shown browser listing them
  // lists them again.
  virtual void SymbolBrowserDrawingChanged() {}
  // The browser's reload question for one symbol, yes its answer, and its
  // reload of every placed symbol after its question, listed again after;
  // each false when there is no browser, nothing asked.
  virtual bool SymbolBrowserConfirmReload(const std::string& /*name*/, bool& /*yes*/) { return false; }
  virtual bool SymbolBrowserReloadAll() { return false; }
};
ShellHooks& Shell();
ShellHooks* SetShellHooks(ShellHooks* hooks);

// ---- drawing files and external references ------------------------------------------------------

// The display's pipeline context and pen, and its line and point callbacks
// (display/pipeline.h names them PipeLineFn and PipePointFn).
struct PipeCtx;
struct PipePen;
using XrefOutlineLineFn = void (*)(PipeCtx& ctx, point p1, point p2, const mat4& m, const PipePen& pen,
                                   int32_t mode, TKVAddrSpace* space);
using XrefOutlinePointFn = void (*)(PipeCtx& ctx, point p, int32_t kind, const mat4& m, const PipePen& pen,
                                    int32_t mode);

// Visits the attribute chain (its space and first attribute) of an
// external-reference instance.
using SelfXRefVisitor = std::function<void(TKVAddrSpace* space, lgl_addr atrFirst)>;

class FileHooks {
 public:
  virtual ~FileHooks() = default;

  // Whether the drawing an external-reference instance refers to is loaded.
  virtual bool XrefLoaded(const EntRecord& /*e*/) { return false; }
  // Releases the address space of the drawing the instance refers to.
  virtual void XrefReleaseSpace(EntRecord& /*e*/) {}
  // Binds an instance whose drawing was released (by Undo) to that drawing
  // again, loading it from the instance's stored path.
  virtual void XrefRebind(EntRecord& /*e*/) {}
  // The extents of an external-reference instance. Without the references
  // loaded it is the image of the origin under the instance's own matrix.
  virtual bool XrefExtent(const EntRecord& e, point& min, point& max);
  // Recomputes the extents of the drawing an external-reference instance
  // refers to and stores them with the instance ("XREF-MIN", "XREF-MAX").
  virtual void XrefExtentsUpdate(const EntRecord& /*e*/, bool /*flag*/) {}
  // A view named viewName was shown: the references follow it.
  virtual void XrefViewRestore(const std::string& /*viewName*/) {}
  virtual void XrefSymRefresh(const std::string& /*viewName*/) {}
  // A saved view was renamed: the layer states the references keep under
  // its name go with it.
  virtual void XrefViewRename(const std::string& /*oldName*/, const std::string& /*newName*/) {}
  // Visits every external-reference instance of the active drawing that
  // refers to the drawing itself.
  virtual void ForEachSelfXRef(const SelfXRefVisitor& /*visit*/) {}

  // ---- what the drawing-file header and the open and save paths call in the
  // subsystems above. The defaults keep every stored chain exactly as read, so
  // a drawing passes through an open and a save unchanged.

  // The user line types into the space's stored chains before a save, and
  // back from them (mode, the three line-type settings of the header) after a
  // read.
  virtual void StoreLineTypes(TKVAddrSpace& /*space*/) {}
  virtual void LoadStoredLineTypes(TKVAddrSpace& /*space*/, int32_t /*mode*/, int32_t /*set1*/,
                                   int32_t /*set2*/, int32_t /*set3*/) {}
  // The wall, door and window styles into the chain that the architectural
  // settings record names, and back.
  virtual void StoreStyleLists(TKVAddrSpace& /*space*/, ObjEntDefaultsRecord& /*rec*/) {}
  virtual void LoadStyleLists(TKVAddrSpace& /*space*/, const ObjEntDefaultsRecord& /*rec*/) {}
  // Drawings before the stored style flags were inverted: invert the four
  // flags of every wall style once.
  virtual void InvertWallStyleFlags(TKVAddrSpace& /*space*/) {}
  // Hatch definitions of the first paged format, and per-layer materials of
  // drawings before the material table, converted to the current form.
  virtual void ConvertHatchDefs(TKVAddrSpace& /*space*/) {}
  virtual void ConvertOldMaterials(TKVAddrSpace& /*space*/) {}
  // The fill image and fill settings kept in "KV_IMG" and "KV_FILL".
  virtual void WriteFillHeaderAttributes() {}
  virtual void ReadFillHeaderAttributes() {}
  // Regenerates the object entities inside every symbol.
  virtual void AllSymsObjEntsRegen() {}
  // The drawing audit's choice and the symbol-definition question of a read.
  virtual void AuditQuestion() {}
  // Sets the settings that drawings older than version lack.
  virtual void UpgradeSettings(ObjEntDefaultsRecord& /*rec*/, SavevarRecord& /*savevar*/, int32_t /*version*/) {}
  // The post-open fix-ups of a loaded drawing; false refuses the drawing
  // (a password not given).
  virtual bool PostOpenFixups(int32_t /*convertedFrom*/, bool /*full*/, bool /*isDrawing*/) { return true; }
  // Whether a drawing window shows a drawing of that name (ignoring case),
  // brought to the front when asked.
  virtual bool FindOpenDrawing(const std::string& /*name*/, bool /*bringToFront*/) { return false; }
  // The audit's fix-up of an external-reference instance's attributes.
  virtual void XrefAttributeFixup(EntRecord& /*e*/, int32_t /*mode*/) {}
  // Draws the outline of a clipped reference instance's boundary while the
  // display draws the instance: the display's pipeline context, m the
  // walk's matrix (it takes the holder's plan coordinates to the output),
  // its line and point callbacks and drawing mode.
  virtual void XrefClipOutline(const EntRecord& /*inst*/, PipeCtx& /*c*/, const mat4& /*m*/,
                               XrefOutlineLineFn /*line*/, XrefOutlinePointFn /*pt*/, int32_t /*mode*/) {}
};
FileHooks& Files();
FileHooks* SetFileHooks(FileHooks* hooks);

// ---- line types, hatching, fills and colours ------------------------------------------------------

class StyleHooks {
 public:
  virtual ~StyleHooks() = default;

  // The pattern name of the entity's hatch definition; false when it has none.
  virtual bool HatchName(const EntRecord& /*e*/, std::string& /*name*/) { return false; }
  // Whether the entity carries an image fill.
  virtual bool HasImageFill(const EntRecord& /*e*/) { return false; }
  // The per-drawing style lists and line-type table in the space record are
  // set up with the space and released when it closes.
  virtual void SpaceSetUp(TKVAddrSpace& /*space*/) {}
  virtual void SpaceReleased(TKVAddrSpace& /*space*/) {}
  // The entity's hatch follows a transformation: its origin by
  // originMatrix, its angle plus addAngle, its scale times scaleFactor.
  virtual void HatchFollow(const EntRecord& /*e*/, const mat4& /*originMatrix*/, double /*addAngle*/,
                           double /*scaleFactor*/) {}
  // The name of a line type of the active drawing's table; false when the
  // table is not there (the built-in types are then named by messages).
  virtual bool LineTypeName(int32_t /*n*/, std::string& /*name*/) { return false; }
  // The material number a per-colour table (its drawing-header address)
  // gives the colour; 0 for none.
  virtual int32_t ColourTableEntry(TKVAddrSpace* /*space*/, lgl_addr /*table*/, int32_t /*colour*/) { return 0; }
  // Entity properties moving from one drawing to another: the line type and
  // window line style numbers of the source's tables become those of the
  // target's (loaded there by name when missing).
  virtual void MapEntLineTypes(TKVAddrSpace* /*from*/, TKVAddrSpace* /*to*/, int32_t& /*lineType*/,
                               uint8_t& /*winStyle*/) {}
  // The line types loaded in the active drawing, sorted; empty without one.
  virtual std::vector<std::string> LoadedLineTypes() { return {}; }
  // The number of the active drawing's line type of that name (case-blind);
  // false when it has none of that name.
  virtual bool LineTypeNumber(const std::string& /*name*/, int32_t& /*number*/) { return false; }
  // The names of the active drawing's wall (34), door (35) or window (36)
  // styles, sorted; empty without a drawing.
  virtual std::vector<std::string> StyleNames(uint8_t /*kind*/) { return {}; }
};
StyleHooks& Styles();
StyleHooks* SetStyleHooks(StyleHooks* hooks);

// ---- text objects and fonts ------------------------------------------------------------------------

class TextHooks {
 public:
  virtual ~TextHooks() = default;

  // A plain or rich text object's text, font and (plain text) size; false
  // when it cannot be had (the object's text is then not searched).
  virtual bool ObjectText(const EntRecord& /*e*/, std::string& /*text*/, std::string& /*fontName*/,
                          uint8_t& /*fontKind*/, double& /*size*/) {
    return false;
  }
  // Start-up steps before the default font is loaded.
  virtual void BuildFontNameLists() {}
  virtual void ConvertChrFonts() {}
  // The enumerated height and width of an installed TrueType family; false
  // when the family is not installed.
  virtual bool TrueTypeMetrics(std::string_view /*family*/, int32_t& /*height*/, int32_t& /*width*/) {
    return false;
  }
};
TextHooks& Text();
TextHooks* SetTextHooks(TextHooks* hooks);

// ---- layer and symbol windows -----------------------------------------------------------------------

class LayerSymbolHooks {
 public:
  virtual ~LayerSymbolHooks() = default;

  // Refreshes the layer manager window when it exists and is shown.
  virtual void RefreshLayerManager() {}
  // Reloads the layer manager when it runs kept open and is visible.
  virtual void ReloadKeptOpenLayerManager() {}
  virtual void SymbolBrowserRefresh() {}
};
LayerSymbolHooks& LayerSymbolWindows();
LayerSymbolHooks* SetLayerSymbolHooks(LayerSymbolHooks* hooks);

// ---- printing and plotting ---------------------------------------------------------------------------

class PlotHooks {
 public:
  virtual ~PlotHooks() = default;

  // A plotting run started by a macro is active.
  virtual bool MacroPlotRunning() { return false; }
  // The plot scale becomes entry index.
  virtual void SetPlotScale(int32_t /*index*/) {}
  // The plot layout under the drawing window's cursor: its name and the
  // address of its saved view; false when none lies there.
  virtual bool PlotLayoutAtCursor(std::string& /*name*/, lgl_addr& /*view*/) { return false; }
  // The plot-layout hover mode: on while the plotter shows a sheet and waits
  // for a key or a click.
  virtual bool LayoutHoverMode() { return false; }
  // The layout view under the point: the four corners of its highlight, a
  // number telling the views apart (never 0) and its hint.
  virtual bool LayoutDetailAt(const point& /*at*/, point* /*corners4*/, int64_t& /*address*/,
                              std::string& /*hint*/) {
    return false;
  }
  // The text with its plot-stamp fields expanded as the drawing shows them,
  // so that a text's box is measured on what is drawn.
  virtual std::string PlotStampsExpanded(const std::string& text) { return text; }
  // The same for a text being drawn, on paper when printing.
  virtual std::string PlotStampsDrawn(const std::string& text, bool /*printing*/) { return text; }
  // A command waits for input: the stamps take the moment and the drawing
  // of this wait.
  virtual void RefreshPlotStamps() {}
};
PlotHooks& Plotting();
PlotHooks* SetPlotHooks(PlotHooks* hooks);

// ---- macros ------------------------------------------------------------------------------------------

class MacroHooks {
 public:
  virtual ~MacroHooks() = default;

  virtual bool MacroRunning() { return false; }
  // The running macro's file name.
  virtual std::string MacroFileName() { return {}; }
  // A compiled macro is open or a macro library is loaded.
  virtual bool MacroActive() { return false; }
  // Closes the open compiled macro and frees the loaded macro library, as
  // when the drawing that runs them goes away.
  virtual void MacroCloseAll() {}
  // The function-key buttons may show their hints: no macro is active, or
  // the running one lets them show.
  virtual bool HintsAllowed() { return true; }
  // The machine is inside its run loop.
  virtual bool Stepping() { return false; }
};
MacroHooks& Macros();
MacroHooks* SetMacroHooks(MacroHooks* hooks);

// ---- windows and dialogs ------------------------------------------------------------------------

class DialogHooks {
 public:
  virtual ~DialogHooks() = default;

  // The undo history window's list while the window exists, else nullptr.
  virtual UndoHistorySink* UndoHistoryList() { return nullptr; }
  // Runs the style manager of the active drawing's wall (34), door (35) or
  // window (36) styles; false when the program has none to run.
  virtual bool StyleManager(uint8_t /*kind*/) { return false; }
  // Runs the wall types dialog of the classic walls; false when the program
  // has none to run.
  virtual bool WallTypes() { return false; }
  // Opens the layer manager on the active drawing, or shows the one kept
  // open; nothing without a drawing.
  virtual void OpenLayerManager() {}
  // Hides the kept-open layer manager while it is shown, else opens it.
  virtual void SwitchLayerManager() {}
  // Reloads the list of the kept-open layer manager while it is shown,
  // whether or not it follows the drawing in real time.
  virtual void ReloadLayerManager() {}
  // Shows the external reference manager modally, the instance preselected.
  virtual void ShowXrefManagerFor(lgl_addr /*instance*/) {}
  // Runs the alias the user picks from the alias list.
  virtual void RunAliasList() {}
  // Plays the letter macro of a letter (its character code); nothing when
  // the letter has none.
  virtual void PlayLetterMacro(int32_t /*letter*/) {}
  // The open dialog that previews drawings and symbols, with its title,
  // starting folder and filter text (names and filter as the message files
  // give them): the file chosen; "" when cancelled, and without the dialog.
  virtual std::string PreviewOpenFile(QWidget* /*owner*/, const std::string& /*title*/,
                                      const std::string& /*folder*/, const std::string& /*filter*/) {
    return {};
  }
  // The text style dialog, changing a style and its TrueType fill, and the
  // fill dialog, on the caller's copies; false when cancelled, and without
  // the dialogs.
  virtual bool EditTextStyle(TextAttrRec& /*style*/, TTFFillRec& /*fill*/) { return false; }
  virtual bool EditFill(FillSettings& /*settings*/) { return false; }
};
DialogHooks& Dialogs();
DialogHooks* SetDialogHooks(DialogHooks* hooks);

// ---- attributes and symbol fields ----------------------------------------------------------------

class AttributeHooks {
 public:
  virtual ~AttributeHooks() = default;

  // Shows the fields editor on the symbol definition; true when confirmed
  // and written. Without the editor nothing is edited.
  virtual bool EditSymbolFields(SymRec& /*sym*/) { return false; }
  // A symbol instance was placed: the values its definition's fields ask
  // for are assigned (a dialog where some are not preset). question is the
  // placement's record that the question whether to update moved links
  // was asked. The instance record is updated in place.
  virtual void SymbolPlaced(EntRecord& /*instance*/, SymRec& /*sym*/, uint8_t& /*question*/) {}
};
AttributeHooks& Attributes();
AttributeHooks* SetAttributeHooks(AttributeHooks* hooks);

// ---- the clipboard's stored clips ----------------------------------------------------------------

// The program's clipboard as the symbol placement's clip mode meets it.
class ClipboardHooks {
 public:
  virtual ~ClipboardHooks() = default;

  // The clipboard format of the program's own clips; 0 without one.
  virtual uint32_t PrivateFormat() { return 0; }
  // The base point of the clip last copied.
  virtual point BasePoint() { return point{}; }
  // The newest clip file is there, and its name.
  virtual bool HasClipFile() { return false; }
  virtual std::string NewestClipFile() { return {}; }
  // The stored clips' names (without folder and extension), newest first.
  virtual std::vector<std::string> ClipNames() { return {}; }
  // The stored clip of that name loaded as the symbol; false when it
  // cannot be.
  virtual bool LoadClip(SymRec& /*sym*/, const std::string& /*name*/) { return false; }
  // What a loaded clip holds in the drawing is given up.
  virtual void ReleaseClip(SymRec& /*sym*/) {}
  virtual void DeleteClips() {}
};
ClipboardHooks& Clipboard();
ClipboardHooks* SetClipboardHooks(ClipboardHooks* hooks);

// ---- layer sets -----------------------------------------------------------------------------------

// The files a layer set is kept in, for the layer menu's set commands.
class LayerSetHooks {
 public:
  virtual ~LayerSetHooks() = default;

  // Writes the set (all layers or those on, with the sheets and views as
  // asked) to the file; false when nothing was written.
  virtual bool SaveLayerSet(const std::string& /*fileName*/, bool /*allLayers*/, bool /*withSheets*/,
                            bool /*withViews*/) {
    return false;
  }
  // Reads the set of the file into the drawing; false when the file is no
  // drawing of a set.
  virtual bool LoadLayerSet(const std::string& /*fileName*/) { return false; }
  // Takes over the settings block an older set's control file holds at the
  // offset; false when it changed nothing.
  virtual bool ReadSettingsTrailer(const std::string& /*fileName*/, int64_t /*offset*/) { return false; }
};
LayerSetHooks& LayerSets();
LayerSetHooks* SetLayerSetHooks(LayerSetHooks* hooks);

// ---- the views' keyboard steps --------------------------------------------------------------------

// The zoom, pan and plot-scale steps the keys of a running command take,
// and the zoom to a window a command asks for.
class ViewStepHooks {
 public:
  virtual ~ViewStepHooks() = default;

  // One zoom step in (1) or out (-1).
  virtual void ZoomStep(int32_t /*step*/) {}
  // One step up (1) or down (-1) the plot scale list.
  virtual void PlotScaleStep(int32_t /*step*/) {}
  // The pan the key takes, from the cursor point.
  virtual void KeyPan(int32_t /*key*/) {}
  // The plan view over the window of the corners, redrawn.
  virtual void ZoomWindow(point& /*p*/, point& /*q*/) {}
};
ViewStepHooks& ViewSteps();
ViewStepHooks* SetViewStepHooks(ViewStepHooks* hooks);

// ---- architectural objects ----------------------------------------------------------------------

class ArchHooks {
 public:
  virtual ~ArchHooks() = default;

  // The style name of a wall, door or window object (the default style when
  // its own is empty); false for any other record.
  virtual bool StyleName(const EntRecord& /*e*/, std::string& /*name*/) { return false; }
  // The width a door or window object reports; false for any other record.
  virtual bool OpeningWidth(const EntRecord& /*e*/, double& /*width*/) { return false; }
};
ArchHooks& Arch();
ArchHooks* SetArchHooks(ArchHooks* hooks);

// ---- O2C visualisation: materials -----------------------------------------------------------------

class MaterialHooks {
 public:
  virtual ~MaterialHooks() = default;

  // The names of the drawing's loaded materials; the first entry is the
  // list's default. Empty without materials.
  virtual std::vector<std::string> LoadedMaterials() { return {}; }
  // The name of material n in the drawing's material table; false when the
  // table has no such material.
  virtual bool MaterialName(TKVAddrSpace* /*space*/, int32_t /*n*/, std::string& /*name*/) { return false; }
  // A material number of source carried into target by the material's
  // name (the material added to target when it has none of that name);
  // false when no material table is there to do it, the number unchanged.
  virtual bool Remap(TKVAddrSpace* /*source*/, TKVAddrSpace* /*target*/, int16_t& /*number*/) { return false; }
  // The number of the material of that name (compared without regard to
  // case); 0 when the table has none.
  virtual int32_t FindName(TKVAddrSpace* /*space*/, const std::string& /*name*/) { return 0; }
  // Loads the active drawing's per-colour material file without asking,
  // silent when there is none.
  virtual void LoadDrawingMaterialFile() {}
  // Files from before the material table kept a layer's material in its
  // attributes: every layer the entity chain meets (and the symbols its
  // instances use) gets a material of the table instead.
  virtual void ConvertOldEntities(lgl_addr /*first*/, TKVAddrSpace* /*space*/) {}
};
MaterialHooks& Materials();
MaterialHooks* SetMaterialHooks(MaterialHooks* hooks);

// ---- O2C visualisation: scene previews ----------------------------------------------------------

class ScenePreviewHooks {
 public:
  virtual ~ScenePreviewHooks() = default;

  // A paged symbol file was loaded into the symbol-file space under its
  // resolved name: with its switch on, the symbol's scene is written
  // beside the file.
  virtual void SymbolFileLoaded(const SymRec& /*sym*/, const std::string& /*file*/) {}
  // The drawing's scene written and shown in the object viewer, or with
  // quick in the quick viewer, as the view keys start it.
  virtual void ObjectViewer(bool /*quick*/) {}
};
ScenePreviewHooks& ScenePreviews();
ScenePreviewHooks* SetScenePreviewHooks(ScenePreviewHooks* hooks);

// ---- O2C visualisation: previews in the open dialogs ------------------------------------------

// The pictures of the shared open dialogs' preview column that only the
// subsystems above them can make: drawings and SketchUp models drawn small,
// and scenes in the scene player. Without them such files preview nothing.
class FilePreviewHooks {
 public:
  virtual ~FilePreviewHooks() = default;

  // A drawing file drawn small into a width x height image; a file that
  // cannot be opened is reported when asked. False when it gives none.
  virtual bool DrawingPicture(const std::string& /*fileName*/, int32_t /*width*/, int32_t /*height*/,
                              bool /*report*/, bool /*isometric*/, QImage& /*image*/) {
    return false;
  }
  // A SketchUp model drawn small into a side x side image; false when it
  // gives none.
  virtual bool SketchUpPicture(const std::string& /*fileName*/, int32_t /*side*/, bool /*isometric*/,
                               QImage& /*image*/) {
    return false;
  }
  // A scene player made inside parent for the column, without its own
  // load menu; null where no player can draw.
  virtual QWidget* MakeScenePlayer(QWidget* /*parent*/) { return nullptr; }
  // The player loads the scene file (a native path); a file it cannot read
  // leaves it empty.
  virtual void LoadScene(QWidget* /*player*/, const std::string& /*nativePath*/) {}
  // The player lets its scene go.
  virtual void ClearScene(QWidget* /*player*/) {}
  // A wheel turn over the player zooms it.
  virtual void SceneWheel(QWidget* /*player*/, const QWheelEvent* /*event*/) {}
  // The files made for the previous preview go with it.
  virtual void ClearPreviewFiles() {}
};
FilePreviewHooks& FilePreviews();
FilePreviewHooks* SetFilePreviewHooks(FilePreviewHooks* hooks);

// ---- shading ---------------------------------------------------------------------------------------

class ShadingHooks {
 public:
  virtual ~ShadingHooks() = default;

  // A complete picture of the active window was drawn anew: the markers of
  // the lights go over it.
  virtual void PictureRedrawn() {}
};
ShadingHooks& Shading();
ShadingHooks* SetShadingHooks(ShadingHooks* hooks);

// Every do-nothing interface back in force (the global reset calls it).
void ResetUpcalls();

}  // namespace krvn
