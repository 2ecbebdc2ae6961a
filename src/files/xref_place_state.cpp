#include "files/xref_place_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/command_state.h"
#include "commands/drag_shapes.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "core/xref_place_settings.h"
#include "database/entity_init.h"
#include "database/attributes.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/undo_hooks.h"
#include "database/undo_scopes.h"
#include "database/upcalls.h"
#include "controls/file_select_dialogs.h"
#include "display/drawing_surface.h"
#include "display/pipeline.h"
#include "display/redraw.h"
#include "files/drawing_names.h"
#include "files/xclip_command.h"
#include "files/xref_attributes.h"
#include "files/xref_bind_menu.h"
#include "files/xref_instances.h"
#include "files/xref_layer_states.h"
#include "files/xls_convert.h"
#include "geometry/matrix.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

constexpr double kDefaultSpacing = 384.0;
constexpr double kZeroScale = 1e-12;

enum Step : int32_t {
  kStepEnd = 0,
  kStepFile = 1,
  kStepPlace = 2,
  kStepAngle = 3,
  kStepScale = 4,
  kStepDynamic = 5,
  kStepZOption = 6,
  kStepZValue1 = 7,
  kStepZValue2 = 8,
  kStepName = 11,
  kStepEscape = 12
};

constexpr int32_t Fn(int32_t n) { return n <= 10 ? kKeyF1 + n - 1 : kKeyShiftF1 + n - 11; }

ReferenceFilePicker g_picker = nullptr;
std::string g_lastFile;

std::string Short(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }
void SetShort(uint8_t* dst, const std::string& v) {
  const size_t n = std::min<size_t>(v.size(), 255);
  dst[0] = static_cast<uint8_t>(n);
  std::memcpy(dst + 1, v.data(), n);
}

void ToggleMsg(bool& flag, int32_t on, int32_t off) { msgtoggle(flag, on, off); }

// The insertion elevation of a centred placement, by the lowest set bit of
// the Z option: the current Z base, the two stored values, the current Z
// height; none: the current base elevation.
double XrefPlaceZ() {
  const int32_t bits = SavevarXrefZOption();
  if (bits & 1) return SavevarZBase();
  if (bits & 2) return SavevarXrefZValue1();
  if (bits & 4) return SavevarXrefZValue2();
  if (bits & 8) return SavevarZHeight();
  return SavevarBaseElevation();
}

// The Z option keys: 1 to 4 choose a source, 14 and 15 type the two
// stored values, the exit key goes back to placing.
void ZOptionKey(XrefPlaceStateRec& s, int32_t key) {
  for (int32_t k = 1; k <= 4; ++k)
    if (key == Fn(k)) {
      SetSavevarXrefZOption(1 << (k - 1));
      return;
    }
  if (key == Fn(14)) {
    s.step = kStepZValue1;
  } else if (key == Fn(15)) {
    s.step = kStepZValue2;
  } else if (key == kKeyExitCode) {
    s.step = kStepPlace;
  }
}

// The abandoned placement gives back the space it bound.
void ReleasePrepared(XrefPlaceStateRec& s) {
  if (!s.prepared) return;
  s.prepared = 0;
  if (s.inst.xref.xrefidx >= 1)
    if (TXRefAddrSpcList* list = CurrentXRefList()) list->Unload(s.inst.xref.xrefidx);
}

void Labels(const XrefPlaceStateRec& s) {
  const XrefPlaceOptions o = XrefPlacing();
  Lblsinit();
  Lblseti(1, 414);
  lblsetti(3, kLabelXrefDynamic, o.dynamicRotation);
  Lblseti(4, 10);
  lblsetti(5, 1005, o.centre);
  if (o.centre) Lblseti(6, 1273);
  lblsetti(7, 1113, o.clipOnPlace);
  lblsetti(8, 1215, s.self ? SavevarNestingInSelfXRefs() : !SavevarNoNestingInXRefs());
  lblsetti(10, 1233, o.openManager);
  lblsetti(11, 1381, o.textFlag);
  lblsetti(12, 1279, o.repeat);
  lblsetti(14, kLabelXrefAskName, o.askName);
  lblsetti(15, 1523, o.viewLink);
  lblsetti(16, 1517, !o.flag1);
  lblsetti(17, 1518, !o.flag2);
  Lblseti(20, 233);
}

