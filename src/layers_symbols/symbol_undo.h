// The undo record of a deleted symbol definition. The symbol table's own
// blocks are not recorded change by change, so a deleted definition keeps
// a copy of itself (name, attributes, entities, the names its nested
// instances refer to) in a scratch space of the record: Undo copies it back
// into the drawing at its old place in the chain, Redo deletes it again.
#pragma once

#include <memory>
#include <string>

#include "database/address_space.h"
#include "database/undo_record_base.h"
#include "layers_symbols/symbol_table.h"

namespace krvn {

class TKVUndoRecSymDelete : public TKVUndoRecBase {
 public:
  // Copies the definition r of the active drawing; Valid() tells whether
  // the copy was made.
  TKVUndoRecSymDelete(TKVUndoBuf* owner, const SymRec& r);
  ~TKVUndoRecSymDelete() override;
  bool Valid() const { return valid_; }
  void Apply(bool redo) override;
  std::string Describe() const override;
  const char* ClassName() const override { return "TKVUndoRecSymDelete"; }

 private:
  std::unique_ptr<TKVMemoryStream> stream_;
  std::unique_ptr<TKVAddrSpace> scratch_;
  std::string name_;
  std::string prevName_;  // the definition before it in the chain; empty: it was first
  lgl_addr addr_;         // where it was last (addresses move on every undo)
  bool valid_ = false;
};

// Records the deletion of r (a definition of the active drawing) in the
// current undo buffer, when it records; sym_delete calls it before it
// changes anything.
void RecordSymDelete(const SymRec& r);

}  // namespace krvn
