#include "commands/dialog_commands_more.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "commands/dialog_commands.h"
#include "styles/fill_commands/fill_menus_image.h"
#include "commands/input_delivery.h"
#include "commands/input_field.h"
#include "core/dimension_settings.h"
#include "core/drawing_state.h"
#include "core/preferences.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_filter.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/symbol_table.h"
#include "support/command_driver.h"
#include "text/paragraph/para_text.h"

namespace krvn::test {
namespace {

class MoreDialogCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    root = Menu();
    rootDepth = Depth();
  }
  static void TypeValue(const std::string& text) {
    TheInputField().SetText(text);
    input_field_keypress(kKeyEnter);
  }
  bool AtRoot() const { return Menu() == root && Depth() == rootDepth; }
  bool ErrorSince(size_t from, int number) const {
    for (size_t i = from; i < sink.writes.size(); ++i)
      if (sink.writes[i].panel == platform::Panel::Error && sink.writes[i].number == number) return true;
    return false;
  }
  // An entity, with knock-out margins (x, y) when asked.
  lgl_addr TextWithMargins(bool margins, point enl = point{}) {
    EntRecord e;
    EntInitDefault(e, kEntLine, 0);
    e.line.p2 = point{10.0, 0.0, 0.0};
    EXPECT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
    if (margins) {
      AtrRecord a;
      atr_init(a, kAtrPoint);
      SetAtrName(a, "KnockOut_ENL");
      a.value.pntVal = enl;
      lgl_addr first = e.atrfirst, last = e.atrlast;
      EXPECT_TRUE(atr_linkto(a, ActiveAddrSpace(), first, last));
      e.atrfirst = first;
      e.atrlast = last;
      ent_update(e);
    }
    return e.addr;
  }
  point Margins(lgl_addr addr) {
    const EntRecord e = ReadEntity(addr);
    AtrRecord a;
    EXPECT_TRUE(atr_find(e.atrfirst, "KnockOut_ENL", a));
    return a.value.pntVal;
  }
  static std::vector<EntRecord> PlainTexts() {
    std::vector<EntRecord> out;
    for (const EntRecord& e : Stored())
      if (e.kind == kEntPlainText) out.push_back(e);
    return out;
  }

  int32_t root = 0;
  int32_t rootDepth = 0;
};

TEST_F(MoreDialogCommandTest, DrawingMarginsTakeAValueAwayFromZeroAndRefuseTheRest) {
  struct Case {
    int32_t command;
    size_t offset;
  };
  const Case cases[] = {{3006, 1957}, {3007, 1965}, {3008, 1973}, {3009, 1981}};
  for (const Case& c : cases) {
    Savevar.Set<double>(c.offset, 0.5);
    menu_cmd_run(c.command);
    TypeValue("1.25");
    EXPECT_EQ(Savevar.Get<double>(c.offset), 1.25) << c.command;
    EXPECT_TRUE(AtRoot()) << c.command;

    const size_t from = sink.writes.size();
    menu_cmd_run(c.command);
    TypeValue("0");
    EXPECT_EQ(Savevar.Get<double>(c.offset), 1.25) << c.command;
    EXPECT_TRUE(ErrorSince(from, kMsgMarginZero)) << c.command;
  }
}

// The stamp submenu's command hands the picked plot stamp to the text
// import as its source of kind 3, under its own caption, and comes back.
TEST_F(MoreDialogCommandTest, TheStampCommandEntersTheTextImportWithTheStampSource) {
  std::vector<std::array<int32_t, 3>> asked;  // kind, caption, name length
  Script(599, 0, [&asked](uint8_t action, void*, void* args) {
    if (action == kActionEnter && args) {
      const auto* b = static_cast<const uint8_t*>(args);
      int32_t caption = 0;
      std::memcpy(&caption, b + 8, sizeof caption);
      asked.push_back({b[0], caption, b[12]});
    }
    return kResultDone;
  });
  menu_cmd_run(144);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (std::array<int32_t, 3>{3, 1103, 0}));
  EXPECT_TRUE(AtRoot());
}

