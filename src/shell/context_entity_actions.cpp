#include "shell/context_entity_actions.h"

#include <QtGui/QAction>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "controls/att_def_create_dialog.h"
#include "attributes/links/entity_links.h"
#include "attributes/properties/object_properties_form.h"
#include "commands/dialog_commands.h"
#include "commands/input_delivery.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/entity_transform.h"
#include "database/iteration_modes.h"
#include "database/dimension_scale.h"
#include "database/object_entities.h"
#include "database/paper_scale.h"
#include "database/text_object_fields.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "display/drawing_surface.h"
#include "display/entity_extent.h"
#include "display/redraw.h"
#include "database/symbol_table.h"
#include "o2c/export/scene_export_run.h"
#include "o2c/materials/material_assign.h"
#include "o2c/player/player_available.h"
#include "platform/qt_text.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "shell/alpha_blend_command.h"
#include "database/context_entity_flags.h"
#include "shell/context_menus.h"
#include "shell/drawform.h"
#include "shell/drawing_windows.h"
#include "shell/shell_open.h"
#include "shading/lumbrix_nx/lumbrix_delegate.h"
#include "text/paragraph/para_text.h"
#include "text/paragraph/spell_check.h"
#include "views3d/plane_snap.h"
#include "views3d/poly_to_polyline.h"
#include "views3d/zoom_window.h"

namespace krvn {

namespace {

constexpr const char* kAtrKnockOutEnlargement = "KnockOut_ENL";
// The change flags of a drawing whose saved view was shown.
constexpr int32_t kChangedViewShown = 144;

// ---- the context entity ------------------------------------------------------------------------

// Each action reads the entity again: the popup's copy may be stale.
bool Reread(EntRecord& e) { return ent_get(e, RightClickAddress(), true); }

// The highlight goes and selection set 14 empties.
void Release() { EndContextEntity(); }

// The changes between construction and destruction undo as one step.
class ActionStep {
 public:
  ActionStep() : buf_(GetCurrentUndoBuf()) {
    UndoSetStopPoint(buf_);
    UndoBeginNested(buf_, token_);
  }
  ~ActionStep() {
    UndoEndNested(buf_, token_);
    UndoSetStopPoint(buf_);
  }
  ActionStep(const ActionStep&) = delete;
  ActionStep& operator=(const ActionStep&) = delete;

