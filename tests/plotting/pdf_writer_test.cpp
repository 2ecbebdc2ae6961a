// The PDF writer through its caller's entry, SavePreviewAsPdf: page images
// recorded on the metafile recorder, the file's bytes read back (objects by
// the cross-reference table, streams inflated), and the page drawn by
// poppler.
#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtGui/QImage>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/emf_bitmap.h"
#include "platform/emf_recorder.h"
#include "plotting/pdf/emf_to_pdf.h"
#include "plotting/pdf/pdf_file.h"
#include "plotting/pdf/pdf_recompress.h"
#include "plotting/preview/layer_objects.h"
#include "plotting/print_fixture.h"

namespace krvn::test {
namespace {

using platform::DevPoint;
using platform::EmfRecorder;

// A landscape letter page at 100 units an inch, as the preview turns it.
constexpr int32_t kPageW = 1100, kPageH = 850;

std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The objects of a written file, found through its cross-reference table.
struct PdfBytes {
  std::string bytes;
  std::map<int, size_t> offsets;

  explicit PdfBytes(std::string b) : bytes(std::move(b)) {
    const size_t sx = bytes.rfind("startxref\r\n");
    if (sx == std::string::npos) return;
    const size_t xref = std::stoul(bytes.substr(sx + 11));
    if (bytes.compare(xref, 6, "xref\r\n") != 0) return;
    size_t at = xref + 6;
    const size_t sp = bytes.find(' ', at), eol = bytes.find("\r\n", at);
    const int count = std::stoi(bytes.substr(sp + 1, eol - sp - 1));
    at = eol + 2;
    for (int i = 0; i < count; ++i, at += 20)
      if (bytes[at + 17] == 'n') offsets[i] = std::stoul(bytes.substr(at, 10));
  }
  // The object's text from its header to its "endobj".
  std::string object(int n) const {
    const auto it = offsets.find(n);
    if (it == offsets.end()) return std::string();
    const size_t end = bytes.find("endobj", it->second);
    return bytes.substr(it->second, end - it->second);
  }
  // The raw data of stream object n, its length taken from object n + 1.
  std::string rawStream(int n) const {
    const std::string o = object(n);
    const size_t s = o.find("stream\r\n");
    const std::string len = object(n + 1);
    const size_t l = len.find("\r\n");
    if (s == std::string::npos || l == std::string::npos) return std::string();
    return o.substr(s + 8, std::stoul(len.substr(l + 2)));
  }
  std::string stream(int n) const {
    const std::string raw = rawStream(n);
    QByteArray sized(4, '\0');
    const uint32_t hint = 1u << 22;
    for (int i = 0; i < 4; ++i) sized[i] = static_cast<char>((hint >> (24 - 8 * i)) & 0xFF);
    sized += QByteArray(raw.data(), static_cast<qsizetype>(raw.size()));
    const QByteArray plain = qUncompress(sized);
    return std::string(plain.constData(), static_cast<size_t>(plain.size()));
  }
  // Every content stream of the page, joined.
  std::string content() const {
    const std::string array = object(1);
    std::string all;
    size_t at = array.find("[ ");
    while ((at = array.find(" 0 R", at + 1)) != std::string::npos) {
      size_t b = array.rfind('\n', at) + 1;
      all += stream(std::stoi(array.substr(b, at - b)));
    }
    return all;
  }
};

class PdfWriterTest : public PrintTest {
 protected:
  std::string save(const std::vector<std::string>& pages, TLayerObjectsList& layers, const char* name = "out.pdf") {
    const std::string file = nativePath(name);
    // Reference: the recorded page's height, 1,100 units, is 11 inches.
    SavePreviewAsPdf(file, pages, kPageW, layers, kPageH, 11.0, 0, 0, 8.5, 11.0);
    return file;
  }
  std::string save(const std::vector<std::string>& pages) {
    TLayerObjectsList none;
    return save(pages, none);
  }
  static std::vector<std::string> page(const std::function<void(EmfRecorder&)>& draw) {
    EmfRecorder r(kPageW, kPageH, 100, 100);
    draw(r);
    return r.TakeMetafiles();
  }
  static void line(EmfRecorder& r, DevPoint a, DevPoint b) {
    r.MoveTo(a);
    r.PolylineTo(&b, 1);
  }
};

TEST_F(PdfWriterTest, AnEmptyPageGivesTheFixedObjectsAndAMinimalContentStream) {
  const std::string file = save(page([](EmfRecorder&) {}));
  const PdfBytes pdf(ReadAll(file));
  EXPECT_EQ(pdf.bytes.compare(0, 10, "%PDF-1.2\r\n"), 0);
  EXPECT_EQ(pdf.bytes.compare(10, 7, "%\xE2\xE3\xCF\xD3\r\n"), 0);
  EXPECT_EQ(pdf.offsets.at(3), 20u);
  // Every entry of the table points at its object's header.
  for (const auto& [n, at] : pdf.offsets) EXPECT_EQ(pdf.bytes.compare(at, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0) << n;
  EXPECT_EQ(pdf.offsets.size(), 11u);  // 1 to 11: 9 and 10 the stream and its length, 11 the catalog
  EXPECT_EQ(pdf.stream(9), "1 J\r1 j\r0 0 m\r");
  EXPECT_EQ(pdf.object(10), "10 0 obj\r\n" + std::to_string(pdf.rawStream(9).size()) + "\r\n");
  EXPECT_NE(pdf.object(2).find("/ProcSet [ /PDF ]"), std::string::npos);
  EXPECT_EQ(pdf.bytes.find("/OCProperties"), std::string::npos);
  const PdfPage info = PdfInfo(file);
  EXPECT_EQ(info.pages, 1);
  EXPECT_NEAR(info.width, 792, 0.01);
  EXPECT_NEAR(info.height, 612, 0.01);
  ExpectQpdfAccepts(file);
}

TEST_F(PdfWriterTest, LayerMarkersBecomeOptionalContentInListOrder) {
  TLayerObjectsList layers;
  layers.Add({1, 64}, "A", 1);
  layers.Add({1, 128}, "B(1)\\", 1);
  layers.Add({1, 192}, "Unused", 1);
  layers.mode = kLayeringLayers;
  const std::string file = save(page([](EmfRecorder& r) {
                                  r.SetPen(0, 5, platform::PenCap::Round, {});
                                  r.Comment(LayerMarker(1, {1, 128}));
                                  line(r, {100, 650}, {1000, 650});
                                  r.Comment(LayerMarker(1, {1, 64}));
                                  line(r, {100, 250}, {1000, 250});
                                  // A view marker means nothing in layer mode.
                                  r.Comment(LayerMarker(2, {1, 192}));
                                }),
                                layers);
  const PdfBytes pdf(ReadAll(file));
  EXPECT_EQ(pdf.bytes.compare(0, 8, "%PDF-1.5"), 0);
  const std::string content = pdf.content();
  const size_t b = content.find("/OC /lyr1 BDC "), a = content.find(" EMC /OC /lyr0 BDC ");
  ASSERT_NE(b, std::string::npos) << content;
  EXPECT_LT(b, a) << content;
  EXPECT_EQ(content.find("lyr2"), std::string::npos);
  // The pending stroke is painted before the section ends; every BDC ends.
  EXPECT_NE(content.find("S\r EMC "), std::string::npos);
  EXPECT_EQ(content.substr(content.size() - 5), " EMC ");
  EXPECT_NE(pdf.bytes.find("/Name (A)"), std::string::npos);
  EXPECT_NE(pdf.bytes.find("/Name (B\\(1\\)\\\\)"), std::string::npos);
  EXPECT_EQ(pdf.bytes.find("(Unused)"), std::string::npos);
  EXPECT_NE(pdf.bytes.find("/Properties<<\r\n/lyr0 "), std::string::npos);
  EXPECT_NE(pdf.bytes.find("/Order[[(Korvane\xAE Drawing File) "), std::string::npos);
  ExpectQpdfAccepts(file);
  // Both lines are drawn: device row 650 is 199 units from the top.
  const QImage img = RenderPdf(file, 72);
  ASSERT_FALSE(img.isNull());
  EXPECT_LT(qGray(img.pixel(396, qRound(199 * 0.72))), 100);
  EXPECT_LT(qGray(img.pixel(396, qRound(599 * 0.72))), 100) << content;
  EXPECT_GT(qGray(img.pixel(396, 306)), 200);
}

TEST_F(PdfWriterTest, NumbersArePlainDecimals) {
  struct Case {
    double v;
    int digits;
    const char* text;
  };
  const Case cases[] = {{0, 7, "0"},          {1e-6, 7, "0.000001"},   {-2.5, 7, "-2.5"},
                        {1.0 / 3, 7, "0.3333333"}, {12345678, 7, "12345680"}, {792, 7, "792"},
                        {128 / 255.0, 2, "0.5"},   {1, 2, "1"},            {1.23e-9, 7, "0.00000000123"},
                        {-1e-12, 2, "-0.000000000001"}};
  for (const Case& c : cases) EXPECT_EQ(PdfNum(c.v, c.digits), c.text) << c.v;
}

TEST_F(PdfWriterTest, PensBrushesClipsAndPolygonsBecomeOperators) {
  const std::string file = save(page([](EmfRecorder& r) {
    // A colour change strokes what was drawn before it.
    r.SetPen(0x0000FF, 10, platform::PenCap::Round, {});
    line(r, {100, 100}, {200, 100});
    r.SetPen(0x00FF00, 10, platform::PenCap::Round, {});
    line(r, {100, 200}, {200, 200});
    // Segments inside a clip are stroked before its end.
    r.SetClip(50, 50, 600, 600);
    line(r, {100, 300}, {200, 300});
    r.NoClip();
    // A filled, outlined polygon is closed and painted by both rules.
    r.SetBrush(0x0000FF);
    const DevPoint tri[] = {{300, 300}, {400, 300}, {350, 400}};
    const int32_t three = 3;
    r.FillPolyPolygon(tri, &three, 1, true, true);
    r.FillPolyPolygon(tri, &three, 1, true, false);
    // Dashes in points with the rounding carried on.
    r.SetPen(0, 0, platform::PenCap::Flat, {25, 25});
    line(r, {100, 500}, {800, 500});
  }));
  const PdfBytes pdf(ReadAll(file));
  const std::string c = pdf.content();
  EXPECT_NE(c.find("l\rS\r0 1 0 RG\r"), std::string::npos) << c;
  EXPECT_NE(c.find("7.2 w\r"), std::string::npos);
  EXPECT_EQ(c.find("7.2 w\r", c.find("7.2 w\r") + 1), std::string::npos);  // same width: once
  EXPECT_NE(c.find("W* n\r"), std::string::npos);
  EXPECT_NE(c.find("l\rS\rQ\r"), std::string::npos);
  EXPECT_NE(c.find("h\rB*\rQ\r"), std::string::npos);
  EXPECT_NE(c.find("h\rf*\rQ\r"), std::string::npos);
  EXPECT_NE(c.find("[18 18] 0 d\r"), std::string::npos);
  ExpectQpdfAccepts(file);
  const QImage img = RenderPdf(file, 72);
  ASSERT_FALSE(img.isNull());
  // The clipped line: device row 300 is 549 units from the top.
  const QRgb clipped = img.pixel(qRound(150 * 0.72), qRound(549 * 0.72));
  EXPECT_GT(qGreen(clipped), 100);
  EXPECT_LT(qRed(clipped), 100);
  // The triangle's inside is red.
  const QRgb inside = img.pixel(qRound(350 * 0.72), qRound((849 - 330) * 0.72));
  EXPECT_GT(qRed(inside), 200);
  EXPECT_LT(qGreen(inside), 60);
}

// Bitmaps as records carry them: info and bits.
std::string Dib(int32_t w, int32_t h, int bpp, uint32_t used, const std::string& table, const std::string& bits) {
  std::string d(40, '\0');
  const auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(0, 40);
  put(4, static_cast<uint32_t>(w));
  put(8, static_cast<uint32_t>(h));
  put(12, 1u | (static_cast<uint32_t>(bpp) << 16));
  put(32, used);
  return d + table + bits;
}

std::string PageWithBitmap(const std::string& dib, uint32_t infoBytes) {
  platform::EmfBuilder b(kPageW, kPageH, 100, 100);
  platform::EmfOp op;
  op.type = platform::kEmfStretchDiBits;
  op.data = dib;
  op.bmiSize = infoBytes;
  op.dest[0] = 100, op.dest[1] = 100, op.dest[2] = 300, op.dest[3] = 200;
  op.src[2] = 3, op.src[3] = 2;
  op.rop = 0x00CC0020;
  b.Add(op);
  return b.Finish(1);
}

TEST_F(PdfWriterTest, BitmapsBecomeImageObjectsWithRowsBottomFirst) {
  // 3 x 2 pixels, 24 bits: rows of 9 bytes padded to 12, stored blue, green, red.
  std::string bottomUp;
  for (int row = 0; row < 2; ++row) {
    for (int x = 0; x < 3; ++x) bottomUp += std::string{char(x), char(row), char(0x10 * (x + 1))};
    bottomUp += std::string(3, '\0');
  }
  const std::string rgbBottomFirst = std::string("\x10\x00\x00\x20\x00\x01\x30\x00\x02", 9) +
                                     std::string("\x10\x01\x00\x20\x01\x01\x30\x01\x02", 9);
  struct Case {
    const char* name;
    int32_t height;  // negative: stored top row first
    std::string expected;
  };
  const std::string topFirst = rgbBottomFirst.substr(9) + rgbBottomFirst.substr(0, 9);
  const Case cases[] = {{"bottom-up", 2, rgbBottomFirst}, {"top-down", -2, topFirst}};
  for (const Case& c : cases) {
    const std::string file = save({PageWithBitmap(Dib(3, c.height, 24, 0, "", bottomUp), 40)});
    const PdfBytes pdf(ReadAll(file));
    // Content stream 9 ends before the image, which is object 11.
    const std::string image = pdf.object(11);
    EXPECT_NE(image.find("/Width 3\r\n/Height 2\r\n/BitsPerComponent 8\r\n/ColorSpace /DeviceRGB"), std::string::npos)
        << c.name << image;
    EXPECT_EQ(pdf.stream(11), c.expected) << c.name;
    const std::string content = pdf.content();
    EXPECT_NE(content.find("q\r216 0 0 -144 72 540  cm\r/im1 Do\rQ\r"), std::string::npos) << c.name << content;
    EXPECT_NE(pdf.object(2).find("/ProcSet [ /PDF /ImageC ]"), std::string::npos);
    ExpectQpdfAccepts(file);
  }
  // 8 bits with 16 colours: an indexed space of hival 15 and 48 bytes.
  std::string table;
  for (int i = 0; i < 16; ++i) table += std::string{char(i), char(2 * i), char(3 * i), '\0'};
  const std::string file = save({PageWithBitmap(Dib(3, 2, 8, 16, table, std::string(8, '\x05')), 40 + 64)});
  const PdfBytes pdf(ReadAll(file));
  EXPECT_NE(pdf.object(11).find("[ /Indexed /DeviceRGB 15 12 0 R ]"), std::string::npos) << pdf.object(11);
  EXPECT_EQ(pdf.stream(12).size(), 48u);
  EXPECT_EQ(pdf.stream(12).substr(3, 3), std::string("\x03\x02\x01", 3));
  EXPECT_NE(pdf.object(14).find("/ColorSpace 11 0 R"), std::string::npos);
  EXPECT_EQ(pdf.stream(14), std::string(6, '\x05'));
}

TEST_F(PdfWriterTest, DamagedPagesAreConvertedUpToTheFault) {
  const std::string good = page([](EmfRecorder& r) {
    r.SetPen(0, 4, platform::PenCap::Round, {});
    const DevPoint pts[] = {{100, 100}, {500, 100}, {500, 500}};
    r.MoveTo({50, 50});
    r.PolylineTo(pts, 3);
  })[0];
  const std::string bitmapPage = PageWithBitmap(Dib(3, 2, 24, 0, "", std::string(24, '\x7F')), 40);
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string hugeCount = good;
  // The polyline's point count: after header (88), pen, select, delete
  // records; find the record by its type.
  for (size_t at = 88; at + 8 < hugeCount.size();) {
    const uint32_t type = static_cast<uint8_t>(hugeCount[at]);
    const uint32_t size = static_cast<uint8_t>(hugeCount[at + 4]) | static_cast<uint8_t>(hugeCount[at + 5]) << 8;
    if (type == platform::kEmfPolyline16) {
      hugeCount[at + 24] = '\xFF', hugeCount[at + 25] = '\xFF', hugeCount[at + 26] = '\xFF';
      break;
    }
    at += size;
  }
  std::string compressed = bitmapPage;
  compressed[88 + 80 + 16] = 1;  // BI_RLE8
  std::string shortBits = bitmapPage;
  shortBits[88 + 80 + 8] = 100;  // 100 rows claimed
  std::string sixteen = bitmapPage;
  sixteen[88 + 80 + 14] = 16;
  const Case cases[] = {
      {"cut in a record", good.substr(0, good.size() - 30)},
      {"record size past the file", good.substr(0, 96) + std::string("\x36\x00\x00\x00\xF0\xFF\x00\x00", 8)},
      {"point count past the record", hugeCount},
      {"compressed bitmap", compressed},
      {"bits shorter than the header says", shortBits},
      {"16-bit bitmap", sixteen},
      {"no metafile", std::string("not a metafile at all")},
  };
  for (const Case& c : cases) {
    std::string file;
    ASSERT_NO_THROW(file = save({c.bytes, good})) << c.name;
    const PdfBytes pdf(ReadAll(file));
    EXPECT_EQ(PdfInfo(file).pages, 1) << c.name;
    EXPECT_EQ(pdf.bytes.find("/Subtype /Image"), std::string::npos) << c.name;
    // The good page after it is whole.
    EXPECT_NE(pdf.content().find(" l\r"), std::string::npos) << c.name;
  }
}

TEST_F(PdfWriterTest, AFailedSaveLeavesTheOldFile) {
  const std::string file = nativePath("out.pdf");
  { std::ofstream(file) << "old"; }
  // The file is written beside its place first; a folder of that name
  // makes the writing fail.
  std::filesystem::create_directories(file + ".part");
  TLayerObjectsList none;
  const std::vector<std::string> pages = page([](EmfRecorder&) {});
  EXPECT_THROW(SavePreviewAsPdf(file, pages, kPageW, none, kPageH, 11, 0, 0, 8.5, 11), PdfWriteError);
  EXPECT_EQ(ReadAll(file), "old");
  EXPECT_THROW(SavePreviewAsPdf(nativePath("no such folder/out.pdf"), pages, kPageW, none, kPageH, 11, 0, 0, 8.5, 11),
               PdfWriteError);
  // An empty name writes nothing and reports nothing.
  EXPECT_NO_THROW(SavePreviewAsPdf("", pages, kPageW, none, kPageH, 11, 0, 0, 8.5, 11));
}

// "New Compression": qpdf writes the file again, whole or not at all.
TEST_F(PdfWriterTest, NewCompressionRewritesTheFileAndLeavesOneItCannotReadAlone) {
  const std::vector<std::string> pages = page([](EmfRecorder& r) {
    for (int32_t i = 0; i < 200; ++i) line(r, {10 + i, 10}, {1000 - i, 800});
  });
  TLayerObjectsList none;
  const std::string plain = nativePath("plain.pdf"), packed = nativePath("packed.pdf");
  SavePreviewAsPdf(plain, pages, kPageW, none, kPageH, 11, 0, 0, 8.5, 11);
  Write_Ini_Bool("PDF", "New Compression", true);
  SavePreviewAsPdf(packed, pages, kPageW, none, kPageH, 11, 0, 0, 8.5, 11);
  Write_Ini_Bool("PDF", "New Compression", false);
  EXPECT_NE(ReadAll(packed), ReadAll(plain));
  EXPECT_FALSE(std::filesystem::exists(packed + ".part"));
  const PdfPage info = PdfInfo(packed);
  EXPECT_EQ(info.pages, 1);
  EXPECT_NEAR(info.width, 792, 0.01);
  ExpectQpdfAccepts(packed);

  const std::string bad = nativePath("bad.pdf");
  { std::ofstream(bad) << "not a PDF file"; }
  EXPECT_FALSE(RecompressPdf(bad));
  EXPECT_EQ(ReadAll(bad), "not a PDF file");
  EXPECT_FALSE(std::filesystem::exists(bad + ".part"));
}

}  // namespace
}  // namespace krvn::test