TEST_F(MoreDialogCommandTest, AMarginThatIsNotANumberIsRefused) {
  // A macro's value request may hand back anything: an infinite or
  // undefined value would leave the knock-out without a size.
  for (const double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    Script(7, 8, [bad](uint8_t action, void*, void* args) {
      if (action == kActionEnter && args) {
        RealRequest q;
        std::memcpy(&q, args, sizeof q);
        std::memcpy(q.result, &bad, sizeof bad);
      }
      return kResultDone;
    });
    Savevar.Set<double>(1957, 2.0);
    const size_t from = sink.writes.size();
    menu_cmd_run(3006);
    EXPECT_EQ(Savevar.Get<double>(1957), 2.0);
    EXPECT_TRUE(ErrorSince(from, kMsgMarginZero));
    EXPECT_TRUE(AtRoot());

    const lgl_addr text = TextWithMargins(true, point{1.5, 2.5, 0});
    menu_cmd_run_addr(3011, text);
    EXPECT_EQ(Margins(text).y, 2.5);
  }
}

TEST_F(MoreDialogCommandTest, AnEntitysMarginsAreOfferedAndStoredOnlyWhereItHasThem) {
  const lgl_addr bare = TextWithMargins(false);
  const double before = Savevar.Get<double>(1957);
  menu_cmd_run_addr(3010, bare);
  EXPECT_EQ(std::stod(TheInputField().Text()), 1.0) << "the margin offered";
  TypeValue("3");
  AtrRecord a;
  EXPECT_FALSE(atr_find(ReadEntity(bare).atrfirst, "KnockOut_ENL", a));
  EXPECT_EQ(Savevar.Get<double>(1957), before);
  EXPECT_TRUE(AtRoot());

  const lgl_addr text = TextWithMargins(true, point{1.5, 2.5, 0});
  menu_cmd_run_addr(3011, text);
  TypeValue("4");
  EXPECT_EQ(Margins(text).x, 1.5);
  EXPECT_EQ(Margins(text).y, 4.0);
  menu_cmd_run_addr(3012, text);
  TypeValue("0");
  EXPECT_EQ(Margins(text).x, 1.5);

  // An address that does not hold an entity ends the command silently.
  const size_t from = sink.writes.size();
  menu_cmd_run_addr(3013, lgl_addr{9999, 0});
  EXPECT_TRUE(AtRoot());
  EXPECT_FALSE(ErrorSince(from, kMsgMarginZero));
}

TEST_F(MoreDialogCommandTest, PlainTextFromAFileIsPlacedByAClickAndOneUndoTakesItAway) {
  writeFile("notes.txt", "first line\r\n\r\nsecond\n");
  writeFile("empty.txt", "");
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  ASSERT_NE(buf, nullptr);
  UndoSetStopPoint(buf);

  menu_cmd_run_text_pt(5012, path("empty.txt"), point{10, 20, 0});
  ASSERT_EQ(PlainTexts().size(), 1u);
  Pick(200, 20);
  EXPECT_TRUE(AtRoot());
  std::vector<EntRecord> made = PlainTexts();
  ASSERT_EQ(made.size(), 1u);
  EntRecord e = made[0];
  ASSERT_TRUE(ent_get(e, e.addr, true));
  TKVRTFText* obj = ParaTextOf(e);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->GetText(), "");
  point origin;
  obj->points.GetPoint(0, origin);
  EXPECT_EQ(origin.x, 10.0);
  EXPECT_EQ(origin.y, 20.0);

  buf->UndoStep();
  EXPECT_TRUE(PlainTexts().empty());

  menu_cmd_run_text_pt(5012, path("notes.txt"), point{0, 0, 0});
  Pick(50, 50);
  made = PlainTexts();
  ASSERT_EQ(made.size(), 1u);
  e = made[0];
  ASSERT_TRUE(ent_get(e, e.addr, true));
  EXPECT_EQ(ParaTextOf(e)->GetText(), "first line\\Psecond\\P");
}

