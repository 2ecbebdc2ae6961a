#include "files/kv_loader.h"

namespace krvn {

namespace {
KvLoaderErrorProc ErrorProc = nullptr;
bool Open = false;
}  // namespace

void InitFile2Open(bool /*virtualSnap*/, KvLoaderErrorProc onError) {
  ErrorProc = onError;
  Open = true;
}
bool LoadFile(const std::string& /*path*/) { return false; }
int32_t LoadLayer(const std::string& /*path*/, int32_t /*signatureLength*/) { return 1; }
bool LoadSymbol(const std::string& /*path*/) { return false; }
void CloseFile() {
  Open = false;
  ErrorProc = nullptr;
}
bool GetDBLayer(LegacyKey& /*cursor*/) { return false; }
bool GetDBSymbol(LegacyKey& /*cursor*/) { return false; }
bool GetDBEntity(LegacyKey& /*cursor*/, LegacyKey /*layer*/) { return false; }

}  // namespace krvn
