#include "files/version_probe.h"

#include <fcntl.h>

#include <string_view>

#include "core/messages.h"
#include "files/drawing_header.h"
#include "files/drawing_names.h"
#include "files/kv_loader.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace krvn {

bool ProbeDrawingVersion(const std::string& fileName, int32_t& version, int32_t n) {
  version = 0;
  if (n < 0 || n > 1024) return false;
  const platform::FileDescriptor fd = platform::OpenFile(platform::ToNativePath(fileName), O_RDONLY | O_CLOEXEC);
  if (!fd.valid()) return false;
  for (int64_t base : {32, 64}) {
    char text[5];
    const platform::IoResult r = platform::ReadFullAt(fd.get(), text, sizeof text, base + n);
    if (r.error == 0 && r.bytes == 5 && VersionTextToNumber(std::string_view(text, 5), version)) return true;
  }
  version = 0;
  return false;
}

bool ConvertOldDrawing(const std::string& fileName, const std::string& referenceFolder, bool /*overwrite*/,
                       bool /*followReferences*/, bool /*overwriteReferences*/) {
  std::string source = fileName;
  if (!platform::FileExists(source)) source = referenceFolder + FileNameOf(fileName);
  if (!platform::FileExists(source)) return false;
  // The loader of the older formats reads nothing on this system; the
  // conversion steps have nothing to work on.
  InitFile2Open(false, nullptr);
  const bool loaded = LoadFile(source);
  CloseFile();
  if (!loaded) platform::ShowMessageDialog(msg_get(kMsgOlderDrawingRefused), platform::kMtError, platform::kMbOK);
  return false;
}

bool ConvertOldDrawing(const std::string& fileName, bool overwrite, bool followReferences, bool overwriteReferences) {
  return ConvertOldDrawing(fileName, FolderOf(fileName), overwrite, followReferences, overwriteReferences);
}

}  // namespace krvn
