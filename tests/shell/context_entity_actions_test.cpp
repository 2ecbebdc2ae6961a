// The entity popup's actions on a drawing in memory: each item's handler is
// called the way the popup calls it, on the right-click entity record and
// selection set 14 filled as the popup fills them. Every action that changes
// the drawing is one step: done, undone and redone with the whole drawing
// compared.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "attributes/links/entity_links.h"
#include "attributes/properties/object_properties_form.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/iteration_modes.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "platform/dialogs.h"
#include "shell/context_entity_actions.h"
#include "database/context_entity_flags.h"
#include "shell/context_menus.h"
#include "shell/menu_items.h"
#include "shell/shell_open.h"
#include "support/command_driver.h"
#include "support/real_window.h"
#include "text/paragraph/para_text.h"
#include "text/paragraph/spell_check.h"
#include "database/object_entities.h"

namespace krvn::test {
namespace {

class ContextEntityActionsTest : public CommandTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    SetSavevarZBase(0.0);
    SetSavevarZHeight(96.0);
    Savevar.Set<double>(text_settings::kTextSize, 10.0);
    Savevar.Set<double>(text_settings::kTextAspect, 1.0);
    Savevar.Set<int32_t>(text_settings::kTextWeight, 1);
  }
  void TearDown() override {
    SetDesktopLauncher({});
    CommandTest::TearDown();
  }

  EntRecord Text(const std::string& s) {
    EntRecord e;
    ent_init(e, kEntText);
    e.text.p1 = point{20, 20, 0};
    e.text.p2 = point{20, 20, 0};
    e.text.size = 10;
    e.text.aspect = 1;
    e.text.text.set(s);
    calctext(e, kTextKindPlain);
    AddEntity(e, layer.addr);
    lyr_endgroup(layer.addr);  // each entity its own group, as the commands leave them
    return Read(e.addr);
  }
  EntRecord Circle() {
    EntRecord e;
    ent_init(e, kEntCircle);
    e.circle.centre = point{50, 50, 0};
    e.circle.radius = 10;
    e.circle.endang = 6.283185307179586;
    AddEntity(e, layer.addr);
    lyr_endgroup(layer.addr);
    return Read(e.addr);
  }
  void AddString(EntRecord& e, const std::string& name, const std::string& value) {
    AtrRecord a;
    atr_init(a, kAtrString);
    SetAtrName(a, name);
    SetAtrString(a, value);
    ASSERT_TRUE(atr_link2ent(a, e));
    ASSERT_TRUE(ent_store(e));
  }

  // What the popup leaves behind: the entity in the record and in set 14.
  void RightClick(EntRecord e) {
    RightClickEntity() = e;
    RightClickAddress() = e.addr;
    ssClear(kSelSetContext);
    ssAdd(kSelSetContext, e);
  }
  // The item chosen: its handler called with an item of that name and tag.
  void Choose(const std::string& name, int tag = 0, const std::string& caption = "") {
    MenuHandler handler = EntityContextHandler(name);
    ASSERT_TRUE(handler) << name;
    QAction item(QString::fromStdString(caption));
    item.setObjectName(QString::fromStdString(name));
    SetMenuTag(&item, tag);
    handler(&item);
  }
  EntRecord Read(lgl_addr a) {
    EntRecord e;
    EXPECT_TRUE(ent_get(e, a, false));
    return e;
  }
  // The drawing made so far is one step: the action's step comes after it.
  void Settle() { GetCurrentUndoBuf()->AddStop(); }

