// The fix-ups an opened drawing passes: the password asked at most three
// times, no version step for a drawing this program saved, the steps of
// older versions on their settings.
#include "core/drawing_state.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/attributes.h"
#include "files/drawing_password.h"
#include "files/post_open_fixups.h"
#include "files/xref_fixture.h"
#include "layers_symbols/symbol_browser_settings.h"

namespace krvn::test {
namespace {

class PostOpenFixupsTest : public XrefTest {
 protected:
  void TearDown() override {
    SetPasswordAsker(nullptr);
    XrefTest::TearDown();
  }
  bool Open(const std::string& name) {
    list->Clear();
    const bool ok = LoadDrawing(path(name), WorkFileName(path(name)) + "x", true, true);
    keepActive();  // a refused open leaves its space to the caller to free
    return ok;
  }
};

TEST_F(PostOpenFixupsTest, APasswordOpensWithTheRightAnswerAndFailsAfterThreeWrongOnes) {
  NewDrawing(path("Safe.kvd"));
  AddLines(1);
  SetSavevarDrawingPassword("Open Me");
  Save(path("Safe.kvd"));

  struct Case {
    std::vector<std::string> answers;
    bool opens;
    int asked;
  };
  const Case cases[] = {
      {{"open me", "Open Me "}, false, 3},  // exact text: case and blanks count
      {{}, false, 3},                       // cancelled every time
      {{"x", "Open Me"}, true, 2},
  };
  for (const Case& c : cases) {
    int asked = 0;
    SetPasswordAsker([&](const std::string&, const std::string&, int, std::string& answer) {
      const size_t i = static_cast<size_t>(asked++);
      if (i >= c.answers.size()) return false;
      answer = c.answers[i];
      return true;
    });
    EXPECT_EQ(Open("Safe.kvd"), c.opens);
    EXPECT_EQ(asked, c.asked);
  }
  // The plain text of the older file became its digest on the open.
  EXPECT_TRUE(IsPasswordDigest(SavevarDrawingPassword()));
  EXPECT_TRUE(PasswordMatches(SavevarDrawingPassword(), "Open Me"));
  EXPECT_FALSE(PasswordMatches(SavevarDrawingPassword(), "open me"));
}

TEST_F(PostOpenFixupsTest, APasswordSetHereIsStoredOnlyAsASaltedDigest) {
  NewDrawing(path("Digest.kvd"));
  SetDrawingPassword("Open Me");
  const std::string first = SavevarDrawingPassword();
  ASSERT_TRUE(IsPasswordDigest(first));
  SetDrawingPassword("Open Me");
  EXPECT_NE(SavevarDrawingPassword(), first);  // a fresh salt each time
  Save(path("Digest.kvd"));
  const std::string work = platform::ToNativePath(ActiveAddrSpace()->fileName);
  std::ifstream in(work, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find("Open Me"), std::string::npos);

  int asked = 0;
  SetPasswordAsker([&](const std::string&, const std::string&, int, std::string& answer) {
    answer = ++asked == 1 ? "Open Me!" : "Open Me";
    return true;
  });
  EXPECT_TRUE(Open("Digest.kvd"));
  EXPECT_EQ(asked, 2);
  SetDrawingPassword("");
  EXPECT_EQ(SavevarDrawingPassword(), "");
}

TEST_F(PostOpenFixupsTest, ADrawingWithoutPasswordIsNeverAskedAndPassesNoVersionStep) {
  NewDrawing(path("Now.kvd"));
  Savevar.Set<double>(1733, 2.5);        // version step 4 would make it 1.0
  Savevar.Set<int32_t>(2112, 7);         // version step 70 would make it 2
  Savevar.Set<uint8_t>(1889, 5);         // version step 10 would make it 0 or 1
  Save(path("Now.kvd"));
  int asked = 0;
  SetPasswordAsker([&](const std::string&, const std::string&, int, std::string&) {
    ++asked;
    return false;
  });
  ASSERT_TRUE(Open("Now.kvd"));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Savevar.Get<double>(1733), 2.5);
  EXPECT_EQ(Savevar.Get<int32_t>(2112), 7);
  EXPECT_EQ(Savevar.Get<uint8_t>(1889), 5);
  EXPECT_EQ(SavevarVersion(), kCurrentInternalVersion);
}

TEST_F(PostOpenFixupsTest, OlderVersionsTakeTheSettingsTheyLack) {
  NewDrawing(path("Old.kvd"));
  Savevar.Set<double>(1733, 2.5);
  Savevar.Set<uint8_t>(1729, 1);
  Savevar.Set<int32_t>(1657, 6);
  Savevar.Set<int32_t>(2112, 7);
  UpgradeSavevarSteps(110000);
  EXPECT_EQ(Savevar.Get<double>(1733), 1.0);
  EXPECT_EQ(Savevar.Get<uint8_t>(1729), 14);
  EXPECT_EQ(Savevar.Get<int32_t>(1742), 7);
  EXPECT_EQ(Savevar.Get<int32_t>(2112), 2);
}

}  // namespace
}  // namespace krvn::test

