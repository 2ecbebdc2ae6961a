// The spelling check over a tiny dictionary the test writes: the speller's
// words, problems, suggestions and user words; the check of one text as the
// dialog answers; and the spell command over a selection.
#include <fstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "database/entity_init.h"
#include "database/entity_text.h"
#include "database/entity_store.h"
#include "draw2d/curve_fixture.h"
#include "database/stored_texts.h"
#include "platform/speller.h"
#include "support/real_window.h"
#include "text/editor/text_editor.h"
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include "text/paragraph/spell_check.h"
#include "text/paragraph/spell_dialog.h"
#include "text/paragraph/spell_engine.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include "commands/function_labels.h"
#include "core/drawing_state.h"
#include "display/view_window.h"
#include "database/symbol_table.h"
#include "database/stored_entity.h"

namespace krvn::test {
namespace {

class SpellTest : public CurveFixture {
 protected:
  void SetUp() override {
    CurveFixture::SetUp();
    writeFile("dict/en_US.aff", "SET UTF-8\nTRY esianrtolcdugmphbyfvkwzESIANRTOLCDUGMPHBYFVKWZ\n");
    writeFile("dict/en_US.dic", "4\nthe\ncat\ndog\nsat\n");
    Write_Ini_String("SSCE USer", "Dictionary Folder", nativePath("dict"));
    Write_Ini_String("SSCE USer", "Language", "en_US");
    Write_Ini_Bool("General", "SpellChecker", true);
    TKRVNSpeller::SetUserWordsFile(nativePath("user/words.txt"));
    TKRVNSpeller::Free();
    Savevar.Set<double>(text_settings::kTextSize, 10.0);
    Savevar.Set<double>(text_settings::kTextAspect, 1.0);
    Savevar.Set<int32_t>(text_settings::kTextWeight, 1);
  }
  void TearDown() override {
    SetSpellDialogRunner(nullptr);
    SetSpellDialogHook(nullptr);
    TKRVNSpeller::Free();
    TKRVNSpeller::SetUserWordsFile("");
    CurveFixture::TearDown();
  }
  EntRecord Text(const std::string& s, double x, double y) {
    EntRecord e;
    ent_init(e, kEntText);
    e.text.p1 = point{x, y, 0};
    e.text.p2 = point{x, y, 0};
    e.text.size = 10;
    e.text.aspect = 1;
    e.text.text.set(s);
    calctext(e, kTextKindPlain);
    AddEntity(e, layer.addr);
    return e;
  }
  // The dialog answers Replace with the first suggestion for every word.
  void AnswerReplace() {
    SetSpellDialogRunner([this](SpellCheckSession& s) {
      ++dialogs;
      platform::SpellProblem p;
      while (s.Current(p)) {
        const std::vector<std::string> sug = s.Suggestions();
        if (sug.empty()) return false;
        s.Replace(sug[0]);
      }
      return true;
    });
  }
  int dialogs = 0;
};

TEST_F(SpellTest, TheSpellerFindsProblemWordsAndSuggests) {
  platform::Speller sp;
  ASSERT_TRUE(sp.Load(nativePath("dict"), "en_US", nativePath("user/words.txt")));
  EXPECT_EQ(sp.WordCount("Teh cat, sat."), 3);
  EXPECT_EQ(sp.WordCount("   "), 0);
  const std::vector<platform::SpellProblem> p = sp.Problems("the Teh cat dgo 42x");
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].start, 4);
  EXPECT_EQ(p[0].length, 3);
  EXPECT_EQ(p[1].word, "dgo");
  const std::vector<std::string> s = sp.Suggestions("Teh");
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s[0], "The");
  sp.Ignore("dgo");
  EXPECT_EQ(sp.Problems("dgo").size(), 0u);
  // User words stay in their file; a line over 100 characters is no word.
  EXPECT_TRUE(sp.AddUserWord("krvn"));
  EXPECT_FALSE(sp.AddUserWord(std::string(101, 'a')));
  EXPECT_EQ(sp.UserWordCount(), 1);
  {
    std::ofstream out(nativePath("user/words.txt"), std::ios::app);
    out << std::string(150, 'q') << "\nzork\n";
  }
  platform::Speller again;
  ASSERT_TRUE(again.Load(nativePath("dict"), "en_US", nativePath("user/words.txt")));
  EXPECT_EQ(again.UserWordCount(), 2);
  EXPECT_TRUE(again.Known("krvn"));
  EXPECT_TRUE(again.Known("zork"));
  EXPECT_TRUE(again.Problems("dgo").size() == 1u);  // ignoring lasted one session
  // No dictionary: unavailable, and nothing is a problem.
  platform::Speller none;
  EXPECT_FALSE(none.Load(nativePath("nowhere"), "en_US", ""));
  EXPECT_FALSE(none.Available());
  EXPECT_TRUE(none.Problems("Teh").empty());
}

