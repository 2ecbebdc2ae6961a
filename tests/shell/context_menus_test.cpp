// The drawing window's entity popup in the real main window: the items it
// builds for what lies under the cursor (names, order, separators, captions,
// ticks and enabled states), the old items freed at every popup, the slope
// and scale texts, and the identify items' action with Undo and Redo.
#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "attributes/links/entity_links.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/export_registry.h"
#include "database/layers.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "display/drawing_surface.h"
#include "display/entity_flags.h"
#include "display/redraw.h"
#include "database/poly_vertices.h"
#include "database/stored_entity.h"
#include "geometry/matrix.h"
#include "database/symbol_table.h"
#include "platform/qt_text.h"
#include "shell/context_menus.h"
#include "shell/context_symbol_actions.h"
#include "shell/main_window.h"
#include "shell/menu_items.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn::test {
namespace {

std::string Name(const QAction* a) { return a->isSeparator() ? "-" : a->objectName().toStdString(); }

std::vector<std::string> Names(const QMenu* m) {
  std::vector<std::string> out;
  for (const QAction* a : m->actions()) out.push_back(Name(a));
  return out;
}

QAction* Find(const QMenu* m, const std::string& name) {
  for (QAction* a : m->actions()) {
    if (Name(a) == name) return a;
    if (a->menu() && a->menu() != m)
      if (QAction* found = Find(a->menu(), name)) return found;
  }
  return nullptr;
}

std::string Text(const QAction* a) { return platform::QStringToCp1252(a->text()); }

class ContextMenuTest : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(newDrawing("Context.kvd"), nullptr);
    gridSnapOff();
  }

  QMenu* Crc() const { return mainWindow().CrcMenu(); }

  EntRecord Add(EntRecord e) {
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    return e;
  }
  EntRecord Line(point a, point b) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p1 = a;
    e.line.p2 = b;
    return Add(e);
  }
  EntRecord Circle(point c, double r) {
    EntRecord e;
    ent_init(e, kEntCircle);
    e.circle.centre = c;
    e.circle.radius = r;
    return Add(e);
  }
  EntRecord TextAt(point p) {
    EntRecord e;
    ent_init(e, kEntText);
    e.text.p1 = p;
    e.text.size = 20.0;
    e.text.text.set("ABC");
    return Add(e);
  }
  void Attr(EntRecord& e, const std::string& name, const std::string& value) {
    AtrRecord a;
    atr_init(a, 2);
    SetAtrName(a, name);
    SetAtrString(a, value);
    ASSERT_TRUE(atr_add2ent(a, e));
    ASSERT_TRUE(ent_get(e, e.addr, false));
  }
  // The popup as it shows for the entity (or for none).
  void Popup(EntRecord* e) {
    ssClear(kSelSetContext);
    if (e) {
      // Read again: the record's own set bits follow the stored ones.
      ASSERT_TRUE(ent_get(*e, e->addr, false));
      ASSERT_TRUE(ssAdd(kSelSetContext, *e));
    }
    MenuItems()->CrcMenuPopup();
  }
};

// With nothing under the cursor: the clipboard items, the symbols save,
// the transparency and the two clip toggles ticked from the drawing's
// settings.
TEST_F(ContextMenuTest, NothingUnderTheCursorGivesTheShortMenu) {
  SetSavevarXrefClipIgnored(true);
  SetSavevarSymbolClipIgnored(false);
  Popup(nullptr);
  const std::vector<std::string> expected{"crcPasteMenuItemName", "crcPasteSpecialMenuItemName",
                                          "crcPasteAsSymbolMenuItemName", "crcSelectMenuItemName", "-",
                                          "crcSaveInstancedSymbols", "-", "crcAlphaBlendAEC", "-",
                                          "crcToggleXClips", "crcToggleSClips"};
  EXPECT_EQ(Names(Crc()), expected);
  // The clipboard's items run the clipboard's commands.
  for (const char* n : {"crcPasteMenuItemName", "crcPasteSpecialMenuItemName", "crcPasteAsSymbolMenuItemName"})
    EXPECT_TRUE(Find(Crc(), n)->isEnabled()) << n;
  EXPECT_EQ(MenuTag(Find(Crc(), "crcPasteMenuItemName")), 5);
  EXPECT_EQ(MenuTag(Find(Crc(), "crcSelectMenuItemName")), 7);
  EXPECT_EQ(MenuTag(Find(Crc(), "crcToggleSClips")), 1);
  EXPECT_FALSE(Find(Crc(), "crcToggleXClips")->isChecked());
  EXPECT_TRUE(Find(Crc(), "crcToggleSClips")->isChecked());
  EXPECT_TRUE(Find(Crc(), "crcAlphaBlendAEC")->isEnabled());
}

