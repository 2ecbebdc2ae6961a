// The view built-ins and view files as a compiled macro meets them: views
// written to and read from "dlf" files through the macro's own file
// records, the batch-plot mark, and folders of view files purged.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "core/text_files.h"
#include "database/views.h"
#include "display/text_cells.h"
#include "layers_symbols/layer_sets.h"
#include "macro/builtins/macro_builtins.h"
#include "macro/builtins/view_files.h"
#include "macro/machine/host_bridge.h"
#include "macro/machine/legacy_records.h"
#include "macro/macro_drawing_test.h"
#include "../display/display_fixture.h"
#include "macro/machine/run_macro_command.h"
#include "support/real_window.h"

#include <QtWidgets/QWidget>

namespace krvn::test {
namespace {

constexpr int32_t kName = 0x800;
constexpr int32_t kOut = 0xA00;
constexpr int32_t kFile = 0x1000;
constexpr int32_t kView = 0x2000;
constexpr int32_t kView2 = 0x2400;

enum ViewOp : int { kFCreate = 151, kFClose = 152, kFOpen = 150, kViewGetMarked = 236, kFlread = 238,
                    kFlwrite = 239, kPurgeFolder = 242 };

class MacroViewBuiltinsTest : public MacroDrawingTest {
 protected:
  void SetUp() override {
    MacroDrawingTest::SetUp();
    RegisterMacroBuiltins();
    SheetViewCount = 0;
  }
  void TearDown() override {
    EvmCloseMacroFiles();
    MacroDrawingTest::TearDown();
  }
  template <typename T>
  static T Value(int32_t address) {
    T v{};
    std::memcpy(&v, EvmRegs.evm_memory + address, sizeof v);
    return v;
  }
  static void PutView(MacroAssembler& a, int32_t address, const ViewRecord& v) {
    uint8_t legacy[kLegacyViewSize];
    LegacyViewWrite(v, legacy);
    a.DataAt(address, legacy, sizeof legacy);
  }
  static ViewRecord ViewAt(int32_t address) {
    ViewRecord v;
    view_init(v);
    LegacyViewRead(EvmRegs.evm_memory + address, v);
    return v;
  }
  void Create(MacroAssembler& a, const std::string& name, bool text) {
    a.StrAt(kName, path(name)).PushA(kFile).PushStr(kName).PushB(text ? 1 : 0).Op(kFCreate).AdjSp(-2);
  }
  void Open(MacroAssembler& a, const std::string& name) {
    a.StrAt(kName, path(name)).PushA(kFile).PushStr(kName).PushB(0).PushI(0).Op(kFOpen).AdjSp(-2);
  }
  static void Close(MacroAssembler& a) { a.PushA(kFile).Op(kFClose).AdjSp(-2); }
  // A view whose every stored field differs from the defaults.
  static ViewRecord Distinct() {
    ViewRecord v;
    view_init(v);
    SetViewName(v, "ABCDEFGHIJ");
    v.mode = 2;
    uint8_t bytes[sizeof(ViewRecord)];
    std::memcpy(bytes, &v, sizeof bytes);
    double d = 1.25;
    for (size_t at : {offsetof(ViewRecord, viewMat), offsetof(ViewRecord, clipMat), offsetof(ViewRecord, curMat),
                      offsetof(ViewRecord, invMat)}) {
      for (int i = 0; i < 16; ++i, d += 1.0) std::memcpy(bytes + at + 8 * i, &d, 8);
    }
    for (size_t at : {offsetof(ViewRecord, clipMin), offsetof(ViewRecord, clipMax), offsetof(ViewRecord, eyePnt),
                      offsetof(ViewRecord, targetPnt)}) {
      for (int i = 0; i < 3; ++i, d += 1.0) std::memcpy(bytes + at + 8 * i, &d, 8);
    }
    for (size_t at : {offsetof(ViewRecord, winX), offsetof(ViewRecord, winY), offsetof(ViewRecord, scaleFactor),
                      offsetof(ViewRecord, persValue)}) {
      std::memcpy(bytes + at, &d, 8);
      d += 1.0;
    }
    std::memcpy(&v, bytes, sizeof v);
    v.reserved1 = 1;
    v.clipOn = 1;
    v.scaleIndex = 9;
    v.keepFlag = 1;
    v.isSheet = 1;
    v.sheetFlag = 5;
    return v;
  }
};

TEST_F(MacroViewBuiltinsTest, AViewFileHoldsSixHundredSixtyEightBytesPerView) {
  ViewRecord v;
  view_init(v);
  SetViewName(v, "ABC");
  v.mode = 1;
  v.sheetFlag = 4;
  mat4 m;
  setident(m);
  m.m[0][1] = 2.0;
  v.viewMat = m;
  MacroAssembler a;
  PutView(a, kView, v);
  Create(a, "one.dlf", false);
  a.PushA(kView).PushA(kFile).Op(kFlwrite);
  Close(a);
  a.Op("op_halt");
  Run(a);
  ASSERT_EQ(ErrorLine(), "");
  const std::string bytes = readFile("one.dlf");
  ASSERT_EQ(bytes.size(), 668u);
  EXPECT_EQ(bytes.substr(0, 9), std::string("\x08" "ABC\0\0\0\0\0", 9));
  int32_t mode = 0, batch = 0;
  double a01 = 0;
  std::memcpy(&mode, bytes.data() + 9, 4);
  std::memcpy(&a01, bytes.data() + 13 + 8, 8);
  std::memcpy(&batch, bytes.data() + 664, 4);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(a01, 2.0);
  EXPECT_EQ(batch, 4);
}

TEST_F(MacroViewBuiltinsTest, AViewReadBackRestoresEveryFieldOfTheFile) {
  const ViewRecord v = Distinct();
  TFileCtlRec f{};
  ASSERT_EQ(f_create(f, path("all.dlf"), 0), 0);
  view_flwrite(v, f);
  EXPECT_EQ(f.status, 0);
  f_close(f);
  ASSERT_EQ(f_open(f, path("all.dlf"), 0, 0), 0);
  ViewRecord back;
  view_flread(back, f);
  EXPECT_EQ(f.status, 0);
  f_close(f);
  EXPECT_EQ(ViewName(back), std::string("ABCDEFGH"));
  // Every stored field, byte for byte.
  uint8_t x[sizeof(ViewRecord)], y[sizeof(ViewRecord)];
  std::memcpy(x, &v, sizeof x);
  std::memcpy(y, &back, sizeof y);
  struct Field { const char* what; size_t at; size_t size; };
  const Field fields[] = {
      {"mode", offsetof(ViewRecord, mode), 4},         {"A", offsetof(ViewRecord, viewMat), 128},
      {"B", offsetof(ViewRecord, clipMat), 128},       {"C", offsetof(ViewRecord, curMat), 128},
      {"D", offsetof(ViewRecord, invMat), 128},        {"E", offsetof(ViewRecord, reserved1), 2},
      {"P Q", offsetof(ViewRecord, clipMin), 48},      {"X Y F index", offsetof(ViewRecord, winX), 28},
      {"eye centre cone", offsetof(ViewRecord, eyePnt), 56}, {"G", offsetof(ViewRecord, keepFlag), 1},
      {"mark batch", offsetof(ViewRecord, isSheet), 2},
  };
  for (const Field& field : fields)
    EXPECT_EQ(std::memcmp(x + field.at, y + field.at, field.size), 0) << field.what;
  // The mark says batch plotting made it.
  EXPECT_EQ(SheetViewCount, 1);
}

TEST_F(MacroViewBuiltinsTest, TextFilesAndFilesCutShortKeepTheirFirstError) {
  // A text-mode record is refused: nothing written, the variable unchanged.
  {
    ViewRecord v;
    view_init(v);
    SetViewName(v, "KEEP");
    MacroAssembler a;
    PutView(a, kView, v);
    PutView(a, kView2, v);
    Create(a, "text.dlf", true);
    a.PushA(kView).PushA(kFile).Op(kFlwrite);
    a.PushA(kFile).Op(163).StAbs(1, kOut);  // f_err
    a.PushA(kView2).PushA(kFile).Op(kFlread);
    a.LdAbs(2, kFile + 2).StAbs(2, kOut + 2);
    Close(a);
    a.Op("op_halt");
    Run(a);
    EXPECT_EQ(ErrorLine(), "");
    EXPECT_EQ(Value<uint8_t>(kOut), 1);
    EXPECT_EQ(Value<int16_t>(kOut + 2), -1);
    EXPECT_EQ(readFile("text.dlf"), "");
    EXPECT_EQ(ViewName(ViewAt(kView2)), "KEEP");
    evm_close();
  }
  // A file cut inside matrix A: the name and mode are read, the rest keeps
  // its defaults, and the error stays in the record.
  {
    ViewRecord v = Distinct();
    TFileCtlRec f{};
    ASSERT_EQ(f_create(f, path("cut.dlf"), 0), 0);
    view_flwrite(v, f);
    f_close(f);
    std::string bytes = readFile("cut.dlf");
    writeFile("cut.dlf", bytes.substr(0, 50));
    ASSERT_EQ(f_open(f, path("cut.dlf"), 0, 0), 0);
    ViewRecord back;
    view_flread(back, f);
    EXPECT_NE(f.status, 0);
    int32_t more = 0;
    EXPECT_NE(f_rdint(f, more), 0);
    f_close(f);
    ViewRecord defaults;
    view_init(defaults);
    EXPECT_EQ(ViewName(back), "ABCDEFGH");
    EXPECT_EQ(+back.mode, 2);
    EXPECT_EQ(+back.scaleIndex, +defaults.scaleIndex);
    EXPECT_EQ(+back.sheetFlag, +defaults.sheetFlag);
  }
}

TEST_F(MacroViewBuiltinsTest, BatchPlotViewsAnswerOnlyTheMarkedGet) {
  ViewRecord v = Distinct();
  v.isSheet = 1;
  ASSERT_TRUE(view_add(v));
  MacroAssembler a;
  a.PushA(kView).PushL(EvmPackAddr(v.addr)).Builtin(1, 127).StAbs(1, kOut);
  a.PushA(kView2).PushL(EvmPackAddr(v.addr)).Op(kViewGetMarked).StAbs(1, kOut + 1);
  // modes outside their ranges change nothing
  a.PushI(5).Builtin(1, 135);
  a.PushI(4).PushB(0).Builtin(1, 211);
  a.Builtin(1, 152).StAbs(2, kOut + 2);
  a.Op("op_halt");
  const int32_t modeBefore = view_currmode();
  Run(a);
  EXPECT_EQ(ErrorLine(), "");
  EXPECT_EQ(Value<uint8_t>(kOut), 0);
  EXPECT_EQ(Value<uint8_t>(kOut + 1), 1);
  EXPECT_EQ(Value<int16_t>(kOut + 2), modeBefore);
  EXPECT_EQ(ViewName(ViewAt(kView)).substr(0, 8), "ABCDEFGH");  // read all the same
}

TEST_F(MacroViewBuiltinsTest, PurgingAFolderDeletesItsViewFilesThenTheFolder) {
  struct Case { const char* what; bool other; bool folderStays; };
  const Case cases[] = {{"view files only", false, false}, {"another file too", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directories(nativePath("views"));
    writeFile("views/a.dlf", "x");
    writeFile("views/B.DLF", "y");
    if (c.other) writeFile("views/keep.txt", "z");
    MacroAssembler a;
    a.StrAt(kName, path("views")).PushStr(kName).Op(kPurgeFolder).Op("op_halt");
    Run(a);
    EXPECT_EQ(ErrorLine(), "");
    EXPECT_FALSE(std::filesystem::exists(nativePath("views/a.dlf")));
    EXPECT_FALSE(std::filesystem::exists(nativePath("views/B.DLF")));
    EXPECT_EQ(std::filesystem::exists(nativePath("views")), c.folderStays);
    evm_close();
    std::filesystem::remove_all(nativePath("views"));
  }
}

// The macro's array holds 36 points; the export's 256.
TEST_F(MacroViewBuiltinsTest, DrawlinesDrawsNothingBeyondTheMacrosArray) {
  struct Case {
    const char* what;
    int16_t start, end;
    bool closed;
    bool drawn;
  };
  const Case cases[] = {
      {"an open run", 1, 3, false, true},
      {"an end past the 36 points", 1, 37, false, false},
      {"the last of the 36", 35, 36, false, true},
      {"start 0", 0, 3, false, false},
      {"one point, open", 2, 2, false, false},
      {"one point, closed", 2, 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto surface = ActivePixelSurface();
    MacroAssembler a;
    const float pts[][2] = {{10, 10}, {50, 10}, {50, 50}};
    for (int i = 0; i < 3; ++i) a.RealAt(kView + 12 * i, pts[i][0]).RealAt(kView + 12 * i + 4, pts[i][1]);
    a.RealAt(kView + 12 * 34, 60).RealAt(kView + 12 * 34 + 4, 20).RealAt(kView + 12 * 35, 90).RealAt(kView + 12 * 35 + 4, 20);
    a.PushI(c.start).PushI(c.end).PushB(c.closed ? 1 : 0).PushA(kView).PushI(1).PushI(1).Builtin(1, 190);
    a.Op("op_halt");
    Run(a);
    EXPECT_EQ(ErrorLine(), "");
    int inked = 0;
    for (const QImage* img : {&surface->WindowImage(), &surface->BackBuffer()})
      for (int y = 0; y < img->height(); ++y)
        for (int x = 0; x < img->width(); ++x) inked += platform::DevicePixel(*img, x, y) != kWhite ? 1 : 0;
    EXPECT_EQ(inked > 0, c.drawn) << inked;
    evm_close();
    SetActiveSurface(nullptr);
  }
}

// ---- in the real window ----

using MacroScreenGuiTest = RealWindowTest;

TEST_F(MacroScreenGuiTest, AMacroDrawsASquareThenDragsABoxUntilTheClick) {
  ASSERT_NE(newDrawing("Plan.kvd"), nullptr);
  gridSnapOff();
  settle();
  const int w = canvas()->width(), h = canvas()->height();
  const QPoint corners[] = {{w * 3 / 10, h * 7 / 10}, {w * 5 / 10, h * 7 / 10}, {w * 5 / 10, h * 4 / 10},
                            {w * 3 / 10, h * 4 / 10}};
  constexpr int32_t kText = 0x800, kPts = 0x1000, kPick = 0x1400, kKey = 0x1410;
  // Shift+F9 runs the chosen macro: its drawing, then a point asked for.
  const auto run = [&](const std::string& name, const std::function<void(MacroAssembler&)>& body) {
    MacroAssembler a;
    for (int i = 0; i < 4; ++i) {
      const point p = drawingAt(corners[i]);
      a.RealAt(kPts + 12 * i, static_cast<float>(p.x)).RealAt(kPts + 12 * i + 4, static_cast<float>(p.y));
    }
    body(a);
    a.PushA(kPick).PushA(kKey).Op(96);
    a.Op("op_halt");
    const std::string file = drawingFile(name);
    a.Write(file);
    answerFileDialog(file);
    key(Qt::Key_F9, Qt::ShiftModifier);
    settle();
  };

  // One macro draws the square and the button, then drags the square as a
  // box from its first corner until the click.
  run("square.kmc", [&](MacroAssembler& a) {
    // drawlines(1, 4, closed, the square, colour 1, style 1)
    a.PushI(1).PushI(4).PushB(1).PushA(kPts).PushI(1).PushI(1).Builtin(1, 190);
    // txtbutton("GO", 10, 2, colour 1, 0, not plain)
    a.StrAt(kText, "GO").PushStr(kText).PushI(10).PushI(2).PushI(1).PushI(0).PushB(0).Builtin(1, 80);
    a.PushA(kPts).PushA(kPts).PushA(kPts + 24).PushI(1).Builtin(1, 165);
  });
  ASSERT_TRUE(MacroActive());
  EXPECT_TRUE(EvmRegs.evm_tempdrawn);
  // The button: a box of the pen colour, 83 by 14 pixels, at its cell.
  int32_t bx = 0, by = 0;
  textcell_origin(10, 2, bx, by);
  const auto buttonInk = [&](const QImage& shown) {
    const QRgb background = shown.pixel(2, shown.height() - 3);
    int ink = 0;
    for (int y = by; y < by + 14; ++y)
      for (int x = bx; x < bx + 83; ++x) ink += shown.valid(x, y) && shown.pixel(x, y) != background ? 1 : 0;
    return ink;
  };
  const auto squareAndButtonShown = [&](const QImage& shown) {
    for (int i = 0; i < 4; ++i) EXPECT_GT(inkAlong(shown, corners[i], corners[(i + 1) % 4]), 0.8) << i;
    EXPECT_GT(buttonInk(shown), 83 * 14 / 2);
  };
  squareAndButtonShown(screen());

  const QPoint at(w * 6 / 10, h * 8 / 10);
  const QPoint shift = at - corners[0];
  for (const QPoint& to : {at - QPoint(w / 20, 0), at}) {
    moveTo(to);
    settle();
  }
  QImage shown = screen();
  squareAndButtonShown(shown);
  EXPECT_GT(inkAlong(shown, corners[0] + shift, corners[1] + shift), 0.8);
  // The box follows: nothing is left where it was one move before.
  EXPECT_LT(inkAlong(shown, corners[1] + shift - QPoint(w / 20, 0), corners[2] + shift - QPoint(w / 20, 0)), 0.2);
  click(at);
  settle();
  shown = screen();
  EXPECT_LT(inkAlong(shown, corners[0] + shift, corners[1] + shift), 0.2);
  EXPECT_FALSE(MacroActive());
}

}  // namespace
}  // namespace krvn::test
