#include "shell/toolbars.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QToolBar>
#include <optional>

#include "commands/command_state.h"
#include "commands/input_delivery.h"
#include "commands/state_machine.h"
#include "commands/status_readouts.h"
#include "core/messages.h"
#include "core/settings.h"
#include "platform/qt_text.h"
#include "shell/function_key_column.h"
#include "shell/main_window.h"
#include "shell/toolbar_builtin.h"
#include "commands/status_displays.h"
#include "dialogs/config/toolbars_page.h"
#include "shell/toolbar_status.h"
#include "shell/toolbar_user.h"
#include "shell/multi_view.h"
#include "styles/line_type_commands/style_preview.h"

namespace krvn {

namespace {

TMainToolbars* g_toolbars = nullptr;

Qt::ToolBarArea AreaOf(DockSide side) {
  switch (side) {
    case DockSide::Top: return Qt::TopToolBarArea;
    case DockSide::Bottom: return Qt::BottomToolBarArea;
    case DockSide::Left: return Qt::LeftToolBarArea;
    case DockSide::Right: return Qt::RightToolBarArea;
  }
  return Qt::TopToolBarArea;
}

}  // namespace

ToolbarPlace ToolbarDefaultPlace(const std::string& name, int w) {
  struct Row {
    const char* name;
    DockSide side;
    int row;
    bool floating;
    bool visible;
  };
  static constexpr Row kRows[] = {
      {"TBContext", DockSide::Left, 0, false, true},   {"TBStandard", DockSide::Top, 0, false, true},
      {"TBRendering", DockSide::Top, 0, false, true},  {"TBIconA", DockSide::Top, 0, false, true},
      {"TBIconB", DockSide::Top, 0, true, false},      {"TBIconC", DockSide::Top, 0, true, false},
      {"TBIconD", DockSide::Top, 0, true, false},      {"TBStatus", DockSide::Top, 1, false, true},
      {"TBTypes", DockSide::Top, 1, false, true},      {"TBView", DockSide::Top, 1, false, true},
      {"TBNavigation", DockSide::Left, 0, false, true}, {"TBProjection", DockSide::Left, 0, false, true},
      {"TBSwothludfb", DockSide::Bottom, 0, false, true}, {"TBSwothlud", DockSide::Bottom, 0, false, false},
      {"TBoSnap", DockSide::Bottom, 1, false, true},
  };
  ToolbarPlace place;
  for (const Row& r : kRows) {
    if (name != r.name) continue;
    place = {r.side, r.row, r.floating, r.visible};
    // Narrow screens keep the wide toolbars out of the way until asked for.
    // The context toolbar shares the left dock with the pads and keeps out
    // of the way with them. It stands in the pads' column: toolbars always
    // lie outside the key column here, so a column of its own would push
    // the key column, and with it the canvas, a toolbar's width further
    // right.
    if ((name == "TBView" && w <= 1024) ||
        ((name == "TBNavigation" || name == "TBProjection" || name == "TBContext") && w <= 800)) {
      place.floating = true;
      place.visible = false;
    }
  }
  return place;
}

bool DockLocked(int32_t locked, DockSide side) {
  if (locked <= 0) return false;
  if (locked == 1) return true;
  const int bit = side == DockSide::Top ? 1 : side == DockSide::Bottom ? 2 : side == DockSide::Left ? 3 : 4;
  return (locked >> bit) & 1;
}

bool FunctionKeysLocked(int32_t locked) { return locked == 1; }

int msgwin_height(const QWidget& reference) {
  const int text = font_text_extent(reference.font(), QStringLiteral("Yyd :")).height();
  return std::max(icon_size_get(), text) + 8;
}

// ---- the set ----

namespace {

void ShowInputStyle(int32_t style) {
  coord_fields_clear(false);
  if (TStatusToolbar* status = g_toolbars ? g_toolbars->Status() : nullptr) status->SelectItem(style);
}

// The configuration's Toolbars page reaches the set through this while it
// exists.
class PageToolbars final : public LiveToolbars {
 public:
  explicit PageToolbars(TMainToolbars& set, const QWidget& main) : set_(set), main_(main) {}
  int MainDpi() const override { return qRound(main_.logicalDpiX() * main_.devicePixelRatioF()); }
  bool IconToolbarShown(int index) const override {
    const QToolBar* bar = set_.Bar(kIconBarNames[index]);
    return bar && !bar->isHidden();
  }
  std::string IconFile(int index) const override {
    const TUserDefinedToolbar* tb = set_.Icon(index);
    return tb ? tb->FileBaseName() : std::string(kIconBarDefaults[index]);
  }
  void ShowIconToolbar(int index, bool shown) override {
    if (QToolBar* bar = set_.Bar(kIconBarNames[index])) bar->setVisible(shown);
  }
  void SelectIconFile(int index, const std::string& file) override {
    if (TUserDefinedToolbar* tb = set_.Icon(index)) tb->SelectFile(file);
  }
  void DockLocksChanged() override { set_.dock_drag_set(); }
  void Rebuild(const std::string& name) override { set_.Rebuild(name); }