TEST_F(SpellTest, TheSessionReplacesIgnoresAndAdds) {
  TKRVNSpeller& sp = TKRVNSpeller::Get();
  ASSERT_TRUE(sp.Available());
  SpellCheckSession s(sp.Engine(), "Teh dgo and Teh cat dgo");
  platform::SpellProblem p;
  ASSERT_TRUE(s.Current(p));
  EXPECT_EQ(p.word, "Teh");
  s.ReplaceAll("The");
  ASSERT_TRUE(s.Current(p));
  EXPECT_EQ(p.word, "dgo");
  s.Ignore();
  ASSERT_TRUE(s.Current(p));
  EXPECT_EQ(p.word, "and");
  s.Add();
  // The second "Teh" changes by itself; the second "dgo" is asked again.
  ASSERT_TRUE(s.Current(p));
  EXPECT_EQ(p.word, "dgo");
  EXPECT_EQ(s.Text(), "The dgo and The cat dgo");
  s.IgnoreAll();
  EXPECT_FALSE(s.Current(p));
  EXPECT_EQ(s.WordsChanged(), 2);
  EXPECT_TRUE(sp.LexiconGrew());
}

TEST_F(SpellTest, MenuSixHundredOneCorrectsTheSelectedTexts) {
  AnswerReplace();
  const EntRecord bad = Text("Teh cat", 0, 0);
  const EntRecord good = Text("the cat", 0, 50);
  undo->AddStop();
  const int32_t depth = Depth();
  menu_enter(kMenuSpellCheck);
  FnKey(8);  // every layer
  FnKey(5);  // yes
  EXPECT_EQ(dialogs, 1);  // the text without a problem asks nothing
  EXPECT_EQ(ReadEntity(bad.addr).text.text.str(), "The cat");
  EXPECT_EQ(ReadEntity(good.addr).text.text.str(), "the cat");
  Exit();
  EXPECT_EQ(Depth(), depth);
}

TEST_F(SpellTest, ACorrectionLongerThanTheTextHoldsIsRefused) {
  SetSpellDialogRunner([](SpellCheckSession& s) {
    s.Replace(std::string(300, 'a'));
    return true;
  });
  EntRecord e = Text("Teh", 0, 0);
  SpellRunCounters run{};
  EXPECT_TRUE(SpellCheckEntity(e, run));
  EXPECT_EQ(ReadEntity(e.addr).text.text.str(), "Teh");
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), kMsgTextTooLong);
}

TEST_F(SpellTest, AnAttributeTextKeepsItsStoredEntriesWhole) {
  AnswerReplace();
  EntRecord e;
  ent_init(e, kEntAtrText);
  e.atext.size = 10;
  e.atext.aspect = 1;
  lgl_addr name = NilAddr(), prompt = NilAddr(), value = NilAddr();
  ASSERT_TRUE(WriteStoredStr(&space, name, "CAT"));
  ASSERT_TRUE(WriteStoredStr(&space, prompt, std::string("Teh cat\0", 8)));
  ASSERT_TRUE(WriteStoredStr(&space, value, "sat"));
  AddEntity(e, layer.addr);
  // A new record starts without stored texts: they are written after it.
  EntRecord stored = ReadEntity(e.addr);
  stored.atext.atown = name;
  stored.atext.atblob2 = prompt;
  stored.atext.atshared = value;
  ASSERT_TRUE(ent_update(stored));
  stored = ReadEntity(e.addr);
  SpellRunCounters run{};
  EXPECT_TRUE(SpellCheckEntity(stored, run));
  const EntRecord back = ReadEntity(e.addr);
  EXPECT_EQ(ReadStoredStr(&space, back.atext.atblob2), std::string("The cat\0", 8));
  EXPECT_EQ(ReadStoredStr(&space, back.atext.atshared), "sat");
}

