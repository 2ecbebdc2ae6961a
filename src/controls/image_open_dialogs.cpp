#include "controls/image_open_dialogs.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <utility>

#include "core/folders.h"
#include "core/messages.h"
#include "core/short_strings.h"
#include "controls/file_name_input.h"
#include "controls/file_select_dialogs.h"
#include "controls/preview_open_dialog.h"
#include "platform/paths.h"
#include "platform/qt_text.h"

namespace krvn {

namespace {

ImageOpenRunner g_runner;

bool RunQtDialog(const ImageOpenRequest& q, std::string& chosen) {
  // The chosen image shows in the preview column before it is taken.
  TPreviewOpenDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(platform::Cp1252ToQString(q.title));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(NameFilters(q.filter));
  dialog.setDirectory(platform::Cp1252ToQString(platform::ToNativePath(q.folder)));
  if (!q.fileName.empty()) dialog.selectFile(platform::Cp1252ToQString(platform::ToNativePath(q.fileName)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  chosen = platform::FromNativePath(platform::QStringToCp1252(dialog.selectedFiles().front()));
  return true;
}

std::string StartFolder(int32_t folder) {
  const std::string dir = GetPathFolder(folder, false);
  return platform::FolderExists(dir) ? dir : GetPathFolder(kImageFallbackFolder, false);
}

bool Run(const ImageOpenRequest& q, std::string& chosen) {
  return g_runner ? g_runner(q, chosen) : RunQtDialog(q, chosen);
}

bool HasExtension(const std::string& name, const char* ext) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("\\/");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  return SameTextIgnoringCase(name.substr(dot), ext);
}

}  // namespace

void SetImageOpenRunner(ImageOpenRunner runner) { g_runner = std::move(runner); }

std::string ImageOpenFilter() {
  std::string f;
  for (const int32_t n : {3959, 3452, 3453, 3454, 3960, 3961, 3962, 3963, 3964, 3966}) f += msg_get(n);
  return f;
}

std::string ImageJpgBmpFilter() { return msg_get(5522) + msg_get(3452) + msg_get(3453); }

bool img_open_dialog(int32_t titleMsg, int32_t folder, std::string& fileName) {
  const ImageOpenRequest q{msg_get(titleMsg), ImageOpenFilter(), StartFolder(folder), fileName};
  std::string chosen;
  if (!Run(q, chosen) || chosen.empty()) return false;
  fileName = chosen;
  SetPathFolder(chosen, folder, false);
  return true;
}

bool img_open_jpg_bmp(int32_t folder, std::string& fileName) {
  ImageOpenRequest q{msg_get(kMsgImageJpgBmpTitle), ImageJpgBmpFilter(), StartFolder(folder), fileName};
  for (;;) {
    std::string chosen;
    if (!Run(q, chosen) || chosen.empty()) return false;
    if (HasExtension(chosen, ".JPG") || HasExtension(chosen, ".BMP")) {
      fileName = chosen;
      SetPathFolder(chosen, folder, false);
      return true;
    }
    // The dialog comes back at the file the user chose.
    q.fileName = chosen;
  }
}

}  // namespace krvn
