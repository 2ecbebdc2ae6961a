#include "layers_symbols/symbol_file_load.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/global_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/upcalls.h"
#include "layers_symbols/symbol_files.h"
#include "platform/paths.h"

namespace krvn {

namespace detail {
TKVAddrSpace* SymFileSpaceFresh();
TKVMemoryStream* SymFileSpaceStream();
}  // namespace detail

namespace {

struct CacheEntry {
  std::string name;
  std::unique_ptr<TKVMemoryStream> stream;  // null once dropped
};

struct Cache {
  std::vector<CacheEntry> entries;
  int64_t used = 0;
  int64_t budget = 0;  // 0: not read yet
  int8_t sceneOfLoads = -1;  // INI SymbolBrowser "ConvKSFToo2c"; -1: not read yet
};
Cache gCache;

KRVN_GLOBAL_RESET([] {
  gCache.entries.clear();
  gCache.used = 0;
  gCache.budget = 0;
  gCache.sceneOfLoads = -1;
  SymFileSpaceClose(false);
});

std::string WithoutExt(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

}  // namespace

int64_t SymbolCacheBudget() {
  if (gCache.budget <= 0) {
    const int32_t mib = Read_Ini_Integer("General", "SymbolCacheSize", 2);
    gCache.budget = static_cast<int64_t>(mib > 0 ? mib : 2) << 20;
  }
  return gCache.budget;
}

void SetSymbolCacheBudget(int64_t bytes) { gCache.budget = bytes > 0 ? bytes : 0; }
int64_t SymbolCacheUsedBytes() { return gCache.used; }
int32_t SymbolCacheEntries() { return static_cast<int32_t>(gCache.entries.size()); }

TKVMemoryStream* SymbolCacheFind(const std::string& name) {
  for (CacheEntry& e : gCache.entries)
    if (e.stream && SameTextIgnoringCase(e.name, name)) return e.stream.get();
  return nullptr;
}

bool SymbolCacheAdd(const std::string& name, std::unique_ptr<TKVMemoryStream>& stream) {
  if (!stream) return false;
  const int64_t size = stream->Size();
  const int64_t budget = SymbolCacheBudget();
  if (size > budget) return false;
  if (gCache.used + size > budget) {
    // First in, first out: a hit does not move its entry.
    size_t evicted = 0;
    for (size_t i = 0; i < gCache.entries.size() && gCache.used + size > budget; ++i) {
      CacheEntry& e = gCache.entries[i];
      if (e.stream) {
        gCache.used -= e.stream->Size();
        e.stream.reset();
      }
      evicted = i + 1;
    }
    // Entries left without a stream before the last eviction go.
    std::vector<CacheEntry> kept;
    for (size_t i = 0; i < gCache.entries.size(); ++i)
      if (i >= evicted || gCache.entries[i].stream) kept.push_back(std::move(gCache.entries[i]));
    gCache.entries = std::move(kept);
  }
  gCache.entries.push_back({name, std::move(stream)});
  gCache.used += size;
  return true;
}

void SymbolCacheClear() {
  gCache.entries.clear();
  gCache.used = 0;
}

void SymbolCacheForget(const std::string& fileName) {
  std::string name = fileName;
  if (!FindSymbolFile(name, true)) return;
  for (size_t i = 0; i < gCache.entries.size(); ++i) {
    CacheEntry& e = gCache.entries[i];
    if (!SameTextIgnoringCase(e.name, name)) continue;
    if (e.stream) gCache.used -= e.stream->Size();
    gCache.entries.erase(gCache.entries.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

bool LoadSymbolFile(const std::string& fileName, SymRec& r, bool& closeAfterUse, int32_t clipMode) {
  sym_init(r);
  closeAfterUse = false;
  std::string name = fileName;
  if (clipMode == 0 && !FindSymbolFile(name, true)) return false;

  TKVAddrSpace* space = detail::SymFileSpaceFresh();
  if (addrSpcOpen(name, space, detail::SymFileSpaceStream()) != 0) {
    SymFileSpaceClose(false);
    return false;
  }
  // An older file has no paged header with a version of 11.00 or more; its
  // converter is not available here, so it is refused like a damaged one.
  lgl_addr firstLayer, lastLayer;
  if (!ReadSymFileHead(r, firstLayer, lastLayer, clipMode != 0)) {
    SymFileSpaceClose(false);
    sym_init(r);
    return false;
  }
  std::string symName = WithoutExt(name);
  if (symName.size() > 255) symName.resize(255);
  SetSymName(r, symName);
  closeAfterUse = true;
  if (gCache.sceneOfLoads < 0) gCache.sceneOfLoads = Read_Ini_Bool("SymbolBrowser", "ConvKSFToo2c", false) ? 1 : 0;
  if (clipMode == 0 && gCache.sceneOfLoads == 1) ScenePreviews().SymbolFileLoaded(r, name);
  return true;
}

}  // namespace krvn
