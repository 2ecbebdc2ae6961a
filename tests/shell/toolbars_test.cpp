// The main window's toolbars over the command driver: every built-in button
// ends in a real action, the standard toolbar follows the open drawings, the
// snap toggles, the status choices, the file toolbars and the context
// toolbar, the default places and dock locks, and the two dialogs.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <filesystem>
#include <memory>

#include "commands/dialog_commands.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/key_queue.h"
#include "layers_symbols/symbol_templates.h"
#include "platform/paths.h"
#include "core/palette.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/layers.h"
#include "database/upcalls.h"
#include "database/views.h"
#include "dialogs/config/config_dialog.h"
#include "controls/colour_palette_dialog.h"
#include "platform/dialogs.h"
#include "platform/message_sink.h"
#include "shell/function_key_column.h"
#include "shell/main_window.h"
#include "shell/toolbar_builtin.h"
#include "shell/toolbar_dialogs.h"
#include "shell/toolbar_file.h"
#include "shell/toolbar_messages.h"
#include "shell/toolbar_status.h"
#include "shell/toolbar_user.h"
#include "shell/toolbars.h"
#include "text/input/input_style.h"
#include "dialogs/config/toolbars_page.h"
#include "styles/arch/style_lists.h"
#include "style_tables/linetypes/line_type_table.h"
#include "support/command_driver.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

// What reaches the command machine from a button, without running it: the
// code, the pending dialog command and the first queued key at that moment.
struct Fed {
  int32_t code;
  int32_t pending;
  int32_t firstKey;
  bool operator==(const Fed& o) const { return code == o.code && pending == o.pending && firstKey == o.firstKey; }
};
std::ostream& operator<<(std::ostream& os, const Fed& f) {
  return os << "{" << f.code << ", " << f.pending << ", " << f.firstKey << "}";
}

class FeedRecorder : public CommandShellServices {
 public:
  void DispatchKey(int32_t code) override {
    fed.push_back({code, pending_cmd, keyqueue_haskeys() ? keyqueue_get() : 0});
  }
  std::vector<int32_t> Codes() const {
    std::vector<int32_t> out;
    for (const Fed& f : fed) out.push_back(f.code);
    return out;
  }
  std::vector<Fed> fed;
};

class ToolbarsTest : public CommandTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    CommandTest::SetUp();
    std::filesystem::create_directories(nativePath("Support Files/Toolbars"));
    OpenWindow();
  }
  void TearDown() override {
    SetCommandShellServices(&shell);
    window.reset();
    CommandTest::TearDown();
  }
  void OpenWindow() {
    window.reset();
    window = std::make_unique<TfTalvex>();
    toolbars = window->Toolbars();
    // The messages go to the recorder, not to the window's panels.
    platform::SetMessageSink(&sink);
    ASSERT_NE(toolbars, nullptr);
  }
  // From here on buttons feed the recorder instead of the machine.
  void Record() { SetCommandShellServices(&recorder); }
  void WriteToolbarFile(const std::string& name, const std::string& text) const {
    writeFile("Support Files/Toolbars/" + name, text);
  }
  static void Click(QAction* a) {
    ASSERT_NE(a, nullptr);
    a->trigger();
  }

  std::unique_ptr<TfTalvex> window;
  TMainToolbars* toolbars = nullptr;
  FeedRecorder recorder;
};

TEST_F(ToolbarsTest, StandardButtonsFollowTheOpenDrawings) {
  TStandardToolbar& s = *toolbars->Standard();
  // No drawing window: Save, Print, spelling, clipboard, undo, redo,
  // inserts, hyperlink and draw order are off; New, Open and help are on.
  for (int32_t tag : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) EXPECT_FALSE(s.ButtonOfTag(tag)->isEnabled()) << tag;
  for (int32_t tag : {0, 1, 15}) EXPECT_TRUE(s.ButtonOfTag(tag)->isEnabled()) << tag;
  s.EnableAll(true);
  for (int32_t tag : {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
    EXPECT_TRUE(s.ButtonOfTag(tag)->isEnabled()) << tag;
  // Spelling only while the program has the spelling command.
  EXPECT_EQ(s.ButtonOfTag(4)->isEnabled(), TStandardToolbar::SpellingAvailable());
  s.EnableButton(9, false, "Undo line", true);
  EXPECT_FALSE(s.ButtonOfTag(9)->isEnabled());
  EXPECT_EQ(s.ButtonOfTag(9)->toolTip(), QStringLiteral("Undo line"));
  s.EnableButton(21, false, "", false);  // no such button: nothing
}

TEST_F(ToolbarsTest, HiddenStandardButtonKeepsItsSeparator) {
  Write_Ini_Bool("Standard Toolbar", "STD_Print", false);
  OpenWindow();
  QToolBar* bar = toolbars->Bar("TBStandard");
  QAction* print = toolbars->Standard()->ButtonOfTag(3);
  EXPECT_FALSE(print->isVisible());
  const int at = static_cast<int>(bar->actions().indexOf(print));
  ASSERT_GT(at, 0);
  EXPECT_TRUE(bar->actions()[at - 1]->isSeparator());
  EXPECT_TRUE(bar->actions()[at - 1]->isVisible());
  // Without a file of its own the toolbar ends with its last separator.
  EXPECT_TRUE(bar->actions().last()->isSeparator());
}

TEST_F(ToolbarsTest, EveryStandardButtonEndsInAMenuItemOrACommand) {
  TStandardToolbar& s = *toolbars->Standard();
  s.EnableAll(true);
  // Buttons that click a main-menu item find it.
  const std::pair<int32_t, const char*> items[] = {
      {0, "mNew"},      {1, "mOpen"},        {2, "mSave"},     {3, "mPrint"},   {8, "mEditSelect"},
      {5, "mEditCut"},  {6, "mEditCopy"},    {7, "mEditPaste"}, {9, "mEditUndo"}, {10, "mEditRedo"},
      {11, "mInsXRef"}, {12, "mInsPic"},     {15, "mHelpKorvane"}};
  for (const auto& [tag, name] : items) {
    QAction* menuItem = window->FindMenuItem(name, false);
    ASSERT_NE(menuItem, nullptr) << name;
    EXPECT_EQ(s.ButtonOfTag(tag)->toolTip().isEmpty(), menuItem->text().isEmpty()) << name;
  }
  // The others run numbered commands; the draw-order list delivers its key.
  Record();
  Click(s.ButtonOfTag(13));
  Click(s.ButtonOfTag(14));
  Click(s.ButtonOfTag(16));
  EXPECT_EQ(recorder.fed, (std::vector<Fed>{{kKeyDialogCommand, 169, 0}, {kKeyDialogCommand, 1, 0},
                                            {kKeyDialogCommand, 1, 0}}));
}

TEST_F(ToolbarsTest, CodeToolbarsFeedTheirCodes) {
  Record();
  QToolBar* nav = toolbars->Bar("TBNavigation");
  std::vector<int32_t> tags;
  for (QAction* a : nav->findChildren<QAction*>())
    if (platform::TUserImageList::Tag(a) != 0) {
      tags.push_back(platform::TUserImageList::Tag(a));
      a->trigger();
    }
  EXPECT_EQ(tags.size(), 9u);
  EXPECT_EQ(recorder.Codes(), tags);
  recorder.fed.clear();
  for (int32_t mode = 0; mode < 9; ++mode) Click(toolbars->Projection()->ItemOfMode(mode));
  EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{385, 384, 391, 386, 392, 390, 389, 387, 388}));
  recorder.fed.clear();
  for (QAction* a : toolbars->Bar("TBRendering")->actions())
    if (!a->isSeparator()) a->trigger();
  EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{243, 9053, 9037, 9038, 9036, 9029, 9093}));
  recorder.fed.clear();
  for (QAction* a : toolbars->Bar("TBSwothludfb")->actions()) a->trigger();
  EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{531, 528, 515, 2100, 2101, 2102, 2103, 2104, 2105, 2106, 2108}));
}

