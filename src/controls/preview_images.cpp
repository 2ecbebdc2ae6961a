#include "controls/preview_images.h"

#include <cctype>

#include "core/settings.h"
#include "core/messages.h"
#include "platform/paths.h"

namespace krvn {
namespace {

std::string PreviewWithoutExtension(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("\\/");
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return fileName;
  return fileName.substr(0, dot);
}

}  // namespace

std::string PreviewUpper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string PreviewExtensionOf(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("\\/");
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return PreviewUpper(fileName.substr(dot));
}

bool PreviewNameUsable(const std::string& fileName) {
  return !fileName.empty() && fileName.find_first_of("\"*<>?|") == std::string::npos &&
         platform::FileExists(fileName);
}

std::string PreviewImageExtension() {
  std::string ext = Read_Ini_String(kFileDialogSection, "Extension");
  const size_t first = ext.find_first_not_of(" \t");
  ext = first == std::string::npos ? std::string() : ext.substr(first, ext.find_last_not_of(" \t") - first + 1);
  if (ext.empty()) ext = "png";
  if (ext[0] != '.') ext = "." + ext;
  return ext;
}

int32_t PreviewColumnWidth() { return Read_Ini_Integer(kFileDialogSection, "Preview Width", 152); }

std::string PreviewImageFor(const std::string& fileName) {
  const std::string ext = PreviewExtensionOf(fileName);
  if (!ext.empty() && PreviewUpper(msg_get(kMsgImageExtensions)).find(ext) != std::string::npos)
    return PreviewNameUsable(fileName) ? fileName : std::string();
  const std::string base = PreviewWithoutExtension(fileName);
  for (const std::string& other : {PreviewImageExtension(), std::string(".BMP")})
    if (PreviewNameUsable(base + other)) return base + other;
  return {};
}

}  // namespace krvn
