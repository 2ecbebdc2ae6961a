// The text editor's conversions between code strings and the formatted
// document: tables of code strings loaded and converted back, raw and
// plain text, and damaged code strings.
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <string>

#include "support/krvn_test.h"
#include "support/real_window.h"
#include "text/editor/code_text.h"

namespace krvn::test {
namespace {

class CodeTextTest : public KrvnTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    KrvnTest::SetUp();
  }
  CodeTextBase Base(double h0 = 1) const {
    CodeTextBase b;
    b.fontName = "DejaVu Sans";
    b.height = h0;
    b.colour = 1;
    b.background = 0x00ffffff;
    return b;
  }
  std::string RoundTrip(const std::string& code, double h0 = 1) {
    QTextDocument doc;
    LoadCodeString(doc, code, Base(h0));
    return DocumentToCode(doc, Base(h0));
  }
};

TEST_F(CodeTextTest, CodeStringsComeBackWithOneCodePerChange) {
  struct Case {
    const char* code;
    const char* back;
  };
  const Case cases[] = {
      {"abc", "{abc}"},                                                // the object's format: characters only
      {"{\\H1.5x;b}c", "{\\H1.500000x;b\\H0.666667x;c}"},              // relative heights
      {"a\\\\b\\{\\}", "{a\\\\b\\{\\}}"},                              // escapes kept
      {"\\Oab\\oc", "{\\Oab\\oc}"},                                    // overline as strike-out
      {"\\Lx\\ly", "{\\Lx\\ly}"},                                      // underline
      {"\\A1;m\\A2;t", "{\\A1;m\\A2;t}"},                              // alignment markers
      {"a\\Pb", "{a\\Pb}"},                                            // line breaks
  };
  for (const Case& c : cases) EXPECT_EQ(RoundTrip(c.code), c.back) << c.code;
}

TEST_F(CodeTextTest, HeightsTheUserDidNotChangeKeepTheirStoredValue) {
  // 1.03 x h0 is shown at 16 pixels like h0 itself; it must not become h0.
  EXPECT_EQ(HeightToPixels(1.03, 1), HeightToPixels(1, 1));
  EXPECT_EQ(RoundTrip("\\H1.03x;ab"), "{\\H1.030000x;ab}");
  EXPECT_EQ(RoundTrip("\\H2.2x;q", 3.7), "{\\H2.200000x;q}");

  // A size the user changed reads from its pixels.
  QTextDocument doc;
  LoadCodeString(doc, "\\H1.03x;ab", Base());
  QTextCursor cursor(&doc);
  cursor.select(QTextCursor::Document);
  QTextCharFormat f;
  QFont font;
  font.setPixelSize(32);
  f.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
  cursor.mergeCharFormat(f);
  EXPECT_EQ(DocumentToCode(doc, Base()), "{\\H2.000000x;ab}");
}

TEST_F(CodeTextTest, AlignmentMarkersDifferFromTheBackgroundByFive) {
  EXPECT_EQ(AlignmentMarker(0x00ffffff, 1), QColor(255, 250, 255));
  EXPECT_EQ(AlignmentMarker(0x00000000, 2), QColor(0, 0, 5));
  EXPECT_EQ(AlignmentOfMarker(0x00ffffff, QColor(255, 255, 255)), 0);
  EXPECT_EQ(AlignmentOfMarker(0x00ffffff, QColor(255, 250, 255)), 1);
  EXPECT_EQ(AlignmentOfMarker(0x00ffffff, QColor(1, 2, 3)), 2);  // unknown reads as top
}

TEST_F(CodeTextTest, RawPlainAndStringForms) {
  EXPECT_EQ(CodeToRaw("{a\\Pb\\H2x;c\\\\d}").toStdString(), "a\nb\\H2x;c\\\\d");
  EXPECT_EQ(RawToCode(QString("a\nb\\H2x;c")), "{a\\Pb\\H2x;c}");
  EXPECT_EQ(RawToCode(QString("x\\y")), "{x\\y}");          // typed once, stored once
  EXPECT_EQ(PlainToCode(QString("x\\y{z}\r\nw")), "{x\\\\y\\{z\\}\\Pw}");  // escaped
  EXPECT_EQ(StringEditorText(QString("one\ntwo\r\n")), "onetwo");
}

TEST_F(CodeTextTest, DamagedCodeStringsLoadTheirText) {
  const std::string deep = std::string(40, '{') + "deep" + std::string(3, '}');
  const char* cases[] = {"{{{{open", "\\H1e999x;big", "\\H-3x;neg", "\\C99999;col", "\\fNoSuchFont|b1;f",
                         "\\", "\\H", "}}}close"};
  for (const char* c : cases) {
    QTextDocument doc;
    LoadCodeString(doc, c, Base());
    const std::string back = DocumentToCode(doc, Base());
    EXPECT_EQ(back.front(), '{') << c;
    EXPECT_EQ(back.back(), '}') << c;
  }
  QTextDocument doc;
  LoadCodeString(doc, deep, Base());
  EXPECT_EQ(doc.toPlainText().toStdString(), "deep");
  LoadCodeString(doc, "\\H1e999x;big", Base());
  EXPECT_EQ(doc.toPlainText().toStdString(), "big");
}

}  // namespace
}  // namespace krvn::test