TEST_F(ToolbarsTest, ContextViewToolbarFollowsTheViewMode) {
  Record();
  const auto tags = [&] {
    std::vector<int32_t> out;
    for (QAction* a : toolbars->Bar("TBView")->actions())
      if (a->isVisible() && !a->isSeparator()) out.push_back(platform::TUserImageList::Tag(a));
    return out;
  };
  SetSvViewMode(0);
  toolbars->Bar("TBView")->show();
  toolbars->View()->Rebuild();
  EXPECT_EQ(tags(), (std::vector<int32_t>{27, 243, 7108, 1, 2, 3, 4, 5, 213}));
  SetSvViewMode(1);
  toolbars->View()->Rebuild();
  EXPECT_EQ(tags().size(), 13u);  // the four rotate buttons
  SetSvViewMode(7);
  toolbars->View()->Rebuild();
  EXPECT_EQ(toolbars->View()->BuiltMode(), 1);  // parallel family: not rebuilt
  SetSvViewMode(3);
  toolbars->View()->Rebuild();
  const std::vector<int32_t> walk = tags();
  EXPECT_EQ(walk.size(), 17u);
  EXPECT_EQ(std::count(walk.begin(), walk.end(), 213), 0);
  // Clicks: the viewer codes and the clip cube's dialog command.
  for (QAction* a : toolbars->Bar("TBView")->actions())
    if (platform::TUserImageList::Tag(a) == 1) a->trigger();
  EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{6054, 315}));
}

TEST_F(ToolbarsTest, SnapToggles) {
  ToSnapToolbar& snap = *toolbars->Snap();
  Record();
  SetSavevarSnapModes((1 << 4) | (1 << 7) | (1 << 13) | (1 << 14) | 2);
  Click(snap.ItemOfKey("Nearest"));
  EXPECT_TRUE(SavevarSnapModes() & 1);
  EXPECT_TRUE(snap.ItemOfKey("Nearest")->isChecked());
  Click(snap.ItemOfKey("Nearest"));
  EXPECT_EQ(SavevarSnapModes(), (1 << 4) | (1 << 7) | (1 << 13) | (1 << 14) | 2);
  EXPECT_FALSE(snap.ItemOfKey("Nearest")->isChecked());
  SetSavevarSnapOffsetOn(true);
  Click(snap.ItemOfKey("All Off"));
  EXPECT_EQ(SavevarSnapModes(), 0);
  EXPECT_FALSE(SavevarSnapOffsetOn());
  EXPECT_TRUE(snap.ItemOfKey("All Off")->isChecked());
  // Checking the number of points asks for it once; unchecking asks nothing.
  Click(snap.ItemOfKey("Number of Points"));
  EXPECT_EQ(recorder.fed, (std::vector<Fed>{{kKeyDialogCommand, 5018, 0}}));
  Click(snap.ItemOfKey("Number of Points"));
  EXPECT_EQ(recorder.fed.size(), 1u);
  EXPECT_EQ(SavevarSnapModes(), 0);
  // Settings toggles with their messages.
  Click(snap.ItemOfKey("Layer Snap"));
  EXPECT_TRUE(SavevarSnapSwitch1315());
  Click(snap.ItemOfKey("Offset Distance"));
  EXPECT_EQ(recorder.fed.back(), (Fed{kKeyDialogCommand, 5019, 0}));
  // Buttons hidden or shown by the INI defaults.
  EXPECT_FALSE(snap.ItemOfKey("Nearest")->isVisible());
  EXPECT_TRUE(snap.ItemOfKey("End Point")->isVisible());
}

TEST_F(ToolbarsTest, StatusChoicesChangeTheStateOrFeedCodes) {
  TStatusToolbar& st = *toolbars->Status();
  Record();
  SetSavevarScaleCount(5);
  st.ScalesChange(2);
  EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{2022}));
  st.ScalesChange(5);  // past the scales: nothing
  st.ScalesChange(-1);
  EXPECT_EQ(recorder.Codes().size(), 1u);
  st.PlotScalesChange(2);
  EXPECT_EQ(recorder.Codes().back(), 10000);
  // Selection sets: entry 0 clears the eight bits, entry 3 leaves bit 2.
  // Bits above the sets' own stay as they were.
  SetSavevarSelSetBits(0x10000 | 0x81);
  st.SelSetsChange(0);
  EXPECT_EQ(SavevarSelSetBits(), 0x10000);
  st.SelSetsChange(3);
  EXPECT_EQ(SavevarSelSetBits(), 0x10000 | 4);
  // The scale list comes from the drawing when it drops down.
  st.ScalesPopup();
  EXPECT_EQ(st.ScaleCombo()->count(), 5);
  // Layer search toggles with its button.
  const bool search = SavevarLayerSearch();
  st.LayerSearchClick();
  EXPECT_NE(SavevarLayerSearch(), search);
}

TEST_F(ToolbarsTest, LockedCurrentLayerShowsBoldItalicRed) {
  TStatusToolbar& st = *toolbars->Status();
  LyrRecord r{};
  lyr_fetchcurr(r);
  st.ShowLayer(r);
  EXPECT_FALSE(st.LayerCombo()->font().bold());
  EXPECT_FALSE(st.ColorCrossed());
  const lgl_addr addr = r.addr;
  lyr_lock(addr, true);
  lyr_fetchcurr(r);
  st.ShowLayer(r);
  EXPECT_TRUE(st.LayerCombo()->font().bold());
  EXPECT_TRUE(st.LayerCombo()->font().italic());
  EXPECT_EQ(st.LayerCombo()->palette().color(QPalette::Text), QColor(255, 0, 0));
  EXPECT_TRUE(st.ColorCrossed());
  // A colour chosen still changes the locked layer's colour.
  st.ColorsChange(4);
  lyr_fetchcurr(r);
  EXPECT_EQ(Copy(r.color), 5);
}

TEST_F(ToolbarsTest, ColourSwatchesShowThePaletteColoursNotTheirMirrors) {
  // Program colours keep red in the low byte: a swatch must not swap red
  // and blue.
  TStatusToolbar& st = *toolbars->Status();
  st.ColorsPopup();
  ASSERT_GE(st.ColorCombo()->count(), 5);
  for (int32_t n : {1, 5}) {
    const QImage img = st.ColorCombo()->itemIcon(n - 1).pixmap(12, 12).toImage();
    const uint32_t want = ClrDisplayRGB(n);
    EXPECT_EQ(img.pixelColor(6, 6), QColor(int(want & 0xFF), int((want >> 8) & 0xFF), int((want >> 16) & 0xFF)))
        << "colour " << n;
  }
}

