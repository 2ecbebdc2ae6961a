#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/folders.h"
#include "core/global_state.h"
#include "core/message_files.h"
#include "core/messages.h"
#include "core/program_folder.h"
#include "fuzz_drawing.h"
#include "platform/dialogs.h"
#include "platform/message_sink.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace krvn::fuzz {

namespace {

std::string g_dir;    // native, no trailing '/'
std::string g_seeds;  // native; empty unless seeds are written
constexpr int32_t kProbeMessage = 4573;  // a text every message file holds

void CopyInto(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

}  // namespace

void Start(const std::function<void()>& writeSeeds, bool widgets) {
  // Text and pictures are drawn without a screen.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "krvn_fuzzer";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = widgets ? new QApplication(argc, argv) : new QGuiApplication(argc, argv);
  (void)app;

  std::string tmpl = (fs::temp_directory_path() / "krvnfuzz-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) Fail("no temporary folder");
  g_dir = tmpl;
  const fs::path dir(g_dir), fixtures(KRVN_FUZZ_FIXTURES_DIR), support(KRVN_FUZZ_SUPPORT_DIR);
  const fs::path msg = dir / "Support Files" / "Messages and Labels";
  for (const char* f : {"KrvnWin.Msg", "KrvnWin3.Msg", "KRVNWIN.LBL", "KRVNWIN3.LBL"}) CopyInto(fixtures / f, msg / f);
  CopyInto(fixtures / "KRVNWIN.Ini", dir / "KRVNWIN.Ini");
  for (const char* f : {"Program Defaults/KRVNWIN.SCL", "Program Defaults/KRVNWIN.ANG", "Program Defaults/KRVNWIN.DIS",
                        "Program Defaults/KRVNWIN.DEC", "Color Palettes/KORVANE.pal"})
    CopyInto(support / f, dir / "Support Files" / f);
  // The folder goes when the fuzzer ends normally; a crash leaves it for a look.
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_dir, ec);
  });

  // The program folder is set up and the messages load before anything a
  // harness does once (its seeds, message texts of its own), whether the
  // seeds are written or one input is replayed.
  ResetCase();
  if (const char* seeds = std::getenv("KRVN_FUZZ_SEEDS"); seeds && *seeds && writeSeeds) {
    g_seeds = seeds;
    fs::create_directories(g_seeds);
    writeSeeds();
    g_seeds.clear();
  }
}

namespace {

std::string ReadNative(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

void ResetCase() {
  // The INI as the first start-up left it: an input must not steer the next
  // one. Written back only when an input changed it, so that start-up finds
  // its folders recorded and a harness runs at the speed of its reader.
  static std::string ini;
  const fs::path iniPath = fs::path(g_dir) / "KRVNWIN.Ini";
  if (!ini.empty() && ReadNative(iniPath) != ini) std::ofstream(iniPath, std::ios::binary | std::ios::trunc) << ini;
  ResetGlobalState();
  std::error_code ec;
  fs::remove_all(fs::path(g_dir) / "case", ec);
  fs::create_directories(fs::path(g_dir) / "case");
  SetProgramFolder(ProgramDir());
  SetUserDocumentsFolder(CaseDir() + "Documents\\");
  platform::SetMessageSink(nullptr);  // the headless sink: a harness checks results
  platform::SetMessageDialogHandler(nullptr);
  StartupFolders();
  InstallDrawingFileHooks();
  if (ini.empty()) ini = ReadNative(iniPath);
  // The message files are read again only when the reset emptied them (or
  // an input replaced them).
  static std::string probe;
  if (probe.empty() || msg_get(kProbeMessage) != probe) {
    if (msg_load(nullptr) != 0) Fail("message files");
    probe = msg_get(kProbeMessage);
  }
}

std::string ProgramDir() { return platform::FromNativePath(g_dir) + "\\"; }
std::string CaseDir() { return ProgramDir() + "case\\"; }
std::string Native(const std::string& programPath) { return platform::ToNativePath(programPath); }

void WriteCaseFile(const std::string& relative, std::string_view bytes) {
  const fs::path p = fs::path(g_dir) / "case" / relative;
  fs::create_directories(p.parent_path());
  std::ofstream o(p, std::ios::binary | std::ios::trunc);
  o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadCaseFile(const std::string& relative) {
  std::ifstream in(fs::path(g_dir) / "case" / relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool CaseFileExists(const std::string& relative) { return fs::exists(fs::path(g_dir) / "case" / relative); }

std::string FilesBelowProgramDir() {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(g_dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path().string());
  std::sort(files.begin(), files.end());
  std::string out;
  for (const std::string& f : files) out += f + "\n";
  return out;
}

void SetMessageTexts(const std::vector<std::pair<int, std::string>>& texts) {
  const fs::path file = fs::path(g_dir) / "Support Files" / "Messages and Labels" / "KrvnWin.Msg";
  std::string bytes = ReadNative(file);
  for (const auto& [number, text] : texts) {
    const std::string head = std::to_string(number) + "|";
    size_t at = bytes.compare(0, head.size(), head) == 0 ? 0 : bytes.find("\n" + head);
    if (at == std::string::npos) Fail("a message number the file lacks");
    if (at != 0) ++at;
    const size_t end = bytes.find('\n', at);
    bytes.replace(at, end == std::string::npos ? std::string::npos : end - at, head + text + "\xAA\r");
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  if (msg_load(nullptr) != 0) Fail("message files");
}

void Seed(const std::string& name, std::string_view bytes) {
  if (g_seeds.empty()) return;
  std::ofstream o(fs::path(g_seeds) / name, std::ios::binary | std::ios::trunc);
  o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void SeedFilesOf(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::path(folder), ec)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    Seed(entry.path().filename().string(), ss.str());
  }
}

void Fail(const char* what) {
  std::fprintf(stderr, "krvn fuzz: %s\n", what);
  std::abort();
}

}  // namespace krvn::fuzz
