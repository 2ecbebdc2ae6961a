#include "core/math_constants.h"
#include "shell/context_menus.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "attributes/identify/identify_match.h"
#include "attributes/identify/identify_reports.h"
#include "attributes/links/entity_links.h"
#include "commands/cursor_snap.h"
#include "core/angles.h"
#include "core/drawing_state.h"
#include "core/global_state.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "core/text_composers.h"
#include "database/address_space.h"
#include "geometry/matrix.h"
#include "commands/key_input.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/entity_names.h"
#include "database/entity_store.h"
#include "database/export_registry.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "commands/entity_highlight.h"
#include "core/numbers.h"
#include "display/drawing_surface.h"
#include "display/entity_flags.h"
#include "files/drawing_names.h"
#include "files/xref_bind.h"
#include "files/xref_instances.h"
#include "files/xref_layer_states.h"
#include "files/xref_spaces.h"
#include "o2c/player/player_available.h"
#include "layers_symbols/symbol_create.h"
#include "database/symbol_table.h"
#include "layers_symbols/symbol_view_states.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "shell/alpha_blend_command.h"
#include "shell/context_entity_actions.h"
#include "shell/context_symbol_actions.h"
#include "shell/context_xref_actions.h"
#include "shell/edit_commands.h"
#include "shell/main_window.h"
#include "shell/pdf_menu_commands.h"
#include "shell/window_image.h"
#include "style_tables/fills/fill_attributes.h"
#include "display/hatch_records.h"
#include "style_tables/linetypes/line_type_table.h"
#include "text/paragraph/para_text.h"