  // The whole drawing: every entity's stored bytes (attribute anchors and
  // run-time fields left out: Undo may give attributes back elsewhere) and
  // its attributes by name and value.
  static std::string Drawing() {
    std::ostringstream out;
    ModeRecord m;
    mode_init(m);
    mode_lyr(m, kWalkAllLayers);
    lgl_addr a;
    EntRecord walk;
    for (ent_first(a, m); !isnil(a) && ent_get(walk, a, false);) {
      ent_next(a, walk, m);
      EntRecord c{};
      if (!ent_get(c, walk.addr, false)) continue;
      const lgl_addr first = c.atrfirst;
      c.atrfirst = c.atrlast = NilAddr();
      c.ssbits = c.grpno = c.work = c.grpcount = 0;
      c.work2 = 0;
      std::memset(c.work3, 0, sizeof c.work3);
      std::string object;
      if (ent_isobject(c)) {
        // The live object's handle is the program's and its stream may be
        // stored elsewhere after Undo: what it holds is compared instead.
        if (TKVRTFText* text = ParaTextOf(c)) object = " text=" + text->GetText();
        EntObjectPart part = c.obj;
        part.obj = 0;
        part.objblob = NilAddr();
        c.obj = part;
      }
      // A digest of the stored bytes keeps a failure's report readable.
      uint64_t h = 1469598103934665603ull;
      const auto* p = reinterpret_cast<const uint8_t*>(&c);
      for (size_t i = 0; i < kEntRecordSize; ++i) h = (h ^ p[i]) * 1099511628211ull;
      out << "kind " << int{c.kind} << " bytes " << std::hex << h << std::dec << object;
      // Undo may give attributes back in another order.
      std::vector<std::string> attributes;
      AtrRecord r;
      lgl_addr at = first;
      for (int n = 0; n < 100 && !isnil(at) && atr_get(r, at); ++n, at = r.next) {
        std::string v;
        atr_2str(r, v, 255);
        attributes.push_back(AtrName(r) + "=" + v);
      }
      std::sort(attributes.begin(), attributes.end());
      for (const std::string& text : attributes) out << " " << text;
      out << "\n";
    }
    return out.str();
  }
  // Done, Undo, Redo: the drawing before, the drawing after.
  void ExpectOneStep(const std::string& before, const std::string& after) {
    ASSERT_NE(before, after) << "the action changed nothing";
    GetCurrentUndoBuf()->UndoStep();
    EXPECT_EQ(Drawing(), before);
    GetCurrentUndoBuf()->RedoStep();
    EXPECT_EQ(Drawing(), after);
  }
  static int32_t ContextSetLength() { return ssLength(kSelSetContext); }
  int Count(lgl_addr entity, const std::string& name) {
    const EntRecord e = Read(entity);
    int n = 0;
    AtrRecord r;
    lgl_addr at = e.atrfirst;
    for (int i = 0; i < 100 && !isnil(at) && atr_get(r, at); ++i, at = r.next) n += AtrName(r) == name ? 1 : 0;
    return n;
  }
};

