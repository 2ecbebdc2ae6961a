#include "core/message_files.h"

#include <cstdint>

#include "core/folders.h"
#include "core/messages.h"
#include "platform/paths.h"

namespace krvn {

namespace {

// Message files are a few hundred kilobytes; anything far larger is not one.
constexpr int64_t kMaxMessageFileBytes = int64_t{64} << 20;

int LoadOne(const std::string& name, bool second, std::string* failedName) {
  std::string bytes;
  const int rc = platform::ReadWholeFile(name, bytes, kMaxMessageFileBytes);
  if (rc != 0) {
    if (failedName) *failedName = name;
    return rc;
  }
  msg_load_list(second, bytes);
  return 0;
}

}  // namespace

std::string MainMessageFileName() { return (GetPathFolder(71, true) + kMainMessageFile).substr(0, 255); }
std::string SecondMessageFileName() { return (GetPathFolder(71, true) + kSecondMessageFile).substr(0, 255); }

int msg_load(std::string* failedName) {
  const int rc = LoadOne(MainMessageFileName(), false, failedName);
  if (rc != 0) return rc;
  return LoadOne(SecondMessageFileName(), true, failedName);
}

int msg_reload(std::string* failedName) {
  msg_clear();
  return msg_load(failedName);
}

}  // namespace krvn
