// The attribute values of placed symbols, gathered into the tree the
// attribute definition report shows.
#pragma once

#include <string>
#include <vector>

#include "database/entity_record.h"
#include "database/iteration_modes.h"

namespace krvn {

// One item of the tree the attribute definition report shows: a symbol name
// with, once the symbol has attribute texts, the list of their names and
// the instance's values (name, value, name, value, ...), and, when asked,
// the instance's layer last.
struct TSymAttTreeItem {
  std::string text;
  bool hasList = false;
  std::vector<std::string> list;
};
using TSymAttTree = std::vector<TSymAttTreeItem>;

// Adds the instance's symbol and its attribute values to the tree; false
// (nothing added) when the definition cannot be read.
bool SymAttTextBranch(const EntRecord& instance, TSymAttTree& tree);
// Adds a branch for every symbol instance the mode selects (kind 11 is added
// to its kind filter); with withLayer, every list ends with the full name of
// the instance's layer.
void SymAttTextTree(ModeRecord& mode, TSymAttTree& tree, bool withLayer);

}  // namespace krvn
