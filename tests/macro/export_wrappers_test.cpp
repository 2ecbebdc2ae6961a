// The wrappers of layers, entities, views, session values and the
// zero-terminated-string variants as a plug-in meets them: bound by name,
// called with the caller's buffers.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/cursor_snap.h"
#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/export_registry.h"
#include "database/layers.h"
#include "database/symbol_table.h"
#include "layers_symbols/layer_files.h"
#include "macro/api/api_exports.h"
#include "database/export_form.h"
#include "database/krvn_host.h"
#include "style_tables/fills/fill_attributes.h"
#include "support/drawing_test.h"

namespace krvn::test {
namespace {

class ExportWrappersTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    RegisterProgramExports();
    UseDefaultProps();
    layer = UseLayer();
  }
  template <typename F>
  F Bind(const char* name) {
    auto fn = reinterpret_cast<F>(TheKrvnHost()->lookup(name));
    EXPECT_NE(fn, nullptr) << name;
    return fn;
  }
  LyrRecord layer;
};

// A caller's 256-byte text buffer with a guard zone behind it.
struct GuardedBuffer {
  char b[320];
  GuardedBuffer() { std::memset(b, 0x5A, sizeof b); }
  bool GuardIntact() const {
    for (size_t i = 256; i < sizeof b; ++i)
      if (b[i] != 0x5A) return false;
    return true;
  }
};

TEST_F(ExportWrappersTest, LockTestAnswersWhetherTheLayerMayBeChanged) {
  auto lock = Bind<void (*)(lgl_addr, bool)>("lyr_lock");
  auto islocked = Bind<bool (*)(lgl_addr)>("lyr_islocked");
  EXPECT_TRUE(islocked(layer.addr));
  lock(layer.addr, true);
  EXPECT_FALSE(islocked(layer.addr));
  // Either program-wide switch makes every layer changeable.
  StateRec.lyrSkipLockTest = 1;
  EXPECT_TRUE(islocked(layer.addr));
  StateRec.lyrSkipLockTest = 0;
  lock(layer.addr, false);
  EXPECT_TRUE(islocked(layer.addr));
  EXPECT_FALSE(islocked(NilAddr()));
  EXPECT_FALSE(islocked(lgl_addr{9999, 64}));
}

TEST_F(ExportWrappersTest, LockedLayersRefuseAttributesButNotTheForcedWrite) {
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p2 = point{1, 2, 0};
  AddEntity(e, layer.addr);
  Bind<void (*)(lgl_addr, bool)>("lyr_lock")(layer.addr, true);

  AtrRecord a;
  atr_init(a, kAtrInteger);
  SetAtrName(a, "NOTE");
  auto add2ent = Bind<bool (*)(EntRecord&, AtrRecord)>("atr_add2ent");
  EXPECT_FALSE(add2ent(e, a));
  EXPECT_TRUE(isnil(ReadEntity(e.addr).atrfirst));

  // The forced write passes the lock and puts the switch back.
  e.line.p2 = point{7, 8, 0};
  EXPECT_TRUE(Bind<bool (*)(EntRecord&)>("ent_updates")(e));
  EXPECT_EQ(+ReadEntity(e.addr).line.p2.x, 7.0);
  EXPECT_EQ(StateRec.lyrSkipLockTest, 0);

  Bind<void (*)(lgl_addr, bool)>("lyr_lock")(layer.addr, false);
  EXPECT_TRUE(add2ent(e, a));
  AtrRecord found;
  EXPECT_TRUE(Bind<bool (*)(lgl_addr, const char*, AtrRecord&)>("atr_find_C")(ReadEntity(e.addr).atrfirst,
                                                                             "note", found));
  EXPECT_EQ(AtrName(found), "NOTE");
}

TEST_F(ExportWrappersTest, VariantsHandBackWhatTheirBasesDo) {
  const LyrRecord second = NewLayer();
  lgl_addr viaC{5, 5};
  Bind<void (*)(lgl_addr, lgl_addr*)>("lyr_next_C")(layer.addr, &viaC);
  EXPECT_TRUE(eq_lgl_addr(viaC, Bind<lgl_addr (*)(lgl_addr)>("lyr_next")(layer.addr)));
  EXPECT_TRUE(eq_lgl_addr(viaC, lgl_addr{second.addr}));

  lgl_addr first{5, 5};
  Bind<void (*)(lgl_addr, lgl_addr*)>("atr_lyrfirst_C")(NilAddr(), &first);
  EXPECT_TRUE(isnil(first));

  // One routine under two names; no zero-terminated twin of WinExecAndWait.
  ASSERT_NE(FindExport("redraw"), nullptr);
  ASSERT_NE(FindExport("redrawall"), nullptr);
  EXPECT_EQ(FindExport("redraw")->fn, FindExport("redrawall")->fn);
  EXPECT_EQ(TheKrvnHost()->lookup("WinExecAndWait_C"), nullptr);

  // The text of the base with its maximum at 255 and free decimals.
  GuardedBuffer text;
  Bind<void (*)(double, char*)>("tostr_C")(2.5, text.b);
  uint8_t base[256] = {};
  Bind<void (*)(double, uint8_t*, int32_t, bool)>("tostr")(2.5, base, 255, false);
  EXPECT_EQ(std::string(text.b), std::string(reinterpret_cast<char*>(base + 1), base[0]));
  EXPECT_TRUE(text.GuardIntact());
}