TEST_F(SpellTest, TheEditorsButtonCorrectsTheTextInPlace) {
  EnsureApplication();
  AnswerReplace();
  TfTextEditor ed;
  ed.Prepare(1, 4690, 0, false, "{Teh \\H2x;cat}", "DejaVu Sans", 8.0);
  EXPECT_TRUE(ed.BtnSpellCheck->isVisibleTo(&ed));
  ed.BtnSpellCheck->click();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(ed.Editor->toPlainText().toStdString(), "The cat");
  // The formatting around the corrected word stays.
  EXPECT_EQ(ed.Result(), "{The \\H2.000000x;cat}");
}

TEST_F(SpellTest, WithTheSwitchOffTheCommandEndsAtOnce) {
  Write_Ini_Bool("General", "SpellChecker", false);
  TKRVNSpeller::Free();
  EXPECT_FALSE(TKRVNSpeller::Get().Available());
  const int32_t depth = Depth();
  menu_enter(kMenuSpellCheck);
  EXPECT_EQ(Depth(), depth);
  // The editor offers no spelling check either.
  EnsureApplication();
  TfTextEditor ed;
  ed.Prepare(1, 4690, 0, false, "{Teh cat}", "DejaVu Sans", 8.0);
  EXPECT_FALSE(ed.BtnSpellCheck->isVisibleTo(&ed));
}

TEST_F(SpellTest, TheEngineWalksABlocksProblemWordsFromACursor) {
  EXPECT_LT(SSCE_GetSid(), 0);  // nothing loaded yet
  ASSERT_TRUE(TKRVNSpeller::Get().Available());
  const int16_t sid = SSCE_GetSid();
  ASSERT_GE(sid, 0);
  const int16_t block = SSCE_OpenBlock(sid, "the Teh cat dgo");
  ASSERT_GT(block, 0);
  SsceBlockInfo info;
  ASSERT_EQ(SSCE_GetBlockInfo(sid, block, info), 0);
  EXPECT_EQ(info.words, 4);
  EXPECT_EQ(info.length, 15);
  EXPECT_EQ(SSCE_CloseBlock(sid, block), 0);
  EXPECT_EQ(SSCE_GetBlockInfo(sid, block, info), kSsceBadBlock);
  EXPECT_EQ(SSCE_CloseBlock(sid, block), kSsceBadBlock);

  std::string text = "the Teh cat dgo", word, other;
  int32_t cursor = 0;
  EXPECT_EQ(SSCE_CheckString(sid, text, cursor, word, other), kSsceMisspelled);
  EXPECT_EQ(cursor, 4);
  EXPECT_EQ(word, "Teh");
  EXPECT_EQ(SSCE_ReplaceStringWord(sid, text, cursor, "The"), 15);
  EXPECT_EQ(text, "the The cat dgo");
  // No word starts in the middle of one.
  EXPECT_LT(SSCE_ReplaceStringWord(sid, text, 5, "x"), 0);
  // A Replace all of the session makes the word an auto-change word.
  SsceAddAutoChange("dgo", "dog");
  cursor = 7;
  EXPECT_EQ(SSCE_CheckString(sid, text, cursor, word, other), kSsceMisspelled | kSsceAutoChange);
  EXPECT_EQ(cursor, 12);
  EXPECT_EQ(other, "dog");
  cursor = 15;
  EXPECT_EQ(SSCE_CheckString(sid, text, cursor, word, other), kSsceEndOfText);
  cursor = -1;
  EXPECT_LT(SSCE_CheckString(sid, text, cursor, word, other), 0);

  // The user lexicon: found by its file, its size grows with a word and a
  // reset forgets the session's auto-change words.
  const int16_t lex = SSCE_GetLexId(TKRVNSpeller::UserWordsFile());
  EXPECT_EQ(lex, kSsceUserLexId);
  EXPECT_LT(SSCE_GetLexId(nativePath("other.txt")), 0);
  int32_t size = -1;
  ASSERT_EQ(SSCE_GetLexInfo(sid, lex, size), 0);
  EXPECT_EQ(size, 0);
  ASSERT_TRUE(TKRVNSpeller::Get().Engine().AddUserWord("krvn"));
  ASSERT_EQ(SSCE_GetLexInfo(sid, lex, size), 0);
  EXPECT_EQ(size, 1);
  EXPECT_TRUE(TKRVNSpeller::Get().LexiconGrew());
  EXPECT_EQ(SSCE_ResetLex(), 0);
  cursor = 0;
  EXPECT_EQ(SSCE_CheckString(sid, "dgo", cursor, word, other), kSsceMisspelled);

  // The check dialog: cancelled leaves the text; OK gives its length and
  // the statistics.
  SetSpellDialogRunner([](SpellCheckSession&) { return false; });
  text = "Teh cat";
  EXPECT_EQ(SSCE_CheckBlockDlg(nullptr, text, true), kSsceCancelled);
  EXPECT_EQ(text, "Teh cat");
  AnswerReplace();
  EXPECT_EQ(SSCE_CheckBlockDlg(nullptr, text, true), 7);
  EXPECT_EQ(text, "The cat");
  int32_t checked = 0, changed = 0;
  SSCE_GetStatistics(checked, changed);
  EXPECT_EQ(checked, 2);
  EXPECT_EQ(changed, 1);
  // Unloaded, every call answers the error.
  TKRVNSpeller::Free();
  EXPECT_EQ(SSCE_OpenBlock(sid, "x"), kSsceNoEngine);
  EXPECT_EQ(SSCE_ResetLex(), kSsceNoEngine);
}