TEST_F(ToolbarsTest, StatusListLengthAndTypesToolbar) {
  const std::pair<int, int> cases[] = {{0, 15}, {300, 15}, {40, 40}, {1, 1}, {255, 255}};
  for (const auto& [value, length] : cases) {
    Write_Ini_Integer("StatusArea", "MaxLayers", value);
    EXPECT_EQ(status_list_length("Layers"), length) << value;
  }
  Ini_DeleteKey("StatusArea", "MaxLayers");
  EXPECT_EQ(status_list_length("Layers"), 15);
  // Without the style services each types list is empty and says so.
  for (int32_t tag : {34, 35, 36}) {
    EXPECT_EQ(toolbars->Types()->Combo(tag)->count(), 0);
    EXPECT_FALSE(toolbars->Types()->Combo(tag)->placeholderText().isEmpty());
  }
}

// Counts the style managers run in place of the dialogs.
class StyleManagerRecorder : public DialogHooks {
 public:
  bool StyleManager(uint8_t kind) override {
    runs.push_back(kind);
    return true;
  }
  bool WallTypes() override {
    ++wallTypes;
    return true;
  }
  std::vector<uint8_t> runs;
  int wallTypes = 0;
};

TEST_F(ToolbarsTest, TypesListsShowTheDrawingsStylesAndAChoiceBecomesCurrent) {
  InstallLineTypeHooks();
  TStyleListObject* lists = SpaceStyleLists(ActiveAddrSpace());
  ASSERT_NE(lists, nullptr);
  for (std::string name : {"Stud", "brick", "Block"}) lists->Walls().GetStyle(name);
  std::string door = "Single";
  lists->Doors().GetStyle(door);
  SetSavevarWallStyle("BRICK");
  TTypesToolbar& types = *toolbars->Types();
  types.Refresh(-1);
  TStatusCombo* walls = types.Combo(34);
  // Sorted without regard to case, the current style chosen by name.
  std::vector<std::string> shown;
  for (int i = 0; i < walls->count(); ++i) shown.push_back(walls->itemText(i).toStdString());
  EXPECT_EQ(shown, (std::vector<std::string>{"Block", "brick", "Stud"}));
  EXPECT_EQ(walls->currentIndex(), 1);
  EXPECT_EQ(types.Combo(35)->count(), 1);

  // Choosing a wall type makes it current, switches smart walls on and ends
  // the running command; a door type only becomes current.
  Record();
  Savevar.Set<int32_t>(628, 0);
  Savevar.Set<uint8_t>(1814, 0);
  types.types_changed(34, 2);
  EXPECT_EQ(SavevarWallStyle(), "Stud");
  EXPECT_EQ(Savevar.Get<int32_t>(628), 1);
  EXPECT_EQ(Savevar.Get<uint8_t>(1814), 1);
  EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{kKeyExit}));
  types.types_changed(35, 0);
  EXPECT_EQ(SavevarDoorStyle(), "Single");
  EXPECT_EQ(recorder.Codes().size(), 1u);
  types.types_changed(34, 7);  // past the list: nothing
  EXPECT_EQ(SavevarWallStyle(), "Stud");

  // The buttons run the kind's style manager, then walls end the command
  // and doors and windows go on with their commands.
  StyleManagerRecorder managers;
  DialogHooks* before = SetDialogHooks(&managers);
  types.ManagerClick(34);
  types.ManagerClick(35);
  SetDialogHooks(before);
  EXPECT_EQ(managers.runs, (std::vector<uint8_t>{34, 35}));
  ASSERT_EQ(recorder.fed.size(), 3u);
  EXPECT_EQ(recorder.fed[1].code, kKeyExit);
  EXPECT_EQ(recorder.fed[2].pending, 195);
}

TEST_F(ToolbarsTest, LineTypeListShowsTheLoadedTypesAndAChoiceBecomesCurrent) {
  InstallLineTypeHooks();
  TStatusToolbar& st = *toolbars->Status();
  st.LineTypesPopup();
  ASSERT_GE(st.LineTypeCombo()->count(), 2);
  std::vector<std::string> names;
  for (int i = 0; i < st.LineTypeCombo()->count(); ++i)
    names.push_back(st.LineTypeCombo()->itemText(i).trimmed().toStdString());
  for (size_t i = 0; i + 1 < names.size(); ++i) EXPECT_LE(AnsiUpperCase(names[i]), AnsiUpperCase(names[i + 1]));
  StateRec.props.ltype = 0;
  int32_t want = 0;
  ASSERT_TRUE(GetLineTypeNum(names[1], want));
  st.LineTypesChange(1);
  EXPECT_EQ(Copy(StateRec.props.ltype), want);
}

TEST_F(ToolbarsTest, DialogCommand142RunsTheWallTypesDialog) {
  StyleManagerRecorder managers;
  DialogHooks* before = SetDialogHooks(&managers);
  menu_cmd_run(142);
  SetDialogHooks(before);
  EXPECT_EQ(managers.wallTypes, 1);
  EXPECT_TRUE(managers.runs.empty());
  EXPECT_TRUE(DialogCommandBuilt(142));
}

TEST_F(ToolbarsTest, CoordinateFields) {
  TCoordinateToolbar& c = *toolbars->Coordinates();
  setMessageTexts("KrvnWin.Msg", {{4209, "Y: "}, {6484, "dY: "}});
  c.ShowField(0, "Pick a point", false);
  EXPECT_EQ(c.PromptText(), "Pick a point");
  c.ShowField(2, "12.5", false);
  EXPECT_EQ(c.PaneText(2), "Y: 12.5");
  c.ShowField(7, "ignored", false);
}

TEST_F(ToolbarsTest, DefaultPlacesAndDockLocks) {
  struct Case {
    const char* name;
    int width;
    bool floating;
    bool visible;
  };
  const Case cases[] = {
      {"TBView", 1024, true, false},       {"TBView", 1025, false, true},
      {"TBNavigation", 800, true, false},  {"TBNavigation", 801, false, true},
      {"TBProjection", 800, true, false},  {"TBIconB", 1600, true, false},
      {"TBSwothlud", 1600, false, false},  {"TBStandard", 640, false, true},
      {"TBContext", 800, true, false},     {"TBContext", 801, false, true},
  };
  for (const Case& c : cases) {
    const ToolbarPlace p = ToolbarDefaultPlace(c.name, c.width);
    EXPECT_EQ(p.floating, c.floating) << c.name << " " << c.width;
    EXPECT_EQ(p.visible, c.visible) << c.name << " " << c.width;
  }
  toolbars->toolbars_default_layout(1024);
  EXPECT_FALSE(toolbars->Bar("TBContext")->isHidden());
  EXPECT_TRUE(toolbars->Bar("TBView")->isHidden());
  toolbars->toolbars_default_layout(1025);
  EXPECT_FALSE(toolbars->Bar("TBView")->isHidden());
  EXPECT_EQ(window->toolBarArea(toolbars->Bar("TBoSnap")), Qt::BottomToolBarArea);
  EXPECT_EQ(window->toolBarArea(toolbars->Bar("TBContext")), Qt::LeftToolBarArea);

  const DockSide sides[] = {DockSide::Top, DockSide::Bottom, DockSide::Left, DockSide::Right};
  const std::pair<int, std::array<bool, 4>> locks[] = {
      {0, {false, false, false, false}}, {-3, {false, false, false, false}}, {1, {true, true, true, true}},
      {6, {true, true, false, false}},   {24, {false, false, true, true}}};
  for (const auto& [value, expected] : locks)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(DockLocked(value, sides[i]), expected[static_cast<size_t>(i)]) << value;
  EXPECT_TRUE(FunctionKeysLocked(1));
  EXPECT_FALSE(FunctionKeysLocked(6));
  Write_Ini_Integer("Toolbars", "Locked", 6);
  toolbars->dock_drag_set();
  EXPECT_FALSE(toolbars->Bar("TBStandard")->isMovable());
  EXPECT_TRUE(toolbars->Bar("TBContext")->isMovable());
}

