// The system clipboard under the numbered formats the program counts in:
// text (1), a bitmap (2), a metafile (3) and formats registered by name
// (numbered from 0xC000). Each format travels as MIME data of its own over
// QClipboard: "text/plain", an image, the metafile's bytes as
// "image/x-emf", and a type of our own for each registered name, so that
// other programs see the text, the picture and the metafile, and this
// program recognises its own marks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QtCore/QString>
#include <QtGui/QImage>

class QMimeData;

namespace krvn::platform {

inline constexpr uint32_t kCfText = 1;
inline constexpr uint32_t kCfBitmap = 2;
inline constexpr uint32_t kCfMetafilePict = 3;
inline constexpr uint32_t kCfFirstRegistered = 0xC000;

// The number of a named format, the same for a name given again (letter
// case aside); 0 for an empty name.
uint32_t RegisterClipboardFormat(const std::string& name);
// The name a format was registered under; empty for the numbered ones.
std::string ClipboardFormatName(uint32_t format);
// The MIME type that carries a format; empty for formats without one.
QString ClipboardMimeType(uint32_t format);

// The formats the clipboard holds, in the clipboard's order.
std::vector<uint32_t> ClipboardFormats();
bool ClipboardHasFormat(uint32_t format);

// Fills the clipboard at once: made empty, given every format in the order
// set, and put on the clipboard by Close (or the destructor).
class ClipboardWriter {
 public:
  ClipboardWriter();
  ~ClipboardWriter();
  ClipboardWriter(const ClipboardWriter&) = delete;
  ClipboardWriter& operator=(const ClipboardWriter&) = delete;

  // Windows-1252 text.
  void SetText(std::string_view text);
  void SetImage(const QImage& image);
  void SetMetafile(std::string_view bytes);
  // Bytes under a registered format.
  void SetData(uint32_t format, std::string_view bytes);
  void Close();

 private:
  std::unique_ptr<QMimeData> data_;
};

// What the clipboard holds under a format; false when it holds none.
bool ClipboardGetText(std::string& text);
bool ClipboardGetImage(QImage& image);
bool ClipboardGetMetafile(std::string& bytes);
bool ClipboardGetData(uint32_t format, std::string& bytes);

}  // namespace krvn::platform
