#include "files/xref_spaces.h"

#include <algorithm>
#include <ctime>

#include "core/folders.h"
#include "core/message_lines.h"
#include "core/short_strings.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/xref_index.h"
#include "database/views.h"
#include "files/drawing_header.h"
#include "files/drawing_names.h"
#include "files/file_compressor.h"
#include "files/open_drawing.h"
#include "files/version_probe.h"
#include "files/xls_convert.h"
#include "platform/file_io.h"
#include "platform/file_status.h"
#include "platform/paths.h"
#include "files/exchange_services.h"

namespace krvn {

namespace {

// Entry 0 holds no file: no path can hold a control character.
constexpr const char* kPlaceholderText = "\x01<no reference>\x01";

TXRefAddrSpcList* g_current = nullptr;

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string CutBeforeDot(const std::string& s) {
  const size_t dot = s.find('.');
  return dot == std::string::npos ? s : s.substr(0, dot);
}

void CloseSpace(TKVAddrSpace*& space) {
  if (!space) return;
  try {
    if (space->isSetUp) addrSpcClose(space, false, true);
  } catch (const EKorvaneInvalidOperation&) {
    // A referenced drawing is never written: nothing of the user's is lost.
  }
  delete space;
  space = nullptr;
}

// Swap files an entry of any window holds. A held file can be removed on
// this system, so the numbered-name search must not rely on removal
// failing: it skips these names, never deleting them.
std::vector<std::string>& HeldSwapFiles() {
  static std::vector<std::string> held;
  return held;
}
bool SwapHeld(const std::string& name) {
  const auto& held = HeldSwapFiles();
  return std::any_of(held.begin(), held.end(), [&](const std::string& h) { return SameText(h, name); });
}
void DropHeld(const std::string& name) {
  auto& held = HeldSwapFiles();
  held.erase(std::remove_if(held.begin(), held.end(), [&](const std::string& h) { return SameText(h, name); }),
             held.end());
}

}  // namespace

TXRefAddrSpcObject::TXRefAddrSpcObject() = default;
TXRefAddrSpcObject::~TXRefAddrSpcObject() { CloseSpace(space); }

TXRefAddrSpcList::TXRefAddrSpcList() {
  items_.emplace_back(kPlaceholderText, nullptr);
  Publish();
}

TXRefAddrSpcList::~TXRefAddrSpcList() {
  Clear();
  if (g_current == this) SetCurrentXRefList(nullptr);
}

void TXRefAddrSpcList::Publish() {
  table_.assign(items_.size(), nullptr);
  for (size_t i = 1; i < items_.size(); ++i)
    if (items_[i].second) table_[i] = items_[i].second->space;
  if (g_current == this) SetXrefIndexTable(&table_);
}

const std::string& TXRefAddrSpcList::Path(int32_t index) const {
  static const std::string none;
  return index >= 1 && index < Count() ? items_[static_cast<size_t>(index)].first : none;
}

bool TXRefAddrSpcList::FindOrAdd(const std::string& path, int32_t mode, int32_t& index) {
  const int32_t time = XrefFileTime(path);
  for (int32_t i = 0; i < Count(); ++i) {
    const auto& [name, o] = items_[static_cast<size_t>(i)];
    if (o && SameText(name, path) && o->mode == mode && o->fileTime == time) {
      index = i;
      return o->space != nullptr;
    }
  }
  auto o = std::make_unique<TXRefAddrSpcObject>();
  o->mode = mode;
  o->fileTime = time;
  items_.emplace_back(path, std::move(o));
  index = Count() - 1;
  Publish();
  return false;
}

bool TXRefAddrSpcList::LoadSwapFile(int32_t index, const std::string& swapFile) {
  TXRefAddrSpcObject* o = Item(index);
  if (!o) return false;
  int32_t version = 0;
  // Drawings before the paged format are not converted for references.
  if (!ProbeDrawingVersion(swapFile, version, kDrawingSignatureOffset) || version <= 1099) {
    platform::DeleteFile(swapFile);
    return false;
  }
  if (platform::IsReadOnly(swapFile)) {
    platform::SetPermissions(platform::ToNativePath(swapFile), 0644);
    wrtxreflog("{LoadSwapFile} Swap file " + swapFile + " is Read Only!");
  }
  auto* space = new TKVAddrSpace();
  auto header = std::make_unique<XrefHeader>();
  bool ok = false;
  try {
    if (addrSpcOpen(swapFile, space, nullptr) == 0) {
      HeaderRecords recs{&header->savevar, &header->sv,    &header->selSets, &header->props, &header->scale,
                         &header->list1,   &header->list2, &header->list3,   &header->arch};
      ok = GetVarsInto(space, recs);
    }
  } catch (const EKorvaneInvalidOperation&) {
    ok = false;
  }
  if (!ok) {
    CloseSpace(space);
    platform::DeleteFile(swapFile);
    return false;
  }
  CloseSpace(o->space);
  if (!o->swapFile.empty() && o->swapFile != swapFile) {
    platform::DeleteFile(o->swapFile);
    DropHeld(o->swapFile);
  }
  if (!SwapHeld(swapFile)) HeldSwapFiles().push_back(swapFile);
  o->space = space;
  o->swapFile = swapFile;
  o->header = std::move(header);
  Publish();
  return true;
}

int32_t TXRefAddrSpcList::LoadAddrSpc(std::string path, int32_t mode) {
  const bool found = xref_findfile(path, 255);
  wrtxreflog("{LoadAddrSpc} File " + path + " Exists: " + (found ? "TRUE" : "FALSE"));
  int32_t index = 0;
  const bool loaded = FindOrAdd(path, mode, index);
  wrtxreflog(std::string("{LoadAddrSpc} Reload: ") + (loaded ? "FALSE" : "TRUE"));
  if (!loaded && found) {
    const std::string swap = XrefSwapFileName(path);
    wrtxreflog("{LoadAddrSpc} Swap File Name: " + swap);
    int32_t version = 0;
    bool made = false;
    const bool model = Exchange().IsModelFile(path);
    if (ProbeDrawingVersion(path, version, kDrawingSignatureOffset)) {
      made = CopyToWorkFile(path, swap);
    } else if (!model) {
      int32_t code = 0;
      made = GetFileCompressor().Extract(path, swap, code);
    }
    // Neither a drawing nor a compressed one: a model is imported and its
    // symbol written as one, a workbook converts into one.
    if (!made) {
      platform::DeleteFile(swap);
      made = model ? Exchange().ModelToDrawingFile(path, swap) : XlsToDrawing(path, swap);
    }
    if (made && !LoadSwapFile(index, swap)) platform::DeleteFile(swap);
  }
  TXRefAddrSpcObject* o = Item(index);
  if (!o || !o->space) return 0;
  ++o->useCount;
  o->path = path;
  return index;
}

TKVAddrSpace* TXRefAddrSpcList::AddrSpc(int32_t index) const {
  const TXRefAddrSpcObject* o = Item(index);
  return o ? o->space : nullptr;
}

TXRefAddrSpcObject* TXRefAddrSpcList::Item(int32_t index) const {
  if (index < 1 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)].second.get();
}

