// Miniatures of drawing and symbol files for the open dialogs' preview
// column: a symbol file is opened read-only in the symbol-file space, a
// drawing file on a memory copy in a space of its own; the entities are
// drawn through the normal pipeline into an image of the panel's size,
// scaled so that the drawing fills the panel from its lower-left corner,
// and the file closed again. Neither the file nor the open drawing changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QtGui/QImage>

#include "core/point.h"
#include "database/symbol_table.h"

namespace krvn {

inline constexpr int32_t kMsgPreviewCannotOpen = 1152;
inline constexpr int32_t kMsgPreviewCannotOpenTail = 278;

// Grows the extents lo..hi from the minimum corner to the shape of a
// width x height panel (less a margin of 5 pixels), so the drawing sits at
// the lower left and fills the panel in one direction. False when both
// sides are under one drawing unit.
bool FitExtentsToPanel(point& lo, point& hi, double width, double height);

// Draws the opened drawing r into image (width x height, the drawing
// background around it). False when nothing could be drawn.
// Isometric: turned a quarter of a right angle about z and tilted about x,
// around the centre of the extents, and fitted by the turned box.
bool DrawDrawingPreview(int32_t width, int32_t height, QImage& image, const SymRec& r, bool isometric = false);

struct PreviewDrawingSpace;
class PreviewFileHold;

// Opens fileName (its extension is found as for symbol files), draws it
// and closes it. A file that cannot be opened writes message 1152 + name +
// message 278 on the error line (when report is set) and gives false.
// A drawing file (the drawing extension; a compressed one is unpacked
// first into a passing file of the swap folder) is opened on a memory copy
// in a space of its own, with its header read into private records; the
// entities of its layers that are on are drawn, references to other
// drawings left out.
// With keep, the file stays open in it when it was drawn (what keep held
// before is closed first).
bool PreviewDrawingFile(const std::string& fileName, int32_t loadMode, QImage& image, int32_t height,
                        int32_t width, bool report = true, bool isometric = false, PreviewFileHold* keep = nullptr);

// A drawing or symbol file that a preview keeps open after drawing it, for
// a scene of what it shows: the symbol record of the file (its space, its
// name without extension, its extents) and the entity chains it is made of:
// a symbol file's one chain, or the chains of a drawing's layers that are
// on. Closed by Close, by the next preview that keeps into it, or when it
// goes.
class PreviewFileHold {
 public:
  PreviewFileHold();
  ~PreviewFileHold();
  PreviewFileHold(const PreviewFileHold&) = delete;
  PreviewFileHold& operator=(const PreviewFileHold&) = delete;

  bool Held() const { return held_; }
  const SymRec& Symbol() const { return sym_; }
  const std::vector<lgl_addr>& Chains() const { return chains_; }
  void Close();

 private:
  friend bool PreviewDrawingFile(const std::string&, int32_t, QImage&, int32_t, int32_t, bool, bool,
                                 PreviewFileHold*);
  bool held_ = false;
  bool symbolFileSpace_ = false;  // the symbol-file space is closed with it
  SymRec sym_{};
  std::vector<lgl_addr> chains_;
  std::unique_ptr<PreviewDrawingSpace> drawing_;
};

}  // namespace krvn
