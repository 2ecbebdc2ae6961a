#include "shell/toolbar_status.h"

#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "commands/dialog_commands.h"
#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "commands/shell_services.h"
#include "commands/status_readouts.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/address_space.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/plot_scale.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "controls/colour_palette_dialog.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "files/xref_layer_states.h"
#include "layers_symbols/symbol_view_states.h"
#include "display/grid.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "shell/function_key_column.h"
#include "shell/main_window.h"
#include "shell/toolbar_messages.h"
#include "text/input/input_style.h"
#include "commands/point3d_entry.h"

namespace krvn {

using platform::Cp1252ToQString;
using platform::QStringToCp1252;

namespace {

constexpr int32_t kKeyLayerChanged = 360;
constexpr int32_t kKeyFirstScale = 2020;
constexpr int32_t kKeyPlotScale = 10000;
constexpr int32_t kMsgNoSet = 3765;

// Padding widths of the status texts, in characters.
constexpr int kPadLayer = 60, kPadColor = 30, kPadSelSet = 15, kPadLineType = 20, kPadScale = 20, kPadView = 10;
// The key under which the live reference and symbol layer states wait
// while a saved view is shown.
constexpr const char* kLiveStatesKey = "**TEMP4MSP**";

std::string Pad(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.resize(static_cast<size_t>(width), ' ');
  return text + "    ";
}

QString Q(const std::string& s) { return Cp1252ToQString(s); }

lgl_addr AddrOf(const QVariant& v) {
  const QList<QVariant> l = v.toList();
  return l.size() == 2 ? lgl_addr{l[0].toInt(), l[1].toInt()} : NilAddr();
}
// The drawing's walls switch (1 on) and the switch that makes the walls
// switch mean smart walls of the current type.
constexpr size_t kSavevarWallTypeSwitch = 1814;

std::string RightTrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// A combo entry without the blanks it was padded with.
std::string Trimmed(const QString& text) { return platform::QStringToCp1252(text.trimmed()); }

std::string CurrentTypeName(int32_t tag) {
  return tag == 34 ? SavevarWallStyle() : tag == 35 ? SavevarDoorStyle() : SavevarWindowStyle();
}

int IndexOfName(const std::vector<std::string>& names, const std::string& name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (SameTextIgnoringCase(names[i], name)) return static_cast<int>(i);
  return -1;
}

QVariant AddrVariant(lgl_addr a) { return QList<QVariant>{a.page, a.offset}; }

void RunTag(QAction* item) {
  keyqueue_clear();
  menu_cmd_run(platform::TUserImageList::Tag(item));
}

}  // namespace

void TStatusCombo::showPopup() {
  if (onPopup) onPopup();
  QComboBox::showPopup();
}

int32_t status_list_length(const std::string& name) {
  const int32_t n = Read_Ini_Integer("StatusArea", "Max" + name, 15);
  return n < 1 || n > 255 ? 15 : n;
}

int status_width_get(bool measure) {
  static int clientWidth = 0;
  static int border = 0;
  const int dropDown = Read_Ini_Integer("StatusArea", "DropDownWidth", 24);
  if (measure) {
    TfTalvex* main = MainWindow();
    TBKorvaneMenu* keys = main ? main->FunctionKeys() : nullptr;
    clientWidth = keys && keys->Client() ? keys->Client()->width() : 160;
    border = keys ? (keys->width() - clientWidth) / 2 : 0;
  }
  return clientWidth - 3 * border + dropDown + 13;
}

// ---- status toolbar ----

TStatusCombo* TStatusToolbar::status_group_add(const std::string& name, const std::string& buttonKey, const char* icon,
                                               int32_t buttonHint, int32_t comboHint, int32_t tag,
                                               bool hasButton, QAction** button, Click click) {
  const int total = std::max(120, status_width_get(measure_));
  measure_ = false;
  bool buttonShown = false;
  if (hasButton) {
    QAction* b = AddButton(ItemCount(), tag, std::move(click), icon, msg_get(buttonHint));
    buttonShown = Read_Ini_Bool("StatusArea", "Button" + (buttonKey.empty() ? name : buttonKey), true);
    b->setVisible(buttonShown);
    if (button) *button = b;
  }
  auto* combo = new TStatusCombo(Toolbar());
  combo->setObjectName(QString::fromStdString("Combo" + name));
  combo->setMaxVisibleItems(status_list_length(name));
  combo->setToolTip(Q(msg_get(comboHint)));
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setFixedWidth(buttonShown ? total - (IconSize() + 6) : total);
  QAction* holder = AddWidget(combo);
  holder->setVisible(Read_Ini_Bool("StatusArea", "DropDown" + name, true));
  return combo;
}

TStatusToolbar::TStatusToolbar(QToolBar* toolbar, bool measure)
    : TUserImageList(toolbar, ToolbarIconSettings()), measure_(measure) {
  searchOff_ = IconIndex("LayerSearchOff");
  searchOn_ = IconIndex("LayerSearchOn");
  layers_ = status_group_add("Layers", "Layers", "Layer_Manager", -1267, -1268, 141, true, &layerButton_, RunTag);
  colors_ = status_group_add("Colors", "Colors", "Dummy", -1265, -1266, 0, true, &colorButton_,
                             [this](QAction*) { ColorButtonClick(); });
  lineTypes_ = status_group_add("LineTypes", "LineTypes", "Linetype", -1269, -1270, 15, true, &lineTypeButton_, RunTag);
  scales_ = status_group_add("Scales", "LayerSearch", "Dummy", -1271, -1272, 0, true, &layerSearch_,
                     [this](QAction*) { LayerSearchClick(); });
  selSets_ = status_group_add("SelSets", "SelSets", "SelSet", -1273, -1274, 61, true, &selSetButton_, RunTag);
  views_ = status_group_add("GotoViews", "GotoViews", "GotoView", -1275, -1276, 21, true, &viewButton_, RunTag);
  inputStyles_ = status_group_add("InputModes", "", nullptr, 0, -1277, 0, false, nullptr, nullptr);
  plotScales_ = status_group_add("PlotScales", "PlotterMenu", "STD_Print", -1857, -1858, 27, true, &plotterButton_, RunTag);
  // The plotter group shows only when asked for.
  Toolbar()->actions().last()->setVisible(Read_Ini_Bool("StatusArea", "DropDownPlotScales", false));
  plotterButton_->setVisible(Read_Ini_Bool("StatusArea", "ButtonPlotterMenu", false));
  if (!Ini_KeyExists("StatusArea", "ButtonPlotterMenu")) plotScales_->setFixedWidth(plotScales_->width() + IconSize() + 6);
  layerSearch_->setCheckable(true);
  LayerSearchRefresh();

  layers_->onPopup = [this] { LayersPopup(); };
  inputStyles_->onPopup = [this] { InputStylesFill(); };
  QObject::connect(inputStyles_, &QComboBox::activated, inputStyles_, [this](int i) { InputStylesChange(i); });
  colors_->onPopup = [this] { ColorsPopup(); };
  scales_->onPopup = [this] { ScalesPopup(); };
  plotScales_->onPopup = [this] { ScalesPopup(); };
  selSets_->onPopup = [this] { SelSetsPopup(); };
  lineTypes_->onPopup = [this] { LineTypesPopup(); };
  views_->onPopup = [this] { ViewsPopup(); };
  QObject::connect(views_, &QComboBox::activated, views_, [this](int i) { ViewsChange(i); });
  QObject::connect(lineTypes_, &QComboBox::activated, lineTypes_, [this](int i) { LineTypesChange(i); });
  QObject::connect(layers_, &QComboBox::activated, layers_, [this](int i) { LayersChange(i); });
  QObject::connect(colors_, &QComboBox::activated, colors_, [this](int i) { ColorsChange(i); });
  QObject::connect(scales_, &QComboBox::activated, scales_, [this](int i) { ScalesChange(i); });
  QObject::connect(plotScales_, &QComboBox::activated, plotScales_, [this](int i) { PlotScalesChange(i); });
  QObject::connect(selSets_, &QComboBox::activated, selSets_, [this](int i) { SelSetsChange(i); });
}

void TStatusToolbar::LayersPopup() {
  layers_->clear();
  if (!IsDrawingWindowActive()) return;
  lgl_addr a{};
  lyr_firstadr(a);
  // The chain is walked at most once round, however it is linked.
  for (int guard = 0; !isnil(a) && guard < 1'000'000; ++guard) {
    LyrRecord r{};
    if (!lyr_get(a, r)) break;
    if (lyr_ison(a)) {
      layers_->addItem(Q(Pad(GetFullLayerName(r), kPadLayer)), AddrVariant(a));
      const int32_t lock = r.lock;
      const int32_t color = r.color;
      const QColor c = platform::ToQColor(ClrDisplayRGB(color));
      QPixmap swatch(12, 12);
      swatch.fill(c);
      if (lock != -1) {
        QPainter p(&swatch);
        p.setPen(platform::ToQColor(PaletteContrastColor(color)));
        p.drawLine(0, 0, 11, 11);
        p.drawLine(0, 11, 11, 0);
        layers_->setItemData(layers_->count() - 1, QColor(255, 0, 0), Qt::ForegroundRole);
      }
      layers_->setItemIcon(layers_->count() - 1, QIcon(swatch));
    }
    const lgl_addr next = lyr_next(a);
    if (eq_lgl_addr(next, a)) break;
    a = next;
  }
}

void TStatusToolbar::LayersChange(int index) {
  if (!IsDrawingWindowActive() || index < 0 || index >= layers_->count()) return;
  const lgl_addr chosen = AddrOf(layers_->itemData(index));
  lgl_addr current{};
  getlyrcurr(current);
  if (isnil(chosen) || eq_lgl_addr(chosen, current)) return;
  keyqueue_clear();
  grid_draw(0);
  lyr_setcurr(chosen, true, true);
  grid_draw(1);
  CommandShell().DispatchKey(kKeyLayerChanged);
}

void TStatusToolbar::ShowLayer(const LyrRecord& layer) {
  const int32_t color = layer.color;
  colors_->setEditText(Q(Pad(PaletteColorNameStr(color), kPadColor)));
  const std::string name = GetFullLayerName(layer);
  layers_->setEditable(false);
  layers_->clear();
  layers_->addItem(Q(Pad(name, kPadLayer)));
  layers_->setToolTip(Q(msg_get(-1268) + name));
  const lgl_addr addr = layer.addr;
  const bool writable = lyr_writable(addr, ActiveAddrSpace());
  colorCross_ = !writable;
  QFont f = layers_->font();
  f.setBold(!writable);
  f.setItalic(!writable);
  layers_->setFont(f);
  QPalette pal = layers_->palette();
  pal.setColor(QPalette::ButtonText, writable ? QApplication::palette().color(QPalette::Text) : QColor(255, 0, 0));
  pal.setColor(QPalette::Text, writable ? QApplication::palette().color(QPalette::Text) : QColor(255, 0, 0));
  layers_->setPalette(pal);
  color_ = color;
  ShowColor(color);
}

void TStatusToolbar::ShowColor(int32_t color) {
  if (color < 1 || color > 255) return;
  const std::string text = Pad(PaletteColorNameStr(color), kPadColor);
  colors_->clear();
  colors_->addItem(Q(text));
  colors_->setToolTip(Q(msg_get(-1266) + text));
  color_ = color;
  PaintColorButton();
  LayerSearchRefresh();
}

void TStatusToolbar::PaintColorButton() {
  const int s = IconSize();
  QPixmap face(s, s);
  face.fill(Qt::transparent);
  QPainter p(&face);
  p.fillRect(1, 1, s - 2, s - 2, platform::ToQColor(ClrDisplayRGB(color_)));
  if (colorCross_) {
    p.setPen(QPen(platform::ToQColor(PaletteContrastColor(color_)), 2));
    p.drawLine(1, 1, s - 2, s - 2);
    p.drawLine(1, s - 2, s - 2, 1);
  }
  p.setPen(Qt::black);
  p.drawRect(0, 0, s - 1, s - 1);
  p.end();
  colorButton_->setIcon(QIcon(face));
}

void TStatusToolbar::ColorsPopup() {
  colors_->clear();
  if (!IsDrawingWindowActive()) return;
  for (int32_t n = 1; n <= 255; ++n) {
    QPixmap swatch(12, 12);
    swatch.fill(platform::ToQColor(ClrDisplayRGB(n)));
    colors_->addItem(QIcon(swatch), Q(Pad(PaletteColorNameStr(n), kPadColor)));
  }
}

void TStatusToolbar::ColorsChange(int index) {
  if (!IsDrawingWindowActive() || index < 0) return;
  const int32_t n = index + 1;
  if (n != color_) {
    LyrRecord r{};
    lyr_fetchcurr(r);
    r.color = n;
    StateRec.props.color = n;
    lyr_put(r);
  }
  ShowColor(n);
}

void TStatusToolbar::ScalesPopup() {
  scales_->clear();
  plotScales_->clear();
  if (!IsDrawingWindowActive()) return;
  const int32_t count = std::clamp(SavevarScaleCount(), 0, 18);
  for (int32_t n = 1; n <= count; ++n) {
    scales_->addItem(Q(Pad(ScaleEntryName(n), kPadScale)));
    plotScales_->addItem(Q(Pad(ScaleEntryName(n), kPadScale)));
  }
}

void TStatusToolbar::ScalesChange(int index) {
  if (!IsDrawingWindowActive() || index < 0 || index + 1 > SavevarScaleCount()) return;
  keyqueue_clear();
  CommandShell().DispatchKey(kKeyFirstScale + index);
}

void TStatusToolbar::PlotScalesChange(int index) {
  if (!IsDrawingWindowActive()) return;
  if (index >= 0 && index + 1 <= SavevarScaleCount()) scale_setcurr(index + 1, true);
  CommandShell().DispatchKey(kKeyPlotScale);
}

void TStatusToolbar::SelSetsPopup() {
  selSets_->clear();
  if (!IsDrawingWindowActive()) return;
  selSets_->addItem(Q(Pad(msg_get(kMsgNoSet), kPadSelSet)));
  for (int32_t n = 0; n < 8; ++n) selSets_->addItem(Q(Pad(SavevarSelSetName(n), kPadSelSet)));
}

void TStatusToolbar::SelSetsChange(int index) {
  if (!IsDrawingWindowActive() || index < 0 || index > 8) return;
  int32_t bits = SavevarSelSetBits() & ~0xFF;
  if (index > 0) bits |= 1 << (index - 1);
  SetSavevarSelSetBits(bits);
  wrtss();
}

void TStatusToolbar::LineTypesPopup() {
  lineTypes_->clear();
  if (!IsDrawingWindowActive()) return;
  for (const std::string& name : Styles().LoadedLineTypes()) lineTypes_->addItem(Q(Pad(name, kPadLineType)));
}

void TStatusToolbar::LineTypesChange(int index) {
  if (!IsDrawingWindowActive() || index < 0 || index >= lineTypes_->count()) return;
  int32_t n = 0;
  if (!Styles().LineTypeNumber(Trimmed(lineTypes_->itemText(index)), n)) return;
  StateRec.props.ltype = n;
  lyr_reapplyltype();
  wrtltype();
}

void TStatusToolbar::LayerSearchClick() {
  bool v = SavevarLayerSearch();
  msgtoggle(v, 542, 543);
  SetSavevarLayerSearch(v);
  LayerSearchRefresh();
  lbl_refresh_toggles();
}

void TStatusToolbar::ColorButtonClick() {
  if (!IsDrawingWindowActive()) return;
  int32_t n = color_;
  if (!PickPaletteColor(kPickPaletteColour, n) || n < 1 || n > 255) return;
  LyrRecord r{};
  lyr_fetchcurr(r);
  r.color = n;
  StateRec.props.color = n;
  lyr_put(r);
  lyr_fetchcurr(r);
  ShowLayer(r);
  dwg_regen_all();
  MyBitBlast();
}

void TStatusToolbar::ViewsPopup() {
  views_->clear();
  if (!IsDrawingWindowActive()) return;
  lgl_addr a = view_first();
  // The chain is walked at most once round, however it is linked.
  for (int guard = 0; !isnil(a) && guard < 1'000'000; ++guard) {
    ViewRecord v{};
    if (!view_get(v, a)) break;
    if (!v.isSheet) {
      views_->addItem(Q(Pad(RightTrim(ViewName(v)), kPadView)), AddrVariant(a));
      if (eq_lgl_addr(a, LastShownView)) views_->setCurrentIndex(views_->count() - 1);
    }
    const lgl_addr next{v.next.page, v.next.offset};  // the record is packed
    if (eq_lgl_addr(next, a)) break;
    a = next;
  }
}

void TStatusToolbar::ViewsChange(int index) {
  if (!IsDrawingWindowActive() || index < 0 || index >= views_->count()) return;
  const lgl_addr addr = AddrOf(views_->itemData(index));
  ViewRecord v{};
  if (isnil(addr) || !view_get(v, addr)) return;
  // Symbol instances keep their own layer states per view: the live states
  // come back before the view takes its own, and wait again after.
  const bool perView = SvSymbolLayerMode() == 2;
  if (perView) {
    xref_lyrstate_restore(true, kScopeAllLayers, kLiveStatesKey);
    xrefSymLayersSet(true, kScopeAllLayers, kLiveStatesKey);
  }
  keyqueue_clear();
  view_display(v, true, true);
  LastShownView = addr;
  if (!perView) CommandShell().DispatchKey(kKeyLayerChanged);
  views_->setCurrentIndex(-1);
  ShowView(RightTrim(ViewName(v)));
  MyBitBlast();
  if (perView) {
    xref_lyrstate_save(kScopeAllLayers, kLiveStatesKey);
    xrefSymAtrCopy(kScopeAllLayers, kLiveStatesKey);
  }
}

void TStatusToolbar::LayerSearchRefresh() {
  const bool on = SavevarLayerSearch();
  layerSearch_->setIcon(Icon(on ? searchOn_ : searchOff_));
  layerSearch_->setChecked(on);
}

void TStatusToolbar::ShowLineType(const std::string& text) {
  lineTypes_->clear();
  lineTypes_->addItem(Q(Pad(text, kPadLineType)));
  lineTypes_->setToolTip(Q(msg_get(-1270) + text));
}

void TStatusToolbar::ShowScale(const std::string& text) {
  scales_->clear();
  scales_->addItem(Q(Pad(text, kPadScale)));
  scales_->setToolTip(Q(msg_get(-1272) + text));
}

void TStatusToolbar::ShowPlotScale(const std::string& text) {
  plotScales_->clear();
  plotScales_->addItem(Q(Pad(text, kPadScale)));
  plotScales_->setToolTip(Q(msg_get(-1858) + text));
}

void TStatusToolbar::ShowSelSet(const std::string& text) {
  selSets_->clear();
  selSets_->addItem(Q(Pad(text, kPadSelSet)));
  selSets_->setToolTip(Q(msg_get(-1274) + text));
}

void TStatusToolbar::ShowView(const std::string& text) {
  views_->clear();
  views_->addItem(Q(text));
  views_->setToolTip(Q(msg_get(-1276) + text));
}

std::string TStatusToolbar::ViewText() const { return QStringToCp1252(views_->currentText()); }

void TStatusToolbar::InputStylesFill() {
  // While the 3D point entry runs it offers its own six styles.
  const int32_t kind = Point3DEntryOn() ? 1 : 0;
  if (kind == inputKind_ && inputStyles_->count() > 0) return;
  inputStyles_->clear();
  if (kind == 1)
    for (int32_t m : {3979, 3980, -1257, -1258, -1259, -1260}) inputStyles_->addItem(Q(msg_get(m)));
  else
    for (int32_t m : {3981, 3982, 3979, 3980, 3983}) inputStyles_->addItem(Q(msg_get(m)));
  inputKind_ = kind;
}

void TStatusToolbar::InputStylesChange(int index) {
  if (index < 0 || index >= inputStyles_->count()) return;
  keyqueue_clear();
  SetInputStyle(index);
}

void TStatusToolbar::SelectItem(int32_t n) {
  InputStylesFill();
  inputStyles_->setCurrentIndex(n >= 0 && n < inputStyles_->count() ? n : -1);
  inputStyles_->setToolTip(Q(msg_get(-1277)) + inputStyles_->currentText());
}

void TStatusToolbar::ClearAll() {
  for (TStatusCombo* c : {lineTypes_, selSets_, scales_, plotScales_, layers_, colors_, views_}) c->clear();
  lineTypes_->setToolTip(Q(msg_get(-1270)));
  selSets_->setToolTip(Q(msg_get(-1274)));
  scales_->setToolTip(Q(msg_get(-1272)));
  plotScales_->setToolTip(Q(msg_get(-1858)));
  layers_->setToolTip(Q(msg_get(-1268)));
  colors_->setToolTip(Q(msg_get(-1266)));
  views_->setToolTip(Q(msg_get(-1276)));
  // The colour button shows its own face again, not the closed drawing's
  // colour.
  colorButton_->setIcon(Icon(IconIndex("Dummy")));
  SelectItem(-1);
}

// ---- types toolbar ----

TTypesToolbar::TTypesToolbar(QToolBar* toolbar) : TUserImageList(toolbar, ToolbarIconSettings()) {
  struct Group {
    const char* name;
    const char* icon;
    int32_t buttonHint;
    int32_t comboHint;
  };
  static constexpr Group kGroups[3] = {
      {"WallTypes", "WallTypeManager", -1607, -1610},
      {"DoorTypes", "DoorTypeManager", -1608, -1611},
      {"WindowTypes", "WindowTypeManager", -1609, -1612},
  };
  const int total = std::max(120, status_width_get(false));
  for (int i = 0; i < 3; ++i) {
    const Group& g = kGroups[i];
    const int32_t tag = 34 + i;
    QAction* b = AddButton(ItemCount(), tag, [this, tag](QAction*) { ManagerClick(tag); }, g.icon,
                           msg_get(g.buttonHint));
    buttons_[i] = b;
    b->setVisible(Read_Ini_Bool("StatusArea", std::string("Button") + g.name, true));
    auto* combo = new TStatusCombo(Toolbar());
    combo->setObjectName(QString::fromLatin1(g.name));
    combo->setMaxVisibleItems(status_list_length(g.name));
    combo->setFixedWidth(total - (b->isVisible() ? IconSize() + 6 : 0));
    AddWidget(combo)->setVisible(Read_Ini_Bool("StatusArea", std::string("DropDown") + g.name, true));
    combos_[i] = combo;
    QObject::connect(combo, &QComboBox::activated, combo, [this, tag](int n) { types_changed(tag, n); });
  }
  Refresh(-1);
}

TStatusCombo* TTypesToolbar::Combo(int32_t tag) const { return tag >= 34 && tag <= 36 ? combos_[tag - 34] : nullptr; }

void TTypesToolbar::Refresh(int32_t tag) {
  for (int32_t t = 34; t <= 36; ++t) {
    if (tag != -1 && tag != t) continue;
    TStatusCombo* c = combos_[t - 34];
    c->clear();
    const int32_t hint = t == 34 ? -1610 : t == 35 ? -1611 : -1612;
    if (!IsDrawingWindowActive()) {
      c->setPlaceholderText(Q(msg_get(kMsgTypesNone)));
      c->setToolTip(Q(msg_get(hint)));
      continue;
    }
    const std::vector<std::string> names = Styles().StyleNames(static_cast<uint8_t>(t));
    for (const std::string& name : names) c->addItem(Q(name));
    const std::string current = CurrentTypeName(t);
    c->setPlaceholderText(names.empty() ? Q(msg_get(kMsgTypesNone)) : QString());
    c->setCurrentIndex(IndexOfName(names, current));
    c->setToolTip(Q(msg_get(hint) + current));
  }
}

void TTypesToolbar::types_changed(int32_t tag, int index) {
  TStatusCombo* c = Combo(tag);
  if (!c || !IsDrawingWindowActive() || index < 0 || index >= c->count()) return;
  const std::string name = Trimmed(c->itemText(index)).substr(0, 255);
  if (tag == 34) {
    SetSavevarWallStyle(name);
    // Choosing a wall type means drawing smart walls of it.
    Savevar.Set<uint8_t>(kSavevarWallTypeSwitch, 1);
    SetSavevarWallsOn(1);
    wrtstat();
    CommandShell().DispatchKey(kKeyExit);
  } else if (tag == 35) {
    SetSavevarDoorStyle(name);
  } else {
    SetSavevarWindowStyle(name);
  }
  c->setToolTip(Q(msg_get(tag == 34 ? -1610 : tag == 35 ? -1611 : -1612) + name));
}

void TTypesToolbar::ManagerClick(int32_t tag) {
  if (!IsDrawingWindowActive()) return;
  if (!Dialogs().StyleManager(static_cast<uint8_t>(tag))) return;
  Refresh(tag);
  keyqueue_clear();
  if (tag == 34)
    CommandShell().DispatchKey(kKeyExit);
  else
    menu_cmd_run(tag == 35 ? 195 : 196);
}

// ---- coordinate toolbar ----

TCoordinateToolbar::TCoordinateToolbar(QWidget* toolWindow) : window_(toolWindow) {
  auto* row = new QHBoxLayout(window_);
  row->setContentsMargins(2, 1, 2, 1);
  icon_ = new QLabel(window_);
  icon_->setPixmap(QPixmap::fromImage(png_graphic_load("Hint", false)));
  icon_->hide();
  prompt_ = new QLabel(window_);
  prompt_->setObjectName(QStringLiteral("LblPrompt"));
  prompt_->hide();
  bar_ = new QWidget(window_);
  auto* panes = new QHBoxLayout(bar_);
  panes->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < kPanes; ++i) {
    panes_[i] = new QLabel(bar_);
    panes_[i]->setObjectName(QStringLiteral("Pane%1").arg(i + 1));
    panes_[i]->setFrameShape(QFrame::StyledPanel);
    // The panes change their text on every move of the cursor: a text's
    // width must not widen the tool window, and with it the main window and
    // the canvas, under the pointer. They keep the width they start with.
    panes_[i]->setMinimumWidth(panes_[i]->sizeHint().width());
    panes_[i]->setSizePolicy(QSizePolicy::Ignored, panes_[i]->sizePolicy().verticalPolicy());
    panes->addWidget(panes_[i], 1);
  }
  row->addWidget(icon_);
  row->addWidget(prompt_, 1);
  row->addWidget(bar_, 1);
}

