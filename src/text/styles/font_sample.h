// The sample of a font that the style dialog and the font chooser show: the
// text as large as it fits the panel, drawn from the font's own outlines or
// strokes into an image with the drawing's background colour.
#pragma once

#include <cstdint>
#include <string>

#include <QtCore/QSize>
#include <QtGui/QImage>

#include "core/drawing_state.h"

namespace krvn {

// TrueType (kind 1): the family at the height that keeps the text within
// 90 % of the panel, filled and outlined as the fill record says, bold
// (weight 3) and italic (slant 15 degrees) as asked. A vector font: the
// strokes at the cell height that fills 90 % of the width, not above the
// panel's height, on a baseline raised by a fifth. An unknown font leaves
// the panel empty.
QImage DrawFontSample(QSize panel, const std::string& text, const std::string& fontName, const TTFFillRec& fill,
                      bool bold, bool italic, uint8_t kind);

}  // namespace krvn
