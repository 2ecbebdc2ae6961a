#include "style_tables/fills/fill_attributes.h"

#include <QPainter>
#include <cstring>

#include "core/drawing_state.h"
#include "core/palette.h"
#include "database/entity_attributes.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/export_registry.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "support/drawing_test.h"
#include "display/fill_edits.h"

namespace krvn {
namespace {

std::string ValueHex(const AtrRecord& a) {
  const std::string v = AtrString(a);
  return SpacedHex(reinterpret_cast<const uint8_t*>(v.data()), v.size());
}

TEST(FillSettingsTest, TheRecordAndItsDefaults) {
  FillSettings s;
  std::memset(&s, 0x55, sizeof s);
  FillSettingsDefaults(s);
  EXPECT_EQ(SpacedHex(reinterpret_cast<const uint8_t*>(&s), 15),
            "01 00 00 00 01 00 00 00 00 00 00 00 00 01 00");
  SetFillImageName(s, std::string(300, 'p'));
  EXPECT_EQ(FillImageName(s).size(), 255u);
}

class FillTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    UseDefaultProps();
    layer = UseLayer();
  }
  EntRecord Add(int32_t kind) {
    EntRecord e;
    ent_init(e, kind);
    if (kind == kEntCircle) e.circle.radius = 5.0;
    if (kind == kEntLine) e.line.p2 = point{5.0, 0.0, 0.0};
    AddEntity(e, layer.addr);
    return ReadEntity(e.addr);
  }
  // The entity's attributes as name and value bytes, in chain order.
  std::vector<std::string> Attributes(lgl_addr entity) {
    std::vector<std::string> out;
    const EntRecord e = ReadEntity(entity);
    AtrRecord a;
    for (lgl_addr x = e.atrfirst; !isnil(x) && out.size() < 20; x = a.next) {
      if (!ReadAttribRecord(a, &space, x)) break;
      out.push_back(AtrName(a) + "=" + AtrString(a) + (a.marked ? "+outline" : ""));
    }
    return out;
  }
  LyrRecord layer;
};

TEST_F(FillTest, SolidFillAttributesHoldTheSixteenByteText) {
  AtrRecord a;
  InitSolidFillAttribute(a, 7, 0, 2);
  EXPECT_EQ(AtrName(a), "KV_FILL");
  EXPECT_EQ(Copy(a.atrtype), kAtrString);
  EXPECT_EQ(ValueHex(a), "01 00 00 00 07 00 00 00 00 00 00 00 02 00 00 00");
  EXPECT_EQ(Copy(a.marked), 0);
  SetSvFillOutline(true);
  InitSolidFillAttribute(a, 5, 3, -1);
  EXPECT_EQ(ValueHex(a), "01 00 00 00 05 00 00 00 03 00 00 00 ff ff ff ff");
  EXPECT_EQ(Copy(a.marked), 1);

  // Read into settings: fill 5, style 3, pattern in entity colour, the
  // pattern colour and image name untouched, bitmap off.
  FillSettings s;
  FillSettingsDefaults(s);
  s.patternColour = 9;
  s.bitmapFill = 1;
  SetFillImageName(s, "kept.png");
  AttrToFillSettings(a, s);
  EXPECT_EQ(Copy(s.fillColour), 5);
  EXPECT_EQ(Copy(s.patternStyle), 3);
  EXPECT_EQ(Copy(s.patternInEntityColour), 1);
  EXPECT_EQ(Copy(s.fillInEntityColour), 0);
  EXPECT_EQ(Copy(s.patternColour), 9);
  EXPECT_EQ(Copy(s.bitmapFill), 0);
  EXPECT_EQ(FillImageName(s), "kept.png");

  // A short text leaves the missing fields 0.
  const TKVFillData d = TKVFillData::FromText(std::string("\x01\x00\x00\x00\x04", 5));
  EXPECT_EQ(d.fillColour, 4);
  EXPECT_EQ(d.patternColour, 0);
}

