#include "shell/context_symbol_actions.h"

#include <QtGui/QAction>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "attributes/assign/attribute_assign.h"
#include "attributes/links/entity_links.h"
#include "commands/dialog_commands.h"
#include "commands/symbol_browser_model.h"
#include "commands/symbol_reload_state.h"
#include "core/folders.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "database/drawing_texts.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "layers_symbols/symbol_explode.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "database/views.h"
#include "database/upcalls.h"
#include "dialogs/layer_manager_dialog.h"
#include "dialogs/orphan_manager.h"
#include "dialogs/symlayer_manager_dialog.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "layers_symbols/symbol_files.h"
#include "layers_symbols/symbol_layers.h"
#include "database/symbol_table.h"
#include "layers_symbols/symbol_view_states.h"
#include "o2c/export/scene_previews.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "files/drawing_names.h"
#include "files/xref_instances.h"
#include "platform/qt_text.h"
#include "views3d/view_symbols.h"
#include "shell/context_menus.h"
#include "shell/context_xref_actions.h"
#include "shell/drawform.h"
#include "shell/drawing_windows.h"
#include "files/exchange_services.h"
#include "commands/key_input.h"
#include "shell/reference_menu_commands.h"
#include "shell/shell_open.h"
#include "shell/symbol_browser_frame.h"

namespace krvn {

namespace {

constexpr size_t kErrorLineWidth = 81;

SymbolSaveRequest& SaveRequest() {
  static SymbolSaveRequest request;
  return request;
}

// ---- the right-click instance -------------------------------------------------------------

// The right-click instance read again at its address; false when it is gone
// or is no symbol instance.
bool Instance(EntRecord& e) { return ent_get(e, RightClickAddress(), false) && e.kind == kEntSymbol; }

std::string NameOf(const EntRecord& e) { return TrimBlanks(e.sym.symname.str()); }

bool DefinitionOf(const EntRecord& e, SymRec& def) {
  TKVAddrSpace* space = AddrSpaceFromId(e.space);
  return space && sym_getin(space, def, e.sym.symaddr, false);
}

std::string FilePart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderPart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void Draw(const EntRecord& e, int32_t mode) {
  if (lyr_ontestcur(e.layer)) ent_draw_dl(e, mode, true);
}

// ---- undo steps --------------------------------------------------------------------------

std::string StepName(const QAction* item) {
  std::string caption = platform::QStringToCp1252(item->text());
  std::erase(caption, '&');
  return caption;
}

// One undo step named after the item for its lifetime: everything the
// action writes undoes at once. Erasing and drawing are recorded too, so the
// step must outlive the action's last redraw: a record made after its stop
// would open a step of its own, and Undo would take back only that.
class ActionStep {
 public:
  explicit ActionStep(const QAction* item) {
    if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->SetStepName(StepName(item));
  }
  ~ActionStep() {
    step_.reset();
    if (TKVUndoBuf* undo = GetCurrentUndoBuf()) undo->AddStop();
  }
  ActionStep(const ActionStep&) = delete;
  ActionStep& operator=(const ActionStep&) = delete;

 private:
  std::optional<NestedStep> step_{std::in_place};
};

// ---- the items of the menu last built ----------------------------------------------------

// The item of that name in the same menu as item.
QAction* Sibling(const QAction* item, const char* name) {
  for (QObject* owner : item->associatedObjects())
    if (auto* menu = qobject_cast<QMenu*>(owner))
      for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String(name)) return a;
  return nullptr;
}

void Tick(const QAction* item, const char* name, bool on) {
  if (QAction* a = Sibling(item, name)) a->setChecked(on);
}

// ---- symbol clips ------------------------------------------------------------------------

// Every instance on the layers that are on is drawn again with its clip
// switched as the setting now says; the setting ends flipped.
void ToggleSymbolClips() {
  const bool v = SavevarSymbolClipIgnored();
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, kWalkLayersOn);
  mode_enttype(m, kEntSymbol);
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); ent_get(e, a, false);) {
    ent_next(a, e, m);
    if (e.kind != kEntSymbol) continue;
    SetSavevarSymbolClipIgnored(v);
    ent_draw_dl(e, 0, true);
    SetSavevarSymbolClipIgnored(!v);
    ent_draw_dl(e, 1, true);
  }
  SetSavevarSymbolClipIgnored(!v);
  MyBitBlast();
}

void ClipsToggleClick(QAction* item) {
  ToggleSymbolClips();
  item->setChecked(!SavevarSymbolClipIgnored());
}

