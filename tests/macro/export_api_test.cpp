// The exported API as a plug-in meets it: names bound through the host
// record, short strings with their maxima, the boundary that keeps faults of
// the forwarded work inside the program, and the index of every exported
// name against what is registered.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "core/text_files.h"
#include "database/db_errors.h"
#include "database/entity_init.h"
#include "database/export_registry.h"
#include "database/layers.h"
#include "geometry/matrix.h"
#include "macro/api/api_exports.h"
#include "database/krvn_host.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

// A short string with its length byte, in a buffer of 256 bytes.
struct Short {
  uint8_t b[256] = {};
  explicit Short(const std::string& s = {}) {
    b[0] = static_cast<uint8_t>(s.size());
    std::memcpy(b + 1, s.data(), s.size());
  }
  std::string str() const { return std::string(reinterpret_cast<const char*>(b + 1), b[0]); }
};

std::vector<std::string> ReadNames(const std::string& file) {
  std::ifstream in(std::string(KRVN_TEST_EXPORT_INDEX) + "/" + file);
  EXPECT_TRUE(in) << file;
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty() && line[0] != '#') names.push_back(line);
  }
  return names;
}

class ExportApiTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    RegisterProgramExports();
  }
  template <typename F>
  F Bind(const char* name) {
    auto fn = reinterpret_cast<F>(TheKrvnHost()->lookup(name));
    EXPECT_NE(fn, nullptr) << name;
    return fn;
  }
};

