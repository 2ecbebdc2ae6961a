#include "platform/shared_library.h"

#include <dlfcn.h>

#include <exception>
#include <utility>

namespace krvn::platform {

SharedLibrary::SharedLibrary(const std::string& path)
    : SharedLibrary(Adopting{}, ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

SharedLibrary::SharedLibrary(Adopting, void* handle)
    : handle_(handle), exceptionsAtStart_(std::uncaught_exceptions()) {}

SharedLibrary SharedLibrary::Adopt(void* handle) { return SharedLibrary(Adopting{}, handle); }

SharedLibrary::~SharedLibrary() {
  if (handle_ && std::uncaught_exceptions() <= exceptionsAtStart_) ::dlclose(handle_);
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), exceptionsAtStart_(std::uncaught_exceptions()) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    exceptionsAtStart_ = std::uncaught_exceptions();
  }
  return *this;
}

void* SharedLibrary::Symbol(const char* name) const { return SymbolIn(handle_, name); }

void* SharedLibrary::SymbolIn(void* handle, const char* name) { return handle ? ::dlsym(handle, name) : nullptr; }

bool SharedLibrary::Close() {
  if (!handle_) return false;
  return ::dlclose(std::exchange(handle_, nullptr)) == 0;
}

void* SharedLibrary::Release() { return std::exchange(handle_, nullptr); }

std::string SharedLibrary::LastError() {
  const char* text = ::dlerror();
  return text ? std::string(text) : std::string();
}

}  // namespace krvn::platform