void InstanceClipsToggleClick(QAction* item) {
  EndContextEntity();
  ToggleSymbolClips();
  item->setChecked(!SavevarSymbolClipIgnored());
  if (QAction* clip = Sibling(item, "mCrcSymbolSClip")) clip->setEnabled(!SavevarSymbolClipIgnored());
}

// ---- saving symbols ------------------------------------------------------------------------

bool SameNameLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
  });
}

void SaveInstancedSymbolsClick(QAction*) {
  std::string folder;
  if (!PickFolder(kMsgSaveSymbolsTitle, kMsgSaveSymbolsPrompt, GetPathFolder(PATH_SYMBOL, true), folder)) return;
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  std::set<std::string, decltype(&SameNameLess)> names(&SameNameLess);
  ForEachEntityOfKind(kEntSymbol, [&](EntRecord& e) {
    const std::string name = NameOf(e);
    if (!name.empty()) names.insert(name);
  });
  const std::string ext = msg_get(kMsgSymFileWriteExt);
  for (const std::string& name : names) {
    SymRec def;
    if (!FindSymbolByName(ActiveAddrSpace(), name, def)) continue;
    if (SaveSymbolFile(def, folder + FilePart(name) + ext, false) != kSymFileOk)
      wrterri(kMsgSymbolSaveFailed, true);
  }
  std::string report =
      std::to_string(names.size()) + msg_get(kMsgSavedSymbolsIn) + folder + msg_get(kMsgSavedSymbolsTail);
  wrterr(report.substr(0, kErrorLineWidth), true);
}

std::string AskSymbolFile(const std::string& start) {
  if (SaveRequest()) return SaveRequest()(start);
  ProgressStateHeld dialog(3);
  const QString chosen = QFileDialog::getSaveFileName(
      nullptr, platform::Cp1252ToQString(msg_get(kMsgSymbolSaveTitle)),
      platform::Cp1252ToQString(platform::ToNativePath(start)), platform::Cp1252ToQString(msg_get(kMsgSymbolSaveFilter)));
  return chosen.isEmpty() ? std::string() : platform::FromNativePath(platform::QStringToCp1252(chosen));
}

void SaveAsClick(QAction*) {
  EntRecord e;
  SymRec def;
  const bool found = Instance(e) && FindSymbolByName(ActiveAddrSpace(), NameOf(e), def);
  EndContextEntity();
  if (!found) return;
  std::string folder = FolderPart(NameOf(e));
  if (folder.empty() || !platform::FolderExists(folder)) folder = GetPathFolder(PATH_SYMBOL, true);
  const std::string chosen = AskSymbolFile(folder + FilePart(NameOf(e)) + msg_get(kMsgSymFileWriteExt));
  if (chosen.empty()) return;
  if (SaveSymbolFile(def, chosen, false) != kSymFileOk) {
    wrterri(kMsgSymbolSaveFailed, true);
    return;
  }
  TFrameSymBrowse* browser = SymBrowser();
  if (browser && browser->BrowserVisible() && browser->Model().Source() == BrowseSource::Folder)
    browser->RefreshListing();
}

// The folder of the symbol's file in the desktop's file manager: only the
// folder is handed over, never a command line built from the name.
void OpenFolderClick(QAction*) {
  EntRecord e;
  const bool found = Instance(e);
  EndContextEntity();
  if (!found) return;
  std::string file = NameOf(e) + msg_get(kMsgSymFileWriteExt);
  if (!platform::FileExists(file) && !FindSymbolFile(file, true)) return;
  ShellOpenFile(FolderPart(file), false, true, true);
}

// ---- the browser -----------------------------------------------------------------------------

void OpenBrowserClick(QAction*) {
  EntRecord e;
  const bool found = Instance(e);
  EndContextEntity();
  MyBitBlast();
  TFrameSymBrowse* browser = SymBrowser();
  if (!found || !browser) return;
  if (!browser->BrowserVisible()) browser->ShowBrowser(true);
  const std::string name = NameOf(e);
  std::string file = name + msg_get(kMsgSymFileWriteExt);
  if (!platform::FileExists(file)) file = name + msg_get(kMsgDrawingFileExt);
  if (platform::FileExists(file)) {
    if (browser->Model().Source() != BrowseSource::Folder) {
      browser->Model().SetBrowseType(static_cast<int32_t>(BrowseSource::Folder));
      browser->LoadSettings(true);
    }
    browser->OpenPath(FolderPart(file));
  } else {
    browser->Model().SetBrowseType(static_cast<int32_t>(BrowseSource::Drawing));
    browser->RefreshListing();
  }
}