namespace krvn {

namespace {

constexpr int kIdMax = 81;
constexpr int kCaptionMax = 162;

// Messages of the identify and hatch lines.
constexpr int32_t kMsgTextFont = 4399;
constexpr int32_t kMsgTextSize = 4400;
constexpr int32_t kMsgTextAngle = 4401;
constexpr int32_t kMsgTextWeight = 4402;
constexpr int32_t kMsgTextSlant = 4403;
constexpr int32_t kMsgTextAspect = 4404;
constexpr int32_t kMsgLineType = 4405;
constexpr int32_t kMsgSpacing = 4406;
constexpr int32_t kMsgWeight = 4407;
constexpr int32_t kMsgFactor = 4408;
constexpr int32_t kMsgZBase = 4409;
constexpr int32_t kMsgZHeight = 4410;
constexpr int32_t kMsgZLow = 4412;
constexpr int32_t kMsgZHigh = 4413;
constexpr int32_t kMsgSetAll = 4411;
constexpr int32_t kMsgHatchAssociative = 4423;
constexpr int32_t kMsgHatchPlain = 4424;
constexpr int32_t kMsgHatchPattern = 4425;
constexpr int32_t kMsgHatchScale = 4426;
constexpr int32_t kMsgHatchAngle = 4427;
constexpr int32_t kMsgHatchOrigin = 4428;
constexpr int32_t kMsgHatchKind = 4429;
constexpr int32_t kMsgHatchSub = 4430;
constexpr int32_t kMsgHatchRuleFirst = 4431;  // 4431..4433
constexpr int32_t kMsgHatchBoundaryOn = 4434;
constexpr int32_t kMsgHatchBoundaryOff = 4435;
constexpr int32_t kMsgPdfCustomDpi = 7090;
constexpr int32_t kMsgAlphaBlend = 7082;

constexpr int32_t kMsgSymbolFileExt = 4145;

std::string Msg(int32_t n) { return msg_get(n); }

std::string Cut(std::string s, int max) {
  strcut(s, max);
  return s;
}

std::string Real(double v) {
  std::string s;
  strcat_real(s, kIdMax, v);
  return s;
}

std::string Dis(double v) {
  std::string s;
  strcat_dis(s, kIdMax, v);
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TKVAddrSpace* SpaceOf(const EntRecord& e) { return AddrSpaceFromId(e.space); }

bool HasAttr(const EntRecord& e, std::string_view name) {
  AtrRecord a;
  return atr_findin(SpaceOf(e), e.atrfirst, name, a);
}

// ---- the popup's item builder ----

// Adds the items of one build: each resolves its handler by name and shows
// disabled without one.
class Builder {
 public:
  Builder(TMenuItemClass& m, QMenu* menu) : m_(m), root_(menu->menuAction()) {}

  QAction* Root() const { return root_; }
  void Sep(QAction* parent) { m_.AddSeparator(parent); }
  void RootSep() { m_.AddSeparator(root_); }

  QAction* Sub(QAction* parent, const std::string& name, int32_t msg) {
    return m_.AddSubmenu(parent, name, Msg(msg));
  }

  // An item captioned by a message (with its shortcut and hint fields).
  QAction* Item(QAction* parent, const std::string& name, int32_t tag, int32_t msg) {
    MenuHandler h = ContextItemHandler(name);
    return Enable(m_.AddSubItem(parent, name, h, tag, Msg(msg)), static_cast<bool>(h));
  }
  // An item captioned by a line of the menu caption file.
  QAction* ItemLine(QAction* parent, const std::string& name, int32_t tag, int line) {
    MenuHandler h = ContextItemHandler(name);
    return Enable(m_.AddSubItemN(parent, name, h, tag, line), static_cast<bool>(h));
  }
  // An item with a composed caption, shown as it is: a link or an identify
  // text may hold "|", which a caption line would split.
  QAction* Text(QAction* parent, const std::string& name, int32_t tag, const std::string& caption) {
    MenuHandler h = ContextItemHandler(name);
    QAction* item = m_.AddSubItem(parent, name, h, tag, std::string());
    item->setText(platform::Cp1252ToQString(Cut(caption, kCaptionMax)));
    return Enable(item, static_cast<bool>(h));
  }

  static void Tick(QAction* item, bool on) {
    item->setCheckable(true);
    item->setChecked(on);
  }

 private:
  // An item whose action the program does not have shows disabled.
  static QAction* Enable(QAction* item, bool built) {
    if (!built) item->setEnabled(false);
    return item;
  }

  TMenuItemClass& m_;
  QAction* root_;
};

// Frees the items of a menu, last first, each with its submenu tree. The
// items belong to the main window, not to the menu: clearing the menu
// alone would leave them allocated until the program ends.
void FreeMenuItems(QMenu* menu) {
  const QList<QAction*> items = menu->actions();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    QAction* item = *it;
    menu->removeAction(item);
    if (QMenu* sub = item->menu(); sub && sub != menu) {
      FreeMenuItems(sub);
      // A submenu's item is its menu's own action and goes with the menu.
      const bool owned = sub->menuAction() == item;
      delete sub;
      if (owned) continue;
    }
    delete item;
  }
}

// ---- slopes ----

double ReduceToQuarter(double a) {
  a = std::fabs(a);
  for (int guard = 0; a > kPi / 2.0 && guard < 64; ++guard) a -= kPi;
  return std::fabs(a);
}

bool NormalAngle(std::vector<point> v, double& a) {
  if (v.size() < 3) return false;
  // Clockwise rings are reversed so that the normal points up.
  double area = 0.0;
  for (size_t i = 0; i < v.size(); ++i) {
    const point& p = v[i];
    const point& q = v[(i + 1) % v.size()];
    area += p.x * q.y - q.x * p.y;
  }
  if (area < 0.0) std::reverse(v.begin(), v.end());
  double nx = 0.0, ny = 0.0, nz = 0.0;
  for (size_t i = 0; i < v.size(); ++i) {
    const point& p = v[i];
    const point& q = v[(i + 1) % v.size()];
    nx += (p.z + q.z) * (p.y - q.y);
    ny += (p.x + q.x) * (p.z - q.z);
    nz += (p.y + q.y) * (p.x - q.x);
  }
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!(len > 0.0)) return false;
  a = std::acos(std::clamp(nz / len, -1.0, 1.0));
  return true;
}

// ---- the identify action ----

void TakeTextProperty(const EntRecord& e, int32_t tag) {
  switch (tag) {
    case 3: MatchFont(e); break;
    case 4: MatchTextHeight(e); break;
    case 5: MatchTextAngle(e); break;
    case 6: MatchTextWeight(e); break;
    case 7: MatchSlant(e); break;
    case 8: MatchAspect(e); break;
    default: break;
  }
}

void TakeLineProperty(const EntRecord& e, const EntPropMapRec& map, int32_t tag) {
  switch (tag) {
    case 3: MatchLineType(e); break;
    case 4: if (map.hasSpacing) MatchSpacing(e); break;
    case 5: if (map.hasWeight) MatchWeight(e); break;
    case 6: if (map.hasFactor) MatchFactor(e); break;
    case 7: if (map.elevCount > 0) MatchElevation1(map); break;
    case 8: if (map.elevCount > 1) MatchElevation2(map); break;
    default: break;
  }
}

void TakeHatch(const EntRecord& e, const HatchRec& h, int32_t tag) {
  switch (tag) {
    case 11: MatchHatchKind(h); break;
    case 12: MatchHatchPattern(h); break;
    case 13: MatchHatchScale(e, h); break;
    case 14: MatchHatchAngle(h); break;
    case 15: MatchHatchOrigin(h); break;
    case 16: SetSavevarHatchMode(h.defKind); break;
    case 17: SetSvHatchBndVisible(h.bndVisible != 0); break;
    case 18:
      MatchHatchAll(e, h);
      SetSavevarHatchMode(h.defKind);
      SetSvHatchBndVisible(h.bndVisible != 0);
      break;
    default: break;
  }
}

bool IsIdentifyItem(const std::string& name) {
  static const char* const kPrefixes[] = {"mCrcID", "mCrcPitch", "mCrcSlope", "mCrcGrade", "mCrcSymbEnl",
                                          "mCrcXRefEnl", "mCrcSymbLineFactor"};
  for (const char* p : kPrefixes)
    if (name.rfind(p, 0) == 0) return true;
  return false;
}

bool IsClipboardItem(const std::string& name) {
  return name == "crcPasteMenuItemName" || name == "crcPasteSpecialMenuItemName" ||
         name == "crcPasteAsSymbolMenuItemName" || name == "crcSelectMenuItemName";
}

// ---- Block builders ----

void AddSlopeItems(Builder& b, QAction* identify, const EntRecord& e) {
  SlopeCaptions s;
  if (!SlopeLines(e, s)) return;
  b.Sep(identify);
  b.Text(identify, "mCrcPitch", 0, s.pitch);
  b.Text(identify, "mCrcSlope", 0, s.slope);
  b.Text(identify, "mCrcGrade", 0, s.grade);
}

void AddScaleItems(Builder& b, QAction* identify, const EntRecord& e) {
  const mat4 m = e.matrix;
  const double sx = mat_xscale(m), sy = mat_yscale(m), sz = mat_zscale(m);
  if (e.kind == kEntSymbol) {
    b.Text(identify, "mCrcSymbEnlX", 0, Msg(kMsgScaleX) + Real(sx));
    b.Text(identify, "mCrcSymbEnlY", 0, Msg(kMsgScaleY) + Real(sy));
    b.Text(identify, "mCrcSymbEnlZ", 0, Msg(kMsgScaleZ) + Real(sz));
  } else if (std::fabs(sx - sy) >= 1e-12) {
    b.Text(identify, "mCrcXRefEnlX", 0, Msg(kMsgScaleX) + Real(sx));
    b.Text(identify, "mCrcXRefEnlY", 0, Msg(kMsgScaleY) + Real(sy));
    b.Text(identify, "mCrcXRefEnlZ", 0, Msg(kMsgScaleZ) + Real(sz));
  } else {
    b.Text(identify, "mCrcXRefEnlX", 0, Msg(kMsgXrefScaleUniform) + Real(sx));
  }
  b.Text(identify, "mCrcSymbLineFactor", 0, Msg(kMsgLineTypeFactor) + Real(double{e.spacing} / 384.0));
}

std::string ShapeCaption(const EntRecord& e, const std::string& shape) {
  if (e.kind == kEntSymbol) return shape + " - " + FileNameOf(TrimBlanks(e.sym.symname.str()));
  if (e.kind == kEntXRef) return shape + " - " + FileNameOf(xref_name(e.addr));
  return shape;
}

void BlockA(Builder& b, const CrcEntityInfo& info, const EntRecord& e) {
  std::string name;
  entname(name, 255, e, false, 0);
  b.Text(b.Root(), "mcrcObjectProperties", 0, name + Msg(kMsgObjectPropertiesSuffix));
  b.RootSep();
  QAction* id = b.Sub(b.Root(), "mcrcIdentify", 4579);
  b.Text(id, "mCrcIDShape", 0, ShapeCaption(e, info.shape));
  b.Sep(id);
  b.Text(id, "mCrcIDLayer", 1, info.layer);
  b.Text(id, "mCrcIDColor", 2, info.colour);
  for (int i = 0; i < 6; ++i) b.Text(id, "mCrcIDStr" + std::to_string(i + 1), 3 + i, info.props[static_cast<size_t>(i)]);
  AddSlopeItems(b, id, e);
  if (e.kind == kEntSymbol || e.kind == kEntXRef) AddScaleItems(b, id, e);
  b.RootSep();
  b.Item(b.Root(), "mCrcGetPlane", 1, 4869);
  if (e.kind != kEntPoint) {
    b.RootSep();
    b.Item(b.Root(), "mCrcZoomTo", 1, 5316);
  }
  if (info.hatch) {
    b.Sep(id);
    QAction* hatch = b.Sub(id, "mcrcHatch", 4581);
    for (int i = 0; i < 6; ++i)
      b.Text(hatch, "mCrcIDhStr" + std::to_string(i + 1), 11 + i, info.hatchLines[static_cast<size_t>(i)]);
    if (!info.hatchLines[6].empty()) b.Text(hatch, "mCrcIDhStr7", 17, info.hatchLines[6]);
    b.Sep(hatch);
    b.Item(hatch, "mCrcIDhSetAll", 18, kMsgSetAll);
  }
  b.Sep(id);
  b.Item(id, "mCrcIDSetAll", 9, kMsgSetAll);
}

// One link submenu's add, delete and edit items.
void LinkEditItems(Builder& b, QAction* sub, QAction* nameItem, const std::string& text, const std::string& what,
                   int32_t tag) {
  b.Sep(sub);
  if (text == Msg(kMsgLinkPlaceholder)) {
    nameItem->setEnabled(false);
    b.Item(sub, "mcrcAdd" + what + "Name", tag, 3692);
  } else {
    b.Item(sub, "mcrcDel" + what + "Name", tag, 3693);
    b.Item(sub, "mcrcEdit" + what + "Name", tag, 3694);
  }
}

void SymbolUrlItems(Builder& b, QAction* sub, const EntRecord& e) {
  SymRec def;
  if (!FindSymbolByName(SpaceOf(e), TrimBlanks(e.sym.symname.str()), def)) return;
  TKVAddrSpace* space = AddrSpaceFromId(def.space);
  int32_t n = 0;
  bool first = true;
  ChainWalkGuard guard;
  EntRecord child;
  for (lgl_addr a = def.entfirst; !isnil(a) && guard.Visit(a); a = child.next) {
    if (!ent_getin(child, space, a, false)) break;
    AtrRecord url;
    if (!atr_findin(space, child.atrfirst, kLinkUrl, url)) continue;
    ++n;
    const std::string caption = AtrString(url);
    bool listed = false;
    for (QAction* existing : sub->menu()->actions())
      if (existing->text() == platform::Cp1252ToQString(caption)) listed = true;
    if (listed) continue;
    if (first) b.Sep(sub);
    first = false;
    b.Text(sub, "mCrcSymbolEntURL" + std::to_string(n), 0, caption);
  }
}

void BlockB(Builder& b, const CrcEntityInfo& info, const EntRecord& e) {
  b.RootSep();
  QAction* gtv = b.Sub(b.Root(), "mcrcGTV", 3695);
  QAction* view = b.Text(gtv, "mCrcGTVName", kKeyShowLinkedView, info.viewLink);
  LinkEditItems(b, gtv, view, info.viewLink, "GTV", 1);
  QAction* url = b.Sub(b.Root(), "mCrcURL", 3696);
  QAction* urlName = b.Text(url, "mCrcURLName", 0, info.url);
  LinkEditItems(b, url, urlName, info.url, "URL", 2);
  if (e.kind == kEntSymbol) SymbolUrlItems(b, url, e);
  QAction* file = b.Sub(b.Root(), "mCrcFile", 3697);
  QAction* fileName = b.Text(file, "mCrcFILEName", 0, info.file);
  LinkEditItems(b, file, fileName, info.file, "FILE", 3);
}

// Viewer and sun shading: each item is enabled by the run-time rule, where
// the program has its handler (the viewer's where the player can draw).
void BlockC(Builder& b) {
  b.RootSep();
  b.Item(b.Root(), "mCrco2c", 1, -1710);
  b.Item(b.Root(), "mCrco2cSettingsEntity", 3, 4815);
  if (SvViewerObjectsBy() == 1)
    b.Item(b.Root(), "mCrco2cSettingsColor", 4, 4813);
  else
    b.Item(b.Root(), "mCrco2cSettingsLayer", 5, 4814);
  b.RootSep();
  b.Item(b.Root(), "mCrcLumbrix", 1, -1855);
}

void ClipFixScale(Builder& b, const EntRecord& e, bool noLock) {
  b.RootSep();
  Builder::Tick(b.Item(b.Root(), "mcrcClipMenu", 0, 4910), EntClipped(e));
  b.RootSep();
  Builder::Tick(b.Item(b.Root(), "mcrcTextFixMenu", 0, 5057), EntTextFixed(e));
  if (!noLock) {
    b.RootSep();
    Builder::Tick(b.Item(b.Root(), "mcrcTextScaleDep", 0, 5262), EntScaleDependent(e));
  }
}

void BlockE(Builder& b, const EntRecord& e, bool noLock);

void BlockD(Builder& b, const EntRecord& e, bool noLock) {
  const int32_t kind = e.kind;
  static constexpr int32_t kFlipKinds[] = {16, 17, 19, 20, 24, 26, 11, 21, 12};
  if (std::find(std::begin(kFlipKinds), std::end(kFlipKinds), kind) != std::end(kFlipKinds)) {
    b.RootSep();
    const uint8_t flip = EntFlipNormalsByte(e);
    Builder::Tick(b.Item(b.Root(), "mCrcFlipNormals", flip, -1833), (flip & 1) != 0);
  }
  if (kind == kEntPolygon || kind == kEntSlab) {
    b.RootSep();
    b.Item(b.Root(), "mCrcConvertToPolyline", 1, -1842);
  }
  switch (kind) {
    case kEntText:
      ClipFixScale(b, e, noLock);
      b.RootSep();
      b.Item(b.Root(), "mcrcEditText", 0, 5828);
      break;
    case kEntAtrText:
      ClipFixScale(b, e, noLock);
      break;
    case kEntPlainText:
    case kEntRtfText:
      ClipFixScale(b, e, noLock);
      b.RootSep();
      b.Item(b.Root(), "mcrcExplodeText", 0, 4757);
      b.RootSep();
      b.Item(b.Root(), "mcrcResizeText", 0, 4758);
      b.RootSep();
      b.Item(b.Root(), "mcrcEditPText", 0, 5828);
      break;
    case kEntPolyline:
      if (ent_hasarrow(e)) {
        b.RootSep();
        Builder::Tick(b.Item(b.Root(), "mcrcClipMenu", 0, 4910), EntClipped(e));
        if (!noLock) {
          b.RootSep();
          Builder::Tick(b.Item(b.Root(), "mcrcTextScaleDep", 0, 5262), EntScaleDependent(e));
        }
      }
      break;
    case kEntDimension:
      if (!noLock) {
        b.RootSep();
        Builder::Tick(b.Item(b.Root(), "mcrcDimScaleDep", 0, 5262), EntScaleDependent(e));
      }
      b.RootSep();
      Builder::Tick(b.Item(b.Root(), "mcrcClipMenu", 0, 4910), EntClipped(e));
      b.RootSep();
      b.Item(b.Root(), "mcrcResizeDim", 0, 5723);
      break;
    case kEntSymbol:
      BlockE(b, e, noLock);
      break;
    default:
      break;
  }
}

bool DefinitionHasKind(const EntRecord& e, int32_t kind) {
  SymRec def;
  if (!FindSymbolByName(SpaceOf(e), TrimBlanks(e.sym.symname.str()), def)) return false;
  TKVAddrSpace* space = AddrSpaceFromId(def.space);
  ChainWalkGuard guard;
  EntRecord child;
  for (lgl_addr a = def.entfirst; !isnil(a) && guard.Visit(a); a = child.next) {
    if (!ent_getin(child, space, a, false)) break;
    if (child.kind == kind) return true;
  }
  return false;
}

bool SavedViewNamed(const std::string& name) {
  const std::vector<std::string> views = SavedViewNames();
  for (const std::string& v : views)
    if (SameTextIgnoringCase(v, name)) return true;
  return false;
}

std::string ActiveDrawingFile() {
  const TXRefAddrSpcList* list = CurrentXRefList();
  return list ? list->DrawingName() : std::string();
}

void BlockE(Builder& b, const EntRecord& e, bool noLock) {
  QAction* root = b.Root();
  b.RootSep();
  Builder::Tick(b.Item(root, "mcrcClipMenu", 0, 4910), EntClipped(e));
  b.RootSep();
  Builder::Tick(b.Item(root, "mcrcTextFixMenu", 0, 5057), EntTextFixed(e));
  b.RootSep();
  Builder::Tick(b.Item(root, "mcrcLockTextAngleMenu", 0, 5282), EntLockTextAngle(e));
  b.RootSep();
  if (!noLock) {
    Builder::Tick(b.Item(root, "mcrcTextScaleDep", 0, 5262), EntScaleDependent(e));
    b.RootSep();
  }
  b.Item(root, "mcrcSpellCheck", 0, 6586);
  b.RootSep();
  QAction* count = b.Sub(root, "mSymbolCount", 6591);
  b.Item(count, "mSymbolCountCurrentClick", 0, 6602);
  b.Item(count, "mSymbolCountOnClick", 1, 6601);
  b.Item(count, "mSymbolCountAllClick", 2, 6600);
  b.RootSep();

  const std::string symName = TrimBlanks(e.sym.symname.str());
  const bool symClipsOff = SavevarSymbolClipIgnored();
  QAction* sym = b.Sub(root, "mcrcSymbol", 4835);
  b.Item(sym, "mcrcEditSymbol", 0, 4805);
  b.Item(sym, "mcrcEditSymbolEntities", 1, 4806);
  b.Sep(sym);
  b.Item(sym, "mOpenBrowser", 0, 4836);
  b.Sep(sym);
  if (PlayerAvailable) {
    b.Item(sym, "mSymbol2o2c", 0, 4837);
    b.Sep(sym);
  }
  Builder::Tick(b.Item(sym, "mCrcSymbolSClipEnable", 2, 5732), !symClipsOff);
  QAction* clip = b.Item(sym, "mCrcSymbolSClip", 0, 4870);
  Builder::Tick(clip, xref_clipon(e, true));
  if (symClipsOff) clip->setEnabled(false);
  b.Sep(sym);
  Builder::Tick(b.Item(sym, "mSymbolAutoReload", 0, 5755), HasAttr(e, "*AutoReload*"));
  b.Item(sym, "mSymbolReload", 0, 4838);
  b.Item(sym, "mSymbolReplace", 0, 4839);
  b.Item(sym, "mSymbolRedefine", 0, 4834);
  b.Sep(sym);
  QAction* resetZ = b.Sub(sym, "mSymbolResetZ", 4849);
  b.Item(resetZ, "mSymbolResetZ2Zero", 0, 4850);
  b.Item(resetZ, "mSymbolResetZ2Base", 1, 4851);
  b.Item(resetZ, "mSymbolResetZ2Hite", 2, 4852);
  b.Sep(sym);
  QAction* explode = b.Sub(sym, "mSymbolExplode", 4845);
  b.Item(explode, "mSymbolExplodeCurr", 0, 4846);
  b.Item(explode, "mSymbolExplodeSymb", 1, 4847);
  b.Item(explode, "mSymbolExplodeOrig", 2, 4848);
  b.Sep(explode);
  if (SvSymbolLayerMode() != 0) {
    Builder::Tick(b.ItemLine(explode, "mExplodeOnOnly", 2, 364), ExplodeLayersOnOnly());
    QAction* only2d = b.ItemLine(explode, "mExplode2D", 0, 317);
    Builder::Tick(only2d, SavevarExplode2DOnly());
    if (!SymHas2DOnlyLayer(e)) only2d->setEnabled(false);
    QAction* only3d = b.ItemLine(explode, "mExplode3D", 1, 318);
    Builder::Tick(only3d, SavevarExplode3DOnly());
    if (!SymHas3DOnlyLayer(e)) only3d->setEnabled(false);
  }
  b.Sep(sym);
  b.Item(sym, "mSymbolExplode2XRef", 0, 5192);
  const std::string active = ActiveDrawingFile();
  if (isSelfXrefSymbol(e) && !active.empty() && platform::FileExists(active))
    b.Item(sym, "mSymbolExplode2SelfXRef", 0, 5194);
  b.Sep(sym);
  b.Item(sym, "mSymbolReports", 0, 4844);
  b.Item(sym, "mEditField", 0, 4840);
  if (DefinitionHasKind(e, kEntAtrText)) {
    b.Sep(sym);
    b.Item(sym, "mEditSymbolAttributes", 0, 4841);
    b.Item(sym, "mRedefineSymbolAttributes", 0, 5883);
  }
  // The update item's tag says where the picture comes from: the file
  // (1) or the saved view (2).
  const uint8_t hidden = SymHiddenLineBits(e);
  if (HiddenSymbolFileFound(e)) {
    b.Sep(sym);
    b.Item(sym, "mCrcXRefUpdateHide", kHiddenFromFile, 5294);
    b.Item(sym, "mCrcXrefUnHide", 0, 5293);
  }
  if ((hidden & 4) && SavedViewNamed(symName)) {
    b.Sep(sym);
    b.Item(sym, "mCrcXRefUpdateHide", kHiddenFromView, 5294);
  }
  b.Sep(sym);
  b.Item(sym, "mSymbolSaveAsClick", 0, 5505);
  if (platform::FileExists(symName + Msg(kMsgSymbolFileExt))) {
    b.Sep(sym);
    b.Item(sym, "mSymbolOpenFolderClick", 0, 5817);
  }
  if (SvSymbolLayerMode() == 2) {
    b.Sep(sym);
    Builder::Tick(b.Item(sym, "mCrcSymGTVLink", 0, 5710), SymInstViewLinked(e));
    b.Sep(sym);
    QAction* reset = b.Sub(sym, "mResetLayers", 6488);
    b.Item(reset, "mResetLayersInstance", 0, 6489);
    b.Item(reset, "mResetLayersAll", 1, 6490);
    b.Sep(sym);
    b.Item(sym, "mManageSymbolLayers01", -1, 6517);
  }
}

bool KnockOutEnlargementKind(int32_t kind) {
  return kind == kEntText || kind == kEntDimension || kind == kEntAtrText || kind == kEntPlainText ||
         kind == kEntRtfText;
}

void XrefItems(Builder& b, const EntRecord& e, bool nestingOn) {
  QAction* root = b.Root();
  if (!xref_loaded(e)) {
    if (e.xref.xrefidx == kXrefDeferred) {
      b.RootSep();
      QAction* x = b.Sub(root, "mcrcXRef", 4396);
      b.Item(x, "mCrcXrefUnSuppress", 0, 4859);
    }
    return;
  }
  const bool clipsOff = SavevarXrefClipIgnored();
  b.RootSep();
  Builder::Tick(b.Item(root, "mcrcClipMenu", 0, 4910), EntClipped(e));
  b.RootSep();
  Builder::Tick(b.Item(root, "mcrcTextFixMenu", 0, 5057), EntTextFixed(e));
  b.RootSep();
  QAction* x = b.Sub(root, "mcrcXRef", 4396);
  b.Item(x, "mCrcXrefOpen", 0, 4394);
  b.Sep(x);
  b.Item(x, "mCrcXrefManager", 0, 3925);
  b.Sep(x);
  b.Item(x, "mCrcXrefRefresh", 1, 3000);
  b.Item(x, "mCrcXrefReload", 0, 3001);
  b.Sep(x);
  QAction* bind = b.Sub(x, "mCrcBind", 4391);
  b.Item(bind, "mCrcBindAll", 0, 4392);
  QAction* bindOn = b.Item(bind, "mCrcBindOn", 1, 4393);
  if (!HasAttr(e, "XREF-LAYER")) bindOn->setEnabled(false);
  QAction* bindSym = b.Item(bind, "mCrcBindToSym", 1, 5052);
  if (!xref_has_content(e)) bindSym->setEnabled(false);
  b.Item(x, "mCrcXrefRedefine", 0, 4395);
  b.Sep(x);
  QAction* resetZ = b.Sub(x, "mXRefResetZ", 4849);
  b.Item(resetZ, "mXRefResetZ2Zero", 0, 4850);
  b.Item(resetZ, "mXRefResetZ2Base", 1, 4851);
  b.Item(resetZ, "mXRefResetZ2Hite", 2, 4852);
  b.Sep(x);
  b.Item(x, "mCrcXrefSuppress", 0, 4860);
  b.Sep(x);
  Builder::Tick(b.Item(x, "mCrcXrefXClipEnable", 1, 5731), !clipsOff);
  QAction* clip = b.Item(x, "mCrcXrefXClip", 0, 4368);
  Builder::Tick(clip, xref_clipon(e, true));
  if (clipsOff) clip->setEnabled(false);
  b.Sep(x);
  Builder::Tick(b.Item(x, "mCrcXRefNest", 0, 4443), nestingOn);
  b.Sep(x);
  b.Item(x, "mCrcXrefRename", 0, 4908);
  b.Sep(x);
  b.Item(x, "mCrcXrefHide", 0, 5292);
  b.Sep(x);
  Builder::Tick(b.Item(x, "mCrcXRefSnapping", 0, 5532), !EntDispBit(e, kDispBitSnapOff));
  b.Sep(x);
  Builder::Tick(b.Item(x, "mCrcXRefHatchOn", 2, 6831), XrefHatchOn(e));
  Builder::Tick(b.Item(x, "mCrcXRefFillOn", 3, 6832), XrefFillOn(e));
  b.Sep(x);
  QAction* wall = b.Sub(x, "mCrcXRefWallHatchFill", 5681);
  Builder::Tick(b.Item(wall, "mCrcXRefWallHatchOff", 0, 5682), !EntDispBit(e, kDispBitWallHatchOff));
  Builder::Tick(b.Item(wall, "mCrcXRefWallFillOff", 1, 5683), !EntDispBit(e, kDispBitWallFillOff));
  b.Sep(x);
  Builder::Tick(b.Item(x, "mCrcXRefGTVLink", 0, 5710), XrefViewLinked(e));
}

int32_t IntAttr(const EntRecord& e, std::string_view name, int32_t def) {
  AtrRecord a;
  if (!atr_findin(SpaceOf(e), e.atrfirst, name, a)) return def;
  return a.atrtype == 0 ? int32_t{a.value.intVal} : def;
}

void PdfPageItems(Builder& b, const EntRecord& e, bool noLock) {
  QAction* root = b.Root();
  const bool hasScale = HasAttr(e, "PDF2BMPSCL");
  if (hasScale && !noLock) {
    b.RootSep();
    Builder::Tick(b.Item(root, "mcrcPDFScaleDep", 0, 5262), EntScaleDependent(e));
  }
  b.RootSep();
  QAction* image = b.Sub(root, "mcrcBMP2IMG", 6740);
  QAction* reconvert = b.Sub(image, "mcrcPDFReconvert", 6741);
  const int32_t dpi = IntAttr(e, "PDF2BMPDPI", 0);
  bool listed = false;
  for (int32_t d = 100; d <= 600; d += 100) {
    QAction* item = b.Text(reconvert, "mCrc" + std::to_string(d) + "DPI", d, std::to_string(d) + " DPI");
    Builder::Tick(item, d == dpi);
    listed = listed || d == dpi;
  }
  if (!listed) {
    QAction* custom = b.Text(reconvert, "mCrcCustom", dpi, Msg(kMsgPdfCustomDpi) + std::to_string(dpi) + " DPI");
    Builder::Tick(custom, true);
  }
  if (!hasScale) b.Item(image, "mCrcPDFResize", 1, 6745);
}

void BlockF(Builder& b, const EntRecord& e, bool nestingOn, bool noLock) {
  QAction* root = b.Root();
  const int32_t kind = e.kind;
  if (ent_canfill(e) && !HasAttr(e, kFillAtrName) && !HasAttr(e, kImageAspectAtrName) &&
      !HasAttr(e, kImageStretchAtrName)) {
    const uint8_t mode = EntKnockOutMode(e);
    b.RootSep();
    Builder::Tick(b.Item(root, "mcrcKnockOut", 0, 5552), mode != 0);
    if (mode != 0 && ent_fillablekind(e))
      Builder::Tick(b.Item(root, "mcrcKnockOutBorder", 0, 5554), mode == 2);
    if (mode != 0 && KnockOutEnlargementKind(kind)) {
      double x = 1.0, y = 1.0;
      AtrRecord enl;
      if (atr_findin(SpaceOf(e), e.atrfirst, "KnockOut_ENL", enl) && enl.atrtype == 5) {
        const point p = enl.value.pntVal;
        x = p.x;
        y = p.y;
      }
      b.Text(root, "mcrcKnockOutEnlargementX", 0, Msg(5698) + ": " + Real(x));
      b.Text(root, "mcrcKnockOutEnlargementY", 1, Msg(5699) + ": " + Real(y));
    }
  }
  if (kind == kEntAtrText) {
    b.RootSep();
    b.Item(root, "mcrcEditAttribute", 0, 5882);
  }
  if (kind == kEntPlainText) {
    b.RootSep();
    Builder::Tick(b.Item(root, "mcrcLinefeed", 0, 6368), ParaLineFeedIsHeight(e));
  }
  if (kind == kEntText || kind == kEntPlainText || kind == kEntRtfText || kind == kEntAtrText) {
    b.RootSep();
    b.Item(root, "mcrcSpellCheck", 0, 6586);
  }
  if (kind == kEntDoor || kind == kEntWindow) {
    b.RootSep();
    QAction* count = b.Sub(root, "mSmartStyleCount", 6591);
    b.Item(count, "mSmartStyleCountActiveClick", 0, 6602);
    b.Item(count, "mSmartStyleCountOnClick", 1, 6601);
    b.Item(count, "mSmartStyleCountAllClick", 2, 6600);
  }
  if (kind == kEntXRef) XrefItems(b, e, nestingOn);
  if (kind == kEntPolyline && HasAttr(e, "PDF2BMPNAME")) PdfPageItems(b, e, noLock);
}

}  // namespace

