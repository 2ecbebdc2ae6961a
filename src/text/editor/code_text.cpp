#include "text/editor/code_text.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <QtGui/QTextBlock>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include "core/palette.h"
#include "core/short_strings.h"
#include "platform/cp1252.h"
#include "platform/qt_colour.h"
#include "platform/qt_text.h"
#include "fonts/font_cache.h"
#include "fonts/font_name_lists.h"
#include "text/runs/rtf_text.h"
#include "fonts/ttf_fonts.h"

namespace krvn {

namespace {

// The exact height a character was loaded with, and the pixel size it was
// shown at: as long as the size is unchanged the height stands.
constexpr int kPropHeight = QTextFormat::UserProperty + 1;
constexpr int kPropPixels = QTextFormat::UserProperty + 2;
// The unzoomed pixel size, as long as the shown size is its zoomed one.
constexpr int kPropUnzoomed = QTextFormat::UserProperty + 3;

QColor Rgb(uint32_t rgb) { return platform::ToQColor(rgb); }
uint32_t RgbOf(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}

int Nudge(int component) { return component < 251 ? component + 5 : component - 5; }

bool IsVectorFont(const std::string& name) { return FontKnown(LoadableFontNames(kFontKindVector), name); }

// The face name as the code string writes it: a vector font without ".shx".
std::string FaceOf(const QTextCharFormat& f) {
  const QStringList families = f.fontFamilies().toStringList();
  return platform::QStringToCp1252(families.isEmpty() ? f.font().family() : families.front());
}

std::string Escaped(char32_t u) {
  switch (u) {
    case '\n':  // Qt's line break
    case '\r':
    case '\v':
    case 0x2029:  // a paragraph break of the document
    case 0x2028:
      return "\\P";
    case '\\':
      return "\\\\";
    case '{':
      return "\\{";
    case '}':
      return "\\}";
    default:
      return platform::QStringToCp1252(QString::fromUcs4(&u, 1));
  }
}

struct WrittenState {
  std::string face;
  bool bold = false, italic = false, underline = false, overline = false;
  int colour = 1;
  double height = 1;
  int alignment = 0;
};

double HeightOf(const QTextCharFormat& f, double h0, int zoom) {
  const int px = CharPixels(f, zoom);
  if (f.hasProperty(kPropHeight) && f.intProperty(kPropPixels) == px) return f.doubleProperty(kPropHeight);
  return PixelsToHeight(px, h0);
}

}  // namespace

int HeightToPixels(double h, double h0) {
  if (!(h0 > 0) || !std::isfinite(h)) return 16;
  const double px = std::nearbyint(16.0 * h / h0);
  return px < 1 ? 1 : px > 16 * 64 ? 16 * 64 : static_cast<int>(px);
}

double PixelsToHeight(int pixels, double h0) { return pixels * h0 / 16.0; }

int ZoomedPixels(int pixels, int zoom) {
  const double px = std::nearbyint(pixels * static_cast<double>(zoom) / 100.0);
  return px < 1 ? 1 : px > 16 * 64 * 8 ? 16 * 64 * 8 : static_cast<int>(px);
}

int CharPixels(const QTextCharFormat& f, int zoom) {
  const int shown = f.font().pixelSize();
  if (shown <= 0) return 16;  // the document's default: the base height
  if (f.hasProperty(kPropUnzoomed)) {
    const int unzoomed = f.intProperty(kPropUnzoomed);
    if (unzoomed > 0 && ZoomedPixels(unzoomed, zoom) == shown) return unzoomed;
  }
  if (zoom <= 0) return shown;
  const double px = std::nearbyint(shown * 100.0 / zoom);
  return px < 1 ? 1 : static_cast<int>(px);
}

void SetCharPixels(QTextCharFormat& f, int pixels, int zoom) {
  QFont font;
  font.setPixelSize(ZoomedPixels(pixels, zoom));
  f.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
  f.setProperty(kPropUnzoomed, pixels);
}

void ZoomDocument(QTextDocument& doc, int from, int to) {
  if (from == to) return;
  // Formats are collected first: changing one splits the fragments walked.
  struct Piece {
    int start, length, pixels;
  };
  std::vector<Piece> pieces;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    pieces.push_back(Piece{block.position(), 0, CharPixels(block.charFormat(), from)});
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (frag.isValid()) pieces.push_back(Piece{frag.position(), frag.length(), CharPixels(frag.charFormat(), from)});
    }
  }
  QTextCursor cursor(&doc);
  cursor.beginEditBlock();
  for (const Piece& p : pieces) {
    QTextCharFormat f;
    SetCharPixels(f, p.pixels, to);
    if (p.length == 0) {
      // An empty line's own format: what is typed there next.
      cursor.setPosition(p.start);
      QTextCharFormat blockFormat = cursor.blockCharFormat();
      blockFormat.merge(f);
      cursor.setBlockCharFormat(blockFormat);
      continue;
    }
    cursor.setPosition(p.start);
    cursor.setPosition(p.start + p.length, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(f);
  }
  cursor.endEditBlock();
}

QColor AlignmentMarker(uint32_t background, int alignment) {
  QColor c = Rgb(background);
  if (alignment == 1) c.setGreen(Nudge(c.green()));
  if (alignment == 2) c.setBlue(Nudge(c.blue()));
  return c;
}

int AlignmentOfMarker(uint32_t background, const QColor& colour) {
  for (int a = 0; a < 2; ++a)
    if (RgbOf(AlignmentMarker(background, a)) == RgbOf(colour)) return a;
  return 2;
}