void TCoordinateToolbar::ShowField(int32_t n, const std::string& text, bool alternative) {
  if (n == 0) {
    bar_->hide();
    icon_->show();
    prompt_->show();
    prompt_->setText(Q("  " + text));
    return;
  }
  if (n < 1 || n > kPanes) return;
  icon_->hide();
  prompt_->hide();
  bar_->show();
  const std::string prefix = alternative ? msg_get(6484) : msg_get(n + 4207);
  panes_[n - 1]->setText(text.empty() ? QString() : Q(prefix + text));
}

void TCoordinateToolbar::ShowPair(int32_t n, const std::string& first, const std::string& second) {
  if (n < 1 || n > kPanes) return;
  icon_->hide();
  prompt_->hide();
  bar_->show();
  panes_[n - 1]->setText(Q(msg_get(n + 6459) + first + msg_get(6462) + msg_get(n + 6461) + second + msg_get(6463)));
}

void TCoordinateToolbar::SetPane(int32_t n, const std::string& text) {
  if (n >= 1 && n <= kPanes) panes_[n - 1]->setText(Q(text));
}

std::string TCoordinateToolbar::PromptText() const {
  std::string t = QStringToCp1252(prompt_->text());
  return t.compare(0, 2, "  ") == 0 ? t.substr(2) : t;
}

std::string TCoordinateToolbar::PaneText(int32_t n) const {
  return n >= 1 && n <= kPanes ? QStringToCp1252(panes_[n - 1]->text()) : std::string();
}

bool fkey_has_label52() {
  const std::string caption = lbl_caption(52);
  for (int32_t k = 1; k <= 20; ++k)
    if (!caption.empty() && lbl_caption_get(k) == caption) return true;
  return false;
}

bool fkey_has_label53() {
  const std::string caption = lbl_caption(53);
  for (int32_t k = 1; k <= 20; ++k)
    if (!caption.empty() && lbl_caption_get(k) == caption) return true;
  return false;
}

}  // namespace krvn