bool HiddenSymbolFileFound(const EntRecord& e) {
  AtrRecord xref;
  if (!(SymHiddenLineBits(e) & 2) || !atr_findin(AddrSpaceFromId(e.space), e.atrfirst, "KV-XREF", xref)) return false;
  std::string file = TrimBlanks(AtrString(xref));
  return xref_findfile(file, 255) && platform::FileExists(file);
}

bool PopupNoLockSize() { return Read_Ini_Bool("General", "No LockSize", false); }

MenuHandler ContextItemHandler(const std::string& name) {
  if (IsIdentifyItem(name)) return [](QAction* item) { IdentifyContextAction(MenuTag(item)); };
  if (name == "mCrcGTVName")
    return [](QAction* item) {
      if (const int32_t key = MenuTag(item)) DispatchKey(key);
    };
  if (IsClipboardItem(name)) return EditCommandHandler(MainWindow(), name);
  if (MenuHandler h = EntityContextHandler(name)) return h;
  if (MenuHandler h = SymbolContextHandler(name)) return h;
  if (MenuHandler h = XrefContextHandler(name)) return h;
  if (name == "crcAlphaBlendAEC") return [](QAction*) { AlphaBlendCmd(); };
  if (MenuHandler h = PdfContextHandler(name)) return h;
  return nullptr;
}

