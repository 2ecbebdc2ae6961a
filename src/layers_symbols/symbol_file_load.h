// Loading a symbol file into the symbol-file space, whatever its format,
// and the memory cache of converted older symbol files.
//
// Paged files (version 11.00 and later) are opened on a memory stream of
// their own. Older formats need the maker's loader library, which has no
// Linux form: they are refused (false), and the cache, which only ever
// holds converted older files, stays empty in practice; its bookkeeping is
// kept so that a converter can hand it streams.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "database/address_space.h"
#include "database/symbol_table.h"

namespace krvn {

// True when r describes the file's symbol in the symbol-file space (its
// name the resolved file name without extension). closeAfterUse set: the
// caller closes the space (SymFileSpaceClose) when done; clear: the stream
// belongs to the cache. Clip mode: the name is used as given and the clip
// signature (message 2185) is expected. Every failure leaves the space
// closed and gives false; nothing is shown.
bool LoadSymbolFile(const std::string& fileName, SymRec& r, bool& closeAfterUse, int32_t clipMode);
// Resolves the name as LoadSymbolFile does and drops its cached stream.
void SymbolCacheForget(const std::string& fileName);

// ---- the cache of converted older files ----------------------------------------------

// The budget in bytes: INI General "SymbolCacheSize" (MiB, default 2), read
// once.
int64_t SymbolCacheBudget();
void SetSymbolCacheBudget(int64_t bytes);  // tests; 0 or less: read the INI again
int64_t SymbolCacheUsedBytes();
int32_t SymbolCacheEntries();
// Offers a converted stream under its resolved name. False when it is
// larger than the budget (the caller keeps and frees it); otherwise the
// cache takes it, evicting the oldest streams first until it fits.
bool SymbolCacheAdd(const std::string& name, std::unique_ptr<TKVMemoryStream>& stream);
// The cached stream of the name (case ignored); nullptr when none.
TKVMemoryStream* SymbolCacheFind(const std::string& name);
void SymbolCacheClear();

}  // namespace krvn
