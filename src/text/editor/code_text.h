// The text editor's two views of paragraph text: the code string the
// paragraph object stores ("{\H1.5x;ab\Pc}") and the formatted document
// the editor shows. Heights are shown relative to the object's base height
// h0: a height h is a font of round(16 x h / h0) pixels. A character's
// vertical alignment travels in its background colour (the editor
// background for bottom, green changed by 5 for centre, blue changed by 5
// for top) and overline as strike-out.
//
// Each loaded character also keeps the exact height it was loaded with: a
// height the user did not change converts back exactly, never through the
// rounded pixel size.
#pragma once

#include <cstdint>
#include <string>

#include <QtGui/QColor>
#include <QtCore/QString>

class QTextDocument;
class QTextCharFormat;

namespace krvn {

struct CodeTextBase {
  std::string fontName;      // the object's font
  double height = 1;         // h0, the object's base height
  uint8_t colour = 1;        // palette entry of the text
  uint32_t background = 0;   // 0x00BBGGRR, the editor's background (bottom marker)
  int zoom = 100;            // percent; the document shows every size scaled by it
};

// Pixel size standing for height h, and the height a pixel size stands for.
int HeightToPixels(double h, double h0);
double PixelsToHeight(int pixels, double h0);

// The editor's zoom scales what the document shows, never the size a
// character stands for: each character keeps its unzoomed pixel size, so
// zooming back and forth leaves every height as it was.
int ZoomedPixels(int pixels, int zoom);
// The unzoomed pixel size of a character shown at |zoom|.
int CharPixels(const QTextCharFormat& f, int zoom);
// Gives the format the unzoomed pixel size |pixels|, shown at |zoom|.
void SetCharPixels(QTextCharFormat& f, int pixels, int zoom);
// Every character of the document shown at |to| instead of |from|.
void ZoomDocument(QTextDocument& doc, int from, int to);

// The three marker colours of vertical alignment 0 (bottom), 1, 2 (top).
QColor AlignmentMarker(uint32_t background, int alignment);
// The alignment a background colour marks: any unknown colour reads as top.
int AlignmentOfMarker(uint32_t background, const QColor& colour);

// The code string's runs into the document (cleared first). Code strings
// with unclosed braces, nesting beyond the format stack or numbers out of
// range load as the run parser reads them: text is never lost.
void LoadCodeString(QTextDocument& doc, const std::string& code, const CodeTextBase& base);
// The document back into a code string, each format change written before
// the character it applies to, the whole wrapped in braces.
std::string DocumentToCode(const QTextDocument& doc, const CodeTextBase& base);
// Plain paragraph text: the characters alone, escaped, in braces.
std::string PlainToCode(const QString& text);
// Raw code mode: the code string without its outer braces, "\P" as line
// breaks; and back, nothing escaped.
QString CodeToRaw(const std::string& code);
std::string RawToCode(const QString& text);
// The string editor's answer: line breaks and tabs of returns removed.
std::string StringEditorText(const QString& text);

}  // namespace krvn