// ---- texts ----

void FillLinkTexts(const EntRecord& e, CrcEntityInfo& info) {
  const std::string none = Msg(kMsgLinkPlaceholder);
  info.viewLink = info.url = info.file = none;
  TKVAddrSpace* space = SpaceOf(e);
  ChainWalkGuard guard;
  AtrRecord a;
  for (lgl_addr at = e.atrfirst; !isnil(at) && guard.Visit(at);) {
    if (!ReadAttribRecord(a, space, at)) break;
    const std::string name = Upper(AtrName(a));
    if (name == kLinkView) {
      info.viewLink = Cut(AtrString(a), 255);
    } else if (name == kLinkUrl) {
      info.url = Cut(AtrString(a), 255);
    } else if (name == kLinkFile) {
      const std::string value = AtrString(a);
      const std::string path = SplitLinkValue(value).first;
      info.file = value;
      if (!platform::FileExists(path)) {
        const std::string candidate = FolderOf(ActiveDrawingFile()) + FileNameOf(path);
        if (!FolderOf(ActiveDrawingFile()).empty() && platform::FileExists(candidate)) info.file = candidate;
      }
      info.file = Cut(info.file, 255);
    }
    at = a.next;
  }
}

void FillIdentifyTexts(const EntRecord& e, CrcEntityInfo& info) {
  entname(info.shape, kIdMax, e, false, 0);
  LyrRecord layer;
  info.layer = Msg(kMsgIdLayer);
  if (lyr_get(e.layer, layer)) info.layer += TrimBlanks(GetFullLayerName(layer));
  info.colour = Msg(kMsgIdColour) + PaletteColorNameStr(e.color);
  auto& p = info.props;
  const int32_t kind = e.kind;
  if (kind == kEntText || kind == kEntAtrText || kind == kEntPlainText) {
    std::string font;
    double size = 0, angle = 0, slant = 0, aspect = 0;
    int32_t weight = e.weight;
    if (kind == kEntPlainText) {
      if (const TKVRTFText* para = ParaTextOf(e)) {
        font = para->GetFontName();
        size = para->Block2.TextHeight;
        angle = para->Block1.Angle;
        slant = para->Block2.Slant;
        aspect = para->Block2.Aspect;
        weight = para->Block2.Weight;
      }
    } else {
      font = e.text.font.str();
      size = std::fabs(double{e.text.size});
      angle = e.text.angle;
      slant = e.text.slant;
      aspect = e.text.aspect;
    }
    std::string ang, sl;
    strcat_ang(ang, kIdMax, true, angle);
    strcat_ang(sl, kIdMax, true, slant);
    p[0] = Msg(kMsgTextFont) + font;
    p[1] = Msg(kMsgTextSize) + Dis(size);
    p[2] = Msg(kMsgTextAngle) + ang;
    p[3] = Msg(kMsgTextWeight) + std::to_string(weight);
    p[4] = Msg(kMsgTextSlant) + sl;
    p[5] = Msg(kMsgTextAspect) + Real(aspect);
  } else {
    const EntPropMapRec map = EntPropMap(e);
    line_desc desc;
    p[0] = Msg(kMsgLineType) + (GetLineTypeDesc(e.ltype, desc) ? TrimBlanks(desc.name) : std::string());
    p[1] = Msg(kMsgSpacing) + (map.hasSpacing ? Dis(e.spacing) : std::string());
    p[2] = Msg(kMsgWeight) + (map.hasWeight ? std::to_string(int32_t{e.weight}) : std::string());
    p[3] = Msg(kMsgFactor) + (map.hasFactor ? Dis(e.factor) : std::string());
    const bool lowHigh = map.elevCount >= kElevLowHigh;
    p[4] = Msg(lowHigh ? kMsgZLow : kMsgZBase) + (map.elevCount >= 1 ? Dis(map.elev1) : std::string());
    p[5] = Msg(lowHigh ? kMsgZHigh : kMsgZHeight) + (map.elevCount >= 2 ? Dis(map.elev2) : std::string());
  }
  for (std::string& s : p) s = Cut(s, kIdMax);
  info.shape = Cut(info.shape, kIdMax);
  info.layer = Cut(info.layer, kIdMax);
  info.colour = Cut(info.colour, kIdMax);
}

