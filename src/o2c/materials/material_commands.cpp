#include "o2c/materials/material_commands.h"

#include <utility>
#include <vector>

#include "commands/command_state.h"
#include "commands/dialog_commands.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/palette.h"
#include "core/short_strings.h"
#include "core/numbers.h"
#include "database/upcalls.h"
#include "o2c/materials/material_assign.h"
#include "o2c/materials/material_files.h"
#include "database/material_table.h"
#include "style_tables/colours/palette_files.h"

namespace krvn {

namespace {

constexpr int32_t kKeyEnter = 13;

std::string StemOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

void SaveColourFileNamed(const std::string& name) {
  if (name.empty()) {
    MatSaveFile();
    return;
  }
  std::string path = name;
  if (path.find_last_of("\\/") == std::string::npos) path = GetPathFolder(PATH_SUPPORT, false) + path;
  if (StemOf(path) == path.substr(path.find_last_of("\\/") + 1)) {
    std::string ext = TrimBlanks(msg_get(kMsgColourFileExt));
    path += "." + (ext.empty() ? std::string("kmf") : ext);
  }
  MatSaveFile(path);
}

void LoadMaterialFiles(bool replace) {
  std::vector<std::string> names;
  for (std::string t; QueuedText(t);)
    if (!TrimBlanks(t).empty()) names.push_back(TrimBlanks(t));
  int32_t loaded = 0;
  std::string last;
  if (names.empty()) {
    bool ok = false;
    MatLoadIniFiles(ok, false, std::string());
    loaded += ok ? 1 : 0;
  }
  for (const std::string& n : names) {
    bool ok = false;
    MatLoadIniFiles(ok, replace, n);
    if (ok) {
      ++loaded;
      last = n;
    }
  }
  if (loaded == 1 && !last.empty())
    wrterr(msg_get(kMsgOneMaterialLoaded) + AnsiUpperCase(StemOf(last)) + msg_get(kMsgOneMaterialLoadedTail), false);
  else
    wrterr(std::to_string(loaded) + msg_get(kMsgMaterialsLoaded), false);
}

void AssignColourMaterial(bool replace) {
  std::string file, number;
  if (!QueuedText(file) || !QueuedText(number)) return;
  int32_t colour = 0;
  if (!SystemTextToInt(TrimBlanks(number), colour) || colour < 1 || colour > 255) return;
  bool ok = false;
  MatLoadIniFiles(ok, replace, TrimBlanks(file));
  TKVAddrSpace* space = ActiveAddrSpace();
  MaterialRec m;
  const std::string name = StemOf(TrimBlanks(file));
  if (!matFindName(space, name, m)) return;
  ClrIndexTable table{};
  lgl_addr tableAddr = SavevarViewerMaterials();
  if (!isnil(tableAddr)) ReadClrIndexTable(space, tableAddr, table);
  table[static_cast<size_t>(colour)] = static_cast<uint16_t>(m.number);
  if (WriteClrIndexTable(space, tableAddr, table)) SetSavevarViewerMaterials(tableAddr);
  wrterr(msg_get(kMsgColourMaterialSet) + name + msg_get(kMsgColourMaterialSetMid) + PaletteColorNameStr(colour) +
             "\".",
         false);
}

}  // namespace

bool QueuedText(std::string& text) {
  text.clear();
  if (keyqueue_empty()) return false;
  while (!keyqueue_empty()) {
    const int32_t key = keyqueue_get();
    if (key == kKeyEnter || key == 0) break;
    if (key >= 32 && key <= 255 && key != kKeyCommentMarker) text += static_cast<char>(key);
  }
  return true;
}

int32_t MaterialDialogStep(DialogCommandRecord& r) {
  switch (r.command) {
    case 1031:
    case 1032:
      SetSvViewerObjectsBy(r.command == 1031 ? 1 : 0);
      Dialogs().ReloadLayerManager();
      r.command = 0;
      return kResultDone;
    case 1023:
    case 1037:
    case 1038:
      if (r.command != 1023) SetSvViewerObjectsBy(r.command == 1038 ? 1 : 0);
      MaterialAssignCommand(7, NilAddr());
      r.command = 0;
      return kResultDone;
    case 1029:
      MaterialEditorCommand();
      r.command = 0;
      return kResultDone;
    case 1036: {
      bool ok = false;
      MatLoadIniFiles(ok, false, std::string());
      r.command = 0;
      return kResultDone;
    }
    default:
      // 3033 to 3038 do their work in the continuation.
      return kResultAgain;
  }
}

int32_t MaterialDialogContinue(DialogCommandRecord& r) {
  std::string name;
  switch (r.command) {
    case 3033:
      QueuedText(name);
      MatLoadFile(false, false, TrimBlanks(name));
      break;
    case 3034:
      QueuedText(name);
      SaveColourFileNamed(TrimBlanks(name));
      break;
    case 3035:
    case 3036:
      LoadMaterialFiles(r.command == 3036);
      break;
    case 3037:
    case 3038:
      AssignColourMaterial(r.command == 3038);
      break;
    default:
      break;
  }
  return 0;
}

void RegisterMaterialDialogCommands() {
  const DialogCommandRoutines materials{&MaterialDialogStep, &MaterialDialogContinue};
  // Assignment (1023), the editor (1029), objects by entity or layer, the
  // material files, assignment by layer or colour, and the per-colour files.
  const std::pair<int32_t, int32_t> ranges[] = {{1023, 1023}, {1029, 1029}, {1031, 1032}, {1036, 1038}, {3033, 3038}};
  for (const auto& [first, last] : ranges) AddDialogCommands(first, last, materials);
}

}  // namespace krvn