TEST_F(ExportApiTest, APluginBuiltAgainstTheHeaderWalksTheDrawingByName) {
  UseDefaultProps();
  const LyrRecord layer = UseLayer();
  for (int i = 0; i < 3; ++i) {
    EntRecord e;
    ent_init(e, kEntLine);
    e.line.p2 = point{1.0 + i, 2.0, 0.0};
    AddEntity(e, layer.addr);
  }

  void* lib = dlopen(KRVN_TEST_API_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto init = reinterpret_cast<KrvnInitDMXFn>(dlsym(lib, "InitDMX"));
  auto count = reinterpret_cast<int32_t (*)()>(dlsym(lib, "TestApiPluginCount"));
  ASSERT_NE(init, nullptr);
  ASSERT_NE(count, nullptr);
  init(TheKrvnHost());
  EXPECT_EQ(count(), 3);
  EXPECT_EQ(sink.line(platform::Panel::Message), "3 entities");
  dlclose(lib);
}

// A call through a pointer of another function type is undefined even where
// the ABI passes the same bits (a pointer for a reference, an integer for an
// enumeration), and clang's sanitizer stops at it: every typed name of the
// header is registered with exactly the type a plug-in calls it through.
TEST_F(ExportApiTest, EveryTypedNameIsRegisteredWithTheHeadersFunctionType) {
  void* lib = dlopen(KRVN_TEST_API_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto types = reinterpret_cast<const char* (*)()>(dlsym(lib, "TestApiPluginTypes"));
  ASSERT_NE(types, nullptr);
  std::istringstream lines(types());
  size_t typed = 0;
  std::vector<std::string> differing;
  for (std::string name, type; lines >> name >> type;) {
    ++typed;
    const ExportEntry* e = FindExport(name);
    ASSERT_NE(e, nullptr) << name;
    if (e->type != type) differing.push_back(name + ": header " + type + ", entry " + e->type);
  }
  dlclose(lib);
  EXPECT_GT(typed, 500u);
  std::string all;
  for (const std::string& d : differing) all += d + "\n";
  EXPECT_TRUE(differing.empty()) << differing.size() << " of " << typed << " differ:\n" << all;
}

TEST_F(ExportApiTest, EveryIndexedNameIsRegisteredButThePendingOnes) {
  const std::vector<std::string> index = ReadNames("export_index.txt");
  const std::vector<std::string> pendingList = ReadNames("export_pending.txt");
  ASSERT_EQ(index.size(), 687u);
  const std::set<std::string> indexed(index.begin(), index.end());
  const std::set<std::string> pending(pendingList.begin(), pendingList.end());
  for (const std::string& name : index) {
    if (pending.count(name)) continue;
    EXPECT_NE(FindExport(name), nullptr) << name << " is not registered";
  }
  // A name that lands leaves the pending list.
  for (const std::string& name : pending) {
    EXPECT_TRUE(indexed.count(name)) << name << " is not an exported name";
    EXPECT_EQ(FindExport(name), nullptr) << name << " is registered: take it off the pending list";
  }
  // Two names of one routine bind to one address.
  ASSERT_NE(FindExport("menuEdit3d"), nullptr);
  ASSERT_NE(FindExport("menuKorvane3"), nullptr);
  EXPECT_EQ(FindExport("menuEdit3d")->fn, FindExport("menuKorvane3")->fn);
  // Routines that are no exported names stay the program's own.
  for (const char* name : {"crc16str", "DimEntInit", "menuDoor", "menuSmartWindow", "menuWallCut"})
    EXPECT_EQ(FindExport(name), nullptr) << name;
}

TEST_F(ExportApiTest, OutputShortStringsKeepToTheCallersMaximum) {
  using Sub = void (*)(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t);
  using Cat = void (*)(uint8_t*, int32_t, const uint8_t*);
  using GetPath = void (*)(uint8_t*, int32_t, int32_t);
  const Short text("abcdefghijklmnop");
  uint8_t out[9];
  std::memset(out, 0xEE, sizeof out);
  Bind<Sub>("strsub")(text.b, 1, 16, out, 8);
  EXPECT_EQ(out[0], 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), 8), "abcdefgh");

  uint8_t path[9];
  std::memset(path, 0xEE, sizeof path);
  Bind<GetPath>("getpath")(path, 8, 0);
  EXPECT_LE(path[0], 8);

  // A negative maximum writes nothing; a null buffer is no fault.
  uint8_t untouched[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  Bind<Sub>("strsub")(text.b, 1, 3, untouched, -1);
  EXPECT_EQ(untouched[0], 0xEE);
  Bind<Sub>("strsub")(nullptr, 1, 3, nullptr, 8);

  Short s("abc");
  Bind<Cat>("strcat")(s.b, 5, Short("defgh").b);
  EXPECT_EQ(s.str(), "abcde");
}

TEST_F(ExportApiTest, StringEntriesCountPositionsAndBounds) {
  using Comp = bool (*)(const uint8_t*, const uint8_t*, int32_t);
  using Pos = int32_t (*)(const uint8_t*, const uint8_t*, int32_t);
  using Inc = bool (*)(uint8_t*, int32_t);
  using Del = void (*)(uint8_t*, int32_t, int32_t, int32_t);
  using Ins = void (*)(uint8_t*, int32_t, const uint8_t*, int32_t);
  auto strComp = Bind<Comp>("strComp");
  const struct {
    const char* a;
    const char* b;
    int32_t count;
    bool equal;
  } comps[] = {
      {"ABC", "ABD", 2, true},   {"ABC", "ABD", 3, false}, {"AB", "ABC", -1, false},
      {"ABC", "AXX", 0, true},   {"AB", "AB", -1, true},
      // Positions past a string's length differ, whatever the buffers hold.
      {"AB", "AB", 3, false},    {"AB", "AB", 100000, false},
  };
  for (const auto& c : comps)
    EXPECT_EQ(strComp(Short(c.a).b, Short(c.b).b, c.count), c.equal) << c.a << " " << c.b << " " << c.count;

  auto strpos = Bind<Pos>("strpos");
  EXPECT_EQ(strpos(Short("B").b, Short("ABAB").b, 3), 4);
  EXPECT_EQ(strpos(Short("B").b, Short("ABAB").b, 0), 2);
  EXPECT_EQ(strpos(Short("B").b, Short("ABAB").b, 9), 0);

  Short counter("X009");
  EXPECT_TRUE(Bind<Inc>("strinc")(counter.b, 255));
  EXPECT_EQ(counter.str(), "X010");

  Short s("abcdef");
  Bind<Del>("strDel")(s.b, 255, 5, 10);
  EXPECT_EQ(s.str(), "abcd");
  Bind<Ins>("strIns")(s.b, 5, Short("XY").b, 2);
  EXPECT_EQ(s.str(), "aXYbc");
}

TEST_F(ExportApiTest, ParsersAnswerTrueOnSuccessAndKeepTheValueOtherwise) {
  using IntParse = bool (*)(const uint8_t*, int32_t*);
  using RealParse = bool (*)(const uint8_t*, double*);
  int32_t n = 7;
  EXPECT_TRUE(Bind<IntParse>("cvstint")(Short("19").b, &n));
  EXPECT_EQ(n, 19);
  EXPECT_FALSE(Bind<IntParse>("cvstlnt")(Short("1x9").b, &n));
  EXPECT_EQ(n, 19);
  double r = 1.5;
  EXPECT_TRUE(Bind<RealParse>("cvstrll")(Short("2.25").b, &r));
  EXPECT_DOUBLE_EQ(r, 2.25);
  EXPECT_FALSE(Bind<RealParse>("cvstrll")(Short("abc").b, &r));
  EXPECT_DOUBLE_EQ(r, 2.25);
}

TEST_F(ExportApiTest, InvertAnswersTrueForASingularMatrix) {
  using Invert = bool (*)(const mat4*, mat4*, double*);
  auto invert = Bind<Invert>("invert");
  mat4 identity;
  setident(identity);
  mat4 inverse{};
  double det = -1;
  EXPECT_FALSE(invert(&identity, &inverse, &det));
  EXPECT_DOUBLE_EQ(det, 1.0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(inverse.m[i][j], i == j ? 1.0 : 0.0);

  mat4 zero{};
  mat4 kept;
  setident(kept);
  kept.m[3][0] = 5;
  EXPECT_TRUE(invert(&zero, &kept, &det));
  EXPECT_EQ(det, 0.0);
  EXPECT_EQ(kept.m[3][0], 5.0);  // left as it was
}

TEST_F(ExportApiTest, GeometryEntriesWorkInPlan) {
  using Dist = double (*)(point, point);
  using LinLin = bool (*)(point, point, point, point, point*, bool);
  EXPECT_DOUBLE_EQ(Bind<Dist>("distance")(point{0, 0, 0}, point{3, 4, 12}), 5.0);
  auto linlin = Bind<LinLin>("intr_linlin");
  point r{9, 9, 9};
  for (bool segments : {false, true})
    EXPECT_FALSE(linlin(point{0, 0, 0}, point{1, 0, 0}, point{0, 1, 0}, point{1, 1, 0}, &r, segments));
  ASSERT_TRUE(linlin(point{0, 0, 5}, point{2, 2, 5}, point{0, 2, 5}, point{2, 0, 5}, &r, true));
  EXPECT_DOUBLE_EQ(r.x, 1.0);
  EXPECT_DOUBLE_EQ(r.z, 0.0);
}

TEST_F(ExportApiTest, ColourNumbersOutOfRangeGiveTheEmptyResults) {
  using GetPen = void (*)(int32_t, int32_t*);
  using SetPen = void (*)(int32_t, int32_t);
  using GetName = void (*)(int32_t, uint8_t*);
  using Version = void (*)(uint8_t*);
  int32_t pen = 99;
  Bind<GetPen>("clrGetPen")(0, &pen);
  EXPECT_EQ(pen, -1);
  const ColorPenTableRecord before = ColorPens;
  Bind<SetPen>("clrSetPen")(256, 4);
  Bind<SetPen>("clrSetPen")(-3, 4);
  EXPECT_EQ(std::memcmp(&before, &ColorPens, sizeof before), 0);
  Bind<SetPen>("clrSetPen")(255, 4);
  Bind<GetPen>("clrGetPen")(255, &pen);
  EXPECT_EQ(pen, 4);

  Short name("junk");
  Bind<GetName>("ClrGetName")(256, name.b);
  EXPECT_EQ(name.str(), "");

  uint8_t version[14];
  Bind<Version>("getKVMLVersion")(version);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(version + 1), version[0]), "VERSION 4.0.6");
}