namespace krvn::test {
namespace {

class FixupStepsTest : public XrefTest {
 protected:
  static void Header(const std::string& name, int32_t value) {
    AtrRecord a;
    atr_init(a, kAtrInteger);
    SetAtrName(a, name);
    a.value.intVal = value;
    ASSERT_TRUE(atr_add2sys(a));
  }
  static std::vector<int32_t> HeaderValues(const std::string& name) {
    std::vector<int32_t> out;
    AtrRecord a;
    for (lgl_addr at = SavevarHeaderAtrFirst(); !isnil(at) && out.size() < 100 && ReadAttribRecord(a, ActiveAddrSpace(), at);
         at = lgl_addr{a.next.page, a.next.offset})
      if (TrimBlanks(AtrName(a)) == name) out.push_back(Copy(a.value.intVal));
    return out;
  }
  // Two attributes of one name on the current layer.
  static void DoubledLayerAttribute() {
    LyrRecord l;
    lyr_fetchcurr(l);
    lgl_addr first = l.atrfirst, last = l.atrlast;
    for (int i = 0; i < 2; ++i) {
      AtrRecord a;
      atr_init(a, kAtrInteger);
      SetAtrName(a, "LayerNote");
      a.value.intVal = i;
      ASSERT_TRUE(atr_linkto(a, ActiveAddrSpace(), first, last));
    }
    l.atrfirst = first;
    l.atrlast = last;
    lyr_put(l);
  }
  static int LayerAttributes() {
    LyrRecord l;
    lyr_fetchcurr(l);
    int n = 0;
    AtrRecord a;
    for (lgl_addr at = l.atrfirst; !isnil(at) && n < 100 && ReadAttribRecord(a, ActiveAddrSpace(), at); at = a.next) ++n;
    return n;
  }
  void Prepare(int32_t version) {
    NewDrawing(path("Steps.kvd"));
    AddLines(3, 100);
    Header("glLtIntsty1", 50);
    Header("glLtIntsty2", 140);  // no percentage: left alone
    Header("glLtIntsty3", 30);   // 76.5: half to even
    Header("KV-NOTE", 1);
    Header("KV-NOTE", 2);
    Header("KV_o2cGTV", 1);
    Header("KV_o2cGTV", 2);
    DoubledLayerAttribute();
    StateRec.props.color = 0;
    Savevar.Set<int32_t>(0, version);
  }
};

TEST_F(FixupStepsTest, AnOlderDrawingGetsItsLayerHeaderAndStateRepairs) {
  Prepare(90000);
  Write_Ini_Bool("General", "Fix Drawing Extents", true);
  ASSERT_TRUE(PostOpenFixups(0, true, true));
  EXPECT_EQ(HeaderValues("glLtIntsty1"), std::vector<int32_t>{128 * 65536 + 128 * 256 + 128});
  EXPECT_EQ(HeaderValues("glLtIntsty2"), std::vector<int32_t>{140});
  EXPECT_EQ(HeaderValues("glLtIntsty3"), std::vector<int32_t>{76 * 65793});
  EXPECT_EQ(HeaderValues("KV_GlLtCvAtr"), std::vector<int32_t>{1});
  EXPECT_EQ(HeaderValues("KV-NOTE"), std::vector<int32_t>{1});  // the first stays
  EXPECT_EQ(HeaderValues("KV_o2cGTV").size(), 2u);               // kept by name
  EXPECT_EQ(LayerAttributes(), 1);
  EXPECT_EQ(StateRec.props.color, 1);
  LyrRecord l;
  lyr_fetchcurr(l);
  EXPECT_EQ(Copy(l.extmin.x), 100.0);
  EXPECT_EQ(Copy(l.extmax.x), 102.0);
  EXPECT_EQ(Copy(l.extmax.y), 10.0);

  // Once per drawing: the grey colours are not converted again.
  ASSERT_TRUE(PostOpenFixups(0, true, true));
  EXPECT_EQ(HeaderValues("glLtIntsty1"), std::vector<int32_t>{128 * 65536 + 128 * 256 + 128});
  EXPECT_EQ(HeaderValues("KV_GlLtCvAtr").size(), 1u);
}

// "No Text Scale" switches text scaling off on open and leaves the symbol
// placement's mirror flag, the byte text scaling once shared, as it was.
TEST_F(FixupStepsTest, NoTextScaleClearsTextScalingAndKeepsTheSymbolMirrorFlag) {
  Prepare(kCurrentInternalVersion);
  Write_Ini_Bool("General", "No Text Scale", true);
  SetSavevarTextScale(true);
  Savevar.Set<uint8_t>(1924, 1);
  ASSERT_TRUE(PostOpenFixups(0, true, true));
  Write_Ini_Bool("General", "No Text Scale", false);
  EXPECT_FALSE(SavevarTextScale());
  EXPECT_EQ(Savevar.Get<uint8_t>(1924), 1);
}

// A drawing from before the object viewer's and the symbol browser's
// settings takes them from the INI file; a current one keeps its own unless
// its folder and template are gone.
TEST_F(FixupStepsTest, OlderDrawingsTakeTheViewerAndSymbolBrowserSettings) {
  Write_Ini_String("o2cViewer", "Smooth Angle", "45");
  Write_Ini_String("SymbolBrowser", "SymbolFolder", "C:\\Symbols\\");
  Write_Ini_String("SymbolBrowser", "TemplateFile", "C:\\Symbols\\t.ksp");
  Write_Ini_Bool("SymbolBrowser", "AutoDivisions", false);
  struct Case {
    int32_t version;
    bool upgraded;
  } cases[] = {{120600, true}, {kCurrentInternalVersion, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Prepare(c.version);
    SetSvViewerSmoothAngle(10.0);
    SetSavevarExplodeGroupEnds(false);
    SetSavevarSymBrowseRemember(true);
    SetSavevarSymBrowseType(3);
    SetSavevarSymBrowseAutoDiv(true);
    SetSavevarSymBrowseFolder("");  // no folder: taken from the INI file whatever the version
    ASSERT_TRUE(PostOpenFixups(0, true, true));
    EXPECT_EQ(SvViewerSmoothAngle(), c.upgraded ? 45.0 : 10.0);
    EXPECT_EQ(SavevarExplodeGroupEnds(), c.upgraded);
    EXPECT_EQ(SavevarSymBrowseRemember(), !c.upgraded);
    EXPECT_EQ(+SavevarSymBrowseType(), c.upgraded ? 1 : 3);
    EXPECT_EQ(SavevarSymBrowseAutoDiv(), !c.upgraded);
    EXPECT_EQ(SavevarSymBrowseFolder(), "C:\\Symbols\\");
    EXPECT_EQ(SavevarSymBrowseTemplate(), "C:\\Symbols\\t.ksp");
  }
}

// The steps that read every entity (the references, the slabs without
// extrusion, the paper-space mark) answer alike whether nothing or something
// was written into the drawing between them, and however many slabs there are.
TEST_F(FixupStepsTest, TheStepsOverEveryEntityAnswerAlikeAfterWritesBetweenThem) {
  struct Case {
    const char* what;
    bool paperEntity;
    bool layerWritesBetween;  // "Fix Drawing Extents" rewrites every layer after the references
    int flatSlabs;
  } cases[] = {
      {"nothing written between", false, false, 0},
      {"a paper-space line", true, false, 0},
      {"slabs flattened between", false, false, 2},
      {"a paper-space line, slabs flattened between", true, false, 2},
      {"layers written between", false, true, 2},
      {"a paper-space line, layers written between", true, true, 2},
      {"more slabs than one walk keeps", false, false, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare(kCurrentInternalVersion);
    Write_Ini_Bool("General", "Fix Drawing Extents", c.layerWritesBetween);
    const auto slab = [](EntRecord& e, double height) {
      ent_init(e, kEntSlab);
      e.poly.nverts = 3;
      e.poly.verts[0] = {10, 10, 0};
      e.poly.verts[1] = {20, 10, 0};
      e.poly.verts[2] = {20, 20, 0};
      e.poly.top = {0, 0, height};
      return ent_add(e);
    };
    std::vector<lgl_addr> flat;
    for (int i = 0; i < c.flatSlabs; ++i) {
      EntRecord e;
      ASSERT_TRUE(slab(e, 0));
      flat.push_back(e.addr);
    }
    EntRecord raised;
    ASSERT_TRUE(slab(raised, 10));
    AddLines(2, 200);
    if (c.paperEntity) {
      EntRecord e;
      ent_init(e, kEntLine);
      e.line.p2 = {5, 5, 0};
      ASSERT_TRUE(ent_add(e));
      AtrRecord a;
      atr_init(a, kAtrInteger);
      SetAtrName(a, "PSPC_ENT");
      a.value.intVal = 1;
      ASSERT_TRUE(atr_link2ent(a, e));
      ent_update(e);
    }
    AddLines(2, 300);
    DrawingPaperSpace().entities = !c.paperEntity;
    ASSERT_TRUE(PostOpenFixups(0, true, true));
    EXPECT_EQ(DrawingPaperSpace().entities, c.paperEntity);
    EntRecord e;
    for (const lgl_addr& a : flat) {
      ASSERT_TRUE(ent_get(e, a, false));
      ASSERT_EQ(+e.kind, kEntPolygon);
    }
    ASSERT_TRUE(ent_get(e, raised.addr, false));
    EXPECT_EQ(+e.kind, kEntSlab);
  }
  Write_Ini_Bool("General", "Fix Drawing Extents", false);
}

TEST_F(FixupStepsTest, ADrawingOfThisVersionKeepsItsAttributes) {
  Prepare(kCurrentInternalVersion);
  ASSERT_TRUE(PostOpenFixups(0, true, true));
  EXPECT_EQ(HeaderValues("KV-NOTE").size(), 2u);
  EXPECT_EQ(LayerAttributes(), 2);
  EXPECT_EQ(HeaderValues("KV_GlLtCvAtr"), std::vector<int32_t>{1});  // not tied to a version
}

}  // namespace
}  // namespace krvn::test
