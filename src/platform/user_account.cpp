#include "platform/user_account.h"

#include <pwd.h>
#include <unistd.h>

namespace krvn::platform {

bool AccountName(std::string& name) {
  const passwd* pw = ::getpwuid(::geteuid());
  if (!pw || !pw->pw_name) return false;
  name = pw->pw_name;
  return true;
}

std::string AccountHomeFolder() {
  const passwd* pw = ::getpwuid(::getuid());
  return pw && pw->pw_dir ? std::string(pw->pw_dir) : std::string();
}

bool HostName(std::string& name) {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return false;
  name = host;
  return true;
}

int ProcessId() { return static_cast<int>(::getpid()); }

}  // namespace krvn::platform
