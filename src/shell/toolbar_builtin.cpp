#include "shell/toolbar_builtin.h"

#include <QtGui/QAction>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <cctype>

#include "commands/dialog_commands.h"
#include "commands/function_labels.h"
#include "commands/objsnap_menu.h"
#include "commands/state_machine.h"
#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/snap_settings.h"
#include "database/layers.h"
#include "platform/qt_text.h"
#include "commands/pick_state.h"
#include "commands/shell_services.h"

namespace krvn {

using platform::Cp1252ToQString;

namespace {

constexpr int32_t kMenuSpelling = 601;
constexpr int32_t kCmdSpellCheck = 132;
constexpr int32_t kCmdHyperlink = 169;
constexpr int32_t kCmdDrawOrder = 1;
constexpr int32_t kCmdTagsFirst = 2;
constexpr int32_t kCmdTagsLast = 14;

QString Text(const std::string& s) { return Cp1252ToQString(s).trimmed(); }

// ---- standard toolbar tables ----

struct StdButton {
  int32_t tag;  // -1: separator
  const char* menu;
  const char* icon;
};
constexpr StdButton kStandard[] = {
    {0, "mNew", "STD_NewFile"},           {1, "mOpen", "STD_OpenFile"},
    {2, "mSave", "STD_Save"},             {-1, nullptr, nullptr},
    {3, "mPrint", "STD_Print"},           {4, "mSpellCheck", "STD_SpellCheck"},
    {-1, nullptr, nullptr},               {8, "mEditSelect", "STD_ClipboardSelect"},
    {5, "mEditCut", "STD_Cut"},           {6, "mEditCopy", "STD_Copy"},
    {7, "mEditPaste", "STD_Paste"},       {-1, nullptr, nullptr},
    {9, "mEditUndo", "STD_Undo"},         {10, "mEditRedo", "STD_Redo"},
    {-1, nullptr, nullptr},               {11, "mInsXRef", "STD_InsertXRef"},
    {12, "mInsPic", "STD_InsertBMP"},     {13, "mHyperLink", "STD_Hyperlink"},
    {-1, nullptr, nullptr},               {14, "DummyMenuItemName", "STD_order"},
    {-1, nullptr, nullptr},               {15, "mHelpKorvane", "std_help"},
    {-1, nullptr, nullptr},
};
constexpr int32_t kDrawOrderLabel = 1235;

struct OrderItem {
  int32_t tag;
  const char* icon;
  int32_t label;
  int32_t key;
};
constexpr OrderItem kDrawOrder[] = {
    {18, "STD_inFront", 1130, 324}, {19, "STD_behind", 1156, 340}, {16, "STD_tofront", 1158, 342},
    {17, "STD_toback", 1157, 343},  {20, "STD_swap", 1181, 345},
};

std::string MenuHint(QAction* item) {
  if (!item) return {};
  QString t = item->text();
  t.remove(QLatin1Char('&'));
  return platform::QStringToCp1252(t);
}

// ---- object snap table ----

enum class SnapKind : uint8_t { AllOff, Bit, LayerSnap, OnScreen, Offset, Dialog, Hatch, FastSym, Fast3D, Aperture };
struct SnapEntry {
  const char* key;
  bool def;
  int32_t hint;
  int32_t tag;
  const char* icon;
  SnapKind kind;
};
constexpr SnapEntry kSnap[] = {
    {"All Off", true, 6262, 430, "None", SnapKind::AllOff},
    {"Layer Snap", true, 6263, -222, "LyrSnap", SnapKind::LayerSnap},
    {"On Screen", false, 6272, 1389, "OnScreen", SnapKind::OnScreen},
    {"Nearest", false, 6261, 0, "Nearest", SnapKind::Bit},
    {"End Point", true, 6264, 1, "EndPnt", SnapKind::Bit},
    {"Mid Point", true, 6265, 2, "MidPnt", SnapKind::Bit},
    {"Intersection", true, 6266, 6, "Intsect", SnapKind::Bit},
    {"Center Point", true, 6267, 3, "CntrPnt", SnapKind::Bit},
    {"Quadrant", true, 6268, 5, "Quadrant", SnapKind::Bit},
    {"Tangent", true, 6269, 9, "Tangent", SnapKind::Bit},
    {"Number of Points", true, 6270, 11, "NoPnts", SnapKind::Bit},
    {"Perpendicular", true, 6271, 8, "Perp", SnapKind::Bit},
    {"Virtual", false, 6273, 12, "Virtual", SnapKind::Bit},
    {"Offset", false, 6402, 1368, "Offset", SnapKind::Offset},
    {"Offset Distance", false, 6279, 5019, "OffsetDist", SnapKind::Dialog},
    {"Search Hatch", false, 6274, 77, "SrchHatch", SnapKind::Hatch},
    {"Fast Symbol", false, 6275, 630, "FastSym", SnapKind::FastSym},
    {"Fast 3D", false, 6276, 631, "Fast3D", SnapKind::Fast3D},
    {"Quick", false, 6277, 10, "Quick", SnapKind::Bit},
    {"Selection Set", false, 6278, 15, "SelSet", SnapKind::Bit},
    {"Miss Distance", true, 6280, 5017, "MissDist", SnapKind::Dialog},
    {"Aperture On/Off", true, 6281, 601, "ApertureON", SnapKind::Aperture},
};
constexpr int32_t kCmdSnapCount = 5018;

const SnapEntry* SnapOfItem(const QAction* item) {
  const int i = item ? item->property("snapIndex").toInt() : -1;
  return i >= 0 && i < static_cast<int>(std::size(kSnap)) ? &kSnap[i] : nullptr;
}

bool SnapBit(int32_t bit) { return (SavevarSnapModes() >> bit) & 1; }

void FlipFlag(bool (*get)(), void (*set)(bool), int32_t on, int32_t off) {
  bool v = get();
  msgtoggle(v, on, off);
  set(v);
}

bool SnapChecked(const SnapEntry& e) {
  switch (e.kind) {
    case SnapKind::AllOff: return SavevarSnapModes() == 0;
    case SnapKind::Bit: return SnapBit(e.tag);
    case SnapKind::LayerSnap: return SavevarSnapSwitch1315();
    case SnapKind::OnScreen: return SavevarSnapOnScreen();
    case SnapKind::Offset: return SavevarSnapOffsetOn();
    case SnapKind::Dialog: return false;
    case SnapKind::Hatch: return SavevarSnapHatchLines();
    case SnapKind::FastSym: return SnapSwitches.fast_symbol != 0;
    case SnapKind::Fast3D: return SnapSwitches.fast_3d != 0;
    case SnapKind::Aperture: return SavevarPickMarker();
  }
  return false;
}

// ---- pads ----

struct PadItem {
  const char* icon;
  int32_t hint;
  int32_t code;
};
constexpr PadItem kNavigation[9] = {
    {"ZoomIn", -1284, 337},  {"PanUp", -1279, 328},  {"Identify", -1280, 6502},
    {"PanLeft", -1281, 331}, {"ReCalc", -1282, 6500}, {"PanRight", -1283, 333},
    {"ZoomOut", -1278, 329}, {"PanDown", -1285, 336}, {"ZoomArea", -1286, 6503},
};
// With the view mode each item stands for.
struct ProjItem {
  PadItem item;
  int32_t mode;
};
constexpr ProjItem kProjection[9] = {
    {{"parallel", -1287, 384}, 1},  {{"frontelev", -1288, 387}, 7}, {{"perspective", -1289, 386}, 3},
    {{"leftelev", -1290, 389}, 6},  {{"plan", -1291, 385}, 0},      {{"rightelev", -1292, 390}, 5},
    {{"isometric", -1293, 392}, 4}, {{"rearelev", -1294, 388}, 8},  {{"oblique", -1295, 391}, 2},
};

// A 3 by 3 pad of buttons in one widget of the toolbar.
std::vector<QAction*> AddPad(platform::TUserImageList& list, const PadItem* items, bool checkable) {
  auto* pad = new QWidget(list.Toolbar());
  auto* grid = new QGridLayout(pad);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  std::vector<QAction*> actions;
  for (int i = 0; i < 9; ++i) {
    auto* a = new QAction(pad);
    platform::TUserImageList::SetTag(a, items[i].code);
    a->setIcon(list.Icon(list.IconIndex(items[i].icon)));
    a->setToolTip(Text(msg_get(items[i].hint)));
    a->setCheckable(checkable);
    // A checkable item lights as the click toggles it; only the view mode
    // that results may light one (SyncMode), or the isometric item, which
    // ends in the parallel mode, would stay lit beside the parallel one.
    QObject::connect(a, &QAction::triggered, a, [a, checkable] {
      if (checkable) a->setChecked(!a->isChecked());
      toolbar_code_click(a);
    });
    auto* b = new QToolButton(pad);
    b->setDefaultAction(a);
    b->setAutoRaise(true);
    b->setIconSize(QSize(list.IconSize(), list.IconSize()));
    b->setObjectName(QString::fromLatin1(items[i].icon));
    grid->addWidget(b, i / 3, i % 3);
    actions.push_back(a);
  }
  list.AddWidget(pad);
  return actions;
}

// ---- context view ----

struct ViewEntry {
  const char* key;  // nullptr: separator
  int32_t tag;
  int32_t hint;
  const char* icon;
  uint8_t when;  // 0 always, 1 not perspective, 2 parallel family, 3 perspective
};
constexpr ViewEntry kViewEntries[] = {
    {"Refresh View", 27, -1297, "STD_REFRESH", 0}, {nullptr, 0, 0, nullptr, 0},
    {"Object Viewer", 243, -1298, "ObjectViewer", 0}, {"Lumbrix", 7108, -1820, "Lumbrix", 0},
    {"OpenGL Shader", 1, -1299, "OpenGLShader", 0}, {"Hidden Line Removal", 2, -1300, "HLR", 0},
    {nullptr, 0, 0, nullptr, 0}, {"Add GoTo View", 3, -1301, "AddView", 0},
    {"Update GoTo View", 4, -1302, "UpdateView", 0}, {nullptr, 0, 0, nullptr, 0},
    {"New Clip Cube", 5, -1303, "ClipCubeNew", 1}, {"Clip Cube On", 0, -1304, "ClipCubeOn", 1},
    {nullptr, 0, 0, nullptr, 1}, {"Rotate +Y", 2005, -933, "ROTATEPOSY", 2},
    {"Rotate -Y", 2006, -934, "ROTATENEGY", 2}, {"Rotate +X", 2001, -929, "ROTATEPOSX", 2},
    {"Rotate -X", 2002, -930, "ROTATENEGX", 2}, {"Walk Forward", 2007, -940, "WALKFWD", 3},
    {"Walk Backward", 2008, -941, "WALKBACK", 3}, {"Step Left", 2013, -947, "STEPLEFT", 3},
    {"Step Right", 2014, -946, "STEPRIGHT", 3}, {"Step Up", 2011, -944, "STEPUP", 3},
    {"Step Down", 2012, -945, "STEPDOWN", 3}, {"Look Up", 2015, -948, "LOOKUP", 3},
    {"Look Down", 2016, -949, "LOOKDOWN", 3}, {"Look Left", 2009, -943, "LOOKLEFT", 3},
    {"Look Right", 2010, -942, "LOOKRIGHT", 3},
};

constexpr int32_t kLetterCodes[11] = {531, 528, 515, 2100, 2101, 2102, 2103, 2104, 2105, 2106, 2108};
constexpr int32_t kLetterMessages[11] = {3969, 3970, 3971, 3972, 3973, 3974, 3975, 3976, 3977, 3978, 5662};
constexpr const char* kLetterIcons[11] = {"Letter_S", "Letter_W", "Letter_O", "Letter_T", "Letter_H", "Letter_L",
                                          "Letter_U", "Letter_D", "Letter_F", "Letter_B", "Letter_K"};
constexpr int32_t kMsgWallTypeCaption = 4802;

}  // namespace

// ---- click rules ----

void toolbar_code_click(QAction* item) {
  const int32_t tag = platform::TUserImageList::Tag(item);
  if (tag == 0) return;
  keyqueue_clear();
  CommandShell().DispatchKey(tag);
}

std::array<bool, 11> letter_flags() {
  const auto byte = [](size_t offset) { return Savevar.Get<uint8_t>(offset) != 0; };
  LyrRecord layer{};
  lgl_addr current{};
  getlyrcurr(current);
  const bool s = !isnil(current) && lyr_get(current, layer) && layer.sflag1 != 0;
  return {s,          SavevarWallsOn() == 1,          byte(540), byte(492), byte(1137), byte(494),
          byte(412), byte(1056),                      byte(495), byte(543), byte(1948)};
}

namespace {

// While the window shows the plotter's layout sheet, snaps and their
// letters mean nothing on it: their toolbars take no clicks.
bool PlotLayoutShown() { return PickWindow().plot_layout_mode; }

}  // namespace

void letter_click(QAction* item) {
  if (PlotLayoutShown()) return;
  const int32_t tag = platform::TUserImageList::Tag(item);
  if (tag < 0 || tag > 10) return;
  keyqueue_clear();
  CommandShell().DispatchKey(kLetterCodes[tag]);
}

void ctxview_click(QAction* item) {
  keyqueue_clear();
  switch (const int32_t tag = platform::TUserImageList::Tag(item)) {
    case 1: CommandShell().DispatchKey(6054); CommandShell().DispatchKey(315); break;
    case 2: CommandShell().DispatchKey(6050); CommandShell().DispatchKey(315); break;
    case 3: CommandShell().DispatchKey(6052); CommandShell().DispatchKey(344); break;
    case 4: CommandShell().DispatchKey(6052); CommandShell().DispatchKey(345); break;
    case 5:
      pending_cmd = 72;
      CommandShell().DispatchKey(kKeyDialogCommand);
      CommandShell().DispatchKey(316);
      break;
    default: CommandShell().DispatchKey(tag); break;
  }
}

void osnap_click(QAction* item) {
  const SnapEntry* e = SnapOfItem(item);
  if (!e) return;
  if (PlotLayoutShown()) {
    // The click checked or cleared the button itself: it shows the
    // setting again, which stays.
    item->setChecked(SnapChecked(*e));
    return;
  }
  switch (e->kind) {
    case SnapKind::AllOff:
      SetSavevarSnapModes(0);
      SetSavevarSnapOffsetOn(false);
      break;
    case SnapKind::Bit:
      snap_bit_flip(e->tag);
      if (e->tag == 11 && SnapBit(11)) menu_cmd_run(kCmdSnapCount);
      break;
    case SnapKind::LayerSnap: FlipFlag(&SavevarSnapSwitch1315, &SetSavevarSnapSwitch1315, 1511, 1512); break;
    case SnapKind::OnScreen: FlipFlag(&SavevarSnapOnScreen, &SetSavevarSnapOnScreen, 5011, 5012); break;
    case SnapKind::Offset: FlipFlag(&SavevarSnapOffsetOn, &SetSavevarSnapOffsetOn, 4993, 4994); break;
    case SnapKind::Dialog: menu_cmd_run(e->tag); break;
    case SnapKind::Hatch:
      FlipFlag(&SavevarSnapHatchLines, &SetSavevarSnapHatchLines, 204, 205);
      if (SavevarSnapHatchLines() && !SavevarHatchShown()) pen1_redraw();
      break;
    case SnapKind::FastSym: {
      bool v = SnapSwitches.fast_symbol != 0;
      msgtoggle(v, 1536, 1537);
      SnapSwitches.fast_symbol = v ? 1 : 0;
      break;
    }
    case SnapKind::Fast3D: ToggleFlagMsg(SnapSwitches.fast_3d, 484, 485); break;
    case SnapKind::Aperture: SetSavevarPickMarker(!SavevarPickMarker()); break;
  }
  if (auto* bar = item->parent() ? qobject_cast<QToolBar*>(item->parent()) : nullptr)
    if (auto* owner = static_cast<ToSnapToolbar*>(bar->property("krvnSnapOwner").value<void*>())) owner->Refresh();
  lbl_refresh_toggles();
}

// ---- standard toolbar ----

TStandardToolbar::TStandardToolbar(QToolBar* toolbar, MenuItemLookup menu)
    : TUserDefinedToolbar(toolbar, AppendOnly{}), menu_(std::move(menu)) {
  const auto click = [this](QAction* a) { StandardClick(a); };
  int index = 0;
  for (const StdButton& b : kStandard) {
    if (b.tag < 0) {
      InsertSeparator(index++);
      continue;
    }
    QAction* menuItem = menu_ ? menu_(b.menu) : nullptr;
    QAction* item = nullptr;
    if (b.tag == 14) {
      item = AddDropDown(index, b.tag, click, b.icon, lbl_hint(kDrawOrderLabel), true);
      for (const OrderItem& o : kDrawOrder) {
        QAction* sub = AddSubItem(index, b.tag, click, o.icon, lbl_hint(o.label), o.tag);
        sub->setText(Text(lbl_caption(o.label)));
        byTag_[static_cast<size_t>(o.tag)] = sub;
      }
    } else {
      item = AddButton(index, b.tag, click, b.icon, MenuHint(menuItem));
    }
    item->setVisible(Read_Ini_Bool("Standard Toolbar", b.icon, true));
    byTag_[static_cast<size_t>(b.tag)] = item;
    ++index;
  }
  const std::string file = Read_Ini_String("KeyFile", "Standard");
  if (!file.empty()) LoadFile(file, true, "");
  EnableAll(false);
}

bool TStandardToolbar::SpellingAvailable() { return RegisteredStateProc(kMenuSpelling) != nullptr; }

QAction* TStandardToolbar::ButtonOfTag(int32_t tag) const {
  return tag >= 0 && tag < static_cast<int32_t>(byTag_.size()) ? byTag_[static_cast<size_t>(tag)] : nullptr;
}

void TStandardToolbar::EnableButton(int32_t tag, bool enabled, const std::string& hint, bool setHint) {
  QAction* item = ButtonOfTag(tag);
  if (!item) return;
  item->setEnabled(enabled);
  if (setHint) item->setToolTip(Text(hint));
}

void TStandardToolbar::EnableAll(bool enabled) {
  for (int32_t tag = kCmdTagsFirst; tag <= kCmdTagsLast; ++tag)
    if (QAction* item = ButtonOfTag(tag)) item->setEnabled(enabled);
  // Spelling is a command of its own that the program may not carry.
  if (QAction* spell = ButtonOfTag(4)) spell->setEnabled(enabled && SpellingAvailable());
}

void TStandardToolbar::StandardClick(QAction* item) {
  keyqueue_clear();
  const int32_t tag = Tag(item);
  // The draw-order list's items run the draw-order command with their key.
  for (const OrderItem& o : kDrawOrder)
    if (o.tag == tag && item != ButtonOfTag(14)) {
      const int32_t keys[1] = {o.key};
      menu_cmd_run_args(kCmdDrawOrder, keys, 0);
      return;
    }
  switch (tag) {
    case 13: menu_cmd_run(kCmdHyperlink); return;
    case 14: menu_cmd_run(kCmdDrawOrder); return;
    default: break;
  }
  for (const StdButton& b : kStandard) {
    if (b.tag != tag) continue;
    QAction* menuItem = menu_ ? menu_(b.menu) : nullptr;
    if (menuItem && menuItem->isVisible() && menuItem->isEnabled()) {
      menuItem->trigger();
    } else if (tag == 4 && SpellingAvailable()) {
      menu_cmd_run(kCmdSpellCheck);  // the menu offers no item of its own yet
    }
    return;
  }
}

// ---- context view ----

TContextViewToolbar::TContextViewToolbar(QToolBar* toolbar) : TUserImageList(toolbar, ToolbarIconSettings()) {
  Rebuild();
}

void TContextViewToolbar::Rebuild() {
  if (Toolbar()->isHidden()) return;
  const int32_t mode = SvViewMode();
  if (mode == mode_ || (mode_ >= 0 && IsParallelViewMode(mode) && IsParallelViewMode(mode_))) return;
  FreeItems();
  mode_ = mode;
  clipIndex_ = -1;
  int index = 0;
  bool lastSep = true;
  for (const ViewEntry& e : kViewEntries) {
    const bool shown = e.when == 0 || (e.when == 1 && mode != 3) || (e.when == 2 && IsParallelViewMode(mode)) ||
                       (e.when == 3 && mode == 3);
    if (!shown) continue;
    if (!e.key) {
      if (!lastSep) InsertSeparator(index++);
      lastSep = true;
      continue;
    }
    if (!Read_Ini_Bool("Viewer Toolbar", e.key, true)) continue;
    if (e.tag == 0 && e.when == 1) clipIndex_ = index;
    AddButton(index++, e.tag, ctxview_click, e.icon, msg_get(e.hint));
    lastSep = false;
  }
  DropTrailingSeparator();
  HideFrom(index);
  ClipCubeRefresh();
}

void TContextViewToolbar::ClipCubeRefresh() {
  if (clipIndex_ < 0) return;
  const bool on = SvClipCubeOn();
  AddButton(clipIndex_, on ? 214 : 213, ctxview_click, on ? "ClipCubeOn" : "ClipCubeOff", msg_get(-1304));
}

// ---- one-letter toolbars ----

TContextSwothludfbToolbar::TContextSwothludfbToolbar(QToolBar* toolbar)
    : TUserImageList(toolbar, ToolbarIconSettings()) {
  Toolbar()->setToolButtonStyle(Qt::ToolButtonTextOnly);
  const int minWidth = 3 * QFontMetrics(Toolbar()->font()).horizontalAdvance(QLatin1Char('X'));
  for (int32_t k = 0; k < 11; ++k) {
    const std::string text = msg_get(kLetterMessages[k]);
    const size_t eq = text.find('=');
    const std::string caption = text.substr(0, eq);
    QAction* a = SetItem(nullptr, k, letter_click, eq == std::string::npos ? "" : text.substr(eq + 1), k);
    a->setText(Text(caption));
    a->setCheckable(true);
    if (auto* b = qobject_cast<QToolButton*>(Toolbar()->widgetForAction(a))) {
      b->setMinimumHeight(IconSize() + 4);
      b->setMinimumWidth(minWidth);
    }
    if (k == 1) wCaption_ = caption;
  }
  wAltCaption_ = msg_get(kMsgWallTypeCaption);
}

void TContextSwothludfbToolbar::Refresh() {
  const std::array<bool, 11> flags = letter_flags();
  for (int k = 0; k < 11 && k < ItemCount(); ++k) {
    QAction* a = Item(k);
    a->setChecked(flags[static_cast<size_t>(k)]);
    QString caption = a->text();
    if (k == 1) caption = Text(flags[1] && Savevar.Get<uint8_t>(1814) != 0 ? wAltCaption_ : wCaption_);
    a->setText(flags[static_cast<size_t>(k)] ? caption.toUpper() : caption.toLower());
  }
}

TIconSwothludToolbar::TIconSwothludToolbar(QToolBar* toolbar) : TUserImageList(toolbar, ToolbarIconSettings()) {
  for (int32_t k = 0; k < 11; ++k) {
    QAction* a = AddButton(k, k, letter_click, kLetterIcons[k], msg_get(kLetterMessages[k]));
    a->setCheckable(true);
  }
}

void TIconSwothludToolbar::Refresh() {
  const std::array<bool, 11> flags = letter_flags();
  for (int k = 0; k < 11 && k < ItemCount(); ++k) Item(k)->setChecked(flags[static_cast<size_t>(k)]);
}

// ---- object snap ----

ToSnapToolbar::ToSnapToolbar(QToolBar* toolbar) : TUserImageList(toolbar, ToolbarIconSettings()) {
  toolbar->setProperty("krvnSnapOwner", QVariant::fromValue(static_cast<void*>(this)));
  for (size_t i = 0; i < std::size(kSnap); ++i) {
    const SnapEntry& e = kSnap[i];
    QAction* a = AddButton(static_cast<int>(i), e.tag, osnap_click, e.icon, msg_get(e.hint));
    a->setProperty("snapIndex", static_cast<int>(i));
    a->setProperty("iniKey", QString::fromLatin1(e.key));
    a->setCheckable(true);
    a->setVisible(Read_Ini_Bool("Object Snap Toolbar", e.key, e.def));
  }
  Refresh();
}

void ToSnapToolbar::Refresh() {
  if (PlotLayoutShown()) return;
  for (int i = 0; i < ItemCount(); ++i)
    if (const SnapEntry* e = SnapOfItem(Item(i))) Item(i)->setChecked(SnapChecked(*e));
}

QAction* ToSnapToolbar::ItemOfKey(const std::string& iniKey) const {
  for (int i = 0; i < ItemCount(); ++i)
    if (Item(i)->property("iniKey").toString() == QString::fromStdString(iniKey)) return Item(i);
  return nullptr;
}

// ---- pads ----

TNavigationToolbar::TNavigationToolbar(QToolBar* toolbar) : TUserImageList(toolbar, ToolbarIconSettings()) {
  AddPad(*this, kNavigation, false);
}

TProjectionToolbar::TProjectionToolbar(QToolBar* toolbar) : TUserImageList(toolbar, ToolbarIconSettings()) {
  PadItem items[9];
  for (int i = 0; i < 9; ++i) items[i] = kProjection[i].item;
  const std::vector<QAction*> actions = AddPad(*this, items, true);
  for (int i = 0; i < 9; ++i) byMode_[static_cast<size_t>(kProjection[i].mode)] = actions[static_cast<size_t>(i)];
  mode_ = 0;
  byMode_[0]->setChecked(true);
}

QAction* TProjectionToolbar::ItemOfMode(int32_t mode) const {
  return mode >= 0 && mode < 9 ? byMode_[static_cast<size_t>(mode)] : nullptr;
}

void TProjectionToolbar::SyncMode() {
  if (QAction* old = ItemOfMode(mode_)) old->setChecked(false);
  mode_ = SvViewMode();
  if (QAction* now = ItemOfMode(mode_)) now->setChecked(true);
}

// ---- rendering ----

TRenderingToolbar::TRenderingToolbar(QToolBar* toolbar) : TUserImageList(toolbar, ToolbarIconSettings()) {
  struct Entry {
    const char* key;
    int32_t hint;
    int32_t code;
    const char* icon;
  };
  static constexpr Entry kEntries[] = {
      {"Object Viewer", 5167, 243, "ObjectViewer"},     {"Lumbrix", 5510, 9053, "Lumbrix"},
      {nullptr, 0, 0, nullptr},                         {"Material By Layer", 5168, 9037, "matbylyr"},
      {"Material By Color", 5169, 9038, "matbyclr"},    {"Load Materials", 5170, 9036, "loadmat"},
      {"Edit Materials", 5171, 9029, "editmat"},        {nullptr, 0, 0, nullptr},
      {"Rendering Settings", 5797, 9093, "rendpreflumbrix"},
  };
  int index = 0;
  for (const Entry& e : kEntries) {
    if (!e.key) {
      InsertSeparator(index++);
      continue;
    }
    QAction* a = AddButton(index++, e.code, toolbar_code_click, e.icon, msg_get(e.hint));
    a->setVisible(Read_Ini_Bool("Rendering Toolbar", e.key, true));
  }
}

}  // namespace krvn