void FillHatchLines(const EntRecord& e, CrcEntityInfo& info) {
  HatchRec h;
  info.hatch = PickedHatchDef(e, h);
  for (std::string& s : info.hatchLines) s.clear();
  if (!info.hatch) return;
  const int32_t kind = h.defKind;
  const int32_t sub = h.fillRule;
  auto& l = info.hatchLines;
  if (kind >= 1 && kind <= 3)
    l[0] = Msg(kMsgHatchPlain);
  else if (kind == 4 || (kind >= 11 && kind <= 13))
    l[0] = Msg(kMsgHatchAssociative);
  l[1] = Msg(kMsgHatchPattern) + TrimBlanks(HatchRecName(h));
  l[2] = Msg(kMsgHatchScale) + Real(h.scale);
  std::string ang;
  strcat_ang(ang, kIdMax, true, h.angle);
  l[3] = Msg(kMsgHatchAngle) + ang;
  l[4] = Msg(kMsgHatchOrigin);
  l[5] = Msg(kMsgHatchKind);
  if (kind >= 1 && kind <= 3)
    l[5] += Msg(kMsgHatchRuleFirst + kind - 1);
  else if (kind >= 11 && kind <= 13)
    l[5] += Msg(kMsgHatchRuleFirst + kind - 11);
  else if (kind == 4)
    l[5] += Msg(sub >= 1 && sub <= 3 ? kMsgHatchSub + sub : kMsgHatchRuleFirst);
  if (kind == 4 || kind > 10) l[6] = Msg(kMsgHatchSub) + Msg(h.bndVisible ? kMsgHatchBoundaryOn : kMsgHatchBoundaryOff);
  for (std::string& s : l) s = Cut(s, kIdMax);
}

