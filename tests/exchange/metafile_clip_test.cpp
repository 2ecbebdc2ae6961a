// The picture of a copy: the selection drawn through the pipeline into a
// metafile in 0.01 mm with its margin and size limit, pens by stroke count
// and colour option, single pixels for points, the bitmap drawn from the
// metafile, and the round trip of lines copied and pasted back.
#include "exchange/clipboard/kv_clipboard.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/settings.h"
#include "database/entity_init.h"
#include "database/selection_sets.h"
#include "exchange/clipboard/metafile_clip.h"
#include "exchange/clipboard/metafile_paste.h"
#include "platform/clipboard.h"
#include "platform/emf_dc_player.h"
#include "style_tables/colours/palette_files.h"
#include "support/drawing_test.h"
#include "support/real_window.h"

namespace krvn {
namespace {

struct PenSeen {
  uint32_t type;
  int32_t width;
  uint32_t colour;
};

// Pens and pixels the metafile makes, by reading it back record by record.
struct Recorded {
  std::vector<PenSeen> pens;
  std::vector<uint32_t> pixelColours;
  int lines = 0;
  uint32_t mapMode = 0;
  platform::EmfHeaderInfo header;
  bool whole = false;
};

Recorded ReadBack(const std::string& emf) {
  Recorded r;
  platform::DecodeEmfHeaderInfo(emf, r.header);
  const platform::EmfPlayResult res =
      platform::PlayEmfWithState(emf, nullptr, QRectF(), [&r](const platform::EmfRecordView& v, const platform::EmfDcState&) {
        uint32_t a = 0, b = 0, c = 0;
        switch (v.Type()) {
          case platform::kEmrCreatePenRec:
            v.U32(16, a), v.U32(24, c);
            r.pens.push_back({v.Type(), static_cast<int32_t>(a), c});
            break;
          case platform::kEmrExtCreatePenRec:
            v.U32(32, a), v.U32(40, c);
            r.pens.push_back({v.Type(), static_cast<int32_t>(a), c});
            break;
          case platform::kEmrSetPixelVRec:
            v.U32(16, b);
            r.pixelColours.push_back(b);
            break;
          case platform::kEmrLineToRec:
            ++r.lines;
            break;
          case platform::kEmrSetMapModeRec:
            v.U32(8, r.mapMode);
            break;
          default:
            break;
        }
        return true;
      });
  r.whole = res.whole;
  return r;
}

class MetafileClipTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    test::EnsureApplication();
    UseDefaultProps();
    layer = UseLayer();
    SetSavevarLineWeightsShown(true);
  }
  void TearDown() override {
    FreeKVClipBoard();
    DrawingTest::TearDown();
  }

  EntRecord AddSelectedLine(point a, point b, int32_t weight = 0, int32_t colour = 1) {
    const EntProps keep = StateRec.props;
    StateRec.props.weight = weight;
    StateRec.props.color = colour;
    EntRecord e;
    ent_init(e, kEntLine);
    e.line = EntLine{a, b};
    AddEntity(e, layer.addr);
    StateRec.props = keep;
    EXPECT_TRUE(ssAdd(kClipSelectionSet, e));
    return e;
  }

  MetafileClipResult Copy(MetafileCopyOptions o = {}) { return GetKVClipBoard().CopyMetafile(o); }

  LyrRecord layer;
};

TEST_F(MetafileClipTest, TheClipboardObjectTakesItsSettingsWhenMade) {
  Write_Ini_String(kClipboardSection, "MaxClips", "0");
  Write_Ini_String(kClipboardSection, "Filename", "j.smith.x");
  Write_Ini_String(kClipboardSection, "CopyInColor", "");
  TKVClipBoard& clip = GetKVClipBoard();
  EXPECT_EQ(clip.ClipCount(), 1);
  EXPECT_EQ(clip.FileStem(), "j smith x");
  EXPECT_FALSE(clip.ClipFolder().empty());
  EXPECT_EQ(clip.SelectionSet(), 10);
  EXPECT_EQ(platform::ClipboardFormatName(clip.PrivateFormat()), msg_get(kMsgClipPrivateFormat) + "3");
  EXPECT_EQ(platform::ClipboardFormatName(clip.OrientationFormat()), msg_get(kMsgClipOrientationFormat));
  for (const char* key : {"CopyInColor", "CopyBitmap", "MultiStroke"})
    EXPECT_EQ(Read_Ini_String(kClipboardSection, key), "TRUE") << key;
  EXPECT_EQ(clip.MenuItems()[3].name, "mEditPasteSpecial");
  EXPECT_EQ(+clip.MenuItems()[3].button, 21);
  FreeKVClipBoard();
  Write_Ini_String(kClipboardSection, "MaxClips", "-4");
  EXPECT_EQ(GetKVClipBoard().ClipCount(), 1);
}