// Lines end at CR, LF or CR LF, as in every text file the program reads: a
// lone CR never stays inside the text.
TEST_F(MoreDialogCommandTest, PlainTextFromAFileEndsItsLinesAtEveryKindOfLineEnd) {
  writeFile("notes.txt", "old form\rline two\r\rthird\r\nlast");
  menu_cmd_run_text_pt(5012, path("notes.txt"), point{0, 0, 0});
  Pick(50, 50);
  const std::vector<EntRecord> made = PlainTexts();
  ASSERT_EQ(made.size(), 1u);
  EntRecord e = made[0];
  ASSERT_TRUE(ent_get(e, e.addr, true));
  EXPECT_EQ(ParaTextOf(e)->GetText(), "old form\\Pline two\\Pthird\\Plast\\P");
}

TEST_F(MoreDialogCommandTest, LeavingThePlacementTakesTheNewTextAwayAndKeepsUndoBalanced) {
  writeFile("notes.txt", "a line\n");
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  UndoSetStopPoint(buf);
  ASSERT_FALSE(buf->TransactionInEffect());
  // The exit key, and a command chosen meanwhile (which cancels the frame).
  menu_cmd_run_text_pt(5012, path("notes.txt"), point{});
  Exit();
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(PlainTexts().empty());
  EXPECT_FALSE(buf->TransactionInEffect());

  menu_cmd_run_text_pt(5012, path("notes.txt"), point{});
  menu_cmd_run(1026);
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(PlainTexts().empty());
  EXPECT_FALSE(buf->TransactionInEffect());

  // A file that is not there: reported, nothing made.
  menu_cmd_run_text_pt(5012, path("gone.txt"), point{});
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(PlainTexts().empty());
  EXPECT_NE(sink.line(platform::Panel::Error).find("gone.txt"), std::string::npos);
  EXPECT_FALSE(buf->TransactionInEffect());
}

TEST_F(MoreDialogCommandTest, ATextObjectPlacedAnewTakesTheClickAsItsWidth) {
  writeFile("notes.txt", "a line\n");
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  menu_cmd_run_text_pt(5012, path("notes.txt"), point{10, 20, 0});
  Pick(10, 20);
  ASSERT_EQ(PlainTexts().size(), 1u);
  EntRecord e = PlainTexts()[0];
  ASSERT_TRUE(ent_get(e, e.addr, true));
  ParaTextOf(e)->Block1.WrapOn = 1;
  ParaTextOf(e)->WrapWidth = 0;
  ASSERT_TRUE(ent_update(e));
  UndoSetStopPoint(buf);
  const auto width = [&] {
    EntRecord now;
    EXPECT_TRUE(ent_get(now, e.addr, true));
    return ParaTextOf(now) ? ParaTextOf(now)->WrapWidth : -1.0;
  };

  // The exit key leaves it as it was.
  menu_cmd_run_addr(3004, e.addr);
  EXPECT_FALSE(AtRoot());
  Exit();
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(width(), 0.0);

  menu_cmd_run_addr(3004, e.addr);
  Pick(110, 20);
  EXPECT_TRUE(AtRoot());
  EXPECT_NEAR(width(), 100.0, 1e-9);
  buf->UndoStep();
  EXPECT_EQ(width(), 0.0);

  // An address without an entity ends the command at once.
  menu_cmd_run_addr(3004, lgl_addr{9999, 0});
  EXPECT_TRUE(AtRoot());
}

TEST_F(MoreDialogCommandTest, AKeyDuringThePlacementIsHandledAndThePlacementStartsAgain) {
  writeFile("notes.rtf", "{\\rtf1 a line}");
  std::vector<int32_t> handled;
  const auto richTexts = [] {
    size_t n = 0;
    for (const EntRecord& e : Stored()) n += e.kind == kEntRtfText ? 1 : 0;
    return n;
  };
  menu_cmd_run_text_pt(5010, path("notes.rtf"), point{10, 20, 0});
  ASSERT_EQ(richTexts(), 1u);
  // The global key state (which also starts dialog commands) records what
  // the placement hands it.
  Script(6000, 4, [&handled](uint8_t action, void*, void* args) {
    if (action == kActionEnter && args) {
      ValueRequest q;
      std::memcpy(&q, args, sizeof q);
      handled.push_back(q.value);
    }
    return kResultDone;
  });
  Key(kKeyF1 + 2);
  EXPECT_EQ(handled, std::vector<int32_t>{kKeyF1 + 2});
  EXPECT_FALSE(AtRoot()) << "placing again";
  EXPECT_EQ(richTexts(), 1u) << "the first object went before the second came";
  Pick(60, 20);
  EXPECT_TRUE(AtRoot());
  ASSERT_EQ(richTexts(), 1u);
  EntRecord e;
  for (const EntRecord& s : Stored())
    if (s.kind == kEntRtfText) e = s;
  ASSERT_TRUE(ent_get(e, e.addr, true));
  EXPECT_EQ(ParaTextOf(e)->GetText(), "{\\rtf1 a line}");
}