// The outline box and the base point of the referenced drawing.
void Box(XrefPlaceStateRec& s) {
  point lo, hi;
  if (!xref_content_box(s.inst, lo, hi)) lo = hi = point{0, 0, 0};
  s.boxMin = lo;
  s.boxMax = hi;
  s.base = XrefPlacing().centre ? point{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0} : point{0, 0, 0};
}

void Outline(const XrefPlaceStateRec& s) {
  const XrefPlaceOptions o = XrefPlacing();
  const point lo = s.boxMin, hi = s.boxMax;
  if (std::fabs(hi.x - lo.x) < kZeroScale && std::fabs(hi.y - lo.y) < kZeroScale) {
    drag_mode_set(0, 0);
    return;
  }
  point corners[4] = {{lo.x, lo.y, 0}, {hi.x, lo.y, 0}, {hi.x, hi.y, 0}, {lo.x, hi.y, 0}};
  const double c = std::cos(o.angle), sn = std::sin(o.angle);
  for (point& p : corners) {
    const double x = (p.x - s.base.x) * o.scale, y = (p.y - s.base.y) * o.scale;
    p = point{x * c - y * sn, x * sn + y * c, 0};
  }
  dragPly(corners, 1, 4, point{0, 0, 0}, 1, 0, StateRec.props.color);
}

void ChooseFile(XrefPlaceStateRec& s, const XrefMenuRequest& req) {
  std::string file;
  s.self = req.mode != 0 ? 1 : 0;
  if (req.option > 2) {
    // Drawings, workbooks and models are the kinds a reference can show.
    wrterri(kMsgXrefKindWaits, true);
    s.step = kStepEnd;
    return;
  }
  if (req.nameFlag) {
    file = req.name.str();
  } else if (s.self) {
    const TXRefAddrSpcList* list = CurrentXRefList();
    file = list ? list->DrawingName() : std::string();
  } else if (XrefPlacing().repeat && !g_lastFile.empty()) {
    file = g_lastFile;
  } else if (!PickReferenceFile(req.option, file)) {
    s.step = kStepEnd;
    return;
  }
  if (!xref_prepare(s.inst, file, s.self != 0)) {
    s.step = kStepEnd;
    return;
  }
  s.prepared = 1;
  SetShort(s.fileName, file);
  g_lastFile = file;
  s.step = kStepPlace;
}

void Place(XrefPlaceStateRec& s, point at) {
  const XrefPlaceOptions o = XrefPlacing();
  s.prepared = 0;
  if (o.centre && s.kind != kPlaceAtOrigin) at.z = XrefPlaceZ();
  const lgl_addr placed = xref_place(s.inst, Short(s.fileName), s.base, at, o.scale, o.angle, Short(s.displayName));
  s.kind = kPlaceAtPoint;
  MyBitBlast();
  if (o.openManager && !isnil(placed)) Dialogs().ShowXrefManagerFor(placed);
  if (o.repeat) {
    const std::string file = Short(s.fileName);
    s.inst = EntRecord{};
    if (xref_prepare(s.inst, file, s.self != 0)) {
      s.prepared = 1;
      s.step = kStepPlace;
      return;
    }
  }
  s.step = kStepEnd;
}

// With ask-display-name the name is asked for before the instance is made.
void PlaceOrAsk(XrefPlaceStateRec& s, point at) {
  if (!XrefPlacing().askName) {
    Place(s, at);
    return;
  }
  s.insert = at;
  SetShort(s.displayName, FileNameOf(Short(s.fileName)));
  s.step = kStepName;
}

