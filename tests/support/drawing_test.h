// The fixture of the tests that work on a drawing: a new drawing held in
// memory, made the active one, with the drawing state the program starts
// with. A fixture adds what its cases need in its own SetUp, after this
// one's: the default entity properties, a current layer, an undo buffer.
#pragma once

#include <memory>
#include <vector>

#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/layers.h"
#include "database/streams.h"
#include "database/undo_buffer.h"
#include "support/krvn_test.h"

namespace krvn::test {

// Every entity of the active drawing, in the order a full walk meets them.
std::vector<EntRecord> StoredEntities();
// Those that are lines, in the same order.
std::vector<EntRecord> StoredLines();

// n new layers named L0, L1, ... appended to the active drawing's chain, in
// that order; fewer (with a failure recorded) when one cannot be made.
std::vector<lgl_addr> NumberedLayers(int n);

class DrawingTest : public KrvnTest {
 protected:
  void SetUp() override;
  // Detaches the undo buffer, then closes the drawing before the program
  // state is reset.
  void TearDown() override;

  // The entity properties a new drawing starts with.
  void UseDefaultProps();
  // A new layer made the current one.
  LyrRecord UseLayer();
  // An undo buffer of the test's own made the current one.
  TKVUndoBuf& UseUndo();

  // A new layer appended to the drawing's chain.
  LyrRecord NewLayer();
  LyrRecord ReadLayer(lgl_addr addr);
  // Stores the entity on the layer with the current properties; the entity
  // takes its stored address.
  void AddEntity(EntRecord& e, lgl_addr layer);
  EntRecord ReadEntity(lgl_addr addr);
  // The first block at the address, writable: for cases that damage it.
  uint8_t* Block(lgl_addr addr) { return addrSpcPtr(&space, addr, true); }

  // The stream is declared first: the space holds it until TearDown.
  TKVMemoryStream stream;
  TKVAddrSpace space;
  std::unique_ptr<TKVUndoBuf> undo;
};

}  // namespace krvn::test