TEST_F(MoreDialogCommandTest, ThePickForPlainTextHandsItsPointToThePlacement) {
  writeFile("notes.txt", "a line\n");
  pending_text = path("notes.txt");
  menu_cmd_run(5015);
  Pick(30, 40);
  EXPECT_EQ(PlainTexts().size(), 1u);  // placed by 5012, which now waits
  EXPECT_EQ(pending_point.x, 30.0);
  Pick(30, 40);
  EXPECT_TRUE(AtRoot());
}

TEST_F(MoreDialogCommandTest, CountsAreKeptWithinTheirLimits) {
  menu_cmd_run(3005);
  TypeValue("0");
  EXPECT_FALSE(AtRoot());  // asked again
  TypeValue("150");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Prefs.ScaleCorrectionPercentage, 150);
  EXPECT_EQ(Read_Ini_Integer("MultiView Windows", "Scale Correction Percentage", 100), 150);

  Savevar.Set<int32_t>(568, 5);
  menu_cmd_run(5017);
  TypeValue("0");
  EXPECT_EQ(Savevar.Get<int32_t>(568), 1);
  EXPECT_TRUE(AtRoot());

  Savevar.Set<int32_t>(636, 3);
  menu_cmd_run(5018);
  TypeValue("0");
  EXPECT_FALSE(AtRoot());  // asked again
  TypeValue("7");
  EXPECT_EQ(Savevar.Get<int32_t>(636), 7);
  EXPECT_TRUE(AtRoot());
}

TEST_F(MoreDialogCommandTest, ANewLayerForALayerFileIsNumberedAfterTheLayers) {
  MessageTexts({{102, "Layer"}});
  while (numlayer() < 8) NewLayer();
  LayerFileRequest seen{};
  Script(578, 4, [&seen](uint8_t action, void*, void* args) {
    if (action == kActionEnter && args) {
      std::memcpy(&seen, args, sizeof seen);
      auto* r = static_cast<LayerFileRequest*>(args);
      r->result = -98;
    }
    return kResultDone;
  });
  const size_t from = sink.writes.size();
  menu_cmd_run_text(5022, "walls.klf");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(numlayer(), 9);
  const lgl_addr made = seen.layer;
  EXPECT_EQ(LyrName(ReadLayer(made)), "Layer009");
  EXPECT_EQ(seen.name.str(), "walls.klf");
  EXPECT_EQ(Copy(seen.flag1), 0);
  EXPECT_TRUE(ErrorSince(from, kMsgLayerFileOld));

  menu_cmd_run_text(5020, "walls.klf");
  EXPECT_TRUE(eq_lgl_addr(Copy(seen.layer), SavevarCurrentLayer()));
  EXPECT_EQ(Copy(seen.flag1), 1);
}