  static constexpr const char* kIconBarNames[4] = {"TBIconA", "TBIconB", "TBIconC", "TBIconD"};
  static constexpr const char* kIconBarDefaults[4] = {"Draw", "Edit", "Model", "Notate"};

 private:
  TMainToolbars& set_;
  const QWidget& main_;
};

std::optional<PageToolbars> g_pageToolbars;

}  // namespace

TMainToolbars::TMainToolbars(TfTalvex& main) : main_(main) {
  g_toolbars = this;
  SetInputStyleShown(&ShowInputStyle);
  g_pageToolbars.emplace(*this, main);
  SetLiveToolbars(&*g_pageToolbars);
  gui_fonts_init();
  icon_size_init();
  static const char* const kKeys[4] = {"KeyFileName", "KeyFileName2", "KeyFileName3", "KeyFileName4"};
  for (int i = 0; i < 4; ++i)
    icons_[i] = std::make_unique<TUserDefinedToolbar>(MakeBar(PageToolbars::kIconBarNames[i]),
                                                      PageToolbars::kIconBarDefaults[i], kKeys[i]);
  context_ = std::make_unique<TUserDefinedToolbar>(MakeBar("TBContext"), "", "");
  SetContextToolbar(context_.get());
  view_ = std::make_unique<TContextViewToolbar>(MakeBar("TBView"));
  standard_ = std::make_unique<TStandardToolbar>(MakeBar("TBStandard"), [this](const std::string& n) {
    return main_.FindMenuItem(n, true);
  });
  letters_ = std::make_unique<TContextSwothludfbToolbar>(MakeBar("TBSwothludfb"));
  letterIcons_ = std::make_unique<TIconSwothludToolbar>(MakeBar("TBSwothlud"));
  status_ = std::make_unique<TStatusToolbar>(MakeBar("TBStatus"));
  navigation_ = std::make_unique<TNavigationToolbar>(MakeBar("TBNavigation"));
  rendering_ = std::make_unique<TRenderingToolbar>(MakeBar("TBRendering"));
  projection_ = std::make_unique<TProjectionToolbar>(MakeBar("TBProjection"));
  if (QDockWidget* coords = main_.ToolWindow("TBCoordinate")) coords_ = std::make_unique<TCoordinateToolbar>(coords->widget());
  types_ = std::make_unique<TTypesToolbar>(MakeBar("TBTypes"));
  snap_ = std::make_unique<ToSnapToolbar>(MakeBar("TBoSnap"));
  for (QToolBar* bar : bars_) toolbar_font_set(*bar, "FontToolbar");
  const QScreen* screen = main_.screen();
  toolbars_default_layout(screen ? screen->geometry().width() : 1280);
  ToolWindowsSetup();
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &main_, [this](Qt::ApplicationState state) {
    FloatingFollowActivation(state == Qt::ApplicationActive);
  });
  gui_layout_refresh(false);
  EnableAll(false);
  // A closing window is still listed while it deactivates: count once the
  // close has finished.
  QObject::connect(main_.MdiArea(), &QMdiArea::subWindowActivated, main_.MdiArea(), [this] {
    EnableAll(!main_.MdiArea()->subWindowList().isEmpty());
    QMdiArea* mdi = main_.MdiArea();
    QTimer::singleShot(0, mdi, [mdi] {
      if (TMainToolbars* t = MainToolbars()) t->EnableAll(!mdi->subWindowList().isEmpty());
    });
  });
}