TEST_F(SpellTest, TheDialogsWorkOffscreen) {
  EnsureApplication();
  ASSERT_TRUE(TKRVNSpeller::Get().Available());
  // The check dialog: the first suggestion is offered; Replace takes it.
  bool contextShown = true;
  SetSpellDialogHook([&](QDialog& d) {
    auto& dlg = static_cast<TfSpellCheck&>(d);
    contextShown = dlg.Context->isVisible();
    ASSERT_GT(dlg.SuggestionList->count(), 0);
    EXPECT_EQ(dlg.ChangeTo->text().toStdString(), "The");
    dlg.BtnReplace->click();
  });
  std::string text = "Teh cat";
  EXPECT_EQ(SSCE_CheckBlockDlg(nullptr, text, false), 7);
  EXPECT_EQ(text, "The cat");
  EXPECT_FALSE(contextShown);
  SetSpellDialogHook([](QDialog& d) { static_cast<TfSpellCheck&>(d).BtnCancel->click(); });
  text = "Teh cat";
  EXPECT_EQ(SSCE_CheckBlockDlg(nullptr, text, true), kSsceCancelled);

  // The user word editor keeps one word a line; a line too long to be a
  // word is dropped, and the engine knows the words at once.
  SetSpellDialogHook([](QDialog& d) {
    d.findChild<QPlainTextEdit*>("Words")->setPlainText(QString("zork\n") + QString(150, 'q') + "\n\n  blorp \n");
    d.accept();
  });
  EXPECT_EQ(SSCE_EditLexDlg(nullptr), 0);
  std::ifstream in(TKRVNSpeller::UserWordsFile());
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, "zork\nblorp\n");
  EXPECT_TRUE(TKRVNSpeller::Get().Engine().Known("blorp"));

  // Options: OK writes both switches, Cancel writes nothing.
  Write_Ini_Bool("SSCE USer", "Dynamic", false);
  SetSpellDialogHook([](QDialog& d) {
    d.findChild<QCheckBox*>("Dynamic")->setChecked(true);
    d.findChild<QCheckBox*>("AutoZoom")->setChecked(true);
    d.reject();
  });
  SSCE_OptionsDlg(nullptr);
  EXPECT_FALSE(Read_Ini_Bool("SSCE USer", "Dynamic", false));
  SetSpellDialogHook([](QDialog& d) {
    d.findChild<QCheckBox*>("Dynamic")->setChecked(true);
    d.findChild<QCheckBox*>("AutoZoom")->setChecked(true);
    d.accept();
  });
  SSCE_OptionsDlg(nullptr);
  EXPECT_TRUE(Read_Ini_Bool("SSCE USer", "Dynamic", false));
  EXPECT_TRUE(Read_Ini_Bool("SSCE USer", "AutoZoom", false));
}