TEST_F(MoreDialogCommandTest, AnImageFileEntersThePlacementAtThePendingPoint) {
  ImageRectRequest seen{};
  int entered = 0;
  Script(kMenuImageRect, 4, [&](uint8_t action, void*, void* args) {
    if (action == kActionEnter && args) {
      std::memcpy(&seen, args, sizeof seen);
      ++entered;
    }
    return kResultDone;
  });
  menu_cmd_run_text_pt(138, "C:\\Pictures\\roof.png", point{5, 6, 0});
  ASSERT_EQ(entered, 1);
  const std::string name(reinterpret_cast<const char*>(seen.imageName + 1), seen.imageName[0]);
  EXPECT_EQ(name, "C:\\Pictures\\roof.png");
  EXPECT_EQ(Copy(seen.firstCornerGiven), 1);
  const point corner = seen.corner;
  EXPECT_EQ(corner.x, 5.0);
  EXPECT_EQ(corner.y, 6.0);
  EXPECT_TRUE(AtRoot());

  // Insert > Picture asks for the file in the placement itself.
  menu_cmd_run(140);
  ASSERT_EQ(entered, 2);
  EXPECT_EQ(seen.imageName[0], 0);
  EXPECT_EQ(Copy(seen.firstCornerGiven), 0);

  // A name the image's short string cannot hold, and none, enter nothing.
  menu_cmd_run_text_pt(138, std::string(256, 'a'), point{});
  menu_cmd_run_text_pt(5014, "", point{});
  EXPECT_EQ(entered, 2);
  EXPECT_TRUE(AtRoot());
}

TEST_F(MoreDialogCommandTest, ASymbolOfTheDroppedNameIsPlaced) {
  lgl_addr a;
  ASSERT_TRUE(sym_appendCur(a));
  SymRec sym;
  sym_mustget(sym, a);
  SetSymName(sym, "DOOR");
  sym_update(sym);
  std::string placed;
  Script(416, 4, [&placed](uint8_t action, void*, void* args) {
    if (action == kActionEnter && args) {
      SymPlaceRequest q;
      std::memcpy(&q, args, sizeof q);
      placed = SymName(*static_cast<SymRec*>(q.p));
    }
    return kResultDone;
  });
  menu_cmd_run_text(5004, path("Symbols/NOSUCH"));
  EXPECT_TRUE(placed.empty());
  EXPECT_TRUE(AtRoot());
  menu_cmd_run_text(5004, path("Symbols/DOOR"));
  EXPECT_EQ(placed, "DOOR");
  EXPECT_TRUE(AtRoot());
}

TEST_F(MoreDialogCommandTest, FileCommandsEnterTheirMenuWithTheFileName) {
  struct Case {
    int32_t command;
    int32_t menu;
    int option;  // menu 596's option byte; -1 for the menus without one
  };
  const Case cases[] = {{3027, 425, -1}, {3028, 413, -1}, {5008, 596, 0}, {5009, 596, 2}, {5011, 596, 1}};
  for (const Case& c : cases) {
    XrefMenuRequest seen{};
    bool entered = false;
    Script(c.menu, 4, [&](uint8_t action, void*, void* args) {
      if (action == kActionEnter) {
        entered = true;
        if (args && c.option >= 0) std::memcpy(&seen, args, sizeof seen);
      }
      return kResultDone;
    });
    menu_cmd_run_text(c.command, "C:\\Plans\\site.kvd");
    EXPECT_TRUE(entered) << c.command;
    EXPECT_TRUE(AtRoot()) << c.command;
    if (c.option < 0) continue;
    EXPECT_EQ(Copy(seen.mode), 0) << c.command;
    EXPECT_EQ(Copy(seen.option), c.option) << c.command;
    EXPECT_EQ(seen.name.str(), "C:\\Plans\\site.kvd") << c.command;
  }
}

TEST_F(MoreDialogCommandTest, TheReferenceRegenerationLeavesNoTransactionOpen) {
  TKVUndoBuf* buf = GetCurrentUndoBuf();
  menu_cmd_run(3026);
  EXPECT_TRUE(AtRoot());
  EXPECT_FALSE(buf->TransactionInEffect());
}

TEST_F(MoreDialogCommandTest, ASymbolInsertedByItsEntryIsIsometricAsTheTemplateWindowShows) {
  // A macro library starts the placement through the exported entry.
  for (const bool iso : {true, false}) {
    Write_Ini_Bool("TemplateWindow", "IsometricOn", iso);
    Sub415Request seen{};
    Script(415, 4, [&seen](uint8_t action, void*, void* args) {
      if (action == kActionEnter && args) std::memcpy(&seen, args, sizeof seen);
      return kResultDone;
    });
    Script(101, static_cast<int32_t>(sizeof(Sub415Request)), [](uint8_t action, void* record, void*) {
      int32_t next = kResultDone;
      if (action == kActionEnter) menuSub415(point{1, 2, 0}, static_cast<Sub415Request*>(record), &next);
      return next;
    });
    mstate_result(101);
    EXPECT_EQ(Copy(seen.option), iso ? 1 : 0);
    EXPECT_EQ(Copy(seen.placed), 0);
    EXPECT_TRUE(AtRoot());
  }
}