TEST_F(FillTest, SettingsBecomeTheMatchingAttribute) {
  FillSettings s;
  FillSettingsDefaults(s);
  s.bitmapFill = 1;
  s.keepAspect = 0;
  SetFillImageName(s, "wood.jpg");
  AtrRecord a;
  FillSettingsToAttr(s, a);
  EXPECT_EQ(AtrName(a), "KV_IMG_2");
  EXPECT_EQ(Copy(a.atrtype), kAtrLongString);
  EXPECT_EQ(AtrString(a), "wood.jpg");
  s.keepAspect = 1;
  FillSettingsToAttr(s, a);
  EXPECT_EQ(AtrName(a), "KV_IMG_1");
  FillSettings back;
  FillSettingsDefaults(back);
  back.keepAspect = 0;
  AttrToFillSettings(a, back);
  EXPECT_EQ(Copy(back.bitmapFill), 1);
  EXPECT_EQ(Copy(back.keepAspect), 1);
  EXPECT_EQ(FillImageName(back), "wood.jpg");

  s.bitmapFill = 0;
  s.fillInEntityColour = 1;
  s.patternStyle = 6;
  s.patternColour = 12;
  FillSettingsToAttr(s, a);
  EXPECT_EQ(ValueHex(a), "01 00 00 00 ff ff ff ff 06 00 00 00 0c 00 00 00");
}

TEST_F(FillTest, AFillChangeIsUndoneAndRedoneAndOneFillRemains) {
  TKVUndoBuf& buf = UseUndo();
  buf.AddStop();
  const EntRecord circle = Add(kEntCircle);
  UndoSetStopPoint(&buf);
  FillSettings s;
  FillSettingsDefaults(s);
  s.bitmapFill = 1;
  SetFillImageName(s, "a.png");
  AtrRecord image;
  InitBitmapAttribute(image, s);
  EntRecord e = circle;
  ASSERT_TRUE(UpdateFillBmpEntityAttribute(e, true, image, false, false));
  UndoSetStopPoint(&buf);
  const std::vector<std::string> withImage = Attributes(e.addr);
  ASSERT_EQ(withImage, (std::vector<std::string>{"KV_IMG_1=a.png"}));

  AtrRecord solid;
  InitSolidFillAttribute(solid, 3, 0, 3);
  e = ReadEntity(e.addr);
  ASSERT_TRUE(UpdateFillBmpEntityAttribute(e, true, solid, false, false));
  UndoSetStopPoint(&buf);
  const std::vector<std::string> withSolid = Attributes(e.addr);
  ASSERT_EQ(withSolid.size(), 1u);
  EXPECT_EQ(withSolid[0].substr(0, 8), "KV_FILL=");

  buf.UndoStep();
  EXPECT_EQ(Attributes(e.addr), withImage);
  buf.UndoStep();
  EXPECT_TRUE(Attributes(e.addr).empty());
  buf.RedoStep();
  EXPECT_EQ(Attributes(e.addr), withImage);
  buf.RedoStep();
  EXPECT_EQ(Attributes(e.addr), withSolid);

  // Removing it, and deleting what is not there.
  e = ReadEntity(e.addr);
  DeleteFillBmpAttribute(e);
  EXPECT_TRUE(Attributes(e.addr).empty());
  DeleteFillBmpAttribute(e);
  EXPECT_TRUE(Attributes(e.addr).empty());
}

