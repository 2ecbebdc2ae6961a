// The metafile writer's clipboard form (0.01 mm, objects through a handle
// table that reuses its slots), the player's device-context state (saves,
// transforms, objects, and the faults it ignores), its picture on an image,
// and the clipboard's numbered formats.
#include "platform/emf_dc_player.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "platform/clipboard.h"
#include "platform/emf_device.h"
#include "platform/emf_file.h"
#include "support/real_window.h"

namespace krvn::platform {
namespace {

uint32_t FloatWord(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// A metafile of the writer's with records spliced in before the end, each
// given as its type and then its words: the header's counts are not read
// by the player.
std::string WithRecords(std::string emf, const std::vector<std::vector<uint32_t>>& records) {
  std::string extra;
  const auto put = [&extra](uint32_t v) {
    for (int k = 0; k < 4; ++k) extra.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
  };
  for (const auto& r : records) {
    put(r.at(0));
    put(static_cast<uint32_t>(4 * (r.size() + 1)));
    for (size_t i = 1; i < r.size(); ++i) put(r[i]);
  }
  emf.insert(emf.size() - 20, extra);
  return emf;
}

TEST(EmfDcPlayerTest, TheClipboardFormOfTheWriterMeasuresInHundredthsOfAMillimetre) {
  EmfWriter emf = EmfWriter::Himetric(2540, 1270);
  emf.SetMapMode(kMmHimetric);
  const uint32_t a = emf.CreatePen(0, 10, 0);
  const uint32_t b = emf.CreateBrush(0, 0xFF, 0);
  emf.SelectObject(a);
  emf.DeleteObject(a);
  const uint32_t c = emf.CreateExtPen(0, 50, 0x00FF00);  // the freed slot again
  emf.SelectObject(c);
  emf.Polygon16({{0, 0}, {100, 0}, {100, -100}});
  const std::string bytes = emf.Finish();
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  EXPECT_EQ(c, 1u);

  EmfHeaderInfo h;
  ASSERT_TRUE(DecodeEmfHeaderInfo(bytes, h));
  EXPECT_EQ((std::vector<int32_t>(h.frame, h.frame + 4)), (std::vector<int32_t>{0, 0, 2540, 1270}));
  EXPECT_EQ((std::vector<int32_t>(h.bounds, h.bounds + 4)), (std::vector<int32_t>{0, 0, 96, 48}));
  EXPECT_EQ(h.handles, 3u);
  std::vector<EmfRecord> records;
  ASSERT_TRUE(ReadEmfRecords(bytes, records));
  EXPECT_EQ(h.records, records.size());
  // The live pen and brush are deleted before the end, stock objects
  // selected first.
  std::vector<uint32_t> deleted;
  for (const EmfRecord& r : records)
    if (r.type == kEmrDeleteObject) deleted.push_back(r.words.at(0));
  EXPECT_EQ(deleted, (std::vector<uint32_t>{1, 1, 2}));

  uint32_t mapMode = 0;
  int32_t penWidth = 0;
  size_t polygonPoints = 0;
  const EmfPlayResult res = PlayEmfWithState(bytes, nullptr, QRectF(), [&](const EmfRecordView& r, const EmfDcState& s) {
    mapMode = s.mapMode;
    if (r.Type() == kEmrPolygon16Rec) {
      penWidth = s.pen.width;
      EmfPolyData p;
      EXPECT_TRUE(DecodeEmfPoly(r, p));
      polygonPoints = p.points.size();
      EXPECT_EQ(p.points.at(2).y, -100);
    }
    return true;
  });
  EXPECT_TRUE(res.whole);
  EXPECT_EQ(mapMode, 3u);
  EXPECT_EQ(penWidth, 50);
  EXPECT_EQ(polygonPoints, 3u);
}

TEST(EmfDcPlayerTest, TheStateFollowsSavesTransformsAndObjectsAndIgnoresFaults) {
  EmfWriter w(100, 100);
  w.SelectPen(0, 0x0000FF);
  const std::string emf = WithRecords(
      w.Finish(), {
                      {33},                                                        // SAVEDC
                      {35, FloatWord(2), 0, 0, FloatWord(2), FloatWord(5), 0},     // scale 2, move 5
                      {33},                                                        // SAVEDC
                      {36, FloatWord(1), 0, 0, FloatWord(1), 0, FloatWord(7), 3},  // then move y 7
                      {35, 0, 0, 0, 0, 0, 0},                                      // singular: ignored
                      {37, 0x7000},                                                // no such handle
                      {34, static_cast<uint32_t>(-1)},                             // back one level
                      {34, static_cast<uint32_t>(-9)},                             // past the saves: ignored
                  });
  std::vector<EmfXform> worlds;
  std::vector<EmfObjectKind> selected;
  const EmfPlayResult res = PlayEmfWithState(emf, nullptr, QRectF(), [&](const EmfRecordView& r, const EmfDcState& s) {
    if (r.Type() == 35 || r.Type() == 36 || r.Type() == 34) worlds.push_back(s.world);
    if (r.Type() == 37) selected.push_back(s.selected);
    return true;
  });
  EXPECT_TRUE(res.whole);
  ASSERT_EQ(worlds.size(), 5u);
  EXPECT_DOUBLE_EQ(worlds[0].m11, 2);
  EXPECT_DOUBLE_EQ(worlds[1].dy, 7);  // the record's transform after the current one
  EXPECT_DOUBLE_EQ(worlds[2].m11, 2) << "a singular transform is ignored";
  EXPECT_DOUBLE_EQ(worlds[3].dy, 0) << "back to the last save";
  EXPECT_DOUBLE_EQ(worlds[4].m11, 2) << "a restore past the saves is ignored";
  ASSERT_GE(selected.size(), 2u);
  EXPECT_EQ(selected.front(), EmfObjectKind::Pen);
  EXPECT_EQ(selected.back(), EmfObjectKind::None) << "a handle outside the table selects nothing";
}

TEST(EmfDcPlayerTest, ThePictureIsDrawnStretchedFromItsFrame) {
  test::EnsureApplication();
  EmfDevice dev(2540, 2540);  // one inch square
  dev.SetPen(0x000000, 40, PenCap::Round, {});
  dev.MoveTo({0, -1270});
  const DevPoint to{2540, -1270};
  dev.PolylineTo(&to, 1);
  dev.SetPixel({635, -635}, 0x0000FF);
  const std::string emf = dev.Finish();
  QImage img(96, 96, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    EXPECT_TRUE(PlayEmfWithState(emf, &p, QRectF(0, 0, 96, 96), nullptr).whole);
  }
  EXPECT_EQ(img.pixel(48, 48), qRgb(0, 0, 0)) << "the line across the middle";
  EXPECT_EQ(img.pixel(48, 20), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(24, 24), qRgb(255, 0, 0)) << "the pixel a quarter in";
}

// A frame whose width does not fit in 32 bits (a damaged or foreign file):
// its width is taken in reals, so the picture is squeezed to the target's
// left edge instead of a wrapped width (an overflow the sanitizer build
// reports) stretching it.
TEST(EmfDcPlayerTest, AFrameWiderThanThirtyTwoBitsStillMapsOntoTheTarget) {
  test::EnsureApplication();
  EmfDevice dev(2540, 2540);
  dev.SetPen(0x000000, 40, PenCap::Round, {});
  dev.MoveTo({0, -1270});
  const DevPoint to{2540, -1270};
  dev.PolylineTo(&to, 1);
  std::string emf = dev.Finish();
  const auto put = [&emf](size_t at, int32_t v) {
    for (int k = 0; k < 4; ++k) emf[at + k] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
  };
  put(24, -1000);      // the frame's left
  put(32, INT32_MAX);  // and right: 2^31 + 999 wide
  EmfHeaderInfo h;
  ASSERT_TRUE(DecodeEmfHeaderInfo(emf, h));
  ASSERT_EQ(h.frame[0], -1000);
  QImage img(96, 96, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    EXPECT_TRUE(PlayEmfWithState(emf, &p, QRectF(0, 0, 96, 96), nullptr).whole);
  }
  for (int x = 1; x < 96; x += 5) EXPECT_EQ(img.pixel(x, 48), qRgb(255, 255, 255)) << x;
}

TEST(EmfDcPlayerTest, TheClipboardKeepsItsFormatsInOrder) {
  test::EnsureApplication();
  const uint32_t own = RegisterClipboardFormat("Krvn Clip 3");
  EXPECT_EQ(RegisterClipboardFormat("KRVN CLIP 3"), own);
  EXPECT_GE(own, kCfFirstRegistered);
  EXPECT_EQ(ClipboardFormatName(own), "Krvn Clip 3");
  {
    ClipboardWriter w;
    w.SetData(own, std::string(4, '\0'));
    w.SetText("caf\xE9");
    w.SetMetafile("not checked here");
  }
  EXPECT_EQ(ClipboardFormats(), (std::vector<uint32_t>{own, kCfText, kCfMetafilePict}));
  std::string text, emf;
  ASSERT_TRUE(ClipboardGetText(text));
  EXPECT_EQ(text, "caf\xE9");
  ASSERT_TRUE(ClipboardGetMetafile(emf));
  EXPECT_EQ(emf, "not checked here");
  EXPECT_FALSE(ClipboardHasFormat(kCfBitmap));
  { ClipboardWriter empty; }
  EXPECT_TRUE(ClipboardFormats().empty());
}

}  // namespace
}  // namespace krvn::platform