TEST_F(SpellTest, AutoCorrectChangesAutoChangeWordsWithoutTheDialog) {
  AnswerReplace();
  ASSERT_TRUE(TKRVNSpeller::Get().Available());
  SsceAddAutoChange("Teh", "The");
  EntRecord e = Text("Teh cat", 0, 0);
  SpellRunCounters run{};
  Write_Ini_String("SSCE USer", "AutoCorrect", "0");
  EntRecord again = e;
  // Off: the dialog is asked all the same.
  EXPECT_TRUE(SpellCheckEntity(again, run));
  EXPECT_EQ(dialogs, 1);
  EntRecord f = Text("Teh sat", 0, 30);
  Write_Ini_Bool("SSCE USer", "AutoCorrect", true);
  run = SpellRunCounters{};
  EXPECT_TRUE(SpellCheckEntity(f, run));
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(ReadEntity(f.addr).text.text.str(), "The sat");
  EXPECT_EQ(run.wordsChanged, 1);
  // A problem word that is no auto-change word still needs the dialog.
  EntRecord g = Text("Teh dgo", 0, 60);
  EXPECT_TRUE(SpellCheckEntity(g, run));
  EXPECT_EQ(dialogs, 2);
}

TEST_F(SpellTest, TheViewMovesOnlyForATextOutsideIt) {
  AnswerReplace();
  view_window_set(-1000, -1000, 1000, 1000);
  ScaleTable.currentFactor = 0.5;
  draw_rects.width = 800;
  draw_rects.height = 600;
  const double x0 = ScaleTable.cornerX, y0 = ScaleTable.cornerY;
  // Inside the view, without auto-zoom: checked where it is.
  EntRecord in = Text("Teh cat", 0, 0);
  SpellRunCounters run{};
  EXPECT_TRUE(SpellCheckEntity(in, run));
  EXPECT_EQ(run.viewChanged, 0);
  EXPECT_EQ(Copy(ScaleTable.cornerX), x0);
  EXPECT_EQ(Copy(ScaleTable.cornerY), y0);
  // Outside it: the view is centred on the text.
  EntRecord out = Text("Teh dog", 50000, 40000);
  EXPECT_TRUE(SpellCheckEntity(out, run));
  EXPECT_EQ(run.viewChanged, 1);
  // The window's centre lies on the text now.
  EXPECT_NEAR(Copy(ScaleTable.cornerX) + 800 / 2 / 0.5, 50000, 100);
  EXPECT_NEAR(Copy(ScaleTable.cornerY) + 600 / 2 / 0.5, 40000, 100);
  // A text without a problem moves nothing.
  run = SpellRunCounters{};
  const double x1 = ScaleTable.cornerX;
  EntRecord fine = Text("the cat", -90000, 0);
  EXPECT_TRUE(SpellCheckEntity(fine, run));
  EXPECT_EQ(run.viewChanged, 0);
  EXPECT_EQ(Copy(ScaleTable.cornerX), x1);
}

TEST_F(SpellTest, TheContextCheckReportsATextWithoutWords) {
  AnswerReplace();
  EntRecord blank = Text("   ", 0, 0);
  EXPECT_FALSE(SpellCheckContext(blank));
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors().back(), kMsgNothingChecked);
  EntRecord e = Text("Teh cat", 0, 30);
  EXPECT_TRUE(SpellCheckContext(e));
  EXPECT_EQ(ReadEntity(e.addr).text.text.str(), "The cat");
}