// A 2D line: Blocks A to C in order with their separators; the identify
// submenu with the slope lines; link names disabled at the placeholder;
// viewer and sun shading disabled until they exist.
TEST_F(ContextMenuTest, ALineGivesIdentifyLinksAndViewerItemsInOrder) {
  EntRecord line = Line(point{0, 0, 0}, point{10, -10, 0});
  SetSvViewerObjectsBy(0);  // materials follow layers: the layer's material item
  Popup(&line);
  const std::vector<std::string> root{"mcrcObjectProperties", "-", "mcrcIdentify", "-", "mCrcGetPlane", "-",
                                      "mCrcZoomTo", "-", "mcrcGTV", "mCrcURL", "mCrcFile", "-", "mCrco2c",
                                      "mCrco2cSettingsEntity", "mCrco2cSettingsLayer", "-", "mCrcLumbrix"};
  EXPECT_EQ(Names(Crc()), root);
  const std::vector<std::string> identify{"mCrcIDShape", "-", "mCrcIDLayer", "mCrcIDColor", "mCrcIDStr1",
                                          "mCrcIDStr2", "mCrcIDStr3", "mCrcIDStr4", "mCrcIDStr5", "mCrcIDStr6",
                                          "-", "mCrcPitch", "mCrcSlope", "mCrcGrade", "-", "mCrcIDSetAll"};
  EXPECT_EQ(Names(Find(Crc(), "mcrcIdentify")->menu()), identify);
  for (int tag = 1; tag <= 8; ++tag) {
    const std::string n = tag == 1 ? "mCrcIDLayer" : tag == 2 ? "mCrcIDColor" : "mCrcIDStr" + std::to_string(tag - 2);
    EXPECT_EQ(MenuTag(Find(Crc(), n)), tag) << n;
  }
  EXPECT_EQ(MenuTag(Find(Crc(), "mCrcIDSetAll")), 9);
  // The slope of a line going down at 45 degrees, after their prefixes.
  EXPECT_EQ(Text(Find(Crc(), "mCrcSlope")), msg_get(5096) + "-1");
  EXPECT_EQ(Text(Find(Crc(), "mCrcGrade")), msg_get(5097) + "100%");
  // No links: names disabled, add offered.
  EXPECT_EQ(Names(Find(Crc(), "mcrcGTV")->menu()), (std::vector<std::string>{"mCrcGTVName", "-", "mcrcAddGTVName"}));
  EXPECT_EQ(Text(Find(Crc(), "mCrcURLName")), msg_get(kMsgLinkPlaceholder));
  EXPECT_FALSE(Find(Crc(), "mCrcURLName")->isEnabled());
  EXPECT_FALSE(Find(Crc(), "mCrco2c")->isEnabled());
  EXPECT_TRUE(Find(Crc(), "mCrcLumbrix")->isEnabled());
  // Materials by colour: the colour's material item in the layer's place.
  SetSvViewerObjectsBy(1);
  Popup(&line);
  EXPECT_NE(Find(Crc(), "mCrco2cSettingsColor"), nullptr);
  EXPECT_EQ(Find(Crc(), "mCrco2cSettingsLayer"), nullptr);
  EXPECT_TRUE(Find(Crc(), "mCrcIDLayer")->isEnabled());
  // The right-click record and its export.
  lgl_addr out{};
  ctrlRightClickEntAddr(&out);
  EXPECT_EQ(out.page, line.addr.page);
  EXPECT_EQ(out.offset, line.addr.offset);
  EXPECT_NE(FindExport("ctrlRightClickEntAddr"), nullptr);
}