// The instance's symbol as a scene in the object viewer.
void SymbolSceneClick(QAction*) {
  EntRecord e;
  SymRec def;
  if (Instance(e) && FindSymbolByName(ActiveAddrSpace(), NameOf(e), def)) ShowSymbolScene(def, NameOf(e));
  EndContextEntity();
  MyBitBlast();
}

// The browser's commands on the instance's symbol: they take it as the
// browser's current symbol while the browser's paging stays as it was.
void BrowserCommand(int32_t command, bool onEntity, bool releaseFirst) {
  SymbolBrowserModel* model = SymbolBrowserModel::Current();
  EntRecord e;
  if (!model || !Instance(e)) {
    EndContextEntity();
    return;
  }
  if (releaseFirst) EndContextEntity();
  else model->SetCurSymbolName(NameOf(e));
  keyqueue_clear();
  const int32_t scroll = model->ScrollPos();
  const bool was = model->SetPreviewContext(!releaseFirst);
  if (onEntity) menu_cmd_run_addr(command, e.addr);
  else menu_cmd_run(command);
  model->SetPreviewContext(was);
  model->SetScrollPos(scroll);
  if (!releaseFirst) EndContextEntity();
  MyBitBlast();
}

// ---- the instance's own data -----------------------------------------------------------------

void AutoReloadClick(QAction* item) {
  // However many instances the symbol has, the toggle is one step.
  ActionStep step(item);
  EntRecord inst;
  const bool found = Instance(inst);
  EndContextEntity();
  if (!found) return;
  const std::string name = NameOf(inst);
  AtrRecord a;
  const bool remove = atr_findin(AddrSpaceFromId(inst.space), inst.atrfirst, kAutoReloadAttr, a);
  ForEachEntityOfKind(kEntSymbol, [&](EntRecord& e) {
    if (!SymbolNameMatch(name, NameOf(e))) return;
    if (remove) {
      bool changed = false;
      for (int guard = 0; guard < 1000 && atr_findin(AddrSpaceFromId(e.space), e.atrfirst, kAutoReloadAttr, a);
           ++guard) {
        atr_delent(a, e);
        changed = true;
      }
      if (changed) ent_store(e);
    } else {
      atr_init(a, 2);
      SetAtrName(a, kAutoReloadAttr);
      if (atr_link2ent(a, e)) ent_store(e);
    }
  });
  if (Instance(inst)) Draw(inst, 1);
  MyBitBlast();
}

void ReloadClick(QAction* item) {
  ActionStep step(item);
  EntRecord e;
  std::string file;
  const bool found = Instance(e);
  EndContextEntity();
  if (found) file = NameOf(e);
  if (!found || !SymbolBrowserModel::Current() || !FindSymbolFile(file, true)) return;
  Draw(e, 0);
  ReloadSymbolAndNested(NameOf(e));
  if (Instance(e)) Draw(e, 1);
  MyBitBlast();
}

void ResetZClick(QAction* item) {
  const int32_t tag = MenuTag(item);
  ActionStep step(item);
  EndContextEntity();
  EntRecord e;
  if (!Instance(e)) return;
  const double z = tag == 1 ? SavevarZBase() : tag == 2 ? SavevarZHeight() : 0.0;
  Draw(e, 0);
  mat4 m = e.matrix;
  m.m[3][2] = z;
  e.matrix = m;
  ent_update(e);
  Draw(e, 1);
  MyBitBlast();
}

void ViewLinkClick(QAction* item) {
  SelectViewRect(2);
  {
    ActionStep step(item);
    EndContextEntity();
    EntRecord e;
    if (Instance(e)) {
      SetSymInstViewLinked(e, !SymInstViewLinked(e));
      ent_update(e);
      Draw(e, 1);
      MyBitBlast();
    }
  }
  SelectViewRect(1);
}

void ResetLayersClick(QAction* item) {
  const bool all = MenuTag(item) == 1;
  ActionStep step(item);
  EndContextEntity();
  EntRecord e;
  SymRec def;
  if (!Instance(e) || !DefinitionOf(e, def)) return;
  const std::string name = NameOf(e);
  if (all) {
    RedrawSymbolInstances(name, 0);
    SymLayerResetDef(def);
    RedrawSymbolInstances(name, 1);
  } else {
    Draw(e, 0);
    SymLayerAttrClear(e);
    SymLayerAttrBuild(def, e, false);
    if (Instance(e)) Draw(e, 1);
  }
  MyBitBlast();
}

