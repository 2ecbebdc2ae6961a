// The program's side of the SketchUp export: the save dialog's reference
// choice, the temporary binding of references as symbols, and the call of
// the exporter plug-in, loaded from the program's plug-in folder for the
// one export.
//
// The plug-in writes versions up to 2015 itself. A newer version would be
// made by SketchUp's converter, which has no Linux form: such a version is
// refused with our message before anything is written. The 64-bit test of
// the converter's own platform has no meaning here and is not made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class QFrame;
class QGroupBox;
class QRadioButton;
class QWidget;

namespace krvn {

inline constexpr int32_t kMsgSkpExportDone = 5653;
inline constexpr int32_t kMsgSkpExportFailed = 6718;
inline constexpr int32_t kMsgSkpExportVersionRefused = 7581;
// The reference choice of the save dialog: its caption and two items.
inline constexpr int32_t kMsgSkpXrefGroup = 5183;
inline constexpr int32_t kMsgSkpXrefLeaveOut = 5180;
inline constexpr int32_t kMsgSkpXrefAsSymbols = 5182;
// The newest version the plug-in writes.
inline constexpr int32_t kSkpNewestPluginVersion = 2015;
// The temporary mark of the instances bound for one export.
inline constexpr uint8_t kSkpExportBindMark = 1;

inline constexpr const char* kSkpExporterLibrary = "kvskpexporter.so";
// The plug-in's export, C linkage; the host handle is the program's KrvnHost.
using SkpExportFn = int32_t (*)(const void* host, int32_t layerScope, const char* path, int32_t version);

// Writes the active drawing as a model file of the version (2019 ... 2013,
// 8, 7); with xrefsAsSymbols the references are bound as temporary symbols
// for the export and removed again after it, whatever its result.
bool SkpExportFile(const std::string& fileName, bool xrefsAsSymbols, int32_t version);

// The reference choice below the save dialog's own controls: a borderless
// panel whose radio group leaves references out (item 0) or exports them
// as symbols (item 1), set from "Export XRefs as Symbols". The program's
// key filter is off while the dialog exists.
class TSkpExportDialog {
 public:
  TSkpExportDialog();
  ~TSkpExportDialog();
  TSkpExportDialog(const TSkpExportDialog&) = delete;
  TSkpExportDialog& operator=(const TSkpExportDialog&) = delete;

  QWidget* Frame();
  bool SkpExportXrefsAsSymbols() const;

 private:
  std::unique_ptr<QFrame> panel_;
  QGroupBox* group_ = nullptr;
  QRadioButton* items_[2]{};
  int hook_ = 0;
};

}  // namespace krvn