// A text: clip, text-fixed and scale-dependence items, its editor, the
// knock-out and the spell check; knock-out on shows its enlargements.
TEST_F(ContextMenuTest, ATextGivesItsDisplayTogglesKnockOutAndSpellCheck) {
  EntRecord t = TextAt(point{100, 100, 0});
  Popup(&t);
  const std::vector<std::string> names = Names(Crc());
  const std::vector<std::string> expected{"mCrcLumbrix", "-", "mcrcClipMenu", "-", "mcrcTextFixMenu", "-",
                                          "mcrcTextScaleDep", "-", "mcrcEditText", "-", "mcrcKnockOut", "-",
                                          "mcrcSpellCheck"};
  EXPECT_EQ(std::vector<std::string>(names.end() - 13, names.end()), expected);
  EXPECT_FALSE(Find(Crc(), "mcrcKnockOut")->isChecked());

  ent_set_knockout(t, 1);
  SetEntTextFixed(t, true);
  ASSERT_TRUE(ent_update(t));
  Popup(&t);
  EXPECT_TRUE(Find(Crc(), "mcrcTextFixMenu")->isChecked());
  EXPECT_TRUE(Find(Crc(), "mcrcKnockOut")->isChecked());
  EXPECT_FALSE(Find(Crc(), "mcrcKnockOutBorder")->isChecked());
  EXPECT_EQ(Text(Find(Crc(), "mcrcKnockOutEnlargementX")), msg_get(5698) + ": 1.0");
  EXPECT_EQ(MenuTag(Find(Crc(), "mcrcKnockOutEnlargementY")), 1);

  // "No LockSize" leaves the scale dependence out.
  Write_Ini_Bool("General", "No LockSize", true);
  Popup(&t);
  EXPECT_EQ(Find(Crc(), "mcrcTextScaleDep"), nullptr);
  EXPECT_NE(Find(Crc(), "mcrcTextFixMenu"), nullptr);
}

// A circle can be knocked out: with mode 2 the border item is ticked and,
// not being a text, it has no enlargement items.
TEST_F(ContextMenuTest, AKnockedOutCircleShowsItsBorderTick) {
  EntRecord c = Circle(point{200, 200, 0}, 50);
  ent_set_knockout(c, 2);
  ASSERT_TRUE(ent_update(c));
  Popup(&c);
  const std::vector<std::string> names = Names(Crc());
  const std::vector<std::string> tail{"mCrcLumbrix", "-", "mcrcKnockOut", "mcrcKnockOutBorder"};
  EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()), tail);
  EXPECT_TRUE(Find(Crc(), "mcrcKnockOutBorder")->isChecked());
  EXPECT_EQ(Find(Crc(), "mcrcKnockOutEnlargementX"), nullptr);
  EXPECT_EQ(Find(Crc(), "mCrcPitch"), nullptr);
}

// An inserted PDF page without a stored resolution: the six resolutions,
// then a ticked custom item of 0 DPI, and the resize item; all wait for the
// PDF subsystem.
TEST_F(ContextMenuTest, APdfPageOffersItsResolutionsDisabled) {
  lgl_addr first = NilAddr(), last = NilAddr();
  for (point q : {point{0, 0, 0}, point{100, 0, 0}, point{100, 80, 0}, point{0, 80, 0}}) {
    PvertRecord v;
    polyvert_init(v);
    v.pnt = q;
    ASSERT_TRUE(polyvert_add(v, first, last));
  }
  EntRecord pl;
  ent_init(pl, kEntPolyline);
  EntPolyline part = pl.pline;
  part.vfirst = first;
  part.vlast = last;
  part.closed = 1;
  pl.pline = part;
  pl = Add(pl);
  Attr(pl, "PDF2BMPNAME", "page1.png");
  Popup(&pl);
  QAction* image = Find(Crc(), "mcrcBMP2IMG");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(Names(image->menu()), (std::vector<std::string>{"mcrcPDFReconvert", "mCrcPDFResize"}));
  const QMenu* dpi = Find(Crc(), "mcrcPDFReconvert")->menu();
  EXPECT_EQ(Names(dpi), (std::vector<std::string>{"mCrc100DPI", "mCrc200DPI", "mCrc300DPI", "mCrc400DPI",
                                                   "mCrc500DPI", "mCrc600DPI", "mCrcCustom"}));
  EXPECT_EQ(MenuTag(Find(Crc(), "mCrc300DPI")), 300);
  EXPECT_EQ(Text(Find(Crc(), "mCrc300DPI")), "300 DPI");
  EXPECT_TRUE(Find(Crc(), "mCrcCustom")->isChecked());
  EXPECT_EQ(Text(Find(Crc(), "mCrcCustom")), msg_get(7090) + "0 DPI");
  for (QAction* a : dpi->actions()) EXPECT_TRUE(a->isEnabled()) << Name(a);
  EXPECT_TRUE(Find(Crc(), "mCrcPDFResize")->isEnabled());
}