void ManageLayersClick(QAction*) {
  EndContextEntity();
  MyBitBlast();
  ProgressStateHeld modal(1);
  ShowSymbolLayerManager(RightClickAddress());
}

void CountClick(QAction* item) {
  EntRecord e;
  SymRec def;
  if (Instance(e) && DefinitionOf(e, def)) {
    std::string text;
    SymUseCountText(text, 255, def, ReportPanel{Shell().ErrorPanelChars()}, MenuTag(item), SymName(def));
    wrterr(text, true);
  }
  EndContextEntity();
}

// The attribute values of the instance asked for again (edit) or rebuilt
// from the definition's attribute definitions (redefine).
void AttributesClick(QAction* item, bool rebuild) {
  ActionStep step(item);
  EntRecord e;
  SymRec def;
  const bool found = Instance(e) && DefinitionOf(e, def);
  EndContextEntity();
  if (found) {
    Draw(e, 0);
    if (rebuild) {
      ResetSymbolAttributes(e, def);
    } else {
      uint8_t question = 0;
      AssignSymbolAttributes(e, def, true, nullptr, question);
    }
    if (Instance(e)) Draw(e, 1);
  }
  MyBitBlast();
}

void EditAttributesClick(QAction* item) { AttributesClick(item, false); }
void RedefineAttributesClick(QAction* item) { AttributesClick(item, true); }

// ---- explode -------------------------------------------------------------------------------------

// Only the current layer receives the copies of tag 0: a locked one
// refuses them before anything is released.
void ExplodeClick(QAction* item) {
  const int32_t tag = MenuTag(item);
  if (tag == kExplodeToCurrentLayer && !lyr_writablecur()) {
    wrterri(kMsgExplodeLayerLocked, true);
    EndContextEntity();
    MyBitBlast();
    return;
  }
  {
    ActionStep step(item);
    EndContextEntity();
    EntRecord e;
    if (!Instance(e)) return;
    mat4 identity;
    setident(identity);
    if (sym_explode(e, identity, tag, SavevarExplode2DOnly(), SavevarExplode3DOnly(), ExplodeLayersOnOnly())) {
      EntRecord gone;
      if (ent_get(gone, e.addr, false)) ent_del(gone);
    } else {
      // The instance stays when its symbol could not be copied whole.
      Draw(e, 1);
    }
    MyBitBlast();
  }
  // The copies may have made layers: a kept-open layer manager lists them.
  if (LayerMgrPersistent) RefreshLayerMgr(false);
}

void ExplodeOptionClick(QAction* item) {
  switch (MenuTag(item)) {
    case 0:
      SetSavevarExplode2DOnly(!SavevarExplode2DOnly());
      item->setChecked(SavevarExplode2DOnly());
      if (SavevarExplode2DOnly()) {
        SetSavevarExplode3DOnly(false);
        Tick(item, "mExplode3D", false);
      }
      break;
    case 1:
      SetSavevarExplode3DOnly(!SavevarExplode3DOnly());
      item->setChecked(SavevarExplode3DOnly());
      if (SavevarExplode3DOnly()) {
        SetSavevarExplode2DOnly(false);
        Tick(item, "mExplode2D", false);
      }
      break;
    case 2:
      SetSavevarExplodeHiddenLayersToo(!SavevarExplodeHiddenLayersToo());
      item->setChecked(ExplodeLayersOnOnly());
      break;
    default: break;
  }
  EndContextEntity();
  MyBitBlast();
}

// ---- symbols as drawings and references --------------------------------------------------

void EditSymbolClick(QAction*) {
  EntRecord e;
  SymRec def;
  const bool found = Instance(e) && DefinitionOf(e, def);
  EndContextEntity();
  MyBitBlast();
  if (found) Exchange().SymbolEditOpen(def);
}

// A locked current layer refuses the conversions that place the reference
// there, before anything is released.
bool CurrentLayerRefuses() {
  if (lyr_writablecur()) return false;
  wrterri(kMsgExplodeLayerLocked, true);
  EndContextEntity();
  MyBitBlast();
  return true;
}

void RefreshBrowserListing() {
  TFrameSymBrowse* browser = SymBrowser();
  if (browser && browser->BrowserVisible()) browser->RefreshListing();
}

