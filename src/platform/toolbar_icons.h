// Toolbar icons: loaded by name from the toolbar folder or from the icons
// built into the program, sized to the configured icon size. A user's
// bitmap icon is converted once to PNG beside it so that the next look-up
// finds the PNG.
//
// Names are compared without regard to case. A name may carry an extension
// (ignored) or be an absolute program path, whose folder then replaces the
// toolbar folder. Built-in icons exist at 16 pixels (NAME), 32 (NAME32) and
// 48 (NAME48); any other size takes the 16-pixel image centred on a
// transparent square.
#pragma once

#include <QtGui/QImage>
#include <cstdint>
#include <string>

class QAbstractButton;

namespace krvn::platform {

// The configured value rounded up to the next of 16, 24, 32, 40 and 48:
// 16 or less gives 16, above 40 gives 48.
int IconSizeRound(int32_t value);
// The name suffix of a size: "" for 16, else its number.
std::string IconSizeSuffix(int size);

// Whether the program carries a built-in icon of exactly this name (with
// its size suffix, if any).
bool BuiltInIconExists(const std::string& name);

// The icon loader. folder is a program path with trailing backslash. With
// exact the image comes at its own size; else it is made size x size:
// smaller images are centred unscaled, larger ones scaled into the square.
// A name found nowhere gives the "_Default" icon; an image that cannot be
// read counts as missing.
QImage IconLoad(const std::string& name, const std::string& folder, int size, bool exact,
                bool externalFirst);

// A button showing an icon at its own size, centred, with no caption.
void ButtonIconSet(QAbstractButton& button, const QImage& image);

}  // namespace krvn::platform
