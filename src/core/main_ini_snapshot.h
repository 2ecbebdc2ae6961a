// The main INI file read once and kept while it stays as it was, for
// readers asked for the same few keys over and over (per polygon, per
// entity): reading and parsing the whole file at each of those calls costs
// more than everything else they do. The file counts as changed when this
// process has written an INI file since it was read, or when its size,
// modification time or identity on disk differ: a value written anywhere
// is seen by the next read, as with OpenMainIni.
#pragma once

#include <memory>

namespace krvn {

class TKVIniFile;

// The snapshot; the caller may keep it for the call it serves, not longer.
std::shared_ptr<const TKVIniFile> MainIniSnapshot();

// Called by every writer of an INI file of this process.
void NoteIniFileWritten();

}  // namespace krvn