void PlaceKey(XrefPlaceStateRec& s, int32_t key) {
  XrefPlaceOptions o = XrefPlacing();
  switch (key) {
    case Fn(1):
      // At the origin, the referenced drawing's origin on it.
      s.base = point{0, 0, 0};
      s.kind = kPlaceAtOrigin;
      PlaceOrAsk(s, point{0, 0, 0});
      return;
    case Fn(3):
      // Switched off, the angle is typed instead.
      o.dynamicRotation = !o.dynamicRotation;
      if (!o.dynamicRotation) s.step = kStepAngle;
      break;
    case Fn(4): s.step = kStepScale; break;
    case Fn(5):
      ToggleMsg(o.centre, 3103, 3104);
      SetXrefPlacing(o);
      Box(s);
      break;
    case Fn(6):
      if (o.centre) s.step = kStepZOption;
      break;
    case Fn(7): ToggleMsg(o.clipOnPlace, 3932, 3933); break;
    case Fn(8): {
      if (s.self) {
        bool v = SavevarNestingInSelfXRefs();
        ToggleMsg(v, 4441, 4440);
        SetSavevarNestingInSelfXRefs(v);
      } else {
        bool v = SavevarNoNestingInXRefs();
        ToggleMsg(v, 4441, 4440);
        SetSavevarNoNestingInXRefs(v);
      }
      break;
    }
    case Fn(10): ToggleMsg(o.openManager, 4617, 4618); break;
    case Fn(11): ToggleMsg(o.textFlag, 5008, 5009); break;
    case Fn(12): ToggleMsg(o.repeat, 4832, 4833); break;
    case Fn(14): o.askName = !o.askName; break;
    case Fn(15): o.viewLink = !o.viewLink; break;
    case Fn(16): o.flag1 = !o.flag1; break;
    case Fn(17): o.flag2 = !o.flag2; break;
    case kKeyExitCode:
      ReleasePrepared(s);
      s.step = kStepEnd;
      break;
    default:
      if ((key >= kKeyF1 && key < kKeyF1 + 10) || (key >= kKeyShiftF1 && key < kKeyShiftF1 + 10)) break;
      s.savedKey = key;
      s.returnStep = s.step;
      s.step = kStepEscape;
      break;
  }
  SetXrefPlacing(o);
}

int32_t Show(XrefPlaceStateRec& s) {
  int32_t next = kResultDone;
  switch (s.step) {
    case kStepPlace:
      Box(s);
      Labels(s);
      wrtlvli(kLevelXrefPlace);
      wrtmsgi(kPromptXrefPlace, true);
      Outline(s);
      callGetpoint(0, &s.request.pick, 0, &next);
      return next;
    case kStepScale:
      Lblsinit();
      s.value = XrefPlacing().scale;
      callGetReal_r(kPromptXrefScale, 20, &s.value, 0, &next, &s.request.real);
      return next;
    case kStepAngle:
      Lblsinit();
      wrtlvli(kLevelXrefPlace);
      s.value = XrefPlacing().angle;
      callGetang_r(kLabelXrefAngle, &s.value, 0, &next, &s.request.angle);
      return next;
    case kStepDynamic:
      Lblsinit();
      Lblseti(20, 233);
      wrtlvli(kLevelXrefPlace);
      wrtmsgi(kPromptXrefDynamic, true);
      callGetpoint(0, &s.request.pick, 0, &next);
      return next;
    case kStepZOption: {
      const int32_t bits = SavevarXrefZOption();
      Lblsinit();
      lblsetti(1, -107, (bits & 1) != 0);
      lblsetti(2, -109, (bits & 2) != 0);
      lblsetti(3, -113, (bits & 4) != 0);
      lblsetti(4, -108, (bits & 8) != 0);
      Lblseti(14, -110);
      Lblseti(15, -114);
      Lblseti(20, 233);
      wrtlvli(1273);
      wrtmsgi(867, true);
      callGetpoint(0, &s.request.pick, 0, &next);
      return next;
    }
    case kStepZValue1:
    case kStepZValue2:
      Lblsinit();
      s.value = s.step == kStepZValue1 ? SavevarXrefZValue1() : SavevarXrefZValue2();
      callGetDis_r(s.step == kStepZValue1 ? -188 : -195, &s.value, 0, &next, &s.request.angle);
      return next;
    case kStepName:
      Lblsinit();
      Lblseti(20, 233);
      wrtlvli(kLabelXrefAskName);
      wrtmsgi(kPromptXrefName, true);
      s.request.name = FieldRequest{};
      callDGetstr_fill(s.displayName, 255, &s.request.name, &next);
      return next;
    case kStepEscape:
      callGlobalesc(s.savedKey, &s.request.escape, &next);
      return next;
    default:
      ReleasePrepared(s);
      drag_mode_set(0, 0);
      return kResultDone;
  }
}

