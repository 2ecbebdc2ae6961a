// The preview of line types and hatch patterns: while a command offers them
// on its function keys a small tool window shows the style a key names, and
// the managers paint their own panels with the same routine. A preview is
// drawn through the drawing pipeline onto a surface of its own, in a view of
// 999 by 999 drawing units, so the drawing window's images, view and
// display list are never touched.
#pragma once

#include <QtGui/QImage>
#include <cstdint>
#include <string>

class QAction;

namespace krvn {

class THatchPatternData;
class TLinePatternData;

inline constexpr int32_t kPreviewOff = 0;
inline constexpr int32_t kPreviewLineType = 2;
inline constexpr int32_t kPreviewHatch = 3;
inline constexpr int32_t kPreviewClip = 4;
inline constexpr int32_t kPreviewSizeMin = 128;
inline constexpr int32_t kPreviewSizeMax = 512;

// Modes 2 to 4 show the preview window (when the main window is up), any
// other mode hides it and is kept as 0; the mode stored before.
int32_t preview_mode_set(int32_t mode);
int32_t preview_mode_get();
// Clamps the size to 128..512, sizes the preview window's panel and keeps
// it in the INI file.
void preview_size_set(int32_t& size);

struct StylePreviewRequest {
  int32_t mode = kPreviewOff;
  int32_t width = 0;
  int32_t height = 0;
  bool showCaption = false;
  // The caller's settings of the style, when it has them (the managers'
  // pending edits); null to take the drawing's or the file's.
  const THatchPatternData* hatch = nullptr;
  const TLinePatternData* line = nullptr;
  bool fileOnly = false;  // never the definition stored in the drawing
  std::string name;
};

// Draws the style into image (made width x height, the drawing windows'
// background). False when nothing was drawn: an unknown name, a pattern
// without lines, a mode other than 2 and 3 (clips answer false until the
// clipboard's clips exist) or a width below 1.
bool draw_style_preview(const StylePreviewRequest& request, QImage& image);
// The scale a pattern is drawn at in a preview.
double hatch_preview_scale(const StylePreviewRequest& request);
// The preview window's caption, set by a successful preview asked to show
// it.
const std::string& preview_caption();

// The preview window draws the style a function key names while it is
// shown (the function-key column calls it when the mouse enters a key;
// while messages are suppressed the keys name no styles and a hover draws
// nothing). A command shows its own style with hover off.
void preview_show_style(const std::string& caption, bool hover = true);
// The preview window's panel as last drawn (null before it exists).
const QImage* preview_window_image();

// A menu item's caption and shortcut from one text, "caption|shortcut": one
// character after the bar is Ctrl with that character, a longer text is
// read as a shortcut text; without a bar, or with nothing after it, the
// item takes the caption alone.
void menu_caption_set(QAction* item, const std::string& text);
// The handler of keys that do nothing.
inline void lbl_noop(int32_t /*a*/, int32_t /*b*/) {}

}  // namespace krvn