void TXRefAddrSpcList::Release(TXRefAddrSpcObject& o) {
  CloseSpace(o.space);
  if (!o.swapFile.empty()) {
    platform::DeleteFile(o.swapFile);
    DropHeld(o.swapFile);
  }
  o.swapFile.clear();
  o.header.reset();
  o.useCount = 0;
  Publish();
}

bool TXRefAddrSpcList::Unload(int32_t index) {
  TXRefAddrSpcObject* o = Item(index);
  if (!o) return false;
  if (o->useCount >= 2) {
    --o->useCount;
    return false;
  }
  if (!o->space) return false;
  Release(*o);
  return true;
}

void TXRefAddrSpcList::Clear() {
  for (auto& [name, o] : items_)
    if (o) Release(*o);
  items_.clear();
  items_.emplace_back(kPlaceholderText, nullptr);
  Publish();
}

TXRefAddrSpcList* CurrentXRefList() { return g_current; }
void SetCurrentXRefList(TXRefAddrSpcList* list) {
  g_current = list;
  SetXrefIndexTable(list ? &list->table_ : nullptr);
}

int32_t XrefFileTime(const std::string& path) {
  platform::FileStatus st;
  if (platform::StatusOfPath(platform::ToNativePath(path), st) != 0) return 0;
  const time_t t = static_cast<time_t>(st.modified.seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  const uint32_t year = tm.tm_year >= 80 ? static_cast<uint32_t>(tm.tm_year - 80) : 0;
  const uint32_t packed = (year << 25) | (static_cast<uint32_t>(tm.tm_mon + 1) << 21) |
                          (static_cast<uint32_t>(tm.tm_mday) << 16) | (static_cast<uint32_t>(tm.tm_hour) << 11) |
                          (static_cast<uint32_t>(tm.tm_min) << 5) | (static_cast<uint32_t>(tm.tm_sec) / 2);
  return static_cast<int32_t>(packed);
}

bool xref_findfile(std::string& path, size_t maxLength) {
  const TXRefAddrSpcList* list = CurrentXRefList();
  const bool preferOwn = list && list->PreferOwnFolder();
  if (!preferOwn && platform::FileExists(path)) return true;
  const std::string folder = list ? FolderOf(list->DrawingName()) : std::string();
  if (folder.empty()) return false;
  std::string there = folder + FileNameOf(path);
  if (!platform::FileExists(there)) return false;
  if (there.size() > maxLength) there.resize(maxLength);
  path = there;
  return true;
}

std::string XrefSwapFileName(const std::string& path) {
  const std::string file = FileNameOf(path);
  const size_t dot = file.find('.');
  const std::string base = dot == std::string::npos ? std::string() : file.substr(0, dot);
  const TXRefAddrSpcList* list = CurrentXRefList();
  const std::string title = CutBeforeDot(FileTitleOf(list ? list->DrawingName() : std::string()));
  const std::string candidate = GetPathFolder(PATH_SWAP, true) + title + "." + base;
  // A name another holder keeps, or that cannot be removed, is passed for
  // the next number.
  std::string name = candidate;
  for (int n = 1; n < 100000; ++n) {
    if (!SwapHeld(name)) {
      platform::DeleteFile(name);
      if (!platform::PathExists(name)) break;
    }
    name = candidate + "(" + std::to_string(n) + ")";
  }
  return name;
}

TKVAddrSpace* OwnerDrawingOfEntity(const EntRecord& e) {
  const int32_t index = e.xref.xrefidx;
  if (index == -2) {
    PutVarsGlobal();
    return ActiveAddrSpace();
  }
  const TXRefAddrSpcList* list = CurrentXRefList();
  return list ? list->AddrSpc(index) : nullptr;
}

bool EntInXrefDrawing(const EntRecord& e) { return OwnerDrawingOfEntity(e) != nullptr; }

bool XrefSavedViewNames(const std::string& path, std::vector<std::string>& names) {
  TXRefAddrSpcList* list = CurrentXRefList();
  if (!list) return false;
  const int32_t index = list->LoadAddrSpc(path, 1);
  const TXRefAddrSpcObject* item = index > 0 ? list->Item(index) : nullptr;
  if (item && item->header && item->space) {
    ChainWalkGuard guard;
    ViewRecord v;
    for (lgl_addr a = item->header->sv.Get<lgl_addr>(kSvFirstView);
         !isnil(a) && guard.Visit(a) && view_getin(item->space, v, a); a = v.next)
      if (!v.isSheet) names.push_back(TrimBlanks(ViewName(v)));
  }
  if (index > 0) list->Unload(index);
  return !names.empty();
}

}  // namespace krvn
