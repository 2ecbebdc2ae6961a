// The menu caption file: the main window reads it at start and builds its
// menus from its lines.
//
// Input: the caption file whole (lines of "caption|shortcut|hint", line N
// giving caption N).
// Seeds: the caption file the program ships.
//
// Checks: reading and building the menus never crashes, over-reads or hangs;
// caption 0 is the dummy line and the lines follow it one to one; every
// line of the shortcut map is "name=number"; walking the menus, switching
// the menu modes and the shortcuts works over whatever the file gave.
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/messages.h"
#include "fuzz_support.h"
#include "platform/paths.h"
#include "shell/main_window.h"
#include "shell/menu_items.h"

using namespace krvn;
using namespace krvn::fuzz;

namespace {

constexpr int32_t kMsgCaptionFile = 2617;

std::string CaptionFile() {
  return ProgramDir() + "Support Files\\Messages and Labels\\" + msg_get(kMsgCaptionFile);
}

// Every item below the menu bar, depth first.
std::vector<QAction*> Items(QMenuBar* bar) {
  const QList<QAction*> top = bar->actions();
  std::vector<QAction*> out, stack(top.begin(), top.end());
  while (!stack.empty()) {
    QAction* a = stack.back();
    stack.pop_back();
    out.push_back(a);
    if (QMenu* m = a->menu())
      for (QAction* child : m->actions()) stack.push_back(child);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start(
      [] {
        std::ifstream in(KRVN_FUZZ_SOURCE_DIR "/support/Support Files/Messages and Labels/KRVNWIN.MNU",
                         std::ios::binary);
        const std::string shipped{std::istreambuf_iterator<char>(in), {}};
        Check(!shipped.empty(), "the shipped caption file");
        Seed("shipped.mnu", shipped);
      },
      true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  platform::WriteWholeFile(CaptionFile(), bytes);
  std::vector<std::string> lines;
  msg_load_lines(bytes, lines);
  {
    TfTalvex window;
    TMenuItemClass* menus = MenuItems();
    Check(menus != nullptr, "the main window has no menus");
    Check(menus->CaptionOf(0) == kCaptionDummyLine, "caption 0 is not the dummy line");
    Check(menus->CaptionLineCount() == static_cast<int>(lines.size()) + 1, "captions and lines differ in number");
    for (size_t n = 0; n < lines.size(); ++n)
      Check(menus->CaptionOf(static_cast<int>(n) + 1) == lines[n], "a caption is not its line");
    for (QAction* item : Items(window.KorvaneMenu())) (void)item->text().size();
    for (const std::string& line : menus->ShortcutMap()) {
      const size_t eq = line.find('=');
      Check(eq != std::string::npos, "a shortcut line without '='");
      char* end = nullptr;
      (void)std::strtol(line.c_str() + eq + 1, &end, 10);
      Check(end && *end == '\0' && end != line.c_str() + eq + 1, "a shortcut that is no number");
    }
    for (int mode : {kMenuModeDrawing, kMenuModeShading, kMenuModeStartup}) window.SetMenuMode(mode);
    menus->EnableShortcuts(false);
    menus->EnableShortcuts(true);
  }
  return 0;
}