void LoadCodeString(QTextDocument& doc, const std::string& code, const CodeTextBase& base) {
  doc.clear();
  QTextCursor cursor(&doc);
  const TRTFText runs(base.colour, true, code, base.fontName, base.height);
  for (int32_t i = 0; i < runs.RunCount(); ++i) {
    TMTextObject run;
    if (!runs.GetRun(i, run)) continue;
    QTextCharFormat f;
    const std::string face = run.FontName().empty() ? base.fontName : run.FontName();
    f.setFontFamilies({platform::Cp1252ToQString(face)});
    const int px = HeightToPixels(run.format.height, base.height);
    SetCharPixels(f, px, base.zoom);
    f.setFontFamilies({platform::Cp1252ToQString(face)});
    f.setProperty(kPropHeight, run.format.height);
    f.setProperty(kPropPixels, px);
    f.setFontWeight((run.format.flags & 1) ? QFont::Bold : QFont::Normal);
    f.setFontItalic((run.format.flags & 2) != 0);
    f.setFontUnderline((run.format.flags & 4) != 0);
    f.setFontStrikeOut((run.format.flags & 8) != 0);
    f.setForeground(Rgb(ClrDisplayRGB(run.format.colour)));
    f.setBackground(AlignmentMarker(base.background, run.format.alignment > 2 ? 2 : run.format.alignment));
    std::string text = run.text;
    for (char& c : text)
      if (c == '\r') c = '\n';
    cursor.insertText(platform::Cp1252ToQString(text), f);
  }
}

std::string DocumentToCode(const QTextDocument& doc, const CodeTextBase& base) {
  std::string out;
  WrittenState last;
  last.face = base.fontName;
  last.colour = base.colour;
  last.height = base.height;
  bool firstBlock = true;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (!firstBlock) out += "\\P";
    firstBlock = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      const QTextCharFormat f = frag.charFormat();
      const std::string face = FaceOf(f);
      const bool bold = f.fontWeight() >= QFont::Bold, italic = f.fontItalic();
      const bool underline = f.fontUnderline(), overline = f.fontStrikeOut();
      const int colour =
          f.foreground().style() == Qt::NoBrush ? last.colour : ColorToPaletteIndex(RgbOf(f.foreground().color()), false);
      const double h = HeightOf(f, base.height, base.zoom);
      const int alignment =
          f.background().style() == Qt::NoBrush ? 0 : AlignmentOfMarker(base.background, f.background().color());
      std::string codes;
      if (!SameTextIgnoringCase(face, last.face) || bold != last.bold || italic != last.italic) {
        char buf[160];
        if (IsVectorFont(face)) {
          std::snprintf(buf, sizeof buf, "\\f%s.shx|b%d|i%d|c%d|p%d;", face.c_str(), bold ? 1 : 0, italic ? 1 : 0, 0, 0);
        } else {
          TFontLogMetric m;
          TrueTypeFamilyFind(face, m);
          std::snprintf(buf, sizeof buf, "\\f%s|b%d|i%d|c%d|p%d;", face.c_str(), bold ? 1 : 0, italic ? 1 : 0,
                        m.lfCharSet, m.lfPitchAndFamily & 3);
        }
        codes += buf;
        last.face = face;
        last.bold = bold;
        last.italic = italic;
      }
      if (underline != last.underline) codes += underline ? "\\L" : "\\l";
      if (overline != last.overline) codes += overline ? "\\O" : "\\o";
      last.underline = underline;
      last.overline = overline;
      if (colour != last.colour) {
        codes += "\\C" + std::to_string(colour) + ";";
        last.colour = colour;
      }
      if (h != last.height && last.height > 0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "\\H%0.6fx;", std::nearbyint(h * 1000000.0 / last.height) / 1000000.0);
        codes += buf;
        last.height = h;
      }
      if (alignment != last.alignment) {
        codes += "\\A" + std::to_string(alignment) + ";";
        last.alignment = alignment;
      }
      out += codes;
      for (const char32_t u : frag.text().toUcs4()) out += Escaped(u);
    }
  }
  return "{" + out + "}";
}

std::string PlainToCode(const QString& text) {
  QString t = text;
  t.replace("\r\n", "\n");  // one break, as the control's CR LF pair is
  std::string out;
  for (const char32_t u : t.toUcs4()) out += Escaped(u);
  return "{" + out + "}";
}

QString CodeToRaw(const std::string& code) {
  std::string s = code;
  if (s.size() >= 2 && s.front() == '{' && s.back() == '}') s = s.substr(1, s.size() - 2);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      if (s[i + 1] == 'P') {
        out += '\n';
        ++i;
        continue;
      }
      out += s[i];
      out += s[++i];  // every other sequence shown as it is, "\\" included
      continue;
    }
    out += s[i];
  }
  return platform::Cp1252ToQString(out);
}

std::string RawToCode(const QString& text) {
  QString t = text;
  t.replace("\r\n", "\n");
  std::string out;
  for (const char32_t u : t.toUcs4()) {
    if (u == '\n') {
      out += "\\P";  // the editor's line break
      continue;
    }
    if (u == '\r' || u == '\v' || u == 0x2029 || u == 0x2028) {
      out += "\\P";
      continue;
    }
    out += platform::QStringToCp1252(QString::fromUcs4(&u, 1));
  }
  return "{" + out + "}";
}

std::string StringEditorText(const QString& text) {
  std::string out;
  for (const char32_t u : text.toUcs4()) {
    if (u == '\r' || u == '\n' || u == '\v' || u == 0x2029 || u == 0x2028) continue;
    out += platform::QStringToCp1252(QString::fromUcs4(&u, 1));
  }
  return out;
}

}  // namespace krvn