TEST_F(ExportWrappersTest, ScaleEntriesGivePaperFactorsAndLeaveOthersAlone) {
  scale_setentry(ScaleTable, 3, 0.5);
  SetScaleEntryName(ScaleTable, 3, "1:2");
  auto scaleGet = Bind<void (*)(int32_t, double&, uint8_t*, int32_t)>("scale_get");
  double factor = 0;
  uint8_t name[256] = {};
  scaleGet(3, factor, name, 255);
  EXPECT_DOUBLE_EQ(factor, 64.0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "1:2");
  for (int32_t n : {0, 19, -1}) {
    factor = 1.25;
    uint8_t kept[4] = {2, 'a', 'b', 0};
    scaleGet(n, factor, kept, 3);
    EXPECT_EQ(factor, 1.25) << n;
    EXPECT_EQ(kept[0], 2) << n;
  }
  char ctext[256] = "unchanged";
  factor = 1.25;
  Bind<void (*)(int32_t, double&, char*)>("scale_get_C")(19, factor, ctext);
  EXPECT_STREQ(ctext, "unchanged");
  EXPECT_EQ(factor, 1.25);
}

TEST_F(ExportWrappersTest, NewLayersTakeTheCurrentSettingsOnAndUnlocked) {
  LyrRecord cur = ReadLayer(layer.addr);
  cur.color = 5;
  cur.lock = 1;
  lyr_put(cur);
  lgl_addr made{};
  ASSERT_TRUE(Bind<bool (*)(const uint8_t*, lgl_addr&)>("lyr_create")(
      reinterpret_cast<const uint8_t*>("\x04" "COPY"), made));
  const LyrRecord r = ReadLayer(made);
  EXPECT_EQ(LyrFullName(r), "COPY");
  EXPECT_EQ(+r.color, 5);
  EXPECT_EQ(+r.lock, -1);
  EXPECT_NE(+r.on, 0);

  // The current layer is never turned off.
  Bind<void (*)(lgl_addr, bool, bool)>("lyr_seton")(layer.addr, false, true);
  EXPECT_NE(ReadLayer(layer.addr).on, 0);
  Bind<void (*)(lgl_addr, bool, bool)>("lyr_seton")(made, false, false);
  EXPECT_EQ(ReadLayer(made).on, 0);
}

TEST_F(ExportWrappersTest, LayerFilesRoundTripAsOneStampUpdate) {
  EntRecord e;
  ent_init(e, kEntLine);
  e.line.p2 = point{3, 1, 0};
  AddEntity(e, layer.addr);
  const size_t depth = TimeStampTracker().Depth();
  const std::string file = path("walls.lyr");
  EXPECT_EQ(Bind<int32_t (*)(lgl_addr, const char*)>("lyr_write_C")(layer.addr, file.c_str()), 0);
  EXPECT_EQ(TimeStampTracker().Depth(), depth);

  const LyrRecord target = NewLayer();
  // The writer gives the file the layer-file extension.
  const std::string written = LayerFileName(file);
  EXPECT_EQ(Bind<int32_t (*)(lgl_addr, const char*, bool, bool)>("lyr_read_C")(target.addr, written.c_str(), true,
                                                                               false),
            0);
  EXPECT_EQ(TimeStampTracker().Depth(), depth);
  const LyrRecord loaded = ReadLayer(target.addr);
  const lgl_addr first = loaded.entfirst;
  ASSERT_FALSE(isnil(first));
  const EntRecord copy = ReadEntity(first);
  EXPECT_EQ(copy.kind, kEntLine);
  EXPECT_EQ(+copy.line.p2.x, 3.0);
}

TEST_F(ExportWrappersTest, SelectionSetNamesAndTextBoxesKeepToTheirRanges) {
  Bind<void (*)(int32_t, const char*)>("ssSetName_C")(2, "ABCDEFGHIJ");
  GuardedBuffer name;
  Bind<void (*)(int32_t, char*)>("ssGetName_C")(2, name.b);
  EXPECT_STREQ(name.b, "ABCDEFGH");
  Bind<void (*)(int32_t, char*)>("ssGetName_C")(9, name.b);
  EXPECT_STREQ(name.b, "");

  EntRecord line;
  ent_init(line, kEntLine);
  point p[4] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
  Bind<void (*)(EntRecord, point&, point&, point&, point&)>("txtbox")(line, p[0], p[1], p[2], p[3]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i].x, i + 1.0);
}

