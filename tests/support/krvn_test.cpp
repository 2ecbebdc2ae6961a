#include "support/krvn_test.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/folders.h"
#include "core/global_state.h"
#include "core/message_files.h"
#include "core/messages.h"
#include "core/program_folder.h"
#include "o2c/export/file_preview_frame.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "shell/exchange_builtins.h"
#include "support/crash_child.h"

namespace fs = std::filesystem;

namespace krvn {

namespace {
std::string HexJoined(const uint8_t* p, size_t n, const char* separator) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) s += separator;
    s += kDigits[p[i] >> 4];
    s += kDigits[p[i] & 15];
  }
  return s;
}
}  // namespace

std::string Hex(const uint8_t* p, size_t n) { return HexJoined(p, n, ""); }
std::string SpacedHex(const uint8_t* p, size_t n) { return HexJoined(p, n, " "); }

}  // namespace krvn

namespace krvn::test {

std::vector<int> RecordingMessageSink::numbers(platform::Panel panel) const {
  std::vector<int> out;
  for (const auto& w : writes)
    if (w.panel == panel && w.number != platform::kNoMessageNumber) out.push_back(w.number);
  return out;
}

std::string RecordingMessageSink::line(platform::Panel panel) const {
  std::string t = panelText(panel);
  return t.size() >= 2 && t.compare(0, 2, "  ") == 0 ? t.substr(2) : t;
}

std::string KrvnTest::fixturePath(const std::string& name) {
  return std::string(KRVN_TEST_FIXTURES_DIR) + "/" + name;
}

void KrvnTest::SetUp() {
  if (!CrashChildProgramFolder().empty()) {
    // A later start of the program in the folder of the test that started
    // it: the files are the test's, as that test left them.
    dirNative_ = CrashChildProgramFolder();
  } else {
    std::string tmpl = (fs::temp_directory_path() / "krvntest-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dirNative_ = tmpl;
    const fs::path msgDir = fs::path(dirNative_) / "Support Files" / "Messages and Labels";
    fs::create_directories(msgDir);
    fs::copy_file(fixturePath("KrvnWin.Msg"), msgDir / "KrvnWin.Msg");
    fs::copy_file(fixturePath("KrvnWin3.Msg"), msgDir / "KrvnWin3.Msg");
    fs::copy_file(fixturePath("KRVNWIN.LBL"), msgDir / "KRVNWIN.LBL");
    fs::copy_file(fixturePath("KRVNWIN3.LBL"), msgDir / "KRVNWIN3.LBL");
    fs::copy_file(fixturePath("KRVNWIN.Ini"), fs::path(dirNative_) / "KRVNWIN.Ini");
  }

  ResetGlobalState();
  // The open dialogs preview drawings, models and scenes as in the program.
  InstallFilePreviews();
  // The program's own exchange formats, as start-up installs them.
  InstallExchangeBuiltins();
  SetProgramFolder(programDir());
  // Drawings a test makes without naming a folder stay in its own folder.
  SetUserDocumentsFolder(programDir() + "Documents\\");
  platform::SetMessageSink(&sink);
  platform::SetMessageDialogHandler([this](const std::string& text, int kind, int buttons) {
    dialogs.push_back({text, kind, buttons});
    if (!dialogAnswers.empty()) {
      const int a = dialogAnswers.front();
      dialogAnswers.pop_front();
      return a;
    }
    return platform::HeadlessAnswer(buttons);
  });
  StartupFolders();
  std::string failed;
  ASSERT_EQ(msg_load(&failed), 0) << "cannot load " << failed;
}

void KrvnTest::TearDown() {
  platform::SetMessageSink(nullptr);
  platform::SetMessageDialogHandler(nullptr);
  ResetGlobalState();
  SetProgramFolder("");
  SetUserDocumentsFolder("");
  // The folder of a later start is its test's, which removes it.
  if (!CrashChildProgramFolder().empty()) return;
  std::error_code ec;
  fs::remove_all(dirNative_, ec);
}

std::string KrvnTest::programDir() const {
  return platform::FromNativePath(dirNative_) + "\\";
}

std::string KrvnTest::path(const std::string& relative) const {
  std::string p = programDir() + relative;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

void KrvnTest::writeDrawingDefaults() const {
  for (const char* name : {"Program Defaults/KRVNWIN.SCL", "Program Defaults/KRVNWIN.ANG",
                           "Program Defaults/KRVNWIN.DIS", "Program Defaults/KRVNWIN.DEC",
                           "Color Palettes/KORVANE.pal"}) {
    std::ifstream in(fixturePath(std::string("../../support/Support Files/") + name), std::ios::binary);
    writeFile(std::string("Support Files/") + name,
              std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
}

std::string KrvnTest::nativePath(const std::string& relative) const {
  return (fs::path(dirNative_) / relative).string();
}

void KrvnTest::writeFile(const std::string& relative, const std::string& bytes) const {
  const fs::path p = fs::path(dirNative_) / relative;
  fs::create_directories(p.parent_path());
  std::ofstream o(p, std::ios::binary | std::ios::trunc);
  o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string KrvnTest::readFile(const std::string& relative) const {
  std::ifstream in(fs::path(dirNative_) / relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void KrvnTest::setMessageTexts(const std::string& file, const std::map<int, std::string>& texts) const {
  const std::string rel = "Support Files/Messages and Labels/" + file;
  std::vector<std::string> lines;
  std::stringstream in(readFile(rel));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  for (const auto& [n, text] : texts) {
    const size_t at = static_cast<size_t>(n < 0 ? -n : n);
    if (lines.size() <= at) lines.resize(at + 1);
    lines[at] = std::to_string(at) + "|" + text + "\xAA";
  }
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  writeFile(rel, out);
  ASSERT_EQ(msg_reload(), 0);
}

}  // namespace krvn::test