TEST_F(MetafileClipTest, ASelection1000By500HasMargin25AndIs1051By551) {
  AddSelectedLine(point{100, 200, 0}, point{1100, 700, 0});
  const MetafileClipResult r = Copy();
  EXPECT_EQ(GetKVClipBoard().MetafileRenderer().Margin(), 25);
  EXPECT_EQ(r.width, 1051);
  EXPECT_EQ(r.height, 551);
  const Recorded rec = ReadBack(r.metafile);
  EXPECT_TRUE(rec.whole);
  EXPECT_EQ(rec.mapMode, 3u);  // MM_HIMETRIC
  EXPECT_EQ(rec.header.frame[2] - rec.header.frame[0], 1051);
  EXPECT_EQ(rec.header.frame[3] - rec.header.frame[1], 551);
  EXPECT_EQ(rec.lines, 1);
}

TEST_F(MetafileClipTest, AHugeSelectionIsScaledToTheLargestSide) {
  AddSelectedLine(point{0, 0, 0}, point{100000, 10, 0});
  const MetafileClipResult r = Copy();
  const double scale = GetKVClipBoard().MetafileRenderer().Scale();
  EXPECT_NEAR(scale, 32000.0 / (100001 + 2 * 2500), 1e-12);
  EXPECT_LE(r.width, 32001);
  EXPECT_GE(r.width, 31998);
}

TEST_F(MetafileClipTest, PenWidthsFollowStrokesWeightsAndTheWidthFactor) {
  struct Case {
    bool multiStroke;
    bool weightsShown;
    double factor;
    int32_t width;
  };
  const Case cases[] = {
      {true, true, 10.0, 50},   // weight 3: 5 strokes of 10
      {false, true, 10.0, 10},  // one stroke whatever the weight
      {true, false, 10.0, 10},  // weights hidden
      {true, true, 4.0, 20},
  };
  AddSelectedLine(point{0, 0, 0}, point{1000, 0, 0}, 3);
  for (const Case& c : cases) {
    SetSavevarLineWeightsShown(c.weightsShown);
    MetafileCopyOptions o;
    o.multiStroke = c.multiStroke;
    o.penWidthFactor = c.factor;
    const Recorded rec = ReadBack(Copy(o).metafile);
    ASSERT_FALSE(rec.pens.empty());
    EXPECT_EQ(rec.pens.back().width, c.width) << c.multiStroke << c.weightsShown << c.factor;
  }
}

TEST_F(MetafileClipTest, ThePenWidthFactorOfZeroIsTen) {
  Write_Ini_String(kClipboardSection, "PenWidthFactor", "0");
  EXPECT_DOUBLE_EQ(TKVClipBoard::ReadCopyOptions().penWidthFactor, 10.0);
  Write_Ini_String(kClipboardSection, "PenWidthFactor", "2.5");
  EXPECT_DOUBLE_EQ(TKVClipBoard::ReadCopyOptions().penWidthFactor, 2.5);
}

// With the shipped palette, as a drawing has it: colour 1 is red and
// colour 7 white.
TEST_F(MetafileClipTest, ColoursFollowTheColourOption) {
  writeDrawingDefaults();
  ASSERT_TRUE(PaletteLoad("KORVANE.pal", false, false, false, false));
  ASSERT_EQ(KRVNRGBtoRGB(7) & 0xFFFFFF, 0xFFFFFFu);
  ASSERT_EQ(KRVNRGBtoRGB(1) & 0xFFFFFF, 0x0000FFu);
  TKVMetafileClip& m = GetKVClipBoard().MetafileRenderer();
  AddSelectedLine(point{0, 0, 0}, point{10, 0, 0}, 0, 7);  // white
  AddSelectedLine(point{0, 10, 0}, point{10, 10, 0}, 0, 1);  // red
  MetafileCopyOptions colour;
  Recorded rec = ReadBack(Copy(colour).metafile);
  ASSERT_EQ(rec.pens.size(), 2u);
  EXPECT_EQ(rec.pens[0].colour, 0u) << "white lines come out black";
  EXPECT_EQ(rec.pens[1].colour, 0x0000FFu) << "red stays red";
  EXPECT_EQ(m.DeviceColor(7, true), 0xFFFFFFu) << "a white background stays white";
  MetafileCopyOptions mono;
  mono.inColour = false;
  Copy(mono);
  EXPECT_EQ(m.DeviceColor(1, false), 0u);
  EXPECT_EQ(m.DeviceColor(1, true), 0xFFFFFFu);
}

