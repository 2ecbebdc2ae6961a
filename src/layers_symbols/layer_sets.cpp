#include "layers_symbols/layer_sets.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/messages.h"
#include "core/short_strings.h"
#include "layers_symbols/layer_files.h"
#include "platform/paths.h"

namespace krvn {

namespace {

std::string WithoutExtension(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

}  // namespace

std::string LyrSetFolder(const std::string& controlFile) { return WithoutExtension(controlFile); }

std::string LyrSetLayerFile(const std::string& controlFile, int32_t number) {
  const std::string folder = LyrSetFolder(controlFile);
  const size_t slash = folder.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? folder : folder.substr(slash + 1);
  return folder + "\\" + base + std::to_string(number) + msg_get(kMsgLayerFileExt);
}

void LyrSetDelete(const std::string& controlFile) {
  if (platform::FileExists(controlFile)) platform::DeleteFile(controlFile);
  const std::string folder = LyrSetFolder(controlFile);
  if (!platform::FolderExists(folder)) return;
  const std::string ext = AnsiUpperCase(msg_get(kMsgLayerFileExt));
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path native(platform::ToNativePath(folder));
  std::vector<fs::path> doomed;
  for (const fs::directory_entry& entry : fs::directory_iterator(native, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = AnsiUpperCase(entry.path().filename().string());
    if (!ext.empty() && name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
      doomed.push_back(entry.path());
  }
  for (const fs::path& p : doomed) fs::remove(p, ec);
  // A folder that still holds other files stays; the failure is ignored.
  fs::remove(native, ec);
}

int32_t f_wrpnt(TFileCtlRec& f, const point& p) {
  f_wrreal(f, p.x);
  f_wrreal(f, p.y);
  return f_wrreal(f, p.z);
}

int32_t f_wrmod(TFileCtlRec& f, const mat4& m) {
  int32_t status = 0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) status = f_wrreal(f, m[r][c]);
  return status;
}

}  // namespace krvn
