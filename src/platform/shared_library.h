// A shared library loaded into the program: opened by path with its symbols
// bound at once and kept to itself, its symbols looked up by name, unloaded
// when it is closed or its owner goes.
//
// An exception that passes through the owner's scope leaves the library
// loaded: it may be the library's own, and its handling still needs the
// library's code. Close() unloads it whatever is in flight.
#pragma once

#include <string>

namespace krvn::platform {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  // Loads the library at the native path; IsOpen() tells whether it loaded,
  // LastError() why not.
  explicit SharedLibrary(const std::string& path);
  // Takes over a handle that Release() gave out; nullptr makes none.
  static SharedLibrary Adopt(void* handle);
  ~SharedLibrary();

  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool IsOpen() const { return handle_ != nullptr; }
  explicit operator bool() const { return IsOpen(); }

  // The address of the named symbol; nullptr when the library lacks it or
  // none is open.
  void* Symbol(const char* name) const;
  // The same for a handle that Release() gave out; nullptr for none.
  static void* SymbolIn(void* handle, const char* name);

  // Unloads the library: true when the loader did, false when none was open
  // or unloading failed (LastError() tells why).
  bool Close();
  // The handle, which the caller now owns; nullptr when none is open.
  void* Release();

  // The loader's text for its last failure since the previous call, empty
  // when there was none; reading it clears it.
  static std::string LastError();

 private:
  struct Adopting {};
  SharedLibrary(Adopting, void* handle);

  void* handle_ = nullptr;
  // Exceptions in flight when the owner took the library.
  int exceptionsAtStart_ = 0;
};

}  // namespace krvn::platform