void Continue(XrefPlaceStateRec& s) {
  switch (s.step) {
    case kStepPlace: {
      const PointRequest& p = s.request.pick;
      if (p.kind != 0) {
        PlaceKey(s, p.key);
      } else if (XrefPlacing().dynamicRotation) {
        // The angle follows from a second point.
        s.insert = point{p.point[0], p.point[1], p.point[2]};
        s.step = kStepDynamic;
      } else {
        PlaceOrAsk(s, point{p.point[0], p.point[1], p.point[2]});
      }
      break;
    }
    case kStepDynamic: {
      const PointRequest& p = s.request.pick;
      if (p.kind == 0) {
        const double dx = p.point[0] - s.insert.x, dy = p.point[1] - s.insert.y;
        if (std::fabs(dx) > kZeroScale || std::fabs(dy) > kZeroScale) SetSavevarXrefAngle(std::atan2(dy, dx));
        PlaceOrAsk(s, s.insert);
      } else if (p.key == kKeyExitCode) {
        ReleasePrepared(s);
        s.step = kStepEnd;
      }
      break;
    }
    case kStepZOption: {
      const PointRequest& p = s.request.pick;
      if (p.kind != 0) ZOptionKey(s, p.key);
      break;
    }
    case kStepZValue1:
      if (std::isfinite(s.value)) SetSavevarXrefZValue1(s.value);
      s.step = kStepZOption;
      break;
    case kStepZValue2:
      if (std::isfinite(s.value)) SetSavevarXrefZValue2(s.value);
      s.step = kStepZOption;
      break;
    case kStepName:
      // Any key in place of a name goes back to placing.
      if (s.request.name.answerKind == 0)
        Place(s, s.insert);
      else
        s.step = kStepPlace;
      break;
    case kStepAngle:
      if (std::isfinite(s.value)) SetSavevarXrefAngle(s.value);
      s.step = kStepPlace;
      break;
    case kStepScale:
      if (std::isfinite(s.value) && std::fabs(s.value) > kZeroScale) {
        SetSavevarXrefScale(s.value);
      } else {
        wrterri(kMsgXrefZeroScale, false);
      }
      s.step = kStepPlace;
      break;
    case kStepEscape: s.step = s.returnStep; break;
    default: s.step = kStepEnd; break;
  }
}

bool DialogPicker(int32_t kind, std::string& file) {
  TFileSelectOpenDialog dialog;
  // Kinds 1 and 2: workbooks and models, which the reference load converts
  // into drawings.
  const int32_t folder = kind == 0 ? PATH_XREF : kind == 1 ? PATH_EXCELFILES : PATH_SKETCHUP;
  const std::string filter = kind == 0 ? "*." + DwgExtension(false, false) : kind == 1 ? "*.xls" : "*.skp";
  // An entry never set starts in the drawing folder, not in the program
  // folder an empty entry stands for elsewhere.
  const std::string start = GetPathFolder(ReadPathKey(folder).empty() ? PATH_DRAWING : folder, false);
  dialog.setDirectory(platform::Cp1252ToQString(platform::ToNativePath(start)));
  dialog.setNameFilter(platform::Cp1252ToQString(filter));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  file = platform::FromNativePath(platform::QStringToCp1252(dialog.selectedFiles().first()));
  // The next reference is looked for where this one came from.
  SetPathFolder(file, folder, false);
  return true;
}

}  // namespace