bool SlopeLines(const EntRecord& e, SlopeCaptions& out) {
  double a = 0.0;
  bool down = false;
  switch (e.kind) {
    case kEntLine: {
      const point p = e.line.p1, q = e.line.p2;
      a = ReduceToQuarter(std::atan2(q.y - p.y, q.x - p.x) - Cursor().snap_rotation.angle - SavevarBaseAngle());
      down = q.y < p.y;
      break;
    }
    case kEntLine3D: {
      const point p = e.line.p1, q = e.line.p2;
      const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
      const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (!(len > 0.0)) return false;
      a = ReduceToQuarter(std::acos(std::clamp(dz / len, -1.0, 1.0)) + kPi / 2.0);
      down = p.z > q.z;
      break;
    }
    case kEntPolygon:
    case kEntSlab: {
      const int32_t n = std::clamp<int32_t>(int32_t{e.poly.nverts}, 0, kPolyMaxVerts);
      std::vector<point> v;
      for (int32_t i = 0; i < n; ++i) {
        const point p = e.poly.verts[i];  // copied out of the packed record
        v.push_back(p);
      }
      if (!NormalAngle(v, a)) return false;
      break;
    }
    case kEntBox: {
      std::vector<point> v;
      for (int i = 0; i < 3; ++i) v.push_back(e.box.corners[i]);
      if (!NormalAngle(v, a)) return false;
      break;
    }
    default:
      return false;
  }
  std::string prefix, value;
  cvslopest(prefix, kCaptionMax, value, false, a, kCaptionMax);
  out.pitch = Cut(prefix + value, kCaptionMax);
  cvslopeRatio(prefix, kCaptionMax, value, false, true, down ? -a : a, kCaptionMax);
  out.slope = Cut(prefix + value, kCaptionMax);
  cvslopePercent(prefix, kCaptionMax, value, false, a, kCaptionMax);
  out.grade = Cut(prefix + value, kCaptionMax);
  return true;
}