// Work that breaks a database invariant, and work that fails otherwise, as
// the forwarded routine of an entry.
bool RaisesDatabaseError(int32_t) { raise_dberr(kDbErrVoidRead); }
int32_t RaisesOtherError(double) { throw std::runtime_error("no such thing"); }
lgl_addr RaisesForAnAddress() { raise_dberr(kDbErrVoidRead); }

TEST_F(ExportApiTest, AFaultOfTheForwardedWorkStopsAtTheEntry) {
  KRVN_REGISTER_EXPORT("TestRaisesDatabaseError", &RaisesDatabaseError, "bool (int32_t)");
  KRVN_REGISTER_EXPORT("TestRaisesOtherError", &RaisesOtherError, "int32_t (double)");
  KRVN_REGISTER_EXPORT("TestRaisesForAnAddress", &RaisesForAnAddress, "lgl_addr ()");
  bool result = true;
  EXPECT_NO_THROW(result = Bind<bool (*)(int32_t)>("TestRaisesDatabaseError")(1));
  EXPECT_FALSE(result);
  EXPECT_EQ(sink.line(platform::Panel::Error), DbErrText(kDbErrVoidRead));

  int32_t n = 0;
  EXPECT_NO_THROW(n = Bind<int32_t (*)(double)>("TestRaisesOtherError")(1.0));
  EXPECT_EQ(n, -1);
  EXPECT_EQ(sink.line(platform::Panel::Error), "no such thing");

  lgl_addr a{3, 64};
  EXPECT_NO_THROW(a = Bind<lgl_addr (*)()>("TestRaisesForAnAddress")());
  EXPECT_TRUE(isnil(a));
  for (const char* name : {"TestRaisesDatabaseError", "TestRaisesOtherError", "TestRaisesForAnAddress"})
    UnregisterExport(name);
}