TEST_F(ExportWrappersTest, SessionEntriesHandOutTheLiveValues) {
  uint8_t* box = Bind<uint8_t* (*)()>("GetSetRubbx")();
  uint8_t* line = Bind<uint8_t* (*)()>("GetSetRubln")();
  ASSERT_NE(box, nullptr);
  *box = 1;
  *line = 0;
  EXPECT_EQ(Cursor().rubber_box, 1);
  EXPECT_EQ(Cursor().rubber_line, 0);
  EXPECT_EQ(Bind<StateRecord* (*)()>("CurrentState")(), CurrentState());
  Bind<void (*)(int32_t)>("setlinecolor")(7);
  EXPECT_EQ(Bind<int32_t (*)()>("getlinecolor")(), 7);
}

TEST_F(ExportWrappersTest, AddressesThatHoldNoLayerGiveTheEmptyResults) {
  for (const lgl_addr bad : {NilAddr(), lgl_addr{9999, 64}}) {
    GuardedBuffer name;
    Bind<void (*)(lgl_addr, char*)>("getlyrname_C")(bad, name.b);
    EXPECT_STREQ(name.b, "");
    point lo{1, 2, 3}, hi{4, 5, 6};
    Bind<void (*)(lgl_addr, point&, point&)>("lyr_extents")(bad, lo, hi);
    EXPECT_EQ(lo.x, 1.0);
    EXPECT_EQ(hi.z, 6.0);
    AtrRecord a;
    EXPECT_FALSE(Bind<bool (*)(lgl_addr, const char*, AtrRecord&)>("atr_lyrfind_C")(bad, "X", a));
    SymRec sym;
    EXPECT_FALSE(Bind<bool (*)(SymRec&, lgl_addr, const char*, AtrRecord&)>("sym_get_atr_C")(sym, bad, "X", a));
    EXPECT_FALSE(Bind<bool (*)(lgl_addr)>("lyr_ison")(bad));
    lgl_addr next{5, 5};
    Bind<void (*)(lgl_addr, lgl_addr*)>("lyr_next_C")(bad, &next);
    EXPECT_TRUE(isnil(next));
  }
  // A name of 300 characters is searched as its first 255.
  lgl_addr found{5, 5};
  EXPECT_FALSE(Bind<bool (*)(const char*, lgl_addr&)>("lyr_find_C")(std::string(300, 'Q').c_str(), found));
  EXPECT_TRUE(isnil(found));
}

TEST_F(ExportWrappersTest, FunctionKeyCodes) {
  auto isFn = Bind<bool (*)(int32_t)>("isFnKey");
  auto conv = Bind<int32_t (*)(int32_t)>("FnKeyConv");
  for (int32_t code : {314, 325, 339, 350}) EXPECT_FALSE(isFn(code)) << code;
  EXPECT_EQ(conv(315), 1);
  EXPECT_EQ(conv(349), 20);
  EXPECT_EQ(conv(325), -1);
}

TEST_F(ExportWrappersTest, IniVariantsReadEmptyValuesAsTheirDefault) {
  Write_Ini_String("Macro", "Empty", "");
  Bind<void (*)(const char*, const char*, const char*)>("Write_Ini_String_C")("Macro", "Name", "kept");
  GuardedBuffer out;
  auto readC = Bind<void (*)(const char*, const char*, const char*, char*)>("Read_Ini_String_C");
  readC("Macro", "Empty", "fallback", out.b);
  EXPECT_STREQ(out.b, "fallback");
  EXPECT_EQ(Read_Ini_String("Macro", "Empty"), "");
  readC("Macro", "Name", "fallback", out.b);
  EXPECT_STREQ(out.b, "kept");
  // A default of 300 characters comes back as its first 255.
  const std::string longDefault(300, 'd');
  readC("Macro", "Missing", longDefault.c_str(), out.b);
  EXPECT_EQ(std::string(out.b), std::string(255, 'd'));
  EXPECT_TRUE(out.GuardIntact());

  Bind<void (*)(const char*, const char*, bool)>("Write_Ini_Bool_C")("Macro", "On", true);
  EXPECT_TRUE(Bind<bool (*)(const char*, const char*, bool)>("Read_Ini_Bool_C")("Macro", "On", false));
  Bind<void (*)(const char*, const char*, int32_t)>("Write_Ini_Integer_C")("Macro", "N", 42);
  EXPECT_EQ(Bind<int32_t (*)(const char*, const char*, int32_t)>("Read_Ini_Integer_C")("Macro", "N", 0), 42);
  Bind<void (*)(const char*, const char*, double)>("Write_Ini_aFloat_C")("Macro", "R", 2.5);
  EXPECT_DOUBLE_EQ(Bind<double (*)(const char*, const char*, double)>("Read_Ini_aFloat_C")("Macro", "R", 0), 2.5);
}

