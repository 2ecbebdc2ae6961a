// The image file dialogs: the open dialog for every image kind the
// program reads, and the one restricted to JPEG and bitmap files. Both
// start in a folder of the folder table (entry 30 when that folder does not
// exist) and remember the chosen file's folder there. A test or a macro run
// may put its own chooser in place of the dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace krvn {

inline constexpr int32_t kMsgImageJpgBmpTitle = 5523;
inline constexpr int32_t kImageFallbackFolder = 30;

// What one showing of the dialog asks: its title, the filter (Windows
// form, name and patterns separated by "|"), the start folder and the name.
struct ImageOpenRequest {
  std::string title;
  std::string filter;
  std::string folder;
  std::string fileName;
};

// The chooser: the chosen file (a program path) out, false when cancelled.
using ImageOpenRunner = std::function<bool(const ImageOpenRequest& request, std::string& chosen)>;
void SetImageOpenRunner(ImageOpenRunner runner);

// The filters of the two dialogs, joined from the message files.
std::string ImageOpenFilter();
std::string ImageJpgBmpFilter();

// The dialog titled with message titleMsg; on OK fileName becomes the
// chosen file and entry folder of the folder table its folder.
bool img_open_dialog(int32_t titleMsg, int32_t folder, std::string& fileName);
// The same for JPEG and bitmap files only: a file of another extension
// shows the dialog again; false when cancelled.
bool img_open_jpg_bmp(int32_t folder, std::string& fileName);

}  // namespace krvn