 private:
  TKVUndoBuf* buf_;
  int32_t token_ = 0;
};

bool IsTextObject(const EntRecord& e) {
  const int32_t kind = e.kind;
  return kind == kEntPlainText || kind == kEntRtfText;
}

// Draws the changed entity again. A text object lays itself out anew and
// the drawing is redrawn, since its old picture may be larger than the new.
void ShowChanged(const EntRecord& e) {
  if (IsTextObject(e)) {
    SetDrawingChanged(kChangedRedrawAll, false);
  } else {
    ent_redraw(e);
  }
  MyBitBlast();
}

// Stores a changed flag in place; a text object's generated entities are
// made again from the changed record.
bool StoreFlags(EntRecord& e) {
  if (IsTextObject(e)) {
    if (TKVRTFText* obj = ParaTextOf(e)) obj->ClearEntities(false, true);
    return ent_update(e);
  }
  return ent_store(e);
}

// ---- display flags -------------------------------------------------------------------------------

void ToggleFlag(const std::function<void(EntRecord&, QAction*)>& change, QAction* item) {
  Release();
  EntRecord e;
  if (!Reread(e)) return;
  ActionStep step;
  change(e, item);
  if (StoreFlags(e)) ShowChanged(e);
}

MenuHandler FlagHandler(std::function<void(EntRecord&, QAction*)> change) {
  return [change = std::move(change)](QAction* item) { ToggleFlag(change, item); };
}

// ---- scale dependence ----------------------------------------------------------------------------

// The head size of an arrow polyline lives in the arrow attribute's
// display area.
constexpr size_t kArrowSizeOffset = offsetof(AtrRecord, dispPnt) + kArrowSizeInRecord;

bool ConvertArrowSize(const EntRecord& e, bool toPaper) {
  AtrRecord a;
  if (!ent_getarrow(e, a)) return false;
  auto* bytes = reinterpret_cast<uint8_t*>(&a);
  double size;
  std::memcpy(&size, bytes + kArrowSizeOffset, sizeof size);
  size = cvpaperdis(false, toPaper, size);
  std::memcpy(bytes + kArrowSizeOffset, &size, sizeof size);
  return atr_update(a);
}

// The sizes of the entity converted between drawing and paper size, as the
// flag changes to on.
bool ConvertScaleDependence(EntRecord& e, bool on) {
  const int32_t kind = e.kind;
  switch (kind) {
    case kEntDimension:
      // The dimension converts with its flag clear and takes it afterwards.
      SetEntScaleDependent(e, false);
      ent_scaledep(e, on, true);
      break;
    case kEntSymbol: {
      mat4 m = e.matrix;
      matpaperscale(m, false, on);
      e.matrix = m;
      break;
    }
    case kEntPlainText:
    case kEntRtfText: {
      TKVEntityObj* obj = ObjectFromId(e.obj.obj);
      const bool margin = Read_Ini_Bool("Smart Text", "Smart Text Margin Obeys TextScale", true);
      if (!obj || !ParaObjectConvertSizes(*obj, margin, [on](double v) { return cvpaperdis(false, on, v); }))
        return false;
      break;
    }
    case kEntPolyline:
      if (!ent_hasarrow(e) || !ConvertArrowSize(e, on)) return false;
      break;
    case kEntText:
    case kEntAtrText: {
      const double size = e.text.size;
      e.text.size = cvpaperdis(false, on, size);
      break;
    }
    default:
      return false;
  }
  SetEntScaleDependent(e, on);
  return true;
}

void ToggleScaleDependence(QAction*) {
  Release();
  EntRecord e;
  if (!Reread(e)) return;
  ActionStep step;
  if (!ConvertScaleDependence(e, !EntScaleDependent(e))) return;
  if (IsTextObject(e))
    if (TKVRTFText* obj = ParaTextOf(e)) obj->ClearEntities(false, true);
  if (ent_update(e)) ShowChanged(e);
}

// ---- knock-outs ----------------------------------------------------------------------------------

// Creates the enlargement attribute with the drawing's defaults when the
// entity has none; e is read again after. False when it cannot be made.
bool EnsureEnlargement(EntRecord& e) {
  AtrRecord a;
  if (atr_findin(AddrSpaceFromId(e.space), e.atrfirst, kAtrKnockOutEnlargement, a)) return true;
  const bool dimension = e.kind == kEntDimension;
  atr_init(a, kAtrPoint);
  SetAtrName(a, kAtrKnockOutEnlargement);
  a.value.pntVal = dimension ? point{SavevarDimKnockOutEnlX(), SavevarDimKnockOutEnlY(), 0}
                             : point{SavevarTextKnockOutEnlX(), SavevarTextKnockOutEnlY(), 0};
  if (!atr_link2ent(a, e) || !ent_store(e)) return false;
  return Reread(e);
}

// The other members of the entity's group that can take a knock-out get
// the same mode.
void KnockOutGroup(const EntRecord& e, uint8_t mode) {
  ModeRecord m;
  mode_init(m);
  if (!mode_group(m, e)) return;
  lgl_addr a;
  EntRecord member;
  std::vector<lgl_addr> members;
  for (ent_first(a, m); !isnil(a) && ent_get(member, a, false);) {
    ent_next(a, member, m);
    if (!eq_lgl_addr(member.addr, e.addr) && ent_fillablekind(member)) members.push_back(member.addr);
  }
  for (const lgl_addr& at : members) {
    if (!ent_get(member, at, true) || EntKnockOutMode(member) == mode) continue;
    SetEntKnockOutMode(member, mode);
    if (StoreFlags(member)) ent_redraw(member);
  }
}

void KnockOut(QAction*) {
  Release();
  EntRecord e;
  if (!Reread(e)) return;
  ActionStep step;
  uint8_t mode = EntKnockOutMode(e);
  if (mode != 0) {
    mode = 0;
  } else {
    mode = ent_closedkind(e) ? 2 : 1;
    if (!EnsureEnlargement(e)) return;
  }
  SetEntKnockOutMode(e, mode);
  if (!StoreFlags(e)) return;
  if (mode != 0) KnockOutGroup(e, mode);
  if (mode == 0)
    SetDrawingChanged(kChangedRedrawAll, false);
  else
    ShowChanged(e);
  MyBitBlast();
}

void KnockOutBorder(QAction*) {
  Release();
  EntRecord e;
  if (!Reread(e)) return;
  ActionStep step;
  SetEntKnockOutMode(e, EntKnockOutMode(e) == 1 ? 2 : 1);
  if (!StoreFlags(e)) return;
  // The border may go: what it covered is drawn again.
  SetDrawingChanged(kChangedRedrawAll, false);
  MyBitBlast();
}

void KnockOutEnlargement(QAction* item) {
  Release();
  EntRecord e;
  if (!Reread(e)) return;
  {
    ActionStep step;
    if (!EnsureEnlargement(e)) return;
  }
  const bool y = MenuTag(item) == 1;
  const int32_t command = e.kind == kEntDimension ? (y ? kCmdDimKnockOutEnlY : kCmdDimKnockOutEnlX)
                                                  : (y ? kCmdTextKnockOutEnlY : kCmdTextKnockOutEnlX);
  menu_cmd_run_addr(command, e.addr);
}

// ---- links ----------------------------------------------------------------------------------------

bool DrawingTarget(const std::string& target) {
  const size_t slash = target.find_last_of("\\/");
  const size_t dot = target.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  return IsAecFileExt(target.substr(dot), true);
}

// The scheme of an address ("http" of "http://..."); empty for a plain
// path, a drive letter included.
std::string SchemeOf(const std::string& target) {
  const size_t colon = target.find(':');
  if (colon == std::string::npos || colon < 2) return std::string();
  for (size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(target[i]);
    if (!(std::isalnum(c) || c == '+' || c == '-' || c == '.') || (i == 0 && !std::isalpha(c)))
      return std::string();
  }
  std::string s = target.substr(0, colon);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool ClimbsOut(const std::string& target) {
  size_t start = 0;
  while (start <= target.size()) {
    size_t end = target.find_first_of("\\/", start);
    if (end == std::string::npos) end = target.size();
    if (TrimBlanks(target.substr(start, end - start)) == "..") return true;
    start = end + 1;
  }
  return false;
}

void ShowViewNamed(const std::string& name) {
  ViewRecord v;
  if (TrimBlanks(name).empty() || !view_findbyname(TrimBlanks(name), v)) return;
  view_display(v, true, true);
  SetDrawingChanged(kChangedViewShown, false);
}

void OpenLink(QAction* item, bool fileLink) {
  const LinkOpenPlan plan = PlanLinkOpen(platform::QStringToCp1252(item->text()), fileLink);
  Release();
  if (plan.kind == LinkOpenPlan::Nothing) return;
  if (plan.needsConfirmation) {
    // The question names the link as stored and, for a path, the file it
    // reaches.
    std::string question = msg_get(kMsgUnsafeLinkQuestion) + "\n\n" + plan.target;
    if (SchemeOf(plan.target).empty()) {
      const std::string full = platform::QStringToCp1252(
          QFileInfo(QString::fromStdString(platform::ToNativePath(plan.target))).absoluteFilePath());
      if (full != plan.target) question += "\n" + full;
    }
    if (platform::ShowMessageDialog(question, platform::kMtConfirmation, platform::kMbYesNo) != platform::kMrYes) {
      wrterr(msg_get(kMsgUnsafeLinkNotOpened) + plan.target, true);
      return;
    }
  }
  if (plan.kind == LinkOpenPlan::Drawing) {
    // The drawing opens in a window of its own and shows the view named
    // after the "*".
    if (OpenIfExists(plan.target, true) && !plan.view.empty()) ShowViewNamed(plan.view);
    return;
  }
  ShellOpenFile(plan.target, true, false, false);
}

void EditLink(QAction* item) {
  ActionStep step;
  TInputForm form(QApplication::activeWindow());
  switch (MenuTag(item)) {
    case 1: EditViewLink(form); break;
    case 2: EditUrlLink(form); break;
    default: EditFileLink(form); break;
  }
}

void DeleteLink(QAction* item) {
  const int32_t tag = MenuTag(item);
  const std::string name = tag == 1 ? kLinkView : tag == 2 ? kLinkUrl : kLinkFile;
  EntRecord e;
  if (Reread(e)) {
    ActionStep step;
    TKVAddrSpace* space = AddrSpaceFromId(e.space);
    // Every attribute of that name goes, the entity stored after each.
    for (int guard = 0; guard < 10000; ++guard) {
      AtrRecord a;
      bool found = false;
      lgl_addr at = e.atrfirst;
      for (int n = 0; n < 10000 && !isnil(at) && ReadAttribRecord(a, space, at); ++n, at = a.next) {
        if (AnsiUpperCase(TrimBlanks(AtrName(a))) == name) {
          found = true;
          break;
        }
      }
      if (!found) break;
      atr_unlinkent(a, e);
      if (!ent_store(e)) break;
    }
  }
  Release();
}

// ---- object properties -----------------------------------------------------------------------------

void ObjectProperties(QAction* item) {
  const bool definition = MenuTag(item) == 1;
  QWidget* owner = QApplication::activeWindow();
  for (;;) {
    EntRecord e;
    if (!Reread(e)) break;
    TObjectPropertiesForm form(owner);
    SymRec symbol;
    int result;
    if (definition && e.kind == kEntSymbol && sym_getin(AddrSpaceFromId(e.space), symbol, e.sym.symaddr, false))
      result = form.ExecuteSymbol(symbol);
    else
      result = form.Execute(e);
    if (result != kPropsResultReopen) break;
  }
  Release();
  ssClear(kSelSetContext);
}

// ---- zoom ------------------------------------------------------------------------------------------

void ZoomTo(QAction*) {
  Release();
  EntRecord e;
  point lo, hi;
  if (!Reread(e) || !ent_extent(e, lo, hi, true)) return;
  ZoomWindow(lo, hi, false, true);
  DrawAreaEvent(kCodeRefresh, kEvCommand);
}

// The view turned onto the entity: its plane, its own axes or its place in plan.
void GetPlane(QAction*) {
  Release();
  EntRecord e;
  if (!Reread(e)) return;
  ViewOntoEntity(e);
  MyBitBlast();
  DrawAreaEvent(kCodeRefresh, kEvCommand);
}

// ---- texts ----------------------------------------------------------------------------------------

void RunOnEntity(int32_t command, bool release) {
  if (release) Release();
  menu_cmd_run_addr(command, RightClickAddress());
}

MenuHandler DialogCommandHandler(int32_t command, bool release) {
  if (!DialogCommandBuilt(command)) return {};
  return [command, release](QAction*) { RunOnEntity(command, release); };
}

void EditTextObject(QAction*) {
  Release();
  EntRecord e;
  if (!Reread(e)) return;
  TKVRTFText* obj = ParaTextOf(e);
  if (!obj) return;
  ActionStep step;
  if (obj->Edit(true, false, 0)) {
    obj->ClearEntities(false, true);
    if (ent_update(e)) ShowChanged(e);
  }
}

// Each entity the text object makes goes onto the current layer with the
// current properties, placed by the object's matrix, keeping the object's
// scale dependence and knock-out.
void ExplodeTextObject(QAction*) {
  Release();
  EntRecord e;
  if (!Reread(e)) return;
  TKVEntityObj* obj = ObjectFromId(e.obj.obj);
  if (!obj) return;
  ActionStep step;
  ent_draw_dl(e, 0, false);
  const bool paper = EntScaleDependent(e);
  const uint8_t knockOut = EntKnockOutMode(e);
  int32_t made = 0;
  ObjDrawContext ctx;
  mat4 identity;
  setident(identity);
  objent_explode(obj, e, ctx, 1,
                 [&](const EntRecord& produced, ObjDrawContext& c) {
                   EntRecord out = produced;
                   out.addr = NilAddr();
                   out.atrfirst = out.atrlast = NilAddr();
                   if (!ent_add(out)) return;
                   ++made;
                   if (!mat_isident(c.matrix)) ent_tran(out, c.matrix, false, true);
                   const int32_t kind = out.kind;
                   if (paper && (kind == kEntText || kind == kEntAtrText) && !EntScaleDependent(out)) {
                     const double size = out.text.size;
                     out.text.size = cvpaperdis(false, true, size);
                     SetEntScaleDependent(out, true);
                     ent_update(out);
                   }
                   if (knockOut != 0 && ent_fillablekind(out)) {
                     SetEntKnockOutMode(out, knockOut);
                     ent_store(out);
                   }
                   ent_draw_dl(out, 1, false);
                 },
                 identity);
  if (made == 0) {
    ent_draw_dl(e, 1, false);
    MyBitBlast();
    return;
  }
  EntRecord current;
  if (ent_get(current, e.addr, false)) ent_del(current);
  lyr_endgroup(SavevarCurrentLayer());
  SetDrawingChanged(kChangedRedrawAll, false);
  MyBitBlast();
}

void SpellCheck(QAction*) {
  Release();
  EntRecord e;
  if (!Reread(e)) return;
  if (TKRVNSpeller::Get().Available()) {
    ActionStep step;
    SpellCheckContext(e);
    if (!Reread(e)) return;
  }
  ent_redraw(e);
  MyBitBlast();
}

void EditAttributeDef(QAction*) {
  Release();
  EntRecord e;
  if (!Reread(e) || e.kind != kEntAtrText) return;
  ActionStep step;
  if (EditAttributeDefinition(e) && Reread(e)) {
    SetDrawingChanged(kChangedRedrawAll, false);
  }
  MyBitBlast();
}

// ---- doors and windows ----------------------------------------------------------------------------

void CountStyle(QAction* item) {
  EntRecord e;
  std::string style;
  if (Reread(e) && Arch().StyleName(e, style)) {
    const int32_t tag = MenuTag(item);
    ModeRecord m;
    mode_init(m);
    if (tag == 1) mode_lyr(m, kWalkLayersOn);
    if (tag == 2) mode_lyr(m, kWalkAllLayers);
    mode_enttype(m, e.kind);
    int32_t count = 0;
    lgl_addr a;
    EntRecord other;
    for (ent_first(a, m); !isnil(a) && ent_get(other, a, true);) {
      ent_next(a, other, m);
      std::string s;
      if (other.kind == e.kind && Arch().StyleName(other, s) && AnsiUpperCase(s) == AnsiUpperCase(style)) ++count;
    }
    wrtcountmsg(count);
  }
  Release();
}

}  // namespace

// ---- link plans --------------------------------------------------------------------------------------

bool SafeFileLinkTarget(const std::string& target) {
  if (ClimbsOut(target)) return false;
  const std::string scheme = SchemeOf(target);
  return scheme.empty() || scheme == "file" || scheme == "http" || scheme == "https";
}

LinkOpenPlan PlanLinkOpen(const std::string& caption, bool fileLink) {
  LinkOpenPlan plan;
  const auto [target, view] = SplitLinkValue(TrimBlanks(caption));
  const std::string trimmed = TrimBlanks(target);
  if (trimmed.empty() || trimmed == TrimBlanks(msg_get(kMsgLinkPlaceholder))) return plan;
  plan.target = trimmed;
  plan.needsConfirmation = fileLink && !SafeFileLinkTarget(trimmed);
  if (DrawingTarget(trimmed)) {
    plan.kind = LinkOpenPlan::Drawing;
    if (!view.empty()) {
      plan.view = view;
      if (plan.view.size() < 8) plan.view.append(8 - plan.view.size(), ' ');
    }
  } else {
    plan.kind = LinkOpenPlan::Shell;
  }
  return plan;
}

// ---- polygons to polylines -----------------------------------------------------------------------

// The polygon or slab gives way to a closed polyline in its plane; it stays
// when the polyline cannot be stored.
void ConvertToPolyline(QAction*) {
  Release();
  EntRecord e;
  if (!Reread(e)) return;
  const int32_t kind = e.kind;
  if (kind != kEntPolygon && kind != kEntSlab) return;
  ActionStep step;
  ent_draw_dl(e, 0, false);
  if (PolyToPolyline(e))
    ent_del(e);
  else
    ent_draw_dl(e, 1, false);
  MyBitBlast();
}

// ---- the object viewer ------------------------------------------------------------------------------

// The entity alone in the viewer; the highlight stays on it while the
// viewer is up.
void ShowInObjectViewer(QAction*) {
  EntRecord e;
  if (Reread(e)) {
    const std::vector<EntRecord> one{e};
    ObjectViewerCommand((QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0, &one);
  }
  Release();
}

// The material of the entity, of its colour or of its layer, by the
// item's tag (the assignment's mode).
void AssignMaterialOfEntity(QAction* item) {
  const lgl_addr at = RightClickAddress();
  const int32_t mode = MenuTag(item);
  Release();
  MaterialAssignCommand(mode, at);
}

// ---- the handlers by name ------------------------------------------------------------------------------

MenuHandler EntityContextHandler(const std::string& name) {
  static const std::map<std::string, MenuHandler> kHandlers = {
      {"mcrcObjectProperties", ObjectProperties},
      {"mcrcEditSymbolEntities", ObjectProperties},
      {"mCrcZoomTo", ZoomTo},
      {"mCrcGetPlane", GetPlane},
      {"mcrcAddGTVName", EditLink},
      {"mcrcEditGTVName", EditLink},
      {"mcrcAddURLName", EditLink},
      {"mcrcEditURLName", EditLink},
      {"mcrcAddFILEName", EditLink},
      {"mcrcEditFILEName", EditLink},
      {"mcrcDelGTVName", DeleteLink},
      {"mcrcDelURLName", DeleteLink},
      {"mcrcDelFILEName", DeleteLink},
      {"mCrcURLName", [](QAction* item) { OpenLink(item, false); }},
      {"mCrcFILEName", [](QAction* item) { OpenLink(item, true); }},
      {"mCrcFlipNormals", FlagHandler([](EntRecord& e, QAction* item) {
         SetEntFlipNormalsByte(e, MenuTag(item) == 1 ? 0 : 1);
       })},
      {"mcrcClipMenu", FlagHandler([](EntRecord& e, QAction*) { SetEntClipped(e, !EntClipped(e)); })},
      {"mcrcTextFixMenu", FlagHandler([](EntRecord& e, QAction*) {
         const bool on = !EntTextFixed(e);
         SetEntTextFixed(e, on);
         if (on) SetEntLockTextAngle(e, false);
       })},
      {"mcrcLockTextAngleMenu", FlagHandler([](EntRecord& e, QAction*) {
         const bool on = !EntLockTextAngle(e);
         SetEntLockTextAngle(e, on);
         if (on) SetEntTextFixed(e, false);
       })},
      {"mcrcLinefeed",
       FlagHandler([](EntRecord& e, QAction*) { SetEntLineFeedByte(e, EntLineFeedByte(e) == 1 ? 0 : 1); })},
      {"mcrcTextScaleDep", ToggleScaleDependence},
      {"mcrcDimScaleDep", ToggleScaleDependence},
      {"mcrcEditPText", EditTextObject},
      {"mcrcExplodeText", ExplodeTextObject},
      {"mcrcSpellCheck", SpellCheck},
      {"mcrcEditAttribute", EditAttributeDef},
      {"mcrcKnockOut", KnockOut},
      {"mcrcKnockOutBorder", KnockOutBorder},
      {"mSmartStyleCountActiveClick", CountStyle},
      {"mSmartStyleCountOnClick", CountStyle},
      {"mSmartStyleCountAllClick", CountStyle},
      {"crcAlphaBlendAEC", [](QAction*) { AlphaBlendCmd(); }},
      {"mCrcConvertToPolyline", ConvertToPolyline},
  };
  if (auto it = kHandlers.find(name); it != kHandlers.end()) return it->second;
  if (name == "mCrco2c" && PlayerAvailable) return ShowInObjectViewer;
  if (name == "mCrcLumbrix")
    return [](QAction*) {
      Release();
      if (!LumbrixNXLoaded()) LaunchLumbrixNX(kLumbrixModeContext, std::string());
    };
  if (name == "mCrco2cSettingsEntity" || name == "mCrco2cSettingsColor" || name == "mCrco2cSettingsLayer")
    return AssignMaterialOfEntity;
  if (name.rfind("mCrcSymbolEntURL", 0) == 0) return [](QAction* item) { OpenLink(item, false); };
  // The text and dimension commands run as dialog commands on the entity;
  // an item whose command the program lacks stays disabled.
  if (name == "mcrcEditText") return DialogCommandHandler(kCmdEditText, true);
  if (name == "mcrcResizeText") return DialogCommandHandler(kCmdResizeText, true);
  if (name == "mcrcResizeDim") return DialogCommandHandler(kCmdResizeDim, false);
  if (name == "mcrcKnockOutEnlargementX" || name == "mcrcKnockOutEnlargementY") {
    if (!DialogCommandBuilt(kCmdTextKnockOutEnlX) && !DialogCommandBuilt(kCmdDimKnockOutEnlX)) return {};
    return KnockOutEnlargement;
  }
  return {};
}

}  // namespace krvn
