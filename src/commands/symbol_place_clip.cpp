#include "commands/symbol_place_clip.h"

#include <QDateTime>

#include "core/short_strings.h"
#include "layers_symbols/symbol_files.h"
#include "platform/paths.h"

namespace krvn {

namespace {

// Temporary names tried beside the store before giving up.
constexpr int kTempTries = 1000;

std::string StoreOf(const SymRec& clip) { return SymName(clip) + ".clipbook"; }

std::string FolderOf(const std::string& file) {
  const size_t slash = file.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// A file name beside the store that no file has yet.
bool FreshTempName(const std::string& folder, std::string& out) {
  const std::string ext = SymFileNameWithExt("x").substr(1);
  for (int i = 0; i < kTempTries; ++i) {
    std::string name = folder + "~krvnclip" + std::to_string(i) + ext;
    if (!platform::PathExists(name)) {
      out = std::move(name);
      return true;
    }
  }
  return false;
}

}  // namespace

bool ClipboardSymbolPending(const SymRec& clip) {
  return !SymName(clip).empty() && platform::FileExists(StoreOf(clip));
}

std::string ClipSymbolDefaultName() {
  return QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyhhmmsszzz")).toStdString();
}

ClipSymbolResult SymbolFromClipboard(const SymRec& clip, const std::string& typedName, SymRec& out) {
  std::string name = TrimBlanks(typedName);
  SymNameStripExt(name);
  if (name.empty()) return ClipSymbolResult::Failed;
  SymRec existing;
  if (FindSymbolByName(ActiveAddrSpace(), name, existing)) return ClipSymbolResult::NameTaken;
  std::string temp;
  if (!FreshTempName(FolderOf(StoreOf(clip)), temp)) return ClipSymbolResult::Failed;
  if (!ClipToSymbolFile(clip, temp)) {
    platform::DeleteFile(temp);
    return ClipSymbolResult::Failed;
  }
  const int32_t result = InsertSymbolFile(out, temp, name, false);
  SymFileSpaceClose(false);
  // Made by this program a moment ago, under a name nobody else chose.
  platform::DeleteFile(temp);
  return result == kSymFileOk ? ClipSymbolResult::Made : ClipSymbolResult::Failed;
}

}  // namespace krvn