// A symbol instance: Block E's display toggles, count and symbol submenus,
// its scales; the URLs of its definition's entities after its own, the
// duplicate left out and the third numbered by the attributes found.
TEST_F(ContextMenuTest, ASymbolInstanceGivesItsSymbolItemsAndItsDefinitionsUrls) {
  lgl_addr at;
  ASSERT_TRUE(sym_appendCur(at));
  SymRec def;
  sym_mustget(def, at);
  SetSymName(def, "DOOR");
  sym_update(def);
  for (const char* url : {"http://a.example", "http://a.example", "http://b.example"}) {
    EntRecord l;
    ent_init(l, kEntLine);
    l.line.p2 = point{10, 0, 0};
    lgl_addr first = def.entfirst, last = def.entlast, addr;
    int32_t count = 0;
    ASSERT_TRUE(WriteNewEntity(ActiveAddrSpace(), l, StateRec.props, SavevarCurrentLayer(), addr, count, nullptr,
                               nullptr, false, last, first, true));
    def.entfirst = first;
    def.entlast = last;
    sym_update(def);
    ASSERT_TRUE(ent_get(l, addr, false));
    Attr(l, "KV_URL", url);
  }
  EntRecord inst;
  ent_init(inst, kEntSymbol);
  inst.sym.symname.set("DOOR");
  inst = Add(inst);
  ASSERT_EQ(int32_t{inst.kind}, kEntSymbol);
  Popup(&inst);
  const std::vector<std::string> names = Names(Crc());
  const std::vector<std::string> tail{"mCrcLumbrix", "-", "mCrcFlipNormals", "-", "mcrcClipMenu", "-",
                                      "mcrcTextFixMenu", "-", "mcrcLockTextAngleMenu", "-", "mcrcTextScaleDep", "-",
                                      "mcrcSpellCheck", "-", "mSymbolCount", "-", "mcrcSymbol"};
  ASSERT_GE(names.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(names.end() - static_cast<long>(tail.size()), names.end()), tail);
  EXPECT_EQ(Names(Find(Crc(), "mcrcSymbol")->menu()),
            (std::vector<std::string>{"mcrcEditSymbol", "mcrcEditSymbolEntities", "-", "mOpenBrowser", "-",
                                      "mCrcSymbolSClipEnable", "mCrcSymbolSClip", "-", "mSymbolAutoReload",
                                      "mSymbolReload", "mSymbolReplace", "mSymbolRedefine", "-", "mSymbolResetZ",
                                      "-", "mSymbolExplode", "-", "mSymbolExplode2XRef", "-", "mSymbolReports",
                                      "mEditField", "-", "mSymbolSaveAsClick"}));
  EXPECT_EQ(Names(Find(Crc(), "mSymbolExplode")->menu()),
            (std::vector<std::string>{"mSymbolExplodeCurr", "mSymbolExplodeSymb", "mSymbolExplodeOrig", "-"}));
  EXPECT_EQ(Names(Find(Crc(), "mCrcURL")->menu()),
            (std::vector<std::string>{"mCrcURLName", "-", "mcrcAddURLName", "-", "mCrcSymbolEntURL1",
                                      "mCrcSymbolEntURL3"}));
  EXPECT_EQ(Text(Find(Crc(), "mCrcSymbolEntURL3")), "http://b.example");
  const std::string shape = Text(Find(Crc(), "mCrcIDShape"));
  EXPECT_EQ(shape.substr(shape.size() - 7), " - DOOR");
  for (const char* n : {"mCrcSymbEnlX", "mCrcSymbEnlY", "mCrcSymbEnlZ", "mCrcSymbLineFactor"})
    EXPECT_NE(Find(Crc(), n), nullptr) << n;
  EXPECT_EQ(Text(Find(Crc(), "mCrcSymbEnlX")), msg_get(kMsgScaleX) + "1.0");
  EXPECT_TRUE(Find(Crc(), "mCrcSymbolSClipEnable")->isChecked());
  EXPECT_FALSE(Find(Crc(), "mSymbolAutoReload")->isChecked());
  EXPECT_EQ(Find(Crc(), "mSymbol2o2c"), nullptr) << "no object viewer on this machine";

  // Symbol layers by instance: the explode options, the view link, the
  // layer resets and the symbol-layer manager join the submenu.
  SetSvSymbolLayerMode(2);
  SetSavevarExplode3DOnly(true);
  Popup(&inst);
  EXPECT_EQ(Names(Find(Crc(), "mSymbolExplode")->menu()),
            (std::vector<std::string>{"mSymbolExplodeCurr", "mSymbolExplodeSymb", "mSymbolExplodeOrig", "-",
                                      "mExplodeOnOnly", "mExplode2D", "mExplode3D"}));
  EXPECT_TRUE(Find(Crc(), "mExplodeOnOnly")->isChecked());
  EXPECT_TRUE(Find(Crc(), "mExplode3D")->isChecked());
  EXPECT_FALSE(Find(Crc(), "mExplode3D")->isEnabled()) << "no layer of the definition is 3D only";
  const std::vector<std::string> sym = Names(Find(Crc(), "mcrcSymbol")->menu());
  EXPECT_EQ(std::vector<std::string>(sym.end() - 6, sym.end()),
            (std::vector<std::string>{"-", "mCrcSymGTVLink", "-", "mResetLayers", "-", "mManageSymbolLayers01"}));
  EXPECT_EQ(MenuTag(Find(Crc(), "mManageSymbolLayers01")), -1);
}