TEST_F(MoreDialogCommandTest, TheFilterResetAcceptsEverythingAgain) {
  EntFilter& f = ProgramFilter();
  EntFilter fresh;
  FilterInit(fresh);
  std::memset(&f, 0, sizeof f);
  menu_cmd_run(3021);
  EXPECT_EQ(std::memcmp(&f, &fresh, sizeof f), 0);
  EXPECT_TRUE(AtRoot());
}


// A horizontal dimension of 0..100 with its line at y = 20: the text is
// re-placed through the dimension line's placement, and only its point
// moves, as far as the click lies beyond the old line.
TEST_F(MoreDialogCommandTest, ADimensionsTextMovesWithTheClickAndTheSettingsComeBack) {
  EntRecord e;
  EntInitDefault(e, kEntDimension, 0);
  EntDimension d = e.dim;
  d.p1 = point{0, 0, 0};
  d.p2 = point{100, 0, 0};
  d.p3 = point{50, 20, 0};
  d.txtmode = 0;
  d.txtplaced = 0;
  e.dim = d;
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  UndoSetStopPoint(GetCurrentUndoBuf());
  SetSavevarDimAssociative(true);
  Savevar.Set<int32_t>(88, 2);

  int32_t setting88 = -1;
  bool associative = true;
  menu_cmd_run_addr(3014, e.addr);
  ASSERT_TRUE(StateOnStack(316));
  setting88 = Savevar.Get<int32_t>(88);
  associative = SavevarDimAssociative();
  Click(70, 50);
  EXPECT_EQ(setting88, 0) << "the dimension's own orientation while it is placed";
  EXPECT_FALSE(associative);
  EXPECT_TRUE(AtRoot());
  EXPECT_TRUE(SavevarDimAssociative());
  EXPECT_EQ(Savevar.Get<int32_t>(88), 2);
  const EntDimension moved = ReadEntity(e.addr).dim;
  EXPECT_NEAR(moved.p3.x, 50, 1e-9);
  EXPECT_NEAR(moved.p3.y, 50, 1e-9);
  EXPECT_NEAR(moved.p1.y, 0, 1e-9);
  EXPECT_NEAR(moved.p2.x, 100, 1e-9);

  GetCurrentUndoBuf()->UndoStep();
  EXPECT_NEAR(ReadEntity(e.addr).dim.p3.y, 20, 1e-9);

  // The exit key leaves the dimension as it was; so does an address that
  // holds no dimension.
  menu_cmd_run_addr(3014, e.addr);
  Exit();
  EXPECT_TRUE(AtRoot());
  EXPECT_NEAR(ReadEntity(e.addr).dim.p3.y, 20, 1e-9);
  EXPECT_TRUE(SavevarDimAssociative());
  menu_cmd_run_addr(3014, lgl_addr{9999, 0});
  EXPECT_TRUE(AtRoot());
}

TEST_F(MoreDialogCommandTest, MarkingTheDrawingChangedRedrawsItWhole) {
  EntRecord e;
  EntInitDefault(e, kEntLine, 0);
  e.line.p1 = point{50, 150, 0};
  e.line.p2 = point{350, 150, 0};
  e.color = 1;
  ASSERT_TRUE(ent_add2lyr(e, StateRec.props, SavevarCurrentLayer()));
  surface->BackDevice().FillRect(0, 0, 399, 299, 0xffffff);
  const QRgb white = surface->BackBuffer().pixel(200, 300 - 1 - 150);
  menu_cmd_run(3025);
  EXPECT_TRUE(AtRoot());
  int ink = 0;
  for (int x = 60; x < 340; ++x)
    for (int y = 145; y <= 155; ++y)
      if (surface->BackBuffer().pixel(x, y) != white) ++ink;
  EXPECT_GT(ink, 250);
}

}  // namespace
}  // namespace krvn::test
