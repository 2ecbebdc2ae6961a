#include "database/stored_texts.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/preferences.h"
#include "database/blocks.h"
#include "database/entity_init.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

using namespace std::string_literals;


class StoredTextsTest : public test::DrawingTest {
 protected:
  lgl_addr Store(const std::string& s) {
    lgl_addr a = NilAddr();
    EXPECT_TRUE(WriteStoredStrCur(a, s));
    return a;
  }
  // An attribute-text entity with name, prompt and default texts.
  EntRecord AttText(int32_t id, int32_t flags, const std::string& name, const std::string& prompt,
                    const std::string& def) {
    EntRecord e;
    ent_init(e, kEntAtrText);
    e.space = AddrSpaceIdOf(&space);
    e.atext.atpart = id;
    e.atext.atflags = flags;
    e.atext.atown = Store(name);
    e.atext.atblob2 = Store(prompt);
    e.atext.atshared = Store(def);
    return e;
  }
};

TEST_F(StoredTextsTest, TextsRoundTrip) {
  const std::vector<std::string> texts = {
      "", "abc", "a\0b\0\0"s, std::string(52, 'x'), std::string(53, 'y'), "\0"s, std::string(300, '\0'),
      std::string(1000, 'z') + "\0end"s};
  for (const std::string& t : texts) {
    SCOPED_TRACE(t.size());
    EXPECT_EQ(ReadStoredStr(&space, Store(t)), t);
  }
  // Rewriting at the same address shrinks and grows the blob.
  lgl_addr a = Store(std::string(500, 'q'));
  const int32_t used = space.usedTotal;
  ASSERT_TRUE(WriteStoredStrCur(a, "short"));
  EXPECT_EQ(ReadStoredStr(&space, a), "short");
  EXPECT_LT(space.usedTotal, used);
  ASSERT_TRUE(WriteStoredStrCur(a, std::string(500, 'r')));
  EXPECT_EQ(ReadStoredStr(&space, a), std::string(500, 'r'));

  EXPECT_EQ(ReadStoredStr(&space, NilAddr()), "");
  EXPECT_EQ(ReadStoredStr(&space, lgl_addr{0, 0}), "");
  EXPECT_EQ(ReadStoredStr(&space, lgl_addr{4000, 64}), "");  // beyond the space
}

// A stored length larger than the chain, and a chain that loops, read no
// further than the blocks present.
TEST_F(StoredTextsTest, DamagedTextsAreBounded) {
  lgl_addr a = Store(std::string(100, 'k'));  // two blocks
  const uint32_t huge = 0x7ffffff0;
  std::memcpy(Block(a) + 8, &huge, 4);
  EXPECT_EQ(ReadStoredStr(&space, a), std::string(100, 'k') + std::string(8, '\0'));
  lgl_addr second;
  std::memcpy(&second, Block(a), 8);
  std::memcpy(Block(second), &a, 8);  // the second block links back to the first
  EXPECT_EQ(ReadStoredStr(&space, a).size(), 108u);
}

TEST_F(StoredTextsTest, Markers) {
  EXPECT_EQ(ObjTextMarker(0), "~000~\0"s);
  EXPECT_EQ(ObjTextMarker(10), "~00A~\0"s);
  EXPECT_EQ(ObjTextMarker(4095), "~FFF~\0"s);
  EXPECT_EQ(ObjTextMarker(4096), "~1000~\0"s);
  EXPECT_EQ(ObjTextMarker(0x12345), "~12345~\0"s);
  // The whole unsigned range: eight digits, a negative id as its unsigned self.
  EXPECT_EQ(ObjTextMarker(0x7FFFFFFF), "~7FFFFFFF~\0"s);
  EXPECT_EQ(ObjTextMarker(-1), "~FFFFFFFF~\0"s);
  EXPECT_EQ(ObjTextMarker(0x0ABCDEF0), "~ABCDEF0~\0"s);
}

