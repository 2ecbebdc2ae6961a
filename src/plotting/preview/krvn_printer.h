// The printer proxy every plot draws through. This is its printing half:
// a document begun on the current printer (or written to a file) gives a
// drawing device on the job's page, and ending the document prints it.
// Recording pages for the preview is the proxy's other half.
#pragma once

#include <memory>
#include <string>

#include "platform/draw_device.h"

class QPrinter;

namespace krvn {

class TKRVNPrinter {
 public:
  TKRVNPrinter();
  ~TKRVNPrinter();

  // Begins a document titled title on the current printer; with a file
  // name the job is written there. preview is accepted for the recording
  // half and prints for now. False when the printer cannot take the job.
  bool BeginDoc(const std::string& title, const std::string& fileName, bool preview);
  // Ends the document: the job is printed (or its file closed). False when
  // no document was begun or the printer failed it.
  bool EndDoc();
  bool Printing() const { return device_ != nullptr; }
  // Starts another page of the document.
  bool NewPage();
  // The device of the page being printed; null outside a document.
  platform::DrawDevice* CurrentContext() { return device_.get(); }
  QPrinter* Job() { return job_.get(); }
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }

 private:
  std::unique_ptr<QPrinter> job_;
  std::unique_ptr<platform::PainterDevice> device_;
  std::string title_;
};

TKRVNPrinter& KRVNPrinter();

}  // namespace krvn
