// Toolbar files as data: the ".KTB" reader with its command letters, lists
// and separators, damaged files, the ".KEY" conversion and the context list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/toolbar_file.h"

namespace krvn {
namespace {

KtbLayout Build(const std::string& text, bool append = false) { return KtbBuild(KtbParse(text).sections, append); }

// The items as a short picture: B button, D drop-down (S split) with its
// list in brackets, | separator.
std::string Shape(const std::vector<KtbItem>& items) {
  std::string out;
  for (const KtbItem& i : items) {
    switch (i.kind) {
      case KtbItemKind::Button: out += "B"; break;
      case KtbItemKind::Separator: out += "|"; break;
      case KtbItemKind::DropDown: out += (i.split ? "S[" : "D[") + Shape(i.list) + "]"; break;
    }
  }
  return out;
}

TEST(KtbReader, EachLetterAndTheOrderOfLetters) {
  struct Case {
    const char* keys;
    bool append;
    const char* command;
  };
  const Case cases[] = {
      {"A=abc$", false, "A=abc$"},
      {"B=\\Symbols\\Doors", false, "B=\\Symbols\\Doors"},
      {"C=Edit", false, "C=Edit"},
      {"K=x", false, "K=x"},
      {"L=42", false, "L=42"},
      {"M=draw.kmc", false, "M=draw.kmc"},
      {"T=Templates,plan", false, "T=Templates,plan"},
      {"V=7", false, "V=7"},
      {"P=tool --x", false, "P=tool --x"},
      // A comes before M; blanks count as absent; C is not read in append mode.
      {"M=macro\nA=keys", false, "A=keys"},
      {"A=   \nK=z", false, "K=z"},
      {"C=Edit\nL=5", true, "L=5"},
      {"c=Edit", false, "C=Edit"},  // keys compared without regard to case
  };
  for (const Case& c : cases) {
    const KtbLayout l = Build(std::string("[One]\nIcon=Pen\nHint=Tip\n") + c.keys + "\n", c.append);
    ASSERT_EQ(l.items.size(), 1u) << c.keys;
    EXPECT_EQ(l.items[0].kind, KtbItemKind::Button) << c.keys;
    EXPECT_EQ(l.items[0].icon, "Pen");
    EXPECT_EQ(l.items[0].hint, "Tip");
    ASSERT_EQ(l.commands.size(), 1u);
    EXPECT_EQ(l.commands[0], c.command) << c.keys;
  }
  // In append mode an entry with only a C key is a separator candidate.
  EXPECT_EQ(Shape(Build("[A]\nL=1\n[B]\nC=Edit\n[C]\nL=2\n", true).items), "B|B");
}

TEST(KtbReader, SeparatorsAndLists) {
  struct Case {
    const char* text;
    const char* shape;
  };
  const Case cases[] = {
      // An empty first section gives no separator; two in a row give one;
      // one at the end is dropped.
      {"[E]\n[A]\nL=1\n", "B"},
      {"[A]\nL=1\n[E1]\n[E2]\n[B]\nL=2\n", "B|B"},
      {"[A]\nL=1\n[E]\n", "B"},
      // Items 00 and 02 with 01 missing: item, separator, item.
      {"[D]\nDropDownCount=3\nL00=1\nL02=3\n", "D[B|B]"},
      // A missing last item leaves no separator at the end of the list.
      {"[D]\nDropDownCount=3\nL00=1\nL01=2\n", "D[BB]"},
      // With a command of its own the drop-down is split.
      {"[D]\nK=q\nDropDownCount=1\nL00=1\n", "S[B]"},
      // A list without any command is no drop-down: nothing, or its own button.
      {"[D]\nDropDownCount=2\nHint00=x\n", ""},
      {"[D]\nL=4\nDropDownCount=2\nHint00=x\n", "B"},
      // A count far beyond the items the section describes reads only those.
      {"[D]\nDropDownCount=2000000000\nL00=1\nL01=2\n", "D[BB]"},
      {"[D]\nDropDownCount=-5\nL=1\n", "B"},
      {"[D]\nDropDownCount=lots\nL=1\nL00=2\n", "B"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shape(Build(c.text).items), c.shape) << c.text;
}

TEST(KtbReader, CommandsAreIndexedByTag) {
  const KtbLayout l = Build("[D]\nDropDownCount=2\nL00=10\nK01=k\n[B]\nV=9\n", false);
  // The list's commands come first, then the drop-down's own "E=".
  EXPECT_EQ(l.commands, (std::vector<std::string>{"L=10", "K=k", "E=", "V=9"}));
  ASSERT_EQ(l.items.size(), 2u);
  EXPECT_EQ(l.items[0].command, 2);
  EXPECT_EQ(l.items[0].list[1].command, 1);
  EXPECT_EQ(l.items[1].command, 3);
  EXPECT_EQ(KtbBuild(KtbParse("[B]\nL=1\n").sections, true, 17).items[0].command, 17);
}

TEST(KtbReader, DamagedFilesAreReadAsFarAsTheyGo) {
  struct Case {
    std::string text;
    int damaged;
    const char* shape;
  };
  const Case cases[] = {
      {"[A]\nL=1\n", 0, "B"},
      {"; comment\n\n[A]\r\nL=1\r\n", 0, "B"},
      {"stray line\n[A]\nL=1\n", 1, "B"},
      {"L=1\n[A]\nL=2\n", 1, "B"},  // a key before any section
      {"[A]\nL=1\n[broken\nL=2\n[B]\nL=3\n", 3, "BB"},
      {"[A]\n=value\nL=1\n", 2, "B"},
      {std::string("[A]\nL=1\0\n", 9), 1, ""},  // not a text file
  };
  for (const Case& c : cases) {
    const KtbFile f = KtbParse(c.text);
    EXPECT_EQ(f.damagedLine, c.damaged) << c.text;
    EXPECT_EQ(Shape(KtbBuild(f.sections, false).items), c.shape) << c.text;
  }
  // A repeated section head adds to the first section.
  const KtbFile f = KtbParse("[A]\nHint=x\n[a]\nL=1\n");
  ASSERT_EQ(f.sections.size(), 1u);
  EXPECT_EQ(f.sections[0].Value("l"), "1");
}

TEST(KtbReader, SuffixesOfListItems) {
  EXPECT_EQ(KtbSuffix(0), "00");
  EXPECT_EQ(KtbSuffix(9), "09");
  EXPECT_EQ(KtbSuffix(10), "10");
  EXPECT_EQ(KtbSuffix(123), "123");
}

std::string KeyLine(char letter, const std::string& icon, const std::string& value, const std::string& hint,
                    size_t length = 184) {
  std::string line(length, ' ');
  line[0] = letter;
  line.replace(14, icon.size(), icon);
  line.replace(23, value.size(), value);
  line.replace(104, hint.size(), hint);
  line[length - 1] = ';';  // lines are trimmed: the last column holds a mark
  return line;
}

TEST(KeyConversion, ColumnsLettersAndRepeatedNames) {
  const std::string key = KeyLine('L', "PEN", "42", "Draw a pen") + "\r\n" +
                          KeyLine('L', "SHORT", "1", "too short", 183) + "\r\n" +  // 183 characters: skipped
                          KeyLine('B', "SYM", "x", "no B here") + "\r\n" +          // B is not accepted
                          KeyLine('K', "PEN", "q", "Second pen") + "\r\n" +
                          KeyLine('A', "PEN", "ab$", "Third pen") + "\n";
  const KtbFile f = KtbParse(KeyToKtb(key));
  EXPECT_EQ(f.damagedLine, 0);
  ASSERT_EQ(f.sections.size(), 3u);
  EXPECT_EQ(f.sections[0].name, "PEN");
  EXPECT_EQ(f.sections[1].name, "PEN_0");
  EXPECT_EQ(f.sections[2].name, "PEN_1");
  EXPECT_EQ(f.sections[0].Value("Hint"), "Draw a pen");
  EXPECT_EQ(f.sections[0].Value("Icon"), "PEN");
  EXPECT_EQ(f.sections[0].Value("L"), "42");
  EXPECT_EQ(f.sections[1].Value("K"), "q");
  EXPECT_EQ(f.sections[2].Value("A"), "ab$");
  // A file of nothing but short lines converts to nothing.
  EXPECT_TRUE(KtbParse(KeyToKtb("L short\nK also short\n")).sections.empty());
}

TEST(KeyConversion, ALineWithAControlCharacterInAFieldIsRefusedAlone) {
  // Columns: icon 14 to 21, command 23 to 101, hint 104 to 181.
  const struct {
    size_t column;
    char c;
    bool refused;
  } cases[] = {{16, '\0', true}, {40, '\0', true}, {120, '\0', true}, {40, '\x01', true},
               {25, '\r', true},  {40, '\x1F', true}, {40, '\t', false}, {120, '\xA0', false}};
  for (const auto& c : cases) {
    std::string bad = KeyLine('L', "BAD", "41 and more", "A hint that runs on");
    bad[c.column] = c.c;
    int32_t refused = -1;
    const std::string ktb = KeyToKtb(bad + "\r\n" + KeyLine('L', "PEN", "42", "Draw a pen") + "\r\n", &refused);
    const KtbFile f = KtbParse(ktb);
    EXPECT_EQ(refused, c.refused ? 1 : 0) << c.column << " " << int(c.c);
    EXPECT_FALSE(f.notText);
    EXPECT_EQ(f.damagedLine, 0);
    ASSERT_EQ(f.sections.size(), c.refused ? 1u : 2u) << c.column << " " << int(c.c);
    EXPECT_EQ(f.sections.back().Value("L"), "42");
  }
}

TEST(ContextList, LinesEntriesAndRenumbering) {
  EXPECT_EQ(CstFileOfLine("012|Walls= Model "), "Model");
  EXPECT_EQ(CstFileOfLine("012|Walls"), "");
  EXPECT_EQ(CstEntryOfLine("  012|Walls=Model "), "Walls=Model");
  EXPECT_EQ(CstEntryOfLine("Walls=Model"), "Walls=Model");
  EXPECT_EQ(CstLine(0, "A=B"), "001|A=B");
  EXPECT_EQ(CstLine(999, "A=B"), "1000|A=B");
  EXPECT_EQ(CstLine(kCstMaxLines - 1, "A="), "9999|A=");

  // Rows sorted by context name keep the index of their line.
  const std::vector<std::string> lines = {"002|Walls=Model", "001|Arcs=Draw", "003|doors="};
  const auto sorted = CstSortedEntries(lines);
  ASSERT_EQ(sorted.size(), 3u);
  EXPECT_EQ(sorted[0], (std::pair<std::string, int32_t>{"Arcs=Draw", 1}));
  EXPECT_EQ(sorted[1], (std::pair<std::string, int32_t>{"doors=", 2}));
  EXPECT_EQ(sorted[2], (std::pair<std::string, int32_t>{"Walls=Model", 0}));
}

}  // namespace
}  // namespace krvn