// Links: a file link whose path is missing but whose file name lies beside
// the drawing shows that candidate without the view part.
TEST_F(ContextMenuTest, AFileLinkShowsTheCandidateBesideTheDrawing) {
  writeFile("Drawings/plan.kvd", "x");
  EntRecord line = Line(point{0, 0, 0}, point{100, 0, 0});
  Attr(line, "KV_FILE", "C:\\Gone\\plan.kvd*VIEW1");
  Attr(line, "KV_URL", "https://example.org/a|b");
  CrcEntityInfo info;
  FillLinkTexts(line, info);
  EXPECT_EQ(info.file, programDir() + "Drawings\\plan.kvd");
  EXPECT_EQ(info.url, "https://example.org/a|b");
  EXPECT_EQ(info.viewLink, msg_get(kMsgLinkPlaceholder));
  Popup(&line);
  EXPECT_EQ(Text(Find(Crc(), "mCrcURLName")), "https://example.org/a|b");
  EXPECT_EQ(Names(Find(Crc(), "mCrcURL")->menu()),
            (std::vector<std::string>{"mCrcURLName", "-", "mcrcDelURLName", "mcrcEditURLName"}));
}

// The scale items of an external reference: equal x and y scales give one
// item, scales 1e-12 apart give three.
TEST_F(ContextMenuTest, AReferenceShowsOneScaleItemOrThree) {
  for (double dy : {0.0, 1e-12}) {
    EntRecord x;
    ent_init(x, kEntXRef);
    mat4 m;
    setident(m);
    setscale(m, 2.0, 2.0 + dy, 1.0);
    x.matrix = m;
    x.xref.xrefidx = 0;
    CrcEntityInfo info;
    info.entity = &x;
    info.kind = kEntXRef;
    FillIdentifyTexts(x, info);
    FillLinkTexts(x, info);
    Popup(nullptr);
    Crc()->clear();
    MenuItems()->BuildEntityMenu(info);
    const QMenu* id = Find(Crc(), "mcrcIdentify")->menu();
    const std::vector<std::string> names = Names(id);
    if (dy == 0.0) {
      EXPECT_EQ(std::vector<std::string>(names.begin() + 10, names.end()),
                (std::vector<std::string>{"mCrcXRefEnlX", "mCrcSymbLineFactor", "-", "mCrcIDSetAll"}));
      EXPECT_EQ(Text(Find(Crc(), "mCrcXRefEnlX")), msg_get(kMsgXrefScaleUniform) + "2.0");
    } else {
      EXPECT_EQ(std::vector<std::string>(names.begin() + 10, names.end()),
                (std::vector<std::string>{"mCrcXRefEnlX", "mCrcXRefEnlY", "mCrcXRefEnlZ", "mCrcSymbLineFactor",
                                          "-", "mCrcIDSetAll"}));
    }
    // A reference whose drawing is not loaded offers no reference submenu.
    EXPECT_EQ(Find(Crc(), "mcrcXRef"), nullptr);
  }
}

