// Two services of the drawing window that work on its picture as a whole:
// saving what the window shows as an image file, and showing the window
// see-through as the drawing's transparency settings ask.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QtGui/QImage>

class QWidget;

namespace krvn {

class DrawingSurface;

// The visible drawing: the drawing rectangle of the back buffer (the part
// the window copies to the screen), on an image of the client size.
QImage VisibleDrawingImage(DrawingSurface& surface);

// Asks for the name of the image file (program path), preset to the name
// given; "" when the user cancels.
using ImageFileAsk = std::function<std::string(QWidget* parent, const std::string& presetName)>;

// Writes the visible drawing to fileName (a program path) without asking,
// or, when fileName is empty, to the file the user names: through ask when
// one is given, otherwise through the image save dialog, preset to the
// drawing's title, which writes every format it lists (the preview image
// extension when the name has none) and asks before replacing a file.
// Without the dialog the format follows the extension (".bmp" when there
// is none). The file is replaced only once the image is written whole.
// False when nothing was written: cancelled, a format this system cannot
// write, or a file that cannot be written.
bool SaveWindowImage(DrawingSurface& surface, const std::string& fileName, const std::string& title,
                     QWidget* parent = nullptr, const ImageFileAsk& ask = nullptr);

// The opacity the drawing's transparency settings give, 0..1: 1 while
// alpha blending is off, else the alpha value / 255, never below the 10 %
// the transparency command allows.
double DrawingWindowOpacity();
// The drawing's alpha value (0..255) and alpha-blend flag; setting the
// value sets the flag exactly when the value is not 255 (opaque).
uint8_t DrawingAlphaValue();
bool DrawingAlphaBlend();
void SetDrawingAlpha(uint8_t alpha);
// Puts the drawing's transparency in force on the window: a top-level
// window takes it as its window opacity, a window inside the main window's
// area as an opacity effect over its contents (none while it is opaque).
void ApplyWindowTransparency(QWidget* window);

}  // namespace krvn