TMainToolbars::~TMainToolbars() {
  if (ContextToolbar() == context_.get()) SetContextToolbar(nullptr);
  if (g_toolbars == this) {
    g_toolbars = nullptr;
    SetInputStyleShown(nullptr);
    SetLiveToolbars(nullptr);
    g_pageToolbars.reset();
  }
}

TMainToolbars* MainToolbars() { return g_toolbars; }

void coord_fields_clear(bool all) {
  TCoordinateToolbar* c = g_toolbars ? g_toolbars->Coordinates() : nullptr;
  if (!c) return;
  for (int32_t n = 1; n <= (all ? 6 : 4); ++n) c->ShowField(n, "", false);
}

void coord_fields_set(const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
  TCoordinateToolbar* t = g_toolbars ? g_toolbars->Coordinates() : nullptr;
  if (!t) return;
  const std::string* texts[4] = {&a, &b, &c, &d};
  for (int32_t n = 1; n <= 4; ++n) t->SetPane(n, *texts[n - 1]);
}

QToolBar* TMainToolbars::MakeBar(const char* name) {
  auto* bar = new QToolBar(&main_);
  bar->setObjectName(QString::fromLatin1(name));
  // The main menu's captions follow (TMenuItemClass::SetToolbarCaptions).
  bars_.push_back(bar);
  return bar;
}

QToolBar* TMainToolbars::Bar(const std::string& name) const {
  for (QToolBar* b : bars_)
    if (b->objectName() == QString::fromStdString(name)) return b;
  return nullptr;
}

void TMainToolbars::toolbars_default_layout(int screenWidth) {
  // Qt places toolbars by rows within each area, in the order they are
  // added; a break starts the next row.
  static const char* const kOrder[] = {"TBStandard", "TBRendering", "TBIconA", "TBIconB", "TBIconC",
                                       "TBIconD",    "TBStatus",    "TBTypes", "TBView",  "TBNavigation",
                                       "TBProjection", "TBContext", "TBSwothludfb", "TBSwothlud", "TBoSnap"};
  int lastRow[4] = {0, 0, 0, 0};
  for (const char* name : kOrder) {
    QToolBar* bar = Bar(name);
    if (!bar) continue;
    const ToolbarPlace p = ToolbarDefaultPlace(name, screenWidth);
    const int side = static_cast<int>(p.side);
    main_.removeToolBar(bar);
    if (p.row > lastRow[side]) {
      main_.addToolBarBreak(AreaOf(p.side));
      lastRow[side] = p.row;
    }
    main_.addToolBar(AreaOf(p.side), bar);
    bar->setProperty("floatingPlace", p.floating);
    bar->setVisible(p.visible);
  }
}

