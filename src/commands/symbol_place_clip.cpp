#include "commands/symbol_place_clip.h"

#include <QDateTime>

#include <algorithm>

#include "commands/function_labels.h"
#include "commands/input_delivery.h"
#include "core/drawing_state.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/upcalls.h"
#include "platform/clipboard.h"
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

namespace {

// A clip of the program's clipboard is a symbol file already: the newest
// clip file, which stays where it is.
bool FromClipFile(const SymRec& clip) {
  return !platform::FileExists(StoreOf(clip)) && Clipboard().HasClipFile();
}

}  // namespace

bool ClipboardSymbolPending(const SymRec& clip) {
  if (SymName(clip).empty()) return false;
  return platform::FileExists(StoreOf(clip)) || (ClipboardPasteable() && Clipboard().HasClipFile());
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
  if (FromClipFile(clip)) {
    const int32_t result = InsertSymbolFile(out, Clipboard().NewestClipFile(), name, false, 1);
    SymFileSpaceClose(false);
    return result == kSymFileOk ? ClipSymbolResult::Made : ClipSymbolResult::Failed;
  }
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

std::vector<std::string> ClipListNames() { return Clipboard().ClipNames(); }

void ClipListLabels(int32_t page, bool& more) {
  const std::vector<std::string> names = ClipListNames();
  const size_t first = static_cast<size_t>(std::max(page, 0)) * kClipListPage;
  Lblsinit();
  for (int32_t k = 0; k < kClipListPage && first + static_cast<size_t>(k) < names.size(); ++k)
    Lblset(k + 1, names[first + static_cast<size_t>(k)], names[first + static_cast<size_t>(k)]);
  more = first + kClipListPage < names.size();
  if (page > 0) Lblseti(16, 53);
  if (more) Lblseti(17, 52);
  Lblseti(19, -519);
  Lblseti(20, 233);
  lblson1();
}

ClipListAction ClipListKey(int32_t key, const std::string& typed, int32_t& page, std::string& name) {
  const std::vector<std::string> names = ClipListNames();
  if (key == 0) {
    const std::string wanted = TrimBlanks(typed);
    for (const std::string& n : names)
      if (SameTextIgnoringCase(n, wanted)) {
        name = n;
        return ClipListAction::Load;
      }
    return ClipListAction::Stay;
  }
  const int32_t fn = key >= kKeyF1 && key < kKeyF1 + 10 ? key - kKeyF1 + 1
                     : key >= kKeyShiftF1 && key < kKeyShiftF1 + 10 ? key - kKeyShiftF1 + 11
                                                                     : 0;
  const size_t first = static_cast<size_t>(std::max(page, 0)) * kClipListPage;
  if (fn >= 1 && fn <= kClipListPage) {
    const size_t i = first + static_cast<size_t>(fn - 1);
    if (i >= names.size()) return ClipListAction::Stay;
    name = names[i];
    return ClipListAction::Load;
  }
  if (fn == 16 && page > 0) --page;
  else if (fn == 17 && first + kClipListPage < names.size()) ++page;
  else if (fn == 19) return ClipListAction::DeleteAll;
  else if (fn == 20) return ClipListAction::Back;
  return ClipListAction::Stay;
}

bool LoadClipInto(SymRec& sym, const std::string& name) { return Clipboard().LoadClip(sym, name); }

void ReleaseClip(SymRec& sym) { Clipboard().ReleaseClip(sym); }

void DeleteStoredClips() { Clipboard().DeleteClips(); }

bool ClipboardPasteable() {
  for (uint32_t f : {Clipboard().PrivateFormat(), platform::kCfText, platform::kCfMetafilePict, platform::kCfBitmap})
    if (platform::ClipboardHasFormat(f)) return true;
  return false;
}

point ClipBasePoint() { return Clipboard().BasePoint(); }

void ApplyPasteKeepsGroups() {
  const std::string v = Read_Ini_String("Clipboard", "Paste Keeps Groups");
  if (v.size() < 2) return;
  SetSavevarPasteKeepsGroups(SameTextIgnoringCase(v, "TRUE") || SameTextIgnoringCase(v, "DEFAULT"));
}

}  // namespace krvn
