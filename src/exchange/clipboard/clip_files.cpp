// The numbered clip files of the program's clipboard: their names, the
// list of those that exist, making room for a new clip 00 (the older ones
// move up one number, the oldest beyond the count falls off), and loading
// a clip into the symbol-file space for its placement.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/messages.h"
#include "core/short_strings.h"
#include "exchange/clipboard/kv_clipboard.h"
#include "layers_symbols/symbol_file_load.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "platform/paths.h"

namespace krvn {

namespace {

std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

// The extension of message 1196 with its leading dot.
std::string ClipExtension() {
  std::string ext = msg_get(kMsgClipExtension);
  if (!ext.empty() && ext.front() != '.') ext.insert(ext.begin(), '.');
  return ext;
}

std::string ClipBaseName(const std::string& stem, int32_t n) {
  char number[16];
  std::snprintf(number, sizeof number, "%.2d", n);
  return stem + number;
}

}  // namespace

std::string CleanClipFileStem(std::string stem) {
  for (char& c : stem)
    if (c == '.' || c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) c = ' ';
  return stem;
}

std::string TKVClipBoard::ClipFileName(int32_t n) const {
  return WithSeparator(clipFolder_) + ClipBaseName(fileStem_, n) + ClipExtension();
}

std::vector<std::string> TKVClipBoard::ClipList(bool withFolder, bool withExtension) const {
  std::vector<std::string> out;
  for (int32_t n = 0; n < clipCount_; ++n) {
    if (!platform::FileExists(ClipFileName(n))) continue;
    std::string name = withFolder ? WithSeparator(clipFolder_) : std::string();
    name += ClipBaseName(fileStem_, n);
    if (withExtension) name += ClipExtension();
    out.push_back(std::move(name));
  }
  return out;
}

std::string TKVClipBoard::NewClipFile(bool shift) {
  if (shift) {
    struct Move {
      std::string from;
      std::string to;
    };
    std::vector<Move> moves;
    int32_t target = 1;
    for (int32_t j = 0; j < clipCount_; ++j) {
      const std::string name = ClipFileName(j);
      if (!platform::FileExists(name)) continue;
      if (j == clipCount_ - 1 && target >= clipCount_) {
        platform::DeleteFile(name);
        continue;
      }
      const std::string to = ClipFileName(target);
      if (!SameTextIgnoringCase(name, to)) moves.push_back({name, to});
      ++target;
    }
    // Highest first, so that no clip is renamed onto one not moved yet.
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
      platform::DeleteFile(it->to);
      platform::RenameFile(it->from, it->to);
    }
  }
  return ClipFileName(0);
}

std::string TKVClipBoard::GetClip(int32_t k) const {
  const std::vector<std::string> list = ClipList(false, false);
  if (k < 1 || k > static_cast<int32_t>(list.size())) return std::string();
  return list[static_cast<size_t>(k - 1)];
}

bool TKVClipBoard::LoadClip(SymRec& sym, const std::string& name) {
  std::string base = name;
  const size_t slash = base.find_last_of("\\/");
  if (slash != std::string::npos) base.erase(0, slash + 1);
  const size_t dot = base.find_last_of('.');
  if (dot != std::string::npos) base.erase(dot);
  if (base.empty()) return false;
  ClipRelease(sym);
  bool closeAfterUse = true;
  if (!LoadSymbolFile(WithSeparator(clipFolder_) + base + ClipExtension(), sym, closeAfterUse, 1)) {
    std::memset(static_cast<void*>(&sym), 0, sizeof sym);
    sym.addr = NilAddr();
    return false;
  }
  return true;
}

void TKVClipBoard::DeleteClips() {
  for (const std::string& name : ClipList(true, true)) platform::DeleteFile(name);
}

void ClipRelease(SymRec& sym) {
  if (sym.space != 0 && SymFileSpace() && sym.space == SymFileSpace()->id) SymFileSpaceClose(false);
  std::memset(static_cast<void*>(&sym), 0, sizeof sym);
  sym.addr = NilAddr();
}

}  // namespace krvn
