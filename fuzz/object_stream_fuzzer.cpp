// The streams of object entities: the stored data of every class the class
// registry holds (the plain object, texts, tables, walls, doors, windows and
// cut-outs), read back from a drawing the way opening and redrawing read it.
//
// Input: byte 0 chooses the registry row (its value modulo the row count),
// then the bytes of the object's stream blob, whole. The harness stores an
// object entity of that row's kind with two points in a new drawing,
// replaces its stream blob by the input, and has the drawing's object load
// itself from the entity again.
// Seeds: the stream of each row's object as the program stores it (a wall
// of three points with its record, the others with two points).
//
// Checks: reading never crashes, over-reads, hangs or lets an exception
// escape; the object read then generates its entities and stores itself
// again; what it stores reads back into a new object of its class and
// stores again to the same bytes (nothing it keeps is lost on the next
// save).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "architecture/walls.h"
#include "core/drawing_state.h"
#include "core/messages.h"
#include "database/address_space.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/object_entities.h"
#include "database/object_lists.h"
#include "database/object_registry.h"
#include "files/drawing_names.h"
#include "files/new_drawing.h"
#include "files/open_drawing.h"
#include "fuzz_drawing.h"
#include "fuzz_support.h"

using namespace krvn;
using namespace krvn::fuzz;

namespace {

constexpr int32_t kMsgDefaultWallStyle = 4734;

// A new drawing that can hold every kind of object: the wall class
// installed as at program start.
void NewObjectDrawing() {
  InstallArchitecture();
  Check(CreateNewDrawing(WorkFileName(CaseDir() + "Objects.kvd")), "a new drawing");
  SetSavevarWallStyle(msg_get(kMsgDefaultWallStyle));
}

// Stores an object of the row's class as a command does: the object is
// filled, its entity added, and the drawing's own object takes its data.
// The entity record out; the drawing's object.
TKVEntityObj* StoreObject(const TKVEntClassRegObj& row, EntRecord& e) {
  std::unique_ptr<TKVEntityObj> made = EntClassCreate(row, nullptr);
  Check(made != nullptr, "an object of a registry row");
  if (auto* wall = dynamic_cast<TKVWalls*>(made.get())) {
    wall->AddPointEx(point{0, 0, 0}, true, 8, false, true);
    wall->AddPointEx(point{1000, 0, 0}, true, 8, false, true);
    wall->AddPointEx(point{1000, 800, 0}, true, 8, false, true);
    wall->SetHeight(2500.0);
  } else {
    made->AddPoint(point{0, 0, 0});
    made->AddPoint(point{1000, 0, 0});
  }
  EntInitDefault(e, row.kind, made->Id());
  Check(ent_add(e), "an object entity");
  Check(ent_get(e, e.addr, false), "reading an object entity");
  TKVAddrSpace* space = ActiveAddrSpace();
  TKVEntityObj* obj = space->objects ? space->objects->ObjectOf(e.addr) : nullptr;
  Check(obj != nullptr, "the drawing's object of a stored entity");
  return obj;
}

// Puts the bytes in place of the object's stored stream.
bool ReplaceStream(TKVEntityObj& obj, const EntRecord& e, const std::string& bytes) {
  TKVAddrSpace* space = ActiveAddrSpace();
  lgl_addr blob = obj.header.streamBlob;
  if (!blob_write(space, blob, bytes.data(), false, static_cast<int32_t>(bytes.size()))) return false;
  obj.header.streamBlob = blob;
  lgl_addr objblob = e.obj.objblob;
  return blob_write(space, objblob, &obj.header, false, static_cast<int32_t>(sizeof obj.header));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    TKVEntClassRegistry& reg = EntClassRegistry();
    for (int32_t i = 0; i < reg.Count(); ++i) {
      NewObjectDrawing();
      EntRecord e;
      const std::vector<uint8_t> stream = StoreObject(*reg.Row(i), e)->StreamToBuffer();
      Seed("row-" + std::to_string(i) + ".bin",
           std::string(1, static_cast<char>(i)) + std::string(stream.begin(), stream.end()));
      ReleaseDrawings();
    }
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ResetCase();
  TKVEntClassRegistry& reg = EntClassRegistry();
  const TKVEntClassRegObj& row = *reg.Row(data[0] % reg.Count());
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  NewObjectDrawing();
  EntRecord e;
  TKVEntityObj* obj = StoreObject(row, e);
  Check(ReplaceStream(*obj, e, bytes), "storing the stream");

  // Opening a drawing and drawing it read the object from its entity.
  obj = objent_attach(e, row.kind, true, true);
  Check(obj != nullptr, "the object of a damaged stream");
  ObjDrawContext ctx;
  int32_t generated = 0;
  ctx.callback = [&generated](const EntRecord&, ObjDrawContext&) { ++generated; };
  obj->EnumEntities(&e, ctx);

  // Saving stores what was read; a new object reads it back, and stores it
  // again byte for byte.
  obj->SaveToEntity(e);
  const std::vector<uint8_t> stored = obj->StreamToBuffer();
  std::unique_ptr<TKVEntityObj> again = EntClassCreate(row, &e);
  again->LoadFromEntity(e);
  Check(again->StreamToBuffer() == stored, "an object's stored stream does not read back as stored");
  again.reset();
  ReleaseDrawings();
  return 0;
}
