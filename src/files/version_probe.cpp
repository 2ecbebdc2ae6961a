#include "files/version_probe.h"

#include <string_view>

#include "core/messages.h"
#include "files/drawing_header.h"
#include "files/drawing_names.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace krvn {

bool ProbeDrawingVersion(const std::string& fileName, int32_t& version, int32_t n) {
  version = 0;
  if (n < 0 || n > 1024) return false;
  const platform::FileDescriptor fd = platform::OpenFile(platform::ToNativePath(fileName), platform::FileAccess::Read);
  if (!fd.valid()) return false;
  for (int64_t base : {32, 64}) {
    char text[5];
    const platform::IoResult r = platform::ReadFullAt(fd.get(), text, sizeof text, base + n);
    if (r.error == 0 && r.bytes == 5 && VersionTextToNumber(std::string_view(text, 5), version)) return true;
  }
  version = 0;
  return false;
}

bool ProbeNewerDrawing(const std::string& fileName, int32_t& version) {
  version = 0;
  const platform::FileDescriptor fd = platform::OpenFile(platform::ToNativePath(fileName), platform::FileAccess::Read);
  if (!fd.valid()) return false;
  char sig[37];
  const platform::IoResult r = platform::ReadFullAt(fd.get(), sig, sizeof sig, 64);
  if (r.error != 0 || r.bytes != static_cast<int64_t>(sizeof sig) || sig[0] != 36) return false;
  const std::string_view prefix(sig + 1, 30);
  if (prefix != "Korvane drawing file. version " && prefix != "Korvane lyr set file. version ") return false;
  return NewerVersionText(std::string_view(sig + 1 + 30, 5), version);
}

}  // namespace krvn