TEST_F(ExportApiTest, RecordFileStringsThroughTheEntries) {
  using Create = int32_t (*)(TFileCtlRec*, const uint8_t*, int32_t);
  using Open = int32_t (*)(TFileCtlRec*, const uint8_t*, int32_t, int32_t);
  using WrStr = int32_t (*)(TFileCtlRec*, const uint8_t*);
  using RdStr = int32_t (*)(TFileCtlRec*, uint8_t*, int32_t);
  using Plain = int32_t (*)(TFileCtlRec&);
  TFileCtlRec f;
  const Short name(path("out.txt"));
  ASSERT_EQ(Bind<Create>("f_create")(&f, name.b, 1), 0);
  EXPECT_EQ(Bind<WrStr>("f_wrstr")(&f, Short("hello world").b), 0);
  Bind<Plain>("f_wrln")(f);
  Bind<Plain>("f_close")(f);
  ASSERT_EQ(Bind<Open>("f_open")(&f, name.b, 1, 0), 0);
  uint8_t text[6] = {0};
  EXPECT_EQ(Bind<RdStr>("f_rdstr")(&f, text, 5), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "hello");
  Bind<Plain>("f_close")(f);
}

TEST_F(ExportApiTest, ArticleTextsComeBackWithinTheirFieldWidths) {
  UseDefaultProps();
  UseLayer();
  using SetAct = bool (*)(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int32_t, bool);
  using GetAct = bool (*)(const uint8_t*, uint8_t*, uint8_t*, uint8_t*, int32_t*, bool);
  ASSERT_TRUE(Bind<SetAct>("SetActArticle")(Short("K1").b, Short("12345678").b, Short("ab").b,
                                            Short(std::string(120, 'd')).b, 5, false));
  uint8_t name[9], ext[9], text[81];
  int32_t number = 0;
  ASSERT_TRUE(Bind<GetAct>("GetActArticle")(Short("K1").b, name, ext, text, &number, false));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "12345678");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ext + 1), ext[0]), "ab");
  EXPECT_LE(text[0], 80);
  EXPECT_EQ(number, 5);
}

TEST_F(ExportApiTest, NilAddressesHaveTwoForms) {
  using IsNil = bool (*)(lgl_addr);
  using SetNil = void (*)(lgl_addr*);
  auto isnil = Bind<IsNil>("isnil");
  EXPECT_TRUE(isnil(lgl_addr{-1, 5}));
  EXPECT_TRUE(isnil(lgl_addr{-1, 0}));
  EXPECT_TRUE(isnil(lgl_addr{0, 0}));
  EXPECT_FALSE(isnil(lgl_addr{0, 64}));
  EXPECT_FALSE(isnil(lgl_addr{3, 0}));
  lgl_addr a{4, 128};
  Bind<SetNil>("setnil")(&a);
  EXPECT_EQ(a.page, -1);
  EXPECT_EQ(a.offset, 0);
}

}  // namespace
}  // namespace krvn::test