TEST_F(FillTest, OnALockedLayerAFillChangeLeavesTheEntityAsItWas) {
  EntRecord e = Add(kEntCircle);
  AtrRecord a;
  InitSolidFillAttribute(a, 2, 1, 4);
  ASSERT_TRUE(UpdateFillBmpEntityAttribute(e, true, a, false, false));
  const std::vector<std::string> before = Attributes(e.addr);
  const EntRecord stored = ReadEntity(e.addr);
  lyr_lock(layer.addr, true);

  e = ReadEntity(e.addr);
  AtrRecord other;
  InitSolidFillAttribute(other, 9, 0, 9);
  EXPECT_FALSE(UpdateFillBmpEntityAttribute(e, true, other, false, false));
  EXPECT_FALSE(UpdateFillBmpEntityAttribute(e, false, other, false, false));
  DeleteFillBmpAttribute(e);
  EXPECT_EQ(Attributes(e.addr), before);
  const EntRecord after = ReadEntity(e.addr);
  EXPECT_EQ(std::memcmp(&after, &stored, kEntHeaderSize), 0);

  // The selection never offers it.
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, 2);
  EXPECT_EQ(ApplyFillToSelection(m, false, other), 0);
  EXPECT_EQ(Attributes(e.addr), before);
}

TEST_F(FillTest, KindsThatCannotCarryAFillLoseTheirOldOneAndGetNone) {
  EntRecord line = Add(kEntLine);
  AtrRecord a;
  InitSolidFillAttribute(a, 2, 0, 2);
  ASSERT_TRUE(atr_link2ent(a, line));
  ASSERT_TRUE(ent_update(line));
  ASSERT_EQ(Attributes(line.addr).size(), 1u);
  EntRecord e = ReadEntity(line.addr);
  AtrRecord b;
  InitSolidFillAttribute(b, 4, 0, 4);
  EXPECT_TRUE(UpdateFillBmpEntityAttribute(e, true, b, false, false));
  EXPECT_TRUE(Attributes(line.addr).empty());

  EntRecord circle = Add(kEntCircle);
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, 2);
  EXPECT_EQ(ApplyFillToSelection(m, true, b), 1);  // the line, with nothing to lose, is not written
  EXPECT_EQ(Attributes(circle.addr).size(), 1u);
  EXPECT_TRUE(Attributes(line.addr).empty());
}

TEST_F(FillTest, ExportsAreRegistered) {
  RegisterFillExports();
  for (const char* name :
       {"InitBitmapAttribute", "InitSolidFillAttribute", "DeleteFillBmpAttribute", "UpdateFillBmpEntityAttribute"})
    EXPECT_NE(FindExport(name), nullptr) << name;
}

// ---- brushes ------------------------------------------------------------------------------

// The 8 x 8 cell of a brush painted on white: true where the pattern colour
// (black) shows.
std::vector<std::string> Cell(const QBrush& brush) {
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    p.fillRect(0, 0, 8, 8, brush);
  }
  std::vector<std::string> rows;
  for (int y = 0; y < 8; ++y) {
    std::string r;
    for (int x = 0; x < 8; ++x) r += qGray(img.pixel(x, y)) < 128 ? '#' : '.';
    rows.push_back(r);
  }
  return rows;
}

bool AllRowsEqual(const std::vector<std::string>& rows) {
  for (const std::string& r : rows)
    if (r != rows[0]) return false;
  return true;
}

int Count(const std::vector<std::string>& rows) {
  int n = 0;
  for (const std::string& r : rows)
    for (char c : r) n += c == '#';
  return n;
}

