#include "files/kv_loader_macro.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "core/global_state.h"
#include "core/short_strings.h"
#include "platform/paths.h"

namespace krvn {

namespace {

struct MacroImage {
  std::unique_ptr<uint8_t[]> bytes;
};

// Handles count up from 1 and are never reused while the program runs, so
// a stale handle kept by a closed drawing window finds nothing.
struct MacroImageTable {
  std::map<int32_t, MacroImage> open;
  int32_t lastHandle = 0;
};
MacroImageTable g_macro_images;

void ResetMacroImages() { g_macro_images.open.clear(); }
const GlobalResetRegistration kResetMacroImages(&ResetMacroImages);

MacroImage* FindMacroImage(int32_t handle) {
  auto it = g_macro_images.open.find(handle);
  return it == g_macro_images.open.end() ? nullptr : &it->second;
}

bool InMacroImage(int32_t address, int32_t length) {
  return length >= 0 && address >= 0 && address <= kMacroImageSize &&
         static_cast<int64_t>(address) + length <= kMacroImageSize;
}

}  // namespace

bool MacroOpen(const char* name, int32_t& handle) {
  handle = 0;
  if (!name) return false;
  const std::string path = TrimBlanks(name);
  if (path.empty()) return false;
  std::string file;
  // A file longer than the image is refused unread.
  if (platform::ReadWholeFile(path, file, kMacroImageSize) != 0) return false;
  if (file.size() < static_cast<size_t>(kMacroHeaderSize) || file.size() > static_cast<size_t>(kMacroImageSize))
    return false;
  MacroImage image;
  // Value-initialised: the bytes the file does not hold read as zero.
  image.bytes = std::make_unique<uint8_t[]>(kMacroImageSize);
  std::memcpy(image.bytes.get(), file.data(), file.size());
  handle = ++g_macro_images.lastHandle;
  g_macro_images.open.emplace(handle, std::move(image));
  return true;
}

bool Macro_get(int32_t handle, void* buffer, int32_t address, int32_t length) {
  MacroImage* image = FindMacroImage(handle);
  if (!image || !buffer || !InMacroImage(address, length)) return false;
  if (length > 0) std::memcpy(buffer, image->bytes.get() + address, static_cast<size_t>(length));
  return true;
}

bool Macro_put(int32_t handle, const void* buffer, int32_t address, int32_t length) {
  MacroImage* image = FindMacroImage(handle);
  if (!image || !buffer || !InMacroImage(address, length)) return false;
  if (length > 0) std::memcpy(image->bytes.get() + address, buffer, static_cast<size_t>(length));
  return true;
}

void MacroClose(int32_t& handle) {
  g_macro_images.open.erase(handle);
  handle = 0;
}

uint8_t* MacroImageBytes(int32_t handle) {
  MacroImage* image = FindMacroImage(handle);
  return image ? image->bytes.get() : nullptr;
}

int32_t MacroImagesOpen() { return static_cast<int32_t>(g_macro_images.open.size()); }

}  // namespace krvn