TEST_F(SpellTest, ASymbolIsCheckedOncePerRunAndEachInstanceKeepsItsOwnValue) {
  AnswerReplace();
  // A symbol holding a text and an attribute of id 1 with a default value.
  lgl_addr symAddr;
  ASSERT_TRUE(sym_appendCur(symAddr));
  SymRec def;
  sym_mustget(def, symAddr);
  SetSymName(def, "TAG");
  sym_update(def);
  LyrRecord symLayer;
  EntProps props;
  entprops_init(props);
  auto addToSymbol = [&](EntRecord e) {
    e.space = AddrSpaceIdOf(&space);
    e.layer = lgl_addr{layer.addr};
    EXPECT_TRUE(MatchEntLayer(&space, e, symLayer, false));
    sym_mustget(def, symAddr);
    lgl_addr first = def.entfirst, last = def.entlast, at = NilAddr();
    int32_t count = def.entcount;
    EXPECT_TRUE(WriteNewEntity(&space, e, props, symLayer.addr, at, count, nullptr, nullptr, false, last, first, true));
    def.entfirst = first;
    def.entlast = last;
    def.entcount = count;
    sym_update(def);
    return at;
  };
  EntRecord t;
  ent_init(t, kEntText);
  t.text.size = 10;
  t.text.aspect = 1;
  t.text.text.set("Teh");
  const lgl_addr textAddr = addToSymbol(t);
  EntRecord att;
  ent_init(att, kEntAtrText);
  att.atext.size = 10;
  att.atext.aspect = 1;
  att.atext.atpart = 1;
  lgl_addr value = NilAddr();
  ASSERT_TRUE(WriteStoredStr(&space, value, std::string("sat\0", 4)));
  att.atext.atshared = value;
  addToSymbol(att);
  // Three instances; the second keeps a value of its own.
  std::vector<lgl_addr> inst;
  for (int i = 0; i < 3; ++i) {
    EntRecord s;
    ent_init(s, kEntSymbol);
    s.sym.symname.set("TAG");
    s.sym.symaddr = symAddr;
    AddEntity(s, layer.addr);
    inst.push_back(s.addr);
  }
  EntRecord second = ReadEntity(inst[1]);
  lgl_addr store = NilAddr();
  ASSERT_TRUE(WriteStoredStr(&space, store, "~002~" + std::string(1, '\0') + "x" + std::string(1, '\0') +
                                                ObjTextMarker(1) + "dgo  " + std::string(1, '\0')));
  second.sym.symdata = store;
  ASSERT_TRUE(ent_update(second));

  menu_enter(kMenuSpellCheck);
  FnKey(8);  // every layer
  FnKey(5);  // yes
  // The symbol's text once for the three instances, and the second's own value.
  EXPECT_EQ(dialogs, 2);
  EntRecord back;
  ASSERT_TRUE(ent_get(back, textAddr, false));
  EXPECT_EQ(back.text.text.str(), "The");
  const EntRecord after = ReadEntity(inst[1]);
  EXPECT_EQ(ReadStoredStr(&space, after.sym.symdata), "~002~" + std::string(1, '\0') + "x" + std::string(1, '\0') +
                                                           ObjTextMarker(1) + "dog  " + std::string(1, '\0'));
  // The others keep none.
  EXPECT_TRUE(isnil(ReadEntity(inst[0]).sym.symdata));
  Exit();
}

TEST_F(SpellTest, AWordAddedDuringARunOffersTheLexiconResetAfterIt) {
  SetSpellDialogRunner([](SpellCheckSession& s) {
    platform::SpellProblem p;
    while (s.Current(p)) s.Add();
    return true;
  });
  Text("Krvn cat", 0, 0);
  auto resetKey = [] {
    LabelSet set;
    lbl_save(set);
    return int32_t{set.keys[17].code};
  };
  menu_enter(kMenuSpellCheck);
  EXPECT_NE(resetKey(), 1142);
  FnKey(8);  // every layer
  FnKey(5);  // yes
  EXPECT_EQ(resetKey(), 1142);  // Shift+F8: the user words grew
  FnKey(18);
  FnKey(5);  // yes: read again
  EXPECT_NE(resetKey(), 1142);
  EXPECT_TRUE(TKRVNSpeller::Get().Engine().Known("Krvn"));
  Exit();
}

}  // namespace
}  // namespace krvn::test