XrefPlaceOptions XrefPlacing() {
  XrefPlaceOptions o;
  o.angle = SavevarXrefAngle();
  const double scale = SavevarXrefScale();
  o.scale = std::isfinite(scale) && std::fabs(scale) > kZeroScale ? scale : 1.0;
  o.dynamicRotation = SavevarXrefDynamicRotation();
  o.centre = SavevarXrefCentre();
  o.clipOnPlace = SavevarXrefClipOnPlace();
  o.openManager = SavevarXrefOpenManager();
  o.textFlag = SavevarXrefTextFlag();
  o.repeat = SavevarXrefRepeat();
  o.askName = SavevarXrefAskName();
  o.viewLink = SavevarXrefViewLink();
  o.flag1 = SavevarXrefDisplayFlag1();
  o.flag2 = SavevarXrefDisplayFlag2();
  return o;
}

void SetXrefPlacing(const XrefPlaceOptions& o) {
  SetSavevarXrefAngle(o.angle);
  SetSavevarXrefScale(o.scale);
  SetSavevarXrefDynamicRotation(o.dynamicRotation);
  SetSavevarXrefCentre(o.centre);
  SetSavevarXrefClipOnPlace(o.clipOnPlace);
  SetSavevarXrefOpenManager(o.openManager);
  SetSavevarXrefTextFlag(o.textFlag);
  SetSavevarXrefRepeat(o.repeat);
  SetSavevarXrefAskName(o.askName);
  SetSavevarXrefViewLink(o.viewLink);
  SetSavevarXrefDisplayFlag1(o.flag1);
  SetSavevarXrefDisplayFlag2(o.flag2);
}

bool PickReferenceFile(int32_t kind, std::string& file) {
  return g_picker ? g_picker(kind, file) : DialogPicker(kind, file);
}
void SetReferenceFilePicker(ReferenceFilePicker picker) { g_picker = picker; }

bool xref_prepare(EntRecord& e, const std::string& file, bool self) {
  TXRefAddrSpcList* list = CurrentXRefList();
  if (!list) return false;
  ent_init(e, kEntXRef);  // at the identity
  e.xref.xrefpath.set(FileNameOf(file));
  const uint8_t mode = self ? (SavevarNestingInSelfXRefs() ? 0 : 1) : (SavevarNoNestingInXRefs() ? 1 : 0);
  e.xref.xrefopt3 = mode;
  e.space = ActiveAddrSpaceId();
  if (self) {
    e.xref.xrefidx = kXrefSelf;
    return true;
  }
  e.xref.xrefidx = list->LoadAddrSpc(file, mode);
  return e.xref.xrefidx >= 1;
}

namespace {
bool IsWorkbookPath(const std::string& file) {
  const size_t dot = file.find_last_of('.');
  return dot != std::string::npos && AnsiUpperCase(file.substr(dot)) == ".XLS";
}
}  // namespace

void xref_new_attrs(EntRecord& e, const std::string& file, double scale, const std::string& displayName) {
  e.spacing = kDefaultSpacing * scale;
  ent_writebare(e);
  if (!XrefAtrAddText(e, kXrefPathAtr, xref_storedpath(file), kAtrLongString)) return;
  if (!XrefAtrAddInt(e, "XREF-HILITE", 0) || !XrefAtrAddInt(e, "XREF-COLOR", 0) || !XrefAtrAddInt(e, "XREF-LTYPE", 0) ||
      !XrefAtrAddReal(e, "XREF-SPACING", kDefaultSpacing) || !XrefAtrAddText(e, kXrefFileAtr, file, kAtrLongString))
    return;
  if (!displayName.empty() && displayName != FileNameOf(file))
    XrefAtrAddText(e, kXrefDispNameAtr, displayName, kAtrLongString);
}

void xref_new_clip_attrs(EntRecord& e, point min, point max, bool on) {
  XrefAtrSetInt(e, "KV-XCLIP_ON", on ? 1 : 0);
  XrefAtrSetPoint(e, "KV-XCLIP_MIN", min);
  XrefAtrSetPoint(e, "KV-XCLIP_MAX", max);
}