TEST_F(ToolbarsTest, MessageWindowsFollowTheIconSize) {
  Write_Ini_Integer("KeyFile", "IconSize", 48);
  icon_size_init();
  OpenWindow();
  for (const char* name : {"TBError", "TBMessage", "TBMacroComment", "TBCoordinate"}) {
    QWidget* line = window->ToolWindow(name)->widget();
    EXPECT_GE(line->minimumHeight(), 48 + 8) << name;
    EXPECT_EQ(line->maximumHeight(), line->minimumHeight()) << name;
  }
  auto* picture = window->ToolWindow("TBError")->findChild<QLabel*>(QStringLiteral("ImgError"));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width(), 48);
  EXPECT_FALSE(picture->pixmap().isNull());
  // The preview size is kept clamped.
  Write_Ini_Integer("Hatch/Linetype Preview", "Size", 100);
  preview_size_init();
  EXPECT_EQ(Read_Ini_Integer("Hatch/Linetype Preview", "Size", 0), 128);
}

TEST_F(ToolbarsTest, ToolWindowsAndItemWidths) {
  QToolBar bar;
  for (int w : {30, 50, 70}) {
    auto* item = new QLabel(&bar);
    item->setFixedWidth(w);
    bar.addWidget(item);
  }
  EXPECT_EQ(toolbar_items_width(bar, 1, 16), 16 + 4 + 30);
  EXPECT_EQ(toolbar_items_width(bar, 0, 16), 16 + 4 + 150);
  bar.actions()[1]->setVisible(false);
  EXPECT_EQ(toolbar_items_width(bar, 3, 0), 4 + 100);
  // A toolbar too short for its items offers the rest behind a chevron.
  setMessageTexts("KrvnWin.Msg", {{4245, "More buttons"}});
  QToolBar* standard = toolbars->Bar("TBStandard");
  toolbar_setup(*standard, {});
  auto* more = standard->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->toolTip(), QStringLiteral("More buttons"));
  // Docked, a close button only while the settings want one there.
  QDockWidget* coords = window->ToolWindow("TBCoordinate");
  Write_Ini_Bool("Toolbars", "DockedCloseButton", false);
  toolwin_setup(*coords, {Qt::BottomDockWidgetArea, true, true, true, true, false});
  EXPECT_FALSE(coords->features() & QDockWidget::DockWidgetClosable);
  Write_Ini_Bool("Toolbars", "DockedCloseButton", true);
  toolwin_setup(*coords, {Qt::BottomDockWidgetArea, true, true, true, true, false});
  EXPECT_TRUE(coords->features() & QDockWidget::DockWidgetClosable);
  EXPECT_EQ(coords->allowedAreas(), Qt::BottomDockWidgetArea);
  // Floating, a tool window hides while the program is inactive, unless
  // the settings keep it.
  window->show();
  coords->setFloating(true);
  coords->show();
  toolbars->FloatingFollowActivation(false);
  EXPECT_TRUE(coords->isHidden());
  toolbars->FloatingFollowActivation(true);
  EXPECT_FALSE(coords->isHidden());
  Write_Ini_Bool("Toolbars", "HideWhenInactive", false);
  toolbars->FloatingFollowActivation(false);
  EXPECT_FALSE(coords->isHidden());
  // The function-key controls are made again where freed, hidden.
  TBKorvaneMenu& keys = *window->FunctionKeys();
  keys.fkey_controls_free();
  EXPECT_EQ(keys.Button(1), nullptr);
  keys.fkey_controls_create();
  for (int k : {1, 20}) {
    ASSERT_NE(keys.Button(k), nullptr);
    EXPECT_TRUE(keys.Button(k)->isHidden());
    EXPECT_TRUE(keys.KeyName(k)->isHidden());
  }
}

TEST_F(ToolbarsTest, FileToolbarLoadsShowsAndRunsItsCommands) {
  WriteToolbarFile("Mine.KTB",
                   "[Keys]\nIcon=Line\nHint=Keys\nM=nothing.kmc\nA=ab\n"
                   "[Push]\nK=q\n[E1]\n[E2]\n"
                   "[List]\nDropDownCount=2\nL00=42\nV01=43\n"
                   "[Switch]\nC=Other\n");
  QToolBar* bar = toolbars->Bar("TBIconA");
  TUserDefinedToolbar& t = *toolbars->Icon(0);
  t.SelectFile("Mine");
  EXPECT_EQ(Read_Ini_String("KeyFile", "KeyFileName"), "Mine");
  EXPECT_EQ(t.FileBaseName(), "Mine");
  std::vector<QAction*> shown;
  for (QAction* a : bar->actions())
    if (a->isVisible()) shown.push_back(a);
  ASSERT_EQ(shown.size(), 5u);  // button, button, separator, drop-down, button
  EXPECT_TRUE(shown[2]->isSeparator());
  ASSERT_NE(shown[3]->menu(), nullptr);
  EXPECT_EQ(shown[3]->menu()->actions().size(), 2);

  Record();
  Click(shown[0]);  // A wins over M: the keys, Ctrl+C first
  Click(shown[1]);
  Click(shown[3]->menu()->actions()[1]);
  EXPECT_EQ(recorder.fed, (std::vector<Fed>{{kKeyDialogCommand, 0, 3}, {kKeyDialogCommand, 0, 'q'}, {kKeyDialogCommand, 43, 0}}));
  EXPECT_EQ(pending_cmd, 0);
  EXPECT_TRUE(dialogs.empty());
  // Loading the same name again does nothing, even after the file changed.
  WriteToolbarFile("Mine.KTB", "[Only]\nL=1\n");
  t.SelectFile("MINE");
  EXPECT_EQ(bar->actions().indexOf(shown[3]) >= 0, true);
  // A missing file shows the list of toolbar files.
  t.SelectFile("Missing");
  QAction* first = nullptr;
  for (QAction* a : bar->actions())
    if (a->isVisible()) {
      first = a;
      break;
    }
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->menu(), nullptr);
  EXPECT_GE(first->menu()->actions().size(), 1);
}