void ToSelfXrefClick(QAction* item) {
  if (CurrentLayerRefuses()) return;
  {
    ActionStep step(item);
    EntRecord e;
    const bool found = Instance(e);
    EndContextEntity();
    if (found) Exchange().SymbolToSelfXref(e);
    MyBitBlast();
  }
}

// The drawing file proposed for the symbol: beside the active drawing,
// named after the symbol (a reference of the drawing itself loses the
// 13 characters of its marker), numbered when that file exists.
std::string ProposedDrawingFile(const std::string& symbolName) {
  constexpr size_t kSelfMarkerTail = 13;
  std::string title = TrimBlanks(FilePart(symbolName));
  if (xref_refself(TrimBlanks(symbolName)) && title.size() > kSelfMarkerTail)
    title.resize(title.size() - kSelfMarkerTail);
  const std::string ext = DwgExtension(true, false);
  const std::string proposal = DwgFolder() + title + ext;
  if (!platform::FileExists(proposal)) return proposal;
  return NumberedFreeName(ChangeFileExt(proposal, "") + msg_get(kMsgNumberedPrefix),
                          msg_get(kMsgNumberedSuffix) + "." + msg_get(kMsgDrawingExtNoDot));
}

// The symbol written as a drawing of its own, referenced where the
// instance was.
void ToXrefFileClick(QAction* item) {
  if (CurrentLayerRefuses()) return;
  EntRecord e;
  if (!Instance(e)) {
    EndContextEntity();
    return;
  }
  const ProgressStateHeld dialog(3);
  DrawingFileDialog d;
  d.save = true;
  d.title = msg_get(kMsgXrefFileTitle);
  d.filter = msg_get(kMsgXrefFileFilter);
  d.folder = GetPathFolder(PATH_DRAWING, false);
  d.defaultExt = DwgExtension(false, false);
  const std::string proposal = ProposedDrawingFile(NameOf(e));
  d.folder = FolderPart(proposal).empty() ? d.folder : FolderPart(proposal);
  d.fileName = FilePart(proposal);
  std::string chosen;
  for (;;) {
    std::vector<std::string> names;
    int filterIndex = 1;
    if (!RunDrawingFileDialog(d, names, filterIndex) || names.empty()) {
      EndContextEntity();
      return;
    }
    chosen = names.front();
    if (!FindDrawingWindow(chosen)) break;
    platform::ShowMessageDialog(msg_get(kMsgFileQuestion) + chosen + msg_get(kMsgNameIsOpen),
                                platform::kMtInformation, platform::kMbOK);
  }
  if (platform::FileExists(chosen) && !FileWritable(chosen, true)) {
    EndContextEntity();
    return;
  }
  {
    ActionStep step(item);
    EndContextEntity();
    Exchange().SymbolToXrefFile(e, chosen);
    MyBitBlast();
  }
}

// A hidden-line symbol back to the reference it was made from; its
// symbol goes when nothing else uses it.
void UnHideClick(QAction* item) {
  EntRecord e;
  const bool found = Instance(e);
  if (!found || !lyr_writable(e.layer, AddrSpaceFromId(e.space))) {
    if (found) wrterri(kMsgUnhideLayerLocked, true);
    EndContextEntity();
    MyBitBlast();
    return;
  }
  {
    ActionStep step(item);
    EndContextEntity();
    HiddenSymbolToReference(e);
    MyBitBlast();
  }
  RefreshBrowserListing();
}

// The hidden-line symbol made again: from the reference's file (the
// instance turned back into the reference, which is converted anew), or
// from the saved view of the symbol's name, whose picture the view symbol
// follows.
void UpdateHideClick(QAction* item) {
  EntRecord e;
  if (!Instance(e)) {
    EndContextEntity();
    MyBitBlast();
    return;
  }
  int tag = MenuTag(item);
  if (tag != kHiddenFromFile && tag != kHiddenFromView)
    tag = (SymHiddenLineBits(e) & 2) ? kHiddenFromFile : kHiddenFromView;
  ConversionScope scope;
  if (tag == kHiddenFromView) scope.Busy();
  ssClear(kSelSetContext);
  SetSavevarContextEntityActive(false);
  if (!Instance(e) || !lyr_writable(e.layer, AddrSpaceFromId(e.space))) {
    if (e.kind == kEntSymbol) wrterri(kMsgUpdateHideLayerLocked, true);
    EndContextEntity();
    MyBitBlast();
    return;
  }
  scope.Blank();
  {
    ActionStep step(item);
    EndContextEntity();
    if (tag == kHiddenFromFile) {
      if (HiddenSymbolToReference(e)) {
        scope.Busy();
        ReferenceToHiddenSymbol(e);
      }
    } else {
      ViewRecord v;
      if (view_findbyname(NameOf(e), v)) ShowSavedView(v.addr, false);
    }
    MyBitBlast();
  }
  RefreshBrowserListing();
}

