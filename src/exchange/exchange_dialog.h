// The file dialog of the import and export commands, with the type lists
// and format codes they share: what the chosen filter means to each export.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

class QWidget;

namespace krvn {

// Messages of the dialogs' option boxes.
inline constexpr int32_t kMsgFlattenAllEntities = 7483;
inline constexpr int32_t kMsgExportXRefsAsSymbols = 7484;

// A dialog's type list from message texts, each "description|patterns",
// joined by "|"; "??" in a text becomes the program's major version "21".
std::string ExchangeFilter(std::initializer_list<int32_t> messages);
// The DWG/DXF format code of the export dialog's filter index.
int32_t DrawingExportFormatCode(int32_t filterIndex);
// The 3D model version of the model export dialog's filter index.
int32_t ModelExportVersion(int32_t filterIndex);

// One file dialog of these commands. filterIndex goes in as the entry to
// select and comes back as the chosen one; options is a frame shown below
// the dialog's controls, which stays the caller's.
struct ExchangeDialog {
  std::string title;
  std::string filter;
  std::string defaultExt;
  std::string folder;
  std::string fileName;
  int32_t filterIndex = 1;
  bool save = true;
  QWidget* options = nullptr;
};
// Runs the dialog over the main window in progress state 3; true with the
// chosen program path.
bool RunExchangeDialog(ExchangeDialog& d, std::string& chosen);

}  // namespace krvn
