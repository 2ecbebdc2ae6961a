#include "core/path_parts.h"

#include <cctype>

#include "core/messages.h"

namespace krvn {

std::string FolderOf(const std::string& name) {
  const size_t slash = name.find_last_of("\\:");
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& name) { return name.substr(FolderOf(name).size()); }

std::string FileTitleOf(const std::string& name) {
  const std::string file = FileNameOf(name);
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

std::string ChangeFileExt(const std::string& name, const std::string& ext) {
  const size_t folder = FolderOf(name).size();
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot < folder ? name : name.substr(0, dot);
  return stem + ext;
}

std::string DwgExtension(bool withPoint, bool upper) {
  std::string ext = msg_get(kMsgDrawingExtension);
  if (withPoint) ext = "." + ext;
  if (upper)
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace krvn