void TMainToolbars::dock_drag_set() {
  const int32_t locked = Read_Ini_Integer("Toolbars", "Locked", 0);
  for (QToolBar* bar : bars_) {
    const Qt::ToolBarArea area = main_.toolBarArea(bar);
    const DockSide side = area == Qt::BottomToolBarArea ? DockSide::Bottom
                          : area == Qt::LeftToolBarArea ? DockSide::Left
                          : area == Qt::RightToolBarArea ? DockSide::Right
                                                         : DockSide::Top;
    bar->setMovable(!DockLocked(locked, side));
  }
  if (TBKorvaneMenu* keys = main_.FunctionKeys()) {
    QDockWidget::DockWidgetFeatures f = keys->features();
    f.setFlag(QDockWidget::DockWidgetMovable, !FunctionKeysLocked(locked));
    keys->setFeatures(f);
  }
}

void TMainToolbars::gui_layout_refresh(bool reload) {
  if (reload) {
    gui_colors_default();
    gui_colors_load();
    if (TBKorvaneMenu* keys = main_.FunctionKeys()) keys->fkey_column_build();
  }
  gui_fonts_init();
  for (QToolBar* bar : bars_) toolbar_font_set(*bar, "FontToolbar");
  msgwins_setup(main_);
  if (reload) {
    preview_size_init();
    if (status_) status_->ClearAll();
    coord_fields_clear(true);
    if (types_) types_->Refresh(-1);
  }
  dock_drag_set();
}

void TMainToolbars::EnableAll(bool drawingOpen) {
  if (standard_) standard_->EnableAll(drawingOpen);
}

void TMainToolbars::TogglesRefresh() {
  if (letters_) letters_->Refresh();
  if (letterIcons_) letterIcons_->Refresh();
  if (snap_) snap_->Refresh();
}

void TMainToolbars::ProjectionRefresh() {
  if (projection_) projection_->SyncMode();
  if (view_) view_->Rebuild();
}

void TMainToolbars::CaptionsRefresh() {
  for (auto& t : icons_)
    if (t) t->CaptionRefresh();
  if (context_) context_->CaptionRefresh();
}

void TMainToolbars::InputRefresh() {
  context_toolbar_set(MState().ctx_toolbar);
  context_toolbar_refresh();
  // Both return at once when the view mode is the one shown.
  ProjectionRefresh();
}

std::vector<QWidget*> TMainToolbars::Windows() const {
  std::vector<QWidget*> out;
  for (const char* name : {"TBStandard", "TBIconA", "TBIconB", "TBIconC", "TBIconD", "TBContext", "TBView",
                           "TBProjection", "TBNavigation", "TBRendering", "TBStatus", "TBCoordinate",
                           "TBSwothludfb", "TBSwothlud", "TBSymbolBrowser", "TBTypes", "TBoSnap"}) {
    if (QToolBar* b = Bar(name)) out.push_back(b);
    else if (QDockWidget* d = main_.ToolWindow(name)) out.push_back(d);
  }
  if (TMViewClass* views = MultiViews())
    for (int n = 0; QDockWidget* d = views->Window(n); ++n) out.push_back(d);
  return out;
}

void TMainToolbars::Rebuild(const std::string& name) {
  // The old object empties the toolbar as it goes; the new one fills it.
  const auto again = [](auto& object, auto make) {
    if (!object) return false;
    QToolBar* bar = object->Toolbar();
    object.reset();
    object = make(bar);
    return true;
  };
  if (name == "TBStandard") {
    if (again(standard_, [this](QToolBar* bar) {
          return std::make_unique<TStandardToolbar>(bar, [this](const std::string& n) {
            return main_.FindMenuItem(n, true);
          });
        }))
      EnableAll(!main_.MdiArea()->subWindowList().isEmpty());
  } else if (name == "TBStatus") {
    const int32_t style = status_ ? status_->InputStyleCombo()->currentIndex() : -1;
    if (again(status_, [](QToolBar* bar) { return std::make_unique<TStatusToolbar>(bar, false); })) {
      if (IsDrawingWindowActive()) wrtall();
      status_->SelectItem(style);
    }
  } else if (name == "TBTypes") {
    if (again(types_, [](QToolBar* bar) { return std::make_unique<TTypesToolbar>(bar); })) types_->Refresh(-1);
  } else if (name == "TBoSnap") {
    again(snap_, [](QToolBar* bar) { return std::make_unique<ToSnapToolbar>(bar); });
  } else if (name == "TBRendering") {
    again(rendering_, [](QToolBar* bar) { return std::make_unique<TRenderingToolbar>(bar); });
  } else if (name == "TBView") {
    again(view_, [](QToolBar* bar) { return std::make_unique<TContextViewToolbar>(bar); });
  }
  if (QToolBar* bar = Bar(name)) toolbar_font_set(*bar, "FontToolbar");
}

