#include "plotting/plotter/batch_source.h"

#include "core/global_state.h"
#include "core/short_strings.h"

namespace krvn {

namespace {

BatchPlotRunSource*& RunSlot() {
  static BatchPlotRunSource* installed = nullptr;
  return installed;
}
MacroPlotSource*& MacroSlot() {
  static MacroPlotSource* installed = nullptr;
  return installed;
}
BatchPlotRunSource& Run() {
  static BatchPlotRunSource none;
  return RunSlot() ? *RunSlot() : none;
}
MacroPlotSource& Macro() {
  static MacroPlotSource none;
  return MacroSlot() ? *MacroSlot() : none;
}

void ResetBatchSources() {
  RunSlot() = nullptr;
  MacroSlot() = nullptr;
  Batcher() = TBatcher();
}
KRVN_GLOBAL_RESET(&ResetBatchSources);

std::string Cut255(const std::string& s) { return s.size() > 255 ? s.substr(0, 255) : s; }

// The name with the extension, adding only what it lacks: a name that
// has it already stays, one that ends with a point takes the text alone.
std::string WithExtension(const std::string& name, const std::string& ext) {
  const size_t dot = name.find_last_of('.');
  const size_t folder = name.find_last_of("\\/");
  if (dot != std::string::npos && (folder == std::string::npos || dot > folder) &&
      SameTextIgnoringCase(std::string_view(name).substr(dot + 1), ext))
    return name;
  if (!name.empty() && name.back() == '.') return name + ext;
  return name + "." + ext;
}

}  // namespace

BatchPlotRunSource* SetBatchPlotRunSource(BatchPlotRunSource* source) {
  BatchPlotRunSource* old = RunSlot();
  RunSlot() = source;
  return old;
}

MacroPlotSource* SetMacroPlotSource(MacroPlotSource* source) {
  MacroPlotSource* old = MacroSlot();
  MacroSlot() = source;
  return old;
}

TBatcher& Batcher() {
  static TBatcher batcher;
  return batcher;
}

bool TBatcher::MacroPlot(MacroPlotRequest& request) {
  if (SourceKind() != 2) return false;
  request = Macro().PlotRequest();
  return true;
}

int32_t TBatcher::SourceKind() {
  if (Run().IsRunning()) return 1;
  if (Macro().IsOpen()) {
    if (Macro().OwnerRunning()) return 2;
    // The macro that opened the plot has ended: nobody will close it.
    Macro().Close();
  }
  return 0;
}

int32_t TBatcher::PrinterIndex() {
  switch (SourceKind()) {
    case 1: return Run().PrinterIndex();
    case 2: return Macro().PrinterIndex();
    default: return -1;
  }
}

std::string TBatcher::PrinterName() {
  switch (SourceKind()) {
    case 1: return Cut255(Run().PrinterName());
    case 2: return Cut255(Macro().PrinterName());
    default: return {};
  }
}

std::string TBatcher::PrinterBinName() { return SourceKind() == 1 ? Cut255(Run().BinName()) : std::string(); }

int32_t TBatcher::PaperCode() { return SourceKind() == 2 ? Macro().PaperCode() : 0; }
int32_t TBatcher::CustomPaperWidth() { return SourceKind() == 2 ? Macro().PaperWidth() : 0; }
int32_t TBatcher::CustomPaperLength() { return SourceKind() == 2 ? Macro().PaperLength() : 0; }
bool TBatcher::CustomPaperWanted() { return SourceKind() == 2 && Macro().PaperCode() != 0; }

bool TBatcher::CustomPaperValid() {
  return CustomPaperWanted() && Macro().PaperWidth() > 0 && Macro().PaperLength() > 0;
}

bool TBatcher::Preview() {
  switch (SourceKind()) {
    case 1: return Run().OutputKind() == 3;
    case 2: return Macro().Preview();
    default: return false;
  }
}

bool TBatcher::StopAfterPrinterChecks() {
  switch (SourceKind()) {
    case 1: return Run().StopAfterChecks();
    case 2: return Macro().StopAfterChecks();
    default: return false;
  }
}

bool TBatcher::PlotToFile() {
  switch (SourceKind()) {
    case 1: return Run().OutputKind() == 1 || Run().OutputKind() == 2;
    case 2: return Macro().PlotToFile();
    default: return false;
  }
}

std::string TBatcher::PenTableName() {
  switch (SourceKind()) {
    case 1: return Cut255(Run().PenTableName());
    case 2: return Cut255(Macro().PenTableName());
    default: return {};
  }
}

void TBatcher::SetErrorText(const std::string& text) {
  switch (SourceKind()) {
    case 1: Run().SetErrorText(Cut255(text)); break;
    case 2: Macro().SetErrorText(Cut255(text)); break;
    default: break;
  }
}

std::string TBatcher::DrivenFileName(const std::string& title, const std::string& ext) {
  switch (SourceKind()) {
    case 1: {
      std::string folder = Run().OutputFolder();
      if (!folder.empty() && folder.back() != '\\') folder += '\\';
      return Cut255(WithExtension(folder + title + Run().NameSuffix(), ext));
    }
    case 2: return Cut255(Macro().PlotFileName());
    default: return {};
  }
}

uint8_t TBatcher::PdfLayering() { return SourceKind() == 1 ? Run().PdfLayering() : 1; }

int32_t TBatcher::Copies() { return SourceKind() == 1 ? Run().Copies() : 0; }

void TBatcher::SetPlotFileName(const std::string& name) {
  plotFileName_ = Cut255(name);
  if (SourceKind() == 1) Run().SetPlotFileName(plotFileName_);
}

}  // namespace krvn
