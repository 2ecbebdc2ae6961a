// The set-up the symbol-file benchmarks share: the program's folders and
// messages with the display hooks, a drawing held in memory made the active
// one with a new layer current, a symbol definition in it made of lines,
// and an empty folder for the files the benchmark writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/message_files.h"
#include "core/messages.h"
#include "core/program_folder.h"
#include "database/address_space.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "database/symbol_table.h"
#include "display/display_hooks.h"
#include "platform/paths.h"

namespace krvn::bench {

// The definition `symbol` of extents (0,0,0) to extmax holding `lines`
// lines, line i from lineOf(i, p1, p2), written as a symbol made from a
// selection holds them; false when a step fails.
template <typename LineOf>
bool MakeSymbolOfLines(TKVAddrSpace& space, TKVMemoryStream& stream, const char* drawing, const char* symbol,
                       point extmax, int lines, LineOf lineOf, SymRec& def) {
  SetProgramFolder(platform::ExecutableFolder());
  StartupFolders();
  if (msg_load() != 0) return false;
  InstallDisplayHooks();
  if (!addrSpcCreate(drawing, &space, &stream)) return false;
  SetActiveAddrSpace(&space);
  LyrRecord layer;
  if (lyr_new(layer) != 0) return false;
  SetSavevarCurrentLayer(layer.addr);
  lgl_addr a;
  if (!sym_appendCur(a)) return false;
  sym_mustget(def, a);
  SetSymName(def, symbol);
  def.extmin = point{0, 0, 0};
  def.extmax = extmax;
  lgl_addr first = def.entfirst, last = def.entlast;
  for (int i = 0; i < lines; ++i) {
    EntRecord e;
    ent_init(e, kEntLine);
    point p1, p2;
    lineOf(i, p1, p2);
    e.line.p1 = p1;
    e.line.p2 = p2;
    int32_t count = 0;
    lgl_addr at;
    if (!WriteNewEntity(&space, e, StateRec.props, layer.addr, at, count, nullptr, nullptr, false, last, first, true))
      return false;
  }
  def.entfirst = first;
  def.entlast = last;
  sym_update(def);
  return true;
}

// The folder `name` under the temporary folder, emptied, in the program's
// form of a path with its closing backslash.
inline std::string EmptyTempFolder(const char* name) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return platform::FromNativePath(dir.string()) + "\\";
}

}  // namespace krvn::bench
