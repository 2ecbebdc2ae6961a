// The loader of the drawing, layer and symbol formats before the paged
// format. Those formats have no reader on this system: the loader keeps the
// calling sequence (InitFile2Open, a load, walks, CloseFile) and every load
// fails, so every caller takes its "cannot be read" path.
#pragma once

#include <cstdint>
#include <string>

namespace krvn {

using KvLoaderErrorProc = void (*)(int32_t code);
using LegacyKey = int32_t;

void InitFile2Open(bool virtualSnap, KvLoaderErrorProc onError);
bool LoadFile(const std::string& path);
// Bit 0 set: failed.
int32_t LoadLayer(const std::string& path, int32_t signatureLength);
bool LoadSymbol(const std::string& path);
void CloseFile();
// Walks; false at once since nothing is ever loaded.
bool GetDBLayer(LegacyKey& cursor);
bool GetDBSymbol(LegacyKey& cursor);
bool GetDBEntity(LegacyKey& cursor, LegacyKey layer);

}  // namespace krvn