TEST_F(ExportWrappersTest, EnvironmentValueOfAMissingKeyIsEmpty) {
  GuardedBuffer out;
  Bind<void (*)(const char*, char*)>("envget_C")("NoSuchKey", out.b);
  EXPECT_STREQ(out.b, "");
  EXPECT_TRUE(out.GuardIntact());
}

TEST_F(ExportWrappersTest, ColourNameVariantTakesAZeroTerminatedText) {
  Bind<void (*)(int32_t, const char*)>("ClrSetName_C")(5, "Sky blue");
  char out[256];
  Bind<void (*)(int32_t, char*)>("ClrGetName_C")(5, out);
  EXPECT_STREQ(out, "Sky blue");
}

// The picture insertion of the sun-shading plug-in hands a block of the
// fill settings' bytes, at any address, and gets the image fill back.
TEST_F(ExportWrappersTest, BitmapFillVariantBuildsTheImageAttributeFromABlock) {
  auto init = Bind<void (*)(const uint8_t*, AtrRecord&)>("InitBitmapAttribute_C");
  uint8_t block[1 + sizeof(FillSettings)] = {};
  uint8_t* at = block + 1;  // not aligned for the record's fields
  const int32_t minusOne = -1, imageFill = 0x10000;
  std::memcpy(at, &minusOne, 4);
  std::memcpy(at + 4, &minusOne, 4);
  std::memcpy(at + 8, &imageFill, 4);  // pattern style 0, an image fill
  const std::string name = "C:\\Pictures\\view.png";
  for (const uint8_t keepAspect : {1, 0}) {
    at[13] = keepAspect;
    at[14] = static_cast<uint8_t>(name.size());
    std::memcpy(at + 15, name.data(), name.size());
    AtrRecord rec{};
    init(at, rec);
    EXPECT_EQ(rec.atrtype, kAtrLongString);
    EXPECT_EQ(AtrName(rec), keepAspect ? "KV_IMG_1" : "KV_IMG_2");
    EXPECT_EQ(AtrString(rec), name);
  }
  // No block: the caller's record stays as it was.
  AtrRecord kept{};
  SetAtrName(kept, "KEEP");
  init(nullptr, kept);
  EXPECT_EQ(AtrName(kept), "KEEP");
}

// A drawing folder longer than a caller's 256-byte buffer.
void LongDrawingFolder(uint8_t* out) { api::ShortOut255(out, std::string(400, 'f')); }

TEST_F(ExportWrappersTest, DrawingNameAndFolderKeepToTheCallersBuffer) {
  RegisterExportForm("dwgpath", reinterpret_cast<ExportFn>(&LongDrawingFolder), "void dwgpath(uint8_t* out)");
  RegisterExportForm("dwgname", reinterpret_cast<ExportFn>(&LongDrawingFolder), "void dwgname(uint8_t* out)");
  for (const char* name : {"dwgpath_C", "dwgname_C"}) {
    GuardedBuffer out;
    Bind<void (*)(char*)>(name)(out.b);
    EXPECT_EQ(std::strlen(out.b), 255u) << name;
    EXPECT_TRUE(out.GuardIntact()) << name;
  }
  RegisterViewSessionExports();
}

TEST_F(ExportWrappersTest, APluginMakesALayerAndDrawsALineOnIt) {
  void* lib = dlopen(KRVN_TEST_API_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto init = reinterpret_cast<KrvnInitDMXFn>(dlsym(lib, "InitDMX"));
  auto makeLayer = reinterpret_cast<int32_t (*)(const char*)>(dlsym(lib, "TestApiPluginLayerLine"));
  ASSERT_NE(init, nullptr);
  ASSERT_NE(makeLayer, nullptr);
  init(TheKrvnHost());
  EXPECT_EQ(makeLayer("PLUGIN WALLS"), 0);
  dlclose(lib);

  lgl_addr made;
  ASSERT_TRUE(lyr_find("PLUGIN WALLS", made));
  const LyrRecord r = ReadLayer(made);
  EXPECT_EQ(LyrFullName(r), "PLUGIN WALLS");
  EXPECT_EQ(+r.lock, -1);
  EXPECT_NE(+r.on, 0);
  int lines = 0;
  for (const EntRecord& e : StoredEntities()) {
    if (e.kind != kEntLine) continue;
    ++lines;
    const lgl_addr on = e.layer;
    EXPECT_TRUE(eq_lgl_addr(on, made));
    const point p2 = e.line.p2;
    EXPECT_EQ(p2.x, 4.0);
  }
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace krvn::test