void IdentifyContextAction(int32_t tag) {
  EntRecord e;
  const lgl_addr at = RightClickAddress();
  if (tag == 0 || isnil(at) || !ent_get(e, at, true)) {
    EndContextEntity();
    return;
  }
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  if (undo) undo->AddStop();
  const EntPropMapRec map = EntPropMap(e);
  const int32_t kind = e.kind;
  const bool text = kind == kEntText || kind == kEntAtrText || kind == kEntPlainText;
  const bool quiet = MatchQuiet();
  if (tag == 9) SetMatchQuiet(true);
  if (tag == 1 || tag == 9) MatchLayer(e);
  if (tag == 2 || tag == 9) MatchColour(e);
  if (tag >= 3 && tag <= 8) {
    if (text)
      TakeTextProperty(e, tag);
    else
      TakeLineProperty(e, map, tag);
  }
  if (tag == 9) {
    for (int32_t t = 3; t <= 8; ++t) {
      if (text)
        TakeTextProperty(e, t);
      else
        TakeLineProperty(e, map, t);
    }
    if (kind == kEntPlainText || kind == kEntRtfText) MatchParaFrame(e);
    if (kind == kEntDimension) MatchDimSettings(e);
    AtrRecord arrow;
    if (ent_getarrow(e, arrow)) MatchArrowSettings(arrow, e.scaledep);
  }
  SetMatchQuiet(quiet);
  if (tag >= 11 && tag <= 18) {
    HatchRec h;
    if (PickedHatchDef(e, h)) TakeHatch(e, h, tag);
  }
  EndContextEntity();
  if (undo) undo->AddStop();
}