TEST_F(ContextEntityActionsTest, EachDisplayFlagToggleIsOneStepAndEndsTheContextEntity) {
  struct Case {
    const char* item;
    int tag;
    std::function<void(EntRecord&)> before;
    std::function<bool(const EntRecord&)> expect;
  };
  const Case cases[] = {
      {"mcrcClipMenu", 0, [](EntRecord&) {}, [](const EntRecord& e) { return !EntClipped(e); }},
      {"mcrcClipMenu", 0, [](EntRecord& e) { SetEntClipped(e, false); },
       [](const EntRecord& e) { return EntClipped(e); }},
      // Text-fixed and lock-text-angle exclude each other.
      {"mcrcTextFixMenu", 0, [](EntRecord& e) { SetEntLockTextAngle(e, true); },
       [](const EntRecord& e) { return EntTextFixed(e) && !EntLockTextAngle(e); }},
      {"mcrcTextFixMenu", 0, [](EntRecord& e) { SetEntTextFixed(e, true); },
       [](const EntRecord& e) { return !EntTextFixed(e); }},
      {"mcrcLockTextAngleMenu", 0, [](EntRecord& e) { SetEntTextFixed(e, true); },
       [](const EntRecord& e) { return EntLockTextAngle(e) && !EntTextFixed(e); }},
      {"mcrcLockTextAngleMenu", 0, [](EntRecord& e) { SetEntLockTextAngle(e, true); },
       [](const EntRecord& e) { return !EntLockTextAngle(e); }},
      // The flip-normals tag is the old byte.
      {"mCrcFlipNormals", 0, [](EntRecord&) {}, [](const EntRecord& e) { return EntFlipNormalsByte(e) == 1; }},
      {"mCrcFlipNormals", 1, [](EntRecord& e) { SetEntFlipNormalsByte(e, 1); },
       [](const EntRecord& e) { return EntFlipNormalsByte(e) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " tag " + std::to_string(c.tag));
    EntRecord t = Text("flags");
    c.before(t);
    ASSERT_TRUE(ent_store(t));
    Settle();
    const std::string before = Drawing();
    RightClick(Read(t.addr));
    Choose(c.item, c.tag);
    EXPECT_TRUE(c.expect(Read(t.addr)));
    EXPECT_EQ(ContextSetLength(), 0);
    ExpectOneStep(before, Drawing());
    EntRecord gone = Read(t.addr);
    ASSERT_TRUE(ent_del(gone));
  }
}

TEST_F(ContextEntityActionsTest, KnockOutGivesACircleItsBorderAndATextNoneAndMakesTheEnlargementOnce) {
  SetSavevarTextKnockOutEnlX(1.25);
  SetSavevarTextKnockOutEnlY(1.5);
  const EntRecord circle = Circle();
  EntRecord text = Text("masked");
  SetEntKnockOutMode(text, 0);
  ASSERT_TRUE(ent_store(text));
  ASSERT_EQ(EntKnockOutMode(Read(circle.addr)), 0);
  ASSERT_EQ(EntKnockOutMode(Read(text.addr)), 0);
  Settle();

  struct Step {
    lgl_addr entity;
    uint8_t mode;
  };
  const Step steps[] = {{circle.addr, 2}, {text.addr, 1}, {text.addr, 0}, {text.addr, 1}, {circle.addr, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(int{s.mode}));
    const std::string before = Drawing();
    RightClick(Read(s.entity));
    Choose("mcrcKnockOut");
    const EntRecord e = Read(s.entity);
    EXPECT_EQ(EntKnockOutMode(e), s.mode);
    EXPECT_EQ(Count(s.entity, "KnockOut_ENL"), 1) << "made once, kept when switched off";
    EXPECT_EQ(ContextSetLength(), 0);
    ExpectOneStep(before, Drawing());
  }
  AtrRecord enl;
  const EntRecord t = Read(text.addr);
  ASSERT_TRUE(atr_findin(AddrSpaceFromId(t.space), t.atrfirst, "KnockOut_ENL", enl));
  EXPECT_EQ(Copy(enl.atrtype), kAtrPoint);
  EXPECT_DOUBLE_EQ(double{enl.value.pntVal.x}, 1.25);
  EXPECT_DOUBLE_EQ(double{enl.value.pntVal.y}, 1.5);
}

TEST_F(ContextEntityActionsTest, KnockOutReachesEveryMemberOfTheEntitysGroup) {
  EntRecord a, b;
  for (EntRecord* c : {&a, &b}) {
    ent_init(*c, kEntCircle);
    c->circle.centre = point{c == &a ? 30.0 : 80.0, 50, 0};
    c->circle.radius = 10;
    c->circle.endang = 6.283185307179586;
    AddEntity(*c, layer.addr);  // one group: the group ends after both
  }
  lyr_endgroup(layer.addr);
  const EntRecord alone = Circle();
  Settle();
  const std::string before = Drawing();
  RightClick(Read(a.addr));
  Choose("mcrcKnockOut");
  EXPECT_EQ(EntKnockOutMode(Read(a.addr)), 2);
  EXPECT_EQ(EntKnockOutMode(Read(b.addr)), 2);
  EXPECT_EQ(EntKnockOutMode(Read(alone.addr)), 0);
  ExpectOneStep(before, Drawing());
}

TEST_F(ContextEntityActionsTest, TheBorderItemSwitchesBetweenTheTwoKnockOutModes) {
  EntRecord text = Text("border");
  SetEntKnockOutMode(text, 1);
  ASSERT_TRUE(ent_store(text));
  Settle();
  for (uint8_t expected : {uint8_t{2}, uint8_t{1}}) {
    const std::string before = Drawing();
    RightClick(Read(text.addr));
    Choose("mcrcKnockOutBorder");
    EXPECT_EQ(EntKnockOutMode(Read(text.addr)), expected);
    ExpectOneStep(before, Drawing());
  }
}

TEST_F(ContextEntityActionsTest, ScaleDependenceConvertsATextsSizeBetweenDrawingAndPaper) {
  SetSavevarPlotScaleIndex(5);
  ScaleTable.paperFactors[4] = 1536.0;
  const EntRecord text = Text("paper");
  Settle();
  const double drawing = 10.0;
  const double paper = cvpaperdis(false, true, drawing);
  ASSERT_NE(paper, drawing) << "the test needs a plot scale other than 1:1";
  std::string before = Drawing();
  RightClick(Read(text.addr));
  Choose("mcrcTextScaleDep");
  EntRecord e = Read(text.addr);
  EXPECT_TRUE(EntScaleDependent(e));
  EXPECT_DOUBLE_EQ(double{e.text.size}, paper);
  ExpectOneStep(before, Drawing());

  before = Drawing();
  RightClick(Read(text.addr));
  Choose("mcrcTextScaleDep");
  e = Read(text.addr);
  EXPECT_FALSE(EntScaleDependent(e));
  EXPECT_NEAR(double{e.text.size}, drawing, 1e-9);
  ExpectOneStep(before, Drawing());
}

TEST_F(ContextEntityActionsTest, DeletingALinkRemovesEveryAttributeOfThatNameWhateverItsCase) {
  EntRecord text = Text("linked");
  AddString(text, "KV_URL", "https://example.org/a");
  AddString(text, "kv_url", "https://example.org/b");
  AddString(text, "KV_FILE", "plan.pdf");
  Settle();
  const std::string before = Drawing();
  RightClick(Read(text.addr));
  Choose("mcrcDelURLName", 2);
  EXPECT_EQ(Count(text.addr, "KV_URL") + Count(text.addr, "kv_url"), 0);
  EXPECT_EQ(Count(text.addr, "KV_FILE"), 1);
  EXPECT_EQ(ContextSetLength(), 0);
  ExpectOneStep(before, Drawing());
}

TEST_F(ContextEntityActionsTest, ALinkCaptionIsPlannedByItsTargetAndItsViewPart) {
  struct Case {
    std::string caption;
    bool fileLink;
    LinkOpenPlan::Kind kind;
    std::string target;
    std::string view;
    bool confirm;
  };
  const std::string placeholder = msg_get(kMsgLinkPlaceholder);
  const Case cases[] = {
      {"", true, LinkOpenPlan::Nothing, "", "", false},
      {"   ", false, LinkOpenPlan::Nothing, "", "", false},
      {placeholder, true, LinkOpenPlan::Nothing, "", "", false},
      {"*Ent1", true, LinkOpenPlan::Nothing, "", "", false},
      // A drawing with a view: the view padded to 8 characters.
      {" C:\\Jobs\\Plan.aec*Ent1 ", true, LinkOpenPlan::Drawing, "C:\\Jobs\\Plan.aec", "Ent1    ", false},
      {"C:\\Jobs\\Plan.AEC", true, LinkOpenPlan::Drawing, "C:\\Jobs\\Plan.AEC", "", false},
      {"C:\\Jobs\\Plan.aec*LongViewName", true, LinkOpenPlan::Drawing, "C:\\Jobs\\Plan.aec", "LongViewName", false},
      {"C:\\Docs\\spec.pdf", true, LinkOpenPlan::Shell, "C:\\Docs\\spec.pdf", "", false},
      {"https://example.org/x", true, LinkOpenPlan::Shell, "https://example.org/x", "", false},
      {"file:///tmp/a.pdf", true, LinkOpenPlan::Shell, "file:///tmp/a.pdf", "", false},
      {"report..final.pdf", true, LinkOpenPlan::Shell, "report..final.pdf", "", false},
      // A file link that leaves its folder or names another scheme asks.
      {"..\\..\\etc\\passwd", true, LinkOpenPlan::Shell, "..\\..\\etc\\passwd", "", true},
      {"C:\\Jobs\\..\\Plan.aec", true, LinkOpenPlan::Drawing, "C:\\Jobs\\..\\Plan.aec", "", true},
      {"docs/../x.pdf", true, LinkOpenPlan::Shell, "docs/../x.pdf", "", true},
      {"ftp://example.org/x", true, LinkOpenPlan::Shell, "ftp://example.org/x", "", true},
      {"javascript:alert(1)", true, LinkOpenPlan::Shell, "javascript:alert(1)", "", true},
      {"smb://server/share/x.pdf", true, LinkOpenPlan::Shell, "smb://server/share/x.pdf", "", true},
      // A web link opens as before.
      {"mailto:someone@example.org", false, LinkOpenPlan::Shell, "mailto:someone@example.org", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const LinkOpenPlan p = PlanLinkOpen(c.caption, c.fileLink);
    EXPECT_EQ(p.kind, c.kind);
    if (c.kind == LinkOpenPlan::Nothing) continue;
    EXPECT_EQ(p.target, c.target);
    EXPECT_EQ(p.view, c.view);
    EXPECT_EQ(p.needsConfirmation, c.confirm);
  }
}

TEST_F(ContextEntityActionsTest, AnUnsafeFileLinkOpensOnlyWhenTheUserConfirmsTheFullTarget) {
  std::vector<std::string> opened;
  DesktopLauncher launcher;
  launcher.open = [&](const std::string& target) {
    opened.push_back(target);
    return kShellOpened;
  };
  SetDesktopLauncher(launcher);
  const EntRecord text = Text("file link");
  const std::string unsafe = "..\\..\\secret\\notes.pdf";

  RightClick(Read(text.addr));
  dialogAnswers = {platform::kMrNo};
  Choose("mCrcFILEName", 0, unsafe);
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dialogs[0].text.find(unsafe), std::string::npos) << "the question shows the whole target";
  EXPECT_NE(sink.line(platform::Panel::Error).find(unsafe), std::string::npos);
  EXPECT_EQ(ContextSetLength(), 0);

  RightClick(Read(text.addr));
  dialogAnswers = {platform::kMrYes};
  Choose("mCrcFILEName", 0, unsafe);
  EXPECT_EQ(opened, std::vector<std::string>{unsafe}) << "opened once confirmed";

  // A plain document and a web link open without a question.
  opened.clear();
  dialogs.clear();
  RightClick(Read(text.addr));
  Choose("mCrcURLName", 0, "https://example.org/page");
  RightClick(Read(text.addr));
  Choose("mCrcSymbolEntURL3", 0, "https://example.org/other");
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(ContextEntityActionsTest, ThePropertiesWindowIsOpenedAgainWhileItAsksForIt) {
  const EntRecord text = Text("props");
  Settle();
  int shown = 0;
  std::function<void(QWidget*)> answer = [&](QWidget* w) {
    auto* form = dynamic_cast<TObjectPropertiesForm*>(w);
    ASSERT_NE(form, nullptr);
    ++shown;
    if (shown < 3) WhenModalShows(answer);
    static_cast<QDialog*>(form)->done(shown < 3 ? kPropsResultReopen : kPropsResultCancel);
  };
  WhenModalShows(answer);
  RightClick(Read(text.addr));
  Choose("mcrcObjectProperties");
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(ContextSetLength(), 0);
}

TEST_F(ContextEntityActionsTest, SpellCheckingAnEntityWithoutWordsSaysSo) {
  writeFile("dict/en_US.aff", "SET UTF-8\nTRY esianrtolcdugmphbyfvkwzESIANRTOLCDUGMPHBYFVKWZ\n");
  writeFile("dict/en_US.dic", "2\nthe\ncat\n");
  Write_Ini_String("SSCE USer", "Dictionary Folder", nativePath("dict"));
  Write_Ini_String("SSCE USer", "Language", "en_US");
  Write_Ini_Bool("General", "SpellChecker", true);
  TKRVNSpeller::SetUserWordsFile(nativePath("user/words.txt"));
  TKRVNSpeller::Free();
  ASSERT_TRUE(TKRVNSpeller::Get().Available());
  const EntRecord blank = Text("   ");
  RightClick(Read(blank.addr));
  Choose("mcrcSpellCheck");
  const std::vector<int> errors = Errors();
  EXPECT_NE(std::find(errors.begin(), errors.end(), kMsgNothingSpellChecked), errors.end());
  EXPECT_EQ(ContextSetLength(), 0);
  TKRVNSpeller::Free();
  TKRVNSpeller::SetUserWordsFile("");
}

TEST_F(ContextEntityActionsTest, ExplodingATextObjectLeavesItsTextsWithItsKnockOutAsOneStep) {
  auto made = TKVRTFText::NewObject(nullptr, kEntPlainText);
  auto* obj = static_cast<TKVRTFText*>(made.release());
  obj->AddPoint(point{0, 0, 0});
  obj->Block2.TextHeight = 2;
  obj->SetText("one\\Ptwo");
  EntRecord e;
  EntInitDefault(e, kEntPlainText, obj->Id());
  SetEntKnockOutMode(e, 1);
  AddEntity(e, layer.addr);
  lyr_endgroup(layer.addr);
  objent_free(obj);
  Settle();
  const std::string before = Drawing();

  RightClick(Read(e.addr));
  Choose("mcrcExplodeText");
  std::vector<std::string> texts;
  for (const EntRecord& x : StoredEntities()) {
    const int32_t kind = x.kind;
    EXPECT_NE(kind, kEntPlainText) << "the text object is gone";
    if (kind == kEntText) {
      texts.push_back(x.text.text.str());
      EXPECT_EQ(EntKnockOutMode(x), 1);
    }
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(ContextSetLength(), 0);
  ExpectOneStep(before, Drawing());
}

TEST_F(ContextEntityActionsTest, TheLineFeedOfATextObjectTogglesAsOneStep) {
  auto made = TKVRTFText::NewObject(nullptr, kEntPlainText);
  auto* obj = static_cast<TKVRTFText*>(made.release());
  obj->AddPoint(point{0, 0, 0});
  obj->Block2.TextHeight = 2;
  obj->SetText("one\\Ptwo");
  EntRecord e;
  EntInitDefault(e, kEntPlainText, obj->Id());
  SetEntLineFeedByte(e, 1);
  AddEntity(e, layer.addr);
  lyr_endgroup(layer.addr);
  objent_free(obj);
  Settle();
  for (uint8_t expected : {uint8_t{0}, uint8_t{1}}) {
    const std::string before = Drawing();
    RightClick(Read(e.addr));
    Choose("mcrcLinefeed");
    EXPECT_EQ(EntLineFeedByte(Read(e.addr)), expected);
    ExpectOneStep(before, Drawing());
  }
}

TEST_F(ContextEntityActionsTest, ItemsWhoseSubsystemIsMissingHaveNoHandler) {
  for (const char* name : {"mcrcObjectProperties", "mcrcEditSymbolEntities", "mCrcZoomTo", "mcrcAddGTVName",
                           "mcrcDelFILEName", "mCrcURLName", "mCrcFILEName", "mCrcSymbolEntURL1", "mCrcFlipNormals",
                           "mcrcClipMenu", "mcrcTextFixMenu", "mcrcLockTextAngleMenu", "mcrcLinefeed",
                           "mcrcTextScaleDep", "mcrcDimScaleDep", "mcrcEditPText", "mcrcExplodeText",
                           "mcrcSpellCheck", "mcrcEditAttribute", "mcrcKnockOut", "mcrcKnockOutBorder",
                           "mSmartStyleCountActiveClick", "mSmartStyleCountOnClick", "mSmartStyleCountAllClick",
                           "crcAlphaBlendAEC", "mCrcGetPlane", "mCrcConvertToPolyline", "mCrco2cSettingsEntity",
                           "mCrco2cSettingsColor", "mCrco2cSettingsLayer", "mCrcLumbrix"})
    EXPECT_TRUE(EntityContextHandler(name)) << name;
  // The object viewer and the PDF pages are not in the program yet.
  for (const char* name : {"mCrco2c", "mcrcPDFScaleDep",
                           "mCrcIDLayer", "mcrcIdentify", "unknown"})
    EXPECT_FALSE(EntityContextHandler(name)) << name;
}

}  // namespace
}  // namespace krvn::test