// ---- tool windows and message windows ----

void toolwin_setup(QDockWidget& window, const ToolWindowSetup& setup) {
  window.setAllowedAreas(setup.docks);
  QDockWidget::DockWidgetFeatures f = QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;
  // Docked, the close button shows only when the settings want it there.
  if (setup.closeButton && (setup.floating || Read_Ini_Bool("Toolbars", "DockedCloseButton", true)))
    f |= QDockWidget::DockWidgetClosable;
  window.setFeatures(f);
  if (QWidget* w = window.widget()) {
    const bool stretch = setup.stretched || Read_Ini_Bool("Toolbars", "Stretched", true);
    w->setSizePolicy(stretch ? QSizePolicy::Expanding : QSizePolicy::Preferred,
                     setup.resizable ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  }
  toolwin_font_set(window, "FontToolbar");
  window.setFloating(setup.floating);
  window.setVisible(setup.visible);
}

void toolbar_setup(QToolBar& toolbar, const ToolWindowSetup& setup) {
  toolbar.setAllowedAreas(Qt::AllToolBarAreas);
  toolbar.setFloatable(true);
  toolbar_font_set(toolbar, "FontToolbar");
  // The chevron of a toolbar too short for its items.
  if (auto* more = toolbar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
    more->setToolTip(platform::Cp1252ToQString(msg_get(4245)));
  toolbar.setVisible(setup.visible);
}

int toolbar_items_width(const QToolBar& toolbar, int count, int margin) {
  int width = margin + 4;
  int n = 0;
  for (QAction* a : toolbar.actions()) {
    if (count > 0 && n >= count) break;
    ++n;
    if (!a->isVisible()) continue;
    if (QWidget* w = toolbar.widgetForAction(a)) width += w->sizeHint().width();
  }
  return width;
}

void msgwin_size(QDockWidget& window) {
  QWidget* w = window.widget();
  if (!w) return;
  const int height = std::max(icon_size_get(), msgwin_height(window));
  w->setMinimumHeight(height);
  w->setMaximumHeight(height);
}

void msgwin_setup(QDockWidget& window, QLabel& panel, QLabel& picture, const std::string& icon) {
  window.setUpdatesEnabled(false);
  msgwin_size(window);
  const int size = icon_size_get();
  picture.setFixedWidth(size);
  picture.setAlignment(Qt::AlignCenter);
  picture.setScaledContents(false);
  picture.setPixmap(QPixmap::fromImage(png_graphic_load(icon, false)));
  panel.clear();
  panel.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  panel.setFrameShape(QFrame::NoFrame);
  toolwin_font_set(panel, "FontToolbar");
  window.setUpdatesEnabled(true);
}

void msgwins_setup(TfTalvex& main) {
  struct Line {
    const char* window;
    const char* picture;
    const char* panel;
    const char* icon;
  };
  static constexpr Line kLines[] = {
      {"TBError", "ImgError", "PanelError", "Attention"},
      {"TBMessage", "ImgMessage", "PanelMessage", "Information"},
      {"TBMacroComment", "ImgMacro", "PanelMacroComment", "Prompt"},
  };
  for (const Line& l : kLines) {
    QDockWidget* w = main.ToolWindow(l.window);
    auto* picture = w ? w->findChild<QLabel*>(QString::fromLatin1(l.picture)) : nullptr;
    auto* panel = w ? w->findChild<QLabel*>(QString::fromLatin1(l.panel)) : nullptr;
    if (picture && panel) msgwin_setup(*w, *panel, *picture, l.icon);
  }
  if (QDockWidget* coords = main.ToolWindow("TBCoordinate")) msgwin_size(*coords);
  if (auto* field = main.findChild<QLineEdit*>(QStringLiteral("EditInputField"))) {
    QFont f = ToolbarFont();
    f.setBold(false);
    f.setItalic(false);
    field->setFont(f);
  }
  if (TMainToolbars* t = MainToolbars())
    for (const char* name : {"TBSwothludfb", "TBTypes", "TBStatus"})
      if (QToolBar* bar = t->Bar(name)) toolbar_font_set(*bar, "FontToolbar");
}

void rect_fill_bg(QLabel& panel, const QRect& rect) {
  QPixmap pixmap = panel.pixmap();
  if (pixmap.isNull() || pixmap.size() != panel.size()) {
    QPixmap fresh(panel.size());
    fresh.fill(Qt::transparent);
    if (!pixmap.isNull()) {
      QPainter copy(&fresh);
      copy.drawPixmap(0, 0, pixmap);
    }
    pixmap = fresh;
  }
  QPainter p(&pixmap);
  p.fillRect(rect, GuiColorSettings().drawingArea);
  p.end();
  panel.setPixmap(pixmap);
}

void preview_win_clear() {
  QWidget* main = MainWindow();
  QWidget* window = main ? main->findChild<QWidget*>(QStringLiteral("TBPreviewWin")) : nullptr;
  if (!window) return;
  {
    const QSignalBlocker quiet(window);
    window->setWindowTitle(QString());
  }
  auto* panel = window->findChild<QLabel*>(QStringLiteral("PanelDraw"));
  if (panel && window->isVisible()) rect_fill_bg(*panel, panel->rect());
}

void preview_size_init() {
  int32_t size = Read_Ini_Integer("Hatch/Linetype Preview", "Size", 128);
  preview_size_set(size);
  preview_win_clear();
}

void TMainToolbars::ToolWindowsSetup() {
  struct Row {
    const char* name;
    Qt::DockWidgetAreas docks;
    bool stretched;
    bool closeButton;
  };
  const Qt::DockWidgetAreas sides = Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea;
  const Qt::DockWidgetAreas rows = Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea;
  const Row table[] = {
      {"TBSymbolBrowser", sides, true, true}, {"TBCoordinate", rows, true, true}, {"TBError", rows, true, false},
      {"TBMessage", rows, true, false},       {"TBMacroComment", rows, false, false},
  };
  for (const Row& r : table)
    if (QDockWidget* w = main_.ToolWindow(r.name))
      toolwin_setup(*w, {r.docks, true, r.stretched, r.closeButton, !w->isHidden(), w->isFloating()});
  for (QToolBar* bar : bars_) {
    ToolWindowSetup setup;
    setup.visible = !bar->isHidden();
    toolbar_setup(*bar, setup);
  }
}

void TMainToolbars::FloatingFollowActivation(bool active) {
  if (active || !Read_Ini_Bool("Toolbars", "HideWhenInactive", true)) {
    for (const QPointer<QWidget>& w : hiddenInactive_)
      if (w) w->show();
    hiddenInactive_.clear();
    return;
  }
  std::vector<QWidget*> floating;
  for (QToolBar* bar : bars_)
    if (bar->isFloating()) floating.push_back(bar);
  for (QDockWidget* dock : main_.findChildren<QDockWidget*>())
    if (dock->isFloating()) floating.push_back(dock);
  for (QWidget* w : floating)
    if (w->isVisible()) {
      w->hide();
      hiddenInactive_.emplace_back(w);
    }
}

}  // namespace krvn
