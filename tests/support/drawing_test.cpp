#include "support/drawing_test.h"

#include <string>

#include "core/drawing_state.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"

namespace krvn::test {

void DrawingTest::SetUp() {
  KrvnTest::SetUp();
  if (HasFatalFailure()) return;
  // The store's space alone, page 0 included: a fixture that writes the
  // drawing's header (PutVars, a commit, a save) reserves page 0 for it
  // first, as the program does for every drawing (ReserveHeaderPage) and
  // CommandTest does, or the header lands on the records there.
  ASSERT_TRUE(addrSpcCreate("drawing", &space, &stream));
  SetActiveAddrSpace(&space);
}

void DrawingTest::TearDown() {
  if (undo) {
    SetCurrentUndoBuf(nullptr);
    undo.reset();
  }
  SetActiveAddrSpace(nullptr);
  addrSpcClose(&space, false, false);
  KrvnTest::TearDown();
}

void DrawingTest::UseDefaultProps() { entprops_init(StateRec.props); }

LyrRecord DrawingTest::UseLayer() {
  LyrRecord r = NewLayer();
  SetSavevarCurrentLayer(r.addr);
  return r;
}

TKVUndoBuf& DrawingTest::UseUndo() {
  undo = std::make_unique<TKVUndoBuf>();
  SetCurrentUndoBuf(undo.get());
  return *undo;
}

std::vector<lgl_addr> NumberedLayers(int n) {
  std::vector<lgl_addr> made;
  for (int i = 0; i < n; ++i) {
    LyrRecord r;
    if (lyr_new(r) != 0) {
      ADD_FAILURE() << "layer L" << i << " could not be made";
      break;
    }
    SetLyrName(r, "L" + std::to_string(i));
    lyr_put(r);
    made.push_back(r.addr);
  }
  return made;
}

LyrRecord DrawingTest::NewLayer() {
  LyrRecord r;
  EXPECT_EQ(lyr_new(r), 0);
  return r;
}

LyrRecord DrawingTest::ReadLayer(lgl_addr addr) {
  LyrRecord r;
  EXPECT_TRUE(lyr_get(addr, r));
  return r;
}

void DrawingTest::AddEntity(EntRecord& e, lgl_addr layer) {
  EXPECT_TRUE(ent_add2lyr(e, StateRec.props, layer));
}

EntRecord DrawingTest::ReadEntity(lgl_addr addr) {
  EntRecord e;
  EXPECT_TRUE(ent_get(e, addr, false));
  return e;
}

std::vector<EntRecord> StoredEntities() {
  std::vector<EntRecord> out;
  ModeRecord m;
  mode_init(m);
  lgl_addr a;
  ent_first(a, m);
  for (;;) {
    // A read fills only what the entity's kind holds: each record starts
    // cleared, so tests that compare whole records compare no leftovers.
    EntRecord e{};
    if (!ent_get(e, a, false)) break;
    ent_next(a, e, m);
    out.push_back(e);
  }
  return out;
}

std::vector<EntRecord> StoredLines() {
  std::vector<EntRecord> out;
  for (const EntRecord& e : StoredEntities())
    if (e.kind == kEntLine) out.push_back(e);
  return out;
}

}  // namespace krvn::test