// A right click on empty space after one on an entity frees every item of
// the first menu, submenus included, before the short menu is built.
TEST_F(ContextMenuTest, OldItemsAreFreedBeforeEveryBuild) {
  EntRecord line = Line(point{0, 0, 0}, point{100, 0, 0});
  Popup(&line);
  QPointer<QAction> item = Find(Crc(), "mCrcIDLayer");
  QPointer<QMenu> sub = Find(Crc(), "mcrcIdentify")->menu();
  QPointer<QAction> root = Find(Crc(), "mCrcZoomTo");
  ASSERT_TRUE(item && sub && root);
  const int before = mainWindow().findChildren<QAction*>().size();
  Popup(nullptr);
  EXPECT_TRUE(item.isNull());
  EXPECT_TRUE(sub.isNull());
  EXPECT_TRUE(root.isNull());
  Popup(&line);
  const size_t shortcutLines = MenuItems()->ShortcutMap().size();
  Popup(&line);
  EXPECT_EQ(mainWindow().findChildren<QAction*>().size(), before) << "a popup leaves nothing behind";
  EXPECT_EQ(MenuItems()->ShortcutMap().size(), shortcutLines) << "nor lines in the shortcut map";
}

// The identify colour item takes the line's colour as the current colour
// and the current layer's colour: one undo step, undone and redone.
TEST_F(ContextMenuTest, TheColourItemIsOneUndoStep) {
  StateRec.props.color = 5;
  EntRecord line = Line(point{0, 0, 0}, point{100, 0, 0});
  StateRec.props.color = 2;
  LyrRecord layer;
  ASSERT_TRUE(lyr_get(SavevarCurrentLayer(), layer));
  layer.color = 2;
  lyr_put(layer);
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  ASSERT_NE(undo, nullptr);
  undo->AddStop();
  const std::vector<EntRecord> entities = StoredEntities();
  Popup(&line);
  Find(Crc(), "mCrcIDColor")->trigger();
  ASSERT_TRUE(lyr_get(SavevarCurrentLayer(), layer));
  EXPECT_EQ(int32_t{layer.color}, 5);
  EXPECT_EQ(int32_t{StateRec.props.color}, 5);
  EXPECT_EQ(ssLength(kSelSetContext), 0) << "the entity is released";
  undo->UndoStep();
  ASSERT_TRUE(lyr_get(SavevarCurrentLayer(), layer));
  EXPECT_EQ(int32_t{layer.color}, 2);
  undo->RedoStep();
  ASSERT_TRUE(lyr_get(SavevarCurrentLayer(), layer));
  EXPECT_EQ(int32_t{layer.color}, 5);
  const std::vector<EntRecord> after = StoredEntities();
  ASSERT_EQ(after.size(), entities.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(int32_t{after[i].color}, int32_t{entities[i].color});
    EXPECT_EQ(after[i].addr.page, entities[i].addr.page);
  }
}