// ---- dialog commands on the instance ------------------------------------------------------------

void ClipEditClick(QAction*) {
  EntRecord e;
  const bool found = Instance(e);
  EndContextEntity();
  if (found) menu_cmd_run_addr(kDialogCmdSymbolClip, e.addr);
}

// The items that start a dialog command, by the command; an item whose
// command is not in the program has no handler.
const std::map<std::string, int32_t>& DialogItems() {
  static const std::map<std::string, int32_t> items = {
      {"mCrcSymbolSClip", kDialogCmdSymbolClip},
      {"mSymbolRedefine", kDialogCmdSymbolRedefine},
      {"mEditField", kDialogCmdSymbolFields},
      {"mSymbolReports", kDialogCmdSymbolReports},
      {"mSymbolReplace", kDialogCmdSymbolReplace},
  };
  return items;
}

}  // namespace

bool HiddenSymbolToReference(EntRecord& e) {
  const std::string name = NameOf(e);
  if (!Exchange().SymbolToXref(e)) return false;
  PurgeNamedSymbols({name});
  return true;
}

void SetSymbolSaveRequest(SymbolSaveRequest request) { SaveRequest() = std::move(request); }

MenuHandler SymbolContextHandler(const std::string& name) {
  static const std::map<std::string, MenuHandler> handlers = {
      {"crcSaveInstancedSymbols", SaveInstancedSymbolsClick},
      {"crcToggleSClips", ClipsToggleClick},
      {"mCrcSymbolSClipEnable", InstanceClipsToggleClick},
      {"mOpenBrowser", OpenBrowserClick},
      {"mSymbol2o2c", SymbolSceneClick},
      {"mSymbolAutoReload", AutoReloadClick},
      {"mSymbolReload", ReloadClick},
      {"mSymbolResetZ2Zero", ResetZClick},
      {"mSymbolResetZ2Base", ResetZClick},
      {"mSymbolResetZ2Hite", ResetZClick},
      {"mSymbolExplodeCurr", ExplodeClick},
      {"mSymbolExplodeSymb", ExplodeClick},
      {"mSymbolExplodeOrig", ExplodeClick},
      {"mExplode2D", ExplodeOptionClick},
      {"mExplode3D", ExplodeOptionClick},
      {"mExplodeOnOnly", ExplodeOptionClick},
      {"mEditSymbolAttributes", EditAttributesClick},
      {"mRedefineSymbolAttributes", RedefineAttributesClick},
      {"mSymbolSaveAsClick", SaveAsClick},
      {"mcrcEditSymbol", EditSymbolClick},
      {"mSymbolExplode2XRef", ToXrefFileClick},
      {"mSymbolExplode2SelfXRef", ToSelfXrefClick},
      {"mCrcXrefUnHide", UnHideClick},
      {"mCrcXRefUpdateHide", UpdateHideClick},
      {"mSymbolOpenFolderClick", OpenFolderClick},
      {"mSymbolCountCurrentClick", CountClick},
      {"mSymbolCountOnClick", CountClick},
      {"mSymbolCountAllClick", CountClick},
      {"mCrcSymGTVLink", ViewLinkClick},
      {"mResetLayersInstance", ResetLayersClick},
      {"mResetLayersAll", ResetLayersClick},
      {"mManageSymbolLayers01", ManageLayersClick},
      {"mCrcSymbolSClip", ClipEditClick},
      {"mSymbolRedefine", [](QAction*) { BrowserCommand(kDialogCmdSymbolRedefine, false, false); }},
      {"mEditField", [](QAction*) { BrowserCommand(kDialogCmdSymbolFields, false, false); }},
      {"mSymbolReports", [](QAction*) { BrowserCommand(kDialogCmdSymbolReports, false, true); }},
      {"mSymbolReplace", [](QAction*) { BrowserCommand(kDialogCmdSymbolReplace, true, false); }},
  };
  const auto command = DialogItems().find(name);
  if (command != DialogItems().end() && !DialogCommandBuilt(command->second)) return {};
  const auto it = handlers.find(name);
  return it == handlers.end() ? MenuHandler{} : it->second;
}

}  // namespace krvn