TEST_F(ToolbarsTest, KeySequenceButtonsPlayTheirMacroBehindKeyThree) {
  WriteToolbarFile("Seq.KTB", "[Help]\nA=^F1\n[Plain]\nA=ab\n");
  toolbars->Icon(0)->SelectFile("Seq");
  const QList<QAction*> items = toolbars->Bar("TBIconA")->actions();
  ASSERT_GE(items.size(), 2);
  Record();
  const auto queued = [] {
    std::vector<int32_t> keys;
    while (keyqueue_haskeys() && keys.size() < 100) keys.push_back(keyqueue_get());
    return keys;
  };
  // What was queued before goes; key 3 is read first, then the sequence.
  keyqueue_put(65);
  Click(items[0]);
  ASSERT_EQ(recorder.fed.size(), 1u);
  EXPECT_EQ(recorder.fed.back(), (Fed{kKeyDialogCommand, 0, 3}));
  EXPECT_EQ(queued(), (std::vector<int32_t>{1, 315, 2}));
  // Text without "^" is no key sequence: key 3 alone.
  Click(items[1]);
  EXPECT_EQ(recorder.fed.back(), (Fed{kKeyDialogCommand, 0, 3}));
  EXPECT_TRUE(queued().empty());
}

TEST_F(ToolbarsTest, MacroLetterStartsOnlyAMacroFileThatExists) {
  setMessageTexts("KrvnWin.Msg", {{1153, ".kmc"}, {4616, ".mac"}, {5887, "\" not found"}});
  const std::string folder = GetPathFolder(PATH_MACROS, false);
  writeFile(folder.substr(programDir().size()) + "Walls.mac", "");
  writeFile(folder.substr(programDir().size()) + "Notes.txt", "");
  WriteToolbarFile("Mac.KTB", "[Bare]\nM=Walls\n[Ext]\nM=Walls.mac\n[Wrong]\nM=Notes.txt\n[Gone]\nM=Absent\n");
  toolbars->Icon(0)->SelectFile("Mac");
  const QList<QAction*> items = toolbars->Bar("TBIconA")->actions();
  ASSERT_GE(items.size(), 4);
  Record();
  // Without an extension the second macro extension is found; with one,
  // it must be one of the two.
  for (int i : {0, 1}) {
    Click(items[i]);
    ASSERT_EQ(recorder.fed.size(), static_cast<size_t>(i + 1));
    EXPECT_EQ(recorder.fed.back().pending, 116) << i;
    EXPECT_EQ(AnsiUpperCase(pending_text), AnsiUpperCase(folder + "Walls.mac")) << i;
  }
  // A file of another kind or none: one message box, nothing started.
  Click(items[2]);
  Click(items[3]);
  EXPECT_EQ(recorder.fed.size(), 2u);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_NE(dialogs[1].text.find("Macro: \""), std::string::npos);
  EXPECT_NE(dialogs[1].text.find("Absent"), std::string::npos);
}

TEST_F(ToolbarsTest, TemplateLetterMakesAnExistingTemplateTheCurrentOne) {
  setMessageTexts("KrvnWin.Msg", {{376, ".KTP"}});
  const std::string folder = GetPathFolder(INSTALL_DIR, false);
  ASSERT_EQ(platform::MakeFolder(folder + "Parts\\"), 0);
  ASSERT_EQ(platform::WriteWholeFile(folder + "Parts\\Doors.KTP", ""), 0);
  WriteToolbarFile("Tpl.KTB", "[Comma]\nT=Parts,Doors.old\n[Gone]\nT=Absent\n");
  toolbars->Icon(0)->SelectFile("Tpl");
  const QList<QAction*> items = toolbars->Bar("TBIconA")->actions();
  ASSERT_GE(items.size(), 2);
  TemplateFileName = "before";
  Record();
  // The comma stands for a folder and the extension becomes the template's.
  Click(items[0]);
  ASSERT_EQ(recorder.fed.size(), 1u);
  EXPECT_EQ(recorder.fed.back().pending, 118);
  EXPECT_EQ(AnsiUpperCase(TemplateFileName), AnsiUpperCase(folder + "Parts\\Doors.KTP"));
  EXPECT_EQ(AnsiUpperCase(TemplatePath), AnsiUpperCase(folder + "Parts\\"));
  // A template that does not exist changes nothing.
  Click(items[1]);
  EXPECT_EQ(recorder.fed.size(), 1u);
  EXPECT_EQ(AnsiUpperCase(TemplateFileName), AnsiUpperCase(folder + "Parts\\Doors.KTP"));
}

TEST_F(ToolbarsTest, DamagedAndOldFiles) {
  WriteToolbarFile("Bad.KTB", "[A]\nL=1\nthis is not a key\n");
  toolbars->Icon(0)->SelectFile("Bad");
  EXPECT_EQ(Errors(), (std::vector<int>{kMsgToolbarFileDamaged}));
  // An old ".KEY" file is converted to ".KTB" on first use.
  std::string line(184, ' ');
  line[0] = 'L';
  line.replace(14, 4, "PEN1");
  line.replace(23, 2, "42");
  line.replace(104, 3, "Pen");
  line[183] = ';';  // the line runs to its last column
  WriteToolbarFile("Old.KEY", line + "\r\n");
  toolbars->Icon(0)->SelectFile("Old");
  EXPECT_NE(readFile("Support Files/Toolbars/Old.KTB").find("[PEN1]"), std::string::npos);
  EXPECT_EQ(toolbars->Icon(0)->Commands(), (std::vector<std::string>{"L=42"}));
}

// A ".KEY" line with NUL bytes in its fields (the fuzzed input; byte 0 is
// the harness's) used to be copied into the ".KTB", which then read as no
// text at all: the toolbar showed no buttons, for good, since a ".KEY" is
// converted only while no ".KTB" exists.
TEST_F(ToolbarsTest, KeyLinesWithNulFieldsAreRefusedAndAKtbThatIsNoTextIsMadeAgain) {
  std::string repro;
  ASSERT_EQ(platform::ReadWholeFile(fixturePath("repro/toolbar-key-nul-converts-damaged.bin"), repro), 0);
  std::string good(184, ' ');
  good[0] = 'L';
  good.replace(14, 4, "PEN1");
  good.replace(23, 2, "42");
  good.replace(104, 3, "Pen");
  good[183] = ';';
  TUserDefinedToolbar& t = *toolbars->Icon(0);
  WriteToolbarFile("Fuzz.KEY", repro.substr(1) + "\r\n" + good + "\r\n");
  t.SelectFile("Fuzz");
  EXPECT_EQ(t.Commands(), (std::vector<std::string>{"L=42"}));
  EXPECT_EQ(Errors(), (std::vector<int>{kMsgToolbarFileDamaged}));  // the refused line
  EXPECT_EQ(readFile("Support Files/Toolbars/Fuzz.KTB").find('\0'), std::string::npos);

  // What the older conversion left behind is made again from the ".KEY".
  WriteToolbarFile("Older.KEY", good + "\r\n");
  WriteToolbarFile("Older.KTB", std::string("[]\r\nL=1\0\0\r\n", 12));
  t.SelectFile("Older");
  EXPECT_EQ(t.Commands(), (std::vector<std::string>{"L=42"}));
  EXPECT_FALSE(KtbParse(readFile("Support Files/Toolbars/Older.KTB")).notText);
}

TEST_F(ToolbarsTest, ProgramsStartOnlyOnceAgreedTo) {
  WriteToolbarFile("Prog.KTB", "[Run]\nP=true --flag\n");
  TUserDefinedToolbar& t = *toolbars->Icon(0);
  t.SelectFile("Prog");
  QAction* run = toolbars->Bar("TBIconA")->actions().first();
  Click(run);  // refused
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_FALSE(Read_Ini_Bool("Toolbar Programs", "true --flag", false));
  dialogAnswers.push_back(platform::kMrYes);
  Click(run);
  EXPECT_EQ(dialogs.size(), 2u);
  EXPECT_TRUE(Read_Ini_Bool("Toolbar Programs", "true --flag", false));
  Click(run);  // agreed before: no question
  EXPECT_EQ(dialogs.size(), 2u);
}

