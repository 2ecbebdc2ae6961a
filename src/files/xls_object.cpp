#include "files/xls_object.h"

#include <QFileDialog>

#include <cmath>
#include <cstring>

#include "controls/property_item.h"
#include "commands/drag_objects.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/stored_entity.h"
#include "database/layers.h"
#include "database/object_registry.h"
#include "database/undo_buffer.h"
#include "database/undo_scopes.h"
#include "database/views.h"
#include "display/line_output.h"
#include "display/redraw.h"
#include "files/drawing_names.h"
#include "files/xls_convert.h"
#include "files/xref_attributes.h"
#include "files/xref_instances.h"
#include "files/xref_spaces.h"
#include "geometry/matrix.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "text/styles/font_dialog.h"

namespace krvn {

namespace {

[[maybe_unused]] const bool kXlsObjectBound = EntClassBind(EntClassRegistry(), "TKVXLS", &TKVXLS::NewObject);

constexpr int32_t kRequestChooseFile = 1;
constexpr int32_t kKeyOwnStyle = kKeyF1;
constexpr int32_t kKeyStyle = kKeyF1 + 1;
constexpr size_t kMaxPath = 255;
constexpr int32_t kKeepView = 5;

bool DialogChooser(std::string& file) {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setWindowTitle(platform::Cp1252ToQString(msg_get(kMsgXlsFileTitle)));
  dialog.setDirectory(platform::Cp1252ToQString(platform::ToNativePath(GetPathFolder(PATH_EXCELFILES, false))));
  const std::string filter = msg_get(kMsgXlsFileFilter);
  const size_t bar = filter.find('|');
  dialog.setNameFilter(platform::Cp1252ToQString(bar == std::string::npos ? filter : filter.substr(0, bar)));
  dialog.setDefaultSuffix(platform::Cp1252ToQString(msg_get(kMsgXlsFileExt)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  file = platform::FromNativePath(platform::QStringToCp1252(dialog.selectedFiles().first()));
  return true;
}

}  // namespace

XlsFileChooser& XlsChooseFileHook() {
  static XlsFileChooser hook;
  return hook;
}

XlsStyleDialogRunner& XlsStyleDialogHook() {
  static XlsStyleDialogRunner hook;
  return hook;
}

// ---- the string items of the stream -----------------------------------------------------------

void TStreamableString::WriteToStream(TKVStream& s) const {
  const std::string& t = text ? *text : std::string();
  s.WriteInt32(static_cast<int32_t>(t.size()));
  s.Write(t.data(), static_cast<int64_t>(t.size()));
}

void TStreamableString::ReadFromStream(TKVStream& s) {
  int32_t n = 0;
  if (!s.ReadInt32(n)) return;
  n = BoundedLength(s, n);
  std::string t(static_cast<size_t>(n), '\0');
  s.Read(t.data(), n);
  if (text) *text = t.substr(0, kMaxPath);
}

// ---- the object ---------------------------------------------------------------------------------

TKVXLS::TKVXLS(const EntRecord* e, int32_t kind) : TKVEntityObj(e, kind) {
  AddStreamableRecord(streamList, &style, static_cast<int32_t>(sizeof style));
  StreamListAdd(streamList, &workbookItem_);
  StreamListAdd(streamList, &fontItem_);
  AddStreamableRecord(streamList, &ownStyle, static_cast<int32_t>(sizeof ownStyle));
  points.SetOption2(0);
  TakeCurrentStyle();
}

std::unique_ptr<TKVEntityObj> TKVXLS::NewObject(const EntRecord* e, int32_t kind) {
  return std::make_unique<TKVXLS>(e, kind);
}

// The style record and the dialog's records: the font group, the sizes and
// the justification as they are; the switches as bits of flags; the
// TrueType fill and outline colours in colour and fill.
namespace {

constexpr int32_t kStyleAllCaps = 1, kStyleUnderline = 2, kStyleOverline = 4, kStyleKnockOut = 8,
                  kStyleKnockOutBorder = 16, kStyleFill1 = 32, kStyleFill2 = 64;

XlsTextStyle StyleFrom(const TextAttrRec& rec, const TTFFillRec& fill) {
  XlsTextStyle s{};
  s.fontKind = rec.fontKind == 1 ? 1 : 0;
  s.height = rec.height;
  s.aspect = rec.aspect;
  s.weight = rec.weight;
  s.slant = rec.slant;
  s.colour = fill.fillColor;
  s.fill = fill.outlineColor;
  int32_t flags = 0;
  if (rec.allCaps) flags |= kStyleAllCaps;
  if (rec.underline) flags |= kStyleUnderline;
  if (rec.overline) flags |= kStyleOverline;
  if (rec.knockOut) flags |= kStyleKnockOut;
  if (rec.knockOutBorder) flags |= kStyleKnockOutBorder;
  if (fill.flag1) flags |= kStyleFill1;
  if (fill.flag2) flags |= kStyleFill2;
  s.flags = flags;
  const TextJustifyRec j = rec.justify;
  int32_t justify = 0;
  std::memcpy(&justify, &j, sizeof justify);
  s.justify = justify;
  return s;
}

// The record the dialog edits for the object's own style: the current
// settings with the style's values over them, every group set.
void StyleTo(const XlsTextStyle& s, const std::string& font, TextAttrRec& rec, TTFFillRec& fill) {
  InitTextAttr(rec, 1, 1, true);
  rec.fontName.set(font);
  rec.fontKind = s.fontKind == 1 ? 1 : 0;
  const double height = s.height, aspect = s.aspect, slant = s.slant;
  if (std::isfinite(height) && height > 0) rec.height = height;
  if (std::isfinite(aspect) && aspect > 0) rec.aspect = aspect;
  if (std::isfinite(slant)) rec.slant = slant;
  if (s.weight > 0) rec.weight = s.weight;
  const int32_t flags = s.flags;
  rec.allCaps = (flags & kStyleAllCaps) ? 1 : 0;
  rec.underline = (flags & kStyleUnderline) ? 1 : 0;
  rec.overline = (flags & kStyleOverline) ? 1 : 0;
  rec.knockOut = (flags & kStyleKnockOut) ? 1 : 0;
  rec.knockOutBorder = (flags & kStyleKnockOutBorder) ? 1 : 0;
  TextJustifyRec j{};
  const int32_t justify = s.justify;
  std::memcpy(&j, &justify, sizeof j);
  rec.justify = j;
  fill = TTFFillRec{};
  fill.flag1 = (flags & kStyleFill1) ? 1 : 0;
  fill.flag2 = (flags & kStyleFill2) ? 1 : 0;
  fill.fillColor = s.colour;
  fill.outlineColor = s.fill;
  rec.fillFlag = 1;
}

bool RunStyleDialogXlsObject(uint8_t mode, TextAttrRec& rec, TTFFillRec& fill) {
  if (XlsStyleDialogHook()) return XlsStyleDialogHook()(mode, rec, fill);
  return FontDlg().Execute(mode, rec, fill);
}

}  // namespace

void TKVXLS::TakeCurrentStyle() {
  TextAttrRec rec;
  InitTextAttr(rec, 1, 1, true);
  fontName = rec.fontName.str().substr(0, 80);
  if (fontName.empty()) fontName = SavevarFontName().substr(0, 80);
  style = StyleFrom(rec, TextFontProps);
}

bool TKVXLS::StyleDialog() {
  if (points.Count() < 2) {
    // Not yet placed: the drawing's current text settings, which the
    // dialog stores itself on OK.
    TextAttrRec rec;
    InitTextAttr(rec, 1, 1, true);
    TTFFillRec fill = TextFontProps;
    if (!RunStyleDialogXlsObject(kFontDlgText, rec, fill)) return false;
    TakeCurrentStyle();
    return true;
  }
  XlsTextStyle s = style;
  s.height = 1.0;
  TextAttrRec rec;
  TTFFillRec fill;
  StyleTo(s, fontName, rec, fill);
  if (!RunStyleDialogXlsObject(kFontDlgRecord, rec, fill)) return false;
  XlsTextStyle took = StyleFrom(rec, fill);
  // A damaged answer keeps the value it would replace.
  const double h = took.height, a = took.aspect, sl = took.slant;
  if (!std::isfinite(h) || h <= 0) took.height = 1.0;
  if (!std::isfinite(a) || a <= 0) took.aspect = s.aspect;
  if (!std::isfinite(sl)) took.slant = s.slant;
  style = took;
  const std::string font = rec.fontName.str();
  if (!font.empty()) SetFontName(font);
  return true;
}

void TKVXLS::AddPropertyItems(TPropertyItemList* items) {
  TKVEntityObj::AddPropertyItems(items);
  if (!items) return;
  AddBoolPropItem(items, kCapXlsOwnStyle, &ownStyle, 0, 0);
  // The font row works on the own style only.
  TKRVNMenuItem* font = AddEntPropItem(
      items, kCapXlsFont, kBtnXlsEdit, [this](TKRVNMenuItem&) { StyleDialog(); },
      [this](TPropertyItemList&) { return ownStyle != 0; });
  font->Data = &ownStyle;
  AddEntButtonItem(items, kCapXlsChooseFile, kBtnXlsEdit, [this](TKRVNMenuItem&) { ChooseFile(); });
}

bool TKVXLS::Notify(int32_t code) {
  if (code != kRequestChooseFile) return TKVEntityObj::Notify(code);
  TakeCurrentStyle();
  return ChooseFile();
}

bool TKVXLS::ChooseFile() {
  if (points.Count() < 1) return false;
  std::string file;
  const bool chosen = XlsChooseFileHook() ? XlsChooseFileHook()(file) : DialogChooser(file);
  if (!chosen || file.empty()) return false;
  workbook = file.substr(0, kMaxPath);
  SetPathFolder(FolderOf(workbook), PATH_EXCELFILES, true);
  return true;
}

bool TKVXLS::AssignFrom(const TKVEntityObj& other) {
  if (!TKVEntityObj::AssignFrom(other)) return false;
  if (const auto* o = dynamic_cast<const TKVXLS*>(&other)) {
    workbook = o->workbook;
    fontName = o->fontName;
    ownStyle = o->ownStyle;
    style = o->style;
  }
  return true;
}

void TKVXLS::Build(ObjDrawContext* /*ctx*/) {
  point p0, p1;
  if (points.Count() < 2 || !points.GetPoint(0, p0) || !points.GetPoint(1, p1) || workbook.empty()) return;
  TXRefAddrSpcList* list = CurrentXRefList();
  if (!list) return;
  std::string file = workbook;
  xref_findfile(file, kMaxPath);
  // The converted workbook is loaded once per window, file and time stamp;
  // every table of the same workbook shares it.
  int32_t index = 0;
  if (!list->FindOrAdd(file, 1, index)) {
    const std::string swap = XrefSwapFileName(file);
    if (!XlsToDrawing(file, swap) || !list->LoadSwapFile(index, swap)) {
      platform::DeleteFile(swap);
      index = 0;
    }
  }
  EntRecord e;
  ent_init(e, kEntXRef);
  e.xref.xrefpath.set(FileNameOf(file));
  e.xref.xrefidx = list->AddrSpc(index) ? index : 0;
  e.xref.xrefopt3 = 1;
  mat4 rot, move, m;
  setrotate(rot, std::atan2(p1.y - p0.y, p1.x - p0.x), 2);
  settran(move, p0.x, p0.y, p0.z);
  matmmat(rot, move, m);
  e.matrix = m;
  EntProps props;
  GetOwnerProps(false, props);
  if (!AddEntity(e, props)) return;
  // The layer entries belong to the reference record in the object's own
  // space: linked there, never into the drawing being edited.
  QuietUndo quiet;
  TKVAddrSpace* own = AddrSpaceFromId(e.space);
  if (!own) return;
  auto entry = [&](const std::string& layer, const XrefLayerHilite* block) {
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, kXrefLayerAtr);
    SetAtrString(a, layer.substr(0, std::min<size_t>(layer.size(), kAtrStringWidth)));
    if (block) xref_set_layer_hilite(a, *block);
    return atr_link2entin(a, e, own);
  };
  // The grid layer's entry carries its extra block, switched on with the
  // table's own colour, so that the grid can be told from the text.
  XrefLayerHilite block;
  block.on = 1;
  block.colour = props.color;
  if (entry(XlsTextLayerName(file), nullptr) && entry(XlsGridLayerName(file), &block)) ent_writehdr_undo(e);
}

point XlsObjectPoint(point picked) {
  point p{picked.x, picked.y, SavevarZBase()};
  const int32_t mode = view_currmode();
  // A parallel view (and its elevations) shows the view plane: the pick
  // lies in it, at the Z base of that plane.
  if (mode == kViewParallel || (mode >= 5 && mode <= 8)) {
    point world;
    pnt_xform(p, world, CurInvMat);
    return world;
  }
  return p;
}

// ---- menu 4002 ----------------------------------------------------------------------------------

namespace {

TKVXLS* ObjectOf(const XlsPlaceState& s) { return dynamic_cast<TKVXLS*>(ObjectFromId(s.object)); }

void EndPreviewXlsObject(XlsPlaceState& s) {
  if (s.dragging) drag_mode = 0;
  s.dragging = 0;
}

void FreeObjectXlsObject(XlsPlaceState& s) {
  EndPreviewXlsObject(s);
  if (TKVEntityObj* o = ObjectFromId(s.object)) objent_free(o);
  s.object = 0;
}

void StoreXlsObject(XlsPlaceState& s, TKVXLS& obj) {
  const lgl_addr layer = SavevarCurrentLayer();
  if (!lyr_writable(layer, ActiveAddrSpace())) {
    wrterri(kMsgLayerLocked, true);
    return;
  }
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) UndoSetStopPoint(undo);
  EntRecord e;
  EntInitDefault(e, kEntSpreadsheet, obj.Id());
  if (ent_add2lyr(e, StateRec.props, layer)) {
    EntRecord fresh;
    if (ent_get(fresh, e.addr, false)) ent_draw_dl(fresh, 1, true);
  }
  if (TKVUndoBuf* undo = GetCurrentUndoBuf()) UndoSetStopPoint(undo);
  (void)s;
}

void TakePointXlsObject(XlsPlaceState& s, point p) {
  TKVXLS* obj = ObjectOf(s);
  if (!obj) {
    s.subState = 0;
    return;
  }
  obj->AddPoint(XlsObjectPoint(p));
  if (obj->points.Count() == 1) {
    if (!obj->ChooseFile()) obj->points.Clear();
    return;
  }
  StoreXlsObject(s, *obj);
  obj->points.Clear();
}

void TakeKeyXlsObject(XlsPlaceState& s, int32_t key) {
  TKVXLS* obj = ObjectOf(s);
  if (key == kKeyExitCode || !obj) {
    s.subState = 0;
    return;
  }
  if (key == kKeyOwnStyle) obj->ownStyle = obj->ownStyle ? 0 : 1;
  if (key == kKeyStyle && obj->ownStyle) obj->StyleDialog();
}

int32_t AskXlsObject(XlsPlaceState& s) {
  int32_t next = kResultDone;
  TKVXLS* obj = ObjectOf(s);
  if (s.subState != 1 || !obj) {
    FreeObjectXlsObject(s);
    return kResultDone;
  }
  Lblsinit();
  lblsetti(1, kLabelXlsOwnStyle, obj->ownStyle != 0);
  if (obj->ownStyle) Lblseti(2, kLabelXlsStyle);
  lblson1();
  if (obj->points.Count() > 0) {
    wrtmsgi(kPromptXlsSecond, true);
    drag_ent_start(s.ent, 1, kDragEntNext, 0, 0, 0);
    s.dragging = 1;
  } else {
    obj->workbook.clear();
    obj->TakeCurrentStyle();
    wrtmsgi(kPromptXlsFirst, true);
  }
  // The view stays as it is: a table may be placed in a parallel view.
  callGetpoint(kKeepView, &s.request, 0, &next);
  return next;
}

}  // namespace

int32_t xls_place_state(int32_t, uint8_t action, void** record, void**) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(XlsPlaceState));
    return kResultDone;
  }
  auto& s = *static_cast<XlsPlaceState*>(*record);
  switch (action) {
    case kActionEnter: {
      std::memset(static_cast<void*>(&s), 0, sizeof s);
      auto made = std::make_unique<TKVXLS>(nullptr, kEntSpreadsheet);
      made->points.Clear();
      s.object = made.release()->Id();
      EntInitDefault(s.ent, kEntSpreadsheet, s.object);
      s.subState = 1;
      break;
    }
    case kActionCancel:
      FreeObjectXlsObject(s);
      return kResultDone;
    default:
      EndPreviewXlsObject(s);
      if (s.subState == 1) {
        if (s.request.kind == 0) {
          point p;
          std::memcpy(&p, s.request.point, sizeof p);
          TakePointXlsObject(s, p);
        } else if (s.request.kind == 2) {
          TakeKeyXlsObject(s, s.request.key);
        }
      }
      break;
  }
  return AskXlsObject(s);
}

void RegisterXlsPlaceStates() { RegisterStateProc(kMenuXlsPlace, &xls_place_state); }

void InstallSpreadsheets() { EntClassBind(EntClassRegistry(), "TKVXLS", &TKVXLS::NewObject); }

}  // namespace krvn