TEST_F(StoredTextsTest, InstanceValues) {
  const std::string shared = ObjTextMarker(10) + "abc\0"s + ObjTextMarker(1) + "padded  \0"s +
                             ObjTextMarker(2) + "\0\0"s + ObjTextMarker(3) + "last";
  EXPECT_EQ(ObjTextMarker(10) + "abc\0"s, "~00A~\0abc\0"s);  // ten bytes
  const lgl_addr a = Store(shared);
  struct Case {
    int32_t id;
    bool trailing;
    std::string want;
  };
  for (const Case& c : {Case{10, false, "abc"}, Case{1, false, "padded"}, Case{1, true, "padded  "},
                        Case{2, false, ""}, Case{2, true, ""}, Case{3, false, "last"},
                        Case{99, false, "default"}}) {
    SCOPED_TRACE(c.id);
    Prefs.AllowTrailingSpaces = c.trailing;
    std::string text = "default";
    InstanceAttText(&space, c.id, a, text);
    EXPECT_EQ(text, c.want);
  }
  Prefs.AllowTrailingSpaces = false;
  std::string text = "default";
  InstanceAttText(&space, 10, NilAddr(), text);
  EXPECT_EQ(text, "default");
}

// Which text an attribute-text entity shows: its name in the definition, the
// instance's value or the default inside an instance, nothing for a hidden
// one unless all are shown.
TEST_F(StoredTextsTest, TextShown) {
  const lgl_addr inst = Store(ObjTextMarker(5) + "own value\0"s);
  EntRecord plain = AttText(5, 0, "TAG", "Prompt?", "dflt");
  EntRecord hidden = AttText(5, kAttFlagHidden, "HID", "", "hdflt");
  EntRecord constant = AttText(5, kAttFlagConstant, "CON", "", "cdflt");
  EntRecord other = AttText(6, 0, "OTHER", "", "odflt");

  EXPECT_EQ(GetAttTextShown(plain), "TAG");
  EXPECT_EQ(GetAttTextShown(hidden), "HID");

  for (EntRecord* e : {&plain, &hidden, &constant, &other}) e->atext.linkaddr = inst;
  EXPECT_EQ(GetAttTextShown(plain), "own value");
  EXPECT_EQ(GetAttTextShown(constant), "cdflt");
  EXPECT_EQ(GetAttTextShown(other), "odflt");
  EXPECT_EQ(GetAttTextShown(hidden), "");
  Savevar.Set<int32_t>(kSavevarAttDisplayMode, kAttDisplayAll);
  EXPECT_EQ(GetAttTextShown(hidden), "own value");
  Savevar.Set<int32_t>(kSavevarAttDisplayMode, 0);

  // Shown on behalf of an instance that has no shared text yet.
  plain.atext.linkaddr = NilAddr();
  plain.atext.linked = 1;
  EXPECT_EQ(GetAttTextShown(plain), "dflt");

  EntRecord line;
  ent_init(line, kEntLine);
  EXPECT_EQ(GetAttTextShown(line), "");
}

TEST_F(StoredTextsTest, FieldsAndList) {
  EntRecord att = AttText(7, 0, "TAG", "  ", "dflt");
  EntRecord inst;
  ent_init(inst, kEntSymbol);
  inst.space = AddrSpaceIdOf(&space);
  inst.sym.symdata = Store(ObjTextMarker(7) + "v7\0"s);
  std::string name, value, prompt;
  AttTextFields(att, inst, name, value, prompt);
  EXPECT_EQ(name, "TAG");
  EXPECT_EQ(value, "v7");
  EXPECT_EQ(prompt, "TAG");  // a blank prompt falls back to the name
  AttTextFields(inst, inst, name, value, prompt);
  EXPECT_TRUE(name.empty() && value.empty() && prompt.empty());

  std::vector<std::string> list = {"old"};
  AttTextList(att, list);
  EXPECT_EQ(list, (std::vector<std::string>{"TAG", "  ", "dflt"}));
  AttTextList(inst, list);
  EXPECT_EQ(list.size(), 3u);  // other kinds leave the list alone
}

}  // namespace
}  // namespace krvn
