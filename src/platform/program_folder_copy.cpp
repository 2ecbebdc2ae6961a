#include "platform/program_folder_copy.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace krvn::platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSupportFolder = "Support Files";
constexpr const char* kPartSuffix = ".krvn-part";

bool IsFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

std::string Failure(const char* what, const fs::path& p, const std::error_code& ec) {
  return std::string(what) + " " + p.string() + ": " + ec.message();
}

bool CopyOneFile(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code ec;
  fs::path part = to;
  part += kPartSuffix;
  // A part left by a start that was killed is incomplete by definition.
  fs::remove(part, ec);
  fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    error = Failure("Cannot write", part, ec);
    fs::remove(part, ec);
    return false;
  }
  fs::rename(part, to, ec);
  if (ec) {
    error = Failure("Cannot write", to, ec);
    fs::remove(part, ec);
    return false;
  }
  return true;
}

}  // namespace

std::string InstalledSupportTree(const std::string& exeFolderNative) {
  if (exeFolderNative.empty()) return {};
  const fs::path tree = fs::path(exeFolderNative).parent_path() / "share" / "krvnwin";
  return IsFolder(tree / kSupportFolder) ? tree.lexically_normal().string() : std::string();
}

std::string UserProgramFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // The base directory specification ignores a relative value.
  if (data && data[0] == '/') return (fs::path(data) / "krvnwin").string();
  const char* home = std::getenv("HOME");
  if (!home || !*home || std::strcmp(home, "/") == 0) return {};
  return (fs::path(home) / ".local" / "share" / "krvnwin").string();
}

bool CopyMissingFiles(const std::string& fromNative, const std::string& toNative, std::string& error) {
  error.clear();
  const fs::path from(fromNative);
  const fs::path to(toNative);
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec || !IsFolder(to)) {
    error = Failure("Cannot create the folder", to, ec ? ec : std::make_error_code(std::errc::not_a_directory));
    return false;
  }
  fs::recursive_directory_iterator it(from, fs::directory_options::none, ec);
  if (ec) {
    error = Failure("Cannot read", from, ec);
    return false;
  }
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) {
      error = Failure("Cannot read", it->path(), ec);
      return false;
    }
    const fs::path target = to / it->path().lexically_relative(from);
    if (it->is_directory(ec)) {
      fs::create_directories(target, ec);
      if (ec || !IsFolder(target)) {
        error = Failure("Cannot create the folder", target,
                        ec ? ec : std::make_error_code(std::errc::not_a_directory));
        return false;
      }
      continue;
    }
    if (!it->is_regular_file(ec)) continue;
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    if (!CopyOneFile(it->path(), target, error)) return false;
  }
  if (ec) {
    error = Failure("Cannot read", from, ec);
    return false;
  }
  return true;
}

bool ChooseProgramFolder(const std::string& exeFolderNative, std::string& folderNative, std::string& error) {
  error.clear();
  folderNative = exeFolderNative;
  const fs::path exe(exeFolderNative);
  if (IsFolder(exe / kSupportFolder) && ::access(exe.c_str(), W_OK) == 0) return true;
  const std::string installed = InstalledSupportTree(exeFolderNative);
  if (installed.empty()) return true;
  const std::string user = UserProgramFolder();
  if (user.empty()) {
    error = "The program's folder cannot be made: the system names no home folder.";
    return false;
  }
  if (!CopyMissingFiles(installed, user, error)) return false;
  folderNative = user;
  return true;
}

}  // namespace krvn::platform
