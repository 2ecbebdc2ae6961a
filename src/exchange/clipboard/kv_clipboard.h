// The program's clipboard object: one per process, made on first use. It
// keeps the clipboard settings (the registered marker and orientation
// formats, the number of numbered clips, their folder and file stem, the
// base point of the next clip), owns the metafile renderer of a copy, and
// offers the drawing pipeline the few operations it needs while a copy
// draws into the metafile.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/point.h"
#include "exchange/clipboard/metafile_clip.h"

namespace krvn {

namespace platform {
class ClipboardWriter;
class DrawDevice;
}  // namespace platform

// Message numbers of the clipboard formats' names.
inline constexpr int32_t kMsgClipPrivateFormat = 4793;  // + "3"
inline constexpr int32_t kMsgClipOrientationFormat = 4414;
inline constexpr const char* kClipboardSection = "Clipboard";
// The selection set the clipboard works on.
inline constexpr int32_t kClipSelectionSet = 10;

// One of the five clipboard items of the main menu and standard toolbar.
struct TKVClipboardMenuItem {
  std::string name;
  uint8_t button = 0;
  uint8_t enabled = 1;
};

// The options a copy reads from the INI file.
struct MetafileCopyOptions {
  bool inColour = true;
  bool withBitmap = true;
  bool multiStroke = true;
  double penWidthFactor = 10.0;
};

class TKVClipBoard {
 public:
  TKVClipBoard();
  ~TKVClipBoard();
  TKVClipBoard(const TKVClipBoard&) = delete;
  TKVClipBoard& operator=(const TKVClipBoard&) = delete;

  uint32_t PrivateFormat() const { return privateFormat_; }
  uint32_t OrientationFormat() const { return orientationFormat_; }
  int32_t ClipCount() const { return clipCount_; }
  const std::string& ClipFolder() const { return clipFolder_; }
  const std::string& FileStem() const { return fileStem_; }
  int32_t SelectionSet() const { return kClipSelectionSet; }
  const std::array<TKVClipboardMenuItem, 5>& MenuItems() const { return items_; }
  point BasePoint() const { return basePoint_; }
  void SetBasePoint(point p) { basePoint_ = p; }
  bool Copying() const { return copying_; }
  TKVMetafileClip& MetafileRenderer() { return *renderer_; }

  // The INI options of a copy: CopyInColor, CopyBitmap, MultiStroke (all
  // TRUE by default) and PenWidthFactor (0 means 10).
  static MetafileCopyOptions ReadCopyOptions();
  // Draws the selection set into a metafile and puts it, with a bitmap of
  // it when asked, on the clipboard being written; the copying flag is set
  // meanwhile.
  void PutMetafile(platform::ClipboardWriter& clipboard, const MetafileCopyOptions& options);
  // The same drawing without the clipboard: what PutMetafile puts there.
  MetafileClipResult CopyMetafile(const MetafileCopyOptions& options);

  // ---- for the drawing pipeline while a copy runs --------------------------------
  bool MetafileActive() const;
  platform::DrawDevice* MetafileDC() const;
  // Through the renderer while the copying flag is set; (0, 0) otherwise.
  platform::DevPoint MapPoint(point p);
  void SetStrokeWidth(int32_t strokes) { strokeWidth_ = strokes; }
  int32_t StrokeWidth() const { return strokeWidth_; }
  uint32_t ForeColor(int32_t colour) const;
  uint32_t BackColor(int32_t colour) const;
  // Draws the line with the stored stroke count, only while copying.
  void MetafileLine(point p1, point p2, int32_t colour);

 private:
  friend class TKVMetafileClip;
  uint32_t privateFormat_ = 0;
  uint32_t orientationFormat_ = 0;
  int32_t clipCount_ = 10;
  std::string clipFolder_;
  std::string fileStem_;
  std::array<TKVClipboardMenuItem, 5> items_;
  bool copying_ = false;
  std::unique_ptr<TKVMetafileClip> renderer_;
  int32_t strokeWidth_ = 1;
  point basePoint_{0, 0, 0};
};

// The single clipboard object, made on first use.
TKVClipBoard& GetKVClipBoard();
// Frees the object (the program's end, and tests between cases).
void FreeKVClipBoard();

// The pipeline's line sink for the clipboard target: the owner is the
// pipeline context, whose stroke count it hands on before the line.
uint8_t ClipLineCallback(void* owner, point p1, point p2, int32_t mode, int32_t width, int32_t colour);

}  // namespace krvn