// Each GDI hatch as it looks on the screen (y down): 0 horizontal, 1
// vertical, 2 forward diagonal (down from left to right), 3 backward
// diagonal (up from left to right), 4 cross, 5 diagonal cross.
TEST_F(FillTest, EachPatternPaintsItsWindowsHatch) {
  SetSessionBackgroundColor(0xFFFFFF);
  PaletteSetRGB(7, 0x000000);
  const auto brushOf = [](int style) {
    int32_t fill = 0, pattern = 7;
    return MakeFillBrush(false, style, fill, pattern, false, false, false);
  };
  const auto horizontal = Cell(brushOf(1));
  EXPECT_FALSE(AllRowsEqual(horizontal));
  for (const std::string& r : horizontal) EXPECT_TRUE(r == "........" || r == "########") << r;

  const auto vertical = Cell(brushOf(2));
  EXPECT_TRUE(AllRowsEqual(vertical));
  EXPECT_GT(Count(vertical), 0);

  // Diagonals: a set pixel continues down-right (forward) or down-left
  // (backward) on the next row.
  const auto follows = [](const std::vector<std::string>& rows, int dx) {
    int hits = 0, misses = 0;
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 8; ++x)
        if (rows[y][x] == '#') (rows[y + 1][(x + dx + 8) % 8] == '#' ? hits : misses)++;
    return hits > 0 && misses == 0;
  };
  const auto forward = Cell(brushOf(3));
  const auto backward = Cell(brushOf(4));
  EXPECT_TRUE(follows(forward, +1));
  EXPECT_FALSE(follows(forward, -1));
  EXPECT_TRUE(follows(backward, -1));
  EXPECT_FALSE(follows(backward, +1));

  const auto cross = Cell(brushOf(5));
  EXPECT_GT(Count(cross), Count(horizontal));
  EXPECT_FALSE(AllRowsEqual(cross));
  const auto diagCross = Cell(brushOf(6));
  EXPECT_GT(Count(diagCross), Count(forward));

  const auto solid = Cell(brushOf(0));
  EXPECT_EQ(Count(solid), 0);  // fill colour 0 is the background
}

TEST_F(FillTest, BrushColoursFollowTheirTarget) {
  SetSessionBackgroundColor(0x102030);
  PaletteSetRGB(3, 0x0000FF);
  PaletteSetRGB(4, 0x102030);
  int32_t fill = 0, pattern = 4;
  QBrush b = MakeFillBrush(false, 1, fill, pattern, false, false, true);
  EXPECT_EQ(fill, 0x102030);
  EXPECT_EQ(pattern, 0x102030);
  fill = 0;
  pattern = 3;
  b = MakeFillBrush(true, 0, fill, pattern, false, false, false);
  EXPECT_EQ(fill, static_cast<int32_t>(ClrDisplayRGB(0)));
  EXPECT_EQ(pattern, 0x0000FF);
  EXPECT_EQ(b.style(), Qt::SolidPattern);

  // Plotting swaps the hatch direction: horizontal plots vertical.
  fill = 3;
  pattern = 3;
  b = MakeFillBrush(false, 1, fill, pattern, true, false, false);
  EXPECT_TRUE(AllRowsEqual(Cell(QBrush(Qt::black, b.style()))));

  // Clipboard copies: black on white without the colour option, and a
  // white pattern turned black with it.
  SetFillClipboardCopy(true, false);
  fill = 3;
  pattern = 3;
  MakeFillBrush(false, 1, fill, pattern, false, false, false);
  EXPECT_EQ(fill, 0xFFFFFF);
  EXPECT_EQ(pattern, 0);
  SetFillClipboardCopy(true, true);
  PaletteSetRGB(5, 0xFFFFFF);
  fill = 3;
  pattern = 5;
  MakeFillBrush(false, 1, fill, pattern, false, false, false);
  EXPECT_EQ(fill, 0x0000FF);
  EXPECT_EQ(pattern, 0);
  SetFillClipboardCopy(false, false);

  const struct {
    int in, out;
  } swaps[] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}, {4, 4}, {5, 5}};
  for (const auto& s : swaps) EXPECT_EQ(SwapHatchForPlot(s.in), s.out);
}

TEST(CheckerTest, TheCheckerboardIsWhiteWhereXPlusYIsOdd) {
  const QImage& img = MakeCheckerBitmap();
  ASSERT_EQ(img.width(), 8);
  ASSERT_EQ(img.height(), 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(img.pixel(x, y) & 0xFFFFFF, (x + y) % 2 ? 0xFFFFFFu : 0u) << x << "," << y;
  EXPECT_EQ(CheckerBrush().style(), Qt::TexturePattern);
}

}  // namespace
}  // namespace krvn
