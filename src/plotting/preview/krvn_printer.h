// The printer proxy every plot draws through. A document begun on the
// current printer (or written to a file) gives a drawing device on the
// job's page, and ending the document prints it. In preview mode the job
// is recorded instead, as enhanced metafiles in the printer's device units
// with layer markers where each layer and layout view begins; ending the
// document shows the plot preview, which prints, copies or saves them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "platform/draw_device.h"
#include "platform/emf_recorder.h"

class QPrinter;

namespace krvn {

// What the preview needs to know of the printer's page, in device units.
struct PreviewPaper {
  int32_t physicalWidth = 0;
  int32_t physicalHeight = 0;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t resolutionX = 0;
  int32_t resolutionY = 0;
};

class TKRVNPrinter {
 public:
  TKRVNPrinter();
  ~TKRVNPrinter();

  // Begins a document titled title on the current printer; with a file
  // name the job is written there. With preview the job is recorded. False
  // when the printer cannot take the job.
  bool BeginDoc(const std::string& title, const std::string& fileName, bool preview);
  // Ends the document: the job is printed (or its file closed), or the
  // recorded job is shown in the preview. False when no document was begun
  // or the printer failed it.
  bool EndDoc();
  bool Printing() const { return device_ != nullptr; }
  // Starts another page of the document being printed.
  bool NewPage();
  // The device to draw on: the job's page, or the metafile being recorded;
  // null outside a document.
  platform::DrawDevice* CurrentContext();
  QPrinter* Job() { return job_.get(); }
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }

  // ---- Recording ----
  // Turns recording on (the first metafile begun) or off (the preview
  // shown, then the metafiles freed). Returns the device to draw on.
  platform::DrawDevice* SetPreview(bool on);
  bool Recording() const { return recorder_ != nullptr; }
  // A layer marker where a layer (kind 1) or a layout view (kind 2) begins;
  // none for the address marked last.
  void Mark(uint8_t kind, lgl_addr addr);
  void MarkLayer(lgl_addr addr) { Mark(1, addr); }
  void MarkView(lgl_addr addr) { Mark(2, addr); }
  void AddBitmapBytes(int64_t n) { bitmapBytes_ += n; }
  bool BitmapBudgetSpent() const { return bitmapBytes_ > budget_; }
  // The device for the next drawing: the same metafile when one metafile
  // holds the whole job, else a new one that carries pen, brush, position
  // and clip on.
  platform::DrawDevice* NextMetafile();
  bool KindSeen(int kind) const { return kind == 1 ? seen_[0] : kind == 2 ? seen_[1] : false; }
  void ForgetMarks() {
    seen_[0] = seen_[1] = false;
    lastMarked_ = lgl_addr{-1, 0};
  }
  size_t MetafileCount() const { return recorder_ ? recorder_->Count() : 0; }
  int64_t BitmapBytes() const { return bitmapBytes_; }
  const PreviewPaper& Paper() const { return paper_; }

 private:
  std::unique_ptr<QPrinter> job_;
  std::unique_ptr<platform::PainterDevice> device_;
  std::unique_ptr<platform::EmfRecorder> recorder_;
  std::string title_;
  PreviewPaper paper_;
  bool multiMetafile_ = true;
  int64_t budget_ = 2'097'152;
  int64_t bitmapBytes_ = 0;
  lgl_addr lastMarked_{-1, 0};
  bool seen_[2] = {false, false};
};

TKRVNPrinter& KRVNPrinter();

}  // namespace krvn