lgl_addr xref_place(EntRecord& e, const std::string& file, point base, point insert, double scale, double angle,
                    const std::string& displayName) {
  const XrefPlaceOptions o = XrefPlacing();
  UndoSetStopPoint(GetCurrentUndoBuf());
  NestedStep step;
  mat4 a, b, c, d, ab, abc;
  settran(a, -base.x, -base.y, -base.z);
  setscale(b, scale, scale, scale);
  setrotate(c, angle, 2);
  settran(d, insert.x, insert.y, insert.z);
  matmmat(a, b, ab);
  matmmat(ab, c, abc);
  mat4 m;
  matmmat(abc, d, m);
  // Picked in a parallel 3D view, the reference lies in the view's plane.
  if (IsParallelViewMode(SvViewMode())) {
    mat4 inv, r;
    mat_invert(view_matrix, inv);
    matmmat(m, inv, r);
    m = r;
  }
  e.matrix = m;
  e.grpend = 1;
  e.readable = o.textFlag ? 1 : 0;
  SetXrefViewLinked(e, o.viewLink);
  e.xref.xrefopt1 = o.flag1 ? 1 : 0;
  e.xref.xrefopt2 = o.flag2 ? 1 : 0;
  if (!ent_add(e)) {
    if (e.xref.xrefidx >= 1)
      if (TXRefAddrSpcList* list = CurrentXRefList()) list->Unload(e.xref.xrefidx);
    return NilAddr();
  }
  xref_new_attrs(e, file, scale, displayName);
  xref_default_layers(e);
  const bool workbook = IsWorkbookPath(file);
  // A table's grid is told from its text by the grid layer's extra block,
  // on in the instance's colour.
  AtrRecord grid;
  if (workbook && xref_findlyr(e, XlsGridLayerName(file), grid)) {
    XrefLayerHilite block;
    block.on = 1;
    block.colour = e.color;
    xref_set_layer_hilite(grid, block);
    atr_update(grid);
  }
  xref_extents(e, true);
  point lo, hi;
  if (!xref_content_box(e, lo, hi)) lo = hi = point{0, 0, 0};
  point cmin, cmax;
  pnt_xform(lo, cmin, m);
  pnt_xform(hi, cmax, m);
  point omin{std::min(cmin.x, cmax.x), std::min(cmin.y, cmax.y), std::min(cmin.z, cmax.z)};
  point omax{std::max(cmin.x, cmax.x), std::max(cmin.y, cmax.y), std::max(cmin.z, cmax.z)};
  // A flat table's clip box gets a height, so that it does not clip the
  // table away in a 3D view.
  if (workbook) omax.z = 25 * kDefaultSpacing;
  xref_new_clip_attrs(e, omin, omax, o.clipOnPlace);
  if (e.xref.xrefidx >= 1) {
    std::vector<std::string> chain{CurrentXRefList() ? CurrentXRefList()->DrawingName() : std::string()};
    int32_t depth = 0;
    const int32_t nested = xref_load_nested(e, chain, depth);
    if (nested == kNestedMissing) xref_msg_missing();
    if (nested == kNestedCircular) xref_msg_circular(file);
    UndoHooks().XrefDataAdded(e);
  }
  EntRecord fresh;
  if (ent_get(fresh, e.addr, false)) {
    e = fresh;
    if (lyr_ontestcur(fresh.layer)) ent_draw_dl(fresh, 1, true);
  }
  return e.addr;
}

int32_t XrefPlaceState(int32_t /*menu*/, uint8_t action, void** record, void** args) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(XrefPlaceStateRec));
    return kResultDone;
  }
  auto& s = *static_cast<XrefPlaceStateRec*>(*record);
  switch (action) {
    case kActionEnter: {
      std::memset(static_cast<void*>(&s), 0, sizeof s);
      LyrRecord layer;
      if (!lyr_get(SavevarCurrentLayer(), layer) || layer.lock == 1) return kResultDone;
      XrefMenuRequest req{};
      if (args && *args) std::memcpy(&req, *args, sizeof req);
      s.step = kStepFile;
      ChooseFile(s, req);
      break;
    }
    case kActionCancel: s.step = kStepEnd; break;
    default: Continue(s); break;
  }
  return Show(s);
}

void RegisterXrefPlaceStates() {
  RegisterStateProc(kMenuXrefPlace, &XrefPlaceState);
  RegisterBindXrefsStates();
  RegisterXClipStates();
}

}  // namespace krvn