TEST_F(ToolbarsTest, ContextToolbarFollowsTheContextNumber) {
  WriteToolbarFile("Ctx.KTB", "[A]\nL=5\n[B]\nL=6\n");
  ContextList() = {"001|Drawing=", "002|Move=Ctx"};
  QToolBar* bar = toolbars->Bar("TBContext");
  bar->show();  // a hidden toolbar keeps what it shows
  TUserDefinedToolbar& c = *toolbars->Context();
  context_toolbar_set(2);
  context_toolbar_refresh();
  EXPECT_EQ(c.FileBaseName(), "Ctx");
  EXPECT_EQ(c.Commands().size(), 2u);
  for (int32_t n : {0, 1, 3, 99}) {
    context_toolbar_set(n);
    context_toolbar_refresh();
    EXPECT_EQ(c.FileBaseName(), "") << n;
    // The placeholder: one button that opens the configuration.
    int visible = 0;
    for (QAction* a : bar->actions()) visible += a->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 1) << n;
  }
}

TEST_F(ToolbarsTest, ContextListIsSortedRenumberedAndBounded) {
  TfConfigureCST dialog(window.get());
  std::vector<std::string> lines = {"002|Walls=Model", "001|Arcs=Draw"};
  dialog.Fill(lines);
  ASSERT_EQ(dialog.Table()->rowCount(), 2);
  EXPECT_EQ(dialog.Table()->item(0, 0)->text(), QStringLiteral("Arcs"));
  EXPECT_EQ(dialog.Table()->item(1, 0)->text(), QStringLiteral("Walls"));
  static_cast<QComboBox*>(dialog.Table()->cellWidget(0, 1))->setCurrentText(QStringLiteral("Notate"));
  dialog.Store(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"001|Walls=Model", "002|Arcs=Notate"}));

  // Line numbers have four digits: a longer list is cut with a message.
  std::string text;
  for (int i = 1; i <= kCstMaxLines + 5; ++i) text += std::to_string(i) + "|C" + std::to_string(i) + "=\r\n";
  writeFile("Support Files/Toolbars/Krvnwin.cst", text);
  ContextListLoad();
  EXPECT_EQ(ContextList().size(), static_cast<size_t>(kCstMaxLines));
  EXPECT_EQ(Errors(), (std::vector<int>{kMsgContextListFull}));
  ContextList() = {"1|A=B"};
  ASSERT_TRUE(ContextListSave());
  EXPECT_EQ(readFile("Support Files/Toolbars/Krvnwin.cst"), "1|A=B\r\n");
}

TEST_F(ToolbarsTest, VisibilityDialogAppliesOnlyWhatChanged) {
  TFToolbarOnOff dialog(window.get(), *toolbars);
  QListWidget* list = dialog.List();
  // Every toolbar and tool window, the object-snap toolbar, then the ten
  // multi-view windows.
  ASSERT_GE(list->count(), 25);
  EXPECT_EQ(list->item(list->count() - 11)->data(Qt::UserRole).toString(), QStringLiteral("TBoSnap"));
  for (int n = 0; n < 10; ++n)
    EXPECT_EQ(list->item(list->count() - 10 + n)->data(Qt::UserRole).toString(), QStringLiteral("TBMView%1").arg(n));
  int status = -1;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->data(Qt::UserRole).toString() == QLatin1String("TBStatus")) status = i;
  ASSERT_GE(status, 0);
  list->item(status)->setCheckState(Qt::Unchecked);
  dialog.BtnApplyClick();
  EXPECT_TRUE(toolbars->Bar("TBStatus")->isHidden());
  // The classic switches unchanged: nothing written.
  const std::string before = readFile("KRVNWIN.Ini");
  dialog.BtnApplyClick();
  EXPECT_EQ(readFile("KRVNWIN.Ini"), before);
  const bool navigation = dialog.ChkNavigation->isChecked();
  dialog.ChkNavigation->setChecked(!navigation);
  dialog.BtnApplyClick();
  EXPECT_EQ(Read_Ini_Bool("Classic Interface", "Navigation", navigation), !navigation);
}

TEST_F(ToolbarsTest, ToolbarsPageStoresTheSettings) {
  TToolbarsPage page(window.get());
  page.RGIconSize->setCurrentIndex(3);
  page.chkExtIcons->setChecked(true);
  page.SpinDropDnWidth->setValue(40);
  page.Rows(PageToolbar::Standard)[3].button->setChecked(false);
  EXPECT_TRUE(page.StandardToolbarChanged());
  Write_Ini_Integer("Toolbars", "Locked", 6);  // a bit set the box shows as locked
  page.StoreToolbarsPage(false);
  EXPECT_EQ(Read_Ini_Integer("KeyFile", "IconSize", 0), 48);
  EXPECT_TRUE(Read_Ini_Bool("KeyFile", "Use External Icons", false));
  EXPECT_EQ(Read_Ini_Integer("StatusArea", "DropDownWidth", 0), 40);
  EXPECT_FALSE(Read_Ini_Bool("Standard Toolbar", "STD_Print", true));
  // The standard toolbar was made again without the print button.
  EXPECT_FALSE(toolbars->Standard()->ButtonOfTag(3)->isVisible());
  EXPECT_TRUE(toolbars->Standard()->ButtonOfTag(2)->isVisible());
  EXPECT_EQ(Read_Ini_Integer("Toolbars", "Locked", 0), 6);
  EXPECT_TRUE(page.RestartNeeded());
  page.StoreToolbarsPage(true);  // reset: the controls only
  EXPECT_EQ(page.RGIconSize->currentIndex(), 0);
  EXPECT_EQ(Read_Ini_Integer("KeyFile", "IconSize", 0), 48);
}

