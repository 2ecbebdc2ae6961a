// The undo record of a symbol definition deleted from, or added to, the
// active drawing. The symbol table's own blocks are not recorded change by
// change, so the record keeps a copy of the definition (name, attributes,
// entities, the names its nested instances refer to) in a scratch space of
// its own: bringing it back copies it into the drawing at its old place in
// the chain, taking it away deletes it.
#pragma once

#include <memory>
#include <string>

#include "database/address_space.h"
#include "database/undo_control.h"
#include "database/undo_record_base.h"
#include "database/symbol_table.h"

namespace krvn {

class TKVUndoRecSymDelete : public TKVUndoRecBase {
 public:
  // Copies the definition r of the active drawing; Valid() tells whether
  // the copy was made. added: r was just made (Undo takes it away).
  TKVUndoRecSymDelete(TKVUndoBuf* owner, const SymRec& r, bool added = false);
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
  bool added_ = false;
};


}  // namespace krvn