TEST_F(MetafileClipTest, ALineWithinOneDeviceUnitIsOnePixel) {
  AddSelectedLine(point{0, 0, 0}, point{1000, 500, 0});
  AddSelectedLine(point{300, 300, 0}, point{300.2, 300, 0}, 0, 1);
  const Recorded rec = ReadBack(Copy().metafile);
  EXPECT_EQ(rec.lines, 1);
  EXPECT_EQ(rec.pixelColours.size(), 1u);
}

TEST_F(MetafileClipTest, NothingSelectedDrawsNothing) {
  const MetafileClipResult r = Copy();
  EXPECT_TRUE(r.metafile.empty());
  EXPECT_TRUE(r.bitmap.isNull());
  EXPECT_FALSE(GetKVClipBoard().MetafileActive());
}

TEST_F(MetafileClipTest, CopiedLinesPasteBackWhereTheyWereAndShowInTheBitmap) {
  const std::vector<std::pair<point, point>> lines = {
      {{0, 0, 0}, {20000, 0, 0}}, {{20000, 0, 0}, {20000, 10000, 0}}, {{0, 0, 0}, {15000, 9000, 0}}};
  for (const auto& [a, b] : lines) AddSelectedLine(a, b, 0, 5);
  const MetafileClipResult r = Copy();
  ASSERT_FALSE(r.metafile.empty());

  // The bitmap: the bottom edge and the right edge of the picture are drawn.
  ASSERT_FALSE(r.bitmap.isNull());
  const QImage img = r.bitmap.convertToFormat(QImage::Format_RGB32);
  const auto dark = [&img](int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int px = std::clamp(x + dx, 0, img.width() - 1), py = std::clamp(y + dy, 0, img.height() - 1);
        if (img.pixel(px, py) != qRgb(255, 255, 255)) return true;
      }
    return false;
  };
  const double k = img.width() / static_cast<double>(r.width);
  const int margin = GetKVClipBoard().MetafileRenderer().Margin();
  EXPECT_TRUE(dark(static_cast<int>((margin + 10000) * k), static_cast<int>((margin + 10000) * k)));  // bottom edge
  EXPECT_TRUE(dark(static_cast<int>((margin + 20000) * k), static_cast<int>((margin + 5000) * k)));   // right edge
  EXPECT_FALSE(dark(static_cast<int>((margin + 5000) * k), static_cast<int>((margin + 2000) * k)));   // empty inside

  // Pasted at a picked point with scale 1 and the orientation kept.
  ssClear(kClipSelectionSet);
  const std::vector<EntRecord> before = test::StoredEntities();
  MetafileExtents ext;
  bool hasText = true;
  ASSERT_TRUE(PasteMetafile(r.metafile, point{0, 0, 0}, ext, 1.0, hasText, true, true));
  EXPECT_FALSE(hasText);
  const point pick{50000, 70000, 0};
  ASSERT_TRUE(PasteMetafile(r.metafile, pick, ext, 1.0, hasText, false, true));
  std::vector<EntRecord> all = test::StoredEntities();
  ASSERT_EQ(all.size(), before.size() + lines.size());
  // The originals' centre is (10000, 5000): each pasted line lies at its
  // place relative to the pick.
  for (size_t i = 0; i < lines.size(); ++i) {
    const EntLine l = all[before.size() + i].line;
    EXPECT_NEAR(l.p1.x - pick.x, lines[i].first.x - 10000, 1.0) << i;
    EXPECT_NEAR(l.p1.y - pick.y, lines[i].first.y - 5000, 1.0) << i;
    EXPECT_NEAR(l.p2.x - pick.x, lines[i].second.x - 10000, 1.0) << i;
    EXPECT_NEAR(l.p2.y - pick.y, lines[i].second.y - 5000, 1.0) << i;
  }
}

TEST_F(MetafileClipTest, PutMetafileFillsTheClipboardWithMetafileAndBitmap) {
  AddSelectedLine(point{0, 0, 0}, point{5000, 5000, 0});
  TKVClipBoard& clip = GetKVClipBoard();
  {
    platform::ClipboardWriter writer;
    writer.SetData(clip.PrivateFormat(), std::string(4, '\0'));
    clip.PutMetafile(writer, MetafileCopyOptions{});
    EXPECT_FALSE(clip.Copying());
  }
  const std::vector<uint32_t> formats = platform::ClipboardFormats();
  EXPECT_NE(std::find(formats.begin(), formats.end(), clip.PrivateFormat()), formats.end());
  EXPECT_NE(std::find(formats.begin(), formats.end(), platform::kCfMetafilePict), formats.end());
  EXPECT_NE(std::find(formats.begin(), formats.end(), platform::kCfBitmap), formats.end());
  std::string emf;
  ASSERT_TRUE(platform::ClipboardGetMetafile(emf));
  EXPECT_TRUE(ReadBack(emf).whole);
}

}  // namespace
}  // namespace krvn