TEST_F(ToolbarsTest, ToolbarsPageWithoutKeysWritesThemAllAndRebuildsTheSnapToolbar) {
  TToolbarsPage page(window.get());
  // Every row checked except Nearest and the plotter's button and list.
  const auto& snap = page.Rows(PageToolbar::Snap);
  ASSERT_EQ(snap.size(), 22u);
  for (size_t i = 0; i < snap.size(); ++i) EXPECT_EQ(snap[i].button->isChecked(), i != 3) << i;
  const auto& status = page.Rows(PageToolbar::Status);
  ASSERT_EQ(status.size(), 8u);
  for (size_t i = 0; i < 7; ++i) EXPECT_TRUE(status[i].dropDown->isChecked()) << i;
  EXPECT_FALSE(status[7].button->isChecked());
  EXPECT_FALSE(status[7].dropDown->isChecked());
  EXPECT_EQ(page.Rows(PageToolbar::Viewer).size(), 23u);
  // The Object Snap toolbar reads nine keys with FALSE: OK without a change
  // writes them TRUE and the toolbar, made again, shows those buttons.
  EXPECT_FALSE(toolbars->Snap()->ItemOfKey("On Screen")->isVisible());
  EXPECT_TRUE(page.SnapToolbarChanged());
  EXPECT_FALSE(page.RenderingToolbarChanged());
  page.StoreToolbarsPage(false);
  EXPECT_FALSE(page.RestartNeeded());
  for (const char* key : {"On Screen", "Virtual", "Offset", "Offset Distance", "Search Hatch", "Fast Symbol",
                          "Fast 3D", "Quick", "Selection Set"}) {
    EXPECT_TRUE(Read_Ini_Bool("Object Snap Toolbar", key, false)) << key;
    EXPECT_TRUE(toolbars->Snap()->ItemOfKey(key)->isVisible()) << key;
  }
  EXPECT_FALSE(toolbars->Snap()->ItemOfKey("Nearest")->isVisible());
  EXPECT_TRUE(Ini_KeyExists("Viewer Toolbar", "Look Right"));
  EXPECT_TRUE(Ini_KeyExists("StatusArea", "MaxGotoViews"));
  EXPECT_FALSE(Ini_KeyExists("StatusArea", "MaxSelSets"));
  EXPECT_FALSE(page.SnapToolbarChanged());

  // Only the drop-down width: the status and types toolbars are made again
  // with wider lists, and nothing needs a restart.
  const int layers = toolbars->Status()->LayerCombo()->minimumWidth();
  const int walls = toolbars->Types()->Combo(34)->minimumWidth();
  page.SpinDropDnWidth->setValue(page.SpinDropDnWidth->value() + 16);
  EXPECT_TRUE(page.StatusToolbarChanged());
  EXPECT_TRUE(page.TypesToolbarChanged());
  EXPECT_FALSE(page.StandardToolbarChanged());
  page.StoreToolbarsPage(false);
  EXPECT_EQ(toolbars->Status()->LayerCombo()->minimumWidth(), layers + 16);
  EXPECT_EQ(toolbars->Types()->Combo(34)->minimumWidth(), walls + 16);
  EXPECT_FALSE(page.RestartNeeded());
}

TEST_F(ToolbarsTest, ToolbarsPageLockKeepsTheDockBits) {
  const struct {
    int32_t value;
    bool lock;
    int32_t after;
  } cases[] = {{6, false, -6}, {-6, true, 6}, {0, true, 1}, {1, false, 0}, {-1, true, 1}};
  for (const auto& c : cases) EXPECT_EQ(LockValueAfter(c.value, c.lock), c.after) << c.value;

  Write_Ini_Integer("Toolbars", "Locked", 6);
  {
    TToolbarsPage page(window.get());
    EXPECT_TRUE(page.ChkLockToolbars->isChecked());
    page.ChkLockToolbars->setChecked(false);
    page.StoreToolbarsPage(false);
    EXPECT_EQ(Read_Ini_Integer("Toolbars", "Locked", 0), -6);
    EXPECT_TRUE(toolbars->Bar("TBStandard")->isMovable());
    page.ChkLockToolbars->setChecked(true);
    page.StoreToolbarsPage(false);
    EXPECT_EQ(Read_Ini_Integer("Toolbars", "Locked", 0), 6);
    EXPECT_FALSE(toolbars->Bar("TBStandard")->isMovable());
    // Reset unchecks the box and takes that as the opening state: the next
    // store leaves the lock as it was.
    page.StoreToolbarsPage(true);
    EXPECT_FALSE(page.ChkLockToolbars->isChecked());
    page.StoreToolbarsPage(false);
    EXPECT_EQ(Read_Ini_Integer("Toolbars", "Locked", 0), 6);
  }
}

TEST_F(ToolbarsTest, ToolbarsPageKeyFilesIconSizeAndReset) {
  WriteToolbarFile("Draw.ktb", "[1]\nK=a\n");
  WriteToolbarFile("Edit.KEY", "");
  WriteToolbarFile("Model.ktb", "");
  Write_Ini_Integer("KeyFile", "IconSize", 40);
  Write_Ini_String("KeyFile", "Standard", "Model");
  icon_size_init();
  TToolbarsPage page(window.get());
  // 40 is not offered: item 16, stored as 16 without a restart.
  EXPECT_EQ(page.RGIconSize->currentIndex(), 0);
  // The standard toolbar's own file: the box checked, its list enabled.
  EXPECT_TRUE(page.ChkStandardFile->isChecked());
  EXPECT_TRUE(page.CStandardFile->isEnabled());
  EXPECT_EQ(page.CStandardFile->currentText(), QStringLiteral("Model"));
  page.ChkStandardFile->click();
  EXPECT_FALSE(page.CStandardFile->isEnabled());
  EXPECT_TRUE(page.StandardToolbarChanged());
  page.StoreToolbarsPage(false);
  EXPECT_EQ(Read_Ini_Integer("KeyFile", "IconSize", 0), 16);
  EXPECT_FALSE(page.RestartNeeded());
  EXPECT_EQ(Read_Ini_String("KeyFile", "Standard"), "");
  // A key-file list is enabled only while its toolbar is shown.
  page.ChkToolbar[2]->setChecked(false);
  page.CheckToolbarClick(page.ChkToolbar[2]);
  EXPECT_FALSE(page.CKeyFile[2]->isEnabled());
  // Reset follows the screen: icon size and drop-down width by its dots
  // per inch.
  const struct {
    int dpi, item, width;
  } screens[] = {{96, 0, 24}, {143, 0, 36}, {144, 1, 36}, {191, 1, 48}, {192, 2, 48}, {288, 3, 72}};
  for (const auto& c : screens) {
    EXPECT_EQ(IconSizeIndexForDpi(c.dpi), c.item) << c.dpi;
    EXPECT_EQ(DropDownWidthForDpi(c.dpi), c.width) << c.dpi;
  }
  page.StoreToolbarsPage(true);
  EXPECT_EQ(page.CKeyFile[0]->currentText(), QStringLiteral("Draw"));
  EXPECT_TRUE(page.ChkToolbar[1]->isChecked());
  EXPECT_FALSE(page.ChkToolbar[2]->isChecked());
  EXPECT_FALSE(page.Rows(PageToolbar::Snap)[3].button->isChecked());
  EXPECT_TRUE(page.Rows(PageToolbar::Status)[7].button->isChecked());
  EXPECT_EQ(page.Rows(PageToolbar::Types)[0].max->value(), 15);
}

TEST_F(ToolbarsTest, ToolbarsPageAsksForARestartOnlyWhenNeeded) {
  setMessageTexts("KrvnWin.Msg", {{4449, "Restart to see the change"}});
  const auto run = [](int iconItem, bool ok) {
    WhenModalShows([iconItem, ok](QWidget* w) {
      auto* config = dynamic_cast<TfConfig*>(w);
      ASSERT_NE(config, nullptr);
      TToolbarsPage* page = config->ToolbarsPage;
      page->RGIconSize->setCurrentIndex(iconItem);
      page->ChkToolbar[0]->setChecked(false);
      w->findChild<QPushButton*>(ok ? QStringLiteral("BitBtnOk") : QStringLiteral("BitBtnCancel"))->click();
    });
    ShowConfigDialog(kTabToolbars);
  };
  run(0, true);  // nothing that needs a restart
  EXPECT_TRUE(dialogs.empty());
  // The icon toolbars' boxes apply however the dialog closes.
  EXPECT_TRUE(toolbars->Bar("TBIconA")->isHidden());
  toolbars->Bar("TBIconA")->show();
  run(2, false);
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(toolbars->Bar("TBIconA")->isHidden());
  EXPECT_EQ(Read_Ini_Integer("KeyFile", "IconSize", 0), 16);
  run(2, true);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "Restart to see the change");
  EXPECT_EQ(Read_Ini_Integer("KeyFile", "IconSize", 0), 32);
}