// Every identify tag on a line: the entity is released; the property tags
// change only the current settings, and what the layer, colour and take-all
// tags change in the drawing (the current layer, the layer's colour) is one
// step that Undo takes back and Redo puts again, the whole drawing compared.
TEST_F(ContextMenuTest, EveryIdentifyTagIsOneUndoStep) {
  LyrRecord other;
  ASSERT_EQ(lyr_new(other), 0);
  const lgl_addr home = SavevarCurrentLayer();
  StateRec.props.color = 5;
  StateRec.props.ltype = 2;
  EntRecord line;
  ent_init(line, kEntLine);
  line.line.p2 = point{100, 50, 0};
  ASSERT_TRUE(ent_add2lyr(line, StateRec.props, other.addr));
  StateRec.props.color = 1;
  StateRec.props.ltype = 1;
  struct Snapshot {
    std::vector<std::string> entities;
    int32_t homeColour, otherColour;
    lgl_addr current;
    bool operator==(const Snapshot& o) const {
      return entities == o.entities && homeColour == o.homeColour && otherColour == o.otherColour &&
             current.page == o.current.page && current.offset == o.current.offset;
    }
  };
  auto snap = [&] {
    Snapshot s;
    for (const EntRecord& e : StoredEntities())
      s.entities.push_back(std::to_string(e.kind) + "/" + std::to_string(e.color) + "/" + std::to_string(e.ltype) +
                           "/" + std::to_string(e.addr.page) + ":" + std::to_string(e.addr.offset));
    LyrRecord l;
    EXPECT_TRUE(lyr_get(home, l));
    s.homeColour = l.color;
    EXPECT_TRUE(lyr_get(other.addr, l));
    s.otherColour = l.color;
    s.current = SavevarCurrentLayer();
    return s;
  };
  const std::vector<std::pair<int, const char*>> items{{1, "mCrcIDLayer"}, {2, "mCrcIDColor"}, {3, "mCrcIDStr1"},
                                                       {4, "mCrcIDStr2"},  {5, "mCrcIDStr3"},  {6, "mCrcIDStr4"},
                                                       {7, "mCrcIDStr5"},  {8, "mCrcIDStr6"},  {9, "mCrcIDSetAll"}};
  TKVUndoBuf* undo = GetCurrentUndoBuf();
  ASSERT_NE(undo, nullptr);
  for (const auto& [tag, name] : items) {
    SCOPED_TRACE(name);
    lyr_setcurr(home, false, false);
    undo->AddStop();
    Popup(&line);
    undo->AddStop();
    const Snapshot before = snap();
    QAction* item = Find(Crc(), name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(MenuTag(item), tag);
    item->trigger();
    EXPECT_EQ(ssLength(kSelSetContext), 0);
    const Snapshot after = snap();
    if (tag == 1 || tag == 9) {
      EXPECT_EQ(after.current.page, other.addr.page);
    }
    if (tag == 3) {
      EXPECT_EQ(int32_t{StateRec.props.ltype}, 2);
    }
    if (tag >= 3 && tag <= 8) {
      // Only the current settings change: no step to undo.
      EXPECT_TRUE(after == before);
      continue;
    }
    EXPECT_FALSE(after == before);
    undo->UndoStep();
    EXPECT_TRUE(snap() == before);
    undo->RedoStep();
    EXPECT_TRUE(snap() == after);
  }
}

// Tag 0 and the slope items change nothing and release the entity.
TEST_F(ContextMenuTest, TagZeroOnlyReleasesTheEntity) {
  EntRecord line = Line(point{0, 0, 0}, point{100, 50, 0});
  const int32_t colour = StateRec.props.color;
  Popup(&line);
  EXPECT_EQ(ssLength(kSelSetContext), 1);
  Find(Crc(), "mCrcPitch")->trigger();
  EXPECT_EQ(ssLength(kSelSetContext), 0);
  EXPECT_EQ(int32_t{StateRec.props.color}, colour);
}

}  // namespace
}  // namespace krvn::test
