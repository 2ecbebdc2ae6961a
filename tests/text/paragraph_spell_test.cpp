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
#include "layers_symbols/stored_texts.h"
#include "platform/speller.h"
#include "support/real_window.h"
#include "text/editor/text_editor.h"
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include "text/paragraph/spell_check.h"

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
}

}  // namespace
}  // namespace krvn::test