TEST_F(ToolbarsTest, ToolbarsPageOutlivesTheMainWindowsToolbars) {
  EXPECT_NE(CurrentLiveToolbars(), nullptr);
  window.reset();
  toolbars = nullptr;
  ASSERT_EQ(CurrentLiveToolbars(), nullptr);
  // Without toolbars the page shows none of them shown and the default
  // files, and stores into the INI file only.
  TToolbarsPage page(nullptr);
  page.LoadToolbarsPage();
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(page.ChkToolbar[i]->isChecked()) << i;
  EXPECT_EQ(page.CKeyFile[3]->currentText(), QStringLiteral("Notate"));
  page.SpinDropDnWidth->setValue(31);
  page.StoreToolbarsPage(false);
  page.ApplyVisibility();
  EXPECT_EQ(Read_Ini_Integer("StatusArea", "DropDownWidth", 0), 31);
  page.StoreToolbarsPage(true);
  EXPECT_EQ(page.SpinDropDnWidth->value(), DropDownWidthForDpi(96));
}

TEST_F(ToolbarsTest, ComboLeftWithATextNotInItsList) {
  QComboBox combo;
  combo.setEditable(true);
  combo.addItems({QStringLiteral("Draw"), QStringLiteral("Edit"), QStringLiteral("Model")});
  combo.setEditText(QStringLiteral("edit"));
  AnyComboExitVerify(combo);
  EXPECT_EQ(combo.currentText(), QStringLiteral("Edit"));
  EXPECT_EQ(combo.currentIndex(), 1);
  combo.setEditText(QStringLiteral("Nothing"));  // the entry chosen before comes back
  AnyComboExitVerify(combo);
  EXPECT_EQ(combo.currentText(), QStringLiteral("Edit"));
  combo.setCurrentIndex(-1);
  combo.setEditText(QStringLiteral("Nothing"));  // none chosen: the first
  AnyComboExitVerify(combo);
  EXPECT_EQ(combo.currentText(), QStringLiteral("Draw"));
  QComboBox one;
  one.setEditable(true);
  one.addItem(QStringLiteral("Draw"));
  one.setCurrentIndex(-1);
  one.setEditText(QStringLiteral("Nothing"));  // one entry or none: empty
  AnyComboExitVerify(one);
  EXPECT_EQ(one.currentText(), QString());
}

TEST_F(ToolbarsTest, ToolbarsPageSelectorShowsOnePanelAndTheFontIsStored) {
  TToolbarsPage page(window.get());
  ASSERT_EQ(page.CBToolbarSelect->count(), kPageToolbars);
  EXPECT_FALSE(page.Panel(PageToolbar::Standard)->isHidden());
  page.CBToolbarSelect->setCurrentIndex(3);
  page.CBToolbarSelectSelect();
  for (int i = 0; i < kPageToolbars; ++i)
    EXPECT_EQ(page.Panel(static_cast<PageToolbar>(i))->isHidden(), i != 3) << i;
  page.PickFont = [](QFont& f) {
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    f.setItalic(true);
    return true;
  };
  const int size = page.ChosenFont().pointSize();
  page.FrToolbarFont->click();
  page.StoreToolbarsPage(false);
  EXPECT_EQ(Read_Ini_Integer("Toolbars", "POINT_SIZE", 0), size + 3);
  EXPECT_EQ(Read_Ini_String("Toolbars", "STYLE"), "BOLD ITALIC");
  EXPECT_TRUE(page.RestartNeeded());
}

TEST_F(ToolbarsTest, SavedViewListShowsTheViewsAndAChoiceShowsOne) {
  TStatusToolbar& st = *toolbars->Status();
  const auto add = [](const std::string& name, bool sheet) {
    ViewRecord v;
    view_init(v);
    SetViewName(v, name);
    v.isSheet = sheet ? 1 : 0;
    EXPECT_TRUE(view_add(v));
    return Copy(v.addr);
  };
  add("North", false);
  add("Sheet A1", true);  // sheet views are not listed
  const lgl_addr south = add("South", false);
  st.ViewsPopup();
  ASSERT_EQ(st.ViewCombo()->count(), 2);
  EXPECT_EQ(st.ViewCombo()->itemText(0).trimmed(), QStringLiteral("North"));
  EXPECT_EQ(st.ViewCombo()->itemText(1).trimmed(), QStringLiteral("South"));
  Record();
  st.ViewsChange(1);
  EXPECT_TRUE(eq_lgl_addr(LastShownView, south));
  EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{360}));
  EXPECT_EQ(st.ViewText(), "South");
  st.ViewsChange(5);  // past the list: nothing
  EXPECT_EQ(recorder.Codes().size(), 1u);
  // The list opens on the view shown.
  st.ViewsPopup();
  EXPECT_EQ(st.ViewCombo()->currentIndex(), 1);
}

TEST_F(ToolbarsTest, ColourButtonOpensThePaletteOnTheCurrentColour) {
  TStatusToolbar& st = *toolbars->Status();
  LyrRecord r{};
  lyr_fetchcurr(r);
  st.ShowLayer(r);
  const int32_t before = Copy(r.color);
  int32_t offered = -1;
  WhenModalShows([&offered](QWidget* w) {
    auto& d = *static_cast<TfColorDlg*>(w);
    offered = d.Selected();
    d.KVColorGridSelectCell(9);
    d.BtnOk->click();
  });
  st.ColorButton()->trigger();
  EXPECT_EQ(offered, before);
  lyr_fetchcurr(r);
  EXPECT_EQ(Copy(r.color), 9);
  EXPECT_EQ(st.ColorCombo()->currentText().trimmed(), QString::fromStdString(PaletteColorNameStr(9)).trimmed());
  // Cancelled: nothing changes.
  WhenModalShows([](QWidget* w) { static_cast<TfColorDlg*>(w)->BtnCancel->click(); });
  st.ColorButton()->trigger();
  lyr_fetchcurr(r);
  EXPECT_EQ(Copy(r.color), 9);
}

TEST_F(ToolbarsTest, AnInputStyleChosenFromTheListBecomesTheDrawingsAndIsShown) {
  setMessageTexts("KrvnWin.Msg", {{3981, "Relative"}, {3982, "Absolute"}, {3979, "Polar relative"},
                                  {3980, "Polar absolute"}, {3983, "Direction"}});
  TStatusToolbar& st = *toolbars->Status();
  st.InputStylesFill();
  ASSERT_EQ(st.InputStyleCombo()->count(), 5);
  keyqueue_put('A');
  st.InputStylesChange(2);
  EXPECT_EQ(SavevarInputStyle(), 2);
  EXPECT_TRUE(keyqueue_empty()) << "a choice empties the key queue";
  EXPECT_EQ(st.InputStyleCombo()->currentText().toStdString(), "Polar relative");
  st.InputStylesChange(5);  // past the list: nothing changes
  EXPECT_EQ(SavevarInputStyle(), 2);
  st.SelectItem(-1);
  EXPECT_TRUE(st.InputStyleCombo()->currentText().isEmpty());
}

}  // namespace
}  // namespace krvn::test