// ---- the popup ----

void TMenuItemClass::CrcMenuPopup() {
  QMenu* menu = owner_->CrcMenu();
  if (!menu) return;
  FreeMenuItems(menu);
  // A popup closed without a choice left its entity highlighted.
  if (SavevarContextEntityActive()) {
    EntRecord old;
    const lgl_addr at = RightClickAddress();
    if (!isnil(at) && ent_get(old, at, false) && lyr_ontestcur(old.layer)) {
      hiliteEnt(false, old, false, false, true, true);
      MyBitBlast();
    }
    SetSavevarContextEntityActive(false);
  }
  EntRecord& e = RightClickEntity();
  EntRecord found;
  bool have = false;
  try {
    have = ContextEntity(found) && found.kind >= kEntKindMin && found.kind <= kEntKindMax;
  } catch (const std::exception&) {
    have = false;
  }
  if (!have) {
    e = EntRecord{};
    RightClickAddress() = lgl_addr{};
    BuildNoEntityMenu();
    return;
  }
  e = found;
  RightClickAddress() = found.addr;
  if (lyr_ontestcur(found.layer)) {
    hiliteEnt(true, found, false, false, true, false);
    MyBitBlast();
  }
  SetSavevarContextEntityActive(true);
  CrcEntityInfo info;
  info.entity = &e;
  info.kind = e.kind;
  info.nestingOn = e.kind == kEntXRef && XrefNestingOn(e);
  FillLinkTexts(e, info);
  FillIdentifyTexts(e, info);
  FillHatchLines(e, info);
  BuildEntityMenu(info);
}

void TMenuItemClass::BuildNoEntityMenu() {
  QMenu* menu = owner_->CrcMenu();
  if (!menu) return;
  Builder b(*this, menu);
  b.ItemLine(b.Root(), "crcPasteMenuItemName", 5, 26);
  b.ItemLine(b.Root(), "crcPasteSpecialMenuItemName", 6, 27);
  b.ItemLine(b.Root(), "crcPasteAsSymbolMenuItemName", 8, 322);
  b.ItemLine(b.Root(), "crcSelectMenuItemName", 7, 28);
  b.RootSep();
  b.Item(b.Root(), "crcSaveInstancedSymbols", 1, 5716);
  b.RootSep();
  std::string alpha = Msg(kMsgAlphaBlend);
  const bool blending = DrawingAlphaBlend();
  if (blending)
    alpha += " (" + std::to_string(static_cast<int>(std::lround(DrawingAlphaValue() * 100.0 / 255.0))) + "%)";
  Builder::Tick(b.Text(b.Root(), "crcAlphaBlendAEC", 1, alpha), blending);
  b.RootSep();
  Builder::Tick(b.Item(b.Root(), "crcToggleXClips", 0, 5731), !SavevarXrefClipIgnored());
  Builder::Tick(b.Item(b.Root(), "crcToggleSClips", 1, 5732), !SavevarSymbolClipIgnored());
}

void TMenuItemClass::BuildEntityMenu(const CrcEntityInfo& info) {
  QMenu* menu = owner_->CrcMenu();
  if (!menu || !info.entity) return;
  const EntRecord& e = *info.entity;
  const bool noLock = PopupNoLockSize();
  Builder b(*this, menu);
  BlockA(b, info, e);
  BlockB(b, info, e);
  BlockC(b);
  BlockD(b, e, noLock);
  BlockF(b, e, info.nestingOn, noLock);
}

}  // namespace krvn
