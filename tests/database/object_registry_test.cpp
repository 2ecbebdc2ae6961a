#include "database/object_registry.h"

#include <map>
#include <string>
#include <typeinfo>

#include "core/message_files.h"
#include "core/messages.h"
#include "database/object_entities.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class ObjectRegistryTest : public test::KrvnTest {
 protected:
  // A second message file holding the given lines (by absolute number).
  void WriteSecondMessages(const std::map<int, std::string>& lines) {
    std::string text;
    const int last = lines.rbegin()->first;
    for (int i = 0; i <= last; ++i) {
      const auto it = lines.find(i);
      text += std::to_string(i) + "|" + (it == lines.end() ? "" : it->second) + "\xAA\r\n";
    }
    writeFile("Support Files/Messages and Labels/KrvnWin3.Msg", text);
    ASSERT_EQ(msg_reload(), 0);
  }
};

class TTinyObj : public TKVEntityObj {
 public:
  using TKVEntityObj::TKVEntityObj;
  static std::unique_ptr<TKVEntityObj> New(const EntRecord* e, int32_t kind) {
    return std::make_unique<TTinyObj>(e, kind);
  }
};

TEST_F(ObjectRegistryTest, BuiltInRowsInRegistrationOrder) {
  const TKVEntClassRegistry& reg = EntClassRegistry();
  ASSERT_EQ(reg.Count(), 8);
  const struct {
    const char* name;
    int32_t kind, msg, ident;
  } rows[] = {{"TKVEntityObj", 30, -1642, 0},  {"TKVPlainText", 31, -1643, 4000}, {"TKVRTFText", 32, -1644, 4001},
              {"TKVXLS", 33, -1645, 4002},     {"TKVWalls", 34, -1646, 4003},     {"TKVDoor", 35, -1647, 4004},
              {"TKVWindow", 36, -1648, 4015},  {"TKVCutOut", 37, -1674, 4032}};
  for (int i = 0; i < 8; ++i) {
    const TKVEntClassRegObj* r = EntClassAt(reg, i);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->className, rows[i].name);
    EXPECT_EQ(r->kind, rows[i].kind);
    EXPECT_EQ(r->msgNo, rows[i].msg);
    EXPECT_EQ(r->ident, rows[i].ident);
  }
  EXPECT_EQ(EntClassAt(reg, 8), nullptr);
  EXPECT_EQ(EntClassAt(reg, -1), nullptr);
}

TEST_F(ObjectRegistryTest, KindToClassAndBack) {
  const TKVEntClassRegistry& reg = EntClassRegistry();
  const struct {
    int32_t kind;
    const char* name;
  } cases[] = {{35, "TKVDoor"}, {40, "TKVEntityObj"}, {30, "TKVEntityObj"}, {37, "TKVCutOut"},
               {31, "TKVPlainText"}, {45, "TKVEntityObj"}, {0, "TKVEntityObj"}};
  for (const auto& c : cases) {
    const TKVEntClassRegObj* r = EntClassForKind(reg, c.kind);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->className, c.name) << c.kind;
  }
  // From each row back to objects of its kind.
  for (int i = 0; i < reg.Count(); ++i) {
    const TKVEntClassRegObj* r = EntClassAt(reg, i);
    std::unique_ptr<TKVEntityObj> obj = EntClassCreate(*r, nullptr);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Kind(), r->kind);
    EXPECT_EQ(EntClassForKind(reg, obj->Kind()), r);
  }
}

TEST_F(ObjectRegistryTest, OneRowIsTheFallbackForEveryKindAndBoundClassesAreMade) {
  TKVEntClassRegistry reg;
  EXPECT_EQ(EntClassForKind(reg, 30), nullptr);
  EntClassRegister(reg, &TKVEntityObj::NewObject, "TKVEntityObj", 30, -1642, 0);
  EXPECT_EQ(EntClassForKind(reg, 30), EntClassAt(reg, 0));
  EXPECT_EQ(EntClassForKind(reg, 38), EntClassAt(reg, 0));

  EntClassRegister(reg, &TKVEntityObj::NewObject, "TTiny", 38, -1642, 77);
  EntClassRegister(reg, &TKVEntityObj::NewObject, "TTinyToo", 38, -1642, 78);
  EXPECT_EQ(EntClassForKind(reg, 38)->className, "TTiny");
  EXPECT_TRUE(EntClassBind(reg, "TTiny", &TTinyObj::New));
  EXPECT_FALSE(EntClassBind(reg, "TNoSuchClass", &TTinyObj::New));
  std::unique_ptr<TKVEntityObj> obj = EntClassCreate(*EntClassForKind(reg, 38), nullptr);
  const TKVEntityObj& made = *obj;
  EXPECT_EQ(typeid(made), typeid(TTinyObj));
  EXPECT_EQ(obj->Kind(), 38);
  const std::unique_ptr<TKVEntityObj> base = EntClassCreate(*EntClassAt(reg, 0), nullptr);
  const TKVEntityObj& plain = *base;
  EXPECT_EQ(typeid(plain), typeid(TKVEntityObj));
}

TEST_F(ObjectRegistryTest, CaptionAndShortNameSplitAtTheFirstEqualsSign) {
  WriteSecondMessages({{1642, "Obj=Object entity"}, {1643, "Plain text"}, {1644, "a=b=c"}, {1645, "=Caption only"}});
  const struct {
    int32_t msg;
    const char* shortName;
    const char* caption;
  } cases[] = {{-1642, "Obj", "Object entity"}, {-1643, "Plain text", "Plain text"}, {-1644, "a", "b=c"},
               {-1645, "", "Caption only"}};
  for (const auto& c : cases) {
    TKVEntClassRegObj row;
    row.msgNo = c.msg;
    std::string s, cap;
    EntClassShortName(row, s);
    EntClassCaption(row, cap);
    EXPECT_EQ(s, c.shortName) << c.msg;
    EXPECT_EQ(cap, c.caption) << c.msg;
  }
}

}  // namespace
}  // namespace krvn
